// The terminal's spine end to end: start-up, the power-on prompt, the home
// menu, power cycles and the stock carried into a new day. The end of input
// at every prompt is tested with the hostile input (hostile_test.cpp).
#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::Clock;
using e2e::homeTurn;
using e2e::kStockFile;
using e2e::Line;
using e2e::powerOnPrompt;
using e2e::str;
namespace text = pos::text;

// Every test here starts in a shop folder with nothing in it.
class FreshShop {
protected:
    e2e::Shop shop;
};

// What a first start prints before the first power-on prompt when the shop
// has no time file: the time file's failure line, then the stock file's.
std::string firstStart() { return str(text::fileNotOpenedSpaced) + str(text::fileNotOpened); }

// ==== Start-up ====

struct StartCase {
    std::string name;
    bool hasTimeFile;
    std::string timeFile;
    std::string echoed;  // what start-up prints for the time file
};

// Test names, not bytes, in failure messages.
void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUp : public FreshShop, public testing::TestWithParam<StartCase> {};

// The first start echoes the time file's first word (or reports it missing),
// creates the 35-byte default stock file and says the stock file was not
// there, then powers on to the empty home screen.
TEST_P(StartUp, EchoesTheTimeFileAndCreatesTheDefaultStock) {
    const StartCase& c = GetParam();
    if (c.hasTimeFile) shop.write(pos::timeFilePath(), c.timeFile);
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, c.echoed + str(text::fileNotOpened) + powerOnPrompt() + homeTurn());
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
    EXPECT_EQ(shop.read(kStockFile).size(), 35u);
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    if (c.hasTimeFile) {
        EXPECT_EQ(shop.read(pos::timeFilePath()), c.timeFile) << "start-up only reads it";
    }
}

const StartCase kStartCases[] = {
    {"NoTimeFile", false, "", str(text::fileNotOpenedSpaced)},
    {"OneWord", true, "T1", "T1"},
    {"FirstOfTwoWords", true, "morning shift\r\n", "morning"},
    {"LeadingBlanks", true, " \r\n\tevening", "evening"},
    {"EmptyFile", true, "", ""},
};
INSTANTIATE_TEST_SUITE_P(Spine, StartUp, testing::ValuesIn(kStartCases), testcommon::CaseName());

class Spine : public FreshShop, public testing::Test {};

// A stock file that exists is read, not replaced, and no failure line shows;
// the stock report lists what it holds.
TEST_F(Spine, ALaterStartReadsTheDaysStockFile) {
    const std::string stock =
        e2e::stockFile({{"fruit", 100, "001", 7}, {"beer", 150, "010", -2}, {"milk", 80, "100", 5}});
    shop.write(kStockFile, stock);
    shop.write(pos::timeFilePath(), "T2");
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n5\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "T2" + powerOnPrompt() + homeTurn() + str(text::stockTitle) +
                         "fruit, 100, 7\nbeer, 150, -2\nmilk, 80, 5\n" + str(text::backPrompt) + homeTurn());
    EXPECT_EQ(shop.read(kStockFile), stock);
}

// ==== The power-on prompt and the home menu ====

// Anything but 1 shows the prompt again, each time on a cleared screen.
TEST_F(Spine, PowerOnPromptRepeatsUntilOne) {
    shop.write(pos::timeFilePath(), "T");
    const e2e::RunResult r = shop.run(e2e::posterm(), "2\n0\nabc\n-1\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    std::string expected = "T" + str(text::fileNotOpened);
    for (int i = 0; i < 5; ++i) expected += powerOnPrompt();
    EXPECT_EQ(r.out, expected + homeTurn());
}

// The empty home screen, byte for byte, written out once in full so a fault in
// the expected-bytes helpers cannot hide one in the program.
TEST_F(Spine, EmptyHomeScreenBytes) {
    shop.write(pos::timeFilePath(), "T");
    shop.write(kStockFile, e2e::defaultStockFile());
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n");
    const std::string rule = "  " + std::string(78, '-') + "\n";
    const std::string home =
        "<CLEAR>"
        "\n" +
        rule + "      Casher View \n" + rule +
        " number\t  |name\t  |price\t  |quantity\t  |totalprice\t  |\n"
        " " +
        std::string(79, '-') + "\n\n" + "\n" + rule + " Customer View \n" + rule +
        " Total Buy : 0\t    \n Cash : 0\t    \n Change : 0\t    \n" + rule +
        "1.InBarcode 2:NumOfGoods 3:Sell 4:Refund 5:Stock 6:Power Off \n";
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "T<CLEAR>1. power on  " + home);
    EXPECT_EQ(homeTurn(), home);
}

// Choices outside 1..7 (and words that are no number) change nothing: the
// next turn draws the same sale again.
TEST_F(Spine, InvalidMenuChoicesRedrawUnchanged) {
    shop.write(kStockFile, e2e::defaultStockFile());
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n1\n001\n0\n8\n-3\nabc\n99999999999\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> fruit{{"fruit", 100, 1}};
    std::string expected = str(text::fileNotOpenedSpaced) + powerOnPrompt() + homeTurn() + str(text::scanPrompt);
    for (int i = 0; i < 6; ++i) expected += homeTurn(fruit);
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
}

// Power off drops the unpaid sale without a record and without touching the
// stock; the next power-on shows an empty sale over the day's stock file.
TEST_F(Spine, PowerOffAndOnDiscardsTheSale) {
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n1\n001\n1\n010\n6\n2\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> sale{{"fruit", 100, 1}, {"beer", 150, 1}};
    EXPECT_EQ(r.out, firstStart() + powerOnPrompt() + homeTurn() + str(text::scanPrompt) +
                         homeTurn({{"fruit", 100, 1}}) + str(text::scanPrompt) + homeTurn(sale) + powerOnPrompt() +
                         powerOnPrompt() + homeTurn());
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
    EXPECT_TRUE(shop.list(pos::kSaleFolder).empty());
    EXPECT_TRUE(shop.list(pos::kSaleLogFolder).empty());
}

// ==== A new simulated day ====

// With the clock run fast, a sale on day 27, then a power off once day 28 has
// begun: the new day's stock file starts as the running list, not as the
// default stock.
TEST_F(Spine, PowerOffOnANewDayCarriesTheRunningStock) {
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(Clock::fast));
    s.send("1\n1\n001\n3\n100\n1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    ASSERT_TRUE(s.expect(text::cashPrompt));
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    const std::string running = e2e::defaultStockFile(99, 100);
    ASSERT_EQ(shop.read(kStockFile), running);
    ASSERT_TRUE(shop.exists(e2e::kSaleLog)) << "the sale fell on a later day";

    // Walk the simulated days with stock reports until one is dated after day 27.
    auto aLaterDay = [&] { return e2e::hasStockReportAfter(shop, "20170927"); };
    ASSERT_TRUE(e2e::reportStockUntil(s, aLaterDay, "the simulated day to change"));
    ASSERT_TRUE(aLaterDay());

    // The terminal now waits at the menu: everything after this is the power-on.
    const std::size_t beforePowerOff = s.output().size();
    s.send("6\n");
    ASSERT_TRUE(s.expect(text::powerOn));
    EXPECT_EQ(s.output().substr(beforePowerOff), powerOnPrompt())
        << "the running list needs no stock file, and no failure line";
    // The power-on sequence has written the new day's file before the prompt.
    std::vector<std::string> later;
    for (const std::string& name : shop.list(pos::kStockFolder)) {
        if (name != pos::recordName(pos::kStockFileRecord, "20170927")) later.push_back(name);
    }
    ASSERT_FALSE(later.empty()) << "no stock file for the new day";
    for (const std::string& name : later) {
        EXPECT_EQ(shop.read(testcommon::inFolder(pos::kStockFolder) + name), running) << name;
    }
    EXPECT_EQ(shop.read(kStockFile), running);

    s.send("1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    const e2e::RunResult r = s.finish();
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
