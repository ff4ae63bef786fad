// posstock end to end: the shop's own items imported from a spreadsheet's
// CSV and sold by their real barcodes at the terminal, exported again with
// the quantities the sale left; a delivery received, a price set, an item
// removed, a merge; never beside a running terminal, which is refused in
// turn while posstock holds the shop; a bad CSV changes nothing.
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace posstocktest {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::kStockFile;
using e2e::str;

// Korean names in the UTF-8 of a user's CSV and the CP949 of the records.
const std::string kRamenUtf8 = "\xEB\x9D\xBC\xEB\xA9\xB4";  // 라면
const std::string kRamen = "\xB6\xF3\xB8\xE9";
const std::string kAppleUtf8 = "\xEC\x82\xAC\xEA\xB3\xBC";  // 사과
const std::string kApple = "\xBB\xE7\xB0\xFA";
const std::string kBananaMilkUtf8 = "\xEB\xB0\x94\xEB\x82\x98\xEB\x82\x98\xEC\x9A\xB0\xEC\x9C\xA0";  // 바나나우유
const std::string kBananaMilk = "\xB9\xD9\xB3\xAA\xB3\xAA\xBF\xEC\xC0\xAF";

// Three items with EAN-13 barcodes of Korea, all beginning with 880.
const std::string kItemsCsv = "name,price,barcode,quantity\r\n" + kAppleUtf8 + ",1200,8801234567890,50\r\n" +
                              kRamenUtf8 + ",900,8801234567906,40\r\n" + kBananaMilkUtf8 + ",1500,8809876543210,24\r\n";

std::string itemsFile(int32_t apple, int32_t ramen, int32_t bananaMilk) {
    return e2e::stockFile({{kApple, 1200, "8801234567890", apple},
                           {kRamen, 900, "8801234567906", ramen},
                           {kBananaMilk, 1500, "8809876543210", bananaMilk}});
}

const std::string kLongNames =
    "posstock: 1 name is longer than 7 bytes: the terminal reads names whole, but its screens line up names of at "
    "most 7 bytes\n";
const std::string kHeld = "posstock: a terminal is already running in this shop folder\n";

// posstock reads no clock: it runs without libfaketime.
e2e::RunOptions withArgs(std::vector<std::string> args) {
    e2e::RunOptions options;
    options.args = std::move(args);
    return options;
}

e2e::RunResult posstock(const e2e::Shop& shop, std::vector<std::string> args, std::string_view input = "") {
    return shop.run(e2e::posstock(), input, withArgs(std::move(args)));
}

// Whether some process holds the shop folder's lock, as the system lists
// its locks: seen from outside, so the look cannot take the lock itself.
bool shopIsHeld(const e2e::Shop& shop) {
    struct stat info {};
    if (::stat(shop.root().c_str(), &info) != 0) return false;
    std::ostringstream id;
    id << std::hex << std::setfill('0') << std::setw(2) << major(info.st_dev) << ":" << std::setw(2)
       << minor(info.st_dev) << ":" << std::dec << info.st_ino << " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);) {
        if (line.find(" FLOCK ") != std::string::npos && line.find(id.str()) != std::string::npos) return true;
    }
    return false;
}

class Posstock : public testing::Test {
protected:
    Posstock() { shop.write(e2e::kTimeFile, "T"); }

    // A CSV beside the shop folder, as a user keeps it.
    std::string csvFile(std::string_view name, std::string_view bytes) const {
        const std::string path = (fs::path(shop.root()).parent_path() / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    e2e::Shop shop;
};

// ==== Sold by their real barcodes ====

// Two items that share "880" are told apart by their whole barcodes: the
// receipt, the sale log and the stock file name each with its count, and
// an export after the sale shows the quantities it left.
TEST_F(Posstock, ImportedItemsAreSoldByTheirWholeBarcodes) {
    const e2e::RunResult imported = posstock(shop, {"import", csvFile("items.csv", kItemsCsv)});
    EXPECT_EQ(imported.exitCode, 0) << imported.err;
    EXPECT_EQ(imported.out, kStockFile + ": 3 items imported\n");
    EXPECT_EQ(imported.err, kLongNames);
    ASSERT_EQ(shop.read(kStockFile), itemsFile(50, 40, 24));

    const std::vector<e2e::Line> oneRamen{{kRamen, 900, 1}};
    const std::vector<e2e::Line> twoRamen{{kRamen, 900, 2}};
    const std::vector<e2e::Line> sold{{kRamen, 900, 2}, {kBananaMilk, 1500, 1}};
    const e2e::RunResult r =
        shop.run(e2e::posterm(), "1\n1\n8801234567906\n1\n8801234567906\n1\n8809876543210\n3\n5000\n1\n",
                 e2e::onClock(Clock::frozen));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, e2e::started() + str(text::scanPrompt) + e2e::homeTurn(oneRamen) + str(text::scanPrompt) +
                         e2e::homeTurn(twoRamen) + str(text::scanPrompt) + e2e::homeTurn(sold) + str(text::cashPrompt) +
                         str(e2e::kClear) + e2e::checkoutScreen(sold, 5000) + e2e::homeTurn());
    EXPECT_EQ(shop.read(e2e::kReceipt), e2e::receiptFile(sold, "27", "00", "10"));
    EXPECT_EQ(shop.read(e2e::kSaleLog), e2e::saleLogEntry(sold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), itemsFile(50, 38, 23));

    const e2e::RunResult exported = posstock(shop, {"export"});
    EXPECT_EQ(exported.exitCode, 0);
    EXPECT_EQ(exported.err, "");
    EXPECT_EQ(exported.out, "name,price,barcode,quantity\r\n" + kAppleUtf8 + ",1200,8801234567890,50\r\n" + kRamenUtf8 +
                                ",900,8801234567906,38\r\n" + kBananaMilkUtf8 + ",1500,8809876543210,23\r\n");
    const e2e::RunResult listed = posstock(shop, {});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, "name        barcode        price  quantity\n" + kAppleUtf8 +
                              "        8801234567890   1200        50\n" + kRamenUtf8 +
                              "        8801234567906    900        38\n" + kBananaMilkUtf8 +
                              "  8809876543210   1500        23\n");

    // Exported, then imported again: the same stock file, byte for byte.
    const std::string before = shop.read(kStockFile);
    EXPECT_EQ(posstock(shop, {"import", "-"}, exported.out).exitCode, 0);
    EXPECT_EQ(shop.read(kStockFile), before);
}

// A delivery, a price, a removal and a merge, each written whole; the last
// one leaves the list the terminal then sells from.
TEST_F(Posstock, ReceivesPricesRemovesAndMerges) {
    ASSERT_EQ(posstock(shop, {"import", "-"}, kItemsCsv).exitCode, 0);

    e2e::RunResult r = posstock(shop, {"receive", "-"}, "barcode,quantity\n8809876543210,12\n8801234567890,0\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kStockFile + ": 2 items received\n");
    EXPECT_EQ(shop.read(kStockFile), itemsFile(50, 40, 36));

    r = posstock(shop, {"price", "8801234567906", "950"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kStockFile + ": " + kRamenUtf8 + " (8801234567906) now costs 950\n");
    r = posstock(shop, {"remove", "8801234567890"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kStockFile + ": " + kAppleUtf8 + " (8801234567890) removed\n");
    EXPECT_EQ(shop.read(kStockFile),
              e2e::stockFile({{kRamen, 950, "8801234567906", 40}, {kBananaMilk, 1500, "8809876543210", 36}}));

    r = posstock(shop, {"import", "--merge", "-"},
                 "barcode,name,price,quantity\n8809876543210,milk,1400,30\n001,fruit,100,10\n");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, kStockFile + ": 1 changed and 1 added of 2 items\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(kStockFile), e2e::stockFile({{kRamen, 950, "8801234567906", 40},
                                                     {"milk", 1400, "8809876543210", 30},
                                                     {"fruit", 100, "001", 10}}));
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

// Where the terminal has not written a stock file yet, posstock works on the
// default stock the terminal would start with, and writes only when it
// changes it.
TEST_F(Posstock, AShopWithoutAStockFileHasTheDefaultItems) {
    const std::string note =
        "posstock: there is no " + kStockFile + " yet: the terminal starts with these default items\n";
    e2e::RunResult r = posstock(shop, {"list", "--csv"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "name,price,barcode,quantity\r\nfruit,100,001,100\r\nbeer,150,010,100\r\n");
    EXPECT_EQ(r.err, note);
    EXPECT_FALSE(shop.exists(kStockFile));
    r = posstock(shop, {"price", "010", "160"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(kStockFile), e2e::stockFile({{"fruit", 100, "001", 100}, {"beer", 160, "010", 100}}));
}

// export -o writes the file whole; it will not write among the shop's
// records, and writes what is no regular file in place, as posreport does.
TEST_F(Posstock, ExportsToAFile) {
    shop.write(kStockFile, e2e::defaultStockFile(7, 8));
    const std::string out = (fs::path(shop.root()).parent_path() / "items.csv").string();
    EXPECT_EQ(posstock(shop, {"export", "-o", out}).exitCode, 0);
    std::ifstream written(out, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>()};
    EXPECT_EQ(bytes, "name,price,barcode,quantity\r\nfruit,100,001,7\r\nbeer,150,010,8\r\n");
    const auto before = e2e::everythingIn(shop);
    const e2e::RunResult refused =
        posstock(shop, {"export", "-o", testcommon::inFolder(pos::kStockFolder) + "items.csv"});
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.err, "posstock: will not write into a record folder of the shop: " +
                               (fs::canonical(shop.root()) / pos::kStockFolder / "items.csv").string() +
                               "; try posstock --help\n");
    EXPECT_EQ(e2e::everythingIn(shop), before);

    // Nor over what is no regular file: a FIFO nothing reads stays a FIFO,
    // and the export says so at once rather than wait for a reader.
    const std::string fifo = (fs::path(shop.root()).parent_path() / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const e2e::RunResult notAFile = posstock(shop, {"export", "-o", fifo});
    EXPECT_EQ(notAFile.exitCode, 1);
    EXPECT_EQ(notAFile.err, "posstock: " + fifo + ": No such device or address (nothing is reading this FIFO)\n");
    EXPECT_EQ(fs::status(fifo).type(), fs::file_type::fifo);
}

// ==== Never beside a running terminal ====

struct BesideCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    bool atBackPrompt;  // the terminal waits at a checkout's back prompt, its intent on disk; else at the menu
};

void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

class BesideATerminal : public testing::TestWithParam<BesideCase> {};

// Refused in one line with status 1, the shop as it was (the running
// checkout's intent included); the terminal's checkout then comes out right.
TEST_P(BesideATerminal, IsRefusedAndTheTerminalSellsOn) {
    const BesideCase& c = GetParam();
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(kStockFile, e2e::defaultStockFile());
    e2e::Session terminal = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
    terminal.send("1\n");
    ASSERT_TRUE(terminal.expect(text::menuLine));
    if (c.atBackPrompt) {
        terminal.send("1\n001\n3\n100\n");
        ASSERT_TRUE(terminal.expect(text::backPrompt));
        ASSERT_TRUE(shop.exists(pos::kIntentPath));
    }
    const auto before = e2e::everythingIn(shop);
    const e2e::RunResult refused = posstock(shop, c.args, c.input);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, kHeld);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(e2e::everythingIn(shop), before);

    // Reading goes on beside it.
    EXPECT_EQ(posstock(shop, {"list"}).exitCode, 0);

    terminal.send(c.atBackPrompt ? "1\n" : "1\n001\n3\n100\n1\n");
    ASSERT_TRUE(terminal.expect(text::menuLine));
    if (!c.atBackPrompt) {
        ASSERT_TRUE(terminal.expect(text::menuLine));
    }
    EXPECT_EQ(terminal.finish().exitCode, 0);
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(99, 100));
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
}

const std::vector<BesideCase> kBesideCases = {
    {"ImportAtTheMenu", {"import", "-"}, "name,price,barcode,quantity\nfruit,1,001,1\n", false},
    {"ImportAtABackPrompt", {"import", "-"}, "name,price,barcode,quantity\nfruit,1,001,1\n", true},
    {"ReceiveAtABackPrompt", {"receive", "-"}, "barcode,quantity\n001,5\n", true},
    {"PriceAtTheMenu", {"price", "001", "120"}, "", false},
    {"RemoveAtABackPrompt", {"remove", "010"}, "", true},
};

INSTANTIATE_TEST_SUITE_P(Posstock, BesideATerminal, testing::ValuesIn(kBesideCases), testcommon::CaseName());

// While posstock holds the shop (here waiting for its CSV on standard
// input), a terminal started is refused as beside another terminal; once
// posstock has written, the terminal starts on the new items.
TEST_F(Posstock, ATerminalStartedWhilePosstockHoldsTheShopIsRefused) {
    shop.write(kStockFile, e2e::defaultStockFile());
    e2e::Session importing = shop.start(e2e::posstock(), withArgs({"import", "-"}));
    ASSERT_TRUE(importing.waitUntil([&] { return shopIsHeld(shop); }, "posstock to hold the shop"));
    const e2e::RunResult refused = shop.run(e2e::posterm(), "1\n", e2e::onClock(Clock::frozen));
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.err, "posterm: a terminal is already running in this shop folder\n");
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());

    importing.send(kItemsCsv);
    const e2e::RunResult done = importing.finish();
    EXPECT_EQ(done.exitCode, 0) << done.err;
    EXPECT_EQ(shop.read(kStockFile), itemsFile(50, 40, 24));
    const e2e::RunResult started = shop.run(e2e::posterm(), "1\n1\n8809876543210\n", e2e::onClock(Clock::frozen));
    EXPECT_EQ(started.exitCode, 0);
    EXPECT_EQ(started.out, e2e::started() + str(text::scanPrompt) + e2e::homeTurn({{kBananaMilk, 1500, 1}}));
}

// A terminal killed at a checkout's back prompt leaves its sale to be
// completed; posstock completes it before it receives, so the sale and the
// delivery both count (the next start would otherwise write the sale's
// stock over the delivery).
TEST_F(Posstock, ReceivesAfterCompletingAnInterruptedSale) {
    shop.write(kStockFile, e2e::defaultStockFile());
    {
        e2e::Session killed = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
        killed.send("1\n1\n001\n3\n100\n");
        ASSERT_TRUE(killed.expect(text::backPrompt));
        ASSERT_TRUE(shop.exists(pos::kIntentPath));
        killed.signal(SIGKILL);
        ASSERT_TRUE(killed.reapKilled());
    }
    const e2e::RunResult r = posstock(shop, {"receive", "-"}, "barcode,quantity\n001,10\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "posstock: completed an interrupted sale\n");
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(109, 100));
    EXPECT_EQ(shop.read(e2e::kSaleLog), e2e::saleLogEntry(e2e::kFruit, "27", "00", "10"));
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
    EXPECT_EQ(shop.run(e2e::posterm(), "", e2e::onClock(Clock::frozen)).err, "");
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(109, 100));
}

// ==== Checked first: a bad CSV or argument changes nothing ====

struct RefusedCase {
    std::string name;
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string err;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class Refused : public testing::TestWithParam<RefusedCase> {};

// Each bad row named on its own line, or the one line of a bad argument;
// then the status, and not a byte of the shop changed (no temporary left).
TEST_P(Refused, ChangesNothing) {
    const RefusedCase& c = GetParam();
    e2e::Shop shop;
    shop.write(kStockFile, e2e::defaultStockFile());
    shop.write(pos::stockFilePathOf("20170926"), e2e::defaultStockFile(1, 2));
    const auto before = e2e::everythingIn(shop);
    const e2e::RunResult r = posstock(shop, c.args, c.input);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(e2e::everythingIn(shop), before);
}

const std::string kTry = "; try posstock --help\n";
const std::string kItemsHeader = "name,price,barcode,quantity\n";

const std::vector<RefusedCase> kRefusedCases = {
    {"BadRowsAmongGoodOnes",
     {"import", "-"},
     kItemsHeader + "apple,100,880,5\nbad name,1,881,1\npear,100,880,1\nmilk,-3,882,1\nkiwi,1,883,1.5\n",
     2,
     "posstock: standard input:3: name: \"bad name\" holds white space\n"
     "posstock: standard input:4: barcode: \"880\" is given twice (first on line 2)\n"
     "posstock: standard input:5: price: \"-3\" is negative\n"
     "posstock: standard input:6: quantity: \"1.5\" is not a whole number in the 32-bit range\n"},
    {"AHeaderWithoutQuantity",
     {"import", "-"},
     "name,price,barcode\napple,1,2\n",
     2,
     "posstock: standard input:1: header: the column \"quantity\" is missing (the columns are "
     "name,price,barcode,quantity)\n"},
    {"AMergeGivingTwoItemsOneName",
     {"import", "--merge", "-"},
     kItemsHeader + "beer,1,020,1\n",
     2,
     "posstock: standard input:2: name: \"beer\" is the name of the item with barcode \"010\", which stays on the "
     "list\n"},
    {"ADeliveryPastTheRange",
     {"receive", "-"},
     "barcode,quantity\n010,1\n001,2147483600\n999,1\n",
     2,
     "posstock: standard input:3: quantity: 2147483600 more than the 100 on hand leaves the 32-bit range\n"
     "posstock: standard input:4: barcode: \"999\" is not on the list\n"},
    {"APriceNotOnTheList", {"price", "999", "5"}, "", 2, "posstock: barcode \"999\" is not on the list\n"},
    {"ANegativePrice", {"price", "--", "001", "-5"}, "", 2, "posstock: price \"-5\" is negative\n"},
    {"ABarcodeWithASpace", {"remove", "0 1"}, "", 2, "posstock: barcode \"0 1\" holds white space\n"},
    {"AnImportWithoutItsFile", {"import"}, "", 2, "posstock: import wants a CSV FILE, or - for standard input" + kTry},
    {"APriceWithoutItsPrice", {"price", "001"}, "", 2, "posstock: price wants a BARCODE and a PRICE" + kTry},
    {"AnOptionOfAnotherVerb", {"list", "--merge"}, "", 2, "posstock: --merge is not an option of posstock list" + kTry},
    {"AnUnknownOption", {"export", "-x"}, "", 2, "posstock: unknown option \"-x\"" + kTry},
    {"HelpWithOthers", {"list", "--help"}, "", 2, "posstock: --help stands alone" + kTry},
    {"OneArgumentTooMany", {"remove", "001", ".", "more"}, "", 2, "posstock: unexpected argument \"more\"" + kTry},
    {"ACsvThatIsNotThere", {"import", "no-such.csv"}, "", 1, "posstock: no-such.csv: No such file or directory\n"},
    {"ACsvThatIsAFolder",
     {"receive", pos::kStockFolder},
     "",
     1,
     "posstock: " + str(pos::kStockFolder) + ": Is a directory\n"},
    {"NotAShopFolder",
     {"import", "-", pos::kSaleFolder},
     "",
     1,
     "posstock: " + str(pos::kSaleFolder) + " is not a shop folder (it has no " + str(pos::kStockFolder) +
         " folder)\n"},
    {"NoSuchFolder", {"list", "nowhere"}, "", 1, "posstock: nowhere: no such folder\n"},
};

INSTANTIATE_TEST_SUITE_P(Posstock, Refused, testing::ValuesIn(kRefusedCases), testcommon::CaseName());

// A stock file that is there but cannot be read holds the shop's real
// counts: posstock neither lists a guess nor writes over it.
TEST_F(Posstock, AStockFileThatCannotBeReadIsLeftAlone) {
    fs::create_directory(shop.path(kStockFile));
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"list"}, {"export"}, {"import", "-"}, {"price", "001", "5"}}) {
        const e2e::RunResult r = posstock(shop, args, "name,price,barcode,quantity\nfruit,1,001,1\n");
        EXPECT_EQ(r.exitCode, 1) << args[0];
        EXPECT_EQ(r.err, "posstock: " + kStockFile + ": Is a directory\n") << args[0];
        EXPECT_EQ(r.out, "") << args[0];
    }
    EXPECT_TRUE(fs::is_directory(shop.path(kStockFile)));
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

TEST_F(Posstock, HelpAndVersion) {
    const e2e::RunResult help = posstock(shop, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: posstock [list] [--csv] [SHOP]\n")) << help.out;
    EXPECT_NE(help.out.find("loads at its next start (" + kStockFile + "), in CP949.\n"), std::string::npos)
        << help.out;
    const e2e::RunResult version = posstock(shop, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, "posstock " POSTERM_VERSION "\n");
}

}  // namespace posstocktest
