/*
 * Pulls words straight from a stream buffer, and copies a line's tokens into strings that outlive
 * the line.
 */
#include "tokenizer.h"

#include <streambuf>

namespace pos {

int nextWord(std::streambuf& in, std::string& word) {
    constexpr int kEof = std::char_traits<char>::eof();
    word.clear();
    // sgetc peeks and snextc advances before peeking, so the character that ends a word stays
    // unread.
    int c = in.sgetc();
    while (c != kEof && isWhiteSpace(c)) c = in.snextc();
    while (c != kEof && !isWhiteSpace(c)) {
        word.push_back(static_cast<char>(c));
        c = in.snextc();
    }
    return c;
}

std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    for (std::string_view token = nextToken(line); !token.empty(); token = nextToken(line)) {
        tokens.emplace_back(token);
    }
    return tokens;
}

}  // namespace pos
