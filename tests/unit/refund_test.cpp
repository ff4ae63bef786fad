// Refund by receipt number and the refund records.
#include "refund.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "receipt_numbers.h"
#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "texts.h"
#include "tokenizer.h"

namespace {

namespace fs = std::filesystem;
using postest::Dialogue;
using postest::LineRow;
using postest::readFile;
using postest::receiptOf;
using postest::tableOf;

// The worked example: 2 fruit at 100, sold at 10:30 on day 27.
const std::string kSoldReceipt = receiptOf({{"001", "fruit", 100, 2}}, "27", "10", "30");
// The expected bytes are written as escapes, so the encoding of this source file cannot change
// them. An item line here is name, quantity, price, amount, whereas the receipt has the price
// before the quantity. The last line has no line end.
const std::string kRefundFile =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.10.30.\r\n"  // 영수증 번호 :
    "\xB3\xAF\xC2\xA5 : 2017.09.27.\r\n"                                 // 날짜 :
    "\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n"                               // 환불상품
    "fruit, 2, 100, 200\r\n"
    "\xC8\xAF\xBA\xD2 \xB1\xDD\xBE\xD7 : 200";  // 환불 금액 :
// Unlike the refund file, a block has no date line, uses another label for the total and closes
// with a line end, because the next block is appended right behind it.
const std::string kLogBlock =
    "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : 2017.09.27.10.30.\r\n"
    "\xC8\xAF\xBA\xD2\xBB\xF3\xC7\xB0\r\n"
    "fruit, 2, 100, 200\r\n"
    "\xC8\xAF\xBA\xD2\xBE\xD7 : 200\r\n";  // 환불액 :
// The text shown once a refund is confirmed, with its mix of bare LF and CRLF compared byte for
// byte. A hex escape in C++ takes in every hex digit that follows, so the spaces between an escape
// and a number such as 27 must stay.
const std::string kSummary =
    "\xC6\xC7\xB8\xC5 \xB3\xAF\xC2\xA5 : "                         // 판매 날짜 :
    "2017\xB3\xE2 09\xBF\xF9 27\xC0\xCF 10\xBD\xC3 30\xBA\xD0 \n"  // 년 월 일 시 분
    "\xC8\xAF\xBA\xD2 \xB1\xDD\xBE\xD7 : 200\n"                    // 환불 금액 :
    "fruit | \xBC\xF6\xB7\xAE : 2 / \xB4\xDC\xB0\xA1 : 100 / "     // 수량 : 단가 :
    "\xC6\xC7\xB8\xC5 \xB1\xDD\xBE\xD7 200\r\n\n";                 // 판매 금액
// These three paths carry the stamps of the sale, day 27 at 10:30, and not those of the fixtures'
// clock, which stands on day 28.
const std::string kRefundPath = pos::refundFilePathOf("201709271030");
const std::string kLogPath = pos::refundLogPathOf("20170927");
const std::string kDay27Stock = pos::stockFilePathOf("20170927");

// ---- The records, from the table alone ----

TEST(RefundRecords, WorkedExampleBytes) {
    const pos::ReceiptTable table = tableOf(kSoldReceipt);
    // Four lines are fixed (number, date, section heading and total) and each item adds one, so
    // one item makes 5 rows. The check is an ASSERT because the calls below pass that 5 as the row
    // count.
    ASSERT_EQ(table.rows.size(), 5u);
    EXPECT_EQ(pos::refundFileContent(table, 5, "2017", "09"), kRefundFile);
    EXPECT_EQ(pos::refundLogBlock(table, 5, "2017", "09"), kLogBlock);
    EXPECT_EQ(pos::refundFilePathOfSale(table, "2017", "09"), kRefundPath);
}

TEST(RefundRecords, SeveralItemLinesPutTheQuantityFirst) {
    // Fruit is sold here at two prices and must stay two lines, not be merged by barcode. Three
    // items make 7 rows, and the total is 200 + 150 + 360 = 710.
    const pos::ReceiptTable table = tableOf(
        receiptOf({{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}, {"001", "fruit", 120, 3}}, "28", "05", "06"));
    const std::string items = "fruit, 2, 100, 200\r\nbeer, 1, 150, 150\r\nfruit, 3, 120, 360\r\n";
    const std::string header = std::string(pos::text::receiptNumberLabel) + "2017.09.28.05.06.\r\n";
    EXPECT_EQ(pos::refundFileContent(table, 7, "2017", "09"),
              header + std::string(pos::text::dateLabel) + "2017.09.28.\r\n" + std::string(pos::text::refundedSection) +
                  items + std::string(pos::text::refundAmountLabel) + "710");
    EXPECT_EQ(pos::refundLogBlock(table, 7, "2017", "09"), header + std::string(pos::text::refundedSection) + items +
                                                               std::string(pos::text::refundLogTotalLabel) + "710\r\n");
    EXPECT_EQ(pos::refundFilePathOfSale(table, "2017", "09"), pos::refundFilePathOf("201709280506"));
}

class RefundFiles : public testing::Test {
protected:
    postest::ShopFolder shop;
    // The clock is set one day past the sale, so a record filed under the current day instead of
    // the sale's day would show up under a wrong name.
    postest::CalendarAt at{28, 9, 0};
};

TEST_F(RefundFiles, CreateRefundWritesTheFileAndAppendsTheBlock) {
    const pos::ReceiptTable table = tableOf(kSoldReceipt);
    Dialogue console;
    EXPECT_TRUE(pos::createRefund(table, 5));
    // createRefund does not itself refuse a repeat: the second call replaces the refund file with
    // the same bytes and appends a second block to the log. Turning away a second refund is the
    // work of returnView.
    EXPECT_TRUE(pos::createRefund(table, 5));
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
    // Logged on the sale's day, once per refund.
    EXPECT_EQ(readFile(kLogPath), kLogBlock + kLogBlock);
    // The single name also shows that no log was started for day 28, the current day.
    EXPECT_EQ(postest::namesIn(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "20170927")});
    EXPECT_EQ(console.printed(), "");
}

TEST_F(RefundFiles, AnUnwritableRefundFileStopsBeforeTheLog) {
    postest::WriteFaultGuard guard;
    // Only paths in the refund folder fail, so a write to the log would still have gone through,
    // and its empty folder shows that createRefund stopped by itself. The bare name refund would
    // not do as a prefix, since refundinfo starts with it too.
    pos::setWriteFault(
        [](const std::string& path) { return path.starts_with(testcommon::inFolder(pos::kRefundFolder)); });
    Dialogue console;
    EXPECT_FALSE(pos::createRefund(tableOf(kSoldReceipt), 5));
    EXPECT_EQ(console.printed(), pos::text::fileNotOpened);
    EXPECT_TRUE(postest::namesIn(pos::kRefundFolder).empty());
    EXPECT_TRUE(postest::namesIn(pos::kRefundLogFolder).empty());
}

// ---- The refund dialogue ----

class Refund : public testing::Test {
protected:
    // Members are constructed in this order and destroyed in reverse, so the shop folder is there
    // before the clock and the lists, and outlives them.
    postest::ShopFolder shop;
    postest::CalendarAt at{28, 9, 0};  // the day after the worked example's sale
    pos::SaleList sale;
    pos::StockList running;  // the terminal's own list, of day 28

    // Sets up a shop in which day 27 sold two fruit: its stock file holds 98 while the running
    // list of day 28 holds 100 of each. The different numbers let a test tell which of the two a
    // refund has raised. There is no stock file for day 28 and no refund yet.
    void SetUp() override {
        postest::fillDefaultStock(running);
        postest::writeFile(pos::receiptPathOf("201709271030"), kSoldReceipt);
        postest::writeFile(kDay27Stock, "fruit 100 001 98\r\nbeer 150 010 100");
    }

    std::string prompt() const { return std::string(pos::text::receiptPrompt); }
    std::string confirm() const { return std::string(pos::text::refundConfirm); }

    // Compares every place a refund may change with the state SetUp left: both refund folders, the
    // day 27 stock file, the names in the stock folder and the running list. It suits only tests
    // that have not themselves put a refund file in place or altered that stock.
    void expectNothingWritten() {
        EXPECT_TRUE(postest::namesIn(pos::kRefundFolder).empty());
        EXPECT_TRUE(postest::namesIn(pos::kRefundLogFolder).empty());
        EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 98\r\nbeer 150 010 100");
        EXPECT_EQ(postest::namesIn(pos::kStockFolder),
                  std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
        EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{100, 100}));
    }
};

TEST_F(Refund, AnEarlierDaysSaleIsRecordedAndRestockedOnThatDay) {
    Dialogue console("201709271030\n1\n");
    // returnView gives 1 when the refund was recorded and -1 when none was made.
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary);
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
    EXPECT_EQ(readFile(kLogPath), kLogBlock);
    // The two fruit go back into the file of the day they were sold: 98 + 2 = 100.
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 100\r\nbeer 150 010 100");
    // The current day's file is neither created nor touched, nor the list in memory.
    EXPECT_EQ(postest::namesIn(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{100, 100}));
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271030")), kSoldReceipt);
}

TEST_F(Refund, ASaleOfTheCurrentDayRestocksTheRunningList) {
    // This second clock overrides the fixture's day 28 for the length of the test, which makes the
    // sale one of the current day and sends the restock to the running list.
    postest::CalendarAt today(27, 11, 0);
    postest::fillStock(running, {{"fruit", "001", 100, 98}, {"beer", "010", 150, 99}});
    // The running list is the truth, not what the file says.
    postest::writeFile(kDay27Stock, "fruit 100 001 7\r\nbeer 150 010 7");
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{100, 99}));
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 100\r\nbeer 150 010 99");
    EXPECT_EQ(readFile(kLogPath), kLogBlock);
}

TEST_F(Refund, ARestockIsHeldAtTheRangeLimit) {
    postest::CalendarAt today(27, 11, 0);
    // One below the limit plus the two returned would pass INT32_MAX by one. The quantity stops at
    // the limit instead of wrapping to a negative number, and the same value reaches the stock
    // file.
    postest::fillStock(running, {{"fruit", "001", 100, INT32_MAX - 1}});
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{INT32_MAX}));
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 2147483647");
}

TEST_F(Refund, SeveralItemsAreShownRecordedAndRestocked) {
    const std::string receipt =
        receiptOf({{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}, {"099", "wine", 300, 4}}, "27", "14", "05");
    postest::writeFile(pos::receiptPathOf("201709271405"), receipt);
    // A space parts the number from the answer here, where other tests use a line end: the
    // dialogue reads words, not lines.
    Dialogue console("201709271405 1");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    const std::string printed = console.printed();
    for (const char* item : {"fruit | ", "beer | ", "wine | "}) {
        EXPECT_NE(printed.find(item), std::string::npos) << item;
    }
    const pos::ReceiptTable table = tableOf(receipt);
    // The expected contents come from the record functions themselves, whose exact bytes the
    // RefundRecords tests pin down. Three items make 7 rows.
    EXPECT_EQ(readFile(pos::refundFilePathOf("201709271405")), pos::refundFileContent(table, 7, "2017", "09"));
    EXPECT_EQ(readFile(kLogPath), pos::refundLogBlock(table, 7, "2017", "09"));
    // wine is on no stock entry: it raises nothing, the others still come back.
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 100\r\nbeer 150 010 101");
}

// More item lines than a fixed table would hold are refunded in full.
TEST_F(Refund, ALongReceiptIsRefundedInFull) {
    pos::SaleList big;
    pos::initSaleList(big);
    // Thirty separate lines of one fruit at 100, which add up to a refund of 3000 and raise the
    // stock from 98 to 128.
    for (int i = 0; i < 30; ++i) pos::addProduct(big.pl, pos::makeProduct("001", 1, 100, "fruit"));
    postest::writeFile(pos::receiptPathOf("201709271500"), pos::receiptContent(big, "27", "15", "00"));
    Dialogue console("201709271500\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    const std::optional<std::string> refund = readFile(pos::refundFilePathOf("201709271500"));
    // The file has to exist before its contents are searched, since the loop below dereferences
    // the optional.
    ASSERT_TRUE(refund);
    std::size_t items = 0;
    // Each search starts one character past the last hit, so every item line is counted once and
    // the loop ends when no further one is found.
    for (std::size_t found = refund->find("fruit, 1, 100, 100\r\n"); found != std::string::npos;
         found = refund->find("fruit, 1, 100, 100\r\n", found + 1)) {
        ++items;
    }
    EXPECT_EQ(items, 30u);
    EXPECT_TRUE(refund->ends_with(std::string(pos::text::refundAmountLabel) + "3000"));
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 128\r\nbeer 150 010 100");
}

struct Declined {
    const char* what;
    const char* answer;
};

void PrintTo(const Declined& c, std::ostream* os) { *os << c.what; }

// Refund already derives from testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class RefundDeclined : public Refund, public testing::WithParamInterface<Declined> {};

TEST_P(RefundDeclined, WritesNothing) {
    Dialogue console(std::string("201709271030\n") + GetParam().answer);
    EXPECT_EQ(pos::returnView(sale, running), -1);
    // No summary is expected: it is printed only after a confirming 1, so a refusal ends right
    // behind the question.
    EXPECT_EQ(console.printed(), prompt() + confirm());
    expectNothingWritten();
}

// Anything but 1 declines, a word that is no number and the end of the input included.
const Declined kDeclined[] = {
    {"zero", "0\n"}, {"two", "2\n"}, {"minus one", "-1\n"}, {"a word", "yes\n"}, {"end of input", ""},
};

INSTANTIATE_TEST_SUITE_P(Answers, RefundDeclined, testing::ValuesIn(kDeclined), testcommon::CaseName());

TEST_F(Refund, AnUnknownNumberIsReportedBeforeTheConfirmation) {
    // A number without a receipt does not end the dialogue: the message comes first and the
    // confirmation is still asked. What follows depends on the answer, -1 adding nothing and 1
    // adding the line that there is nothing to refund.
    Dialogue declined("201709271111\n-1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(declined.printed(), prompt() + std::string(pos::text::fileNotOpened) + confirm());

    // Confirmed without a receipt: one short line, nothing else.
    Dialogue confirmed("201709271111\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(confirmed.printed(),
              prompt() + std::string(pos::text::fileNotOpened) + confirm() + std::string(pos::text::nothingToRefund));
    expectNothingWritten();
}

TEST_F(Refund, EndOfInputAtTheNumber) {
    Dialogue console("");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    // Without a number no file is looked for, so neither the message about opening nor the
    // confirmation appears.
    EXPECT_EQ(console.printed(), prompt());
    expectNothingWritten();
}

struct Malformed {
    const char* what;
    std::string receipt;
};

void PrintTo(const Malformed& c, std::ostream* os) { *os << c.what; }

class MalformedReceipt : public Refund, public testing::WithParamInterface<Malformed> {};

// The receipt file exists and opens, so there is no message about opening. Its contents are turned
// down only after the confirmation, with the same line a missing receipt ends in, and before
// anything is written.
TEST_P(MalformedReceipt, IsNothingToRefund) {
    postest::writeFile(pos::receiptPathOf("201709271200"), GetParam().receipt);
    Dialogue console("201709271200\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + std::string(pos::text::nothingToRefund));
    expectNothingWritten();
}

// This line and kBody join into a well-formed receipt, from which the rows below each break one
// part. Both must stay above kMalformed, which reads them while it is being initialized.
const std::string kNumberLine = std::string(pos::text::receiptNumberLabel) + "2017.09.27.12.00.\r\n";
const std::string kBody = std::string(pos::text::dateLabel) + "2017.09.27.\r\n" + std::string(pos::text::soldSection) +
                          "fruit, 100, 1, 100\r\n" + std::string(pos::text::totalLabel) + "100";

// The tokens of the number line become parts of file names, so each has to be all digits: a day of
// /x/ would otherwise put separators into a path. The other rows lack something: the minute, every
// item line, or the amount behind the total word.
const Malformed kMalformed[] = {
    {"empty file", ""},
    {"no item line", kNumberLine + std::string(pos::text::dateLabel) + "2017.09.27.\r\n" +
                         std::string(pos::text::soldSection) + std::string(pos::text::totalLabel) + "0"},
    {"short header", std::string(pos::text::receiptNumberLabel) + "2017.09.27.12\r\n" + kBody},
    {"day not digits", std::string(pos::text::receiptNumberLabel) + "2017.09.2x.12.00.\r\n" + kBody},
    {"day a path", std::string(pos::text::receiptNumberLabel) + "2017.09./x/.12.00.\r\n" + kBody},
    {"minute not digits", std::string(pos::text::receiptNumberLabel) + "2017.09.27.12.0-0.\r\n" + kBody},
    {"total without amount", kNumberLine + std::string(pos::text::dateLabel) + "2017.09.27.\r\n" +
                                 std::string(pos::text::soldSection) + "fruit, 100, 1, 100\r\n" +
                                 std::string(pos::text::totalWord)},
};

INSTANTIATE_TEST_SUITE_P(Receipts, MalformedReceipt, testing::ValuesIn(kMalformed), testcommon::CaseName());

// A malformed receipt is judged before any refund file is looked at.
TEST_F(Refund, AMalformedReceiptIsNotTakenForARefundedOne) {
    postest::writeFile(pos::receiptPathOf("201709271200"), kNumberLine + std::string(pos::text::dateLabel) +
                                                               "2017.09.27.\r\n" + std::string(pos::text::soldSection) +
                                                               std::string(pos::text::totalLabel) + "0");
    // Written after the receipt, this file would count as a refund already made if it were looked
    // at first. The expected answer is that there is nothing to refund, and the file keeps its
    // bytes.
    postest::writeFile(pos::refundFilePathOf("201709271200"), "refunded");
    Dialogue console("201709271200\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + std::string(pos::text::nothingToRefund));
    EXPECT_EQ(readFile(pos::refundFilePathOf("201709271200")), "refunded");
    EXPECT_TRUE(postest::namesIn(pos::kRefundLogFolder).empty());
}

TEST_F(Refund, ASecondRefundIsRefusedBeforeAnyConfirmation) {
    Dialogue first("201709271030\n1\n");
    ASSERT_EQ(pos::returnView(sale, running), 1);
    Dialogue second("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(second.printed(), prompt() + std::string(pos::text::alreadyRefunded));
    // The answer is still waiting in the input, which proves that the second refund was refused
    // before the question was put. The log keeps its one block and the stock stays at 100 instead
    // of rising to 102.
    EXPECT_EQ(second.unread(), "\n1\n");
    EXPECT_EQ(readFile(kLogPath), kLogBlock);
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 100\r\nbeer 150 010 100");
}

// The calendar restarts with each run, so a refund file older than the
// receipt belongs to an earlier sale of the same number.
TEST_F(Refund, AnOlderRefundFileDoesNotBlock) {
    postest::writeFile(kRefundPath, "an earlier run's refund");
    // The time is set a full hour before the receipt's, because two files written one after the
    // other may carry times too close to tell apart. The refund then goes through and replaces the
    // old file.
    fs::last_write_time(kRefundPath, fs::last_write_time(pos::receiptPathOf("201709271030")) - std::chrono::hours(1));
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary);
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
    EXPECT_EQ(readFile(kLogPath), kLogBlock);
}

// Only 1 to 15 decimal digits ever name a receipt file, even when a
// receipt-shaped file lies where another word would lead.
using testcommon::NoFileNumber;

class OddReceiptNumber : public Refund, public testing::WithParamInterface<NoFileNumber> {};

TEST_P(OddReceiptNumber, IsNeverOpened) {
    const NoFileNumber& c = GetParam();
    fs::create_directories(testcommon::folderOf(c));
    // The bait is a well-formed receipt, so opening it would lead to a summary and written
    // records. The expected dialogue is instead that of an unknown number.
    if (c.bait) postest::writeFile(testcommon::baitOf(c), kSoldReceipt);
    Dialogue console(c.number + "\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    EXPECT_EQ(console.printed(),
              prompt() + std::string(pos::text::fileNotOpened) + confirm() + std::string(pos::text::nothingToRefund));
    expectNothingWritten();
}

INSTANTIATE_TEST_SUITE_P(Numbers, OddReceiptNumber, testing::ValuesIn(testcommon::kNumbersThatNameNoFile),
                         testcommon::CaseName());

TEST_F(Refund, FifteenDigitsStillNameAReceipt) {
    postest::writeFile(pos::receiptPathOf("123456789012345"), kSoldReceipt);
    Dialogue console("123456789012345\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    // The typed number only finds the receipt. The records are named from the number line inside
    // it, so the refund lands under 201709271030 and not under the fifteen digits.
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
}

// A refund's paths carry the receipt's day token as written: "7" is not "07".
TEST_F(Refund, AnUnpaddedDayNamesThePathsAsWritten) {
    // The date line in kBody says day 27, but the day is taken from the number line, where it is
    // 7. The receipt is found under the padded number, while the stock file, refund file and log
    // all use 2017097.
    postest::writeFile(pos::receiptPathOf("201709071030"),
                       std::string(pos::text::receiptNumberLabel) + "2017.09.7.10.30.\r\n" + kBody);
    postest::writeFile(pos::stockFilePathOf("2017097"), "fruit 100 001 98\r\nbeer 150 010 100");
    Dialogue console("201709071030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    // One fruit returned to the file of day 7 as written: 98 + 1 = 99. The day 27 file that SetUp
    // wrote stays beside it.
    EXPECT_EQ(readFile(pos::stockFilePathOf("2017097")), "fruit 100 001 99\r\nbeer 150 010 100");
    EXPECT_EQ(postest::namesIn(pos::kRefundFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundFileRecord, "20170971030")});
    EXPECT_EQ(postest::namesIn(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "2017097")});
    // The names are expected in text order, where 20170927 comes before 2017097 because 2 sorts
    // before 7.
    EXPECT_EQ(postest::namesIn(pos::kStockFolder),
              (std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927"),
                                        pos::recordName(pos::kStockFileRecord, "2017097")}));
}

TEST_F(Refund, AMissingSaleDayStockFileSkipsOnlyTheRestock) {
    fs::remove(kDay27Stock);
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    // The refund file and the log are written before the restock is tried, so the message comes
    // last and the result is still 1.
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary + std::string(pos::text::fileNotOpened));
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
    EXPECT_EQ(readFile(kLogPath), kLogBlock);
    // No stock file is made up, for the sale's day or the current one.
    EXPECT_TRUE(postest::namesIn(pos::kStockFolder).empty());
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{100, 100}));
}

TEST_F(Refund, AnUnreadableSaleDayStockFileIsLeftAlone) {
    fs::remove(kDay27Stock);
    // A folder under the stock file's name is there but cannot be read as a file. It must still be
    // a folder afterwards: the restock is given up, not carried out by replacing what stands in
    // its way.
    fs::create_directory(kDay27Stock);
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary + std::string(pos::text::fileNotOpened));
    EXPECT_TRUE(fs::is_directory(kDay27Stock));
    EXPECT_EQ(postest::namesIn(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

// Without its refund file a refund could be repeated: it stops there.
struct Unwritable {
    const char* what;
    // Chooses between the two causes: true takes the refund folder away, false leaves it and makes
    // the writes into it fail.
    bool removeFolder;
};

void PrintTo(const Unwritable& c, std::ostream* os) { *os << c.what; }

class UnwritableRefundFile : public Refund, public testing::WithParamInterface<Unwritable> {};

TEST_P(UnwritableRefundFile, StopsBeforeTheLogAndTheRestock) {
    postest::WriteFaultGuard guard;
    if (GetParam().removeFolder) {
        // fs::remove deletes a folder only when it is empty, which holds here because SetUp writes
        // no refund file.
        fs::remove(pos::kRefundFolder);
    } else {
        pos::setWriteFault(
            [](const std::string& path) { return path.starts_with(testcommon::inFolder(pos::kRefundFolder)); });
    }
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), -1);
    // The summary is already on the screen when the write fails, so it appears although the result
    // is -1 and neither log nor stock has changed.
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary + std::string(pos::text::fileNotOpened));
    // The one path is checked rather than the folder's contents, because in one of the two cases
    // the folder itself is gone.
    EXPECT_FALSE(fs::exists(kRefundPath));
    EXPECT_TRUE(postest::namesIn(pos::kRefundLogFolder).empty());
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 98\r\nbeer 150 010 100");
    EXPECT_EQ(postest::quantitiesOf(running), (std::vector<int32_t>{100, 100}));
}

const Unwritable kUnwritable[] = {{"write fails", false}, {"no refund folder", true}};

INSTANTIATE_TEST_SUITE_P(Causes, UnwritableRefundFile, testing::ValuesIn(kUnwritable), testcommon::CaseName());

// A log that cannot be opened is reported; the refund itself goes on.
TEST_F(Refund, AMissingRefundLogFolderIsReportedAndTheRefundGoesOn) {
    // Losing the log does not stop the refund the way losing the refund file does, since it is the
    // refund file that later bars a second refund. The message is shown, the result is 1 and the
    // two fruit are restocked.
    fs::remove(pos::kRefundLogFolder);
    Dialogue console("201709271030\n1\n");
    EXPECT_EQ(pos::returnView(sale, running), 1);
    EXPECT_EQ(console.printed(), prompt() + confirm() + kSummary + std::string(pos::text::fileNotOpened));
    EXPECT_EQ(readFile(kRefundPath), kRefundFile);
    EXPECT_EQ(readFile(kDay27Stock), "fruit 100 001 100\r\nbeer 150 010 100");
}

}  // namespace
