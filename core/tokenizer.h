// Splitting record lines into tokens at spaces, full stops, colons and commas.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pos {

// Takes the next token off the front of `rest`, leaving what follows it
// there: runs of " .:," separate and leading ones are skipped. The line end is
// not a delimiter and stays in the last token (or forms a token of its own
// after a delimiter). The empty text once no token is left. Inline: the
// settlement takes a few tokens of every line of a long log this way.
inline std::string_view nextToken(std::string_view& rest) {
    const auto isDelimiter = [](char c) { return c == ' ' || c == '.' || c == ':' || c == ','; };
    std::size_t i = 0;
    while (i < rest.size() && isDelimiter(rest[i])) ++i;
    const std::size_t start = i;
    while (i < rest.size() && !isDelimiter(rest[i])) ++i;
    const std::string_view token = rest.substr(start, i - start);
    rest.remove_prefix(i);
    return token;
}

// All the tokens of `line`, as nextToken takes them; no empty token is made.
std::vector<std::string> tokenize(std::string_view line);

}  // namespace pos
