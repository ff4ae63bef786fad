// The daily settlement report, built from the day's sale and refund logs.
#include "settlement.h"

#include <gtest/gtest.h>

#include <optional>

#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::kRefundLog;
using postest::kSaleLog;
using postest::kSettlement;
using postest::LineRow;
using postest::readFile;

// What checkout appends to the sale log for these lines.
std::string saleEntry(std::initializer_list<LineRow> lines, const char* hh, const char* mm) {
    // The entry comes from the program's own writer, so these tests follow its log format. The day
    // is fixed at 27 to agree with the date in kSaleLog; callers choose just the hour and minute.
    pos::SaleList sale;
    postest::fillSale(sale, lines);
    return pos::saleLogEntry(sale, "27", hh, mm);
}

// What a refund of a sale of these lines appends to the refund log.
std::string refundBlock(std::initializer_list<LineRow> lines, const char* hh, const char* mm) {
    // The refund starts from a receipt, as text: the sale is rendered, split into one token row
    // per line, and handed on with the row count of that table. A change to the receipt layout
    // therefore reaches these tests too.
    const pos::ReceiptTable table = postest::tableOf(postest::receiptOf(lines, "27", hh, mm));
    return pos::refundLogBlock(table, static_cast<int>(table.rows.size()), "2017", "09");
}

// The fields run barcode, name, price, quantity, so the trailing 1 is the quantity. Price and
// quantity are both int32_t, and swapping them would compile without complaint.
const LineRow kFruit{"001", "fruit", 100, 1};
LineRow fruits(int32_t n, int32_t price = 100) { return {"001", "fruit", price, n}; }
LineRow beers(int32_t n) { return {"010", "beer", 150, n}; }

// The total is passed in and not summed from the lines, because the two may differ: a name sold at
// two prices is listed at its first one. Each line in the first argument brings its own CR LF.
std::string sold(const std::string& lines, const std::string& total) {
    return lines + std::string(pos::text::salesSumLabel) + total + "\r\n";
}
std::string refunded(const std::string& lines, const std::string& total) {
    return lines + std::string(pos::text::refundSumLabel) + total + "\r\n";
}

// An empty log and a missing one give different reports. An empty string still yields a total line
// of 0, while nullopt leaves nothing at all after the section heading, not even the total.
struct SettleCase {
    const char* what;
    std::optional<std::string> saleLog;    // nullopt: no such file
    std::optional<std::string> refundLog;  // nullopt: no such file
    std::string salesPart;                 // after "판매상품"
    std::string refundsPart;               // after "환불상품"
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failure would show the raw bytes of the struct.
void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.what; }

class Settlement : public testing::TestWithParam<SettleCase> {
protected:
    // The folder is declared first, so it exists before the other members are made and is removed
    // after they are gone. The paths of the logs are relative to it, since it becomes the current
    // directory.
    postest::ShopFolder shop;
    postest::CalendarAt at{27, 23, 0};
    pos::SaleList sale;
    pos::StockList stock;
};

TEST_P(Settlement, AggregatesEachLogPerName) {
    const SettleCase& c = GetParam();
    // The file is created just when the optional holds a value, so an empty string makes an empty
    // file and nullopt makes none.
    if (c.saleLog) postest::writeFile(kSaleLog, *c.saleLog);
    if (c.refundLog) postest::writeFile(kRefundLog, *c.refundLog);
    Dialogue console;
    EXPECT_EQ(pos::createTotal(sale, stock), 1);
    const std::string notOpened(pos::text::fileNotOpened);
    // Each log that is missing adds one message, so with both missing the same text is expected
    // twice. The result stays 1 in these cases as well.
    EXPECT_EQ(console.printed(), (c.saleLog ? "" : notOpened) + (c.refundLog ? "" : notOpened));
    EXPECT_EQ(readFile(kSettlement), std::string(pos::text::dateLabel) + "2017.09.27\r\n" +
                                         std::string(pos::text::soldSection) + c.salesPart +
                                         std::string(pos::text::refundedSection) + c.refundsPart);
    // The logs are only read.
    EXPECT_EQ(readFile(kSaleLog), c.saleLog);
    // Comparing optionals also covers a missing log: nullopt equals nullopt only if the settlement
    // did not create the file.
    EXPECT_EQ(readFile(kRefundLog), c.refundLog);
}

// The entries are built during static initialization, before a fixture sets the calendar, so the
// builders get their times as text. In the refund positions case the total is 3*100 + 2*150 + 4*90
// = 960, although the listed amounts, 7*100 and 2*150, add up to 1000.
const SettleCase kSettleCases[] = {
    {"two sales per name in first seen order",
     saleEntry({fruits(2), beers(1)}, "10", "00") + saleEntry({kFruit}, "11", "00"), refundBlock({kFruit}, "10", "00"),
     sold("fruit, 3, 100, 300\r\nbeer, 1, 150, 150\r\n", "450"), refunded("fruit, 1, 100, 100\r\n", "100")},
    // The first line's price stands for the name; the total is the logged one.
    {"first price kept", saleEntry({fruits(1, 100)}, "10", "00") + saleEntry({fruits(2, 120)}, "10", "06"), "",
     sold("fruit, 3, 100, 300\r\n", "340"), refunded("", "0")},
    // Refund lines carry the quantity before the price.
    {"refund quantity and price positions", "",
     refundBlock({fruits(3), beers(2)}, "12", "00") + refundBlock({fruits(4, 90)}, "13", "00"), sold("", "0"),
     refunded("fruit, 7, 100, 700\r\nbeer, 2, 150, 300\r\n", "960")},
    {"names compared in full", saleEntry({beers(1), {"011", "beers", 160, 2}, {"012", "bee", 10, 1}}, "09", "00"), "",
     sold("beer, 1, 150, 150\r\nbeers, 2, 160, 320\r\nbee, 1, 10, 10\r\n", "480"), refunded("", "0")},
    {"empty logs", "", "", sold("", "0"), refunded("", "0")},
    {"missing sale log", std::nullopt, refundBlock({beers(1)}, "10", "00"), "",
     refunded("beer, 1, 150, 150\r\n", "150")},
    {"missing refund log", saleEntry({beers(2)}, "10", "00"), std::nullopt, sold("beer, 2, 150, 300\r\n", "300"), ""},
    {"both missing", std::nullopt, std::nullopt, "", ""},
    // Every product is listed, the last one of the log included.
    {"last line of the log", saleEntry({kFruit}, "10", "00") + saleEntry({{"099", "wine", 300, 1}}, "10", "12"), "",
     sold("fruit, 1, 100, 100\r\nwine, 1, 300, 300\r\n", "400"), refunded("", "0")},
};

INSTANTIATE_TEST_SUITE_P(Logs, Settlement, testing::ValuesIn(kSettleCases), testcommon::CaseName());

class SettlementFile : public testing::Test {
protected:
    postest::ShopFolder shop;
    postest::CalendarAt at{27, 23, 0};
    pos::SaleList sale;
    pos::StockList stock;
};

// The labels are spelled out as bytes here. The other tests take them from pos::text and would go
// along with a changed label; this one fails. The sales total is 2*100 + 150 + 100 = 450.
TEST_F(SettlementFile, ExactBytesOfAReport) {
    postest::writeFile(kSaleLog, saleEntry({fruits(2), beers(1)}, "13", "40") + saleEntry({kFruit}, "14", "00"));
    postest::writeFile(kRefundLog, refundBlock({kFruit}, "14", "00"));
    Dialogue console;
    pos::createTotal(sale, stock);
    EXPECT_EQ(readFile(kSettlement),
              "\xB3\xAF\xC2\xA5 : 2017.09.27\r\n"     // 날짜 :
              "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"  // 판매상품
              "fruit, 3, 100, 300\r\n"
              "beer, 1, 150, 150\r\n"
              "\xC6\xC7\xB8\xC5\xB1\xDD\xBE\xD7 : 450\r\n"  // 판매금액 :
              "\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n"        // 환불상품
              "fruit, 1, 100, 100\r\n"
              "\xC8\xAF\xBA\xD2\xB1\xDD\xBE\xD7 : 100\r\n");  // 환불금액 :
}

TEST_F(SettlementFile, RunningTwiceAppendsTwoIdenticalReports) {
    postest::writeFile(kSaleLog, saleEntry({fruits(2)}, "13", "40"));
    Dialogue console;
    pos::createTotal(sale, stock);
    const std::optional<std::string> once = readFile(kSettlement);
    // Stops the test if there is no report, since dereferencing an empty optional below would be
    // undefined behaviour.
    ASSERT_TRUE(once);
    pos::createTotal(sale, stock);
    EXPECT_EQ(readFile(kSettlement), *once + *once);
}

// The settlement of a day that has ended reads that day's logs and writes
// that day's file, whatever day the calendar shows now.
TEST_F(SettlementFile, TheGivenDayIsSettled) {
    // This nested guard moves the calendar to the 28th and puts the fixture's 27th back when the
    // test body ends.
    postest::CalendarAt next(28, 0, 6);
    postest::writeFile(kSaleLog, saleEntry({fruits(2)}, "13", "40"));
    // The next day's log holds a different product, so reading the wrong day would show up as beer
    // in the report.
    postest::writeFile(pos::saleLogPathOf("20170928"), saleEntry({beers(5)}, "00", "00"));
    Dialogue console;
    EXPECT_EQ(pos::createTotal(sale, stock, 27), 1);
    // The folder must hold this one name, which also rules out a report for the 28th and any
    // leftover dot file.
    EXPECT_EQ(postest::namesIn(pos::kSettlementFolder),
              std::vector<std::string>{pos::recordName(pos::kSettlementRecord, "20170927")});
    EXPECT_EQ(readFile(kSettlement), std::string(pos::text::dateLabel) + "2017.09.27\r\n" +
                                         std::string(pos::text::soldSection) + sold("fruit, 2, 100, 200\r\n", "200") +
                                         std::string(pos::text::refundedSection));
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);  // day 27 has no refund log

    // Without a day, the current one.
    EXPECT_EQ(pos::createTotal(sale, stock), 1);
    EXPECT_EQ(readFile(pos::settlementPathOf("20170928")),
              std::string(pos::text::dateLabel) + "2017.09.28\r\n" + std::string(pos::text::soldSection) +
                  sold("beer, 5, 150, 750\r\n", "750") + std::string(pos::text::refundedSection));
    // The second run must not have added to the report of the 27th.
    EXPECT_EQ(readFile(kSettlement).value_or("").find("beer"), std::string::npos);
}

TEST_F(SettlementFile, ASingleDigitDayIsPadded) {
    postest::CalendarAt far(5, 0, 0);
    Dialogue console;
    pos::createTotal(sale, stock);
    EXPECT_TRUE(
        readFile(pos::settlementPathOf("20170905"))
            .value_or("")
            .starts_with(std::string(pos::text::dateLabel) + "2017.09.05\r\n" + std::string(pos::text::soldSection)));
}

TEST_F(SettlementFile, AMissingSettleFolderReadsNoLog) {
    // The fixture's folder is still empty here, which matters because this call does not remove a
    // folder that has entries.
    std::filesystem::remove(pos::kSettlementFolder);
    // Neither log exists: reading one would add a message.
    Dialogue console;
    EXPECT_EQ(pos::createTotal(sale, stock), 1);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    EXPECT_FALSE(std::filesystem::exists(pos::kSettlementFolder));
}

TEST_F(SettlementFile, AnUnwritableReportIsReported) {
    // Declared before the fault is set, so the fault is cleared even if the test leaves early and
    // cannot spread to later tests.
    postest::WriteFaultGuard guard;
    pos::setWriteFault(
        [](const std::string& path) { return path.starts_with(testcommon::inFolder(pos::kSettlementFolder)); });
    // Both logs exist, so the single message expected below can only concern the report.
    postest::writeFile(kSaleLog, "");
    postest::writeFile(kRefundLog, "");
    Dialogue console;
    EXPECT_EQ(pos::createTotal(sale, stock), 1);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    // An empty string, not nullopt: the report file is there, but none of its bytes were written.
    EXPECT_EQ(readFile(kSettlement), "");
}

// Sums and line amounts are written in full, past 32 and 64 bits.
TEST_F(SettlementFile, LargeSumsAreWrittenInFull) {
    const std::string number = std::string(pos::text::receiptNumberLabel) + "2017.09.27.10.00\r\n";
    // Written by hand because fillSale narrows its total to int32_t, which this line's amount
    // exceeds. Three entries give the quantity 3*2147483647 = 6442450941, and that times the price
    // is 13835058042397261827, above the largest signed 64-bit value. The total adds up the logged
    // totals, not the amounts, and so equals the quantity here.
    const std::string entry = number + std::string(pos::text::soldSection) + "big,\t2147483647,\t2147483647,\t0\r\n" +
                              std::string(pos::text::totalLabel) + "2147483647\r\n";
    postest::writeFile(kSaleLog, entry + entry + entry);
    // Each refund of 2000000000 fits in 32 signed bits; their sum of 4000000000 does not.
    postest::writeFile(kRefundLog, refundBlock({{"020", "gold", 2000000000, 1}}, "10", "00") +
                                       refundBlock({{"020", "gold", 2000000000, 1}}, "11", "00"));
    Dialogue console;
    pos::createTotal(sale, stock);
    EXPECT_EQ(readFile(kSettlement), std::string(pos::text::dateLabel) + "2017.09.27\r\n" +
                                         std::string(pos::text::soldSection) +
                                         sold("big, 6442450941, 2147483647, 13835058042397261827\r\n", "6442450941") +
                                         std::string(pos::text::refundedSection) +
                                         refunded("gold, 2, 2000000000, 4000000000\r\n", "4000000000"));
}

// Tokens that are no numbers count 0. The first two rows read are passed over
// (here the two stray lines before the first receipt line; a third would be
// read as an item), and so is the line after each receipt line.
TEST_F(SettlementFile, OddLinesOfALog) {
    const std::string number = std::string(pos::text::receiptNumberLabel) + "2017.09.27.10.00\r\n";
    // The first fruit line sets the price to 0, because x is no number, and adds a quantity of 0.
    // The second adds 2, but its price of 100 comes too late to count, giving 2, 0, 0. The total
    // abc adds 0.
    postest::writeFile(kSaleLog, "stray line\r\nanother\r\n" + number + "skipped, 1, 1, 1\r\n" +
                                     "fruit,\tx,\ty,\t0\r\n" + "fruit,\t100,\t2,\t200\r\n" +
                                     std::string(pos::text::totalLabel) + "abc\r\n");
    Dialogue console;
    pos::createTotal(sale, stock);
    EXPECT_EQ(readFile(kSettlement).value_or(""),
              std::string(pos::text::dateLabel) + "2017.09.27\r\n" + std::string(pos::text::soldSection) +
                  sold("fruit, 2, 0, 0\r\n", "0") + std::string(pos::text::refundedSection));
}

}  // namespace
