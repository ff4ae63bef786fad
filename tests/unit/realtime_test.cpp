// The terminal on the real calendar (posterm --real-time): the sale's moment,
// which never takes a second that has a receipt, the records to the second,
// the refund of a receipt of either calendar, the stock a day starts with,
// and the days a start settles.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "FileManager.h"
#include "datestamp.h"
#include "recorddays.h"
#include "records.h"
#include "refund.h"
#include "refundrecords.h"
#include "report.h"
#include "salerecords.h"
#include "settlement.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
using postest::readFile;
using postest::writeFile;

constexpr std::time_t kLastSecondOfJanuary = 1706745599;  // 2024-01-31 23:59:59 UTC
constexpr std::time_t kMarchTenthAtNoon = 1710072000;     // 2024-03-10 12:00:00 UTC

// "영수증 번호 : " and "날짜 : ", written out.
const std::string kNumberLabel = "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : ";
const std::string kDateLabel = "\xB3\xAF\xC2\xA5 : ";

class RealTime : public postest::ShopTest {
protected:
    postest::RealCalendarAt calendar{kLastSecondOfJanuary, "UTC"};
};

// ==== The sale's moment ====

TEST_F(RealTime, ASaleTakesTheFirstSecondThatHasNoReceipt) {
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 1, 31, 23, 59, 59}));
    // Taken: the next second, across midnight into the next day and month.
    writeFile(pos::receiptPathOf("20240131235959"), "");
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 2, 1, 0, 0, 0}));
    writeFile(pos::receiptPathOf("20240201000000"), "");
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 2, 1, 0, 0, 1}));
    // A receipt of the simulated calendar's minute takes no second.
    writeFile(pos::receiptPathOf("202401312359"), "");
    postest::RealCalendarAt::set(kLastSecondOfJanuary - 1);
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 1, 31, 23, 59, 58}));
}

// The hour repeated at the end of summer time is counted on the instant: the
// second pass through 02:30:00 goes on past the receipts of the first.
TEST_F(RealTime, TheRepeatedHourGoesOnPastItsFirstReceipts) {
    const postest::RealCalendarAt berlin(1729989000, "Europe/Berlin");  // 02:30:00 CEST
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 10, 27, 2, 30, 0}));
    writeFile(pos::receiptPathOf("20241027023000"), "");
    writeFile(pos::receiptPathOf("20241027023001"), "");
    postest::RealCalendarAt::set(1729992600);  // 02:30:00 CET, an hour later
    EXPECT_EQ(pos::saleStampNow(), (pos::DateStamp{2024, 10, 27, 2, 30, 2}));
}

// ==== The records to the second ====

TEST_F(RealTime, TheReceiptAndTheLogEntryCarryTheSecond) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
    pos::Operation operation(pos::OperationKind::sale);
    const pos::SaleWrites writes = pos::planSale(operation, sale, pos::DateStamp{2024, 2, 29, 23, 59, 59});
    EXPECT_EQ(operation.pathOf(writes.receipt), pos::receiptPathOf("20240229235959"));
    EXPECT_EQ(operation.pathOf(writes.log), pos::saleLogPathOf("20240229"));
    operation.begin();
    ASSERT_TRUE(operation.carryOut(writes.receipt));
    ASSERT_TRUE(operation.carryOut(writes.log));
    EXPECT_EQ(readFile(pos::receiptPathOf("20240229235959")),
              kNumberLabel + "2024.02.29.23.59.59.\r\n" + kDateLabel +
                  "2024.02.29.\r\n"
                  "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"  // 판매상품
                  "fruit, 100, 2, 200\r\n"
                  "beer, 150, 1, 150\r\n"
                  "\xC3\xD1\xBE\xD7  350");  // 총액
    EXPECT_EQ(readFile(pos::saleLogPathOf("20240229")), kNumberLabel +
                                                            "2024.02.29.23.59.59\r\n"
                                                            "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"
                                                            "fruit,\t100,\t2,\t200\r\n"
                                                            "beer,\t150,\t1,\t150\r\n"
                                                            "\xC3\xD1\xBE\xD7  350\r\n");
}

// A refund of a receipt to the second names its records after the receipt's
// own year, month, day and second; one of the simulated calendar's minute
// keeps its twelve digits.
struct RefundedReceiptCase {
    const char* name;
    std::string receipt;
    std::string refundFile;
    std::string refundLog;
    std::string firstLine;
};

void PrintTo(const RefundedReceiptCase& c, std::ostream* os) { *os << c.name; }

class RefundOnTheRealCalendar : public RealTime, public testing::WithParamInterface<RefundedReceiptCase> {};

TEST_P(RefundOnTheRealCalendar, NamesTheSalesOwnRecords) {
    const RefundedReceiptCase& c = GetParam();
    const pos::ReceiptTable table = postest::tableOf(c.receipt);
    ASSERT_TRUE(table.isWellFormedToTheSecond());
    const pos::YearMonth own = pos::refundYearMonth(table);
    const int rows = table.rowCount();
    EXPECT_EQ(pos::refundFilePathOfSale(table, own.year, own.month), c.refundFile);
    EXPECT_EQ(pos::refundLogPathOfSale(table, own.year, own.month), c.refundLog);
    const std::string refund = pos::refundFileContent(table, rows, own.year, own.month);
    const std::string block = pos::refundLogBlock(table, rows, own.year, own.month);
    EXPECT_EQ(refund.substr(0, refund.find('\n') + 1), c.firstLine);
    EXPECT_EQ(block.substr(0, block.find('\n') + 1), c.firstLine);
}

const std::string kSecondsReceipt = kNumberLabel + "2023.12.31.23.59.58.\r\n" + kDateLabel +
                                    "2023.12.31.\r\n\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\nfruit, 100, 1, 100\r\n"
                                    "\xC3\xD1\xBE\xD7  100";

INSTANTIATE_TEST_SUITE_P(Receipts, RefundOnTheRealCalendar,
                         testing::ValuesIn(std::vector<RefundedReceiptCase>{
                             {"ToTheSecondOfLastYear", kSecondsReceipt, pos::refundFilePathOf("20231231235958"),
                              pos::refundLogPathOf("20231231"), kNumberLabel + "2023.12.31.23.59.58.\r\n"},
                             {"OfTheSimulatedCalendar",
                              postest::receiptOf({{"001", "fruit", 100, 2}}, "27", "10", "30"),
                              pos::refundFilePathOf("201709271030"), pos::refundLogPathOf("20170927"),
                              kNumberLabel + "2017.09.27.10.30.\r\n"},
                         }),
                         testcommon::CaseName());

// A receipt whose year or month is no number names no record under the real
// calendar, which builds the sale's paths from them.
TEST_F(RealTime, AReceiptWithoutANumericYearIsNotRefunded) {
    std::string receipt = kSecondsReceipt;
    receipt.replace(receipt.find("2023."), 4, "x/y1");
    const pos::ReceiptTable table = postest::tableOf(receipt);
    EXPECT_TRUE(table.isWellFormed());
    EXPECT_FALSE(table.isWellFormedToTheSecond());
}

// A refund of last month's sale puts the units back into the running list and
// today's file; the sale day's stock file is left as it is.
TEST_F(RealTime, ARefundOfLastMonthRestocksToday) {
    postest::RealCalendarAt::set(kMarchTenthAtNoon);
    const std::string receipt = kNumberLabel + "2024.02.15.10.30.00.\r\n" + kDateLabel +
                                "2024.02.15.\r\n\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\nfruit, 100, 2, 200\r\n"
                                "\xC3\xD1\xBE\xD7  200";
    writeFile(pos::receiptPathOf("20240215103000"), receipt);
    writeFile(pos::stockFilePathOf("20240215"), "fruit 100 001 40\r\nbeer 150 010 50");
    writeFile(pos::stockFilePathOf("20240310"), "fruit 100 001 30\r\nbeer 150 010 40");
    pos::StockList running;
    postest::fillStock(running, {{"fruit", "001", 100, 30}, {"beer", "010", 150, 40}});
    pos::SaleList sale;
    postest::Dialogue console("20240215103000\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(console.printed().substr(0, pos::text::receiptPromptToTheSecond.size()),
              pos::text::receiptPromptToTheSecond);
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{32, 40}));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20240310")), "fruit 100 001 32\r\nbeer 150 010 40");
    EXPECT_EQ(readFile(pos::stockFilePathOf("20240215")), "fruit 100 001 40\r\nbeer 150 010 50");
    EXPECT_EQ(postest::namesIn(pos::kRefundFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundFileRecord, "20240215103000")});
    EXPECT_EQ(postest::namesIn(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "20240215")});
    // Refunded once.
    postest::Dialogue again("20240215103000\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{32, 40}));
}

// ==== The stock a day starts with ====

TEST_F(RealTime, TheDaysOfAFolderAreItsRecordsNamedByRealStamps) {
    const auto named = [](const char* stamp) { return pos::recordName(pos::kStockFileRecord, stamp); };
    for (const std::string& name :
         {named("20240131"), named("20231231"), named("201709100"), named("2024013"), named("20240131") + ".tmp.1",
          "." + named("20240130") + ".tmp.7", named("20240230"), std::string("notes.txt")}) {
        writeFile(testcommon::inFolder(pos::kStockFolder) + name, "");
    }
    EXPECT_EQ(pos::dailyRecordDays(pos::kStockFileRecord),
              (std::vector<pos::DateStamp>{{2017, 9, 100, 0, 0}, {2023, 12, 31, 0, 0}, {2024, 1, 31, 0, 0}}));
    fs::remove_all(pos::kStockFolder);
    EXPECT_TRUE(pos::dailyRecordDays(pos::kStockFileRecord).empty());
}

struct DayStartCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;  // stock files there at the start
    std::string nextStart;                                   // stockFileOfNextStart(real)
    std::optional<std::string> today;                        // today's file after the start, if any
    std::vector<int32_t> quantities;                         // of the list loaded
    bool fileNotOpened;                                      // "file not opened!" printed
};

void PrintTo(const DayStartCase& c, std::ostream* os) { *os << c.name; }

class DayStart : public RealTime, public testing::WithParamInterface<DayStartCase> {};

const std::string kToday = pos::stockFilePathOf("20240131");
// A stock file as a shop keeps it: a Korean name, a negative count, no line end at the end.
const std::string kKept = "\xBB\xE7\xB0\xFA 1200 880 -3\r\nbeer  150\t010 7\r\n";

TEST_P(DayStart, CarriesTheNewestEarlierStockFile) {
    const DayStartCase& c = GetParam();
    for (const auto& [name, bytes] : c.files) {
        if (bytes == "<folder>") {
            fs::create_directory(name);
        } else {
            writeFile(name, bytes);
        }
    }
    EXPECT_EQ(pos::stockFileOfNextStart(pos::Calendar::real), c.nextStart);
    EXPECT_EQ(pos::stockFileOfNextStart(pos::Calendar::simulated), pos::stockFilePathOf("20170927"));
    const std::unique_ptr<pos::StockList> list = pos::getTodaysStockList();
    EXPECT_EQ(postest::quantitiesOf(*list), c.quantities);
    EXPECT_EQ(readFile(kToday), c.today);
    EXPECT_EQ(console_.printed() == pos::text::fileNotOpened, c.fileNotOpened) << console_.printed();
    // What was there before is as it was.
    for (const auto& [name, bytes] : c.files) {
        if (bytes != "<folder>") {
            EXPECT_EQ(readFile(name), bytes) << name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shops, DayStart,
    testing::ValuesIn(std::vector<DayStartCase>{
        {"NoStockFileAtAll", {}, pos::stockFilePathOf("20240131"), postest::kDefaultStockBytes, {100, 100}, true},
        {"TodaysFileIsRead",
         {{kToday, "fruit 100 001 5"}, {pos::stockFilePathOf("20240130"), kKept}},
         pos::stockFilePathOf("20240131"),
         "fruit 100 001 5",
         {5},
         false},
        {"OneEarlierDay",
         {{pos::stockFilePathOf("20240130"), kKept}},
         pos::stockFilePathOf("20240130"),
         kKept,
         {-3, 7},
         false},
        {"NewestOfSeveral",
         {{pos::stockFilePathOf("20231231"), "fruit 100 001 1"},
          {pos::stockFilePathOf("20240129"), kKept},
          {pos::stockFilePathOf("201709100"), "fruit 100 001 2"}},
         pos::stockFilePathOf("20240129"),
         kKept,
         {-3, 7},
         false},
        // A later day's file (a clock set back) is not the day before today.
        {"OnlyALaterDay",
         {{pos::stockFilePathOf("20240201"), kKept}},
         pos::stockFilePathOf("20240131"),
         postest::kDefaultStockBytes,
         {100, 100},
         true},
        // The newest earlier file cannot be read: the default stock in
        // memory, and today's file is not made from it.
        {"NewestEarlierUnreadable",
         {{pos::stockFilePathOf("20240129"), kKept}, {pos::stockFilePathOf("20240130"), "<folder>"}},
         pos::stockFilePathOf("20240130"),
         std::nullopt,
         {100, 100},
         true},
    }),
    testcommon::CaseName());

TEST_F(RealTime, TodaysFileStaysKeptWhenTheEarlierCannotBeRead) {
    fs::create_directory(pos::stockFilePathOf("20240130"));
    pos::releaseKeptStockFiles();
    pos::getTodaysStockList();
    EXPECT_TRUE(pos::isKeptStockFile(kToday));
    pos::releaseKeptStockFiles();
}

// ==== The days a start settles ====

TEST_F(RealTime, ADayMissedWhileOffIsSettledOnce) {
    postest::RealCalendarAt::set(kMarchTenthAtNoon);
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    const std::string entry = pos::saleLogEntry(sale, "08", "10", "00");
    writeFile(pos::saleLogPathOf("20240229"), entry);  // ended while off
    writeFile(pos::refundLogPathOf("20240301"), "");   // refunds alone
    writeFile(pos::saleLogPathOf("20240305"), entry);  // settled at its midnight
    writeFile(pos::settlementPathOf("20240305"), "settled");
    writeFile(pos::saleLogPathOf("20240310"), entry);  // today
    writeFile(pos::saleLogPathOf("20240311"), entry);  // a later day (a clock set back)
    pos::settleDaysMissedWhileOff();
    EXPECT_EQ(postest::namesIn(pos::kSettlementFolder),
              (std::vector<std::string>{pos::recordName(pos::kSettlementRecord, "20240229"),
                                        pos::recordName(pos::kSettlementRecord, "20240301"),
                                        pos::recordName(pos::kSettlementRecord, "20240305")}));
    const std::string report = kDateLabel + "2024.02.29\r\n\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\nfruit, 1, 100, 100\r\n" +
                               "\xC6\xC7\xB8\xC5\xB1\xDD\xBE\xD7 : 100\r\n\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n";
    EXPECT_EQ(readFile(pos::settlementPathOf("20240229")), report);
    EXPECT_EQ(readFile(pos::settlementPathOf("20240305")), "settled");
    const std::optional<std::string> first = readFile(pos::settlementPathOf("20240301"));
    pos::settleDaysMissedWhileOff();
    EXPECT_EQ(readFile(pos::settlementPathOf("20240229")), report);
    EXPECT_EQ(readFile(pos::settlementPathOf("20240301")), first);
}

// ==== posreport reads the real calendar's records ====

// A sale of `lines` at `at`, written as the checkout writes it; its receipt.
std::string sellAt(const pos::DateStamp& at, std::initializer_list<postest::LineRow> lines) {
    pos::SaleList sale;
    postest::fillSale(sale, lines);
    pos::Operation operation(pos::OperationKind::sale);
    const pos::SaleWrites writes = pos::planSale(operation, sale, at);
    operation.begin();
    EXPECT_TRUE(operation.carryOut(writes.receipt));
    EXPECT_TRUE(operation.carryOut(writes.log));
    return *readFile(operation.pathOf(writes.receipt));
}

// The real calendar's days are listed by date across a month and a year,
// beside a day of the simulated calendar; the hours are the real ones, the
// receipts to the second agree with their entries, and a period is any two
// dates.
TEST_F(RealTime, TheReportReadsDaysAcrossMonthsAndYears) {
    sellAt({2017, 9, 27, 0, 10}, {{"001", "fruit", 100, 1}});
    const std::string newYearsEve = sellAt({2024, 12, 31, 23, 59, 59}, {{"001", "fruit", 100, 2}});
    sellAt({2025, 1, 1, 0, 0, 1}, {{"010", "beer", 150, 1}});
    sellAt({2025, 1, 1, 0, 0, 2}, {{"010", "beer", 150, 1}});
    sellAt({2025, 2, 3, 10, 15, 30}, {{"001", "fruit", 100, 1}});
    // Last year's sale refunded in February: logged on its own day.
    const pos::ReceiptTable table = postest::tableOf(newYearsEve);
    const pos::YearMonth own = pos::refundYearMonth(table);
    writeFile(pos::refundLogPathOfSale(table, own.year, own.month),
              pos::refundLogBlock(table, table.rowCount(), own.year, own.month));
    writeFile(pos::refundFilePathOfSale(table, own.year, own.month),
              pos::refundFileContent(table, table.rowCount(), own.year, own.month));

    const pos::Report r = pos::buildReport({});
    std::vector<std::string> days;
    for (const pos::DayFigures& d : r.days) days.push_back(d.date);
    EXPECT_EQ(days, (std::vector<std::string>{"20170927", "20241231", "20250101", "20250203"}));
    ASSERT_EQ(r.days.size(), 4u);
    EXPECT_EQ(r.days[1].salesPerHour[23], 1);
    EXPECT_EQ(r.days[1].refunded, 200);
    EXPECT_EQ(r.days[2].sales, 2);
    EXPECT_EQ(r.days[2].salesPerHour[0], 2);
    EXPECT_EQ(r.days[3].salesPerHour[10], 1);
    EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;

    const pos::Report period = pos::buildReport({"20241231", "20250101", 10});
    ASSERT_EQ(period.days.size(), 2u);
    EXPECT_EQ(period.days[0].date, "20241231");
    EXPECT_EQ(period.revenue(), 200 + 300);

    // A receipt to the second that no entry names is found and dated to its second.
    writeFile(pos::receiptPathOf("20250203101531"), "");
    const pos::Report checked = pos::buildReport({});
    ASSERT_EQ(checked.findings.size(), 1u);
    EXPECT_EQ(checked.findings[0].kind, pos::Finding::Kind::receiptWithoutEntry);
    EXPECT_NE(checked.findings[0].text.find("2025-02-03 10:15:31"), std::string::npos) << checked.findings[0].text;
}

TEST(ReceiptNumberOfAnEntry, CarriesTheSecondOfTheRealCalendar) {
    const std::string label(pos::text::receiptNumberLabel);
    EXPECT_EQ(pos::receiptNumberOf(label + "2025.01.31.23.59.59\r\n"), "20250131235959");
    EXPECT_EQ(pos::receiptNumberOf(label + "2017.09.27.10.30\r\n"), "201709271030");
    EXPECT_EQ(pos::receiptNumberOf(label + "2025.02.30.23.59.59\r\n"), "");
    EXPECT_EQ(pos::receiptNumberOf(label + "2025.01.31.23.59.60\r\n"), "");
    pos::LogEntry entry;
    entry.marker = label + "2025.01.31.23.59.59\r\n";
    entry.body = "x\r\n";
    EXPECT_EQ(pos::saleOfEntry(entry).number, "20250131235959");
}

}  // namespace
