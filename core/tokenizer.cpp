#include "tokenizer.h"

namespace pos {

std::vector<std::string> tokenize(std::string_view line) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    const auto isDelimiter = [](char c) { return c == ' ' || c == '.' || c == ':' || c == ','; };
    while (i < line.size()) {
        while (i < line.size() && isDelimiter(line[i])) ++i;
        const std::size_t start = i;
        while (i < line.size() && !isDelimiter(line[i])) ++i;
        if (i > start) tokens.emplace_back(line.substr(start, i - start));
    }
    return tokens;
}

}  // namespace pos
