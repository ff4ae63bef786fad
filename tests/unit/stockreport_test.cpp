// The stock report: the console listing and the report file.
#include "stockreport.h"

#include <gtest/gtest.h>

#include <climits>

#include "records.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::kBack;
using postest::readFile;

const std::string kTitle = "\xC0\xE7\xB0\xED \xC8\xAE\xC0\xCE\n";       // 재고 확인
// The stamp is what the fixture's calendar gives: day 27 at 00:10. Report lines end in CR LF,
// while the console listing uses a bare LF, so the two are compared separately.
const std::string kHeader = "\xB3\xAF\xC2\xA5 : 2017.09.27.00.10\r\n";  // 날짜 :
const std::string kStockReportFile = pos::stockReportPathOf("20170927");

class StockReport : public testing::Test {
protected:
    // gtest builds the fixture anew for each test, so the record folders hold only what that test
    // put there and exact folder listings can be compared.
    postest::ShopFolder shop;
    postest::CalendarAt at{27, 0, 10};
    pos::SaleList sale;
    pos::StockList stock;
};

TEST_F(StockReport, ListsTheDefaultStockAndWritesTheReport) {
    postest::fillDefaultStock(stock);
    Dialogue console("1\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_EQ(console.printed(), kTitle + "fruit, 100, 100\n" + "beer, 150, 100\n" + kBack);
    EXPECT_EQ(readFile(kStockReportFile), kHeader + "fruit, 100, 100\r\n" + "beer, 150, 100\r\n");
    EXPECT_EQ(postest::namesIn(pos::kStockReportFolder),
              std::vector<std::string>{pos::recordName(pos::kStockReportRecord, "20170927")});
    // It changes no stock and writes no stock file.
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{100, 100}));
    EXPECT_TRUE(postest::namesIn(pos::kStockFolder).empty());
}

TEST_F(StockReport, AnEmptyListHasOnlyTheTitleAndTheHeader) {
    Dialogue console("1\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_EQ(console.printed(), kTitle + kBack);
    EXPECT_EQ(readFile(kStockReportFile), kHeader);
}

TEST_F(StockReport, NegativeAndExtremeQuantitiesKeepTheirSign) {
    // INT32_MIN is the edge case: its magnitude, 2147483648, does not fit in an int32_t, so
    // printing a minus sign and then the negated value would overflow.
    postest::fillStock(stock, {{"fruit", "001", 100, -5}, {"beer", "010", -150, INT32_MIN}});
    Dialogue console("1\n");
    pos::stockView(sale, stock);
    EXPECT_EQ(console.printed(), kTitle + "fruit, 100, -5\n" + "beer, -150, -2147483648\n" + kBack);
    EXPECT_EQ(readFile(kStockReportFile), kHeader + "fruit, 100, -5\r\n" + "beer, -150, -2147483648\r\n");
}

TEST_F(StockReport, ASecondReportOfTheDayReplacesTheFirst) {
    postest::fillDefaultStock(stock);
    {
        Dialogue console("1\n");
        pos::stockView(sale, stock);
    }
    // Only the time moves, from 00:10 to 15:42. The day stays 27, so the report path is the same
    // and the header shows which run wrote the file.
    postest::CalendarAt later(27, 15, 42);
    // This fill replaces the list instead of adding to it: the report expected below has wine
    // alone.
    postest::fillStock(stock, {{"wine", "099", 300, 7}});
    Dialogue console("1\n");
    pos::stockView(sale, stock);
    EXPECT_EQ(readFile(kStockReportFile), std::string(pos::text::dateLabel) + "2017.09.27.15.42\r\nwine, 300, 7\r\n");
    EXPECT_EQ(postest::namesIn(pos::kStockReportFolder),
              std::vector<std::string>{pos::recordName(pos::kStockReportRecord, "20170927")});
}

TEST_F(StockReport, TheBackPromptRepeatsUntil1) {
    postest::fillDefaultStock(stock);
    // 2 and 0 each bring the prompt back and 1 ends it, which makes three prompts. Reading stops
    // right after the 1, so its line end and the 7 stay for the next reader.
    Dialogue console("2\n0\n1\n7\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_TRUE(console.printed().ends_with("beer, 150, 100\n" + kBack + kBack + kBack));
    EXPECT_EQ(console.unread(), "\n7\n");
}

TEST_F(StockReport, TheEndOfInputCountsAs1) {
    // Both words are refused and the third read meets the end, hence three prompts and still a
    // result of 1.
    Dialogue console("2\nno\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_EQ(console.printed(), kTitle + kBack + kBack + kBack);
}

TEST_F(StockReport, AMissingStdFolderStillListsAndWaits) {
    // remove() deletes a folder only while it is empty, so this has to come before any report is
    // written.
    std::filesystem::remove(pos::kStockReportFolder);
    postest::fillDefaultStock(stock);
    Dialogue console("1\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_EQ(console.printed(), kTitle + "fruit, 100, 100\n" + "beer, 150, 100\n" + kBack);
    EXPECT_FALSE(std::filesystem::exists(pos::kStockReportFolder));
}

TEST_F(StockReport, AFailedWriteLeavesTheEarlierReport) {
    postest::WriteFaultGuard guard;
    postest::writeFile(kStockReportFile, "earlier");
    // The earlier report is put in place before the fault is set. The fault matches by folder
    // prefix, so it also covers a file of another name written there.
    pos::setWriteFault(
        [](const std::string& path) { return path.starts_with(testcommon::inFolder(pos::kStockReportFolder)); });
    postest::fillDefaultStock(stock);
    Dialogue console("1\n");
    EXPECT_EQ(pos::stockView(sale, stock), 1);
    EXPECT_EQ(readFile(kStockReportFile), "earlier");
    // A single name here also shows that the failed write left no partial file beside the report.
    EXPECT_EQ(postest::namesIn(pos::kStockReportFolder),
              std::vector<std::string>{pos::recordName(pos::kStockReportRecord, "20170927")});
}

}  // namespace
