// posreport end to end: a scripted shop day through posterm, then the page's
// and the CSV's numbers against what the logs hold; the records check over
// that day; hostile records; its command line; and a run beside a working
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "intent.h"
#include "shopday.h"
#include "texts.h"

namespace {

using e2e::posreport;
namespace text = pos::text;

// Leaves out the line end, so it can be compared with a line from linesOf, which drops it;
// whole-file comparisons add "\r\n" themselves.
const std::string kCsvHeader = "day,sales,items sold,revenue,refunds,refunded,net,settlement";

// A day's figures as the logs hold them, counted here by the logs' own
// layout, independently of the program.
struct Figures {
    // The zeros matter: figuresOfTheLogs creates a day through the map's operator[] and adds to it
    // at once. The defaulted comparison lets a test check all five figures in one step.
    int64_t sales = 0, items = 0, revenue = 0, refunds = 0, refunded = 0;
    bool operator==(const Figures&) const = default;
};

void PrintTo(const Figures& f, std::ostream* os) {
    *os << "{sales " << f.sales << ", items " << f.items << ", revenue " << f.revenue << ", refunds " << f.refunds
        << ", refunded " << f.refunded << "}";
}

// Splits at "\r\n". A line end at the very end adds no empty line, so "a\r\nb\r\n" and "a\r\nb"
// both give two lines. An unfinished last line is kept, and empty input gives no lines.
std::vector<std::string> linesOf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const std::size_t end = bytes.find("\r\n", at);
        lines.push_back(bytes.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 2;
    }
    return lines;
}

// "2017-09-27" -> figures, from every log of the shop.
std::map<std::string, Figures> figuresOfTheLogs(const e2e::Shop& shop) {
    // Sorted as text, which is the order of the days as long as each has two digits. "2017-09-100"
    // would come before "2017-09-27", so the tests of a long run spell out their rows instead.
    std::map<std::string, Figures> days;
    const auto dateOf = [](const pos::RecordKind& kind, const std::string& name) {
        // The stamp in the file's name gives the date: "20170927" is cut into "2017", "09" and
        // "27" and joined with dashes, as the page and the CSV write it.
        const std::string stamp(pos::recordStamp(kind, name).value_or(""));
        return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2);
    };
    for (const std::string& name : shop.list(pos::kSaleLogRecord.folder)) {
        // Creates the day even if its log holds no entry, so an empty log still counts as a day in
        // the comparison.
        Figures& f = days[dateOf(pos::kSaleLogRecord, name)];
        for (const std::string& line : linesOf(shop.read(testcommon::inFolder(pos::kSaleLogRecord.folder) + name))) {
            if (line.starts_with(text::receiptNumberLabel)) {
                ++f.sales;
            } else if (line.starts_with(text::totalLabel)) {
                // stoll skips blanks before the number and stops at the first character that is no
                // digit, so neither padding nor text after the amount has to be cut off.
                f.revenue += std::stoll(line.substr(text::totalLabel.size()));
            } else if (const std::size_t tab = line.find(",\t"); tab != std::string::npos) {
                // An item line has its fields parted by a comma and a tab, and the quantity is the
                // third. The search starts two characters after the first separator, and the added
                // 2 steps over the second one.
                const std::size_t quantity = line.find(",\t", tab + 2) + 2;
                f.items += std::stoll(line.substr(quantity));
            }
        }
    }
    // Refunds go into the same map, so a day with refunds and no sale gets a row too, its sales
    // figures left at zero.
    for (const std::string& name : shop.list(pos::kRefundLogRecord.folder)) {
        Figures& f = days[dateOf(pos::kRefundLogRecord, name)];
        for (const std::string& line : linesOf(shop.read(testcommon::inFolder(pos::kRefundLogRecord.folder) + name))) {
            if (line.starts_with(text::receiptNumberLabel)) ++f.refunds;
            if (line.starts_with(text::refundLogTotalLabel)) {
                f.refunded += std::stoll(line.substr(text::refundLogTotalLabel.size()));
            }
        }
    }
    return days;
}

// Takes a copy so that it can drop the thousands separators: the page's "1,200" becomes 1200.
// Without that, stoll would stop at the comma and return 1.
int64_t number(std::string cell) {
    std::erase(cell, ',');
    return std::stoll(cell);
}

// The days table read back from the page: each row's header cell and its
// cells' texts.
std::map<std::string, std::vector<std::string>> daysTableOf(const std::string& page) {
    std::map<std::string, std::vector<std::string>> rows;
    const std::size_t table = page.find("<table id=\"days\">");
    const std::size_t end = page.find("</table>", table);
    // Hits past the table's end stop the loop, so row headers of later tables are not taken in.
    // Without the days table both positions are npos and the map stays empty.
    for (std::size_t at = page.find("<th scope=\"row\">", table); at < end; at = page.find("<th scope=\"row\">", at)) {
        // Sixteen is the length of the row header's opening tag. Stepping over it also makes the
        // next search start behind this row's header.
        at += 16;
        const std::string day = page.substr(at, page.find("</th>", at) - at);
        std::vector<std::string> cells;
        const std::size_t rowEnd = page.find("</tr>", at);
        // The search leaves out the closing bracket, so cells with a class attribute are found as
        // well. The text then starts after the next ">", and a hit beyond this row's end stops the
        // loop.
        for (std::size_t c = page.find("<td", at); c < rowEnd; c = page.find("<td", c)) {
            c = page.find('>', c) + 1;
            cells.push_back(page.substr(c, page.find("</td>", c) - c));
        }
        rows[day] = cells;
    }
    return rows;
}

// All tests here share one shop and one scripted day, which is run once for the suite. They may
// write a report into the shop but must leave its records alone, or later tests would compare
// against a different day.
class ReportOverAShopDay : public testing::Test {
protected:
    static void SetUpTestSuite() {
        shop_ = new e2e::Shop;
        // The result is kept instead of asserted here, so that SetUp can fail each test with a
        // clear message. A fatal failure in SetUp keeps the test's body from running.
        ranDay_ = e2e::runShopDay(*shop_);
    }
    static void TearDownTestSuite() {
        delete shop_;
        shop_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ranDay_) << "the scripted day did not go through"; }

    // Runs in the shared shop, so an output path is relative to it, and without -o the page is
    // found there as "report.html".
    static e2e::RunResult report(std::vector<std::string> args) {
        e2e::RunOptions options;
        options.args = std::move(args);
        return shop_->run(posreport(), "", options);
    }

    static e2e::Shop* shop_;
    static bool ranDay_;
};

e2e::Shop* ReportOverAShopDay::shop_ = nullptr;
bool ReportOverAShopDay::ranDay_ = false;

TEST_F(ReportOverAShopDay, ThePagesDaysAreWhatTheLogsHold) {
    const e2e::RunResult r = report({});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const std::string page = shop_->read("report.html");
    const std::map<std::string, Figures> logs = figuresOfTheLogs(*shop_);
    // At least two days are needed for the total row to show that it adds up days and does not
    // just repeat one.
    ASSERT_GE(logs.size(), 2u);
    const std::map<std::string, std::vector<std::string>> table = daysTableOf(page);
    Figures sum;
    for (const auto& [day, f] : logs) {
        ASSERT_TRUE(table.contains(day)) << day;
        const std::vector<std::string>& cells = table.at(day);
        // Seven cells follow the day: the five figures, the net and the settlement. The size is
        // asserted because the lines below index up to cells[5], and the last check reads cell 6.
        ASSERT_EQ(cells.size(), 7u) << day;
        EXPECT_EQ((Figures{number(cells[0]), number(cells[1]), number(cells[2]), number(cells[3]), number(cells[4])}),
                  f)
            << day;
        // The net has no field in Figures, as the logs do not hold it. It is worked out as revenue
        // less refunds.
        EXPECT_EQ(number(cells[5]), f.revenue - f.refunded) << day;
        sum.sales += f.sales;
        sum.items += f.items;
        sum.revenue += f.revenue;
        sum.refunds += f.refunds;
        sum.refunded += f.refunded;
    }
    ASSERT_TRUE(table.contains("Total"));
    const std::vector<std::string>& total = table.at("Total");
    EXPECT_EQ((Figures{number(total[0]), number(total[1]), number(total[2]), number(total[3]), number(total[4])}), sum);
    // Day 27: sold 1250, 1300, 1200 (unless the fast clock had moved on) and
    // 2650; settled before its last sale.
    EXPECT_EQ(table.at("2017-09-27")[6], "sales after the last settlement");
}

TEST_F(ReportOverAShopDay, TheCsvIsTheDaysTable) {
    const e2e::RunResult r = report({"--csv", "-o", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> rows = linesOf(r.out);
    const std::map<std::string, Figures> logs = figuresOfTheLogs(*shop_);
    // Asserted rather than expected: the loop below indexes rows by the number of days, and a
    // shorter CSV would be read past its end.
    ASSERT_EQ(rows.size(), logs.size() + 2) << r.out;  // the header, the days, the total
    EXPECT_EQ(rows.front(), kCsvHeader);
    std::size_t i = 1;
    for (const auto& [day, f] : logs) {
        // The closing comma belongs to the prefix. Without it a net of 100 would also match a row
        // that says 1000. The settlement cell after it is left open here.
        const std::string prefix = day + "," + std::to_string(f.sales) + "," + std::to_string(f.items) + "," +
                                   std::to_string(f.revenue) + "," + std::to_string(f.refunds) + "," +
                                   std::to_string(f.refunded) + "," + std::to_string(f.revenue - f.refunded) + ",";
        EXPECT_TRUE(rows[i].starts_with(prefix)) << rows[i] << " against " << prefix;
        ++i;
    }
    // Keeps the first day's row up to its last comma and puts the expected settlement behind it,
    // so the two sides are equal exactly when the last cell is that text.
    EXPECT_EQ(rows[1], rows[1].substr(0, rows[1].rfind(',') + 1) + "sales after the last settlement");
    // The loop leaves i one past the last day, which is the total's row.
    EXPECT_TRUE(rows[i].starts_with("total,"));
}

TEST_F(ReportOverAShopDay, TheRecordsCheckNamesTheReplacedReceipt) {
    const e2e::RunResult r = report({"-o", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& page = r.out;
    // Three sales of 00:10 on day 27 (two in the morning, one in the evening).
    EXPECT_NE(page.find("The 3 sale-log entries of 2017-09-27 00:10"), std::string::npos);
    EXPECT_NE(page.find("receipts are numbered by the minute"), std::string::npos);
    EXPECT_NE(page.find("<code>" + pos::receiptPathOf("201709270010") + "</code>"), std::string::npos);
    EXPECT_EQ(page.find("The records agree."), std::string::npos);
    // The one finding: nothing else is wrong with the day's records.
    const std::size_t list = page.find("<ul class=\"findings\">");
    ASSERT_NE(list, std::string::npos);
    const std::string findings = page.substr(list, page.find("</ul>", list) - list);
    std::size_t items = 0;
    for (std::size_t at = findings.find("<li>"); at != std::string::npos; at = findings.find("<li>", at + 1)) ++items;
    EXPECT_EQ(items, 1u) << findings;
    // Korean names from CP949, the low stock marked.
    EXPECT_NE(page.find("\xEB\x9D\xBC\xEB\xA9\xB4"), std::string::npos);  // 라면
    // One string from the name to the mark, so the cells must stand in this order in one row: the
    // price 1,200 with its separator, the stock of 9 and the mark for low stock.
    EXPECT_NE(page.find("\xEC\x9A\xB0\xEC\x9C\xA0</th><td>030</td><td class=\"n\">1,200</td><td class=\"n\">9</td>"
                        "<td class=\"mark\">low</td>"),
              std::string::npos);  // 우유: the one sold was refunded
}

TEST_F(ReportOverAShopDay, APeriodOfOneDay) {
    // The period includes both its ends, so the same date twice selects that one day, and the CSV
    // has the header, the day and the total.
    const e2e::RunResult r = report({"--from", "20170927", "--to", "20170927", "--csv", "-o", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::vector<std::string> rows = linesOf(r.out);
    ASSERT_EQ(rows.size(), 3u) << r.out;
    EXPECT_TRUE(rows[1].starts_with("2017-09-27,")) << rows[1];
}

// ==== Hostile records ====

TEST(ReportOfHostileRecords, EscapesThemAndNotesTheCutEntry) {
    e2e::Shop shop;
    // Names with markup, with a quote and an ampersand, with a leading equals sign, and with bytes
    // that are no text. The stock of -3 is there for the "oversold" mark checked below.
    shop.write(pos::stockFilePathOf("20170927"),
               "<script> 100 001 5\r\n\"& 10 002 -3\r\n=cmd 1 003 50\r\nbad\xFF\x80 1 004 7");
    const std::string sale = e2e::saleLogEntry({{"<script>", 100, 2}, {"=cmd", 1, 1}}, "27", "00", "10");
    const std::string cut = e2e::saleLogEntry({{"\"&", 10, 1}}, "27", "00", "11");
    // The second entry loses its last five bytes, so its total line is unfinished. The first entry
    // must still count in full, with the matching receipt written below.
    shop.write(pos::saleLogPathOf("20170927"), sale + cut.substr(0, cut.size() - 5));
    shop.write(pos::receiptPathOf("201709270010"),
               e2e::receiptFile({{"<script>", 100, 2}, {"=cmd", 1, 1}}, "27", "00", "10"));
    e2e::RunOptions options;
    options.args = {"-o", "-"};
    const e2e::RunResult r = shop.run(posreport(), "", options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The page may contain no script tag at all, its own included, so one unescaped name anywhere
    // in it fails the test.
    EXPECT_EQ(r.out.find("<script"), std::string::npos);
    EXPECT_NE(r.out.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(r.out.find("&quot;&amp;"), std::string::npos);
    // Bytes that cannot be decoded are shown as backslash, x and two hex digits, which keeps the
    // damaged name recognisable instead of dropping it.
    EXPECT_NE(r.out.find("bad\\xFF\\x80"), std::string::npos);
    EXPECT_NE(r.out.find("1 log entry had no total line yet (still being written, or cut off) and was left out"),
              std::string::npos);
    EXPECT_NE(r.out.find("oversold"), std::string::npos);
    const std::map<std::string, std::vector<std::string>> table = daysTableOf(r.out);
    ASSERT_TRUE(table.contains("2017-09-27"));
    // Just the complete sale is counted: 2 at 100 and 1 at 1 make 201. The cut sale's 10 would
    // have made it 211, and the sales 2.
    EXPECT_EQ(table.at("2017-09-27")[0], "1");
    EXPECT_EQ(table.at("2017-09-27")[2], "201");
    options.args = {"--csv", "-o", "-"};
    const e2e::RunResult csv = shop.run(posreport(), "", options);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    EXPECT_EQ(csv.out, kCsvHeader +
                           "\r\n"
                           "2017-09-27,1,3,201,0,0,201,not settled\r\n"
                           "total,1,3,201,0,0,201,\r\n");
}

// ==== Files that cannot be read ====

// The findings of a page, one text each.
std::vector<std::string> findingsOf(const std::string& page) {
    std::vector<std::string> found;
    const std::size_t list = page.find("<ul class=\"findings\">");
    // A page whose records agree need not have the list, and it gives an empty vector. That lets a
    // comparison with the expected findings fail normally.
    if (list == std::string::npos) return found;
    const std::size_t end = page.find("</ul>", list);
    for (std::size_t at = page.find("<li>", list); at < end; at = page.find("<li>", at)) {
        // Four is the length of "<li>". The text is taken with its inner markup, so the expected
        // finding has to spell out the span and code tags.
        at += 4;
        found.push_back(page.substr(at, page.find("</li>", at) - at));
    }
    return found;
}

// A shop day on the frozen clock whose records agree: a sale, its refund
// and the settlement after both.
void sellRefundAndSettle(const e2e::Shop& shop) {
    shop.write(e2e::kTimeFile, "T");
    shop.write(e2e::kStockFile, e2e::defaultStockFile());
    // The refund names its receipt by number, 201709270010, in input prepared beforehand. That
    // works because the frozen clock puts the sale at 00:10 of day 27.
    const e2e::RunResult day =
        shop.run(e2e::posterm(), "1\n1\n001\n3\n100\n1\n4\n201709270010\n1\n7\n", e2e::onClock(e2e::Clock::frozen));
    // A fatal assertion in a helper leaves just the helper. The caller goes on, and its own check
    // that the records agree then stops it.
    ASSERT_EQ(day.exitCode, 0) << day.err;
}

struct UnreadableCase {
    const char* what;
    std::string path;
    std::string settlement;  // the day's Settlement cell
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.what; }

class UnreadableRecord : public testing::TestWithParam<UnreadableCase> {};

// A record that posreport's user may not read (mode 0000, owned by root) is
// one finding that says so and why, and nothing else is said of it: not
// missing, nor the files it would name without their entries. Needs root to
// run posreport as another user.
TEST_P(UnreadableRecord, IsOneFindingWithTheReason) {
    e2e::Shop shop;
    sellRefundAndSettle(shop);
    e2e::RunOptions options;
    options.args = {"-o", "-"};
    // The baseline, taken before anything is made unreadable: the records agree, so the finding
    // expected later can come only from the changed mode.
    const e2e::RunResult whole = shop.run(posreport(), "", options);
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    ASSERT_NE(whole.out.find("The records agree."), std::string::npos) << whole.out;
    // An empty answer means that the shop was handed over and the other user can be used.
    // Otherwise the text says why not, and the test is skipped rather than failed.
    if (const std::string refused = e2e::handToNobody(shop, posreport()); !refused.empty()) {
        GTEST_SKIP() << refused << ": skipped";
    }
    ASSERT_TRUE(shop.exists(GetParam().path));
    // Mode 0 does not stop root from reading, which is why the report below is run through setpriv
    // as another user.
    ASSERT_EQ(::chmod(shop.path(GetParam().path).c_str(), 0), 0);

    const e2e::RunResult r = shop.run(e2e::kSetpriv, "", e2e::asNobody({posreport(), "-o", "-"}));
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole list is compared, so a second finding about the same record, such as one calling
    // it missing, fails the test as well.
    EXPECT_EQ(findingsOf(r.out),
              std::vector<std::string>{"The file could not be read: Permission denied. <span class=\"files\">(<code>" +
                                       GetParam().path + "</code>)</span>"});
    const std::map<std::string, std::vector<std::string>> table = daysTableOf(r.out);
    ASSERT_TRUE(table.contains("2017-09-27")) << r.out;
    EXPECT_EQ(table.at("2017-09-27")[6], GetParam().settlement);
}

const std::string kAgrees = "agrees with the logs";
const std::string kNotCompared = "not compared: a log could not be read";

// The settlement is compared with the two logs. If either cannot be read there is no comparison,
// and if the settlement cannot be read the cell says that. Receipts, refund files and stock files
// take no part, so the day still agrees.
const std::vector<UnreadableCase> kUnreadableCases = {
    {"Receipt", pos::receiptPathOf("201709270010"), kAgrees},
    {"RefundFile", pos::refundFilePathOf("201709270010"), kAgrees},
    {"SaleLog", pos::saleLogPathOf("20170927"), kNotCompared},
    {"RefundLog", pos::refundLogPathOf("20170927"), kNotCompared},
    {"Settlement", pos::settlementPathOf("20170927"), "could not be read"},
    {"StockFile", pos::stockFilePathOf("20170927"), kAgrees},
};
INSTANTIATE_TEST_SUITE_P(ReportOf, UnreadableRecord, testing::ValuesIn(kUnreadableCases), testcommon::CaseName());

// ==== The page's heading ====

// The page says when it was made in the machine's local time and names the
// zone, the date written as the page writes the days.
TEST(ReportHeading, GivesTheLocalTimeWithItsZone) {
    e2e::Shop shop;
    shop.write(e2e::kSaleLog, e2e::saleLogEntry(e2e::kFruit, "27", "00", "10"));
    // In a POSIX TZ value the sign counts westward, so "KST-9" is nine hours east of UTC and is
    // shown as +0900. The frozen clock reads midnight in both zones, so just the zone's name and
    // offset differ.
    for (const auto& [zone, made] : {std::pair<std::string, std::string>{"KST-9", "2020-01-01 00:00 KST (+0900)"},
                                     {"UTC0", "2020-01-01 00:00 UTC (+0000)"}}) {
        e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
        options.args = {"-o", "-"};
        options.env = {"TZ=" + zone};
        const e2e::RunResult r = shop.run(posreport(), "", options);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The shop has one log, so the period's two ends are the same day. The day comes from the
        // log, while the time made comes from the clock.
        EXPECT_NE(r.out.find("; 2017-09-27 to 2017-09-27; made " + made + ".</p>"), std::string::npos)
            << zone << ": " << r.out.substr(0, r.out.find("<main>"));
    }
}

// ==== Days from 32 and from 100 on ====

// A till left on through a day's trading reaches day 32 and, after about five
// hours, day 100, whose stamps have a digit more. A sale at 10:00 of days 27,
// 32, 99 and 100 as the terminal records it, and the stock files of days 99
// and 100.
void writeALongRun(const e2e::Shop& shop) {
    const std::vector<std::pair<std::string, std::vector<e2e::Line>>> sales = {{"27", {{"fruit", 100, 1}}},
                                                                               {"32", {{"beer", 150, 2}}},
                                                                               {"99", {{"fruit", 100, 3}}},
                                                                               {"100", {{"beer", 150, 1}}}};
    // The day is added to the month as it stands, so day 100 gives the stamp "201709100" and the
    // receipt number "2017091001000", each one digit longer than for day 27. Every sale gets its
    // receipt, so that the records agree.
    for (const auto& [dd, lines] : sales) {
        shop.write(pos::saleLogPathOf("201709" + dd), e2e::saleLogEntry(lines, dd, "10", "00"));
        shop.write(pos::receiptPathOf("201709" + dd + "1000"), e2e::receiptFile(lines, dd, "10", "00"));
    }
    // The figures fit a start of 100 each: fruit sells 1 and 3 and stands at 96; beer sells 2 for
    // 98, then 1 more for 97 on day 100. Milk is listed on day 100 alone, so its presence tells
    // which file was used.
    shop.write(pos::stockFilePathOf("20170999"), e2e::stockFile({{"fruit", 100, "001", 96}, {"beer", 150, "010", 98}}));
    shop.write(pos::stockFilePathOf("201709100"),
               e2e::stockFile({{"fruit", 100, "001", 96}, {"beer", 150, "010", 97}, {"milk", 90, "003", 5}}));
}

e2e::RunResult reportOf(const e2e::Shop& shop, std::vector<std::string> args) {
    e2e::RunOptions options;
    options.args = std::move(args);
    return shop.run(posreport(), "", options);
}

TEST(ReportOfALongRun, ListsEveryDayInTheOrderOfItsNumber) {
    e2e::Shop shop;
    writeALongRun(shop);
    const e2e::RunResult csv = reportOf(shop, {"--csv", "-o", "-"});
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    // The rows must follow the day's number; sorted as text, day 100 would come first. The total
    // adds 1 + 2 + 3 + 1 = 7 items and 100 + 300 + 300 + 150 = 850.
    EXPECT_EQ(csv.out, kCsvHeader +
                           "\r\n"
                           "2017-09-27,1,1,100,0,0,100,not settled\r\n"
                           "2017-09-32,1,2,300,0,0,300,not settled\r\n"
                           "2017-09-99,1,3,300,0,0,300,not settled\r\n"
                           "2017-09-100,1,1,150,0,0,150,not settled\r\n"
                           "total,4,7,850,0,0,850,\r\n");

    const e2e::RunResult r = reportOf(shop, {"-o", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string& page = r.out;
    const std::size_t table = page.find("<table id=\"days\">");
    ASSERT_NE(table, std::string::npos);
    std::size_t previous = table;
    for (const char* day : {"2017-09-27", "2017-09-32", "2017-09-99", "2017-09-100"}) {
        // Each search starts at the table again and not at the previous row, so a misplaced day is
        // found and reported as out of order instead of as missing.
        const std::size_t row = page.find("<th scope=\"row\">" + std::string(day) + "</th>", table);
        ASSERT_NE(row, std::string::npos) << day;
        EXPECT_GT(row, previous) << day << " is out of order";
        previous = row;
    }
    EXPECT_NE(page.find("2017-09-27 to 2017-09-100"), std::string::npos);
    EXPECT_NE(page.find("<code>" + pos::stockFilePathOf("201709100") + "</code>"), std::string::npos);
    EXPECT_NE(page.find("<li>milk</li>"), std::string::npos);  // only day 100's stock file lists it
    EXPECT_NE(page.find("The records agree."), std::string::npos);
}

struct LongRunPeriod {
    std::string name;
    std::vector<std::string> args;
    std::vector<std::string> days;  // the CSV's rows
    std::string stockFile;          // the newest of the period
};

void PrintTo(const LongRunPeriod& c, std::ostream* os) { *os << c.name; }

class ReportOfALongRunPeriod : public testing::TestWithParam<LongRunPeriod> {};

TEST_P(ReportOfALongRunPeriod, TakesTheDaysBetweenByTheirNumbers) {
    e2e::Shop shop;
    writeALongRun(shop);
    std::vector<std::string> args = GetParam().args;
    // The period comes first and the output options follow it. The second run starts from the
    // case's own arguments again, because it wants the page and no --csv.
    args.insert(args.end(), {"--csv", "-o", "-"});
    const e2e::RunResult csv = reportOf(shop, args);
    ASSERT_EQ(csv.exitCode, 0) << csv.err;
    std::vector<std::string> days;
    // Only the first cell of each row is kept. That includes the header's "day" and the last row's
    // "total", so the expected days get both added around them.
    for (const std::string& row : linesOf(csv.out)) days.push_back(row.substr(0, row.find(',')));
    std::vector<std::string> expected = GetParam().days;
    expected.insert(expected.begin(), "day");
    expected.push_back("total");
    EXPECT_EQ(days, expected);

    args = GetParam().args;
    args.insert(args.end(), {"-o", "-"});
    const e2e::RunResult page = reportOf(shop, args);
    ASSERT_EQ(page.exitCode, 0) << page.err;
    // The CSV does not name the stock file, so a second run makes the page, which must show the
    // newest one within the period.
    EXPECT_NE(page.out.find("<code>" + GetParam().stockFile + "</code>"), std::string::npos);
}

// Compared as text, "201709100" is less than "20170932", so a period from day 32 would lose day
// 100. With --to day 99, the stock file of day 100 lies outside and the one of day 99 is expected.
INSTANTIATE_TEST_SUITE_P(
    Report, ReportOfALongRunPeriod,
    testing::ValuesIn(std::vector<LongRunPeriod>{
        {"From32",
         {"--from", "20170932"},
         {"2017-09-32", "2017-09-99", "2017-09-100"},
         pos::stockFilePathOf("201709100")},
        {"From100", {"--from", "201709100"}, {"2017-09-100"}, pos::stockFilePathOf("201709100")},
        {"To99", {"--to", "20170999"}, {"2017-09-27", "2017-09-32", "2017-09-99"}, pos::stockFilePathOf("20170999")},
        {"From32To100",
         {"--from", "20170932", "--to", "201709100"},
         {"2017-09-32", "2017-09-99", "2017-09-100"},
         pos::stockFilePathOf("201709100")},
    }),
    testcommon::CaseName());

// ==== The command line ====

struct ArgCase {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string err;  // the start of its one line
};

void PrintTo(const ArgCase& c, std::ostream* os) { *os << c.name; }

class ReportArguments : public testing::TestWithParam<ArgCase> {};

TEST_P(ReportArguments, AreRefusedWithOneLine) {
    e2e::Shop shop;
    // A folder without the record folders, for the case that it is no shop. The file written next
    // serves the case where SHOP is no folder at all.
    std::filesystem::create_directory(shop.path("notashop"));
    shop.write(pos::timeFilePath(), "T");
    e2e::RunOptions options;
    options.args = GetParam().args;
    const e2e::RunResult r = shop.run(posreport(), "", options);
    EXPECT_EQ(r.exitCode, GetParam().status);
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(r.err.starts_with("posreport: " + GetParam().err)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // A refused command must not leave a page under the default name, which most of these cases
    // would otherwise have written.
    EXPECT_FALSE(shop.exists("report.html"));
}

// Status 2 stands for a command line that is wrong in itself, and 1 for a shop that cannot be
// used. Days above 31 are valid dates here, but day 00, month 13 and a three-digit day with a
// leading zero such as "032" are not.
std::vector<ArgCase> argCases() {
    return {
        {"AnUnknownOption", {"--frm", "20170927"}, 2, "unknown option \"--frm\""},
        {"ABadDate", {"--from", "2017-09-27"}, 2, "--from wants a date YYYYMMDD, not \"2017-09-27\""},
        {"ADayThatIsNot", {"--to", "20170900"}, 2, "--to wants a date YYYYMMDD"},
        {"ADayWithALeadingZero", {"--to", "201709032"}, 2, "--to wants a date YYYYMMDD, not \"201709032\""},
        {"AMonthThatIsNot", {"--from", "20171301"}, 2, "--from wants a date YYYYMMDD"},
        {"ADateMissing", {"--from"}, 2, "--from wants a date"},
        {"ABackwardPeriod", {"--from", "20170928", "--to", "20170927"}, 2, "--from 20170928 is after --to 20170927"},
        {"ABackwardPeriodOfDay100",
         {"--from", "201709100", "--to", "20170932"},
         2,
         "--from 201709100 is after --to 20170932"},
        {"ABadLow", {"--low", "ten"}, 2, "--low wants a whole number, not \"ten\""},
        {"TwoShops", {".", "."}, 2, "unexpected argument \".\""},
        {"HelpWithMore", {"--help", "."}, 2, "--help stands alone"},
        {"OutputIntoARecordFolder",
         {"-o", testcommon::inFolder(pos::kSaleFolder) + "report.html"},
         2,
         "will not write into a record folder"},
        {"AMissingShop", {"nowhere"}, 1, "nowhere: no such folder"},
        {"NotAShop", {"notashop"}, 1, "notashop is not a shop folder"},
        {"AFileForAShop", {pos::timeFilePath()}, 1, pos::timeFilePath() + " is not a folder"},
    };
}
INSTANTIATE_TEST_SUITE_P(Report, ReportArguments, testing::ValuesIn(argCases()), testcommon::CaseName());

TEST(ReportCommandLine, HelpAndVersion) {
    e2e::Shop shop;
    e2e::RunOptions options;
    options.args = {"--version"};
    const e2e::RunResult version = shop.run(posreport(), "", options);
    EXPECT_EQ(version.exitCode, 0);
    // POSTERM_VERSION is a macro that expands to a string literal, and the compiler joins it with
    // its neighbours. The output must be this one line and nothing more.
    EXPECT_EQ(version.out, "posreport " POSTERM_VERSION "\n");
    options.args = {"--help"};
    const e2e::RunResult help = shop.run(posreport(), "", options);
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(
        help.out.starts_with("Usage: posreport [--from YYYYMMDD] [--to YYYYMMDD] [--low N] [--csv] [-o FILE] [SHOP]\n"))
        << help.out;
    EXPECT_NE(help.out.find("  -o FILE "), std::string::npos);
    EXPECT_EQ(help.err, "");
}

// The shop folder given, the page written to the current folder (or where
// -o says), the CSV to report.csv; an empty shop gives a page all the same.
TEST(ReportCommandLine, WhereItReadsAndWrites) {
    e2e::Shop shop;
    // The second shop serves as the current folder, which separates where the report reads from
    // where it writes: the page must appear here and not in the shop that was named.
    e2e::Shop elsewhere;
    e2e::RunOptions options;
    options.args = {shop.root()};
    ASSERT_EQ(elsewhere.run(posreport(), "", options).exitCode, 0);
    EXPECT_TRUE(elsewhere.read("report.html").find("No sale log or refund log in the period.") != std::string::npos);
    EXPECT_FALSE(shop.exists("report.html"));
    options.args = {"--csv"};
    ASSERT_EQ(shop.run(posreport(), "", options).exitCode, 0);
    EXPECT_EQ(shop.read("report.csv"),
              "day,sales,items sold,revenue,refunds,refunded,net,settlement\r\ntotal,0,0,0,0,0,0,\r\n");
    // A file named after a record folder, not in it.
    const std::string beside = std::string(pos::kTimeFolder) + ".html";
    options.args = {"-o", beside};
    ASSERT_EQ(shop.run(posreport(), "", options).exitCode, 0);
    EXPECT_TRUE(shop.exists(beside));
}

// ==== Beside a working terminal ====

// posterm holds the shop; posreport reads it all the same, changes no record
// and leaves the terminal working.
TEST(ReportBesideATerminal, ReadsWhileTheTerminalRuns) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(e2e::kStockFile, e2e::defaultStockFile());
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::frozen));
    s.send("1\n1\n001\n3\n100\n1\n");
    // Waiting for both prompts makes sure that the sale is finished and the terminal is back at
    // its menu before the folders are listed and the report is run. Otherwise the report could
    // meet a half-recorded sale.
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    std::map<std::string, std::vector<std::string>> before;
    // Lists the names in each record folder, so that a record added or removed by the report would
    // show up below.
    for (const char* folder : e2e::kShopFolders) before[folder] = shop.list(folder);
    e2e::RunOptions options;
    options.args = {"--csv", "-o", "-"};
    const e2e::RunResult r = shop.run(posreport(), "", options);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kCsvHeader +
                         "\r\n"
                         "2017-09-27,1,1,100,0,0,100,not settled\r\n"
                         "total,1,1,100,0,0,100,\r\n");
    for (const char* folder : e2e::kShopFolders) EXPECT_EQ(shop.list(folder), before[folder]) << folder;
    // A second sale after the report shows that the terminal still works. The log is then compared
    // whole, so the first entry must be unchanged; both carry 00:10 because the clock is frozen.
    s.send("1\n010\n3\n150\n1\n");
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    EXPECT_EQ(s.finish().exitCode, 0);
    EXPECT_EQ(shop.read(e2e::kSaleLog), e2e::saleLogEntry({{"fruit", 100, 1}}, "27", "00", "10") +
                                            e2e::saleLogEntry({{"beer", 150, 1}}, "27", "00", "10"));
}

// The test holds the shop as a terminal does, in the middle of a sale: the
// receipt written, the log entry not yet. posreport, another process, sees
// the holder in the system's lock table and says so in its notes; with no
// holder the same records are an interrupted sale.
TEST(ReportBesideATerminal, ASaleUnderWayIsNotAnInterruptedOne) {
    e2e::Shop shop;
    const std::string first = e2e::saleLogEntry({{"fruit", 100, 1}}, "27", "00", "10");
    shop.write(e2e::kSaleLog, first);
    shop.write(pos::receiptPathOf("201709270010"), e2e::receiptFile({{"fruit", 100, 1}}, "27", "00", "10"));
    const std::string receipt = e2e::receiptFile({{"beer", 150, 1}}, "27", "00", "11");
    shop.write(pos::receiptPathOf("201709270011"), receipt);
    // The intent holds the second sale's two writes, the receipt and the log entry. The number
    // given with the log is its size with the first entry alone, which is what the log still
    // holds.
    shop.write(pos::kIntentPath,
               pos::intentContent({{pos::receiptPathOf("201709270011"), receipt, -1},
                                   {e2e::kSaleLog, e2e::saleLogEntry({{"beer", 150, 1}}, "27", "00", "11"),
                                    static_cast<int64_t>(first.size())}},
                                  pos::OperationKind::sale));
    e2e::RunOptions options;
    options.args = {"-o", "-"};
    // The lock is taken on the shop folder itself. O_CLOEXEC keeps the descriptor out of the
    // programs started below; a copy there would keep the lock alive after this test closes its
    // own.
    const int folder = ::open(shop.root().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // LOCK_NB makes a lock that is already held fail the test at once instead of blocking it. A
    // failed open is caught here too, since flock then fails on the bad descriptor.
    ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    const e2e::RunResult held = shop.run(posreport(), "", options);
    ::close(folder);
    ASSERT_EQ(held.exitCode, 0) << held.err;
    EXPECT_NE(held.out.find("The records agree."), std::string::npos);
    EXPECT_NE(held.out.find("a sale was being recorded while the report was made"), std::string::npos);
    // Closing the descriptor has released the lock, and the records are the same as before. The
    // differing findings of the two runs therefore come from the holder alone.
    const e2e::RunResult alone = shop.run(posreport(), "", options);
    ASSERT_EQ(alone.exitCode, 0) << alone.err;
    EXPECT_NE(alone.out.find("An interrupted sale, refund or settlement is recorded"), std::string::npos);
    EXPECT_NE(alone.out.find("The receipt of 2017-09-27 00:11 has no entry of its number in the log."),
              std::string::npos);
    EXPECT_EQ(alone.out.find("being recorded"), std::string::npos);
}

}  // namespace
