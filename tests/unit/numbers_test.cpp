// Reading numbers from words and tokens, the digit check, and the bounded
// text comparison.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "case_name.h"
#include "numbers.h"

namespace {

// Runs the number readers, the range clamp and the digit and text checks over inputs paired with
// the answer each must give. Most checks are tables, where a parameterised fixture turns each row
// into its own test. The strict and the lenient reader share several inputs on purpose: "12abc" is
// refused by parseInt32 but read as 12 by atoiValue, and a number too large is nullopt for one and
// INT32_MAX for the other. The tests share no state of their own, but the digit check needs the
// process to be in the C locale still.
struct WordCase {
    std::string word;
    std::optional<int32_t> value;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// its struct. PrintToString escapes the word, which keeps a NUL or a high byte readable in a
// failure.
void PrintTo(const WordCase& c, std::ostream* os) { *os << "word " << testing::PrintToString(c.word); }

class ParseInt32 : public testing::TestWithParam<WordCase> {};

TEST_P(ParseInt32, TakesWholeDecimalIntegersInRangeOnly) {
    // Both sides are optionals, so a refused word equals only nullopt and is never mistaken for a
    // word that reads as 0.
    EXPECT_EQ(pos::parseInt32(GetParam().word), GetParam().value) << "word: '" << GetParam().word << "'";
}

// Refusal depends on the value, not the length: a long run of zeros before 42 is accepted, while
// 2147483648, one above the limit, is not. The NUL row gives its length of 2 because a plain
// literal would end at the NUL and become "1", which is accepted.
INSTANTIATE_TEST_SUITE_P(Table, ParseInt32,
                         testing::ValuesIn(std::vector<WordCase>{
                             {"0", 0},
                             {"1", 1},
                             {"007", 7},
                             {"-3", -3},
                             {"+5", 5},
                             {"2147483647", INT32_MAX},
                             {"-2147483648", INT32_MIN},
                             {"00000000000000000000042", 42},
                             {"2147483648", std::nullopt},
                             {"-2147483649", std::nullopt},
                             {"99999999999999999999999", std::nullopt},
                             {"", std::nullopt},
                             {"-", std::nullopt},
                             {"+", std::nullopt},
                             {"--1", std::nullopt},
                             {"+-1", std::nullopt},
                             {"abc", std::nullopt},
                             {"12abc", std::nullopt},
                             {"1.5", std::nullopt},
                             {"1e3", std::nullopt},
                             {"0x10", std::nullopt},
                             {" 1", std::nullopt},
                             {"1 ", std::nullopt},
                             {std::string("1\0", 2), std::nullopt},
                             {"\xB5\xDA", std::nullopt},
                         }));

struct NumberTokenCase {
    std::string token;
    // There is no failure value: a token without a leading number is expected to give 0, the same
    // as a real zero.
    int32_t value;
};

void PrintTo(const NumberTokenCase& c, std::ostream* os) { *os << "token " << testing::PrintToString(c.token); }

class AtoiValue : public testing::TestWithParam<NumberTokenCase> {};

TEST_P(AtoiValue, ReadsLikeAtoiButHeldInRange) {
    EXPECT_EQ(pos::atoiValue(GetParam().token), GetParam().value) << "token: '" << GetParam().token << "'";
}

// The long rows of nines exceed even 64 bits, so the reader has to hold the value while it gathers
// digits; clamping a finished 64-bit sum would come too late.
INSTANTIATE_TEST_SUITE_P(Table, AtoiValue,
                         testing::ValuesIn(std::vector<NumberTokenCase>{
                             {"150", 150},
                             {"  \t42", 42},
                             {"-7", -7},
                             {"+8", 8},
                             {"12abc", 12},
                             {"300\r\n", 300},
                             {"abc", 0},
                             {"", 0},
                             {"-", 0},
                             {"2147483647", INT32_MAX},
                             {"2147483648", INT32_MAX},
                             {"99999999999999999999999999", INT32_MAX},
                             {"-2147483648", INT32_MIN},
                             {"-99999999999999999999999999", INT32_MIN},
                         }));

TEST(ClampToInt32, HoldsAtTheNearestLimit) {
    // The limit is widened to 64 bits before the 1 is added, as INT32_MAX + 1 in int would
    // overflow before the call.
    EXPECT_EQ(pos::clampToInt32(int64_t{INT32_MAX} + 1), INT32_MAX);
    EXPECT_EQ(pos::clampToInt32(int64_t{INT32_MIN} - 1), INT32_MIN);
    EXPECT_EQ(pos::clampToInt32(INT64_MAX), INT32_MAX);
    EXPECT_EQ(pos::clampToInt32(INT64_MIN), INT32_MIN);
    EXPECT_EQ(pos::clampToInt32(-5), -5);
    EXPECT_TRUE(pos::fitsInt32(INT32_MIN));
    EXPECT_FALSE(pos::fitsInt32(int64_t{INT32_MAX} + 1));
}

struct PrefixCase {
    std::string a, b;
    // An upper bound on the characters compared; it may exceed the length of both strings.
    std::size_t n;
    bool agree;
};

void PrintTo(const PrefixCase& c, std::ostream* os) {
    *os << testing::PrintToString(c.a) << " and " << testing::PrintToString(c.b) << " in " << c.n;
}

class AgreeInFirst : public testing::TestWithParam<PrefixCase> {};

TEST_P(AgreeInFirst, DecidesAsStrncmp) {
    const PrefixCase& c = GetParam();
    EXPECT_EQ(pos::agreeInFirst(c.a, c.b, c.n), c.agree) << "'" << c.a << "' '" << c.b << "' " << c.n;
    // Agreement has no direction, so each pair is listed once and tried both ways. That also
    // covers the shorter string standing on either side.
    EXPECT_EQ(pos::agreeInFirst(c.b, c.a, c.n), c.agree) << "swapped";
}

// The end of a string counts as a difference when the other one goes on within the bound: "bee"
// and "beer" differ in 4, but "beer" and "beers" agree because the s is fifth. A NUL ends the
// comparison as in strncmp, so x and y after it do not matter.
INSTANTIATE_TEST_SUITE_P(Table, AgreeInFirst,
                         testing::ValuesIn(std::vector<PrefixCase>{
                             {"001", "001", 3, true},
                             {"001", "0012", 3, true},
                             {"001", "01", 3, false},
                             {"010", "01", 3, false},
                             {"001", "00", 3, false},
                             {"01", "01", 3, true},
                             {"", "", 3, true},
                             {"", "0", 3, false},
                             {"beer", "beers", 4, true},
                             {"bee", "beer", 4, false},
                             {"abc", "abd", 2, true},
                             {"abc", "xyz", 0, true},
                             {std::string("ab\0x", 4), std::string("ab\0y", 4), 4, true},
                             {std::string("ab\0", 3), "ab", 3, true},
                         }));

// The digit check is the C locale's isdigit over every byte: no byte from
// 0x80 on is a digit, whatever the locale.
TEST(IsDigit, IsTheCLocalesIsdigitForEveryByte) {
    // A null locale argument only asks for the current setting. The expected answers below come
    // from std::isdigit, so the test stops here if another locale is active.
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    // The counter is an int because std::isdigit takes only unsigned char values and EOF, and an
    // unsigned char could never reach 256 to end the loop.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(pos::isDigit(c), std::isdigit(c) != 0) << "byte " << c;
        // Where char is signed, bytes from 0x80 on turn negative here and must still get the same
        // answer.
        EXPECT_EQ(pos::isDigit(static_cast<char>(c)), std::isdigit(c) != 0) << "byte " << c << " as char";
    }
    EXPECT_FALSE(pos::isDigit(std::char_traits<char>::eof()));
}

struct DigitsCase {
    const char* name;
    std::string word;
    bool digits;
};

void PrintTo(const DigitsCase& c, std::ostream* os) { *os << c.name; }

class IsDigits : public testing::TestWithParam<DigitsCase> {};

TEST_P(IsDigits, TakesOneOrMoreDigitsAndNothingElse) {
    EXPECT_EQ(pos::isDigits(GetParam().word), GetParam().digits) << testing::PrintToString(GetParam().word);
}

// The characters / and : stand directly before 0 and after 9 in ASCII, so they catch a range that
// is one too wide. A hundred nines pass because no value is formed that could overflow.
INSTANTIATE_TEST_SUITE_P(Table, IsDigits,
                         testing::ValuesIn(std::vector<DigitsCase>{
                             {"Empty", "", false},
                             {"OneDigit", "0", true},
                             {"EveryDigit", "0123456789", true},
                             {"LongerThanAnyNumber", std::string(100, '9'), true},
                             {"Signed", "-1", false},
                             {"Plus", "+1", false},
                             {"SpaceBefore", " 1", false},
                             {"SpaceAfter", "1 ", false},
                             {"LineEnd", "27\r\n", false},
                             {"NeighboursOfTheDigits", "/:", false},
                             {"LetterInside", "12a3", false},
                             {"NulInside", std::string{'1', '\0', '2'}, false},
                             {"HighBytes", "\xB3\xB9", false},
                         }),
                         testcommon::CaseName());

}  // namespace
