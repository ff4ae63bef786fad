// The logs read back entry by entry: whole entries, lines outside an entry,
// an entry cut off by the next one or by the end of the log (still being
// appended), rows numbered across a day's two logs, and logs of many blocks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "refundrecords.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::kRefundLog;
using postest::kSaleLog;
using postest::str;
using postest::writeFile;

// A sale-log entry at 10:mm with one line per (name, quantity) at 100 each.
std::string saleEntry(const std::string& mm, const std::vector<std::pair<std::string, int>>& lines) {
    std::string entry =
        str(pos::text::receiptNumberLabel) + "2017.09.27.10." + mm + "\r\n" + str(pos::text::soldSection);
    int total = 0;
    for (const auto& [name, quantity] : lines) {
        entry += name + ",\t100,\t" + std::to_string(quantity) + ",\t" + std::to_string(100 * quantity) + "\r\n";
        total += 100 * quantity;
    }
    return entry + str(pos::text::totalLabel) + std::to_string(total) + "\r\n";
}

std::string refundBlock(const std::string& mm, int amount) {
    return str(pos::text::receiptNumberLabel) + "2017.09.27.10." + mm + ".\r\n" + str(pos::text::refundedSection) +
           "fruit, 1, " + std::to_string(amount) + ", " + std::to_string(amount) + "\r\n" +
           str(pos::text::refundLogTotalLabel) + std::to_string(amount) + "\r\n";
}

struct LogRead {
    std::vector<int64_t> markerRows;
    std::vector<int32_t> totals;
    int64_t totalOfTotals = 0;
    int64_t stray = 0;
    int64_t cut = 0;
    bool endedInside = false;
    bool operator==(const LogRead&) const = default;
};

void PrintTo(const LogRead& r, std::ostream* os) {
    *os << "{markers " << testing::PrintToString(r.markerRows) << ", totals " << testing::PrintToString(r.totals)
        << ", sum " << r.totalOfTotals << ", stray " << r.stray << ", cut " << r.cut << ", ended inside "
        << r.endedInside << "}";
}

LogRead readAll(const std::string& path, const pos::LogLayout& layout, pos::LogRows& rows) {
    pos::LogEntries log(path, layout, rows);
    LogRead read;
    pos::LogEntry entry;
    while (log.next(entry)) {
        read.markerRows.push_back(entry.row);
        read.totals.push_back(entry.total);
    }
    read.totalOfTotals = log.totalOfTotals();
    read.stray = log.strayLines();
    read.cut = log.cutEntries();
    read.endedInside = log.endedInsideAnEntry();
    return read;
}

struct EntryCase {
    const char* what;
    std::string log;
    LogRead expected;
};

void PrintTo(const EntryCase& c, std::ostream* os) { *os << c.what; }

class SaleLogEntries : public testing::TestWithParam<EntryCase> {
protected:
    postest::ShopFolder shop_;
};

// Rows are counted from 0; only whole entries' totals add to the sum of
// totals, as the settlement adds them: a total line outside an entry is not
// read as one.
TEST_P(SaleLogEntries, AreReadByTheSettlementsRules) {
    const EntryCase& c = GetParam();
    writeFile(kSaleLog, c.log);
    pos::LogRows rows;
    EXPECT_EQ(readAll(kSaleLog, pos::kSaleLogLayout, rows), c.expected);
}

const std::string kTotal350 = str(pos::text::totalLabel) + "350\r\n";
const std::vector<EntryCase> kEntryCases = {
    {"TwoWholeEntries",
     saleEntry("00", {{"fruit", 2}}) + saleEntry("01", {{"beer", 1}, {"fruit", 1}}),
     {{0, 4}, {200, 200}, 400, 0, 0, false}},
    {"AnEmptyLog", "", {{}, {}, 0, 0, 0, false}},
    {"TheLastEntryStillBeingAppended",
     saleEntry("00", {{"fruit", 2}}) + str(pos::text::receiptNumberLabel) + "2017.09.27.10.01\r\n" +
         str(pos::text::soldSection) + "beer,\t150,\t1",
     {{0}, {200}, 200, 0, 0, true}},
    // Its number may still be cut: "1" of "150".
    {"ATotalLineWithoutItsLineEnd",
     saleEntry("00", {{"fruit", 2}}) + str(pos::text::receiptNumberLabel) + "2017.09.27.10.01\r\n" +
         str(pos::text::soldSection) + "beer,\t150,\t1,\t150\r\n" + str(pos::text::totalLabel) + "1",
     {{0}, {200}, 200, 0, 0, true}},
    {"AMarkerLineCutInTheMiddle",
     saleEntry("00", {{"fruit", 2}}) + str(pos::text::receiptWord),
     {{0}, {200}, 200, 0, 0, true}},
    {"AnEntryCutOffByTheNext",
     str(pos::text::receiptNumberLabel) + "2017.09.27.10.00\r\n" + str(pos::text::soldSection) +
         "fruit,\t100,\t1,\t100\r\n" + saleEntry("01", {{"beer", 1}}),
     {{3}, {100}, 100, 1, 1, false}},
    {"LinesAfterATotal",
     saleEntry("00", {{"fruit", 2}}) + "junk,\t1,\t1\r\n" + kTotal350,
     {{0}, {200}, 200, 2, 0, false}},
    {"LinesBeforeTheFirstMarker",
     "junk\r\n" + kTotal350 + kTotal350 + saleEntry("00", {{"fruit", 1}}),
     {{3}, {100}, 100, 3, 0, false}},
    // The row after a marker is passed over whatever it holds, a total too.
    {"ATotalRightAfterTheMarker",
     str(pos::text::receiptNumberLabel) + "2017.09.27.10.00\r\n" + kTotal350 + kTotal350,
     {{0}, {350}, 350, 0, 0, false}},
};
INSTANTIATE_TEST_SUITE_P(Logs, SaleLogEntries, testing::ValuesIn(kEntryCases), testcommon::CaseName());

class LogEntriesTest : public postest::ShopTest {};

// The refund log's rows follow the sale log's, and the sale log's latest
// marker carries over: a sale log that ends on a marker row leaves that entry
// unfinished, and the refund log's first row, right after it, is still read
// as the refund's own marker.
TEST_F(LogEntriesTest, RowsAreNumberedAcrossBothLogsOfADay) {
    writeFile(kSaleLog, saleEntry("00", {{"fruit", 2}}) + str(pos::text::receiptNumberLabel) + "2017.09.27.10.01\r\n");
    writeFile(kRefundLog, refundBlock("00", 200) + refundBlock("01", 100));
    pos::LogRows rows;
    const LogRead sales = readAll(kSaleLog, pos::kSaleLogLayout, rows);
    EXPECT_EQ(sales, (LogRead{{0}, {200}, 200, 0, 0, true}));
    EXPECT_EQ(rows.row, 5);
    EXPECT_EQ(rows.latestMarker, 4);
    const LogRead refunds = readAll(kRefundLog, pos::kRefundLogLayout, rows);
    EXPECT_EQ(refunds, (LogRead{{5, 9}, {200, 100}, 300, 0, 0, false}));
    EXPECT_EQ(rows.row, 13);
}

// A missing log (or a folder where the log should be) reads as empty and
// says it could not be opened.
TEST_F(LogEntriesTest, ALogThatCannotBeOpenedReadsAsEmpty) {
    std::filesystem::create_directory(kRefundLog);
    for (const std::string& path : {kSaleLog, kRefundLog}) {
        pos::LogRows rows;
        pos::LogEntries log(path, pos::kSaleLogLayout, rows);
        EXPECT_FALSE(log.isOpen()) << path;
        pos::LogEntry entry;
        EXPECT_FALSE(log.next(entry)) << path;
        EXPECT_EQ(rows.row, 0) << path;
    }
}

// Entries that straddle the reader's blocks come out whole: every entry's
// marker and body are the bytes written, and the block callback sees every
// row once, in order.
TEST_F(LogEntriesTest, EntriesAcrossManyBlocksComeOutWhole) {
    std::string log;
    std::vector<std::string> written;
    for (int e = 0; e < 6000; ++e) {
        const std::string entry = saleEntry(std::to_string(10 + e % 50), {{"item" + std::to_string(e % 97), 1 + e % 4},
                                                                          {"name" + std::to_string(e), 2}});
        written.push_back(entry);
        log += entry;
    }
    ASSERT_GT(log.size(), 4 * pos::LineReader::kBlock);
    writeFile(kSaleLog, log);
    pos::LogRows rows;
    int64_t seenRows = 0;
    bool inOrder = true;
    pos::LogEntries entries(kSaleLog, pos::kSaleLogLayout, rows, [&](const std::vector<pos::LogLine>& lines) {
        for (const pos::LogLine& line : lines) inOrder = inOrder && line.row == seenRows++;
    });
    pos::LogEntry entry;
    std::size_t n = 0;
    while (entries.next(entry)) {
        ASSERT_LT(n, written.size());
        EXPECT_EQ(entry.marker + entry.body, written[n]) << "entry " << n;
        ++n;
    }
    EXPECT_EQ(n, written.size());
    EXPECT_EQ(seenRows, 6000 * 5);
    EXPECT_TRUE(inOrder);
    EXPECT_EQ(entries.strayLines(), 0);
    EXPECT_FALSE(entries.endedInsideAnEntry());
}

}  // namespace
