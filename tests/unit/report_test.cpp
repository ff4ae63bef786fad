// The sales report's figures, gathered from record files written by the
// system's own writers: the days, the hours, the items and the stock, the
// mark of a day's settlement, and each finding of the records check.
#include "report.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "FileManager.h"
#include "intent.h"
#include "linereader.h"
#include "refundrecords.h"
#include "reportpage.h"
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

const std::string kLog27 = pos::saleLogPathOf("20170927");

// An entry cut before its total line.
std::string cutShort(const std::string& entry) { return entry.substr(0, entry.size() - 8); }

// Appends the sale's entry as the terminal does, after whatever the log
// ends in, and writes its receipt.
void sellAppending(const Sale& sale) {
    ASSERT_TRUE(pos::appendFile(pos::saleLogPathOf("201709" + sale.dd), sale.logEntry()));
    writeFile(pos::receiptPathOf(sale.number()), sale.receipt());
}

// Appends the sale to its day's log and writes its receipt.
void sell(const Sale& sale) {
    const std::string log = pos::saleLogPathOf("201709" + sale.dd);
    writeFile(log, postest::readFile(log).value_or("") + sale.logEntry());
    writeFile(pos::receiptPathOf(sale.number()), sale.receipt());
}

// Refunds the sale whose receipt is in place: its refund file and its block
// in the refund log of the sale's day.
void refund(const Sale& sale) {
    const pos::ReceiptTable table = postest::tableOf(sale.receipt());
    const std::string log = pos::refundLogPathOf("201709" + sale.dd);
    writeFile(log, postest::readFile(log).value_or("") + pos::refundLogBlock(table, table.rowCount(), "2017", "09"));
    writeFile(pos::refundFilePathOf(sale.number()), pos::refundFileContent(table, table.rowCount(), "2017", "09"));
}

// Puts a folder where the record at `path` is.
void replaceWithAFolder(const std::string& path) {
    std::filesystem::remove(path);
    ASSERT_TRUE(std::filesystem::create_directory(path)) << path;
}

// Leaves LF alone at the line ends of the record at `path`.
void toLfOnly(const std::string& path) {
    std::string bytes = postest::readFile(path).value_or("");
    ASSERT_NE(bytes.find('\r'), std::string::npos) << path;
    std::erase(bytes, '\r');
    writeFile(path, bytes);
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
    writeFile(pos::stockFilePathOf("20170927"), "fruit 100 001 97\r\nbeer 150 010 99");
    writeFile(pos::stockFilePathOf("20170928"),
              "fruit 100 001 97\r\nbeer 150 010 97\r\nmilk 90 003 -2\r\n<b>& 10 002 5");
    const pos::Report r = build();
    std::map<std::string, std::pair<int64_t, int64_t>> items;
    for (const pos::ItemFigures& i : r.items) items[i.name] = {i.quantity, i.amount};
    EXPECT_EQ(items, (std::map<std::string, std::pair<int64_t, int64_t>>{
                         {"fruit", {3, 300}}, {"beer", {3, 450}}, {"<b>&", {5, 50}}}));
    EXPECT_EQ(r.stockFile, pos::stockFilePathOf("20170928"));
    ASSERT_EQ(r.stock.size(), 4u);
    EXPECT_EQ(r.stock[2].name, "milk");
    EXPECT_EQ(r.stock[2].quantity, -2);
    EXPECT_EQ(r.unsold, std::vector<std::string>{"milk"});
    EXPECT_EQ(build({"", "20170927", 10}).stockFile, pos::stockFilePathOf("20170927"));
}

// Days 32, 99 and 100 are read like any other, in the order of their numbers
// (not of their names as texts), and the newest stock file is day 100's.
TEST_F(Report, DaysFrom32And100OnAreReadInTheirOrder) {
    for (const Sale* sale : {&kDay100, &kMorning, &kDay99, &kDay32}) sell(*sale);
    refund(kDay100);
    writeFile(pos::stockFilePathOf("20170999"), "fruit 100 001 96");
    writeFile(pos::stockFilePathOf("201709100"), "fruit 100 001 93\r\nmilk 90 003 5");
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
    EXPECT_EQ(r.stockFile, pos::stockFilePathOf("201709100"));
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
    writeFile(pos::stockFilePathOf("20170927"), "fruit 100 001 98");
    writeFile(pos::stockFilePathOf("20170999"), "fruit 100 001 96");
    writeFile(pos::stockFilePathOf("201709100"), "fruit 100 001 93");
    struct Period {
        std::string from, to;
        std::vector<std::string> days;
        std::string stockFile;
    };
    for (const Period& p : std::vector<Period>{
             {"20170932", "", {"20170932", "20170999", "201709100"}, pos::stockFilePathOf("201709100")},
             {"201709100", "", {"201709100"}, pos::stockFilePathOf("201709100")},
             {"", "20170999", {"20170927", "20170932", "20170999"}, pos::stockFilePathOf("20170999")},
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
    writeFile(pos::receiptPathOf("2017091001200"), later.receipt());
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].kind, Kind::receiptWithoutEntry);
    EXPECT_NE(r.findings[0].text.find("2017-09-100 12:00"), std::string::npos) << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files,
              (std::vector<std::string>{pos::receiptPathOf("2017091001200"), pos::saleLogPathOf("201709100")}));
}

// Day 10's receipt numbers begin as day 100's do ("20170910..."): the files
// of each day are counted and checked against that day's log alone.
TEST_F(Report, Days10And100KeepTheirOwnFiles) {
    const Sale day10{{{"001", "fruit", 100, 1}}, "10", "09", "30"};
    const Sale day100{{{"010", "beer", 150, 1}}, "100", "09", "30"};
    for (const Sale* sale : {&day10, &day100}) {
        sell(*sale);
        refund(*sale);
    }
    const pos::Report whole = build();
    EXPECT_TRUE(whole.findings.empty()) << whole.findings.front().text;
    const Sale day10Later{{{"001", "fruit", 100, 1}}, "10", "12", "00"};
    const Sale day100Later{{{"010", "beer", 150, 1}}, "100", "12", "00"};
    writeFile(pos::receiptPathOf(day100Later.number()), day100Later.receipt());
    writeFile(pos::refundFilePathOf(day10Later.number()), "a refund file without its block");
    std::vector<std::vector<std::string>> files;
    for (const pos::Finding& f : build().findings) files.push_back(f.files);
    EXPECT_EQ(files, (std::vector<std::vector<std::string>>{
                         {pos::receiptPathOf("2017091001200"), pos::saleLogPathOf("201709100")},
                         {pos::refundFilePathOf("201709101200"), pos::refundLogPathOf("20170910")}}));
}

// The page lists the stock as the terminal loads it (and posstock lists it):
// a record it cannot read is passed over up to its line end, and the
// records after it still count.
TEST_F(Report, ListsTheStockAsTheTerminalReadsIt) {
    sell(kMorning);
    const std::string file = "fruit 100 001 97\r\nbad x 002 1\r\nbeer 150 010 99\r\nmilk 90 003 oops\r\npear 80 004 5";
    writeFile(pos::stockFilePathOf("20170927"), file);
    pos::StockList loaded;
    ASSERT_EQ(pos::readStockFile(pos::stockFilePathOf("20170927"), loaded), pos::StockFileStatus::read);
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
    writeFile(pos::saleLogPathOf("20170927"), kMorning.logEntry() + cut.substr(0, cut.size() - 8));
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).sales, 1);
    EXPECT_EQ(r.days.at(0).revenue, 350);
    EXPECT_EQ(r.entriesBeingWritten, 1);
    EXPECT_EQ(r.logsBeingWritten, std::vector<std::string>{pos::saleLogPathOf("20170927")});
}

// The settlement writes a line's quantity times its price in full, past 64
// bits when both are near the 32-bit limit; the items are those amounts,
// summed exactly over the days.
TEST_F(Report, ItemAmountsPast64BitsAreTheSettlements) {
    constexpr int32_t kLimit = 2147483647;
    for (const char* dd : {"27", "28"}) {
        for (const char* mm : {"00", "01", "02"}) sell(Sale{{{"001", "big", kLimit, kLimit}}, dd, "10", mm});
    }
    postest::CalendarAt at(27, 13, 0);
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    EXPECT_NE(postest::readFile(pos::settlementPathOf("20170927"))
                  .value_or("")
                  .find("big, 6442450941, 2147483647, "
                        "13835058042397261827\r\n"),
              std::string::npos);
    const pos::Report r = build();
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_TRUE(r.items[0].quantity == pos::Sum{6} * kLimit);
    EXPECT_TRUE(r.items[0].amount == pos::Sum{2} * 13835058042397261827u) << pos::decimalText(r.items[0].amount);
    EXPECT_TRUE(r.days.at(0).itemsSold == pos::Sum{3} * kLimit);
    const std::string page = pos::reportPage(r, {"shop", "now"});
    EXPECT_NE(page.find("<td class=\"n\">27,670,116,084,794,523,654</td><td class=\"n\">214748364700.0 %</td>"),
              std::string::npos);
    EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;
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
    EXPECT_NE(r.findings[0].text.find("(line 6)"), std::string::npos) << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files, std::vector<std::string>{kLog27});
    writeFile(pos::kIntentPath, "x");
    EXPECT_EQ(kinds(), std::vector<Kind>{Kind::intent});
    EXPECT_EQ(build().entriesBeingWritten, 1);
}

// Lines too long to read are counted in the notes, in the logs and in the
// settlement file alike; a settlement file with one cannot agree.
TEST_F(Report, LinesTooLongToReadAreCounted) {
    postest::CalendarAt at(27, 13, 0);
    const std::string tooLong(pos::LineReader::kLongestLine + 1, 'x');
    writeFile(kLog27, kMorning.logEntry() + tooLong + kNoon.logEntry());
    writeFile(pos::receiptPathOf(kMorning.number()), kMorning.receipt());
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::agrees);
    const std::string settlement = pos::settlementPathOf("20170927");
    writeFile(settlement, *postest::readFile(settlement) + tooLong);
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).sales, 1);
    EXPECT_EQ(r.days.at(0).settled, pos::Settled::differs);
    EXPECT_EQ(r.linesNotRead, 2);
    EXPECT_EQ(r.filesWithLinesNotRead, (std::vector<std::string>{kLog27, settlement}));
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
         std::filesystem::remove(pos::receiptPathOf("201709270930"));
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
         writeFile(pos::receiptPathOf("201709271200"), kSameMinute.receipt());
     },
     {Kind::differentReceipt}},
    {"ReceiptWithoutAnEntry",
     [] {
         sell(kMorning);
         writeFile(pos::receiptPathOf("201709271200"), kNoon.receipt());
     },
     {Kind::receiptWithoutEntry}},
    {"RefundFileWithoutABlock",
     [] {
         sell(kMorning);
         refund(kMorning);
         std::filesystem::remove(pos::refundLogPathOf("20170927"));
     },
     {Kind::refundWithoutBlock}},
    {"BlockWithoutARefundFile",
     [] {
         sell(kMorning);
         refund(kMorning);
         std::filesystem::remove(pos::refundFilePathOf("201709270930"));
     },
     {Kind::blockWithoutRefund}},
    {"RefundOfAReceiptNotThere",
     [] {
         sell(kMorning);
         refund(kMorning);
         writeFile(pos::saleLogPathOf("20170927"), "");
         std::filesystem::remove(pos::receiptPathOf("201709270930"));
     },
     {Kind::refundOfMissingSale}},
    {"AnInterruptedOperation",
     [] {
         sell(kMorning);
         writeFile(pos::kIntentPath, "x");
     },
     {Kind::intent}},
    {"ALogThatIsAFolder",
     [] {
         sell(kMorning);
         std::filesystem::create_directory(pos::refundLogPathOf("20170927"));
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
         std::filesystem::remove(pos::receiptPathOf("2017091000010"));
     },
     {Kind::missingReceipt}},
    {"RefundFileWithoutABlockOnDay100",
     [] {
         sell(kDay100);
         refund(kDay100);
         std::filesystem::remove(pos::refundLogPathOf("201709100"));
     },
     {Kind::refundWithoutBlock}},
    {"LinesOutsideAnEntry",
     [] {
         sell(kMorning);
         writeFile(pos::saleLogPathOf("20170927"), kMorning.logEntry() + "junk,\t1,\t1,\t1\r\n");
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
    // A file that is there but cannot be read is that one finding, never
    // also missing, nor the files it would name without entries.
    {"AReceiptThatIsAFolder",
     [] {
         sell(kMorning);
         replaceWithAFolder(pos::receiptPathOf("201709270930"));
     },
     {Kind::unreadable}},
    {"ARefundedReceiptThatIsAFolder",
     [] {
         sell(kMorning);
         refund(kMorning);
         replaceWithAFolder(pos::receiptPathOf("201709270930"));
     },
     {Kind::unreadable}},
    {"AReceiptOfNoEntryThatIsAFolder",
     [] {
         sell(kMorning);
         std::filesystem::create_directory(pos::receiptPathOf("201709271200"));
     },
     {Kind::unreadable}},
    {"ARefundFileThatIsAFolder",
     [] {
         sell(kMorning);
         refund(kMorning);
         replaceWithAFolder(pos::refundFilePathOf("201709270930"));
     },
     {Kind::unreadable}},
    {"ASaleLogThatIsAFolderBesideItsReceipts",
     [] {
         sell(kMorning);
         sell(kNoon);
         replaceWithAFolder(kLog27);
     },
     {Kind::unreadable}},
    {"ARefundLogThatIsAFolderBesideItsRefundFiles",
     [] {
         sell(kMorning);
         refund(kMorning);
         replaceWithAFolder(pos::refundLogPathOf("20170927"));
     },
     {Kind::unreadable}},
    {"ASettlementThatIsAFolder",
     [] {
         sell(kMorning);
         std::filesystem::create_directory(pos::settlementPathOf("20170927"));
     },
     {Kind::unreadable}},
    // Line ends of LF alone (a file that passed through another tool): the
    // sale is what the records hold, not how their bytes are laid out.
    {"ALogAndReceiptOfLfLineEnds",
     [] {
         sell(kMorning);
         sell(kNoon);
         toLfOnly(kLog27);
         toLfOnly(pos::receiptPathOf("201709270930"));
         toLfOnly(pos::receiptPathOf("201709271200"));
     },
     {}},
    {"AReceiptOfLfLineEnds",
     [] {
         sell(kMorning);
         toLfOnly(pos::receiptPathOf("201709270930"));
     },
     {}},
    {"ALogOfLfLineEndsAndAReceiptOfAnotherSale",
     [] {
         sell(kNoon);
         writeFile(pos::receiptPathOf("201709271200"), kSameMinute.receipt());
         toLfOnly(kLog27);
     },
     {Kind::differentReceipt}},
    {"ALogOfLfLineEndsAndTwoSalesOfAMinute",
     [] {
         sell(kNoon);
         sell(kSameMinute);
         toLfOnly(kLog27);
         toLfOnly(pos::receiptPathOf("201709271200"));
     },
     {Kind::replacedReceipt}},
};
INSTANTIATE_TEST_SUITE_P(Findings, RecordsCheck, testing::ValuesIn(kFindingCases), testcommon::CaseName());

// The findings' words: one entry or several, the lines of the log they are
// in (a refund log's counted from its own first line), the page's date form.
struct FindingTextCase {
    const char* what;
    std::function<void()> records;
    std::vector<std::string> texts;  // in the order found
};

void PrintTo(const FindingTextCase& c, std::ostream* os) { *os << c.what; }

class FindingText : public Report, public testing::WithParamInterface<FindingTextCase> {};

TEST_P(FindingText, SaysWhatIsWrong) {
    GetParam().records();
    std::vector<std::string> texts;
    for (const pos::Finding& f : build().findings) texts.push_back(f.text);
    EXPECT_EQ(texts, GetParam().texts);
}

const std::string kNotRegular = "It is not a regular file, so it was not read.";

const std::vector<FindingTextCase> kFindingTextCases = {
    {"AnEntryWithoutItsReceipt",
     [] {
         sell(kNoon);
         sell(kMorning);
         std::filesystem::remove(pos::receiptPathOf("201709270930"));
     },
     {"The sale-log entry of 2017-09-27 09:30 (line 5) has no receipt file: sale/sale_201709270930.txt is "
      "missing."}},
    {"TwoEntriesWithoutTheirReceipt",
     [] {
         sell(kNoon);
         sell(kSameMinute);
         std::filesystem::remove(pos::receiptPathOf("201709271200"));
     },
     {"The 2 sale-log entries of 2017-09-27 12:00 (lines 1 and 5) have no receipt file: "
      "sale/sale_201709271200.txt is missing."}},
    {"ALineOutsideAnEntryOfTheRefundLog",
     [] {
         sell(kMorning);
         refund(kMorning);
         const std::string log = pos::refundLogPathOf("20170927");
         writeFile(log, *postest::readFile(log) + "junk,\t1,\t1,\t1\r\n");
     },
     {"A line that is not part of a whole entry (line 6) was not read as a sale or a refund."}},
    {"LinesOutsideAnEntryOfTheSaleLog",
     [] {
         sell(kMorning);
         writeFile(kLog27, kMorning.logEntry() + "junk,\t1,\t1,\t1\r\nmore,\t1,\t1,\t1\r\n");
     },
     {"Lines that are not part of a whole entry (lines 6 and 7) were not read as sales or refunds."}},
    {"ARefundLogCutInItsSecondBlock",
     [] {
         sell(kMorning);
         sell(kNoon);
         refund(kMorning);
         const std::string log = pos::refundLogPathOf("20170927");
         refund(kNoon);
         writeFile(log, cutShort(*postest::readFile(log)));
     },
     {"The log ends in a refund-log block cut before its total line (line 6): it was not read, and its bytes are "
      "left in the log as they are.",
      "The refund file of the sale of 2017-09-27 12:00 has no entry of its number in the log."}},
    {"AReceiptThatIsAFolder",
     [] {
         sell(kMorning);
         replaceWithAFolder(pos::receiptPathOf("201709270930"));
     },
     {kNotRegular}},
    {"ARefundFileThatIsAFolder",
     [] {
         sell(kMorning);
         refund(kMorning);
         replaceWithAFolder(pos::refundFilePathOf("201709270930"));
     },
     {kNotRegular}},
};
INSTANTIATE_TEST_SUITE_P(Findings, FindingText, testing::ValuesIn(kFindingTextCases), testcommon::CaseName());

// A settlement file that is there but cannot be read is a finding, and its
// day's Settlement cell says so rather than "not settled"; a day with a log
// that cannot be read is not compared with its settlement at all.
TEST_F(Report, TheSettlementOfADayWithAFileThatCannotBeRead) {
    postest::CalendarAt at(27, 13, 0);
    sell(kMorning);
    refund(kMorning);
    std::filesystem::create_directory(pos::settlementPathOf("20170927"));
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).settled, pos::Settled::unreadable);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].files, std::vector<std::string>{pos::settlementPathOf("20170927")});
    EXPECT_EQ(r.findings[0].text, kNotRegular);
    std::filesystem::remove(pos::settlementPathOf("20170927"));
    pos::SaleList sale;
    pos::StockList stock;
    pos::createTotal(sale, stock);
    ASSERT_EQ(build().days.at(0).settled, pos::Settled::agrees);
    replaceWithAFolder(pos::refundLogPathOf("20170927"));
    EXPECT_EQ(build().days.at(0).settled, pos::Settled::unknown);
}

// Every date of the page, the days, the charts and the findings, in one form.
TEST_F(Report, ThePageWritesEveryDateOneWay) {
    sell(kNoon);
    sell(kSameMinute);
    sell(kDay100);
    std::filesystem::remove(pos::receiptPathOf("2017091000010"));
    const std::string page = pos::reportPage(build(), {"shop", "2026-03-01 14:05 KST (+0900)"});
    EXPECT_EQ(page.find("2017.09."), std::string::npos);
    for (const char* date :
         {"2017-09-27 to 2017-09-100", "<th scope=\"row\">2017-09-27</th>", "<th scope=\"row\">2017-09-100</th>",
          "sale-log entries of 2017-09-27 12:00", "sale-log entry of 2017-09-100 00:10"}) {
        EXPECT_NE(page.find(date), std::string::npos) << date;
    }
}

// ==== Beside a working terminal ====

// Holds the shop folder as a running terminal does, for as long as it lives.
class HeldShop {
public:
    HeldShop() : folder_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        EXPECT_EQ(::flock(folder_, LOCK_EX | LOCK_NB), 0);
    }
    ~HeldShop() { ::close(folder_); }
    HeldShop(const HeldShop&) = delete;
    HeldShop& operator=(const HeldShop&) = delete;

private:
    int folder_;
};

const std::string kDayLog = pos::saleLogPathOf("20170927");

int64_t lengthOf(const std::string& path) { return static_cast<int64_t>(postest::readFile(path).value_or("").size()); }

void writeIntent(pos::OperationKind kind, const std::vector<pos::IntentWrite>& writes) {
    writeFile(pos::kIntentPath, pos::intentContent(writes, kind));
}

// An operation stopped at one of its steps, its intent in place: carried out
// by a program that holds the shop, or interrupted when none does.
struct UnderWayCase {
    const char* what;
    std::function<void()> records;
    pos::OperationKind kind;
    std::string file;               // the receipt, refund file or settlement it writes (else its log)
    std::vector<Kind> interrupted;  // the findings when no program holds the shop
};

void PrintTo(const UnderWayCase& c, std::ostream* os) { *os << c.what; }

class OperationUnderWay : public Report, public testing::WithParamInterface<UnderWayCase> {};

TEST_P(OperationUnderWay, IsLeftOutOfTheCheckWhileAProgramHoldsTheShop) {
    GetParam().records();
    const HeldShop terminal;
    const pos::Report r = build();
    for (const pos::Finding& f : r.findings) ADD_FAILURE() << f.text;
    ASSERT_EQ(r.recordedMeanwhile.size(), 1u);
    EXPECT_EQ(r.recordedMeanwhile[0].kind, GetParam().kind);
    EXPECT_EQ(r.recordedMeanwhile[0].file, GetParam().file);
    EXPECT_EQ(r.entriesBeingWritten, 0) << "the operation's own entry is not one cut off";
}

TEST_P(OperationUnderWay, IsInterruptedWhenNoProgramHoldsTheShop) {
    GetParam().records();
    const pos::Report r = build();
    std::vector<Kind> kinds;
    for (const pos::Finding& f : r.findings) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, GetParam().interrupted);
    EXPECT_TRUE(r.recordedMeanwhile.empty());
}

const std::vector<UnderWayCase> kUnderWayCases = {
    {"ASaleWithItsReceiptWritten",
     [] {
         sell(kMorning);
         writeFile(pos::receiptPathOf("201709271200"), kNoon.receipt());
         writeIntent(pos::OperationKind::sale, {{pos::receiptPathOf("201709271200"), kNoon.receipt(), -1},
                                                {kDayLog, kNoon.logEntry(), lengthOf(kDayLog)},
                                                {pos::stockFilePathOf("20170927"), "fruit 100 001 99", -1}});
     },
     pos::OperationKind::sale,
     pos::receiptPathOf("201709271200"),
     {Kind::receiptWithoutEntry, Kind::intent}},
    {"ASaleWithHalfItsEntryAppended",
     [] {
         sell(kMorning);
         const int64_t length = lengthOf(kDayLog);
         writeFile(pos::receiptPathOf("201709271200"), kNoon.receipt());
         const std::string entry = kNoon.logEntry();
         writeFile(kDayLog, postest::readFile(kDayLog).value_or("") + entry.substr(0, entry.size() / 2));
         writeIntent(pos::OperationKind::sale,
                     {{pos::receiptPathOf("201709271200"), kNoon.receipt(), -1}, {kDayLog, entry, length}});
     },
     pos::OperationKind::sale,
     pos::receiptPathOf("201709271200"),
     {Kind::receiptWithoutEntry, Kind::intent}},
    {"ASaleOfAMinuteAlreadySoldWithItsEntryAppended",
     [] {
         sell(kNoon);
         const int64_t length = lengthOf(kDayLog);
         sell(kSameMinute);
         writeIntent(pos::OperationKind::sale, {{pos::receiptPathOf("201709271200"), kSameMinute.receipt(), -1},
                                                {kDayLog, kSameMinute.logEntry(), length}});
     },
     pos::OperationKind::sale,
     pos::receiptPathOf("201709271200"),
     {Kind::replacedReceipt, Kind::intent}},
    {"ASaleWhoseReceiptCouldNotBeWritten",
     [] {
         sell(kMorning);
         const int64_t length = lengthOf(kDayLog);
         writeFile(kDayLog, postest::readFile(kDayLog).value_or("") + kNoon.logEntry());
         writeIntent(pos::OperationKind::sale, {{kDayLog, kNoon.logEntry(), length}});
     },
     pos::OperationKind::sale,
     kDayLog,
     {Kind::missingReceipt, Kind::intent}},
    {"ARefundWithItsRefundFileWritten",
     [] {
         sell(kMorning);
         const pos::ReceiptTable table = postest::tableOf(kMorning.receipt());
         const std::string file = pos::refundFilePathOf("201709270930");
         writeFile(file, pos::refundFileContent(table, table.rowCount(), "2017", "09"));
         writeIntent(
             pos::OperationKind::refund,
             {{file, pos::refundFileContent(table, table.rowCount(), "2017", "09"), -1},
              {pos::refundLogPathOf("20170927"), pos::refundLogBlock(table, table.rowCount(), "2017", "09"), 0}});
     },
     pos::OperationKind::refund,
     pos::refundFilePathOf("201709270930"),
     {Kind::refundWithoutBlock, Kind::intent}},
};
INSTANTIATE_TEST_SUITE_P(Report, OperationUnderWay, testing::ValuesIn(kUnderWayCases), testcommon::CaseName());

// A settlement half appended: while a program holds the shop the day's mark is
// that of the report being written; else the half report is the last one.
TEST_F(Report, ASettlementUnderWayIsReadAsItWillStand) {
    postest::CalendarAt at(27, 13, 0);
    pos::SaleList sale;
    pos::StockList stock;
    sell(kMorning);
    pos::createTotal(sale, stock);
    const std::string path = pos::settlementPathOf("20170927");
    const std::string whole = postest::readFile(path).value_or("");
    writeFile(path, whole.substr(0, whole.size() / 2));
    writeIntent(pos::OperationKind::settlement, {{path, whole, 0}});
    {
        const HeldShop terminal;
        const pos::Report r = build();
        EXPECT_EQ(r.days.at(0).settled, pos::Settled::agrees);
        EXPECT_TRUE(r.findings.empty()) << r.findings.front().text;
        ASSERT_EQ(r.recordedMeanwhile.size(), 1u);
        EXPECT_EQ(r.recordedMeanwhile[0].kind, pos::OperationKind::settlement);
        EXPECT_EQ(r.recordedMeanwhile[0].file, path);
    }
    const pos::Report r = build();
    EXPECT_EQ(r.days.at(0).settled, pos::Settled::differs);
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].kind, Kind::intent);
}

// Operations that begin and end while the report reads (here, between a
// day's logs and its files): what they wrote since the logs were read is no
// finding, and what was wrong before still is.
struct MeanwhileCase {
    const char* what;
    std::function<void()> before;
    std::function<void()> meanwhile;
    std::vector<Kind> kinds;
    std::vector<std::string> recorded;  // the files of the operations noted
};

void PrintTo(const MeanwhileCase& c, std::ostream* os) { *os << c.what; }

class RecordedMeanwhile : public Report, public testing::WithParamInterface<MeanwhileCase> {};

TEST_P(RecordedMeanwhile, IsNoFinding) {
    GetParam().before();
    pos::ReportOptions options;
    options.afterDayRead = [](const std::string&) { GetParam().meanwhile(); };
    const pos::Report r = build(options);
    std::vector<Kind> kinds;
    for (const pos::Finding& f : r.findings) kinds.push_back(f.kind);
    EXPECT_EQ(kinds, GetParam().kinds);
    std::vector<std::string> recorded;
    for (const pos::RecordedMeanwhile& m : r.recordedMeanwhile) recorded.push_back(m.file);
    EXPECT_EQ(recorded, GetParam().recorded);
}

const Sale kEvening{{{"001", "fruit", 100, 4}}, "27", "20", "00"};

const std::vector<MeanwhileCase> kMeanwhileCases = {
    {"ASaleOfTheSameMinute", [] { sell(kNoon); }, [] { sell(kSameMinute); }, {}, {pos::receiptPathOf("201709271200")}},
    {"ASaleBesideAReceiptWithoutAnEntry",
     [] {
         sell(kMorning);
         writeFile(pos::receiptPathOf("201709271200"), kNoon.receipt());
     },
     [] { sell(kEvening); },
     {Kind::receiptWithoutEntry},
     {pos::receiptPathOf("201709272000")}},
    {"ARefundBesideARefundFileWithoutABlock",
     [] {
         sell(kMorning);
         refund(kNoon);
         std::filesystem::remove(pos::refundLogPathOf("20170927"));
     },
     [] { refund(kMorning); },
     {Kind::refundWithoutBlock},
     {pos::refundFilePathOf("201709270930")}},
};
INSTANTIATE_TEST_SUITE_P(Report, RecordedMeanwhile, testing::ValuesIn(kMeanwhileCases), testcommon::CaseName());

// Receipts are checked against the logs a day at a time, the days without a
// log too; a report keeps the first findings of a kind and counts the rest.
TEST_F(Report, ReceiptsWithoutEntriesOverSeveralDays) {
    sell(kMorning);
    sell(kNextDay);
    for (int m = 0; m < 25; ++m) {
        const std::string mm = (m < 10 ? "0" : "") + std::to_string(m);
        writeFile(pos::receiptPathOf("2017092913" + mm), "a receipt of a day without a log");
    }
    writeFile(pos::receiptPathOf("201709281200"), kNoon.receipt());
    writeFile(pos::receiptPathOf("201709271200"), kNoon.receipt());
    const pos::Report r = build();
    std::vector<std::string> files;
    for (const pos::Finding& f : r.findings) {
        EXPECT_EQ(f.kind, Kind::receiptWithoutEntry) << f.text;
        files.push_back(f.files.at(0));
    }
    ASSERT_EQ(files.size(), pos::kFindingsKept);
    EXPECT_EQ(files[0], pos::receiptPathOf("201709271200"));
    EXPECT_EQ(files[1], pos::receiptPathOf("201709281200"));
    EXPECT_EQ(files[2], pos::receiptPathOf("201709291300"));
    EXPECT_EQ(files.back(), pos::receiptPathOf("201709291317"));
    EXPECT_EQ(r.findings[1].files.at(1), pos::saleLogPathOf("20170928"));
    EXPECT_EQ(r.findingsNotKept, (std::map<Kind, int64_t>{{Kind::receiptWithoutEntry, 7}}));
}

// The replaced receipt's finding says plainly what happened and names both files.
TEST_F(Report, AReplacedReceiptIsExplained) {
    sell(kNoon);
    sell(kSameMinute);
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_NE(r.findings[0].text.find("numbered by the minute"), std::string::npos) << r.findings[0].text;
    EXPECT_NE(r.findings[0].text.find("2 sale-log entries of 2017-09-27 12:00 (lines 1 and 5)"), std::string::npos)
        << r.findings[0].text;
    EXPECT_EQ(r.findings[0].files,
              (std::vector<std::string>{pos::saleLogPathOf("20170927"), pos::receiptPathOf("201709271200")}));
}

// The intent may hold a settlement as well as a sale or a refund; its note says so.
TEST_F(Report, TheIntentsNoteNamesEveryOperationItMayHold) {
    writeFile(pos::kIntentPath, "x");
    const pos::Report r = build();
    ASSERT_EQ(r.findings.size(), 1u);
    EXPECT_EQ(r.findings[0].text,
              "An interrupted sale, refund or settlement is recorded; the next start of the terminal completes it.");
}

// ==== A sale's two records compared ====

// A log's bytes with LF alone at each line end, as another tool may leave them.
std::string lfOnly(std::string bytes) {
    std::erase(bytes, '\r');
    return bytes;
}

// The first whole entry of a log's bytes, as LogEntries reads it.
pos::LogEntry entryOf(const std::string& logBytes) {
    const std::size_t markerEnd = logBytes.find('\n') + 1;
    pos::LogEntry entry;
    entry.marker = logBytes.substr(0, markerEnd);
    entry.body = logBytes.substr(markerEnd);
    return entry;
}

const std::vector<Sale> kSales = {kMorning, kNoon,   kNextDay,
                                  kDay32,   kDay100, Sale{{{"9", "\xC6\xC7", -5, 3}}, "01", "00", "00"}};

// The sale-log entry and the receipt the writers wrote for one sale read
// back as one sale, whichever of them has lost its CRs.
TEST(RecordedSale, TheReceiptAndTheLogEntryOfASaleAreOneSale) {
    for (const Sale& sale : kSales) {
        const pos::RecordedSale ofEntry = pos::saleOfEntry(entryOf(sale.logEntry()));
        EXPECT_EQ(ofEntry.number, sale.number());
        EXPECT_EQ(pos::receiptNumberOf(entryOf(sale.logEntry()).marker), sale.number());
        EXPECT_EQ(ofEntry.items.size(), sale.lines.size());
        EXPECT_EQ(pos::saleOfReceipt(postest::tableOf(sale.receipt())), ofEntry) << sale.number();
        EXPECT_EQ(pos::saleOfReceipt(postest::tableOf(lfOnly(sale.receipt()))), ofEntry) << sale.number();
        EXPECT_EQ(pos::saleOfEntry(entryOf(lfOnly(sale.logEntry()))), ofEntry) << sale.number();
    }
}

// A receipt that differs from the morning's entry in anything the sale is.
struct OtherSaleCase {
    const char* what;
    std::string receipt;
};

void PrintTo(const OtherSaleCase& c, std::ostream* os) { *os << c.what; }

class OtherSale : public testing::TestWithParam<OtherSaleCase> {};

TEST_P(OtherSale, IsNotTheEntrysSale) {
    EXPECT_NE(pos::saleOfReceipt(postest::tableOf(GetParam().receipt)), pos::saleOfEntry(entryOf(kMorning.logEntry())));
    EXPECT_NE(pos::saleOfReceipt(postest::tableOf(lfOnly(GetParam().receipt))),
              pos::saleOfEntry(entryOf(lfOnly(kMorning.logEntry()))));
}

std::string withTotal(std::string receipt, const std::string& total) {
    return receipt.substr(0, receipt.rfind(' ') + 1) + total;
}

const std::vector<OtherSaleCase> kOtherSales = {
    {"AnotherMinute", Sale{kMorning.lines, "27", "09", "31"}.receipt()},
    {"AnotherDay", Sale{kMorning.lines, "28", "09", "30"}.receipt()},
    {"AnotherQuantity", Sale{{{"001", "fruit", 100, 3}, {"010", "beer", 150, 1}}, "27", "09", "30"}.receipt()},
    {"AnotherPrice", Sale{{{"001", "fruit", 110, 2}, {"010", "beer", 150, 1}}, "27", "09", "30"}.receipt()},
    {"AnotherName", Sale{{{"001", "fruits", 100, 2}, {"010", "beer", 150, 1}}, "27", "09", "30"}.receipt()},
    {"AnItemLess", Sale{{{"001", "fruit", 100, 2}}, "27", "09", "30"}.receipt()},
    {"AnItemMore",
     Sale{{{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}, {"003", "milk", 90, 1}}, "27", "09", "30"}.receipt()},
    {"AnotherTotal", withTotal(kMorning.receipt(), "351")},
};
INSTANTIATE_TEST_SUITE_P(RecordedSale, OtherSale, testing::ValuesIn(kOtherSales), testcommon::CaseName());

TEST(RecordedSale, MarkersThatNameNoReceipt) {
    const std::string label(pos::text::receiptNumberLabel);
    for (const std::string& marker : {label + "2017.09.27.10\r\n", label + "2017.09.27.10.3\r\n",
                                      label + "2017.09.27.10.3x\r\n", label + "2017.09.7.10.30\r\n",
                                      label + "2017.09.027.10.30\r\n", std::string(pos::text::receiptWord) + "\r\n"}) {
        EXPECT_EQ(pos::receiptNumberOf(marker), "") << marker;
        EXPECT_EQ(pos::saleOfEntry(entryOf(marker + "x\r\n")).number, "") << marker;
    }
}

}  // namespace
