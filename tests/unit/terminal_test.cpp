// Whole terminal sessions run in-process on given streams, without the clock
// thread and without "clear", each in a fresh shop folder of its own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "clock.h"
#include "fileio.h"
#include "records.h"
#include "shop_fixture.h"
#include "terminal.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;

using postest::kDefaultStockBytes;
using postest::kRule;
using postest::kStockFile;
using postest::readFile;
using postest::writeFile;

std::size_t occurrences(const std::string& text, std::string_view part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

bool endsWith(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Standard input served in chunks; before each chunk is handed out its hook
// runs, so a test can change the calendar at a chosen point of a session.
class ScriptedInput : public std::streambuf {
public:
    void add(std::string text, std::function<void()> before = {}) {
        chunks_.push_back({std::move(text), std::move(before)});
    }

protected:
    int_type underflow() override {
        while (next_ < chunks_.size()) {
            Chunk& chunk = chunks_[next_++];
            if (chunk.before) chunk.before();
            if (chunk.text.empty()) continue;
            setg(chunk.text.data(), chunk.text.data(), chunk.text.data() + chunk.text.size());
            return traits_type::to_int_type(*gptr());
        }
        return traits_type::eof();
    }

private:
    struct Chunk {
        std::string text;
        std::function<void()> before;
    };
    std::vector<Chunk> chunks_;
    std::size_t next_ = 0;
};

const std::string kEmptyHome = "\n" + kRule + "      Casher View \n" + kRule +
                               " number\t  |name\t  |price\t  |quantity\t  |totalprice\t  |\n" + " " +
                               std::string(79, '-') + "\n\n" + "\n" + kRule + " Customer View \n" + kRule +
                               " Total Buy : 0\t    \n Cash : 0\t    \n Change : 0\t    \n" + kRule +
                               "1.InBarcode 2:NumOfGoods 3:Sell 4:Refund 5:Stock 6:Power Off \n";
const std::string kPrompt = "1. power on  ";
// No time file, no stock file: the two failure lines of a first start.
const std::string kFirstStart = " file not opened\nfile not opened!\n";

std::string times(const std::string& text, int n) {
    std::string all;
    for (int i = 0; i < n; ++i) all += text;
    return all;
}

// A fresh shop folder with its record folders as the working directory,
// and the calendar at 27 September 00:10; both are put back afterwards.
class Terminal : public testing::Test {
protected:
    Terminal() { pos::daychange.store(0); }

    // Runs a session on `input`; returns what it printed.
    std::string session(const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out;
        EXPECT_EQ(pos::runTerminal(in, out, pos::SessionOptions{false, false}), 0);
        return out.str();
    }

    std::string session(ScriptedInput& input) {
        std::istream in(&input);
        std::ostringstream out;
        EXPECT_EQ(pos::runTerminal(in, out, pos::SessionOptions{false, false}), 0);
        return out.str();
    }

private:
    postest::ShopFolder shop_;
    postest::CalendarAt at_{27, 0, 10};  // also puts the day-change flag back
};

// ==== Power-on prompt and home menu ====

struct SessionCase {
    const char* name;
    std::string input;
    std::string output;  // after the first start's failure lines
};

void PrintTo(const SessionCase& c, std::ostream* os) { *os << c.name; }

class TerminalSession : public Terminal, public testing::WithParamInterface<SessionCase> {};

TEST_P(TerminalSession, PrintsExactly) {
    EXPECT_EQ(session(GetParam().input), kFirstStart + GetParam().output);
    EXPECT_EQ(readFile(kStockFile), kDefaultStockBytes);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TerminalSession,
    testing::ValuesIn(std::vector<SessionCase>{
        {"NoInput", "", kPrompt},
        {"PowerOn", "1", kPrompt + kEmptyHome},
        {"PromptRepeatsOnTwoThenOne", "2 1", kPrompt + kPrompt + kEmptyHome},
        {"PromptRepeatsOnAnythingButOne", "0 -1 abc 01x 4294967297 1.0 1", times(kPrompt, 7) + kEmptyHome},
        {"MenuChoicesOutsideOneToSevenChangeNothing", "1 0 8 -3 abc 2147483648 6x", kPrompt + times(kEmptyHome, 7)},
        {"PowerOffShowsThePromptAgain", "1 6", kPrompt + kEmptyHome + kPrompt},
        {"PowerOffAndOn", "1 6 2 1", kPrompt + kEmptyHome + kPrompt + kPrompt + kEmptyHome},
        {"WhiteSpaceAnywhere", "\r\n\t 1 \r\n 0\n", kPrompt + kEmptyHome + kEmptyHome},
    }),
    testcommon::CaseName());

TEST_F(Terminal, EchoesTheTimeFileWordFirst) {
    writeFile(pos::timeFilePath(), "hello world");
    writeFile(kStockFile, kDefaultStockBytes);
    EXPECT_EQ(session("1"), "hello" + kPrompt + kEmptyHome);
}

TEST_F(Terminal, RemovesStaleTemporariesAtStart) {
    const std::string stale = pos::temporaryName(kStockFile, postest::deadPid());
    writeFile(stale, "cut");
    session("");
    EXPECT_FALSE(fs::exists(stale));
}

TEST_F(Terminal, PowerCycleDiscardsTheSaleAndRereadsTheStockFile) {
    const std::string stock = "fruit 100 001 7\r\nbeer 150 010 8";
    writeFile(kStockFile, stock);
    // Scan fruit and beer, power off with both on the sale, power on again.
    const std::string out = session("1 1 001 1 010 6 1");
    EXPECT_TRUE(endsWith(out, kPrompt + kEmptyHome)) << out;
    EXPECT_EQ(occurrences(out, " 2\t  beer\t  150\t\t  1\t\t  150\n"), 1u);
    EXPECT_EQ(readFile(kStockFile), stock);
    EXPECT_TRUE(fs::is_empty(pos::kSaleFolder));
    EXPECT_TRUE(fs::is_empty(pos::kSaleLogFolder));
}

// A midnight while the menu waits: the choice is carried out first, the
// settlement of the ended day comes at the start of the next turn, above its
// screens, and the flag is down again.
TEST_F(Terminal, DayChangeIsSettledAtTheStartOfTheNextTurn) {
    ScriptedInput input;
    input.add("1 0");
    input.add(" 0", [] {
        pos::day.store(28);
        pos::daychange.store(27);
    });
    const std::string out = session(input);
    EXPECT_EQ(pos::daychange.load(), 0);
    EXPECT_TRUE(fs::exists(pos::settlementPathOf("20170927")));
    EXPECT_FALSE(fs::exists(pos::settlementPathOf("20170928")));
    const std::string head = kFirstStart + kPrompt + kEmptyHome;
    const std::string tail = kEmptyHome + kEmptyHome;
    ASSERT_GT(out.size(), head.size() + tail.size());
    EXPECT_EQ(out.substr(0, head.size()), head);
    EXPECT_TRUE(endsWith(out, tail));
    EXPECT_EQ(occurrences(out, pos::text::menuLine), 3u);
}

// ==== The end of input at every prompt ====

struct EndCase {
    const char* name;
    std::string input;
    std::string lastOutput;  // what the session printed last
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class TerminalInputEnd : public Terminal, public testing::WithParamInterface<EndCase> {};

TEST_P(TerminalInputEnd, EndsTheSessionWithZero) {
    const std::string out = session(GetParam().input);  // checks the 0
    EXPECT_TRUE(endsWith(out, GetParam().lastOutput)) << out;
}

INSTANTIATE_TEST_SUITE_P(Table, TerminalInputEnd,
                         testing::ValuesIn(std::vector<EndCase>{
                             {"PowerPrompt", "", kPrompt},
                             {"PowerPromptAfterInvalid", "x 3", kPrompt},
                             {"HomeMenu", "1", kEmptyHome},
                             {"PowerPromptAfterPowerOff", "1 6", kPrompt},
                             {"Scanner", "1 1", std::string(pos::text::scanPrompt)},
                             {"LineNumber", "1 1 001 2", std::string(pos::text::lineNumberPrompt)},
                             {"HowMany", "1 1 001 2 1", std::string(pos::text::howMany)},
                             {"Cash", "1 3", std::string(pos::text::cashPrompt)},
                             {"CashWithALine", "1 1 001 3", std::string(pos::text::cashPrompt)},
                             {"ReceiptNumber", "1 4", std::string(pos::text::receiptPrompt)},
                             {"StockReportBackPrompt", "1 5", std::string(pos::text::backPrompt)},
                             {"Settlement", "1 7", kEmptyHome},
                         }),
                         testcommon::CaseName());

TEST_F(Terminal, AReadErrorOnStandardInputEndsTheSession) {
    std::ifstream in(pos::kStockFolder, std::ios::binary);  // a folder: every read fails
    ASSERT_TRUE(in.is_open());
    std::ostringstream out;
    EXPECT_EQ(pos::runTerminal(in, out, pos::SessionOptions{false, false}), 0);
    EXPECT_EQ(out.str(), kFirstStart + kPrompt);
}

// ==== Thousands of power cycles ====

// Runs a session on a thread with a small stack: power cycles that nested
// calls instead of looping would overflow it.
struct SmallStackRun {
    std::string input;
    std::string output;
    int result = -1;

    static void* body(void* self) {
        auto* run = static_cast<SmallStackRun*>(self);
        std::istringstream in(run->input);
        std::ostringstream out;
        run->result = pos::runTerminal(in, out, pos::SessionOptions{false, false});
        run->output = out.str();
        return nullptr;
    }
};

TEST_F(Terminal, ThousandsOfPowerCyclesDoNotGrowTheStack) {
    constexpr int kCycles = 5000;
    SmallStackRun run;
    run.input = times("1 6 ", kCycles);
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, 512 * 1024), 0);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attr, &SmallStackRun::body, &run), 0);
    ASSERT_EQ(pthread_join(thread, nullptr), 0);
    pthread_attr_destroy(&attr);
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(occurrences(run.output, kPrompt), static_cast<std::size_t>(kCycles + 1));
    EXPECT_EQ(occurrences(run.output, pos::text::menuLine), static_cast<std::size_t>(kCycles));
    EXPECT_TRUE(endsWith(run.output, kEmptyHome + kPrompt));
}

// ==== The stock carried over to a new day ====

// Sell one fruit on day 27 (stock file 99), then the day changes while the
// terminal is powered off and on.
void sellOneFruitThenPowerOff(ScriptedInput& input) { input.add("1 1 001 3 100 1 6"); }

TEST_F(Terminal, NewDayWithoutStockFileCarriesTheRunningStock) {
    ScriptedInput input;
    sellOneFruitThenPowerOff(input);
    input.add(" 1 1 001 3 100 1", [] { pos::day.store(28); });  // sell another on day 28
    session(input);
    EXPECT_EQ(readFile(kStockFile), "fruit 100 001 99\r\nbeer 150 010 100");
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170928")), "fruit 100 001 98\r\nbeer 150 010 100");
}

TEST_F(Terminal, NewDayWithItsOwnStockFileReadsIt) {
    writeFile(pos::stockFilePathOf("20170928"), "fruit 100 001 5");
    ScriptedInput input;
    sellOneFruitThenPowerOff(input);
    input.add(" 1 6", [] { pos::day.store(28); });
    input.add(" 1", [] { pos::day.store(29); });
    session(input);
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170928")), "fruit 100 001 5");
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170929")), "fruit 100 001 5");
}

TEST_F(Terminal, NewDayWithAnUnreadableStockFileKeepsTheRunningStock) {
    fs::create_directory(pos::stockFilePathOf("20170928"));
    ScriptedInput input;
    sellOneFruitThenPowerOff(input);
    input.add(" 1 6", [] { pos::day.store(28); });
    input.add(" 1", [] { pos::day.store(29); });
    const std::string out = session(input);
    EXPECT_EQ(occurrences(out, pos::text::fileNotOpened), 2u) << "first start and day 28";
    EXPECT_TRUE(fs::is_directory(pos::stockFilePathOf("20170928")));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170929")), "fruit 100 001 99\r\nbeer 150 010 100");
}

}  // namespace
