// The stock list, the daily stock file and the time file, each test in a
// fresh shop folder of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "FileManager.h"
#include "fileio.h"
#include "records.h"
#include "shop_fixture.h"

namespace {

namespace fs = std::filesystem;

using postest::kDefaultStockBytes;
using postest::kStockFile;
using postest::namesIn;
using postest::readFile;
using postest::ShopTest;
using postest::StockRow;
using postest::writeFile;

// The entries of a list in order, checking the links on the way.
std::vector<StockRow> entriesOf(const pos::StockList& list) {
    std::vector<StockRow> entries;
    // The entries lie between two sentinel nodes held in the list itself, so the walk stops at the
    // address of tailer and not at null. On an empty list header.next is already that address, and
    // the result is empty.
    for (const pos::Stock* s = list.header.next; s != &list.tailer; s = s->next) {
        entries.push_back({s->name, s->barcode, s->price, s->quantity});
        // On the last entry this looks at tailer.prev too. It is an EXPECT because GoogleTest's
        // ASSERT macros return without a value and so cannot be used in a function that returns a
        // vector.
        EXPECT_EQ(s->next->prev, s);
    }
    EXPECT_EQ(list.header.prev, nullptr);
    EXPECT_EQ(list.tailer.next, nullptr);
    return entries;
}

// A row holds name, barcode, price, quantity, while a record in the file holds name, price,
// barcode, quantity: {"beer", "010", 150, 100} is written as "beer 150 010 100".
const std::vector<StockRow> kDefault{{"fruit", "001", 100, 100}, {"beer", "010", 150, 100}};

// ==== Reading the daily stock file ====

using StockFile = ShopTest;

// The line with the leading space is what a failed write of the stock file prints, the line with
// the exclamation mark is the one for a stock file that could not be read. Their order shows that
// the default stock is tried on disk before the failed read is reported. The caller still gets a
// filled list.
TEST_F(StockFile, WithoutStockFolderBothFailureLinesAndTheDefaultList) {
    fs::remove(pos::kStockFolder);
    const auto list = pos::getStockList(kStockFile, 27);
    EXPECT_EQ(entriesOf(*list), kDefault);
    EXPECT_EQ(console_.printed(), " file not opened\nfile not opened!\n");
    EXPECT_FALSE(fs::exists(pos::kStockFolder));
}

// A stock file asked for, of day 27 or another day, read with day 27.
struct StockPathCase {
    const char* name;
    std::string path;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the namespace
// of the type. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const StockPathCase& c, std::ostream* os) { *os << c.name; }

// Both suites below ask with day 27, so the second path tells apart what the path decides (the
// file read) from what the day decides (the file written).
const std::vector<StockPathCase> kPathCases = {
    {"TheGivenDaysFile", pos::stockFilePathOf("20170927")},
    {"AnotherDaysFile", pos::stockFilePathOf("20170915")},
};

class StockFileMissing : public ShopTest, public testing::WithParamInterface<StockPathCase> {};

// The default stock, written to the file of the given day (27), not to the
// path asked for.
TEST_P(StockFileMissing, GivesTheDefaultStockAndWritesItForTheGivenDay) {
    const auto list = pos::getStockList(GetParam().path, 27);
    EXPECT_EQ(entriesOf(*list), kDefault);
    EXPECT_EQ(list->count, 2);
    EXPECT_EQ(readFile(kStockFile), kDefaultStockBytes);
    // 17 bytes for "fruit 100 001 100", 2 for the CR LF and 16 for "beer 150 010 100" make 35, so
    // neither a line end nor a zero byte follows the last record. A missing file counts as size 0
    // here.
    EXPECT_EQ(readFile(kStockFile).value_or("").size(), 35u);
    EXPECT_EQ(console_.printed(), "file not opened!\n");
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

INSTANTIATE_TEST_SUITE_P(Table, StockFileMissing, testing::ValuesIn(kPathCases), testcommon::CaseName());

class StockFileUnreadable : public ShopTest, public testing::WithParamInterface<StockPathCase> {};

// A stock file that is there but cannot be read is never replaced, and no
// other stock file is made.
TEST_P(StockFileUnreadable, GivesTheDefaultListAndIsLeftAlone) {
    const std::string path = GetParam().path;
    // A folder at the path exists but cannot be read as a file, which gives an unreadable stock
    // file without relying on permission bits.
    fs::create_directory(path);
    const auto list = pos::getStockList(path, 27);
    EXPECT_EQ(entriesOf(*list), kDefault);
    EXPECT_EQ(list->count, 2);
    // Only the line of the failed read is printed. The line of a failed write would show that the
    // default stock had been tried on this path.
    EXPECT_EQ(console_.printed(), "file not opened!\n");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{fs::path(path).filename().string()});
}

INSTANTIATE_TEST_SUITE_P(Table, StockFileUnreadable, testing::ValuesIn(kPathCases), testcommon::CaseName());

// Empty entries mean that the file is there but holds no whole record. That is not the same as a
// missing file: no default stock takes its place.
struct ReadCase {
    const char* name;
    std::string content;
    std::vector<StockRow> entries;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class StockFileRead : public ShopTest, public testing::WithParamInterface<ReadCase> {};

// Reading goes word by word, so a record may spread over several lines. A line end only matters
// after a bad number, where the rest of that line is dropped and reading goes on with the next
// one.
TEST_P(StockFileRead, BuildsAnEntryFromEveryWholeRecord) {
    writeFile(kStockFile, GetParam().content);
    const auto list = pos::getStockList(kStockFile, 27);
    EXPECT_EQ(entriesOf(*list), GetParam().entries);
    EXPECT_EQ(list->count, static_cast<int32_t>(GetParam().entries.size()));
    EXPECT_EQ(console_.printed(), "");
    EXPECT_EQ(readFile(kStockFile), GetParam().content) << "reading must not change the file";
}

// "b x 002 2" fails at x, its remaining words are dropped, and "c 3 003 3" gives the next entry.
// "1x" is refused whole rather than read as 1, and 2147483648, one above INT32_MAX, is a bad
// number and is not clamped. "beer 150 010" lacks a quantity and gives no entry. The length 9 in
// the noise row is three bytes of name and the six of " 5 x 1".
INSTANTIATE_TEST_SUITE_P(
    Table, StockFileRead,
    testing::ValuesIn(std::vector<ReadCase>{
        {"DefaultBytes", kDefaultStockBytes, kDefault},
        {"TrailingCrLf", kDefaultStockBytes + "\r\n", kDefault},
        {"TrailingWhiteSpace", kDefaultStockBytes + " \t\r\n\r\n  ", kDefault},
        {"Empty", "", {}},
        {"OnlyWhiteSpace", "\r\n \r\n", {}},
        {"AnyWhiteSpaceSeparates", "fruit\t100  001\n100\r\n\r\n  beer 150\t\t010 100", kDefault},
        {"Negative", "fruit -100 001 -5", {{"fruit", "001", -100, -5}}},
        {"Limits", "a 2147483647 001 -2147483648", {{"a", "001", INT32_MAX, INT32_MIN}}},
        {"LongTextsReadWhole",
         "watermelon 300 0123456789 5\r\nbeer 150 010 100",
         {{"watermelon", "0123456789", 300, 5}, {"beer", "010", 150, 100}}},
        {"KoreanName", "\xBB\xE7\xB0\xFA 500 002 7", {{"\xBB\xE7\xB0\xFA", "002", 500, 7}}},
        {"BadPriceSkipsToTheNextLine",
         "fruit abc 001 100\r\n"
         "beer 150 010 100",
         {kDefault[1]}},
        {"BadQuantitySkipsToTheNextLine",
         "fruit 100 001 1x\r\n"
         "beer 150 010 100",
         {kDefault[1]}},
        {"PriceOutOfRange",
         "fruit 2147483648 001 100\r\n"
         "beer 150 010 100",
         {kDefault[1]}},
        {"QuantityOutOfRange",
         "fruit 100 001 -2147483649\r\n"
         "beer 150 010 100",
         {kDefault[1]}},
        {"BadRecordInTheMiddle", "a 1 001 1\r\nb x 002 2\r\nc 3 003 3", {{"a", "001", 1, 1}, {"c", "003", 3, 3}}},
        {"BadLastRecord", "fruit 100 001 100\r\nbeer 150 010 many", {kDefault[0]}},
        {"CutLastRecord", "fruit 100 001 100\r\nbeer 150 010", {kDefault[0]}},
        {"CutAfterName", "fruit", {}},
        {"BinaryNoise", std::string("\x01\xFF\x7F 5 x 1", 9), {{"\x01\xFF\x7F", "x", 5, 1}}},
    }),
    testcommon::CaseName());

// ==== Writing it ====

struct WriteCase {
    const char* name;
    std::vector<StockRow> entries;
    std::string content;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class StockFileWrite : public ShopTest, public testing::WithParamInterface<WriteCase> {};

TEST_P(StockFileWrite, WritesRecordsThatReadBackTheSame) {
    pos::StockList list;
    postest::fillStock(list, GetParam().entries);
    pos::syncStockFile(list, 27);
    EXPECT_EQ(readFile(kStockFile), GetParam().content);
    const auto back = pos::getStockList(kStockFile, 27);
    EXPECT_EQ(entriesOf(*back), GetParam().entries);
    // An empty console also shows that the file was found on reading, since a missing one would
    // have printed its line and given the default stock.
    EXPECT_EQ(console_.printed(), "");
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")})
        << "no temporary left";
}

// Made in the room of a text held before, longer or shorter, the content is
// the same: nothing of that text is left.
TEST_P(StockFileWrite, TakesTheRoomOfAnotherTextWhole) {
    pos::StockList list;
    postest::fillStock(list, GetParam().entries);
    // Each text is a copy that the call overwrites. With 40 bytes more than the content the string
    // has to shrink; "y" has to grow, except for the empty list, where even that one byte must go.
    for (std::string text : {std::string(GetParam().content.size() + 40, 'x'), std::string("y")}) {
        pos::stockFileContent(list, text);
        EXPECT_EQ(text, GetParam().content);
    }
}

// The numbers sit where the digit count changes: 9 and 10, 999999999 and 1000000000, each with its
// negative. -2147483648 is the longest at 11 characters. Price 9 and quantity 10 of {"a", "1", 9,
// 10} stand on either side of the barcode, as "a 9 1 10".
INSTANTIATE_TEST_SUITE_P(
    Table, StockFileWrite,
    testing::ValuesIn(std::vector<WriteCase>{
        {"Default", kDefault, kDefaultStockBytes},
        {"OneEntryHasNoLineEnd", {{"fruit", "001", 100, 100}}, "fruit 100 001 100"},
        {"EmptyListEmptyFile", {}, ""},
        {"Negative", {{"fruit", "001", -1, -250}, {"beer", "010", 150, 0}}, "fruit -1 001 -250\r\nbeer 150 010 0"},
        {"Limits", {{"a", "1", INT32_MIN, INT32_MAX}}, "a -2147483648 1 2147483647"},
        {"DigitsAtEachSideOfATen",
         {{"a", "1", 9, 10},
          {"b", "2", -9, -10},
          {"c", "3", 999999999, 1000000000},
          {"d", "4", -999999999, -1000000000}},
         "a 9 1 10\r\nb -9 2 -10\r\nc 999999999 3 1000000000\r\nd -999999999 4 -1000000000"},
        {"LongAndKorean",
         {{"watermelon", "0123456789", 3, 4}, {"\xBB\xE7\xB0\xFA", "002", 5, 6}},
         "watermelon 3 0123456789 4\r\n\xBB\xE7\xB0\xFA 5 002 6"},
    }),
    testcommon::CaseName());

// The day is padded to two digits behind 201709, so 5 gives 20170905. Padding only adds and never
// cuts: day 100 keeps its three digits and gives 201709100.
TEST_F(StockFile, FileNameCarriesTheTwoDigitDay) {
    pos::StockList list;
    postest::fillStock(list, kDefault);
    pos::syncStockFile(list, 5);
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170905")), kDefaultStockBytes);
    EXPECT_EQ(pos::stockFilePathForDay(5), pos::stockFilePathOf("20170905"));
    EXPECT_EQ(pos::stockFilePathForDay(27), kStockFile);
    EXPECT_EQ(pos::stockFilePathForDay(100), pos::stockFilePathOf("201709100"));
    EXPECT_EQ(pos::makesnum3(0), "00");
    EXPECT_EQ(pos::makesnum3(9), "09");
    EXPECT_EQ(pos::makesnum3(10), "10");
    EXPECT_EQ(pos::makesnum3(31), "31");
}

TEST_F(StockFile, FailedWriteKeepsTheOldFile) {
    writeFile(kStockFile, "old 1 001 1");
    // The function gets the path of a write and makes that write fail by returning true. The
    // comparison here works because it is asked about the final name of the stock file, not about
    // that of a temporary.
    pos::setWriteFault([](const std::string& path) { return path == pos::stockFilePathOf("20170927"); });
    pos::StockList list;
    postest::fillStock(list, kDefault);
    pos::syncStockFile(list, 27);
    EXPECT_EQ(console_.printed(), " file not opened\n");
    EXPECT_EQ(readFile(kStockFile), "old 1 001 1");
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

TEST_F(StockFile, CountIsTheNumberOfEntriesAppended) {
    pos::StockList list;
    EXPECT_EQ(list.count, 0);
    pos::makeStockList(list, 27);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(readFile(kStockFile), kDefaultStockBytes);
    pos::initStockList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(entriesOf(list), std::vector<StockRow>{});
    // Checked directly because entriesOf never enters its loop on an empty list and so does not
    // look at tailer.prev.
    EXPECT_EQ(list.header.next, &list.tailer);
    EXPECT_EQ(list.tailer.prev, &list.header);
    const auto read = pos::getStockList(kStockFile, 27);
    EXPECT_EQ(read->count, 2);
}

TEST_F(StockFile, LinkStockInsertsBeforeTheGivenEntry) {
    pos::StockList list;
    postest::fillStock(list, kDefault);
    pos::Stock* beer = list.tailer.prev;
    // makeStock takes the quantity before the price, the reverse of StockRow: 7 and 80 here come
    // back as price 80 and quantity 7.
    pos::linkStock(beer, pos::makeStock("milk", "100", 7, 80));
    EXPECT_EQ(entriesOf(list), (std::vector<StockRow>{kDefault[0], {"milk", "100", 80, 7}, kDefault[1]}));
    // The list now holds three entries with a count of 2, so code that links an entry itself has
    // to adjust count on its own.
    EXPECT_EQ(list.count, 2) << "linkStock alone does not count";
}

// ==== Lookups ====

struct LookupCase {
    const char* barcode;
    int found;              // checkStockList's result
    const char* checkName;  // the name it gives, or the untouched one
    int32_t price;
    const char* exactName;  // findBarcode's entry, or nullptr
};

// PrintToString puts quotes round the barcode, so the empty one can still be seen in the test
// output.
void PrintTo(const LookupCase& c, std::ostream* os) { *os << "barcode " << testing::PrintToString(c.barcode); }

class StockLookup : public testing::TestWithParam<LookupCase> {};

TEST_P(StockLookup, ComparesThreeBytesOrTheWholeBarcode) {
    const LookupCase& c = GetParam();
    pos::StockList list;
    postest::fillStock(list, kDefault);
    // Neither -7 nor "untouched" is in the stock, so finding them afterwards proves that a miss
    // leaves both outputs as the caller set them.
    int32_t price = -7;
    std::string name = "untouched";
    EXPECT_EQ(pos::checkStockList(list, c.barcode, price, name), c.found);
    EXPECT_EQ(name, c.checkName);
    EXPECT_EQ(price, c.price);
    const pos::Stock* exact = pos::findBarcode(list, c.barcode);
    if (c.exactName == nullptr) {
        EXPECT_EQ(exact, nullptr);
    } else {
        ASSERT_NE(exact, nullptr);
        EXPECT_EQ(exact->name, c.exactName);
    }
    const pos::Stock* prefix = pos::matchBarcode(list, c.barcode);
    EXPECT_EQ(prefix != nullptr, c.found == 1);
}

// "0012" agrees with "001" in its first three bytes, so checkStockList gives fruit, while
// findBarcode compares the whole text and gives nothing. "01" is shorter than three bytes and does
// not match "010": the end of the text counts as a difference.
INSTANTIATE_TEST_SUITE_P(Table, StockLookup,
                         testing::ValuesIn(std::vector<LookupCase>{
                             {"001", 1, "fruit", 100, "fruit"},
                             {"010", 1, "beer", 150, "beer"},
                             {"011", 0, "untouched", -7, nullptr},
                             {"0012", 1, "fruit", 100, nullptr},
                             {"0109", 1, "beer", 150, nullptr},
                             {"01", 0, "untouched", -7, nullptr},
                             {"00", 0, "untouched", -7, nullptr},
                             {"", 0, "untouched", -7, nullptr},
                             {"100", 0, "untouched", -7, nullptr},
                         }));

TEST(StockLookupEmpty, EmptyListFindsNothing) {
    pos::StockList list;
    int32_t price = 3;
    std::string name = "x";
    EXPECT_EQ(pos::checkStockList(list, "001", price, name), 0);
    EXPECT_EQ(pos::findBarcode(list, "001"), nullptr);
    EXPECT_EQ(price, 3);
}

TEST(StockLookupShort, ShortBarcodeMatchesOnlyItself) {
    pos::StockList list;
    // "012" stands first, so a comparison over just the two bytes of "01" would stop there and
    // give "long".
    postest::fillStock(list, {{"long", "012", 1, 1}, {"short", "01", 2, 2}});
    int32_t price = 0;
    std::string name;
    EXPECT_EQ(pos::checkStockList(list, "01", price, name), 1);
    EXPECT_EQ(name, "short");
    EXPECT_EQ(pos::findBarcode(list, "01")->name, "short");
}

// ==== Restocking ====

using FixStock = ShopTest;

TEST_F(FixStock, AddsReturnedQuantitiesAndWritesThePath) {
    pos::StockList stock;
    postest::fillStock(stock, kDefault);
    pos::StockList returned;
    // These rows carry only a name and a quantity. Their empty barcode and price of 0 must not
    // reach the stock, whose own barcode and price stay.
    postest::fillStock(returned, {{"fruit", "", 0, 3}, {"beer", "", 0, 2}});
    pos::fixStockFile(returned, stock, pos::stockFilePathOf("20170926"));
    EXPECT_EQ(entriesOf(stock), (std::vector<StockRow>{{"fruit", "001", 100, 103}, {"beer", "010", 150, 102}}));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170926")), "fruit 100 001 103\r\nbeer 150 010 102");
    EXPECT_EQ(console_.printed(), "");
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170926")});
}

struct FixCase {
    const char* name;
    std::vector<StockRow> stock;
    std::vector<StockRow> returned;
    std::vector<StockRow> after;
};

void PrintTo(const FixCase& c, std::ostream* os) { *os << c.name; }

class FixStockNames : public ShopTest, public testing::WithParamInterface<FixCase> {};

TEST_P(FixStockNames, RestocksTheFirstEntryOfTheSameName) {
    pos::StockList stock;
    postest::fillStock(stock, GetParam().stock);
    pos::StockList returned;
    postest::fillStock(returned, GetParam().returned);
    pos::fixStockFile(returned, stock, kStockFile);
    EXPECT_EQ(entriesOf(stock), GetParam().after);
    // Reading back shows that the file was written after the quantities were added, not before.
    const auto back = pos::getStockList(kStockFile, 27);
    EXPECT_EQ(entriesOf(*back), GetParam().after);
}

// INT32_MAX - 1 plus 5 would pass the limit by 4 and is held at INT32_MAX; INT32_MIN + 1 less 5 is
// held at INT32_MIN likewise. Two returned rows of one name are applied one after the other, 100 +
// 1 + 1 = 102, but of two stock entries with one name only the first is raised, because the search
// ends there.
INSTANTIATE_TEST_SUITE_P(
    Table, FixStockNames,
    testing::ValuesIn(std::vector<FixCase>{
        {"WholeNameNotItsPrefix",
         {{"beers", "020", 10, 5}, {"beer", "010", 150, 100}},
         {{"beer", "", 0, 2}},
         {{"beers", "020", 10, 5}, {"beer", "010", 150, 102}}},
        {"LongerNameFindsOnlyItself",
         {{"beer", "010", 150, 100}, {"beers", "020", 10, 5}},
         {{"beers", "", 0, 4}},
         {{"beer", "010", 150, 100}, {"beers", "020", 10, 9}}},
        {"ShorterNameFindsNothing", kDefault, {{"bee", "", 0, 4}, {"fruits", "", 0, 1}}, kDefault},
        {"UnknownNameChangesNothing", kDefault, {{"melon", "", 0, 9}}, kDefault},
        {"OnlyTheFirstOfTwoSameNames",
         {{"fruit", "001", 100, 1}, {"fruit", "002", 200, 1}},
         {{"fruit", "", 0, 5}},
         {{"fruit", "001", 100, 6}, {"fruit", "002", 200, 1}}},
        {"ReturnedTwiceAddsTwice",
         kDefault,
         {{"beer", "", 0, 1}, {"beer", "", 0, 1}},
         {kDefault[0], {"beer", "010", 150, 102}}},
        {"HeldAtTheUpperLimit",
         {{"fruit", "001", 100, INT32_MAX - 1}},
         {{"fruit", "", 0, 5}},
         {{"fruit", "001", 100, INT32_MAX}}},
        {"HeldAtTheLowerLimit",
         {{"fruit", "001", 100, INT32_MIN + 1}},
         {{"fruit", "", 0, -5}},
         {{"fruit", "001", 100, INT32_MIN}}},
        {"NegativeStockGoesUp", {{"fruit", "001", 100, -3}}, {{"fruit", "", 0, 5}}, {{"fruit", "001", 100, 2}}},
    }),
    testcommon::CaseName());

TEST_F(FixStock, UnwritablePathKeepsTheAddedQuantities) {
    pos::StockList stock;
    postest::fillStock(stock, kDefault);
    pos::StockList returned;
    postest::fillStock(returned, {{"fruit", "", 0, 3}});
    pos::fixStockFile(returned, stock, "nofolder/" + pos::recordName(pos::kStockFileRecord, "20170927"));
    EXPECT_EQ(console_.printed(), " file not opened\n");
    // The quantities are added before the write is tried and stay added when it fails: 100 + 3 =
    // 103.
    EXPECT_EQ(stock.header.next->quantity, 103);
    EXPECT_FALSE(fs::exists("nofolder"));
}

TEST_F(FixStock, WriteFaultLeavesTheOldFileByteIdentical) {
    writeFile(kStockFile, kDefaultStockBytes);
    // Returning true for any path makes each write fail, so the old bytes survive only if the file
    // is not emptied before the failure is known.
    pos::setWriteFault([](const std::string&) { return true; });
    pos::StockList stock;
    postest::fillStock(stock, kDefault);
    pos::StockList returned;
    postest::fillStock(returned, {{"beer", "", 0, 3}});
    pos::fixStockFile(returned, stock, kStockFile);
    EXPECT_EQ(console_.printed(), " file not opened\n");
    EXPECT_EQ(readFile(kStockFile), kDefaultStockBytes);
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

// ==== The time file ====

using TimeFile = ShopTest;

struct TimeReadCase {
    const char* name;
    std::string content;
    std::string word;  // returned and echoed
};

void PrintTo(const TimeReadCase& c, std::ostream* os) { *os << c.name; }

class TimeFileRead : public ShopTest, public testing::WithParamInterface<TimeReadCase> {};

TEST_P(TimeFileRead, EchoesAndReturnsTheFirstWord) {
    writeFile(pos::timeFilePath(), GetParam().content);
    EXPECT_EQ(pos::getMyClockFile(), GetParam().word);
    EXPECT_EQ(console_.printed(), GetParam().word);
}

// White space before the word is passed over and "beta" is left alone. The 5000 characters show
// that no smaller fixed size cuts the word. An empty file is no failure: it gives an empty word
// and no message, unlike a missing one.
INSTANTIATE_TEST_SUITE_P(Table, TimeFileRead,
                         testing::ValuesIn(std::vector<TimeReadCase>{
                             {"FirstWordAfterWhiteSpace", "\r\n  alpha beta\r\n", "alpha"},
                             {"LongWordReadWhole", std::string(5000, 't'), std::string(5000, 't')},
                             {"EmptyFileGivesNothing", "", ""},
                         }),
                         testcommon::CaseName());

// A shop whose time file cannot be read.
struct TimeUnreadableCase {
    const char* name;
    void (*prepare)();
};

void PrintTo(const TimeUnreadableCase& c, std::ostream* os) { *os << c.name; }

class TimeFileUnreadable : public ShopTest, public testing::WithParamInterface<TimeUnreadableCase> {};

TEST_P(TimeFileUnreadable, PrintsTheFailureLineAndGivesNothing) {
    // This runs in the test body because the paths it changes belong to the fresh shop folder of
    // this test, which is not there yet when the table is built.
    GetParam().prepare();
    EXPECT_EQ(pos::getMyClockFile(), "");
    EXPECT_EQ(console_.printed(), " file not opened\n");
}

INSTANTIATE_TEST_SUITE_P(Table, TimeFileUnreadable,
                         testing::ValuesIn(std::vector<TimeUnreadableCase>{
                             {"MissingFile", [] {}},
                             {"MissingFolder", [] { fs::remove(pos::kTimeFolder); }},
                             {"AFolderInItsPlace", [] { fs::create_directory(pos::timeFilePath()); }},
                         }),
                         testcommon::CaseName());

TEST_F(TimeFile, SetWritesTheTextAsItStands) {
    writeFile(pos::timeFilePath(), "an older and longer text");
    pos::setMyClockFile("20170927 x\r\n");
    EXPECT_EQ(readFile(pos::timeFilePath()), "20170927 x\r\n");
    EXPECT_EQ(console_.printed(), "");
    // Reading comes after the check of the empty console because getMyClockFile echoes the word it
    // returns. It gives only the part before the blank, although the file holds the whole text.
    EXPECT_EQ(pos::getMyClockFile(), "20170927");
    EXPECT_EQ(namesIn(pos::kTimeFolder), std::vector<std::string>{pos::recordName(pos::kTimeFileRecord)});
}

TEST_F(TimeFile, SetWithoutFolderPrintsTheFailureLine) {
    fs::remove(pos::kTimeFolder);
    pos::setMyClockFile("x");
    EXPECT_EQ(console_.printed(), " file not opened\n");
    EXPECT_FALSE(fs::exists(pos::kTimeFolder));
}

}  // namespace
