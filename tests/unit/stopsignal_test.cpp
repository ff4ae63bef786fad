// posterm's standard input: the console reads it exactly as it reads a string
// stream, and a stop signal or a console gone ends the reading.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "../common/case_name.h"
#include "console.h"
#include "stopsignal.h"

namespace {

// Plays a script of reads ('w' a word, 'i' a number, 'd' one character) on
// the current console and records what each gave and whether the input had
// ended by then.
std::vector<std::string> play(std::string_view script) {
    std::vector<std::string> log;
    for (const char op : script) {
        std::string entry(1, op);
        if (op == 'w') {
            const std::optional<std::string> word = pos::readWord();
            entry += word ? " " + *word : " end";
        } else if (op == 'i') {
            const pos::IntAnswer a = pos::readInt();
            entry += a.kind == pos::Answer::number    ? " " + std::to_string(a.value)
                     : a.kind == pos::Answer::invalid ? " invalid"
                                                      : " end";
        } else {
            pos::discardChar();
        }
        entry += pos::inputEnded() ? " (ended)" : "";
        log.push_back(entry);
    }
    return log;
}

struct ScriptCase {
    std::string name;
    std::string input;
    std::string script;
};
void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

std::vector<ScriptCase> scriptCases() {
    std::string lines;
    for (int i = 0; i < 3000; ++i) lines += std::to_string(i) + "\r\n";
    return {
        {"Words", "abc  \nrest 7\n\n9", "wwiwi"},
        {"DiscardedCharacters", "5\n\n9 3 x", "ididdwdw"},
        {"Numbers", "-3 +4 007 abc 2147483648 \xB5\xDA\xB7\xCE 1", "iiiiiiii"},
        {"HighAndNulBytes", std::string("\xFF 1\0 3", 6), "iiii"},
        {"WordLongerThanTheBuffer", " " + std::string(200000, 'w') + " x 5", "wwiw"},
        {"LinesAcrossManyReads", lines, std::string(3001, 'i')},
        {"LeftUnreadAfterTheScript", "1 2\n  tail\n", "iid"},
        {"OnlyWhiteSpace", " \r\n\t ", "wi"},
        {"Empty", "", "dw"},
    };
}

class StopAwareInputReads : public testing::TestWithParam<ScriptCase> {};

// Fed through a pipe in small pieces, so words and line ends fall across
// reads, every read gives what it gives on a string stream, and what is left
// unread is the same.
TEST_P(StopAwareInputReads, AsAStringStreamDoes) {
    const ScriptCase& c = GetParam();
    std::vector<std::string> expected;
    std::string expectedRest;
    {
        std::istringstream in(c.input);
        std::ostringstream out;
        pos::ConsoleScope console(in, out, false);
        expected = play(c.script);
        expectedRest.assign(std::istreambuf_iterator<char>(in.rdbuf()), {});
    }

    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    std::thread writer([&] {
        for (std::size_t at = 0; at < c.input.size(); at += 1000) {
            const std::string_view piece = std::string_view(c.input).substr(at, 1000);
            if (::write(fds[1], piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
        }
        ::close(fds[1]);
    });
    pos::StopAwareInput buffer(fds[0], -1);
    std::istream in(&buffer);
    std::ostringstream out;
    std::vector<std::string> got;
    std::string rest;
    {
        pos::ConsoleScope console(in, out, false);
        got = play(c.script);
        rest.assign(std::istreambuf_iterator<char>(&buffer), {});  // to the end: the writer finishes
    }
    writer.join();
    ::close(fds[0]);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(rest, expectedRest);
}
INSTANTIATE_TEST_SUITE_P(StopSignal, StopAwareInputReads, testing::ValuesIn(scriptCases()), testcommon::CaseName());

// A read error (standard input redirected from a folder) is the end of input.
TEST(StopAwareInput, AReadErrorIsTheEnd) {
    const int folder = ::open(testing::TempDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    pos::StopAwareInput buffer(folder, -1);
    std::istream in(&buffer);
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    EXPECT_EQ(pos::readWord(), std::nullopt);
    EXPECT_TRUE(pos::inputEnded());
    ::close(folder);
}

// An output pipe whose reader has gone ends the read, input waiting or not.
TEST(StopAwareInput, AnOutputWithoutReaderIsTheEnd) {
    int input[2], output[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(output, O_CLOEXEC), 0);
    ::close(output[0]);
    ASSERT_EQ(::write(input[1], "1 2\n", 4), 4);
    pos::StopAwareInput buffer(input[0], output[1]);
    std::istream in(&buffer);
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);
    EXPECT_EQ(pos::readInt().kind, pos::Answer::end);
    for (int fd : {input[0], input[1], output[1]}) ::close(fd);
}

// Writes that fail: the console's output has gone away.
class FailingBuffer : public std::streambuf {
protected:
    int_type overflow(int_type) override { return traits_type::eof(); }
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

// Once the prompt cannot be shown, the read is the end of input, whatever
// input is there, and clearing the screen is skipped.
TEST(ConsoleOutputGone, EndsTheInputAtTheNextPrompt) {
    std::istringstream in("1 2");
    FailingBuffer failing;
    std::ostream out(&failing);
    pos::ConsoleScope console(in, out, true);
    EXPECT_EQ(pos::readInt().value, 1);
    pos::say("prompt");
    pos::clearScreen();
    EXPECT_EQ(pos::readInt().kind, pos::Answer::end);
    EXPECT_TRUE(pos::inputEnded());
    EXPECT_EQ(in.peek(), ' ') << "the input is left as it was";
}

// Each runs in a child process of its own: a caught signal stays caught.
using StopSignalDeathTest = testing::Test;

// A signal caught between two prompts ends the next one, though its answer
// is already buffered; the exit status then carries the signal.
TEST(StopSignalDeathTest, EndsTheNextPromptWhateverIsBuffered) {
    EXPECT_EXIT(
        {
            pos::catchStopSignals();
            int fds[2];
            if (::pipe(fds) != 0 || ::write(fds[1], "1 2 3\n", 6) != 6) std::_Exit(1);
            pos::StopAwareInput buffer(fds[0], -1);
            std::istream in(&buffer);
            std::ostringstream out;
            pos::ConsoleScope console(in, out, false);
            if (pos::readInt().value != 1) std::_Exit(2);
            ::raise(SIGINT);
            if (pos::readInt().kind != pos::Answer::end) std::_Exit(3);
            std::_Exit(pos::exitStatus(0));
        },
        testing::ExitedWithCode(130), "");
}

// A read that waits, with its input open, wakes when another thread takes
// the signal (the self-pipe wakes it; the clock's thread may be the one).
TEST(StopSignalDeathTest, WakesAWaitingReadFromAnotherThread) {
    EXPECT_EXIT(
        {
            pos::catchStopSignals();
            int fds[2];
            if (::pipe(fds) != 0) std::_Exit(1);
            pos::StopAwareInput buffer(fds[0], -1);
            std::istream in(&buffer);
            std::ostringstream out;
            pos::ConsoleScope console(in, out, false);
            // The other thread takes the signal: this one does not.
            sigset_t stops;
            sigemptyset(&stops);
            sigaddset(&stops, SIGTERM);
            std::thread taker([] { ::pause(); });
            ::pthread_sigmask(SIG_BLOCK, &stops, nullptr);
            ::kill(::getpid(), SIGTERM);
            const bool ended = pos::readWord() == std::nullopt;
            std::_Exit(ended ? pos::exitStatus(0) : 2);
        },
        testing::ExitedWithCode(143), "");
}

}  // namespace
