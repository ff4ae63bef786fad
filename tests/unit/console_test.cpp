// Console input as every prompt sees it: words, numbers, the end of input,
// one discarded character and the back prompt.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using pos::Answer;

// Answers are compared as a whole, kind and value together. For an answer that is no number the
// value is set to 0 on both sides, so the comparison does not rest on what readInt() leaves there.
struct AnswerRead {
    Answer kind;
    int32_t value;
    bool operator==(const AnswerRead&) const = default;
};

// GoogleTest finds PrintTo by the argument's type, so it has to stay in the same namespace as
// AnswerRead. Without it a failed comparison would show raw bytes instead of, say, "number 7".
void PrintTo(const AnswerRead& r, std::ostream* os) {
    *os << (r.kind == Answer::number ? "number " : r.kind == Answer::invalid ? "invalid" : "end");
    if (r.kind == Answer::number) *os << r.value;
}

// One input text and the answers that successive readInt() calls give for it. The list has to
// finish with kEnd, because the test also expects the input to have ended.
struct IntCase {
    const char* name;
    std::string input;
    std::vector<AnswerRead> answers;  // up to and including the first end
};

const AnswerRead kEnd{Answer::end, 0};
const AnswerRead kInvalid{Answer::invalid, 0};
AnswerRead number(int32_t v) { return {Answer::number, v}; }

void PrintTo(const IntCase& c, std::ostream* os) { *os << c.name; }

class ConsoleReadInt : public testing::TestWithParam<IntCase> {};

TEST_P(ConsoleReadInt, JudgesEachWord) {
    postest::Dialogue console(GetParam().input);
    std::vector<AnswerRead> got;
    // The loop may run one round longer than the expected list. For "5" two answers are expected
    // and three calls allowed, so a reader that misses the end yields a surplus answer and fails
    // the comparison instead of looping forever.
    for (std::size_t i = 0; i < GetParam().answers.size() + 1; ++i) {
        const pos::IntAnswer a = pos::readInt();
        got.push_back({a.kind, a.kind == Answer::number ? a.value : 0});
        if (a.kind == Answer::end) break;
    }
    EXPECT_EQ(got, GetParam().answers);
    EXPECT_TRUE(pos::inputEnded());
    // Reading a number prints nothing, not even after a bad word; prompts and messages are the
    // caller's business.
    EXPECT_EQ(console.printed(), "");
}

// A bad word costs one answer and is consumed whole: "12abc 1" gives invalid, then 1, with no 12
// in between. The limits are those of int32_t, so 2147483647 is a number and 2147483648 is
// invalid. The row with the NUL passes its length, 6, because a string built from the bare literal
// would stop at the NUL; its words are \xFF, "1\0" and "3".
INSTANTIATE_TEST_SUITE_P(Table, ConsoleReadInt,
                         testing::ValuesIn(std::vector<IntCase>{
                             {"OneNumber", "5", {number(5), kEnd}},
                             {"WhiteSpaceSkipped", "  \n\t\r\v\f 42  \r\n", {number(42), kEnd}},
                             {"SignsAndZeros", "-3 +4 007", {number(-3), number(4), number(7), kEnd}},
                             {"WordIsConsumed", "abc 7", {kInvalid, number(7), kEnd}},
                             {"NumberThenLetters", "12abc 1", {kInvalid, number(1), kEnd}},
                             {"Decimals", "1.5 2", {kInvalid, number(2), kEnd}},
                             {"Limits", "2147483647 -2147483648", {number(INT32_MAX), number(INT32_MIN), kEnd}},
                             {"OutOfRange",
                              "2147483648 -2147483649 99999999999999999999 6",
                              {kInvalid, kInvalid, kInvalid, number(6), kEnd}},
                             {"SignAlone", "- + 8", {kInvalid, kInvalid, number(8), kEnd}},
                             {"KoreanBytes", "\xB5\xDA\xB7\xCE 1", {kInvalid, number(1), kEnd}},
                             {"HighAndNulBytes", std::string("\xFF 1\0 3", 6), {kInvalid, kInvalid, number(3), kEnd}},
                             {"Empty", "", {kEnd}},
                             {"OnlyWhiteSpace", " \r\n\t ", {kEnd}},
                         }),
                         testcommon::CaseName());

TEST(ConsoleRead, LeavesTheWhiteSpaceAfterAWordUnread) {
    std::istringstream in("abc  \nrest 7\n\n9");
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    EXPECT_EQ(pos::readWord(), "abc");
    // The first blank after "abc" is still there. The next readWord() skips both blanks and the
    // line feed before it takes "rest".
    EXPECT_EQ(in.peek(), ' ');
    EXPECT_EQ(pos::readWord(), "rest");
    EXPECT_EQ(pos::readInt().value, 7);
    EXPECT_EQ(in.peek(), '\n');
}

TEST(ConsoleRead, DiscardCharDropsExactlyOneCharacter) {
    std::istringstream in("5\n\n9 3 x");
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    EXPECT_EQ(pos::readInt().value, 5);
    pos::discardChar();
    // Of the two line feeds after the 5 one is gone and one is left, which the next readInt()
    // skips as white space.
    EXPECT_EQ(in.peek(), '\n');
    EXPECT_EQ(pos::readInt().value, 9);
    pos::discardChar();  // the blank after 9
    pos::discardChar();  // the 3 itself
    EXPECT_EQ(pos::readWord(), "x");
    // Nothing is left after "x", yet the end does not count as reached until a call finds nothing
    // to take. The discardChar() below is that call.
    EXPECT_FALSE(pos::inputEnded());
    pos::discardChar();
    EXPECT_TRUE(pos::inputEnded());
}

TEST(ConsoleRead, TheEndOfInputStaysTheEnd) {
    // A stringstream, unlike the input streams of the other tests, can be written to again after
    // its end was met.
    std::stringstream io("1");
    std::ostringstream out;
    pos::ConsoleScope console(io, out, false);
    EXPECT_EQ(pos::readInt().value, 1);
    EXPECT_FALSE(pos::inputEnded());
    EXPECT_EQ(pos::readInt().kind, Answer::end);
    EXPECT_TRUE(pos::inputEnded());
    // Input that shows up after the end is not read any more.
    io.clear();
    // The clear() above has to come first, since a stream with its end or fail bit set refuses the
    // insertion. The answers below stay at the end although the stream is good and holds text, so
    // the console remembers the end itself.
    io << " 2 word";
    EXPECT_EQ(pos::readInt().kind, Answer::end);
    EXPECT_EQ(pos::readWord(), std::nullopt);
    pos::discardChar();
    EXPECT_TRUE(pos::inputEnded());
}

TEST(ConsoleRead, AStreamWithoutBufferIsTheEnd) {
    // A stream built on a null buffer has its bad bit set from the start, so the first read
    // already fails.
    std::istream in(nullptr);
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    EXPECT_EQ(pos::readWord(), std::nullopt);
    EXPECT_TRUE(pos::inputEnded());
}

// Standard input redirected from a folder: the file buffer's reads fail.
TEST(ConsoleRead, AReadErrorIsTheEnd) {
    const std::string folder = testing::TempDir();
    {
        std::ifstream in(folder, std::ios::binary);
        // Where a folder cannot be opened as a file the test stops here, because the failing read
        // it is about would not be reached.
        ASSERT_TRUE(in.is_open());
        std::ostringstream out;
        pos::ConsoleScope console(in, out, false);
        EXPECT_EQ(pos::readInt().kind, Answer::end);
        EXPECT_TRUE(pos::inputEnded());
        EXPECT_EQ(pos::readWord(), std::nullopt);
    }
    // A fresh stream and scope, so that discardChar() is the first call to meet the error and has
    // to record the end on its own.
    std::ifstream in(folder, std::ios::binary);
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    pos::discardChar();
    EXPECT_TRUE(pos::inputEnded());
}

TEST(ConsoleRead, WordsHaveNoLengthLimit) {
    const std::string longWord(200000, 'w');
    postest::Dialogue console(" " + longWord + " \xB5\xDA\xB7\xCE");
    EXPECT_EQ(pos::readWord(), longWord);
    // Bytes above 0x7F are part of the word and come back unchanged.
    EXPECT_EQ(pos::readWord(), "\xB5\xDA\xB7\xCE");
    EXPECT_EQ(pos::readWord(), std::nullopt);
}

// The number of prompts is one for each answer read, the accepted one included.
struct BackCase {
    const char* name;
    std::string input;
    int prompts;
    std::string left;  // what stays unread
};

void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

class ConsoleBackView : public testing::TestWithParam<BackCase> {};

TEST_P(ConsoleBackView, RepeatsUntilOneAndTakesTheEndAsOne) {
    postest::Dialogue console(GetParam().input);
    pos::backView();
    std::string expected;
    for (int i = 0; i < GetParam().prompts; ++i) expected += pos::text::backPrompt;
    EXPECT_EQ(console.printed(), expected);
    // The word that ends the view is taken, but what follows it, white space included, is left for
    // the next reader.
    EXPECT_EQ(console.unread(), GetParam().left);
}

// In "2 0 -1 x 01 6" the first four words are refused and 01 counts as 1, which makes five prompts
// and leaves " 6". 4294967297 is 2^32 + 1 and would turn into 1 if cut to 32 bits, so it has to be
// refused and asked again. The end of input gets its prompt too: "2 3 " makes three.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleBackView,
                         testing::ValuesIn(std::vector<BackCase>{
                             {"One", "1 9", 1, " 9"},
                             {"OthersRepeat", "2 0 -1 x 01 6", 5, " 6"},
                             {"OutOfRangeRepeats", "4294967297 1", 2, ""},
                             {"EndIsOne", "", 1, ""},
                             {"EndAfterOthers", "2 3 ", 3, ""},
                         }),
                         testcommon::CaseName());

TEST(ConsoleScopeTest, NestedScopesRestoreTheOuterConsole) {
    std::istringstream outerIn("1 2");
    std::ostringstream outerOut;
    pos::ConsoleScope outer(outerIn, outerOut, false);
    EXPECT_EQ(pos::readInt().value, 1);
    {
        std::istringstream innerIn("");
        std::ostringstream innerOut;
        // Declared after its two streams, the inner scope is destroyed before them at the closing
        // brace, and the outer console is current again from there on.
        pos::ConsoleScope inner(innerIn, innerOut, false);
        pos::say("inner");
        EXPECT_EQ(pos::readInt().kind, Answer::end);
        EXPECT_TRUE(pos::inputEnded());
        EXPECT_EQ(innerOut.str(), "inner");
    }
    // The end met by the inner console belongs to that scope alone; the outer one goes on with the
    // 2 it has not read yet.
    EXPECT_FALSE(pos::inputEnded());
    EXPECT_EQ(pos::readInt().value, 2);
    pos::say("outer");
    pos::out() << '!';
    pos::clearScreen();  // disabled: prints nothing
    EXPECT_EQ(outerOut.str(), "outer!");
}

}  // namespace
