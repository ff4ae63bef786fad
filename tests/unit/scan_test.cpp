// Scanning items into the current sale.
#include "scan.h"

#include <gtest/gtest.h>

#include <climits>

#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::LineRow;
using postest::linesOf;

// ---- One scan on an empty sale: which words find which stock entry ----

struct ScanCase {
    const char* word;
    int result;
    std::vector<LineRow> lines;
    int32_t total;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << "word " << testing::PrintToString(c.word); }

// Scans `c.word` over `stock` into an empty sale: the outcome, the lines and
// the total are the case's, and only the prompt is printed, whatever the
// outcome.
void expectScan(pos::StockList& stock, const ScanCase& c) {
    pos::SaleList sale;
    Dialogue console(std::string(c.word) + "\n");
    EXPECT_EQ(pos::barcodeInputView(sale, stock), c.result);
    EXPECT_EQ(linesOf(sale), c.lines);
    EXPECT_EQ(sale.total, c.total);
    EXPECT_EQ(console.printed(), pos::text::scanPrompt);
}

class ScanWord : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanWord, FindsTheEntryByItsFirstThreeCharacters) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    expectScan(stock, GetParam());
}

const ScanCase kScanCases[] = {
    {"001", 1, {{"001", "fruit", 100, 1}}, 100},
    {"010", 1, {{"010", "beer", 150, 1}}, 150},
    // A longer word agrees in its first three characters; the line carries
    // the stock entry's own barcode so checkout can take it off the stock.
    {"001x", 1, {{"001", "fruit", 100, 1}}, 100},
    {"0012", 1, {{"001", "fruit", 100, 1}}, 100},
    // Shorter than three characters: agrees only with an equal text.
    {"00", -1, {}, 0},
    {"01", -1, {}, 0},
    {"999", -1, {}, 0},
    {"100", -1, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Words, ScanWord, testing::ValuesIn(kScanCases));

// ---- Real barcodes: a word that is an item's whole barcode is that item ----

// EAN-13 codes of one country share their first three digits (880 for
// Korea); a three-character barcode may also share them with a longer one.
const std::vector<postest::StockRow> kRealBarcodes = {
    {"rice", "8801111111111", 5000, 10}, {"kimchi", "8802222222222", 3000, 10}, {"long", "0012", 7, 10},
    {"fruit", "001", 100, 10},           {"milk", "8803333333333", 900, 10},
};

class ScanWholeBarcode : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanWholeBarcode, FindsTheEntryOfThatBarcodeBeforeTheFirstThreeCharacters) {
    pos::StockList stock;
    postest::fillStock(stock, kRealBarcodes);
    expectScan(stock, GetParam());
}

const ScanCase kWholeBarcodeCases[] = {
    {"8802222222222", 1, {{"8802222222222", "kimchi", 3000, 1}}, 3000},
    {"8803333333333", 1, {{"8803333333333", "milk", 900, 1}}, 900},
    {"8801111111111", 1, {{"8801111111111", "rice", 5000, 1}}, 5000},
    // "001" is an item's whole barcode, though "0012" comes first and agrees
    // with it in three characters.
    {"001", 1, {{"001", "fruit", 100, 1}}, 100},
    {"0012", 1, {{"0012", "long", 7, 1}}, 7},
    // No whole barcode: the first entry agreeing in three characters, as before.
    {"8809999999999", 1, {{"8801111111111", "rice", 5000, 1}}, 5000},
    {"880", 1, {{"8801111111111", "rice", 5000, 1}}, 5000},
    {"001x", 1, {{"0012", "long", 7, 1}}, 7},
    {"88", -1, {}, 0},
    {"881", -1, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Words, ScanWholeBarcode, testing::ValuesIn(kWholeBarcodeCases));

// A scanner's reading at the home menu: only a whole barcode is a scan, and
// the reading is given, so nothing is read or printed.
class ScanAtTheMenu : public testing::TestWithParam<ScanCase> {};

TEST_P(ScanAtTheMenu, AddsOnlyTheEntryOfThatWholeBarcode) {
    const ScanCase& c = GetParam();
    pos::StockList stock;
    postest::fillStock(stock, kRealBarcodes);
    pos::SaleList sale;
    Dialogue console("unread");
    EXPECT_EQ(pos::scanWholeBarcode(sale, stock, c.word), c.result);
    EXPECT_EQ(linesOf(sale), c.lines);
    EXPECT_EQ(sale.total, c.total);
    EXPECT_EQ(console.printed(), "");
    EXPECT_EQ(console.unread(), "unread");
}

const ScanCase kMenuCases[] = {
    {"8802222222222", 1, {{"8802222222222", "kimchi", 3000, 1}}, 3000},
    {"001", 1, {{"001", "fruit", 100, 1}}, 100},
    {"0012", 1, {{"0012", "long", 7, 1}}, 7},
    // What the barcode prompt would find by its first three characters.
    {"8809999999999", -1, {}, 0},
    {"880", -1, {}, 0},
    {"001x", -1, {}, 0},
    {"00", -1, {}, 0},
};

INSTANTIATE_TEST_SUITE_P(Words, ScanAtTheMenu, testing::ValuesIn(kMenuCases));

// Two items that share "880" are two lines; a second scan of either raises its own.
TEST(Scan, TwoItemsSharingTheirFirstThreeDigitsAreTwoLines) {
    pos::StockList stock;
    postest::fillStock(stock, kRealBarcodes);
    pos::SaleList sale;
    Dialogue console("8802222222222 8803333333333 8802222222222");
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(linesOf(sale),
              (std::vector<LineRow>{{"8802222222222", "kimchi", 3000, 2}, {"8803333333333", "milk", 900, 1}}));
    EXPECT_EQ(sale.total, 6900);
}

// ---- Several scans ----

struct ScanSequence {
    const char* input;
    std::vector<LineRow> lines;
    int32_t total;
};

void PrintTo(const ScanSequence& c, std::ostream* os) { *os << "input " << testing::PrintToString(c.input); }

class ScanTwice : public testing::TestWithParam<ScanSequence> {};

TEST_P(ScanTwice, RaisesTheLineOrAppendsInScanOrder) {
    const ScanSequence& c = GetParam();
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    Dialogue console(c.input);
    while (pos::barcodeInputView(sale, stock) != -1 || !pos::inputEnded()) {}
    EXPECT_EQ(linesOf(sale), c.lines);
    EXPECT_EQ(sale.total, c.total);
}

const ScanSequence kSequences[] = {
    {"001 001", {{"001", "fruit", 100, 2}}, 200},
    {"001 010", {{"001", "fruit", 100, 1}, {"010", "beer", 150, 1}}, 250},
    {"010 001 010", {{"010", "beer", 150, 2}, {"001", "fruit", 100, 1}}, 400},
    // "001x" and "001" are the same item: one line, raised.
    {"001x 001", {{"001", "fruit", 100, 2}}, 200},
    {"001 001x 0019", {{"001", "fruit", 100, 3}}, 300},
    // A miss in between changes nothing.
    {"001 777 001", {{"001", "fruit", 100, 2}}, 200},
};

INSTANTIATE_TEST_SUITE_P(Sequences, ScanTwice, testing::ValuesIn(kSequences));

TEST(Scan, EndOfInputChangesNothing) {
    pos::StockList stock;
    postest::fillDefaultStock(stock);
    pos::SaleList sale;
    Dialogue console("");
    EXPECT_EQ(pos::barcodeInputView(sale, stock), -1);
    EXPECT_TRUE(linesOf(sale).empty());
    EXPECT_EQ(console.printed(), pos::text::scanPrompt);
}

// A scan that would carry the total or the line quantity out of the 32-bit
// range is refused and leaves the sale as it was.
TEST(Scan, RefusesAScanThatWouldOverflowTheTotal) {
    pos::StockList stock;
    postest::fillStock(stock, {{"gold", "020", 1000000000, 10}});
    pos::SaleList sale;
    Dialogue console("020 020 020");
    EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(sale.total, 2000000000);
    EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"020", "gold", 1000000000, 2}}));
    EXPECT_EQ(sale.total, 2000000000);
}

TEST(Scan, RefusesAScanThatWouldOverflowTheLineQuantity) {
    pos::StockList stock;
    postest::fillStock(stock, {{"free", "030", 0, 10}});
    pos::SaleList sale;
    postest::fillSale(sale, {{"030", "free", 0, INT32_MAX}});
    Dialogue console("030");
    EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"030", "free", 0, INT32_MAX}}));
    EXPECT_EQ(sale.total, 0);
}

TEST(Scan, ANewLineThatWouldOverflowTheTotalIsRefused) {
    pos::StockList stock;
    postest::fillStock(stock, {{"gold", "020", INT32_MAX - 100, 10}, {"beer", "010", 150, 10}});
    pos::SaleList sale;
    postest::fillSale(sale, {{"020", "gold", INT32_MAX - 100, 1}});
    Dialogue console("010");
    EXPECT_EQ(pos::barcodeInputView(sale, stock), 1);
    EXPECT_EQ(linesOf(sale).size(), 1u);
    EXPECT_EQ(sale.total, INT32_MAX - 100);
}

// ---- The list operations, as direct callers use them ----

TEST(IsOnSaleList, ComparesTheFirstThreeCharactersAndChangesNothing) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    EXPECT_EQ(pos::isOnSaleList(sale, "001"), 1);
    EXPECT_EQ(pos::isOnSaleList(sale, "001x"), 1);
    EXPECT_EQ(pos::isOnSaleList(sale, "00"), 0);
    EXPECT_EQ(pos::isOnSaleList(sale, "010"), 0);
    EXPECT_EQ(pos::isOnSaleList(sale, ""), 0);
    EXPECT_EQ(sale.total, 100);
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 1}}));

    pos::SaleList typed;
    postest::fillSale(typed, {{"001x", "fruit", 100, 1}});
    EXPECT_EQ(pos::isOnSaleList(typed, "001"), 1);
    pos::SaleList empty;
    EXPECT_EQ(pos::isOnSaleList(empty, "001"), 0);
}

TEST(AddQuantity, RaisesTheFirstLineOfAnEqualBarcode) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"010", "beer", 150, 1}, {"001", "fruit", 100, 2}, {"001", "fruit", 100, 5}});
    EXPECT_EQ(pos::addQuantity(sale, 100, "001"), 3);
    EXPECT_EQ(sale.total, 150 + 300 + 500);
    EXPECT_EQ(linesOf(sale)[2].quantity, 5);
}

TEST(AddQuantity, ComparesTheWholeTextAndMissesChangeNothing) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001x", "fruit", 100, 1}});
    for (const char* barcode : {"001", "001xy", "00", "999"}) {
        EXPECT_EQ(pos::addQuantity(sale, 100, barcode), -1) << barcode;
    }
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001x", "fruit", 100, 1}}));
    EXPECT_EQ(sale.total, 100);
}

TEST(AddSaleList, AppendsEvenWhenTheBarcodeIsOnTheSale) {
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    pos::addSaleList(sale, 100, "fruit", "001");
    EXPECT_EQ(linesOf(sale), (std::vector<LineRow>{{"001", "fruit", 100, 1}, {"001", "fruit", 100, 1}}));
    EXPECT_EQ(sale.total, 200);
    // The line holds copies of the texts it was given.
    std::string name = "beer";
    std::string barcode = "010";
    pos::addSaleList(sale, 150, name, barcode);
    name = "xxxx";
    barcode = "999";
    EXPECT_EQ(linesOf(sale).back(), (LineRow{"010", "beer", 150, 1}));
    EXPECT_EQ(sale.total, 350);
}

}  // namespace
