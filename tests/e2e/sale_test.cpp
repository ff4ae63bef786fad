// A sale end to end, under a frozen clock (00:10 on day 27, so the receipt
// number is 201709270010): scanning, quantity changes, payment, the receipt,
// the sale log and the stock file.
#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::cashierScreen;
using e2e::customerScreen;
using e2e::homeTurn;
using e2e::kReceipt;
using e2e::kSaleLog;
using e2e::kStockFile;
using e2e::Line;
using e2e::started;
using e2e::str;
namespace text = pos::text;

// A stocked shop that can tell that nothing was sold.
class ShopWithStock : public e2e::StockedShop {
protected:
    // Nothing was sold: no records, the stock as it was.
    void expectNothingSold() const {
        EXPECT_TRUE(shop.list(pos::kSaleFolder).empty());
        EXPECT_TRUE(shop.list(pos::kSaleLogFolder).empty());
        EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
    }
};

class Sale : public ShopWithStock, public testing::Test {};

// From the first scan to the fresh sale: beer, then fruit twice, paid with
// 400. The screens, the receipt, the log entry and the stock file, each byte
// for byte; the records written out in full here, not through the helpers.
TEST_F(Sale, ScriptedSaleFromFirstScanToFreshSale) {
    const e2e::RunResult r = run("1\n1\n010\n1\n001\n1\n001\n3\n400\n2\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> sold{{"beer", 150, 1}, {"fruit", 100, 2}};
    EXPECT_EQ(r.out, started() + str(text::scanPrompt) + homeTurn({{"beer", 150, 1}}) + str(text::scanPrompt) +
                         homeTurn({{"beer", 150, 1}, {"fruit", 100, 1}}) + str(text::scanPrompt) + homeTurn(sold) +
                         str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(sold) + customerScreen(350, 400, 50) +
                         str(text::backPrompt) + str(text::backPrompt) + homeTurn());

    const std::string receiptLabel = "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : ";  // 영수증 번호 :
    const std::string dateLabel = "\xB3\xAF\xC2\xA5 : ";                              // 날짜 :
    const std::string soldLine = "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n";              // 판매상품
    const std::string totalLabel = "\xC3\xD1\xBE\xD7  ";                              // 총액
    EXPECT_EQ(shop.list(pos::kSaleFolder),
              std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "201709270010")});
    EXPECT_EQ(shop.read(kReceipt), receiptLabel + "2017.09.27.00.10.\r\n" + dateLabel + "2017.09.27.\r\n" + soldLine +
                                       "beer, 150, 1, 150\r\nfruit, 100, 2, 200\r\n" + totalLabel + "350");
    EXPECT_EQ(shop.list(pos::kSaleLogFolder),
              std::vector<std::string>{pos::recordName(pos::kSaleLogRecord, "20170927")});
    EXPECT_EQ(shop.read(kSaleLog), receiptLabel + "2017.09.27.00.10\r\n" + soldLine +
                                       "beer,\t150,\t1,\t150\r\nfruit,\t100,\t2,\t200\r\n" + totalLabel + "350\r\n");
    // Scanned beer first; both stock entries still go down.
    EXPECT_EQ(shop.read(kStockFile), "fruit 100 001 98\r\nbeer 150 010 99");
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")})
        << "no temporary left";
    // The helpers the other tests use build the same bytes.
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(sold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kSaleLog), e2e::saleLogEntry(sold, "27", "00", "10"));
}

// Two checkouts in the same minute: the second receipt replaces the first,
// the log holds both entries back to back, the stock loses both sales.
TEST_F(Sale, TwoCheckoutsAppendTwoLogEntries) {
    const e2e::RunResult r = run("1\n1\n001\n3\n100\n1\n1\n010\n1\n010\n3\n300\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> first{{"fruit", 100, 1}};
    const std::vector<Line> second{{"beer", 150, 2}};
    EXPECT_TRUE(r.out.ends_with(customerScreen(300, 300, 0) + str(text::backPrompt) + homeTurn()));
    EXPECT_EQ(shop.read(kSaleLog),
              e2e::saleLogEntry(first, "27", "00", "10") + e2e::saleLogEntry(second, "27", "00", "10"));
    EXPECT_EQ(shop.list(pos::kSaleFolder),
              std::vector<std::string>{pos::recordName(pos::kReceiptRecord, "201709270010")});
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(second, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(99, 98));
}

// Ruling F-scan: a word that agrees with "001" in its first three characters
// makes or raises the line of "001" itself, so it is taken off the stock; a
// word that agrees with no entry changes nothing and prints only the prompt.
TEST_F(Sale, LongerWordsSellTheStockEntryTheyAgreeWith) {
    const e2e::RunResult r = run("1\n1\n001x\n1\n001\n1\n0012\n1\n011\n1\n00\n3\n300\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> three{{"fruit", 100, 3}};
    EXPECT_EQ(r.out, started() + str(text::scanPrompt) + homeTurn({{"fruit", 100, 1}}) + str(text::scanPrompt) +
                         homeTurn({{"fruit", 100, 2}}) + str(text::scanPrompt) + homeTurn(three) +
                         str(text::scanPrompt) + homeTurn(three) + str(text::scanPrompt) + homeTurn(three) +
                         str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(three) + customerScreen(300, 300, 0) +
                         str(text::backPrompt) + homeTurn());
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(three, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(97, 100));
}

// Paying on a sale with no lines: any amount of 0 or more shows as cash and
// change on the next screen, a negative one is refused; nothing is written.
TEST_F(Sale, PaymentOnAnEmptySale) {
    const e2e::RunResult r = run("1\n3\n50\n3\n-1\n3\n0\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, started() + str(text::cashPrompt) + str(e2e::kClear) + homeTurn({}, 50, 50) +
                         str(text::cashPrompt) + str(text::cashShort) + homeTurn({}, 50, 50) + str(text::cashPrompt) +
                         str(e2e::kClear) + homeTurn({}, 0, 0));
    expectNothingSold();
}

// The quantity change dialogue on a sale of fruit and beer: "No:" repeats on
// 0, -1, count + 1 and a word; a change above the stock is refused with its
// message and the back prompt; up to the stock is accepted; zero or below
// removes the line; on an empty sale the choice goes straight back.
TEST_F(Sale, QuantityChangeDialogue) {
    const std::string input =
        "1\n1\n001\n1\n010\n"
        "2\n0\n-1\n3\nabc\n2\n5\n"  // beer 1 + 5
        "2\n1\n100\n2\n0\n1\n"      // fruit 1 + 100 > 100: refused
        "2\n1\n99\n"                // fruit 100, all there is
        "2\n1\n-100\n"              // fruit 0: removed
        "2\n1\n-7\n"                // beer 6 - 7: removed
        "2\n";                      // nothing left to choose
    const e2e::RunResult r = run(input);
    EXPECT_EQ(r.exitCode, 0);
    const std::string no = str(text::lineNumberPrompt);
    const std::string howMany = str(text::howMany);
    const std::string back = str(text::backPrompt);
    const std::vector<Line> both{{"fruit", 100, 1}, {"beer", 150, 6}};
    EXPECT_EQ(r.out, started() + str(text::scanPrompt) + homeTurn({{"fruit", 100, 1}}) + str(text::scanPrompt) +
                         homeTurn({{"fruit", 100, 1}, {"beer", 150, 1}}) + no + no + no + no + no + howMany +
                         homeTurn(both) + no + howMany + "fruit" + str(text::shortStock) + back + back + back +
                         homeTurn(both) + no + howMany + homeTurn({{"fruit", 100, 100}, {"beer", 150, 6}}) + no +
                         howMany + homeTurn({{"beer", 150, 6}}) + no + howMany + homeTurn() + homeTurn());
    expectNothingSold();
}

// ==== Payment on a sale of one fruit (total 100) ====

struct PayCase {
    std::string name;
    std::string answer;  // typed at "받은돈 입력"
    bool paid;
    int32_t cash;
    std::string reply;  // printed after the prompt when the payment is refused
};

// Test names, not bytes, in failure messages.
void PrintTo(const PayCase& c, std::ostream* os) { *os << c.name; }

class Payment : public ShopWithStock, public testing::TestWithParam<PayCase> {};

TEST_P(Payment, CoversTheTotalOrChangesNothing) {
    const PayCase& c = GetParam();
    const e2e::RunResult r = run("1\n1\n001\n3\n" + c.answer + "\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> fruit{{"fruit", 100, 1}};
    const std::string before = started() + str(text::scanPrompt) + homeTurn(fruit) + str(text::cashPrompt);
    if (c.paid) {
        EXPECT_EQ(r.out, before + str(e2e::kClear) + cashierScreen(fruit) + customerScreen(100, c.cash, c.cash - 100) +
                             str(text::backPrompt) + homeTurn());
        EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(fruit, "27", "00", "10"));
        EXPECT_EQ(shop.read(kSaleLog), e2e::saleLogEntry(fruit, "27", "00", "10"));
        EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(99, 100));
    } else {
        // The "1" after the refusal is a menu choice: one more scan of fruit.
        EXPECT_EQ(r.out, before + c.reply + homeTurn(fruit) + str(text::scanPrompt));
        expectNothingSold();
    }
}

const PayCase kPayCases[] = {
    {"Exact", "100", true, 100, ""},
    {"MoreThanTheTotal", "1000", true, 1000, ""},
    {"OneShort", "99", false, 0, str(text::cashShort)},
    {"Negative", "-5", false, 0, str(text::cashShort)},
    {"NotANumber", "abc", false, 0, ""},
};
INSTANTIATE_TEST_SUITE_P(Sale, Payment, testing::ValuesIn(kPayCases), testcommon::CaseName());

}  // namespace
