// The report page's texts: CP949 converted or kept visible, HTML and CSV
// escaping (a record's text never runs as markup or as a formula), and a
// page over hostile names that stays inert and complete.
#include "reportpage.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "shop_fixture.h"
#include "texts.h"

namespace {

// Checks the report's output as text. Parameterised suites feed one string each through the
// converters and escapers, while the later tests build a pos::Report in memory, render it with
// reportPage or daysCsv and look for exact fragments. Several of them start from hostileReport()
// and change just the fields they are about, so editing its figures moves expectations in more
// than one test. Nothing is read from disk here; the record file names in a report are plain
// strings to be shown.
struct Conversion {
    const char* what;
    std::string in;
    std::string out;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct. Without it a failing case would be printed as raw bytes instead of its
// label.
void PrintTo(const Conversion& c, std::ostream* os) { *os << c.what; }

class Cp949 : public testing::TestWithParam<Conversion> {};

TEST_P(Cp949, ToUtf8) { EXPECT_EQ(pos::fromCp949(GetParam().in), GetParam().out); }

// A byte that starts no valid pair becomes the visible text \xNN and reading resumes at the very
// next byte: in C8 'a' C7 B0 only C8 is escaped, 'a' is kept, and C7 B0 still converts as a pair.
// That input is written as two literals because 'a' is a hex digit and would otherwise be taken
// into the \xC8 escape.
const std::vector<Conversion> kConversions = {
    {"Ascii", "fruit 100, <a>", "fruit 100, <a>"},
    {"Empty", "", ""},
    {"TheSystemsWords", std::string(pos::text::receiptWord) + " " + std::string(pos::text::totalWord),
     "\xEC\x98\x81\xEC\x88\x98\xEC\xA6\x9D \xEC\xB4\x9D\xEC\x95\xA1"},  // 영수증 총액
    {"ExtendedHangul", "\x81\x41", "\xEA\xB0\x82"},                     // 갂, beyond EUC-KR
    {"ALoneByteOutsideCp949", "a\x80z\xFF", "a\\x80z\\xFF"},
    {"ALeadByteAtTheEnd", "beer\xC6", "beer\\xC6"},
    {"ALeadByteBeforeAnAsciiByte",
     "\xC8"
     "a\xC7\xB0",
     "\\xC8a\xED\x92\x88"},  // \xC8, a, 풀
    {"ATrailOutsideTheTable", "\xC6\x20x", "\\xC6 x"},
};
INSTANTIATE_TEST_SUITE_P(Texts, Cp949, testing::ValuesIn(kConversions), testcommon::CaseName());

struct Escape {
    const char* what;
    std::string in;
    std::string html;
    std::string csv;
};

void PrintTo(const Escape& c, std::ostream* os) { *os << c.what; }

class Escaping : public testing::TestWithParam<Escape> {};

// One input is checked against both formats because their special characters differ: a tag is
// rewritten for HTML but left alone in CSV, and a leading equals sign is the reverse.
TEST_P(Escaping, ForHtmlAndCsv) {
    EXPECT_EQ(pos::escapeHtml(GetParam().in), GetParam().html);
    EXPECT_EQ(pos::csvField(GetParam().in), GetParam().csv);
}

// The CSV column shows two separate steps. A first character of =, +, -, @ or tab gets an
// apostrophe in front; then a field with a comma, quote or line end is wrapped in quotes and its
// own quotes are doubled. So =HYPERLINK("x","y") needs both, with the apostrophe inside the outer
// quotes, while a=b needs neither since its equals sign is not first.
const std::vector<Escape> kEscapes = {
    {"Plain", "fruit", "fruit", "fruit"},
    {"Markup", "<script>alert(1)</script>", "&lt;script&gt;alert(1)&lt;/script&gt;", "<script>alert(1)</script>"},
    {"QuoteAndAmpersand", "\"&'", "&quot;&amp;&#39;", "\"\"\"&'\""},
    {"Comma", "a,b", "a,b", "\"a,b\""},
    {"LineEnds", "a\r\nb", "a\r\nb", "\"a\r\nb\""},
    {"AFormula", "=SUM(A1:A9)", "=SUM(A1:A9)", "'=SUM(A1:A9)"},
    {"AFormulaWithAComma", "=HYPERLINK(\"x\",\"y\")", "=HYPERLINK(&quot;x&quot;,&quot;y&quot;)",
     "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
    {"Plus", "+1", "+1", "'+1"},
    {"Minus", "-1+2", "-1+2", "'-1+2"},
    {"At", "@cmd", "@cmd", "'@cmd"},
    {"Tab", "\tx", "\tx", "'\tx"},
    {"AnEqualsSignLater", "a=b", "a=b", "a=b"},
};
INSTANTIATE_TEST_SUITE_P(Texts, Escaping, testing::ValuesIn(kEscapes), testcommon::CaseName());

TEST(GroupedNumber, ThousandsAreSeparated) {
    // 999 and 1000 sit on either side of the first separator, and 100000 has a full leading group
    // that must not gain a comma in front. INT64_MIN is there because its magnitude does not fit
    // in int64_t, so the sign cannot be dropped by a 64-bit negation.
    const std::vector<std::pair<int64_t, std::string>> cases = {{0, "0"},
                                                                {999, "999"},
                                                                {1000, "1,000"},
                                                                {-1234567, "-1,234,567"},
                                                                {100000, "100,000"},
                                                                {INT64_MIN, "-9,223,372,036,854,775,808"}};
    for (const auto& [value, text] : cases) EXPECT_EQ(pos::groupedNumber(value), text) << value;
}

TEST(GroupedNumber, SumsPast64Bits) {
    // The value is widened to pos::Sum before the multiplication; in int64_t it would overflow.
    // The result is 4 * (2^63 - 1) = 2^65 - 4, which ends in 228.
    const pos::Sum past = pos::Sum{INT64_MAX} * 4;
    EXPECT_EQ(pos::groupedNumber(past), "36,893,488,147,419,103,228");
    EXPECT_EQ(pos::groupedNumber(-past), "-36,893,488,147,419,103,228");
    // Adding 3 gives 2^65 - 1, an odd value past 64 bits whose last digit would be lost if the sum
    // went through a double.
    EXPECT_EQ(pos::decimalText(past + 3), "36893488147419103231");
    EXPECT_EQ(pos::decimalText(pos::Sum{INT64_MIN} * 2), "-18446744073709551616");
    EXPECT_EQ(pos::decimalText(-10), "-10");
    EXPECT_EQ(pos::decimalText(0), "0");
}

// A report over names that are markup, quotes and bytes that are not CP949.
pos::Report hostileReport() {
    pos::Report r;
    // A report of a single day: both ends of the range hold the same date as the one DayFigures
    // below.
    r.from = r.to = "20170927";
    pos::DayFigures d;
    d.date = "20170927";
    d.saleLog = true;
    d.sales = 3;
    d.itemsSold = 7;
    // Together with the 4567 refunded below, this gives the net of 1,230,000 that the page and CSV
    // tests expect.
    d.revenue = 1234567;
    d.refunds = 1;
    d.refunded = 4567;
    d.salesPerHour[10] = 3;
    d.settled = pos::Settled::differs;
    r.days.push_back(d);
    // The planted tags differ by place: <script> in names, <b> in a stock row's third field, <i>
    // in a finding's text and <x> in its file name. A failed search therefore points to the kind
    // of field that was not escaped.
    r.items = {{"<script>", 2, 200}, {"\"&", 1, 100}, {"=cmd", 4, 400}, {"bad\xFF", 1, 1}};
    r.stockFile = pos::stockFilePathOf("20170927");
    // The last number of a row decides its place in the page's stock table: 3 is low and -4 is
    // oversold, so both must come before the 50 of the first row given here.
    r.stock = {{"<script>", 100, "<b>", 50}, {"\"&", 10, "002", 3}, {"bad\xFF", 1, "003", -4}};
    r.unsold = {"\"&"};
    r.findings.push_back(
        {pos::Finding::Kind::strayLines, "x <i>", {testcommon::inFolder(pos::kSaleLogFolder) + "<x>.txt"}});
    r.filesRead = 4;
    return r;
}

TEST(ReportPage, RecordTextsAreShownAsText) {
    // The shop's name is hostile too, since it reaches the page from outside the report.
    const std::string page = pos::reportPage(hostileReport(), {"<shop>", "now"});
    // The tag is left unclosed in the search, so a script element with attributes would be found
    // as well. As these searches cover the whole page, its own template must not use script, b or
    // i elements either.
    EXPECT_EQ(page.find("<script"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_EQ(page.find("<i>"), std::string::npos);
    EXPECT_EQ(page.find("<shop>"), std::string::npos);
    EXPECT_EQ(page.find("<x>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos);
    EXPECT_NE(page.find("&quot;&amp;"), std::string::npos);
    EXPECT_NE(page.find("bad\\xFF"), std::string::npos);
    // The byte FF never occurs in valid UTF-8, so finding one would mean a name was copied without
    // conversion.
    EXPECT_EQ(page.find('\xFF'), std::string::npos);
}

TEST(ReportPage, HoldsEveryPartAndEveryChartIsDescribed) {
    const std::string page = pos::reportPage(hostileReport(), {"shop", "now"});
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>"));
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
    EXPECT_NE(page.find("@media print"), std::string::npos);
    // These texts trace back to hostileReport(): 1,230,000 is 1,234,567 less 4,567, the settlement
    // wording comes from Settled::differs, "oversold" from the stock of -4 and "4 files read" from
    // filesRead.
    for (const char* part : {"1,234,567", "4,567", "1,230,000", "sales after the last settlement", "oversold",
                             "Refunds count under the day of the sale", "4 files read"}) {
        EXPECT_NE(page.find(part), std::string::npos) << part;
    }
    std::size_t charts = 0;
    // Searching on from at + 1 moves past the tag just found; starting again at the same position
    // would loop forever.
    for (std::size_t at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
        ++charts;
        const std::size_t end = page.find("</svg>", at);
        const std::string svg = page.substr(at, end - at);
        EXPECT_NE(svg.find("<title"), std::string::npos);
        EXPECT_NE(svg.find("<desc"), std::string::npos);
    }
    EXPECT_EQ(charts, 2u);
    // The low and oversold items first: "\"&" (3) and "bad" (-4) before "<script>" (50).
    EXPECT_LT(page.find("bad\\xFF</th><td>003"), page.find("&lt;script&gt;</th><td>&lt;b&gt;"));
    // The sentence depends on the findings alone: the one stray-lines finding suppresses it, and
    // clearing the list brings it back although the day is still marked as differing.
    EXPECT_EQ(page.find("The records agree."), std::string::npos);
    pos::Report clean = hostileReport();
    clean.findings.clear();
    EXPECT_NE(pos::reportPage(clean, {"shop", "now"}).find("The records agree."), std::string::npos);
}

// Thousands of findings of one kind: the first 20 shown, the rest counted;
// the kinds keep the order in which they were first found.
TEST(ReportPage, ManyFindingsOfAKindAreCounted) {
    pos::Report r = hostileReport();
    r.findings.clear();
    // Numbering starts at 0, so the 20 findings shown are "missing 0" to "missing 19" and 25 - 20
    // = 5 are left for the count.
    for (int i = 0; i < 25; ++i)
        r.findings.push_back({pos::Finding::Kind::missingReceipt, "missing " + std::to_string(i), {"f"}});
    // A second kind, added last, shows that the count of the first kind is written directly with
    // its own group, before the next kind begins.
    r.findings.push_back({pos::Finding::Kind::intent, "the intent", {pos::kIntentPath}});
    const std::string page = pos::reportPage(r, {"shop", "now"});
    EXPECT_NE(page.find("missing 19 "), std::string::npos);
    EXPECT_EQ(page.find("missing 20 "), std::string::npos);
    EXPECT_LT(page.find("&hellip; and 5 more findings like the one above."), page.find("the intent"));
}

// Operations a running terminal carried out while the report was read: a
// note for each kind, worded for one or for several.
TEST(ReportPage, NotesWhatWasRecordedMeanwhile) {
    pos::Report r = hostileReport();
    const std::string before = pos::reportPage(r, {"shop", "now"});
    EXPECT_EQ(before.find("being recorded"), std::string::npos);
    // The two refunds are kept apart by a sale on purpose: they must still be gathered into one
    // note saying "2 refunds", which merging only neighbouring entries would not do.
    r.recordedMeanwhile = {{pos::OperationKind::refund, "refund/a"},
                           {pos::OperationKind::sale, "sale/b"},
                           {pos::OperationKind::refund, "refund/c"},
                           {pos::OperationKind::settlement, "settle/d"}};
    const std::string page = pos::reportPage(r, {"shop", "now"});
    const std::size_t notes = page.find("<h2 id=\"notes\">");
    for (const char* note :
         {"<li>The terminal was at work in the shop: a sale was being recorded while the report was made, and its "
          "records are left out of the records check.</li>",
          "<li>The terminal was at work in the shop: 2 refunds were being recorded while the report was made, and "
          "their records are left out of the records check.</li>",
          "<li>The terminal was at work in the shop: a settlement was being recorded while the report was made, "
          "and its records are left out of the records check.</li>"}) {
        EXPECT_GT(page.find(note), notes) << note;
    }
}

// The findings a report did not keep are counted with those it did.
TEST(ReportPage, FindingsNotKeptAreCounted) {
    pos::Report r = hostileReport();
    r.findings.clear();
    // Fills the report to the number of findings it keeps. The page shows that many of one kind,
    // so none of these is left over and the expected count is exactly the 1234 set below.
    for (std::size_t i = 0; i < pos::kFindingsKept; ++i)
        r.findings.push_back({pos::Finding::Kind::receiptWithoutEntry, "unlogged " + std::to_string(i), {"f"}});
    r.findingsNotKept[pos::Finding::Kind::receiptWithoutEntry] = 1234;
    EXPECT_NE(pos::reportPage(r, {"shop", "now"}).find("&hellip; and 1,234 more findings like the one above."),
              std::string::npos);
}

// Each day's Settlement cell says how its settlement stands, an agreeing one
// too; only the others are marked.
TEST(ReportPage, TheSettlementCellOfEveryDaySaysHowItStands) {
    pos::Report r;
    r.from = "20170927";
    r.to = "20170931";
    const std::pair<pos::Settled, const char*> days[] = {
        {pos::Settled::agrees, "<td>agrees with the logs</td>"},
        {pos::Settled::differs, "<td class=\"mark\">sales after the last settlement</td>"},
        {pos::Settled::never, "<td class=\"mark\">not settled</td>"},
        {pos::Settled::unreadable, "<td class=\"mark\">could not be read</td>"},
        {pos::Settled::unknown, "<td class=\"mark\">not compared: a log could not be read</td>"}};
    // Days are numbered in the order of the table above, which ties the CSV rows below to it:
    // agrees falls on the 27th and unreadable, the fourth state, on the 30th. Reordering the table
    // changes those rows.
    int dd = 27;
    for (const auto& [settled, cell] : days) {
        pos::DayFigures d;
        d.date = "201709" + std::to_string(dd++);
        d.saleLog = true;
        d.settled = settled;
        r.days.push_back(d);
    }
    const std::string page = pos::reportPage(r, {"shop", "now"});
    // The closing row tag is part of the search, which pins the settlement as the last cell of its
    // row.
    for (const auto& [settled, cell] : days)
        EXPECT_NE(page.find(std::string(cell) + "</tr>"), std::string::npos) << cell;
    const std::string csv = pos::daysCsv(r);
    for (const char* row :
         {"2017-09-27,0,0,0,0,0,0,agrees with the logs\r\n", "2017-09-30,0,0,0,0,0,0,could not be read\r\n"}) {
        EXPECT_NE(csv.find(row), std::string::npos) << row;
    }
}

// The notes and the count of findings not shown, worded for one and for
// several.
struct WordingCase {
    const char* what;
    std::function<void(pos::Report&)> change;
    std::string text;
};

void PrintTo(const WordingCase& c, std::ostream* os) { *os << c.what; }

class Wording : public testing::TestWithParam<WordingCase> {};

TEST_P(Wording, IsForTheNumber) {
    pos::Report r = hostileReport();
    // Each case edits its own fresh report, so no change carries over into another case.
    GetParam().change(r);
    EXPECT_NE(pos::reportPage(r, {"shop", "now"}).find(GetParam().text), std::string::npos) << GetParam().text;
}

void findingsOfOneKind(pos::Report& r, std::size_t count) {
    // Drops the stray-lines finding of hostileReport(), leaving a single kind whose surplus is
    // exactly count less the number shown.
    r.findings.clear();
    for (std::size_t i = 0; i < count; ++i) r.findings.push_back({pos::Finding::Kind::missingReceipt, "m", {"f"}});
}

const std::vector<WordingCase> kWordingCases = {
    {"OneEntryLeftOut",
     [](pos::Report& r) {
         r.entriesBeingWritten = 1;
         r.logsBeingWritten = {"saleinfo/20170927_sale_management.txt"};
     },
     "<li>1 log entry had no total line yet (still being written, or cut off) and was left out: "
     "<code>saleinfo/20170927_sale_management.txt</code>.</li>"},
    {"TwoEntriesLeftOut",
     [](pos::Report& r) {
         r.entriesBeingWritten = 2;
         r.logsBeingWritten = {"saleinfo/20170927_sale_management.txt", "refundinfo/20170927_refund_management.txt"};
     },
     "<li>2 log entries had no total line yet (still being written, or cut off) and were left out: "
     "<code>saleinfo/20170927_sale_management.txt</code>, "
     "<code>refundinfo/20170927_refund_management.txt</code>.</li>"},
    {"OneFindingMore", [](pos::Report& r) { findingsOfOneKind(r, pos::kFindingsKept + 1); },
     "&hellip; and 1 more finding like the one above."},
    {"TwoFindingsMore", [](pos::Report& r) { findingsOfOneKind(r, pos::kFindingsKept + 2); },
     "&hellip; and 2 more findings like the one above."},
};
INSTANTIATE_TEST_SUITE_P(ReportPage, Wording, testing::ValuesIn(kWordingCases), testcommon::CaseName());

// Totals of days whose figures are near the 64-bit limits, exact.
TEST(DaysCsv, TotalsPast64BitsAreExact) {
    pos::Report r;
    for (const char* date : {"20170927", "20170928"}) {
        pos::DayFigures d;
        d.date = date;
        d.saleLog = d.refundLog = true;
        // Net is revenue less refunded, here (2^63 - 1) + 2^63 = 2^64 - 1 for one day and 2^65 - 2
        // for both. Even a single day's net is past int64_t, so the subtraction has to be done in
        // the wider type, not only the totals.
        d.revenue = INT64_MAX;
        d.refunded = INT64_MIN;
        d.itemsSold = INT64_MAX;
        r.days.push_back(d);
    }
    // The total row ends in a comma because its settlement column is left empty; the days read
    // "not settled" as no settled value was given to them.
    EXPECT_EQ(pos::daysCsv(r),
              "day,sales,items sold,revenue,refunds,refunded,net,settlement\r\n"
              "2017-09-27,0,9223372036854775807,9223372036854775807,0,-9223372036854775808,18446744073709551615,"
              "not settled\r\n"
              "2017-09-28,0,9223372036854775807,9223372036854775807,0,-9223372036854775808,18446744073709551615,"
              "not settled\r\n"
              "total,0,18446744073709551614,18446744073709551614,0,-18446744073709551616,36893488147419103230,\r\n");
    const std::string page = pos::reportPage(r, {"shop", "now"});
    EXPECT_NE(page.find("36,893,488,147,419,103,230"), std::string::npos);
}

TEST(DaysCsv, IsTheDaysTable) {
    pos::Report r = hostileReport();
    // A day with refunds and no sales has a negative net, -500, and the total follows: 1,230,000 -
    // 500 = 1,229,500.
    pos::DayFigures second;
    second.date = "20170928";
    second.refundLog = true;
    second.refunds = 2;
    second.refunded = 500;
    r.days.push_back(second);
    EXPECT_EQ(pos::daysCsv(r),
              "day,sales,items sold,revenue,refunds,refunded,net,settlement\r\n"
              "2017-09-27,3,7,1234567,1,4567,1230000,sales after the last settlement\r\n"
              "2017-09-28,0,0,0,2,500,-500,not settled\r\n"
              "total,3,7,1234567,3,5067,1229500,\r\n");
}

}  // namespace
