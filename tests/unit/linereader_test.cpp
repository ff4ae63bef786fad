// Reading a file's lines in blocks: wherever a block ends, the lines are
// those that a "\n" ends, whole and byte for byte.
#include "linereader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "shop_fixture.h"

namespace {

struct LinesCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* os) { *os << c.what; }

// Every line the reader gives, copied at once (the views last one call).
std::vector<std::string> linesOf(const std::string& bytes, std::size_t block) {
    std::stringbuf source(bytes);
    pos::LineReader reader(source, block);
    std::vector<std::string> all;
    std::vector<std::string_view> lines;
    while (reader.next(lines)) {
        EXPECT_FALSE(lines.empty());
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(reader.next(lines)) << "a second end";
    return all;
}

class ReadInBlocks : public testing::TestWithParam<LinesCase> {};

// Each case at blocks small enough to end at every byte of it, and at the
// size the logs are read with.
TEST_P(ReadInBlocks, GivesEachLineWholeWhereverABlockEnds) {
    for (const std::size_t block : {1, 2, 3, 4, 5, 7, 64 * 1024}) {
        EXPECT_EQ(linesOf(GetParam().bytes, block), GetParam().lines) << "blocks of " << block;
    }
}

const std::string kSyllables = "\xB0\xA1\xB3\xAA";  // 가나
const std::string kLong(200, 'n');

const LinesCase kLinesCases[] = {
    {"empty file", "", {}},
    {"line ends kept", "a\r\nbc\r\n", {"a\r\n", "bc\r\n"}},
    {"a block ending inside CR LF", "abc\r\nd\r\n", {"abc\r\n", "d\r\n"}},
    {"a block ending inside a Korean name", kSyllables + ",\t1\r\n" + kSyllables + kSyllables + "\r\n",
     {kSyllables + ",\t1\r\n", kSyllables + kSyllables + "\r\n"}},
    {"lines longer than the block", kLong + "\r\nx\n" + kLong + kLong + "\n",
     {kLong + "\r\n", "x\n", kLong + kLong + "\n"}},
    {"no line end at the end", "a\r\nlast", {"a\r\n", "last"}},
    {"a last line of one CR", "a\n\r", {"a\n", "\r"}},
    {"CR alone ends no line", "a\rb\r\rc\r\n\r", {"a\rb\r\rc\r\n", "\r"}},
    {"empty lines", "\n\n\r\n", {"\n", "\n", "\r\n"}},
    {"NUL is data", std::string("a\0b\n\0", 5), {std::string("a\0b\n", 4), std::string("\0", 1)}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadInBlocks, testing::ValuesIn(kLinesCases), testcommon::CaseName());

}  // namespace
