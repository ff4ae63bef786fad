// Payment and checkout.
#include "checkout.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>

#include "records.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::LineRow;
using postest::linesOf;
using postest::readFile;

class Checkout : public testing::Test {
protected:
    // Members are destroyed in reverse order, so the shop folder, declared first, outlasts the
    // calendar, the stock and the sale.
    postest::ShopFolder shop;
    // Day 27 at 13:40 gives the stamp 20170927 for the daily files and 201709271340 for the
    // receipt.
    postest::CalendarAt at{27, 13, 40};
    pos::StockList stock;
    pos::SaleList sale;

    void SetUp() override { postest::fillDefaultStock(stock); }

    bool nothingWritten() {
        return postest::namesIn(pos::kSaleFolder).empty() && postest::namesIn(pos::kSaleLogFolder).empty() &&
               postest::namesIn(pos::kStockFolder).empty();
    }
};

TEST_F(Checkout, CashEqualToTheTotalCompletesTheSale) {
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
    // Both texts are made before the payment, since a completed sale is emptied and could no
    // longer give them. The total is 2 * 100 + 150 = 350.
    const std::string receipt = pos::receiptContent(sale, "27", "13", "40");
    const std::string entry = pos::saleLogEntry(sale, "27", "13", "40");
    Dialogue console("350\n3\n1\n");
    EXPECT_EQ(pos::inMoneyView(sale, stock), 1);
    const std::string printed = console.printed();
    EXPECT_TRUE(printed.starts_with(pos::text::cashPrompt));
    // The customer screen shows the cash and a change of 0.
    EXPECT_NE(printed.find(std::string(pos::text::cashLabel) + "350" + std::string(pos::text::amountEnd) +
                           std::string(pos::text::changeLabel) + "0" + std::string(pos::text::amountEnd)),
              std::string::npos);
    const std::string back(pos::text::backPrompt);
    EXPECT_TRUE(printed.ends_with(back + back)) << "3 does not end the wait, 1 does";
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271340")), receipt);
    EXPECT_EQ(readFile(pos::saleLogPathOf("20170927")), entry);
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170927")), "fruit 100 001 98\r\nbeer 150 010 99");
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{98, 99}));
    EXPECT_TRUE(linesOf(sale).empty());
    EXPECT_EQ(sale.total, 0);
    EXPECT_EQ(sale.cash, 0);
    EXPECT_EQ(sale.change, 0);
}

TEST_F(Checkout, MoreCashGivesChangeAndTheEndOfInputCountsAsBack) {
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    // No line end follows the number: 1000 is read, 1000 - 100 = 900 is shown as change, and the
    // wait for "back" then meets the end of the input.
    Dialogue console("1000");
    EXPECT_EQ(pos::inMoneyView(sale, stock), 1);
    EXPECT_NE(console.printed().find(std::string(pos::text::changeLabel) + "900"), std::string::npos);
    // A sale whose records were written always takes its stock off.
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170927")), "fruit 100 001 99\r\nbeer 150 010 100");
    EXPECT_TRUE(linesOf(sale).empty());
}

struct RefusedCash {
    const char* input;
    std::string printedAfterPrompt;
};

void PrintTo(const RefusedCash& c, std::ostream* os) { *os << "cash " << testing::PrintToString(c.input); }

class CashRefused : public Checkout, public testing::WithParamInterface<RefusedCash> {};

TEST_P(CashRefused, LeavesTheSaleAndEveryFile) {
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
    Dialogue console(GetParam().input);
    EXPECT_EQ(pos::inMoneyView(sale, stock), -1);
    EXPECT_EQ(console.printed(), std::string(pos::text::cashPrompt) + GetParam().printedAfterPrompt);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}}));
    EXPECT_EQ(sale.total, 350);
    EXPECT_EQ(sale.cash, 0);
    EXPECT_EQ(sale.change, 0);
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{100, 100}));
}

// The total is 350, so 349 is the nearest amount that is too small. -2147483648 less 350 lies
// below the 32-bit range and is still reported as short cash. "350.0" would be enough if read up
// to the point, but the whole word has to be a number.
const RefusedCash kRefused[] = {
    {"349\n1\n", std::string(pos::text::cashShort)},
    {"-1\n", std::string(pos::text::cashShort)},
    {"-2147483648\n", std::string(pos::text::cashShort)},
    // Not a number: cancelled without a message.
    {"abc\n1\n", ""},
    {"350.0\n", ""},
    {"", ""},
};

INSTANTIATE_TEST_SUITE_P(Answers, CashRefused, testing::ValuesIn(kRefused));

TEST_F(Checkout, AnEmptySaleTakesAnyCashAndWritesNothing) {
    // The passes share one sale. Paying an empty sale does not reset it, so cash and change keep
    // what was paid last.
    for (const int32_t cash : {0, 25, INT32_MAX}) {
        Dialogue console(std::to_string(cash) + "\n1\n");
        EXPECT_EQ(pos::inMoneyView(sale, stock), 1);
        EXPECT_EQ(sale.cash, cash);
        EXPECT_EQ(sale.change, cash);
        EXPECT_EQ(console.printed(), pos::text::cashPrompt);
        // Nothing after the number is read, so an empty sale does not wait for "back".
        EXPECT_EQ(console.unread(), "\n1\n");
    }
    EXPECT_TRUE(nothingWritten());
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{100, 100}));

    Dialogue console("-1\n");
    EXPECT_EQ(pos::inMoneyView(sale, stock), -1);
    EXPECT_EQ(console.printed(), std::string(pos::text::cashPrompt) + std::string(pos::text::cashShort));
    // The refused -1, which is below the total of 0, leaves the cash from the last pass of the
    // loop.
    EXPECT_EQ(sale.cash, INT32_MAX);
}

// A change larger than any amount field is refused with nothing changed.
TEST_F(Checkout, ChangeOutsideThe32BitRangeIsRefused) {
    // The price of -100 makes the total -100, and 2147483647 - (-100) = 2147483747 no longer fits
    // in 32 bits.
    postest::fillSale(sale, {{"001", "fruit", -100, 1}});
    Dialogue console(std::to_string(INT32_MAX) + "\n1\n");
    EXPECT_EQ(pos::inMoneyView(sale, stock), -1);
    EXPECT_EQ(sale.cash, 0);
    EXPECT_EQ(linesOf(sale).size(), 1u);
    EXPECT_TRUE(nothingWritten());
}

// ---- calcControl ----

struct Decrement {
    const char* what;
    std::vector<LineRow> lines;
    std::vector<int32_t> stockAfter;  // fruit, then beer
    const char* file;
};

void PrintTo(const Decrement& c, std::ostream* os) { *os << c.what; }

class CalcControl : public Checkout, public testing::WithParamInterface<Decrement> {};

TEST_P(CalcControl, TakesTheLinesOffTheStockAndResetsTheSale) {
    const Decrement& c = GetParam();
    pos::initSaleList(sale);
    for (const LineRow& line : c.lines) {
        // makeProduct takes barcode, quantity, price, name, while a LineRow lists barcode, name,
        // price, quantity, so the order of the arguments matters here.
        pos::addProduct(sale.pl, pos::makeProduct(line.barcode, line.quantity, line.price, line.name));
    }
    // These amounts do not follow from the lines and none of them is 0, so the checks below show a
    // reset and not values that were 0 from the start.
    sale.total = 1234;
    sale.cash = 2000;
    sale.change = 766;
    Dialogue console;
    pos::calcControl(sale, stock);
    EXPECT_EQ(postest::quantitiesOf(stock), c.stockAfter);
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170927")), c.file);
    EXPECT_TRUE(linesOf(sale).empty());
    EXPECT_EQ(sale.total, 0);
    EXPECT_EQ(sale.cash, 0);
    EXPECT_EQ(sale.change, 0);
    EXPECT_EQ(console.printed(), "");
}

// Each line is subtracted by itself: 100 - 60 - 60 = -20, and 100 - 130 = -30 is kept, not stopped
// at 0. "001x" shares its first three bytes with fruit yet takes nothing off, because the exact
// barcode is wanted here and not the three-byte match. The last row shows the stock file being
// written even with no line to take off.
const Decrement kDecrements[] = {
    {"fruit then beer",
     {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}},
     {98, 99},
     "fruit 100 001 98\r\nbeer 150 010 99"},
    // Every line is looked up from the first stock entry.
    {"beer then fruit",
     {{"010", "beer", 150, 1}, {"001", "fruit", 100, 2}},
     {98, 99},
     "fruit 100 001 98\r\nbeer 150 010 99"},
    {"oversold goes below zero", {{"001", "fruit", 100, 130}}, {-30, 100}, "fruit 100 001 -30\r\nbeer 150 010 100"},
    {"two lines of one item",
     {{"010", "beer", 150, 60}, {"010", "beer", 150, 60}},
     {100, -20},
     "fruit 100 001 100\r\nbeer 150 010 -20"},
    // A line without an entry of its exact barcode is skipped; later lines
    // still come off the stock.
    {"unknown first line",
     {{"001x", "fruit", 100, 1}, {"010", "beer", 150, 2}},
     {100, 98},
     "fruit 100 001 100\r\nbeer 150 010 98"},
    {"unknown middle line",
     {{"001", "fruit", 100, 1}, {"00", "fruit", 100, 5}, {"010", "beer", 150, 3}},
     {99, 97},
     "fruit 100 001 99\r\nbeer 150 010 97"},
    {"empty sale still rewrites", {}, {100, 100}, "fruit 100 001 100\r\nbeer 150 010 100"},
};

INSTANTIATE_TEST_SUITE_P(Sales, CalcControl, testing::ValuesIn(kDecrements), testcommon::CaseName());

TEST_F(Checkout, StockIsHeldAtTheRangeLimit) {
    // This replaces the two default entries, so only one quantity is expected below. INT32_MIN + 1
    // less 5 would leave the range and is held at INT32_MIN.
    postest::fillStock(stock, {{"fruit", "001", 100, INT32_MIN + 1}});
    postest::fillSale(sale, {{"001", "fruit", 100, 5}});
    Dialogue console;
    pos::calcControl(sale, stock);
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{INT32_MIN}));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170927")), "fruit 100 001 -2147483648");
}

TEST_F(Checkout, TheStockFileIsThatOfTheCurrentDay) {
    // Set on top of the fixture's day 27; as a local it ends before the fixture's own calendar
    // does.
    postest::CalendarAt later(28, 0, 0);
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    Dialogue console;
    pos::calcControl(sale, stock);
    EXPECT_EQ(postest::namesIn(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170928")});
}

TEST_F(Checkout, CalcViewOnAnEmptySaleShowsAndWritesNothing) {
    sale.cash = 40;
    sale.change = 40;
    Dialogue console("1\n");
    pos::calcView(sale, stock);
    EXPECT_EQ(console.printed(), "");
    // calcControl would set the cash to 0 and write the stock file even for an empty sale. Neither
    // happens here, so calcView has to return before that step.
    EXPECT_EQ(sale.cash, 40);
    EXPECT_TRUE(nothingWritten());
}

}  // namespace
