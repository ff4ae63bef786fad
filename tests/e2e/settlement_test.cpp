// The daily settlement end to end: menu choice 7 under a frozen clock (00:10
// on day 27) after sales and a refund, days with logs missing, and, with the
// clock run fast, the settlement written when the simulated day changes.
#include <gtest/gtest.h>

#include "fileio.h"
#include "harness.h"
#include "texts.h"

namespace {

using e2e::homeTurn;
using e2e::kSettleFile;
using e2e::kStockFile;
using e2e::Line;
using e2e::str;
namespace text = pos::text;

// A report whose two sections are given whole (product lines and sum line, or
// "" when the log was missing).
std::string report(std::string_view dd, const std::string& sold, const std::string& refunded) {
    return str(text::dateLabel) + "2017.09." + str(dd) + "\r\n" + str(text::soldSection) + sold +
           str(text::refundedSection) + refunded;
}

std::string soldPart(const std::string& lines, int64_t sum) {
    return lines + str(text::salesSumLabel) + std::to_string(sum) + "\r\n";
}

std::string refundedPart(const std::string& lines, int64_t sum) {
    return lines + str(text::refundSumLabel) + std::to_string(sum) + "\r\n";
}

class TerminalSettlement : public e2e::StockedShop, public testing::Test {};

// Two sales and the refund of the first, then choice 7 twice: each run
// appends the whole report. Products are summed per name in first-seen order
// with the first line's price; the sales sum is that of both sales, the
// refund section that of the refund alone. Both logs exist, so nothing is
// printed above the screens.
TEST_F(TerminalSettlement, ChoiceSevenAfterSalesAndARefund) {
    const std::string firstSale = "1\n001\n1\n001\n1\n010\n3\n400\n1\n";  // fruit 2, beer 1: 350
    const std::string refund = "4\n201709270010\n1\n";
    const std::string secondSale = "1\n001\n3\n100\n1\n";  // fruit 1: 100
    const e2e::RunResult r = run("1\n" + firstSale + refund + secondSale + "7\n7\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(r.out.ends_with(e2e::customerScreen(100, 100, 0) + str(text::backPrompt) + homeTurn() + homeTurn() +
                                homeTurn()))
        << r.out;
    EXPECT_EQ(r.out.find(text::fileNotOpened), std::string::npos);

    const std::string once =
        "\xB3\xAF\xC2\xA5 : 2017.09.27\r\n"     // 날짜 :
        "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"  // 판매상품
        "fruit, 3, 100, 300\r\n"
        "beer, 1, 150, 150\r\n"
        "\xC6\xC7\xB8\xC5\xB1\xDD\xBE\xD7 : 450\r\n"  // 판매금액 :
        "\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n"        // 환불상품
        "fruit, 2, 100, 200\r\n"
        "beer, 1, 150, 150\r\n"
        "\xC8\xAF\xBA\xD2\xB1\xDD\xBE\xD7 : 350\r\n";  // 환불금액 :
    EXPECT_EQ(shop.list(pos::kSettlementFolder),
              std::vector<std::string>{pos::recordName(pos::kSettlementRecord, "20170927")});
    EXPECT_EQ(shop.read(kSettleFile), once + once);
    EXPECT_EQ(once, report("27", soldPart("fruit, 3, 100, 300\r\nbeer, 1, 150, 150\r\n", 450),
                           refundedPart("fruit, 2, 100, 200\r\nbeer, 1, 150, 150\r\n", 350)));
}

// A price changed between two runs: the product line keeps the first line's
// price, while the sales sum adds up what the sales' total lines say.
TEST_F(TerminalSettlement, APriceChangeKeepsTheFirstPrice) {
    EXPECT_EQ(run("1\n1\n001\n3\n100\n1\n").exitCode, 0);
    shop.write(kStockFile, e2e::stockFile({{"fruit", 120, "001", 99}, {"beer", 150, "010", 100}}));
    const e2e::RunResult r = run("1\n1\n001\n1\n001\n3\n240\n1\n7\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(shop.read(e2e::kSaleLog), e2e::saleLogEntry({{"fruit", 100, 1}}, "27", "00", "10") +
                                            e2e::saleLogEntry({{"fruit", 120, 2}}, "27", "00", "10"));
    EXPECT_EQ(shop.read(kSettleFile), report("27", soldPart("fruit, 3, 100, 300\r\n", 340), ""));
}

// ==== Days with a log missing ====

struct MissingLogCase {
    std::string name;
    std::string receipt;   // a receipt of day 27 put in place before the run, or ""
    std::string input;     // after the power-on, before the choice 7
    int failures;          // "file not opened!" lines printed by the settlement
    std::string sold;      // the report's sales section after its word
    std::string refunded;  // and its refund section
};

void PrintTo(const MissingLogCase& c, std::ostream* os) { *os << c.name; }

class MissingLog : public TerminalSettlement, public testing::WithParamInterface<MissingLogCase> {};

// A log that is not there is reported on the console, after the menu line of
// the turn that chose 7, and its section has no lines and no sum.
TEST_P(MissingLog, IsReportedAndItsSectionLeftEmpty) {
    const MissingLogCase& c = GetParam();
    if (!c.receipt.empty()) shop.write(pos::receiptPathOf("201709270010"), c.receipt);
    const e2e::RunResult r = run("1\n" + c.input + "7\n");
    EXPECT_EQ(r.exitCode, 0);
    std::string failures;
    for (int i = 0; i < c.failures; ++i) failures += text::fileNotOpened;
    EXPECT_TRUE(r.out.ends_with(str(text::menuLine) + failures + homeTurn())) << r.out;
    EXPECT_EQ(shop.read(kSettleFile), report("27", c.sold, c.refunded));
}

std::vector<MissingLogCase> missingLogCases() {
    return {
        {"NoLogs", "", "", 2, "", ""},
        {"NoRefundLog", "", "1\n010\n1\n001\n3\n250\n1\n", 1,
         soldPart("beer, 1, 150, 150\r\nfruit, 1, 100, 100\r\n", 250), ""},
        // A receipt refunded without a sale of that day in the log.
        {"NoSaleLog", e2e::receiptFile({{"fruit", 100, 4}}, "27", "00", "10"), "4\n201709270010\n1\n", 1, "",
         refundedPart("fruit, 4, 100, 400\r\n", 400)},
    };
}
INSTANTIATE_TEST_SUITE_P(TerminalSettlement, MissingLog, testing::ValuesIn(missingLogCases()), testcommon::CaseName());

// ==== Logs that end in bytes that are not a whole entry ====

// A shop folder copied from a till mid-write, or left by a power cut: the
// sale log and the refund log end in an entry cut short, or in zeros.
struct TailCase {
    std::string name;
    std::string saleTail;
    std::string refundTail;
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.name; }

class LogTail : public TerminalSettlement, public testing::WithParamInterface<TailCase> {};

// The bytes that ended the tail's line, when it had none.
std::string lineEndAfter(const std::string& tail) { return tail.ends_with('\n') ? "" : str(pos::kCutLineEnd); }

// A sale and a refund appended after the tails, then choice 7: each new
// entry begins on a line of its own, every byte already there is kept, and
// the settlement counts the whole entries alone.
TEST_P(LogTail, IsKeptAndNeverReadAsAnEntry) {
    const TailCase& c = GetParam();
    const std::string earlier = e2e::saleLogEntry({{"fruit", 100, 1}}, "27", "00", "05");
    shop.write(pos::receiptPathOf("201709270005"), e2e::receiptFile({{"fruit", 100, 1}}, "27", "00", "05"));
    shop.write(e2e::kSaleLog, earlier + c.saleTail);
    shop.write(e2e::kRefundLog, c.refundTail);
    const e2e::RunResult r = run("1\n1\n001\n1\n001\n1\n010\n3\n400\n1\n4\n201709270005\n1\n7\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find(text::fileNotOpened), std::string::npos) << r.out;
    EXPECT_EQ(shop.read(e2e::kSaleLog), earlier + c.saleTail + lineEndAfter(c.saleTail) +
                                            e2e::saleLogEntry({{"fruit", 100, 2}, {"beer", 150, 1}}, "27", "00", "10"));
    EXPECT_EQ(shop.read(e2e::kRefundLog), c.refundTail + lineEndAfter(c.refundTail) + str(text::receiptNumberLabel) +
                                              "2017.09.27.00.05.\r\n" + str(text::refundedSection) +
                                              "fruit, 1, 100, 100\r\n" + str(text::refundLogTotalLabel) + "100\r\n");
    EXPECT_EQ(shop.read(kSettleFile), report("27", soldPart("fruit, 3, 100, 300\r\nbeer, 1, 150, 150\r\n", 450),
                                             refundedPart("fruit, 1, 100, 100\r\n", 100)));
}

std::vector<TailCase> tailCases() {
    // Five beers sold at 00:07, cut before the entry's total line; and their
    // refund cut inside its item line.
    const std::string beers = e2e::saleLogEntry({{"beer", 150, 5}}, "27", "00", "07");
    const std::string refundOfBeers =
        str(text::receiptNumberLabel) + "2017.09.27.00.07.\r\n" + str(text::refundedSection) + "beer, 5, 15";
    return {
        {"AnEntryCutShort", beers.substr(0, beers.find(text::totalLabel)), refundOfBeers},
        {"ZerosAPowerCutLeft", std::string(73, '\0'), std::string(73, '\0')},
    };
}
INSTANTIATE_TEST_SUITE_P(TerminalSettlement, LogTail, testing::ValuesIn(tailCases()), testcommon::CaseName());

// ==== A day change ====

// With the clock run fast, a sale, then harmless stock reports until one of
// them is dated a later day. The turn after it has settled the day that
// ended, the sale's day: its own settlement file, date line and logs (the
// refund log is missing, so one failure line stands above the screens). A
// later day settled on the way is an empty report of its own date.
TEST_F(TerminalSettlement, ADayChangeSettlesTheDayThatEnded) {
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::fast));
    s.send("1\n1\n001\n3\n100\n1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    ASSERT_TRUE(s.expect(text::cashPrompt));
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));

    // The sale's day, from its log's name: day 27 unless the machine was slow
    // enough for the first simulated day to end before the checkout; the
    // checks below hold for whichever day it was.
    const std::vector<std::string> logs = shop.list(pos::kSaleLogRecord.folder);
    ASSERT_EQ(logs.size(), 1u);
    const std::optional<std::string_view> logDate = pos::recordStamp(pos::kSaleLogRecord, logs[0]);
    ASSERT_TRUE(logDate && logDate->starts_with("201709")) << logs[0];
    const std::string saleDay(logDate->substr(6, 2));

    auto aLaterDay = [&] { return e2e::hasStockReportAfter(shop, "201709" + saleDay); };
    ASSERT_TRUE(e2e::reportStockUntil(s, aLaterDay, "a stock report dated after the sale's day"));
    ASSERT_TRUE(aLaterDay());

    const std::string settled = pos::settlementPathOf("201709" + saleDay);
    ASSERT_TRUE(shop.exists(settled)) << "the day that ended was not settled";
    EXPECT_EQ(shop.read(settled), report(saleDay, soldPart("fruit, 1, 100, 100\r\n", 100), ""));
    for (const std::string& name : shop.list(pos::kSettlementRecord.folder)) {
        const std::optional<std::string_view> date = pos::recordStamp(pos::kSettlementRecord, name);
        ASSERT_TRUE(date && date->starts_with("201709") && date->size() == 8) << name;
        if (*date == "201709" + saleDay) continue;
        EXPECT_EQ(shop.read(pos::settlementPathOf(std::string(*date))), report(std::string(date->substr(6, 2)), "", ""))
            << name;
    }
    EXPECT_NE(s.output().find(str(e2e::kClear) + str(text::fileNotOpened) + e2e::cashierScreen({})), std::string::npos)
        << "the settlement of the sale's day reports only its missing refund log";

    const e2e::RunResult r = s.finish();
    EXPECT_EQ(r.exitCode, 0);
}

}  // namespace
