// Stopping the terminal: SIGINT, SIGTERM and SIGHUP end posterm the way the
// end of input does, with standard input still open, and it exits with
// 128 + the signal's number; a console that goes away (a closed output pipe,
// a hung-up terminal) ends it the same way with status 0. At the checkout's
// back prompt the end counts as 1, so the checkout completes; anywhere else
// nothing more is written, and nothing more is printed.
#include <signal.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::Console;
using e2e::kClear;
using e2e::kFruit;
using e2e::Line;
using e2e::str;
namespace text = pos::text;

// The stop signals and the exit status each gives.
struct Stop {
    std::string name;
    int number;
    int status;
};
const Stop kStops[] = {{"Interrupt", SIGINT, 130}, {"Terminate", SIGTERM, 143}, {"HangUp", SIGHUP, 129}};

struct ConsoleKind {
    std::string name;
    Console console;
};
const ConsoleKind kConsoles[] = {{"OnPipes", Console::pipes}, {"OnATerminal", Console::terminal}};

e2e::RunOptions frozenOn(Console console) {
    e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
    options.console = console;
    return options;
}

// One fruit, paid with 100: power on, scan 001, pay.
constexpr std::string_view kUpToCash = "1\n1\n001\n3\n";
const std::string kCheckout = std::string(kUpToCash) + "100\n";

// What the checkout prints from its payment on: the screens, then the back prompt.
std::string paidScreens() { return e2e::checkoutScreen(kFruit, 100); }

// Every file in the shop folder with its bytes, hidden temporaries included.
std::map<std::string, std::string> filesIn(const e2e::Shop& shop) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(shop.root())) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = std::filesystem::relative(entry.path(), shop.root()).string();
        files[relative] = shop.read(relative);
    }
    return files;
}

// A completed checkout of kFruit: receipt, sale-log entry, the unit taken off
// the stock file, and no temporary left behind.
void expectCheckoutRecorded(const e2e::Shop& shop) {
    EXPECT_EQ(shop.read(e2e::kStockFile), e2e::defaultStockFile(99, 100));
    EXPECT_EQ(shop.read(e2e::kReceipt), e2e::receiptFile(kFruit, "27", "00", "10"));
    EXPECT_EQ(shop.read(e2e::kSaleLog), e2e::saleLogEntry(kFruit, "27", "00", "10"));
    for (const auto& [path, bytes] : filesIn(shop)) {
        EXPECT_NE(std::filesystem::path(path).filename().string().front(), '.') << "a temporary: " << path;
    }
}

// ==== A stop signal at the checkout's back prompt ====

struct BackCase {
    std::string name;
    Stop stop;
    Console console;
};
void PrintTo(const BackCase& c, std::ostream* os) { *os << c.name; }

std::vector<BackCase> backCases() {
    std::vector<BackCase> cases;
    for (const Stop& stop : kStops) {
        for (const ConsoleKind& console : kConsoles) cases.push_back({stop.name + console.name, stop, console.console});
    }
    return cases;
}

class StopAtTheBackPrompt : public e2e::StockedShop, public testing::TestWithParam<BackCase> {};

// The back prompt counts the signal as 1: the stock is taken off and its
// file written, then the terminal ends without printing anything more.
TEST_P(StopAtTheBackPrompt, CompletesTheCheckout) {
    const BackCase& c = GetParam();
    e2e::Session s = shop.start(e2e::posterm(), frozenOn(c.console));
    s.send(kCheckout);
    ASSERT_TRUE(s.expect(text::cashPrompt));
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(shop.exists(e2e::kReceipt));
    s.signal(c.stop.number);
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, c.stop.status);
    EXPECT_EQ(r.out, e2e::started() + str(text::scanPrompt) + e2e::homeTurn(kFruit) + str(text::cashPrompt) +
                         str(kClear) + paidScreens());
    expectCheckoutRecorded(shop);
}
INSTANTIATE_TEST_SUITE_P(Signals, StopAtTheBackPrompt, testing::ValuesIn(backCases()), testcommon::CaseName());

// A shell that starts posterm with the stop signals ignored, as a script's
// background job or nohup would: they must end it all the same.
class StopStartedIgnored : public e2e::StockedShop, public testing::TestWithParam<Stop> {};
void PrintTo(const Stop& stop, std::ostream* os) { *os << stop.name; }

TEST_P(StopStartedIgnored, StillEndsTheTerminal) {
    e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
    options.args = {"-c", "trap '' INT TERM HUP; exec \"$0\"", e2e::posterm()};
    e2e::Session s = shop.start("/bin/sh", options);
    s.send("1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    s.signal(GetParam().number);
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, GetParam().status);
    EXPECT_EQ(r.out, e2e::started());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopStartedIgnored, testing::ValuesIn(kStops), testcommon::CaseName());

// ==== A stop signal at other prompts ====

struct StopPrompt {
    std::string name;
    std::string input;
    std::vector<std::string_view> shown;  // what the dialogue prints, in order, up to the prompt
};

struct PromptCase {
    std::string name;
    StopPrompt prompt;
    Stop stop;
    Console console;
};
void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

std::vector<PromptCase> promptCases() {
    const std::string sold = kCheckout + "1\n";
    const StopPrompt prompts[] = {
        {"PowerOn", "", {text::powerOn}},
        {"HomeMenu", "1\n", {text::menuLine}},
        {"Scan", "1\n1\n", {text::scanPrompt}},
        {"HomeMenuWithALineScanned", "1\n1\n001\n", {text::scanPrompt, text::menuLine}},  // dropped, unpaid
        {"Cash", "1\n1\n001\n3\n", {text::scanPrompt, text::cashPrompt}},
        {"RefundReceipt", sold + "4\n", {text::backPrompt, text::receiptPrompt}},
        {"RefundConfirm", sold + "4\n201709270010\n", {text::backPrompt, text::receiptPrompt, text::refundConfirm}},
    };
    std::vector<PromptCase> cases;
    for (const StopPrompt& prompt : prompts) {
        for (const Stop& stop : kStops) {
            for (const ConsoleKind& console : kConsoles) {
                cases.push_back({prompt.name + stop.name + console.name, prompt, stop, console.console});
            }
        }
    }
    return cases;
}

class StopAtAPrompt : public e2e::StockedShop, public testing::TestWithParam<PromptCase> {};

// Any other waiting prompt ends at once: the shop folder stays as it was and
// the output ends with the prompt.
TEST_P(StopAtAPrompt, WritesNothingMore) {
    const PromptCase& c = GetParam();
    e2e::Session s = shop.start(e2e::posterm(), frozenOn(c.console));
    s.send(c.prompt.input);
    for (std::string_view shown : c.prompt.shown) ASSERT_TRUE(s.expect(shown));
    const std::map<std::string, std::string> before = filesIn(shop);
    s.signal(c.stop.number);
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, c.stop.status);
    EXPECT_EQ(s.unread(), "") << "printed after the prompt";
    EXPECT_EQ(filesIn(shop), before);
}
INSTANTIATE_TEST_SUITE_P(Signals, StopAtAPrompt, testing::ValuesIn(promptCases()), testcommon::CaseName());

// ==== Ctrl-C typed on the terminal ====

class TypedInterrupt : public e2e::StockedShop, public testing::Test {};

// The terminal's own ^C (SIGINT to the foreground process group) at the back
// prompt: the checkout completes and the status is 130.
TEST_F(TypedInterrupt, AtTheBackPromptCompletesTheCheckout) {
    e2e::Session s = shop.start(e2e::posterm(), frozenOn(Console::terminal));
    s.send(kCheckout);
    ASSERT_TRUE(s.expect(text::cashPrompt));
    ASSERT_TRUE(s.expect(text::backPrompt));
    s.send("\x03");
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, 130);
    EXPECT_EQ(s.unread(), "");
    expectCheckoutRecorded(shop);
}

// ==== A stop signal while `clear` runs ====

enum class Delivery {
    toTheTerminal,       // kill(2) of posterm alone; the held clear goes on when released
    typedOnTheTerminal,  // ^C: the held clear is interrupted too and prints nothing
};

struct ClearCase {
    std::string name;
    Stop stop;
    Delivery delivery;
    Console console;
    bool inputClosed;        // standard input has ended as well
    std::string typedAhead;  // sent with the payment: answers the terminal must not act on
};
void PrintTo(const ClearCase& c, std::ostream* os) { *os << c.name; }

std::vector<ClearCase> clearCases() {
    std::vector<ClearCase> cases;
    for (const Stop& stop : kStops) {
        cases.push_back({stop.name, stop, Delivery::toTheTerminal, Console::pipes, false, ""});
        cases.push_back({stop.name + "AfterTheInputEnded", stop, Delivery::toTheTerminal, Console::pipes, true, ""});
    }
    cases.push_back({"TypedInterrupt", kStops[0], Delivery::typedOnTheTerminal, Console::terminal, false, ""});
    // Read with the payment, so already in the terminal's buffer when the
    // signal comes: the back prompt, a stock report and its back prompt.
    cases.push_back(
        {"TerminateWithAnswersTypedAhead", kStops[1], Delivery::toTheTerminal, Console::pipes, false, "1\n5\n1\n"});
    return cases;
}

class StopWhileClearing : public e2e::StockedShop, public testing::TestWithParam<ClearCase> {};

// The signal comes while the payment clears the screen: the checkout under
// way goes on, its back prompt reads the end of input (so counts as 1), and
// the terminal ends with the signal's status, even when the input has ended
// too.
TEST_P(StopWhileClearing, TheCheckoutCompletesAndTheBackPromptEnds) {
    const ClearCase& c = GetParam();
    e2e::Session s = shop.start(e2e::posterm(), frozenOn(c.console));
    s.send(kUpToCash);
    ASSERT_TRUE(s.expect(text::cashPrompt));
    shop.holdNextClear();
    s.send("100\n" + c.typedAhead);
    ASSERT_TRUE(s.waitUntil([&] { return shop.clearHeld(); }, "the payment's clear to be held"));
    if (c.inputClosed) s.closeInput();
    if (c.delivery == Delivery::typedOnTheTerminal) {
        s.send("\x03");  // the held clear dies of it: no release
    } else {
        s.signal(c.stop.number);
        shop.releaseClear();
    }
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, c.stop.status);
    EXPECT_EQ(s.unread(), (c.delivery == Delivery::toTheTerminal ? str(kClear) : "") + paidScreens());
    expectCheckoutRecorded(shop);
}
INSTANTIATE_TEST_SUITE_P(Signals, StopWhileClearing, testing::ValuesIn(clearCases()), testcommon::CaseName());

// ==== The console goes away ====

struct GoneCase {
    std::string name;
    Console console;
    std::string input;
    std::vector<std::string_view> shown;  // up to the moment the console goes
    bool duringThePaymentsClear;          // gone while the checkout runs, not at a prompt
    bool checkout;                        // a checkout is recorded (else nothing is written)
    int status;
};
void PrintTo(const GoneCase& c, std::ostream* os) { *os << c.name; }

const GoneCase kGoneCases[] = {
    {"ClosedPipeWhileTheCheckoutRuns", Console::pipes, std::string(kUpToCash), {text::cashPrompt}, true, true, 0},
    {"ClosedPipeAtTheBackPrompt", Console::pipes, kCheckout, {text::cashPrompt, text::backPrompt}, false, true, 0},
    {"ClosedPipeAtTheHomeMenu", Console::pipes, "1\n", {text::menuLine}, false, false, 0},
    {"HungUpTerminalWhileTheCheckoutRuns",
     Console::otherTerminal,
     std::string(kUpToCash),
     {text::cashPrompt},
     true,
     true,
     0},
    {"HungUpTerminalAtTheBackPrompt",
     Console::otherTerminal,
     kCheckout,
     {text::cashPrompt, text::backPrompt},
     false,
     true,
     0},
    {"HungUpTerminalAtTheHomeMenu", Console::otherTerminal, "1\n", {text::menuLine}, false, false, 0},
    // The hang-up of a controlling terminal also sends SIGHUP. Only while the
    // terminal is not reading is the status certain: a waiting read is woken
    // before the signal is sent, and the terminal may have ended by then.
    {"HungUpControllingTerminalWhileTheCheckoutRuns",
     Console::terminal,
     std::string(kUpToCash),
     {text::cashPrompt},
     true,
     true,
     129},
};

class ConsoleGone : public e2e::StockedShop, public testing::TestWithParam<GoneCase> {};

// The output cannot be written any more while standard input stays open: the
// terminal ends as at the end of input, never in the middle of an operation.
TEST_P(ConsoleGone, EndsAsAtTheEndOfInput) {
    const GoneCase& c = GetParam();
    e2e::Session s = shop.start(e2e::posterm(), frozenOn(c.console));
    s.send(c.input);
    for (std::string_view shown : c.shown) ASSERT_TRUE(s.expect(shown));
    const std::map<std::string, std::string> before = filesIn(shop);
    if (c.duringThePaymentsClear) {
        shop.holdNextClear();
        s.send("100\n");
        ASSERT_TRUE(s.waitUntil([&] { return shop.clearHeld(); }, "the payment's clear to be held"));
        s.hangUp();
        shop.releaseClear();
    } else {
        s.hangUp();
    }
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, c.status);
    if (c.checkout) {
        expectCheckoutRecorded(shop);
    } else {
        EXPECT_EQ(filesIn(shop), before);
    }
}
INSTANTIATE_TEST_SUITE_P(Signals, ConsoleGone, testing::ValuesIn(kGoneCases), testcommon::CaseName());

}  // namespace
