// The sales report's figures, gathered from record files written by the
// system's own writers: the days, the hours, the items and the stock, the
// mark of a day's settlement, and each finding of the records check.
#include "report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "linereader.h"
#include "FileManager.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "settlement.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::LineRow;
using postest::writeFile;
using Kind = pos::Finding::Kind;

// The records of one sale at day dd, hh:mm, as checkout writes them.
struct Sale {
    std::vector<LineRow> lines;
    std::string dd, hh, mm;

    std::string number() const { return "201709" + dd + hh + mm; }
    void fill(pos::SaleList& sale) const {
        pos::initSaleList(sale);
        for (const LineRow& r : lines)
            pos::addProduct(sale.pl, pos::makeProduct(r.barcode, r.quantity, r.price, r.name));
    }
    std::string logEntry() const {
        pos::SaleList sale;
        fill(sale);
        return pos::saleLogEntry(sale, dd, hh, mm);
    }
    std::string receipt() const {
        pos::SaleList sale;
        fill(sale);
        return pos::receiptContent(sale, dd, hh, mm);
    }
};

const Sale kMorning{{{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}}, "27", "09", "30"};  // 350
const Sale kNoon{{{"001", "fruit", 100, 1}}, "27", "12", "00"};                              // 100
const Sale kSameMinute{{{"010", "beer", 150, 3}}, "27", "12", "00"};                         // 450
const Sale kNextDay{{{"010", "beer", 150, 2}, {"002", "<b>&", 10, 5}}, "28", "23", "59"};    // 350
// The calendar runs on past day 31, and from day 100 on its stamps have a digit more.
const Sale kDay32{{{"001", "fruit", 100, 1}}, "32", "10", "00"};    // 100
const Sale kDay99{{{"010", "beer", 150, 1}}, "99", "23", "54"};     // 150
const Sale kDay100{{{"001", "fruit", 100, 3}}, "100", "00", "10"};  // 300

const std::string kLog27 = "saleinfo/20170927_sale_management.txt";

// An entry cut before its total line.
std::string cutShort(const std::string& entry) { return entry.substr(0, entry.size() - 8); }

// Appends the sale's entry as the terminal does, after whatever the log
// ends in, and writes its receipt.
void sellAppending(const Sale& sale) {
    ASSERT_TRUE(pos::appendFile("saleinfo/201709" + sale.dd + "_sale_management.txt", sale.logEntry()));
    writeFile("sale/sale_" + sale.number() + ".txt", sale.receipt());
}

// Appends the sale to its day's log and writes its receipt.
void sell(const Sale& sale) {
    const std::string log = "saleinfo/201709" + sale.dd + "_sale_management.txt";
    writeFile(log, postest::readFile(log).value_or("") + sale.logEntry());
    writeFile("sale/sale_" + sale.number() + ".txt", sale.receipt());
}

// Refunds the sale whose receipt is in place: its refund file and its block
// in the refund log of the sale's day.
void refund(const Sale& sale) {
    const pos::ReceiptTable table = postest::tableOf(sale.receipt());
    const std::string log = "refundinfo/201709" + sale.dd + "_refund_management.txt";
    writeFile(log, postest::readFile(log).value_or("") + pos::refundLogBlock(table, table.rowCount(), "2017", "09"));
    writeFile("refund/refund_" + sale.number() + ".txt", pos::refundFileContent(table, table.rowCount(), "2017", "09"));
}

class Report : public postest::ShopTest {
protected:
    pos::Report build(pos::ReportOptions options = {}) { return pos::buildReport(options); }
};

TEST_F(Report, DaysHoldTheLogsFigures) {
    sell(kMorning);
    sell(kNoon);
    sell(kNextDay);
    refund(kMorning);
    const pos::Report r = build();
    ASSERT_EQ(r.days.size(), 2u);
    const pos::DayFigures& first = r.days[0];
    EXPECT_EQ(first.date, "20170927");
    EXPECT_EQ(first.sales, 2);
    EXPECT_EQ(first.itemsSold, 4);
    EXPECT_EQ(first.revenue, 450);
    EXPECT_EQ(first.refunds, 1);
    EXPECT_EQ(first.refunded, 350);
    EXPECT_EQ(first.net(), 100);
    std::array<int64_t, 24> hours{};
    hours[9] = 1;
    hours[12] = 1;
    EXPECT_EQ(first.salesPerHour, hours);
    const pos::DayFigures& second = r.days[1];
    EXPECT_EQ(second.date, "20170928");
    EXPECT_EQ(second.sales, 1);
    EXPECT_EQ(second.revenue, 350);
    EXPECT_FALSE(second.refundLog);
    EXPECT_EQ(second.salesPerHour[23], 1);
    EXPECT_EQ(r.from, "20170927");
    EXPECT_EQ(r.to, "20170928");
    EXPECT_EQ(r.revenue(), 800);
    EXPECT_EQ(r.refunded(), 350);
    EXPECT_EQ(r.saleEntries, 3);
    EXPECT_EQ(r.refundBlocks, 1);
    EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;
}

// A day's refunds count under the day of the sale, wherever the refund was
// made; a period leaves the other days out, their receipts too.
TEST_F(Report, APeriodLeavesOtherDaysOut) {
    sell(kMorning);
    sell(kNextDay);
    refund(kMorning);
    for (const auto& [from, to, days] : std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>{
             {"20170928", "", {"20170928"}},
             {"", "20170927", {"20170927"}},
             {"20170901", "20170930", {"20170927", "20170928"}},
             {"20171001", "", {}},
         }) {
        const pos::Report r = build({from, to, 10});
        std::vector<std::string> got;
        for (const pos::DayFigures& d : r.days) got.push_back(d.date);
        EXPECT_EQ(got, days) << from << ".." << to;
        EXPECT_TRUE(r.findings.empty()) << from << ".." << to << ": " << r.findings.front().text;
    }
}

// Items are summed by the settlement's rules over the days; the stock
// file's names that did not sell are listed, from the newest stock file.
TEST_F(Report, ItemsAndTheNewestStockFile) {
    sell(kMorning);
    sell(kNoon);
    sell(kNextDay);
    writeFile("stock/20170927_product.txt", "fruit 100 001 97\r\nbeer 150 010 99");
    writeFile("stock/20170928_product.txt", "fruit 100 001 97\r\nbeer 150 010 97\r\nmilk 90 003 -2\r\n<b>& 10 002 5");
    const pos::Report r = build();
    std::map<std::string, std::pair<int64_t, int64_t>> items;
    for (const pos::ItemFigures& i : r.items) items[i.name] = {i.quantity, i.amount};
    EXPECT_EQ(items, (std::map<std::string, std::pair<int64_t, int64_t>>{
                         {"fruit", {3, 300}}, {"beer", {3, 450}}, {"<b>&", {5, 50}}}));
    EXPECT_EQ(r.stockFile, "stock/20170928_product.txt");
    ASSERT_EQ(r.stock.size(), 4u);
    EXPECT_EQ(r.stock[2].name, "milk");
    EXPECT_EQ(r.stock[2].quantity, -2);
    EXPECT_EQ(r.unsold, std::vector<std::string>{"milk"});
    EXPECT_EQ(build({"", "20170927", 10}).stockFile, "stock/20170927_product.txt");
}

// Days 32, 99 and 100 are read like any other, in the order of their numbers
// (not of their names as texts), and the newest stock file is day 100's.
TEST_F(Report, DaysFrom32And100OnAreReadInTheirOrder) {
    for (const Sale* sale : {&kDay100, &kMorning, &kDay99, &kDay32}) sell(*sale);
    refund(kDay100);
    writeFile("stock/20170999_product.txt", "fruit 100 001 96");
    writeFile("stock/201709100_product.txt", "fruit 100 001 93\r\nmilk 90 003 5");
    const pos::Report r = build();
    std::vector<std::string> days;
    for (const pos::DayFigures& d : r.days) days.push_back(d.date);
    EXPECT_EQ(days, (std::vector<std::string>{"20170927", "20170932", "20170999", "201709100"}));
    ASSERT_EQ(r.days.size(), 4u);
    EXPECT_EQ(r.days[3].sales, 1);
    EXPECT_EQ(r.days[3].revenue, 300);
    EXPECT_EQ(r.days[3].refunded, 300);
    EXPECT_EQ(r.days[3].salesPerHour[0], 1);
    EXPECT_EQ(r.revenue(), 350 + 100 + 150 + 300);
    EXPECT_EQ(r.from, "20170927");
    EXPECT_EQ(r.to, "201709100");
    EXPECT_EQ(r.stockFile, "stock/201709100_product.txt");
    EXPECT_EQ(r.unsold, std::vector<std::string>{"milk"});
    EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;

    // A settlement written on day 100 agrees with day 100's logs.
    const postest::CalendarAt at(100, 13, 0);
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    EXPECT_EQ(build().days.at(3).settled, pos::Settled::agrees);
}

// A period from or to a day of 32 or more takes the days between by their
// numbers, and the newest stock file among them.
TEST_F(Report, APeriodOfDaysFrom32And100On) {
    for (const Sale* sale : {&kMorning, &kDay32, &kDay99, &kDay100}) sell(*sale);
    writeFile("stock/20170927_product.txt", "fruit 100 001 98");
    writeFile("stock/20170999_product.txt", "fruit 100 001 96");
    writeFile("stock/201709100_product.txt", "fruit 100 001 93");
    struct Period {
        std::string from, to;
        std::vector<std::string> days;
        std::string stockFile;
    };
    for (const Period& p : std::vector<Period>{
             {"20170932", "", {"20170932", "20170999", "201709100"}, "stock/201709100_product.txt"},
             {"201709100", "", {"201709100"}, "stock/201709100_product.txt"},
             {"", "20170999", {"20170927", "20170932", "20170999"}, "stock/20170999_product.txt"},
             {"20170928", "20170998", {"20170932"}, ""},
             {"201709101", "", {}, ""},
         }) {
        const pos::Report r = build({p.from, p.to, 10});
        std::vector<std::string> got;
        for (const pos::DayFigures& d : r.days) got.push_back(d.date);
        EXPECT_EQ(got, p.days) << p.from << ".." << p.to;
        EXPECT_EQ(r.stockFile, p.stockFile) << p.from << ".." << p.to;
        EXPECT_TRUE(r.findings.empty()) << p.from << ".." << p.to << ": " << r.findings.front().text;
    }
}

// A finding of day 100 names its minute and its day's log by day 100's stamps.
TEST_F(Report, AFindingOfDay100NamesItsDay) {
    sell(kDay100);
    const Sale later{{{"001", "fruit", 100, 1}}, "100", "12", "00"};
    writeFile("sale/sale_2017091001200.txt", later.receipt());
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].kind, Kind::receiptWithoutEntry);
    EXPECT_NE(r.findings[0].text.find("2017.09.100 12:00"), std::string::npos) << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files,
              (std::vector<std::string>{"sale/sale_2017091001200.txt", "saleinfo/201709100_sale_management.txt"}));
}

// The page lists the stock as the terminal loads it (and posstock lists it):
// a record it cannot read is passed over up to its line end, and the
// records after it still count.
TEST_F(Report, ListsTheStockAsTheTerminalReadsIt) {
    sell(kMorning);
    const std::string file = "fruit 100 001 97\r\nbad x 002 1\r\nbeer 150 010 99\r\nmilk 90 003 oops\r\npear 80 004 5";
    writeFile("stock/20170927_product.txt", file);
    pos::StockList loaded;
    ASSERT_EQ(pos::readStockFile("stock/20170927_product.txt", loaded), pos::StockFileStatus::read);
    std::vector<std::tuple<std::string, int32_t, std::string, int32_t>> terminal, page;
    for (const pos::Stock* s = loaded.header.next; s != &loaded.tailer; s = s->next) {
        terminal.emplace_back(s->name, s->price, s->barcode, s->quantity);
    }
    for (const pos::StockRow& row : build().stock) page.emplace_back(row.name, row.price, row.barcode, row.quantity);
    EXPECT_EQ(page, terminal);
    EXPECT_EQ(page, (std::vector<std::tuple<std::string, int32_t, std::string, int32_t>>{
                        {"fruit", 100, "001", 97}, {"beer", 150, "010", 99}, {"pear", 80, "004", 5}}));
}

// The day's last settlement against what choice 7 would write now.
TEST_F(Report, TheSettlementMark) {
    postest::CalendarAt at(27, 13, 0);
    pos::SaleList sale;
    pos::StockList stock;
    sell(kMorning);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::never);
    pos::createTotal(sale, stock);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::agrees);
    refund(kMorning);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::differs);
    pos::createTotal(sale, stock);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::agrees) << "the last of several reports counts";
    sell(kNoon);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::differs);
}

// A last entry without its total line yet is left out and counted; the
// revenue is the sum of the whole entries' totals.
TEST_F(Report, AnEntryBeingAppendedIsLeftOut) {
    sell(kMorning);
    const std::string cut = kNoon.logEntry();
    writeFile("saleinfo/20170927_sale_management.txt", kMorning.logEntry() + cut.substr(0, cut.size() - 8));
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).sales, 1);
    EXPECT_EQ(r.days.at(0).revenue, 350);
    EXPECT_EQ(r.entriesBeingWritten, 1);
    EXPECT_EQ(r.logsBeingWritten, std::vector<std::string>{"saleinfo/20170927_sale_management.txt"});
}

// Bytes that are not part of a whole entry are left out of every figure, as
// the settlement leaves them out: a day's settlement made over them agrees.
TEST_F(Report, TailsAreLeftOutAsTheSettlementLeavesThem) {
    postest::CalendarAt at(27, 13, 0);
    const Sale milk{{{"003", "milk", 90, 4}}, "27", "08", "00"};
    writeFile(kLog27, cutShort(milk.logEntry()));
    sellAppending(kMorning);
    ASSERT_TRUE(pos::appendFile(kLog27, std::string(73, '\0')));
    sellAppending(kNoon);
    ASSERT_TRUE(pos::appendFile(kLog27, cutShort(milk.logEntry())));
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    const pos::Report r = build();
    ASSERT_EQ(r.days.size(), 1u);
    EXPECT_EQ(r.days[0].sales, 2);
    EXPECT_EQ(r.days[0].revenue, 450);
    EXPECT_EQ(r.days[0].itemsSold, 4);
    std::vector<std::string> names;
    for (const pos::ItemFigures& i : r.items) names.push_back(i.name);
    EXPECT_EQ(names, (std::vector<std::string>{"fruit", "beer"}));
    EXPECT_EQ(r.days[0].settled, pos::Settled::agrees);
}

// A last entry without its total line is a finding only when no operation
// can be finishing it: with an intent on disk it is an append under way.
TEST_F(Report, ACutLastEntryIsAFindingUnlessAnOperationIsUnderWay) {
    sell(kMorning);
    writeFile(kLog27, kMorning.logEntry() + cutShort(kNoon.logEntry()));
    const auto kinds = [this] {
        std::vector<Kind> found;
        for (const pos::Finding& f : build().findings) found.push_back(f.kind);
        return found;
    };
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::unfinishedEntry});
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_NE(r.findings[0].text.find("row 6 "), std::string::npos) << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files, std::vector<std::string>{kLog27});
    writeFile(".posterm-intent", "x");
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::intent});
    EXPECT_EQ(build().entriesBeingWritten, 1);
}

// Lines too long to read are counted in the notes, in the logs and in the
// settlement file alike; a settlement file with one cannot agree.
TEST_F(Report, LinesTooLongToReadAreCounted) {
    postest::CalendarAt at(27, 13, 0);
    const std::string tooLong(pos::LineReader::kLongestLine + 1, 'x');
    writeFile(kLog27, kMorning.logEntry() + tooLong + kNoon.logEntry());
    writeFile("sale/sale_201709270930.txt", kMorning.receipt());
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::agrees);
    writeFile("settle/settle_20170927.txt", *postest::readFile("settle/settle_20170927.txt") + tooLong);
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).sales, 1);
    EXPECT_EQ(r.days.at(0).settled, pos::Settled::differs);
    EXPECT_EQ(r.linesNotRead, 2);
    EXPECT_EQ(r.filesWithLinesNotRead, (std::vector<std::string>{kLog27, "settle/settle_20170927.txt"}));
}

// ==== The records check ====

struct FindingCase {
    const char* what;
    std::function<void()> records;
    std::vector<Kind> kinds;  // in the order found
};

void PrintTo(const FindingCase& c, std::ostream* os) { *os << c.what; }

class RecordsCheck : public Report, public testing::WithParamInterface<FindingCase> {};

TEST_P(RecordsCheck, FindsWhatIsWrong) {
    GetParam().records();
    const pos::Report r = build();
    std::vector<Kind> kinds;
    for (const pos::Finding& f : r.findings) {
        kinds.push_back(f.kind);
        EXPECT_FALSE(f.files.empty()) << f.text;
    }
    EXPECT_EQ(kinds, GetParam().kinds);
}

const std::vector<FindingCase> kFindingCases = {
    {"AllAgree",
     [] {
         sell(kMorning);
         refund(kMorning);
     },
     {}},
    {"ReceiptMissing",
     [] {
         sell(kMorning);
         std::filesystem::remove("sale/sale_201709270930.txt");
     },
     {Kind::missingReceipt}},
    {"ReplacedByASaleOfTheSameMinute",
     [] {
         sell(kNoon);
         sell(kSameMinute);
     },
     {Kind::replacedReceipt}},
    {"ReceiptHoldsAnotherSale",
     [] {
         sell(kNoon);
         writeFile("sale/sale_201709271200.txt", kSameMinute.receipt());
     },
     {Kind::differentReceipt}},
    {"ReceiptWithoutAnEntry",
     [] {
         sell(kMorning);
         writeFile("sale/sale_201709271200.txt", kNoon.receipt());
     },
     {Kind::receiptWithoutEntry}},
    {"RefundFileWithoutABlock",
     [] {
         sell(kMorning);
         refund(kMorning);
         std::filesystem::remove("refundinfo/20170927_refund_management.txt");
     },
     {Kind::refundWithoutBlock}},
    {"BlockWithoutARefundFile",
     [] {
         sell(kMorning);
         refund(kMorning);
         std::filesystem::remove("refund/refund_201709270930.txt");
     },
     {Kind::blockWithoutRefund}},
    {"RefundOfAReceiptNotThere",
     [] {
         sell(kMorning);
         refund(kMorning);
         writeFile("saleinfo/20170927_sale_management.txt", "");
         std::filesystem::remove("sale/sale_201709270930.txt");
     },
     {Kind::refundOfMissingSale}},
    {"AnInterruptedOperation",
     [] {
         sell(kMorning);
         writeFile(".posterm-intent", "x");
     },
     {Kind::intent}},
    {"ALogThatIsAFolder",
     [] {
         sell(kMorning);
         std::filesystem::create_directory("refundinfo/20170927_refund_management.txt");
     },
     {Kind::unreadable}},
    {"AllAgreeOnDay100",
     [] {
         sell(kDay100);
         refund(kDay100);
     },
     {}},
    {"ReceiptMissingOnDay100",
     [] {
         sell(kDay100);
         std::filesystem::remove("sale/sale_2017091000010.txt");
     },
     {Kind::missingReceipt}},
    {"RefundFileWithoutABlockOnDay100",
     [] {
         sell(kDay100);
         refund(kDay100);
         std::filesystem::remove("refundinfo/201709100_refund_management.txt");
     },
     {Kind::refundWithoutBlock}},
    {"LinesOutsideAnEntry",
     [] {
         sell(kMorning);
         writeFile("saleinfo/20170927_sale_management.txt", kMorning.logEntry() + "junk,\t1,\t1,\t1\r\n");
     },
     {Kind::strayLines}},
    // Tails: an entry cut before its total line, zeros a power cut left, and
    // either followed by a sale appended after it.
    {"AnEntryCutAtTheEnd",
     [] {
         sell(kMorning);
         writeFile(kLog27, kMorning.logEntry() + cutShort(kNoon.logEntry()));
     },
     {Kind::unfinishedEntry}},
    {"ACutEntryThenASale",
     [] {
         writeFile(kLog27, cutShort(kNoon.logEntry()));
         sellAppending(kMorning);
     },
     {Kind::strayLines}},
    {"ZerosAtTheEnd",
     [] {
         sell(kMorning);
         writeFile(kLog27, kMorning.logEntry() + std::string(73, '\0'));
     },
     {Kind::strayLines}},
    {"ZerosThenASale",
     [] {
         sell(kMorning);
         writeFile(kLog27, kMorning.logEntry() + std::string(73, '\0'));
         sellAppending(kNoon);
     },
     {Kind::strayLines}},
};
INSTANTIATE_TEST_SUITE_P(Findings, RecordsCheck, testing::ValuesIn(kFindingCases), testcommon::CaseName());

// The replaced receipt's finding says plainly what happened and names both files.
TEST_F(Report, AReplacedReceiptIsExplained) {
    sell(kNoon);
    sell(kSameMinute);
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_NE(r.findings[0].text.find("numbered by the minute"), std::string::npos) << r.findings[0].text;
    EXPECT_NE(r.findings[0].text.find("2 sale-log entries of 2017.09.27 12:00"), std::string::npos)
        << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files,
              (std::vector<std::string>{"saleinfo/20170927_sale_management.txt", "sale/sale_201709271200.txt"}));
}

// The intent may hold a settlement as well as a sale or a refund; its note says so.
TEST_F(Report, TheIntentsNoteNamesEveryOperationItMayHold) {
    writeFile(".posterm-intent", "x");
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].text,
              "An interrupted sale, refund or settlement is recorded; the next start of the terminal completes it.");
}

// ==== Reading a log entry back as its receipt ====

// The receipt a sale-log entry was written with is the receipt checkout
// wrote for the same sale, byte for byte.
TEST(ReceiptOfEntry, IsTheReceiptTheWriterWrote) {
    for (const Sale& sale :
         {kMorning, kNoon, kNextDay, kDay32, kDay100, Sale{{{"9", "\xC6\xC7", -5, 3}}, "01", "00", "00"}}) {
        const std::string entry = sale.logEntry();
        const std::size_t markerEnd = entry.find('\n') + 1;
        EXPECT_EQ(pos::receiptOfEntry(entry.substr(0, markerEnd), entry.substr(markerEnd)), sale.receipt());
        EXPECT_EQ(pos::receiptNumberOf(entry.substr(0, markerEnd)), sale.number());
    }
}

TEST(ReceiptOfEntry, MarkersThatNameNoReceipt) {
    const std::string label(pos::text::receiptNumberLabel);
    for (const std::string& marker : {label + "2017.09.27.10\r\n", label + "2017.09.27.10.3\r\n",
                                      label + "2017.09.27.10.3x\r\n", label + "2017.09.7.10.30\r\n",
                                      label + "2017.09.027.10.30\r\n", std::string(pos::text::receiptWord) + "\r\n"}) {
        EXPECT_EQ(pos::receiptNumberOf(marker), "") << marker;
        EXPECT_EQ(pos::receiptOfEntry(marker, "x\r\n"), "") << marker;
    }
}

}  // namespace
