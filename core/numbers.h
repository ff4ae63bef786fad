// Number reading and range-safe arithmetic shared by every reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// An ASCII decimal digit, 0 to 9 (no other script's digits, whatever the
// locale).
constexpr bool isDigit(int c) { return c >= '0' && c <= '9'; }

// Whether a word is one or more decimal digits and nothing else.
constexpr bool isDigits(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word) {
        if (!isDigit(c)) return false;
    }
    return true;
}

// The value of a word that is a whole decimal integer (an optional sign, then
// digits only) inside the 32-bit range; nullopt for anything else.
std::optional<int32_t> parseInt32(std::string_view word);

// The value atoi would give: leading white space skipped, an optional
// sign, digits up to the first other character, 0 without digits. Values
// beyond the 32-bit range are held at its limits instead of overflowing.
int32_t atoiValue(std::string_view token);

// A 64-bit sum or product brought back into the 32-bit range, held at the
// nearest limit.
int32_t clampToInt32(int64_t value);

// True when a 64-bit value fits a 32-bit signed integer.
inline bool fitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// Whether two texts agree in their first n bytes, as strncmp(a, b, n) == 0
// would decide: the end of a text (or a NUL byte) ends the comparison and
// counts as a difference against a byte that is still there.
bool agreeInFirst(std::string_view a, std::string_view b, std::size_t n);

}  // namespace pos
