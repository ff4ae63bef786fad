// posterm --scanner end to end: at the home menu an answer that is exactly an
// item's barcode scans that item, as choice 1 and the barcode would, and any
// other answer is a menu choice as before; a sale made so leaves the very
// records of the same sale made through choice 1.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "records.h"
#include "texts.h"

namespace scannertest {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::homeTurn;
using e2e::kStockFile;
using e2e::Line;
using e2e::StockRecord;
using e2e::str;

const std::string kApple = "\xBB\xE7\xB0\xFA";  // 사과
const std::string kRamen = "\xB6\xF3\xB8\xE9";  // 라면

// EAN-13 items of Korea, which share "880", before a three-character code.
const std::vector<StockRecord> kShopItems = {
    {kApple, 1200, "8801234567890", 50},
    {kRamen, 900, "8801234567906", 40},
    {"fruit", 100, "001", 100},
};

const std::vector<StockRecord> kDefaultStock = {{"fruit", 100, "001", 100}, {"beer", 150, "010", 100}};

// An item whose barcode is also a menu choice.
const std::vector<StockRecord> kBarcodeOne = {{"gum", 50, "1", 10}, {"fruit", 100, "001", 100}};

e2e::RunOptions scannerOptions(bool scanner) {
    e2e::RunOptions options = e2e::onClock(Clock::frozen);
    if (scanner) options.args = {"--scanner"};
    return options;
}

// Every file and folder under the shop folder, hidden ones included, with
// each file's bytes.
std::map<std::string, std::string> everything(const e2e::Shop& shop) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shop.root())) {
        const std::string relative = fs::relative(entry.path(), shop.root()).string();
        entries[relative] = entry.is_directory() ? "<folder>" : shop.read(relative);
    }
    return entries;
}

class Scanner : public testing::Test {
protected:
    // A shop whose time file holds "T" and whose day's stock is `items`.
    static void stock(const e2e::Shop& shop, const std::vector<StockRecord>& items) {
        shop.write(e2e::kTimeFile, "T");
        shop.write(kStockFile, e2e::stockFile(items));
    }
};

// The same sale, once through choice 1 and once from a scanner at the home
// menu (with one item still through choice 1): every record, byte for byte,
// and the same screens but for the barcode prompts the scanner skips.
TEST_F(Scanner, ASaleScannedAtTheMenuLeavesTheRecordsOfChoiceOne) {
    e2e::Shop byChoice;
    e2e::Shop byScanner;
    stock(byChoice, kShopItems);
    stock(byScanner, kShopItems);
    const e2e::RunResult chosen =
        byChoice.run(e2e::posterm(), "1\n1\n8801234567906\n1\n001\n1\n8801234567906\n1\n8801234567890\n3\n5000\n1\n",
                     scannerOptions(false));
    const e2e::RunResult scanned = byScanner.run(
        e2e::posterm(), "1\n8801234567906\n001\n8801234567906\n1\n8801234567890\n3\n5000\n1\n", scannerOptions(true));

    const std::vector<Line> one{{kRamen, 900, 1}};
    const std::vector<Line> two{{kRamen, 900, 1}, {"fruit", 100, 1}};
    const std::vector<Line> three{{kRamen, 900, 2}, {"fruit", 100, 1}};
    const std::vector<Line> sold{{kRamen, 900, 2}, {"fruit", 100, 1}, {kApple, 1200, 1}};
    const std::string paid = str(text::cashPrompt) + str(e2e::kClear) + e2e::checkoutScreen(sold, 5000) + homeTurn();
    const std::string prompt = str(text::scanPrompt);
    EXPECT_EQ(chosen.exitCode, 0);
    EXPECT_EQ(chosen.err, "");
    EXPECT_EQ(chosen.out, e2e::started() + prompt + homeTurn(one) + prompt + homeTurn(two) + prompt + homeTurn(three) +
                              prompt + homeTurn(sold) + paid);
    EXPECT_EQ(scanned.exitCode, 0);
    EXPECT_EQ(scanned.err, "");
    EXPECT_EQ(scanned.out,
              e2e::started() + homeTurn(one) + homeTurn(two) + homeTurn(three) + prompt + homeTurn(sold) + paid);

    EXPECT_EQ(everything(byScanner), everything(byChoice));
    EXPECT_EQ(byScanner.read(e2e::kReceipt), e2e::receiptFile(sold, "27", "00", "10"));
    EXPECT_EQ(byScanner.read(e2e::kSaleLog), e2e::saleLogEntry(sold, "27", "00", "10"));
    EXPECT_EQ(byScanner.read(kStockFile), e2e::stockFile({{kApple, 1200, "8801234567890", 49},
                                                          {kRamen, 900, "8801234567906", 38},
                                                          {"fruit", 100, "001", 99}}));
}

// On the real calendar too: the scanned sale leaves the records of the same
// sale through choice 1, its receipt numbered to the second.
TEST_F(Scanner, OnTheRealCalendarASaleScannedAtTheMenuLeavesTheRecordsOfChoiceOne) {
    const std::string todaysStock = pos::stockFilePathOf("20240310");
    e2e::Shop byChoice;
    e2e::Shop byScanner;
    for (const e2e::Shop* shop : {&byChoice, &byScanner}) {
        shop->write(e2e::kTimeFile, "T");
        shop->write(todaysStock, e2e::stockFile(kShopItems));
    }
    const e2e::RunOptions chosenOptions = e2e::realTimeAt("2024-03-10 12:00:00");
    e2e::RunOptions scannedOptions = chosenOptions;
    scannedOptions.args.push_back("--scanner");
    const e2e::RunResult chosen =
        byChoice.run(e2e::posterm(), "1\n1\n8801234567890\n1\n001\n3\n5000\n1\n", chosenOptions);
    const e2e::RunResult scanned = byScanner.run(e2e::posterm(), "1\n8801234567890\n001\n3\n5000\n1\n", scannedOptions);
    EXPECT_EQ(chosen.exitCode, 0);
    EXPECT_EQ(scanned.exitCode, 0);
    EXPECT_EQ(scanned.err, "");

    EXPECT_EQ(everything(byScanner), everything(byChoice));
    const std::vector<Line> sold{{kApple, 1200, 1}, {"fruit", 100, 1}};
    EXPECT_EQ(byScanner.read(pos::receiptPathOf("20240310120000")), e2e::receiptFileAt(sold, "2024.03.10.12.00.00"));
    EXPECT_EQ(byScanner.read(todaysStock), e2e::stockFile({{kApple, 1200, "8801234567890", 49},
                                                           {kRamen, 900, "8801234567906", 40},
                                                           {"fruit", 100, "001", 99}}));
}

// ==== What each answer at the home menu does ====

// One answer's turn: the barcode prompt when the answer was choice 1, then
// the home turn with the sale's lines after it.
struct Turn {
    bool prompted;
    std::vector<Line> lines;
};

struct MenuCase {
    std::string name;
    std::vector<StockRecord> items;
    std::string input;  // after the power-on
    std::vector<Turn> turns;
};

void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.name; }

const std::vector<Line> kOneFruit{{"fruit", 100, 1}};
const std::vector<Line> kOneApple{{kApple, 1200, 1}};

const std::vector<MenuCase> kMenuCases = {
    {"EanCodesOfItemsSharingTheirFirstDigits",
     kShopItems,
     "8801234567906\n8801234567890\n8801234567906\n",
     {{false, {{kRamen, 900, 1}}},
      {false, {{kRamen, 900, 1}, {kApple, 1200, 1}}},
      {false, {{kRamen, 900, 2}, {kApple, 1200, 1}}}}},
    // "001" reads as the number 1, and is fruit's barcode.
    {"ACodeThatReadsAsANumberIsAScan",
     kDefaultStock,
     "001\n010\n001\n",
     {{false, kOneFruit},
      {false, {{"fruit", 100, 1}, {"beer", 150, 1}}},
      {false, {{"fruit", 100, 2}, {"beer", 150, 1}}}}},
    {"OneIsStillChoiceOne", kDefaultStock, "1\n010\n", {{true, {{"beer", 150, 1}}}}},
    // As an unknown choice: the screens again, the sale as it was.
    {"ACodeOfNoItemDoesNothing", kShopItems, "8809999999999\n", {{false, {}}}},
    {"NumbersOutsideTheMenuDoNothing", kDefaultStock, "0\n8\n-3\n", {{false, {}}, {false, {}}, {false, {}}}},
    // Choice 1 would sell the first item that agrees in three characters;
    // the menu sells only a whole barcode.
    {"WordsSharingOnlyTheFirstThreeCharactersDoNothing",
     kShopItems,
     "880\n8801234567\n88012345678901\n001x\n",
     {{false, {}}, {false, {}}, {false, {}}, {false, {}}}},
    {"AtTheBarcodePromptTheyStillFindTheirItem",
     kShopItems,
     "1\n880\n1\n001x\n",
     {{true, kOneApple}, {true, {{kApple, 1200, 1}, {"fruit", 100, 1}}}}},
    // An item whose barcode is "1" takes that answer; choice 1 is then "01".
    {"AnItemWhoseBarcodeIsAChoiceTakesThatAnswer",
     kBarcodeOne,
     "1\n01\n001\n",
     {{false, {{"gum", 50, 1}}}, {true, {{"gum", 50, 1}, {"fruit", 100, 1}}}}},
};

class ScannerAnswers : public Scanner, public testing::WithParamInterface<MenuCase> {};

TEST_P(ScannerAnswers, ScanAWholeBarcodeOrChooseAsBefore) {
    const MenuCase& c = GetParam();
    e2e::Shop shop;
    stock(shop, c.items);
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n" + c.input, scannerOptions(true));
    std::string expected = e2e::started();
    for (const Turn& turn : c.turns) expected += (turn.prompted ? str(text::scanPrompt) : "") + homeTurn(turn.lines);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, expected);
    // Nothing was paid for: no record, the stock as it was.
    EXPECT_EQ(shop.list(pos::kSaleFolder), std::vector<std::string>{});
    EXPECT_EQ(shop.list(pos::kSaleLogFolder), std::vector<std::string>{});
    EXPECT_EQ(shop.read(kStockFile), e2e::stockFile(c.items));
}

INSTANTIATE_TEST_SUITE_P(Menu, ScannerAnswers, testing::ValuesIn(kMenuCases), testcommon::CaseName());

// Without the option the menu reads numbers as ever: "001" is choice 1, and
// a whole code is an unknown choice.
TEST_F(Scanner, WithoutTheOptionABarcodeAtTheMenuIsANumber) {
    e2e::Shop shop;
    stock(shop, kShopItems);
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n8801234567890\n001\n8801234567906\n", scannerOptions(false));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, e2e::started() + homeTurn() + str(text::scanPrompt) + homeTurn({{kRamen, 900, 1}}));
}

}  // namespace scannertest
