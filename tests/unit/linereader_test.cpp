// Reading a file's lines in blocks: wherever a block ends, the lines are
// those that a "\n" ends, whole and byte for byte.
#include "linereader.h"

#include <gtest/gtest.h>

#include <algorithm>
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
std::vector<std::string> linesOf(const std::string& bytes, std::size_t block,
                                 std::size_t longest = pos::LineReader::kLongestLine) {
    std::stringbuf source(bytes);
    pos::LineReader reader(source, block, longest);
    std::vector<std::string> all;
    std::vector<std::string_view> lines;
    while (reader.next(lines)) {
        EXPECT_FALSE(lines.empty());
        all.insert(all.end(), lines.begin(), lines.end());
    }
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(reader.next(lines)) << "a second end";
    EXPECT_EQ(reader.bytesRead(), static_cast<int64_t>(bytes.size()));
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
    {"a block ending inside a Korean name",
     kSyllables + ",\t1\r\n" + kSyllables + kSyllables + "\r\n",
     {kSyllables + ",\t1\r\n", kSyllables + kSyllables + "\r\n"}},
    {"lines longer than the block",
     kLong + "\r\nx\n" + kLong + kLong + "\n",
     {kLong + "\r\n", "x\n", kLong + kLong + "\n"}},
    {"no line end at the end", "a\r\nlast", {"a\r\n", "last"}},
    {"a last line of one CR", "a\n\r", {"a\n", "\r"}},
    {"CR alone ends no line", "a\rb\r\rc\r\n\r", {"a\rb\r\rc\r\n", "\r"}},
    {"empty lines", "\n\n\r\n", {"\n", "\n", "\r\n"}},
    {"NUL is data", std::string("a\0b\n\0", 5), {std::string("a\0b\n", 4), std::string("\0", 1)}},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadInBlocks, testing::ValuesIn(kLinesCases), testcommon::CaseName());

// Lines longer than the longest read (here 4 bytes) come out as empty views,
// each in its place, and nothing of them is read as a line of its own,
// wherever the blocks end.
class TooLongToRead : public testing::TestWithParam<LinesCase> {};

TEST_P(TooLongToRead, IsGivenAsAnEmptyLineAndPassedOver) {
    for (const std::size_t block : {1, 2, 3, 4, 5, 7, 64 * 1024}) {
        EXPECT_EQ(linesOf(GetParam().bytes, block, 4), GetParam().lines) << "blocks of " << block;
    }
}

const LinesCase kTooLongCases[] = {
    {"as long as the longest", "abc\nabcd", {"abc\n", "abcd"}},
    {"one byte longer", "abcd\nabcde", {"", ""}},
    {"between lines", "ab\nabcdefgh\ncd\n", {"ab\n", "", "cd\n"}},
    {"its rest looks like lines", "abcde\rfg\rhi\r\nab\n\nx\n", {"", "ab\n", "\n", "x\n"}},
    {"one endless line", std::string(100, 'x'), {""}},
    {"two in a row", "abcdefgh\nijklmnop\n", {"", ""}},
};

INSTANTIATE_TEST_SUITE_P(Files, TooLongToRead, testing::ValuesIn(kTooLongCases), testcommon::CaseName());

// A source that gives `size` bytes of one line without a line end, made as
// they are read, so the test holds none of them.
class EndlessLine : public std::streambuf {
public:
    explicit EndlessLine(int64_t size) : left_(size) {}

protected:
    std::streamsize xsgetn(char* into, std::streamsize count) override {
        const std::streamsize n = std::min<std::streamsize>(count, left_);
        std::fill(into, into + n, 'x');
        left_ -= n;
        return n;
    }

private:
    int64_t left_;
};

// A file of one line far longer than the longest read is one line not read,
// all of it taken from the source.
TEST(LineReader, AnEndlessLineIsOneLineNotRead) {
    constexpr int64_t kSize = 64 * 1024 * 1024;
    EndlessLine source(kSize);
    pos::LineReader reader(source);
    std::vector<std::string_view> lines;
    ASSERT_TRUE(reader.next(lines));
    EXPECT_EQ(lines, std::vector<std::string_view>{std::string_view()});
    EXPECT_FALSE(reader.next(lines));
    EXPECT_EQ(reader.bytesRead(), kSize);
}

}  // namespace
