// Splitting record lines at spaces, full stops, colons and commas.
#include "tokenizer.h"

#include <gtest/gtest.h>

#include <string>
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
    {"long tokens are kept whole", std::string(40, 'x') + "." + std::string(30, 'y'),
     {std::string(40, 'x'), std::string(30, 'y')}},
    {"NUL is ordinary data", std::string("a\0b c", 5), {std::string("a\0b", 3), "c"}},
};

INSTANTIATE_TEST_SUITE_P(Lines, Tokenize, testing::ValuesIn(kTokenCases),
                         testcommon::CaseName());

}  // namespace
