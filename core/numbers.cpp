/*
 * Turns words into 32-bit numbers and compares text prefixes, working in 64 bits so that a range
 * check comes before each narrowing. One reader rejects a bad word, the other takes what digits it
 * finds and clamps.
 */
#include "numbers.h"

#include "tokenizer.h"

namespace pos {

std::optional<int32_t> parseInt32(std::string_view word) {
    std::size_t i = 0;
    bool negative = false;
    if (i < word.size() && (word[i] == '+' || word[i] == '-')) {
        negative = word[i] == '-';
        ++i;
    }
    if (i == word.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < word.size(); ++i) {
        const char c = word[i];
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
        // 2147483648 passes here because "-2147483648" reaches it before its sign is applied;
        // stopping above it keeps the next multiplication far from overflow.
        if (value > int64_t{INT32_MAX} + 1) return std::nullopt;
    }
    if (negative) value = -value;
    if (!fitsInt32(value)) return std::nullopt;
    return static_cast<int32_t>(value);
}

int32_t atoiValue(std::string_view token) {
    std::size_t i = 0;
    while (i < token.size() && isWhiteSpace(token[i])) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '+' || token[i] == '-')) {
        negative = token[i] == '-';
        ++i;
    }
    int64_t value = 0;
    for (; i < token.size() && isDigit(token[i]); ++i) {
        // Once past the limit, further digits are skipped over: "99999999999" stops growing at
        // 9999999999 and comes back as 2147483647.
        if (value <= int64_t{INT32_MAX} + 1) value = value * 10 + (token[i] - '0');
    }
    return clampToInt32(negative ? -value : value);
}

int32_t clampToInt32(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

bool agreeInFirst(std::string_view a, std::string_view b, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        const char ca = i < a.size() ? a[i] : '\0';
        const char cb = i < b.size() ? b[i] : '\0';
        if (ca != cb) return false;
        // Both texts end together: "ab" agrees with "ab" for n = 3, but not with "abc".
        if (ca == '\0') return true;
    }
    return true;
}

}  // namespace pos
