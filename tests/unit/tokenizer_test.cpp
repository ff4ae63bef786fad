// Words at white space, and record lines split at spaces, full stops, colons
// and commas.
#include "tokenizer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "shop_fixture.h"

namespace {

struct TokenCase {
    const char* what;
    std::string line;
    std::vector<std::string> tokens;
};

void PrintTo(const TokenCase& c, std::ostream* os) { *os << c.what; }

class Tokenize : public testing::TestWithParam<TokenCase> {};

TEST_P(Tokenize, SplitsAtTheDelimiterSet) { EXPECT_EQ(pos::tokenize(GetParam().line), GetParam().tokens); }

const TokenCase kTokenCases[] = {
    {"one delimiter of each kind", "a b.c:d,e", {"a", "b", "c", "d", "e"}},
    {"a run is one separator", "a ..::,, b", {"a", "b"}},
    {"leading delimiters are skipped", " .,:a", {"a"}},
    {"trailing delimiters make no token", "a, ", {"a"}},
    {"empty line", "", {}},
    {"only delimiters", " .:, ,", {}},
    // The line end is data: it stays in the last token...
    {"CR LF ends the last token", "fruit, 100, 2, 200\r\n", {"fruit", "100", "2", "200\r\n"}},
    // ...or stands alone after a delimiter.
    {"CR LF after a delimiter is a token", "2017.09.27.\r\n", {"2017", "09", "27", "\r\n"}},
    {"CR LF after a run", "a . \r\n", {"a", "\r\n"}},
    {"a line of nothing but CR LF", "\r\n", {"\r\n"}},
    // A tab is not a delimiter: the sale log's numbers keep theirs.
    {"tab kept", "fruit,\t100,\t2,\t200\r\n", {"fruit", "\t100", "\t2", "\t200\r\n"}},
    {"receipt header",
     "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.10.30.\r\n",  // 영수증 번호 :
     {"\xBF\xB5\xBC\xF6\xC1\xF5", "\xB9\xF8\xC8\xA3", "2017", "09", "27", "10", "30", "\r\n"}},
    {"receipt total", "\xC3\xD1\xBE\xD7  350", {"\xC3\xD1\xBE\xD7", "350"}},  // 총액
    {"section word", "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n", {"\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"}},
    {"long tokens are kept whole",
     std::string(40, 'x') + "." + std::string(30, 'y'),
     {std::string(40, 'x'), std::string(30, 'y')}},
    {"NUL is ordinary data", std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, Tokenize, testing::ValuesIn(kTokenCases), testcommon::CaseName());

// ==== Words at white space ====

// White space is the C locale's isspace over every byte: NEL (0x85) and the
// no-break space (0xA0) of other code pages, and CP949's bytes, are not.
TEST(IsWhiteSpace, IsTheCLocalesIsspaceForEveryByte) {
    ASSERT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C");
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(pos::isWhiteSpace(c), std::isspace(c) != 0) << "byte " << c;
        EXPECT_EQ(pos::isWhiteSpace(static_cast<char>(c)), std::isspace(c) != 0) << "byte " << c << " as char";
    }
    EXPECT_FALSE(pos::isWhiteSpace(std::char_traits<char>::eof()));
}

constexpr int kEof = std::char_traits<char>::eof();

struct NextWordCase {
    const char* name;
    std::string input;
    std::vector<std::pair<std::string, int>> words;  // each word and what ended it
};

void PrintTo(const NextWordCase& c, std::ostream* os) { *os << c.name; }

class NextWord : public testing::TestWithParam<NextWordCase> {};

// Reads every word of the input; after each, the character that ended it is
// still the next to read.
TEST_P(NextWord, TakesTheWordsBetweenWhiteSpace) {
    std::stringbuf in(GetParam().input, std::ios_base::in);
    std::vector<std::pair<std::string, int>> words;
    std::string word = "left from before";
    for (int after = pos::nextWord(in, word); !word.empty(); after = pos::nextWord(in, word)) {
        EXPECT_EQ(in.sgetc(), after) << word;
        words.emplace_back(word, after);
        if (words.size() > GetParam().words.size()) break;
    }
    EXPECT_EQ(words, GetParam().words);
    EXPECT_EQ(in.sgetc(), kEof);
    EXPECT_EQ(pos::nextWord(in, word), kEof) << "the end stays the end";
    EXPECT_EQ(word, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, NextWord,
    testing::ValuesIn(std::vector<NextWordCase>{
        {"Empty", "", {}},
        {"OnlyWhiteSpace", " \t\n\v\f\r", {}},
        {"OneWordToTheEnd", "abc", {{"abc", kEof}}},
        {"WhiteSpaceAround", "  abc \r\n", {{"abc", ' '}}},
        {"EachWhiteSpaceSeparates",
         "a\tb\nc\vd\fe\rf g",
         {{"a", '\t'}, {"b", '\n'}, {"c", '\v'}, {"d", '\f'}, {"e", '\r'}, {"f", ' '}, {"g", kEof}}},
        {"StockRecord",
         "fruit 100 001 100\r\nbeer",
         {{"fruit", ' '}, {"100", ' '}, {"001", ' '}, {"100", '\r'}, {"beer", kEof}}},
        {"NulAndHighBytesAreWordBytes",
         std::string("\xC6\xC7\0\x85\xA0x y", 8),
         {{std::string("\xC6\xC7\0\x85\xA0x", 6), ' '}, {"y", kEof}}},
        {"NoLengthLimit", std::string(100000, 'w') + "\n", {{std::string(100000, 'w'), '\n'}}},
    }),
    testcommon::CaseName());

}  // namespace
