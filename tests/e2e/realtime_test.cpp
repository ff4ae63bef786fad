// posterm --real-time end to end, on libfaketime's clock at absolute dates:
// the records across the end of a month, of February and of a year, the
// settlement at midnight and of a day missed while off, the stock a new day
// starts with, receipts that are never replaced (two sales in one second,
// the hour repeated at the end of summer time), a refund of last month's
// sale, poscheck --real-time, and posstock --real-time on today's stock file.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace text = pos::text;
using e2e::str;

// A sale of one item and its payment, from the home menu back to it.
const std::string kSellFruit = "1\n001\n3\n100\n1\n";
const std::string kSellBeer = "1\n010\n3\n150\n1\n";

// A settlement report of a day whose sale log holds `sold` and that has no
// refund log.
std::string settlementOf(std::string_view dotted, const std::vector<e2e::Line>& sold) {
    std::string report = str(text::dateLabel) + std::string(dotted) + "\r\n" + str(text::soldSection);
    for (const e2e::Line& l : sold) {
        report += l.name + ", " + std::to_string(l.quantity) + ", " + std::to_string(l.price) + ", " +
                  std::to_string(int64_t{l.price} * l.quantity) + "\r\n";
    }
    return report + str(text::salesSumLabel) + std::to_string(e2e::totalOf(sold)) + "\r\n" + str(text::refundedSection);
}

// The files a refund of `receipt` writes, for a receipt of one line.
std::string refundLogBlockOf(std::string_view when, const e2e::Line& l) {
    const std::string amount = std::to_string(int64_t{l.price} * l.quantity);
    return str(text::receiptNumberLabel) + std::string(when) + ".\r\n" + str(text::refundedSection) + l.name + ", " +
           std::to_string(l.quantity) + ", " + std::to_string(l.price) + ", " + amount + "\r\n" +
           str(text::refundLogTotalLabel) + amount + "\r\n";
}

// ==== The end of a month, of February, of a year ====

struct DayEndCase {
    std::string name;
    std::string lastSecond;   // the clock at the first sale
    std::string firstSecond;  // and at the second, past midnight
    std::string dayBefore;    // the date stamp of the stock file the shop has
    std::string ending;       // the day that ends, as a date stamp and dotted
    std::string endingDotted;
    std::string next;
    std::string nextDotted;
};

void PrintTo(const DayEndCase& c, std::ostream* os) { *os << c.name; }

class RealDayEnd : public testing::TestWithParam<DayEndCase> {};

// A sale at 23:59:59 and one at 00:00:01 of the next day, in one run: each
// is recorded under its own date, the day that ended is settled at the next
// turn of the home menu (its own file, date line and log), and the stock
// goes on from the stock file the shop had from the day before.
TEST_P(RealDayEnd, SalesEitherSideOfMidnightAreRecordedAndTheDayThatEndedSettled) {
    const DayEndCase& c = GetParam();
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    const std::string dayBeforeStock = pos::stockFilePathOf(c.dayBefore);
    shop.write(dayBeforeStock, e2e::defaultStockFile(50, 60));
    e2e::SettableClock clock(shop, c.lastSecond);
    e2e::Session s = shop.start(e2e::posterm(), clock.options(e2e::realTimeAt("")));
    s.send("1\n" + kSellFruit);
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    clock.set(c.firstSecond);
    s.send(kSellFruit);
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    const e2e::RunResult r = s.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");

    const std::string before = c.endingDotted + ".23.59.59";
    const std::string after = c.nextDotted + ".00.00.01";
    EXPECT_EQ(shop.list(pos::kSaleFolder),
              (std::vector<std::string>{pos::recordName(pos::kReceiptRecord, c.ending + "235959"),
                                        pos::recordName(pos::kReceiptRecord, c.next + "000001")}));
    EXPECT_EQ(shop.read(pos::receiptPathOf(c.ending + "235959")), e2e::receiptFileAt(e2e::kFruit, before));
    EXPECT_EQ(shop.read(pos::receiptPathOf(c.next + "000001")), e2e::receiptFileAt(e2e::kFruit, after));
    EXPECT_EQ(shop.read(pos::saleLogPathOf(c.ending)), e2e::saleLogEntryAt(e2e::kFruit, before));
    EXPECT_EQ(shop.read(pos::saleLogPathOf(c.next)), e2e::saleLogEntryAt(e2e::kFruit, after));
    EXPECT_EQ(shop.list(pos::kSettlementFolder),
              std::vector<std::string>{pos::recordName(pos::kSettlementRecord, c.ending)});
    EXPECT_EQ(shop.read(pos::settlementPathOf(c.ending)), settlementOf(c.endingDotted, e2e::kFruit));
    EXPECT_EQ(shop.read(dayBeforeStock), e2e::defaultStockFile(50, 60));
    EXPECT_EQ(shop.read(pos::stockFilePathOf(c.ending)), e2e::defaultStockFile(49, 60));
    EXPECT_EQ(shop.read(pos::stockFilePathOf(c.next)), e2e::defaultStockFile(48, 60));
    // The settlement's line for the missing refund log stands above the
    // screens of the turn after midnight.
    EXPECT_NE(r.out.find(std::string(e2e::kClear) + str(text::fileNotOpened) + e2e::cashierScreen(e2e::kFruit)),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(RealTime, RealDayEnd,
                         testing::ValuesIn(std::vector<DayEndCase>{
                             {"EndOfJanuary", "2024-01-31 23:59:59", "2024-02-01 00:00:01", "20240130", "20240131",
                              "2024.01.31", "20240201", "2024.02.01"},
                             {"EndOfFebruaryInALeapYear", "2024-02-29 23:59:59", "2024-03-01 00:00:01", "20240228",
                              "20240229", "2024.02.29", "20240301", "2024.03.01"},
                             {"EndOfFebruaryInACommonYear", "2023-02-28 23:59:59", "2023-03-01 00:00:01", "20230227",
                              "20230228", "2023.02.28", "20230301", "2023.03.01"},
                             {"EndOfAYear", "2024-12-31 23:59:59", "2025-01-01 00:00:01", "20241130", "20241231",
                              "2024.12.31", "20250101", "2025.01.01"},
                         }),
                         testcommon::CaseName());

// ==== A start ====

// A start on a new day carries the newest earlier stock file into today's,
// byte for byte; the default stock only in a shop without any.
TEST(RealTimeStart, CarriesTheLastStockFileIntoANewDay) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    // As a shop's own tool may leave it: blanks and a line end after the last record.
    const std::string last = "fruit  100 001 7\r\nbeer\t150 010 -2\r\n";
    shop.write(pos::stockFilePathOf("20240105"), e2e::defaultStockFile(1, 1));
    shop.write(pos::stockFilePathOf("20240110"), last);
    const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::realTimeAt("2024-01-12 10:00:00"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "T" + e2e::powerOnPrompt());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240112")), last);
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240110")), last);
    EXPECT_EQ(shop.list(pos::kStockFolder),
              (std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20240105"),
                                        pos::recordName(pos::kStockFileRecord, "20240110"),
                                        pos::recordName(pos::kStockFileRecord, "20240112")}));

    // A fresh shop starts as on the simulated calendar, with the default
    // stock under today's name.
    e2e::Shop fresh;
    fresh.write(e2e::kTimeFile, "T");
    e2e::Shop simulated;
    simulated.write(e2e::kTimeFile, "T");
    const e2e::RunResult first = fresh.run(e2e::posterm(), "1\n", e2e::realTimeAt("2024-01-12 10:00:00"));
    const e2e::RunResult plain = simulated.run(e2e::posterm(), "1\n", e2e::onClock(e2e::Clock::frozen));
    EXPECT_EQ(first.out, plain.out);
    EXPECT_EQ(fresh.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20240112")});
    EXPECT_EQ(fresh.read(pos::stockFilePathOf("20240112")), e2e::defaultStockFile());
}

// A day whose midnight passed while no terminal ran is settled at the next
// start, before the power-on prompt, and only once; today is not.
TEST(RealTimeStart, SettlesADayMissedWhileOffOnce) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(pos::stockFilePathOf("20240111"), e2e::defaultStockFile());
    shop.write(pos::saleLogPathOf("20240109"), e2e::saleLogEntryAt(e2e::kFruit, "2024.01.09.18.00.00"));
    shop.write(pos::saleLogPathOf("20240111"), e2e::saleLogEntryAt(e2e::kFruit, "2024.01.11.09.00.00"));
    shop.write(pos::settlementPathOf("20240111"), "settled at its midnight");
    shop.write(pos::saleLogPathOf("20240112"), e2e::saleLogEntryAt(e2e::kFruit, "2024.01.12.08.00.00"));

    const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::realTimeAt("2024-01-12 10:00:00"));
    EXPECT_EQ(r.exitCode, 0);
    // The settlement's line for the day's missing refund log, then the prompt.
    EXPECT_EQ(r.out, "T" + str(text::fileNotOpened) + e2e::powerOnPrompt());
    EXPECT_EQ(shop.list(pos::kSettlementFolder),
              (std::vector<std::string>{pos::recordName(pos::kSettlementRecord, "20240109"),
                                        pos::recordName(pos::kSettlementRecord, "20240111")}));
    EXPECT_EQ(shop.read(pos::settlementPathOf("20240109")), settlementOf("2024.01.09", e2e::kFruit));

    const e2e::RunResult again = shop.run(e2e::posterm(), "", e2e::realTimeAt("2024-01-12 11:00:00"));
    EXPECT_EQ(again.out, "T" + e2e::powerOnPrompt());
    EXPECT_EQ(shop.read(pos::settlementPathOf("20240109")), settlementOf("2024.01.09", e2e::kFruit));
    EXPECT_EQ(shop.list(pos::kSettlementFolder),
              (std::vector<std::string>{pos::recordName(pos::kSettlementRecord, "20240109"),
                                        pos::recordName(pos::kSettlementRecord, "20240111")}));
}

// ==== No receipt is ever replaced ====

// Refunds the receipt `number` and gives the console.
std::string refund(const e2e::Shop& shop, std::string_view number, const e2e::RunOptions& options) {
    return shop.run(e2e::posterm(), "1\n4\n" + std::string(number) + "\n1\n", options).out;
}

void expectRefundedOnce(const e2e::Shop& shop, const std::string& number, const e2e::RunOptions& options) {
    const std::string first = refund(shop, number, options);
    EXPECT_NE(first.find(str(text::receiptPromptToTheSecond)), std::string::npos) << first;
    EXPECT_EQ(first.find(str(text::alreadyRefunded)), std::string::npos) << number << " was not refunded";
    EXPECT_TRUE(shop.exists(pos::refundFilePathOf(number)));
    EXPECT_NE(refund(shop, number, options).find(str(text::alreadyRefunded)), std::string::npos)
        << number << " was refunded twice";
}

TEST(RealTimeReceipts, TwoCheckoutsInOneSecondKeepBothAndEachIsRefundedOnce) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    const e2e::RunOptions at = e2e::realTimeAt("2024-05-05 10:00:00");
    ASSERT_EQ(shop.run(e2e::posterm(), "1\n" + kSellFruit + kSellBeer, at).exitCode, 0);
    const std::vector<e2e::Line> beer{{"beer", 150, 1}};
    EXPECT_EQ(shop.list(pos::kSaleFolder),
              (std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "20240505100000"),
                                        pos::recordName(pos::kReceiptRecord, "20240505100001")}));
    EXPECT_EQ(shop.read(pos::receiptPathOf("20240505100000")), e2e::receiptFileAt(e2e::kFruit, "2024.05.05.10.00.00"));
    EXPECT_EQ(shop.read(pos::receiptPathOf("20240505100001")), e2e::receiptFileAt(beer, "2024.05.05.10.00.01"));
    EXPECT_EQ(shop.read(pos::saleLogPathOf("20240505")), e2e::saleLogEntryAt(e2e::kFruit, "2024.05.05.10.00.00") +
                                                             e2e::saleLogEntryAt(beer, "2024.05.05.10.00.01"));
    expectRefundedOnce(shop, "20240505100000", at);
    expectRefundedOnce(shop, "20240505100001", at);
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240505")), e2e::defaultStockFile());
    EXPECT_EQ(shop.read(pos::refundLogPathOf("20240505")),
              refundLogBlockOf("2024.05.05.10.00.00", {"fruit", 100, 1}) +
                  refundLogBlockOf("2024.05.05.10.00.01", {"beer", 150, 1}));
}

// At the end of summer time in Berlin the clock shows 02:30:00 twice, an
// hour apart: the second sale takes the next second that has no receipt.
TEST(RealTimeReceipts, TheRepeatedHourAtTheEndOfSummerTimeKeepsEveryReceipt) {
    constexpr int64_t kFirstTime = 1729989000;   // 2024-10-27 02:30:00 CEST
    constexpr int64_t kSecondTime = 1729992600;  // 2024-10-27 02:30:00 CET
    // Without its rules the C library reads the zone as UTC, and says nothing.
    ASSERT_EQ(::access("/usr/share/zoneinfo/Europe/Berlin", R_OK), 0)
        << "tzdata is not installed (scripts/setup.sh test installs it)";
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    const e2e::RunOptions berlin = e2e::realTimeAtInstant(kFirstTime, "Europe/Berlin");
    e2e::SettableClock clock(shop, std::to_string(kFirstTime));
    e2e::Session s = shop.start(e2e::posterm(), clock.options(berlin));
    s.send("1\n" + kSellFruit);
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    clock.set(std::to_string(kSecondTime));
    s.send(kSellBeer);
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    EXPECT_EQ(s.finish().exitCode, 0);

    const std::vector<e2e::Line> beer{{"beer", 150, 1}};
    EXPECT_EQ(shop.list(pos::kSaleFolder),
              (std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "20241027023000"),
                                        pos::recordName(pos::kReceiptRecord, "20241027023001")}));
    EXPECT_EQ(shop.read(pos::receiptPathOf("20241027023000")), e2e::receiptFileAt(e2e::kFruit, "2024.10.27.02.30.00"));
    EXPECT_EQ(shop.read(pos::receiptPathOf("20241027023001")), e2e::receiptFileAt(beer, "2024.10.27.02.30.01"));
    EXPECT_EQ(shop.read(pos::saleLogPathOf("20241027")), e2e::saleLogEntryAt(e2e::kFruit, "2024.10.27.02.30.00") +
                                                             e2e::saleLogEntryAt(beer, "2024.10.27.02.30.01"));
    const e2e::RunOptions later = e2e::realTimeAtInstant(kSecondTime + 60, "Europe/Berlin");
    expectRefundedOnce(shop, "20241027023000", later);
    expectRefundedOnce(shop, "20241027023001", later);
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20241027")), e2e::defaultStockFile());
}

// ==== A refund of last month's sale ====

TEST(RealTimeRefund, OfLastMonthsSaleRestocksTodayAndLogsOnTheSaleDay) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    const std::vector<e2e::Line> sold{{"fruit", 100, 2}, {"beer", 150, 1}};
    const std::string when = "2024.02.15.10.30.00";
    shop.write(pos::receiptPathOf("20240215103000"), e2e::receiptFileAt(sold, when));
    shop.write(pos::saleLogPathOf("20240215"), e2e::saleLogEntryAt(sold, when));
    shop.write(pos::settlementPathOf("20240215"), "settled");
    const std::string oldStock = pos::stockFilePathOf("20240215");
    shop.write(oldStock, e2e::defaultStockFile(40, 50));
    shop.write(pos::stockFilePathOf("20240310"), e2e::defaultStockFile(30, 40));
    struct stat before {};
    ASSERT_EQ(::stat(shop.path(oldStock).c_str(), &before), 0);

    // The refund, then the stock report: the list in memory has the units too.
    const e2e::RunResult r =
        shop.run(e2e::posterm(), "1\n4\n20240215103000\n1\n5\n1\n", e2e::realTimeAt("2024-03-10 12:00:00"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find(str(text::receiptPromptToTheSecond)), std::string::npos);
    EXPECT_NE(r.out.find(str(text::stockTitle) + "fruit, 100, 32\nbeer, 150, 41\n"), std::string::npos) << r.out;
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240310")), e2e::defaultStockFile(32, 41));
    // Nothing is written to the sale day's stock file.
    EXPECT_EQ(shop.read(oldStock), e2e::defaultStockFile(40, 50));
    struct stat after {};
    ASSERT_EQ(::stat(shop.path(oldStock).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    // The refund belongs to the sale's day.
    EXPECT_EQ(shop.list(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "20240215")});
    EXPECT_EQ(shop.read(pos::refundLogPathOf("20240215")),
              str(text::receiptNumberLabel) + when + ".\r\n" + str(text::refundedSection) +
                  "fruit, 2, 100, 200\r\nbeer, 1, 150, 150\r\n" + str(text::refundLogTotalLabel) + "350\r\n");
    EXPECT_EQ(shop.read(pos::refundFilePathOf("20240215103000")),
              str(text::receiptNumberLabel) + when + ".\r\n" + str(text::dateLabel) + "2024.02.15.\r\n" +
                  str(text::refundedSection) + "fruit, 2, 100, 200\r\nbeer, 1, 150, 150\r\n" +
                  str(text::refundAmountLabel) + "350");
}

// ==== poscheck ====

// poscheck --real-time checks the stock file a terminal on the real
// calendar loads: today's, carried on from the last day's; the checks and
// their report are those of the simulated calendar.
TEST(RealTimePoscheck, ChecksTodaysStockCarriedFromTheLastDay) {
    e2e::Shop simulated;
    simulated.write(e2e::kStockFile, e2e::defaultStockFile(50, 60));
    const e2e::RunResult plain = simulated.run(e2e::poscheck(), "");

    e2e::Shop shop;
    shop.write(pos::stockFilePathOf("20240110"), e2e::defaultStockFile(50, 60));
    const e2e::RunResult r = shop.run(e2e::poscheck(), "", e2e::realTimeAt("2024-01-12 10:00:00"));
    EXPECT_EQ(r.exitCode, plain.exitCode);
    EXPECT_EQ(r.out, plain.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240112")), simulated.read(e2e::kStockFile));
    EXPECT_EQ(shop.read(pos::stockFilePathOf("20240110")), e2e::defaultStockFile(50, 60));
    EXPECT_EQ(shop.list(pos::kStockFolder),
              (std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20240110"),
                                        pos::recordName(pos::kStockFileRecord, "20240112")}));
}

// ==== posstock ====

// posstock --real-time works on the stock file a terminal on the real
// calendar loads at its next start: today's, or while there is none the
// newest earlier day's, whose items it changes and writes as today's file.

namespace fs = std::filesystem;

const std::string kPosstockNow = "2024-01-12 10:00:00";
const std::string kEarlierStock = pos::stockFilePathOf("20240110");
const std::string kTodaysStock = pos::stockFilePathOf("20240112");

const std::string kItemsHeader = "name,price,barcode,quantity\n";

std::string shopItems(int32_t applePrice, int32_t apples, int32_t ramen) {
    return e2e::stockFile({{"apple", applePrice, "8801234567890", apples}, {"ramen", 900, "8801234567906", ramen}});
}

// posstock with `args` at kPosstockNow in the shop's time zone.
e2e::RunResult posstockAtNow(const e2e::Shop& shop, std::vector<std::string> args, std::string_view input = "") {
    e2e::RunOptions options = e2e::realTimeAt(kPosstockNow);
    options.args = std::move(args);
    return shop.run(e2e::posstock(), input, options);
}

// Every file under the shop folder with its bytes, hidden ones included.
std::map<std::string, std::string> filesOf(const e2e::Shop& shop) {
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shop.root())) {
        if (entry.is_directory()) continue;
        const std::string relative = fs::relative(entry.path(), shop.root()).string();
        files[relative] = shop.read(relative);
    }
    return files;
}

struct PosstockCase {
    std::string name;
    std::map<std::string, std::string> stock;  // the stock files before, by path
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string out;
    std::string err;
    std::string today;  // today's stock file after; "" when the shop is as before
};

void PrintTo(const PosstockCase& c, std::ostream* os) { *os << c.name; }

class RealTimePosstock : public testing::TestWithParam<PosstockCase> {};

// Each change: today's file as the case says, every other file as it was
// (the earlier day's above all), and the one line of what was written.
TEST_P(RealTimePosstock, ChangesTodaysStockFileOnly) {
    const PosstockCase& c = GetParam();
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    for (const auto& [path, bytes] : c.stock) {
        if (bytes == "<folder>") {
            fs::create_directory(shop.path(path));
        } else {
            shop.write(path, bytes);
        }
    }
    std::map<std::string, std::string> expected = filesOf(shop);
    if (!c.today.empty()) expected[kTodaysStock] = c.today;
    const e2e::RunResult r = posstockAtNow(shop, c.args, c.input);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(filesOf(shop), expected);
}

const std::vector<PosstockCase> kPosstockCases = {
    {"ReceivesIntoANewDayFromTheLastDaysItems",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"--real-time", "receive", "-"},
     "barcode,quantity\n8801234567906,10\n",
     0,
     kTodaysStock + ": 1 item received\n",
     "",
     shopItems(1200, 50, 50)},
    {"SetsAPriceOnANewDayWithTheOptionAfterTheVerb",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"price", "--real-time", "8801234567890", "1300"},
     "",
     0,
     kTodaysStock + ": apple (8801234567890) now costs 1300\n",
     "",
     shopItems(1300, 50, 40)},
    {"RemovesOnANewDay",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"--real-time", "remove", "8801234567890"},
     "",
     0,
     kTodaysStock + ": apple (8801234567890) removed\n",
     "",
     e2e::stockFile({{"ramen", 900, "8801234567906", 40}})},
    {"MergesIntoTheLastDaysItems",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"--real-time", "import", "--merge", "-"},
     kItemsHeader + "ramen,950,8801234567906,12\nmilk,1500,8809876543210,24\n",
     0,
     kTodaysStock + ": 1 changed and 1 added of 2 items\n",
     "",
     e2e::stockFile({{"apple", 1200, "8801234567890", 50},
                     {"ramen", 950, "8801234567906", 12},
                     {"milk", 1500, "8809876543210", 24}})},
    {"ImportsTheWholeListAsTodays",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"--real-time", "import", "-"},
     kItemsHeader + "milk,1500,8809876543210,24\n",
     0,
     kTodaysStock + ": 1 item imported\n",
     "",
     e2e::stockFile({{"milk", 1500, "8809876543210", 24}})},
    // Today's file is the one: an earlier day's is not looked at.
    {"ReceivesIntoTodaysFileWhenThereIsOne",
     {{kEarlierStock, shopItems(1200, 50, 40)}, {kTodaysStock, shopItems(1200, 5, 4)}},
     {"--real-time", "receive", "-"},
     "barcode,quantity\n8801234567906,10\n",
     0,
     kTodaysStock + ": 1 item received\n",
     "",
     shopItems(1200, 5, 14)},
    // A later day's file (a clock set back) is no day before today.
    {"ALaterDaysFileIsNotCarriedBack",
     {{pos::stockFilePathOf("20240113"), shopItems(1200, 50, 40)}},
     {"--real-time", "price", "010", "160"},
     "",
     0,
     kTodaysStock + ": beer (010) now costs 160\n",
     "",
     e2e::stockFile({{"fruit", 100, "001", 100}, {"beer", 160, "010", 100}})},
    // Items put in without --real-time (on the simulated calendar's first
    // day) are an earlier day's, carried as a terminal's start carries them.
    {"TheSimulatedFirstDaysItemsAreCarriedAsAnEarlierDays",
     {{e2e::kStockFile, shopItems(1200, 50, 40)}},
     {"--real-time", "receive", "-"},
     "barcode,quantity\n8801234567890,1\n",
     0,
     kTodaysStock + ": 1 item received\n",
     "",
     shopItems(1200, 51, 40)},
    // The listing reads the items a start would carry, and writes nothing.
    {"ListsTheItemsANewDayCarries",
     {{kEarlierStock, shopItems(1200, 50, 40)}},
     {"--real-time", "list", "--csv"},
     "",
     0,
     "name,price,barcode,quantity\r\napple,1200,8801234567890,50\r\nramen,900,8801234567906,40\r\n",
     "posstock: there is no " + kTodaysStock + " yet: the terminal carries these items of " + kEarlierStock +
         " into it\n",
     ""},
    {"ListsTheDefaultItemsOfAShopWithoutStock",
     {},
     {"--real-time"},
     "",
     0,
     "name   barcode  price  quantity\nfruit  001        100       100\nbeer   010        150       100\n",
     "posstock: there is no " + kTodaysStock + " yet: the terminal starts with these default items\n",
     ""},
    // An earlier day's file that cannot be read holds the shop's counts:
    // today's is not made from a guess.
    {"AnUnreadableEarlierDaysFileWritesNothing",
     {{kEarlierStock, "<folder>"}},
     {"--real-time", "receive", "-"},
     "barcode,quantity\n001,1\n",
     1,
     "",
     "posstock: " + kEarlierStock + ": Is a directory\n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(RealTime, RealTimePosstock, testing::ValuesIn(kPosstockCases), testcommon::CaseName());

// Items imported on a new day are what the terminal on the real calendar
// sells that day: it loads posstock's file and carries nothing over it.
TEST(RealTimePosstockAndTerminal, ItemsImportedOnANewDayAreSoldThatDay) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(kEarlierStock, shopItems(1200, 50, 40));
    const e2e::RunResult imported =
        posstockAtNow(shop, {"--real-time", "import", "-"}, kItemsHeader + "milk,1500,8809876543210,24\n");
    ASSERT_EQ(imported.exitCode, 0) << imported.err;
    const e2e::RunResult r =
        shop.run(e2e::posterm(), "1\n1\n8809876543210\n3\n1500\n1\n", e2e::realTimeAt("2024-01-12 10:05:00"));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    const std::vector<e2e::Line> milk{{"milk", 1500, 1}};
    EXPECT_EQ(shop.read(pos::receiptPathOf("20240112100500")), e2e::receiptFileAt(milk, "2024.01.12.10.05.00"));
    EXPECT_EQ(shop.read(kTodaysStock), e2e::stockFile({{"milk", 1500, "8809876543210", 23}}));
    EXPECT_EQ(shop.read(kEarlierStock), shopItems(1200, 50, 40));
    EXPECT_EQ(shop.list(pos::kStockFolder),
              (std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20240110"),
                                        pos::recordName(pos::kStockFileRecord, "20240112")}));
}

// A terminal on the real calendar killed at a checkout's back prompt on a
// new day: posstock --real-time completes its sale first, then receives into
// the stock file the sale left, so both count.
TEST(RealTimePosstockAndTerminal, ReceivesAfterCompletingAnInterruptedSale) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(kEarlierStock, e2e::defaultStockFile());
    {
        e2e::Session killed = shop.start(e2e::posterm(), e2e::realTimeAt(kPosstockNow));
        killed.send("1\n1\n001\n3\n100\n");
        ASSERT_TRUE(killed.expect(text::backPrompt));
        ASSERT_TRUE(shop.exists(pos::kIntentPath));
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.reapKilled());
    }
    const e2e::RunResult r = posstockAtNow(shop, {"--real-time", "receive", "-"}, "barcode,quantity\n001,10\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "posstock: completed an interrupted sale\n");
    EXPECT_EQ(r.out, kTodaysStock + ": 1 item received\n");
    EXPECT_EQ(shop.read(kTodaysStock), e2e::defaultStockFile(109, 100));
    EXPECT_EQ(shop.read(pos::receiptPathOf("20240112100000")), e2e::receiptFileAt(e2e::kFruit, "2024.01.12.10.00.00"));
    EXPECT_EQ(shop.read(pos::saleLogPathOf("20240112")), e2e::saleLogEntryAt(e2e::kFruit, "2024.01.12.10.00.00"));
    EXPECT_EQ(shop.read(kEarlierStock), e2e::defaultStockFile());
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
}

}  // namespace
