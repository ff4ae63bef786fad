// Changing a line's quantity against the stock, and removing lines.
#include "quantity.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <optional>

#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::kBack;
using postest::LineRow;
using postest::linesOf;

// Plays quantity changes and line removals on sales and stock lists built in memory, then compares
// the result, the printed text, the lines left and the sale's total. NOGControl is called directly
// with a line number and a change, while numOfGoodsView and rmOfList get theirs from typed
// answers. A Dialogue holds those answers and collects the output, so each test creates it before
// the call it observes. Lines and total are checked together because a change has to move both or
// neither.
const std::string kShortFruit =
    "fruit \xB0\xB3\xBC\xF6\xB0\xA1 \xBA\xCE\xC1\xB7\xC7\xD5\xB4\xCF\xB4\xD9.\n";  // fruit 개수가 부족합니다.

// ---- NOGControl on a sale of one fruit line (price 100) ----

struct QuantityChangeCase {
    const char* what;
    std::optional<int32_t> onHand;  // stock entry "001"; nullopt: none
    // Kept apart from the stock entry's "001" so that a row can sell "001x" and show that a shared
    // beginning is no match.
    const char* lineBarcode;
    int32_t quantity;
    // A difference, not the new quantity: -2 on a line of 5 leaves 3.
    int32_t change;
    // The line's new quantity, 0 when the line was removed, or -1 when the change was refused.
    int result;
    std::optional<int32_t> quantityAfter;  // nullopt: the line is gone
    bool refused;
};

void PrintTo(const QuantityChangeCase& c, std::ostream* os) { *os << c.what; }

class ChangeQuantity : public testing::TestWithParam<QuantityChangeCase> {};

TEST_P(ChangeQuantity, AgainstTheStockOnHand) {
    const QuantityChangeCase& c = GetParam();
    pos::StockList stock;
    if (c.onHand) {
        // Beer is the last entry in both branches, which lets the final check read its count with
        // back().
        postest::fillStock(stock, {{"fruit", "001", 100, *c.onHand}, {"beer", "010", 150, 100}});
    } else {
        postest::fillStock(stock, {{"beer", "010", 150, 100}});
    }
    pos::SaleList sale;
    postest::fillSale(sale, {{c.lineBarcode, "fruit", 100, c.quantity}, {"010", "beer", 150, 1}});
    // A refusal waits at the back prompt; 2 and 0 do not end the wait.
    Dialogue console("2 0 1");
    // Lines are counted from 1, so this is the fruit line; the beer line behind it must come
    // through unchanged.
    EXPECT_EQ(pos::NOGControl(1, c.change, sale, stock), c.result);

    std::vector<LineRow> expected;
    if (c.quantityAfter) expected.push_back({c.lineBarcode, "fruit", 100, *c.quantityAfter});
    expected.push_back({"010", "beer", 150, 1});
    EXPECT_EQ(linesOf(sale), expected);
    // A removed line counts as 0, leaving the beer's 150; a fruit line raised to 3 gives 300 + 150
    // = 450.
    EXPECT_EQ(sale.total, 100 * c.quantityAfter.value_or(0) + 150);
    // A refusal shows the back prompt once for each of the answers 2, 0 and 1. An accepted change
    // prints nothing.
    EXPECT_EQ(console.printed(), c.refused ? kShortFruit + kBack + kBack + kBack : "");
    // The stock is only read.
    EXPECT_EQ(postest::quantitiesOf(stock).back(), 100);
}

// The new quantity is what gets compared with the stock: 1 + 2 = 3 passes against 3 and fails
// against 2, and a zero change on 3 units fails against 2 as well. In the last row 2 + 2147483647
// does not fit 32 bits; a wrapped sum would be negative and look like a removal.
const QuantityChangeCase kChanges[] = {
    {"raised", 20, "001", 1, 2, 3, 3, false},
    {"up to the stock on hand", 3, "001", 1, 2, 3, 3, false},
    {"one above the stock", 2, "001", 1, 2, -1, 1, true},
    {"lowered", 20, "001", 5, -2, 3, 3, false},
    {"zero change", 5, "001", 1, 0, 1, 1, false},
    {"zero change on a line scanned beyond the stock", 2, "001", 3, 0, -1, 3, true},
    {"to zero removes", 20, "001", 1, -1, 0, std::nullopt, false},
    // The total falls by the line's own 200, not by 500.
    {"below zero removes", 20, "001", 2, -5, 0, std::nullopt, false},
    {"most negative change removes", 20, "001", 2, INT32_MIN, 0, std::nullopt, false},
    // The comparison comes first: an oversold entry refuses even emptying.
    {"emptying refused below zero stock", -3, "001", 1, -1, -1, 1, true},
    {"emptying at zero stock", 0, "001", 1, -1, 0, std::nullopt, false},
    // A line without an entry of its exact barcode has nothing on hand.
    {"no entry: raise refused", std::nullopt, "001x", 1, 1, -1, 1, true},
    {"no entry: zero change refused", std::nullopt, "001x", 1, 0, -1, 1, true},
    {"no entry: removal allowed", std::nullopt, "001x", 1, -1, 0, std::nullopt, false},
    {"entry 001 is not 001x", 50, "001x", 1, 1, -1, 1, true},
    {"quantity beyond the 32-bit range", INT32_MAX, "001", 2, INT32_MAX, -1, 2, true},
};

INSTANTIATE_TEST_SUITE_P(Changes, ChangeQuantity, testing::ValuesIn(kChanges), testcommon::CaseName());

TEST(NOGControl, RefusesAChangeWhoseTotalLeavesThe32BitRange) {
    pos::StockList stock;
    // Ten on hand are enough for the 3 units asked for, so the refusal can come only from the
    // amount: 3 x 1000000000 is above 2147483647.
    postest::fillStock(stock, {{"gold", "020", 1000000000, 10}});
    pos::SaleList sale;
    postest::fillSale(sale, {{"020", "gold", 1000000000, 2}});
    Dialogue console("1");
    EXPECT_EQ(pos::NOGControl(1, 1, sale, stock), -1);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"020", "gold", 1000000000, 2}}));
    EXPECT_EQ(sale.total, 2000000000);
    // An amount out of range is reported with the same short-stock text. The single answer 1 ends
    // the wait at the first back prompt.
    EXPECT_EQ(console.printed(), "gold" + std::string(pos::text::shortStock) + kBack);
}

TEST(NOGControl, ChangesTheChosenLineOnly) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    // The first and third lines share a barcode, so a change that looked its line up by barcode
    // would hit the wrong one.
    postest::fillSale(sale, {{"001", "fruit", 100, 1}, {"010", "beer", 150, 2}, {"001", "fruit", 100, 4}});
    Dialogue console;
    EXPECT_EQ(pos::NOGControl(2, 3, sale, stock), 5);
    EXPECT_EQ(pos::NOGControl(3, -4, sale, stock), 0);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 1}, {"010", "beer", 150, 5}}));
    EXPECT_EQ(sale.total, 100 + 750);
}

// ---- The "No:" and "how many?" dialogue ----

struct DialogueCase {
    const char* what;
    const char* input;
    int result;
    const char* printed;
    // One quantity for each line left, in order; a shorter list means that a line was removed.
    std::vector<int32_t> quantitiesAfter;
};

void PrintTo(const DialogueCase& c, std::ostream* os) { *os << c.what; }

class QuantityDialogue : public testing::TestWithParam<DialogueCase> {};

TEST_P(QuantityDialogue, OnASaleOfThreeLines) {
    const DialogueCase& c = GetParam();
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}, {"010", "beer", 150, 2}, {"001", "fruit", 100, 3}});
    Dialogue console(c.input);
    EXPECT_EQ(pos::numOfGoodsView(sale, stock), c.result);
    EXPECT_EQ(console.printed(), c.printed);
    std::vector<int32_t> quantities;
    int64_t total = 0;
    for (const LineRow& line : linesOf(sale)) {
        quantities.push_back(line.quantity);
        // The expected total is rebuilt from the lines left, so the table needs no totals.
        // Widening the price first makes the product 64-bit.
        total += int64_t{line.price} * line.quantity;
    }
    EXPECT_EQ(quantities, c.quantitiesAfter);
    EXPECT_EQ(sale.total, total);
}

const DialogueCase kDialogues[] = {
    {"last line accepted", "3\n2\n", 5, "No:how many?\n", {1, 2, 5}},
    {"numbers outside 1 to count repeat", "0\n-1\n4\n3\n0\n", 3, "No:No:No:No:how many?\n", {1, 2, 3}},
    {"a word at No repeats", "x\n1\n1\n", 2, "No:No:how many?\n", {2, 2, 3}},
    // One character is dropped after the number, and only one: an answer on
    // the same line is still read.
    {"answer on the same line", "2 -2", 0, "No:how many?\n", {1, 3}},
    {"blank lines before the answer", "2\n\n\n1\n", 3, "No:how many?\n", {1, 3, 3}},
    {"a word at how many cancels", "1\nabc\n", -1, "No:how many?\n", {1, 2, 3}},
    {"end of input at how many", "1\n", -1, "No:how many?\n", {1, 2, 3}},
    {"end of input at No", "0\n", -1, "No:No:", {1, 2, 3}},
};

INSTANTIATE_TEST_SUITE_P(Answers, QuantityDialogue, testing::ValuesIn(kDialogues), testcommon::CaseName());

TEST(NumOfGoodsView, ASaleWithoutLinesGoesBackAtOnce) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    Dialogue console("1\n1\n");
    EXPECT_EQ(pos::numOfGoodsView(sale, stock), -1);
    EXPECT_EQ(console.printed(), "");
    // Nothing may be read when there is no line to choose, or answers meant for the next prompt
    // would be lost.
    EXPECT_EQ(console.unread(), "1\n1\n");
    EXPECT_EQ(sale.total, 0);
}

TEST(NumOfGoodsView, AShortStockRefusalEndsAtTheBackPrompt) {
    pos::StockList stock;
    postest::fillStock(stock, {{"fruit", "001", 100, 2}});
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    Dialogue console("1\n5\n3 1");
    EXPECT_EQ(pos::numOfGoodsView(sale, stock), -1);
    EXPECT_EQ(console.printed(), "No:how many?\n" + kShortFruit + kBack + kBack);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 1}}));
}

// ---- rmOfList ----

TEST(RmOfList, RemovesTheChosenLineAndItsAmount) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 3}, {"001", "fruit", 100, 1}});
    // The answers 0, -2, 4 and x each bring the prompt back; 2 is the fifth answer and picks the
    // beer.
    Dialogue console("0\n-2\n4\nx\n2\n");
    pos::rmOfList(sale, stock);
    const std::string prompt(pos::text::removePrompt);
    EXPECT_EQ(console.printed(), prompt + prompt + prompt + prompt + prompt);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 2}, {"001", "fruit", 100, 1}}));
    // The sale began at 200 + 450 + 100 = 750, and the beer line takes its 450 with it.
    EXPECT_EQ(sale.total, 300);
    // Removing a line gives nothing back to the stock list, so both counts stay as they were.
    EXPECT_EQ(postest::quantitiesOf(stock), (std::vector<int32_t>{100, 100}));
}

TEST(RmOfList, NothingToChooseFromOrNoAnswer) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList empty;
    Dialogue first("1\n");
    pos::rmOfList(empty, stock);
    EXPECT_EQ(first.printed(), "");

    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 2}});
    Dialogue second("");
    pos::rmOfList(sale, stock);
    // One prompt only: at the end of input the dialogue gives up instead of asking forever, and
    // the sale keeps its line.
    EXPECT_EQ(second.printed(), pos::text::removePrompt);
    EXPECT_EQ(sale.total, 200);
    EXPECT_EQ(linesOf(sale).size(), 1u);
}

}  // namespace
