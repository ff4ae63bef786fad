// The receipt file and the daily sale log, byte for byte.
#include "salerecords.h"

#include <gtest/gtest.h>

#include "shop_fixture.h"
#include "texts.h"

// Item rows by their texts in failure messages (found by argument lookup).
namespace pos {
// PrintToString quotes each text and escapes its control characters, so the "\r\n" that stays on
// the end of a line total shows up in a failure message instead of breaking the line.
inline void PrintTo(const ReceiptItem& item, std::ostream* os) {
    *os << "{" << testing::PrintToString(item.name) << ", " << testing::PrintToString(item.unitPrice) << ", "
        << testing::PrintToString(item.quantity) << ", " << testing::PrintToString(item.lineTotal) << "}";
}
}  // namespace pos

namespace {

using postest::readFile;

// The worked example: two fruit at 100 and one beer at 150, day 27, 13:40.
const std::string kWorkedReceipt =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.13.40.\r\n"  // 영수증 번호 :
    "\xB3\xAF\xC2\xA5 : 2017.09.27.\r\n"                                 // 날짜 :
    "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"                               // 판매상품
    "fruit, 100, 2, 200\r\n"
    "beer, 150, 1, 150\r\n"
    "\xC3\xD1\xBE\xD7  350";  // 총액
// The log's layout differs from the receipt's: no dot after the minute, no date line, and a tab
// instead of a space after each comma. It also ends in "\r\n", which the receipt does not, so that
// an entry appended later starts on a line of its own.
const std::string kLogEntry =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.13.40\r\n"
    "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n"
    "fruit,\t100,\t2,\t200\r\n"
    "beer,\t150,\t1,\t150\r\n"
    "\xC3\xD1\xBE\xD7  350\r\n";

// The lines sum to 100 * 2 + 150 * 1 = 350, the amount both expected texts end with.
void fillWorkedExample(pos::SaleList& sale) {
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
}

// The builders get day, hour and minute as texts and return the bytes, so neither a set clock nor
// a shop folder is needed here. Year and month are not arguments, yet both texts must carry
// 2017.09.
TEST(SaleRecords, BuildersGiveTheWorkedExampleBytes) {
    pos::SaleList sale;
    fillWorkedExample(sale);
    EXPECT_EQ(pos::receiptContent(sale, "27", "13", "40"), kWorkedReceipt);
    EXPECT_EQ(pos::saleLogEntry(sale, "27", "13", "40"), kLogEntry);
}

// GoogleTest builds a new fixture object for each test, so each test has its own ShopFolder. As a
// member it outlives the locals of the test body, such as the clock and the console.
class SaleRecordFiles : public testing::Test {
protected:
    postest::ShopFolder shop;
};

TEST_F(SaleRecordFiles, WorkedExampleWritesReceiptAndLogEntry) {
    postest::CalendarAt at(27, 13, 40);
    pos::SaleList sale;
    fillWorkedExample(sale);
    sale.total = 0;  // both writers store the sum of the lines
    postest::Dialogue console;
    pos::createReceipt(sale);
    EXPECT_EQ(sale.total, 350);
    // Spoiling the total a second time proves that setSalemanage adds up the lines itself and does
    // not lean on createReceipt having run just before it.
    sale.total = 1;
    pos::setSalemanage(sale);
    EXPECT_EQ(sale.total, 350);
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271340")), kWorkedReceipt);
    EXPECT_EQ(readFile(pos::saleLogPathOf("20170927")), kLogEntry);
    // The exact listing shows that the receipt is the folder's sole entry: the log goes elsewhere
    // and no helper file stays behind.
    EXPECT_EQ(postest::namesIn(pos::kSaleFolder),
              std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "201709271340")});
    EXPECT_EQ(console.printed(), "");
}

// One line, and single-digit day, hour and minute padded in the names and headers.
TEST_F(SaleRecordFiles, OneLineSaleOnDay28At0506) {
    // Unpadded, 5:06 would give "56" in the file name; the expected name is 2017 09 28 05 06 run
    // together, twelve digits.
    postest::CalendarAt at(28, 5, 6);
    pos::SaleList sale;
    postest::fillSale(sale, {{"010", "beer", 150, 3}});
    postest::Dialogue console;
    pos::createReceipt(sale);
    pos::setSalemanage(sale);
    const std::string number = std::string(pos::text::receiptNumberLabel) + "2017.09.28.05.06";
    EXPECT_EQ(readFile(pos::receiptPathOf("201709280506")),
              number + ".\r\n" + std::string(pos::text::dateLabel) + "2017.09.28.\r\n" +
                  std::string(pos::text::soldSection) + "beer, 150, 3, 450\r\n" + std::string(pos::text::totalLabel) +
                  "450");
    EXPECT_EQ(readFile(pos::saleLogPathOf("20170928")), number + "\r\n" + std::string(pos::text::soldSection) +
                                                            "beer,\t150,\t3,\t450\r\n" +
                                                            std::string(pos::text::totalLabel) + "450\r\n");
}

// The two records treat a repeat differently. The log is one file per day and grows, while a
// receipt is named down to the minute, so two checkouts at 13:40 on day 27 share one file.
TEST_F(SaleRecordFiles, TwoCheckoutsAppendTwoEntriesAndTheLaterReceiptReplaces) {
    postest::CalendarAt at(27, 13, 40);
    postest::Dialogue console;
    pos::SaleList first;
    fillWorkedExample(first);
    pos::createReceipt(first);
    pos::setSalemanage(first);
    pos::SaleList second;
    postest::fillSale(second, {{"001", "fruit", 100, 1}});
    pos::createReceipt(second);
    pos::setSalemanage(second);
    EXPECT_EQ(readFile(pos::saleLogPathOf("20170927")), kLogEntry + pos::saleLogEntry(second, "27", "13", "40"));
    // Same minute, same receipt number: the second receipt replaces the first.
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271340")), pos::receiptContent(second, "27", "13", "40"));
    // Two checkouts, yet one file, because both receipts had the name 201709271340.
    EXPECT_EQ(postest::namesIn(pos::kSaleFolder).size(), 1u);
}

// The total is -5 * 3 + 2000000000 = 1999999985, which still fits in 32 bits, so this covers the
// sign and the lack of digit grouping, not overflow.
TEST(SaleRecords, NegativeAndLargeAmountsInPlainDecimal) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", -5, 3}, {"020", "gold", 2000000000, 1}});
    const std::string receipt = pos::receiptContent(sale, "27", "00", "00");
    EXPECT_NE(receipt.find("fruit, -5, 3, -15\r\n"), std::string::npos);
    EXPECT_NE(receipt.find("gold, 2000000000, 1, 2000000000\r\n"), std::string::npos);
    // A receipt has no line ending after its total, so the amount must be the very last bytes.
    EXPECT_TRUE(receipt.ends_with(std::string(pos::text::totalLabel) + "1999999985"));
}

TEST_F(SaleRecordFiles, MissingFoldersAreReportedAndNothingIsWritten) {
    postest::CalendarAt at(27, 13, 40);
    // This overload of remove throws on a directory that still has entries, so the test also
    // depends on both folders being empty at this point.
    std::filesystem::remove(pos::kSaleFolder);
    std::filesystem::remove(pos::kSaleLogFolder);
    pos::SaleList sale;
    fillWorkedExample(sale);
    postest::Dialogue console;
    pos::createReceipt(sale);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    pos::setSalemanage(sale);
    // The console text accumulates over both calls: one message from the receipt writer, then the
    // same one from the log writer.
    EXPECT_EQ(console.printed(), std::string(pos::text::fileNotOpened) + std::string(pos::text::fileNotOpened));
    EXPECT_FALSE(std::filesystem::exists(pos::kSaleFolder));
    EXPECT_FALSE(std::filesystem::exists(pos::kSaleLogFolder));
    // The sum is stored in the sale even though neither file could be written: 200 + 150.
    EXPECT_EQ(sale.total, 350);
}

TEST_F(SaleRecordFiles, AFailedReceiptWriteLeavesTheOldReceipt) {
    postest::CalendarAt at(27, 13, 40);
    postest::WriteFaultGuard guard;
    postest::writeFile(pos::receiptPathOf("201709271340"), "old");
    // The fault matches paths inside the receipt folder alone. The log lies in another folder, so
    // its write succeeds, which is why just one message is printed and the log entry is complete.
    pos::setWriteFault(
        [](const std::string& path) { return path.starts_with(testcommon::inFolder(pos::kSaleFolder)); });
    pos::SaleList sale;
    fillWorkedExample(sale);
    postest::Dialogue console;
    pos::createReceipt(sale);
    pos::setSalemanage(sale);
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271340")), "old");
    // The listing must match exactly, so a failed write may leave no partial or temporary file
    // beside the old receipt.
    EXPECT_EQ(postest::namesIn(pos::kSaleFolder),
              std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "201709271340")});
    EXPECT_EQ(readFile(pos::saleLogPathOf("20170927")), kLogEntry);
}

// ---- The receipt read back ----

// What the writer puts where is what the reader finds there.
TEST_F(SaleRecordFiles, TheReaderFindsWhatTheWriterWrote) {
    postest::writeFile(pos::receiptPathOf("201709271340"), kWorkedReceipt);
    pos::ReceiptTable table;
    ASSERT_TRUE(pos::readReceipt(pos::receiptPathOf("201709271340"), table));
    // Number, date, section heading, two items and total make six rows.
    ASSERT_EQ(table.rowCount(), 6);
    EXPECT_EQ(table.year(), "2017");
    EXPECT_EQ(table.month(), "09");
    EXPECT_EQ(table.day(), "27");
    EXPECT_EQ(table.hour(), "13");
    EXPECT_EQ(table.minute(), "40");
    // Splitting a row does not strip its line ending, so the last token of an item keeps "\r\n".
    // The total "350" has none because the receipt ends right after it.
    EXPECT_EQ(table.items(),
              (std::vector<pos::ReceiptItem>{{"fruit", "100", "2", "200\r\n"}, {"beer", "150", "1", "150\r\n"}}));
    EXPECT_EQ(table.total(), "350");
    EXPECT_TRUE(table.isWellFormed());
    EXPECT_FALSE(pos::readReceipt(pos::receiptPathOf("201709271341"), table));
}

// A receipt with a line too long to read is read no further than its
// lines, and no refund may use it.
TEST_F(SaleRecordFiles, AReceiptLineTooLongToReadMakesItUnusable) {
    // The padding goes in front of "fruit", so the item line becomes kLongestLine characters plus
    // its own text, and the other four lines stay intact.
    const std::string receipt = postest::receiptOf({{"001", "fruit", 100, 1}}, "27", "13", "40");
    const std::size_t items = receipt.find("fruit");
    postest::writeFile(
        pos::receiptPathOf("201709271340"),
        receipt.substr(0, items) + std::string(pos::LineReader::kLongestLine, 'n') + receipt.substr(items));
    pos::ReceiptTable table;
    ASSERT_TRUE(pos::readReceipt(pos::receiptPathOf("201709271340"), table));
    // The unread line still counts as a row, so the count equals that of an undamaged one-item
    // receipt. A caller has to ask isWellFormed, since the row count gives no hint of the damage.
    EXPECT_EQ(table.rowCount(), 5);
    EXPECT_EQ(table.linesNotRead, 1);
    EXPECT_FALSE(table.isWellFormed());
}

// Tokens come as written; only the restock quantity becomes a number.
TEST(ReceiptTable, HandsOutTokensAsRead) {
    const pos::ReceiptTable table = postest::tableOf(
        std::string(pos::text::receiptNumberLabel) + "2017.09.7.010.5.\r\n" + std::string(pos::text::dateLabel) +
        "2017.09.7.\r\n" + std::string(pos::text::soldSection) + "fruit, 0100, 2x, 0200\r\n" + "beer, 150, x, 150\r\n" +
        std::string(pos::text::totalLabel) + "0350");
    EXPECT_EQ(table.day(), "7");
    EXPECT_EQ(table.hour(), "010");
    EXPECT_EQ(table.minute(), "5");
    const std::vector<pos::ReceiptItem> items = table.items();
    EXPECT_EQ(items,
              (std::vector<pos::ReceiptItem>{{"fruit", "0100", "2x", "0200\r\n"}, {"beer", "150", "x", "150\r\n"}}));
    ASSERT_EQ(items.size(), 2u);
    // Leading digits count and the rest is dropped, so "2x" gives 2; with no leading digit, as in
    // "x", the result is 0.
    EXPECT_EQ(items[0].restockQuantity(), 2);
    EXPECT_EQ(items[1].restockQuantity(), 0);
    EXPECT_EQ(table.total(), "0350");
}

// The record builders name the row count themselves: rows 3 to count - 2 are
// items and row count - 1 the total, whatever the table holds.
TEST(ReceiptTable, AGivenRowCountPicksTheRows) {
    const pos::ReceiptTable table = postest::tableOf(postest::receiptOf({{"001", "fruit", 100, 2}}, "27", "10", "30"));
    ASSERT_EQ(table.rowCount(), 5);
    const std::string totalWord(pos::text::totalWord);
    // With a count of 7 the items are rows 3 to 5: the real item, the total row read as if it were
    // an item, and a row past the end that comes back as empty texts. With 4 the range is 3 to 2,
    // hence empty. The total for 7 is looked up in row 6, which does not exist, and for 0 in row
    // -1; both give an empty text.
    EXPECT_EQ(table.items(7), (std::vector<pos::ReceiptItem>{
                                  {"fruit", "100", "2", "200\r\n"}, {totalWord, "200", "", ""}, {"", "", "", ""}}));
    EXPECT_EQ(table.total(7), "");
    EXPECT_EQ(table.items(4), std::vector<pos::ReceiptItem>{});
    EXPECT_EQ(table.total(4), "100");  // token 1 of row 3, the item row's unit price
    EXPECT_EQ(table.total(0), "");
    EXPECT_EQ(table.items(0), std::vector<pos::ReceiptItem>{});
}

struct Shape {
    const char* what;
    std::string receipt;
    bool wellFormed;
};

// Without this, GoogleTest would print a Shape as raw bytes.
void PrintTo(const Shape& c, std::ostream* os) { *os << c.what; }

class ReceiptShape : public testing::TestWithParam<Shape> {};

TEST_P(ReceiptShape, DecidesWhetherARefundMayUseIt) {
    EXPECT_EQ(postest::tableOf(GetParam().receipt).isWellFormed(), GetParam().wellFormed);
}

// A receipt of one item line with this time stamp and total line.
std::string receiptWith(const std::string& stamp, const std::string& totalLine) {
    // The date line and the item stay fixed whatever the stamp says, so a case's verdict comes
    // from its stamp or its total line.
    return std::string(pos::text::receiptNumberLabel) + stamp + "\r\n" + std::string(pos::text::dateLabel) +
           "2017.09.27.\r\n" + std::string(pos::text::soldSection) + "fruit, 100, 1, 100\r\n" + totalLine;
}

// Must stay above kShapes: variables in one file are initialised from top to bottom, and the table
// copies this text.
const std::string kTotal = std::string(pos::text::totalLabel) + "100";

// The limit is on the number of digits, not the value: 1234567890 would fit in 32 bits but has ten
// digits and is refused, while 123456789 passes although no month has such a day. The four-row
// case has no item line at all, so five rows are the least a usable receipt has.
const Shape kShapes[] = {
    {"written by checkout", postest::receiptOf({{"001", "fruit", 100, 1}}, "27", "12", "00"), true},
    {"nine digit day", receiptWith("2017.09.123456789.12.00.", kTotal), true},
    {"ten digit day", receiptWith("2017.09.1234567890.12.00.", kTotal), false},
    {"hour not digits", receiptWith("2017.09.27.1a.00.", kTotal), false},
    {"no minute", receiptWith("2017.09.27.12", kTotal), false},
    {"total without amount", receiptWith("2017.09.27.12.00.", std::string(pos::text::totalWord)), false},
    {"four rows",
     std::string(pos::text::receiptNumberLabel) + "2017.09.27.12.00.\r\n" + std::string(pos::text::dateLabel) +
         "2017.09.27.\r\n" + std::string(pos::text::soldSection) + std::string(pos::text::totalLabel) + "0",
     false},
};

INSTANTIATE_TEST_SUITE_P(Table, ReceiptShape, testing::ValuesIn(kShapes), testcommon::CaseName());

}  // namespace
