#include "tokenizer.h"

namespace pos {

std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    for (std::string_view token = nextToken(line); !token.empty(); token = nextToken(line)) {
        tokens.emplace_back(token);
    }
    return tokens;
}

}  // namespace pos
