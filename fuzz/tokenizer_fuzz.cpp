// The record tokeniser on any line.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shop.h"
#include "tokenizer.h"

namespace {

bool isDelimiter(char c) { return c == ' ' || c == '.' || c == ':' || c == ','; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view line = posfuzz::bytesOf(data, size);
    const std::vector<std::string> tokens = pos::tokenize(line);

    // The tokens are the line's bytes with the delimiters taken out, in order,
    // cut exactly where a delimiter stood.
    std::string kept;
    for (char c : line) {
        if (!isDelimiter(c)) kept.push_back(c);
    }
    std::string joined;
    std::size_t at = 0;
    for (const std::string& token : tokens) {
        if (token.empty()) posfuzz::fail("an empty token");
        for (char c : token) {
            if (isDelimiter(c)) posfuzz::fail("a token holds a delimiter");
        }
        const std::size_t found = line.find(token, at);
        if (found == std::string_view::npos) posfuzz::fail("a token is not in the line");
        if (found > 0 && !isDelimiter(line[found - 1])) posfuzz::fail("a token starts inside a word");
        at = found + token.size();
        if (at < line.size() && !isDelimiter(line[at])) posfuzz::fail("a token ends inside a word");
        joined += token;
    }
    if (joined != kept) posfuzz::fail("the tokens lose or add bytes");
    return 0;
}
