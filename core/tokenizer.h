// Words at white space (the console's answers, the stock file's fields) and
// record lines split into tokens at spaces, full stops, colons and commas.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// White space as every reader of words takes it: space, tab, LF, VT, FF and
// CR, as isspace in the C locale. A byte from 0x80 on never is.
constexpr bool isWhiteSpace(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Skips white space in `in`, then moves the word after it, up to the next
// white space or the end of input, into `word`; the white space after the
// word stays unread. Returns what ended the word, as sgetc gives it: a
// white-space character, or eof at the end of input. An empty `word` means
// none was left. A buffer that throws on a read error throws through.
int nextWord(std::streambuf& in, std::string& word);

// Takes the next token off the front of `rest`, leaving what follows it
// there: runs of " .:," separate and leading ones are skipped. The line end is
// not a delimiter and stays in the last token (or forms a token of its own
// after a delimiter). The empty text once no token is left. Inline: the
// settlement takes a few tokens of every line of a long log this way.
// The delimiters are not white space on purpose: a tab or a CR stays inside
// a token, as the records' readers have always taken them.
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
