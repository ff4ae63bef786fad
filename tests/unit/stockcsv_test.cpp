// The shop's items as CSV: the reader's syntax (quoting, byte order mark,
// line ends, header order, empty lines), every refusal of a bad row with its
// line and field, the changes to the list (all or nothing, merge by barcode,
// receiving at the 32-bit limits), and a stock file that comes back byte for
// byte through an export and an import.
#include "stockcsv.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "FileManager.h"
#include "shop_fixture.h"

namespace stockcsvtest {

using postest::StockRow;

// In UTF-8, as a user's CSV holds them, and in CP949, as the stock file does.
const std::string kAppleUtf8 = "\xEC\x82\xAC\xEA\xB3\xBC";  // 사과
// CP949 takes two bytes for each of these letters where UTF-8 takes three, so the same word is 4
// bytes long in the stock file and 6 in a CSV. The two constants look alike when printed but never
// compare equal.
const std::string kAppleCp949 = "\xBB\xE7\xB0\xFA";
const std::string kRamenUtf8 = "\xEB\x9D\xBC\xEB\xA9\xB4";  // 라면
const std::string kRamenCp949 = "\xB6\xF3\xB8\xE9";
const std::string kHeader = "name,price,barcode,quantity\n";

// The rows come out as name, barcode, price, quantity, which is not the column order of the CSV
// (name, price, barcode, quantity).
std::vector<StockRow> rowsOfList(const pos::StockList& list) {
    std::vector<StockRow> rows;
    // The header and the tailer are end markers inside the list object and hold no item. In an
    // empty list header.next is already the tailer, so the result is empty.
    for (const pos::Stock* s = list.header.next; s != &list.tailer; s = s->next) {
        rows.push_back({s->name, s->barcode, s->price, s->quantity});
    }
    return rows;
}

}  // namespace stockcsvtest

namespace pos {
// GoogleTest finds a printer by the namespace of its argument, so this one has to stand in pos. In
// stockcsvtest it would not be found, and a failure would show the problem in GoogleTest's
// fallback form.
void PrintTo(const RowProblem& p, std::ostream* os) {
    *os << "{" << p.line << " " << p.field << ": " << p.reason << "}";
}
}  // namespace pos

namespace stockcsvtest {

// ==== The CSV syntax ====

struct Row {
    // The line the row starts on, not its index: a quoted field that spans lines moves the rows
    // after it further down.
    int64_t line;
    std::vector<std::string> fields;
    // Empty for a good row, so the cases can leave it out. A row with an error still has the
    // fields read from it.
    std::string error = "";
    // The error takes part in the comparison, so an unexpected message fails a case even when the
    // line and the fields are right.
    bool operator==(const Row&) const = default;
};

// PrintToString puts each field in quotes and escapes its control characters, so a CR, an LF or an
// empty field can be told apart in a failure message.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "{line " << r.line << ":";
    for (const std::string& f : r.fields) *os << " " << testing::PrintToString(f);
    if (!r.error.empty()) *os << " error " << r.error;
    *os << "}";
}

struct SyntaxCase {
    std::string name;
    std::string text;
    std::vector<Row> rows;
};

// The name alone stands for the case in test output; without this the parameter would be shown in
// GoogleTest's fallback form.
void PrintTo(const SyntaxCase& c, std::ostream* os) { *os << c.name; }

class CsvSyntax : public testing::TestWithParam<SyntaxCase> {};

// A row with an error still makes next() return true, so it is collected like the others, and only
// the end of the text ends the loop. An empty text therefore gives no row at all.
TEST_P(CsvSyntax, GivesEachRowWithItsFirstLine) {
    pos::CsvReader reader(GetParam().text);
    std::vector<Row> rows;
    // The same row and error serve every call, so the fields are copied out as strings each time.
    // In the case TextAfterAClosingQuote the second row expects no error, which holds only if
    // next() clears the message of the first.
    pos::CsvRow row;
    std::string error;
    while (reader.next(row, error)) rows.push_back({row.line, {row.fields.begin(), row.fields.end()}, error});
    EXPECT_EQ(rows, GetParam().rows);
}

// The refusal cases further down spell out this message and the next one again, so a change of
// wording has to be made there too.
const std::string kNotClosed = "a quoted field is not closed before the end of the file";
const std::string kAfterQuote = "text follows the closing quote of a field";

const std::vector<SyntaxCase> kSyntaxCases = {
    {"CrLf", "a,b\r\nc,d\r\n", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"LfAndNoLastLineEnd", "a,b\nc,d", {{1, {"a", "b"}}, {2, {"c", "d"}}}},
    {"ALoneCr", "a\rb", {{1, {"a"}}, {2, {"b"}}}},
    {"ByteOrderMark", "\xEF\xBB\xBFname,x\r\n", {{1, {"name", "x"}}}},
    {"AByteOrderMarkLaterIsText",
     "a\n\xEF\xBB\xBF"
     "b",
     {{1, {"a"}},
      {2,
       {"\xEF\xBB\xBF"
        "b"}}}},
    {"QuotedCommaAndQuotes", "\"a,b\",\"say \"\"hi\"\"\"\r\n", {{1, {"a,b", "say \"hi\""}}}},
    {"QuotedAndPlainFieldsMixed", "\"a\",b,\"c\"\r\nd,\"e\"", {{1, {"a", "b", "c"}}, {2, {"d", "e"}}}},
    {"QuotedLineEndsCountAsLines", "\"a\r\nb\nc\",d\r\ne\r\n", {{1, {"a\r\nb\nc", "d"}}, {4, {"e"}}}},
    {"EmptyFields", ",,\r\n", {{1, {"", "", ""}}}},
    {"ATrailingComma", "a,\r\n", {{1, {"a", ""}}}},
    {"AnEmptyLine", "a\r\n\r\nb", {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
    {"AnEmptyQuotedField", "\"\",x", {{1, {"", "x"}}}},
    {"AQuoteInsideAnUnquotedField", "ab\"c,d", {{1, {"ab\"c", "d"}}}},
    {"TextAfterAClosingQuote", "\"ab\"c,d\r\ne", {{1, {"abc", "d"}, kAfterQuote}, {2, {"e"}}}},
    {"AQuoteLeftOpen", "a\r\nb,\"c\r\nd", {{1, {"a"}}, {2, {"b", "c\r\nd"}, kNotClosed}}},
    {"Nothing", "", {}},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, CsvSyntax, testing::ValuesIn(kSyntaxCases), testcommon::CaseName());

// ==== Items CSV: what is read ====

struct ReadCase {
    std::string name;
    std::string csv;
    // The line of each item, in the order of the items; skipped rows have no entry.
    std::vector<int64_t> lines;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ItemsCsvRead : public testing::TestWithParam<ReadCase> {};

// Every spelling gives the same items: the texts in CP949, a neutralised
// formula prefix taken off, the 32-bit limits accepted.
TEST_P(ItemsCsvRead, TakesTheColumnsByTheirNames) {
    pos::ItemRows read;
    pos::readItemsCsv(GetParam().csv, read);
    EXPECT_EQ(read.problems, std::vector<pos::RowProblem>{});
    // A barcode is text, so 001 keeps its zeros, while the price and the quantity become numbers.
    // A price may be 0 but not negative; a quantity may go down to the lowest 32-bit value.
    EXPECT_EQ(rowsOfList(read.items), (std::vector<StockRow>{{"fruit", "001", 0, -2147483648},
                                                             {kAppleCp949, "8801234567890", 2147483647, 12},
                                                             {"=x", "-1", 5, -3}}));
    // These lines are kept beside the items because a later check, such as the one for repeated
    // barcodes, still has to name the line of a row.
    EXPECT_EQ(read.lines, GetParam().lines);
}

const std::vector<ReadCase> kReadCases = {
    {"InTheFileOrder",
     kHeader + "fruit,0,001,-2147483648\n" + kAppleUtf8 + ",2147483647,8801234567890,12\n'=x,5,'-1,-3\n",
     {2, 3, 4}},
    {"AnyOrderAndCaseWithAByteOrderMarkAndCrLf",
     "\xEF\xBB\xBFQuantity, Barcode ,PRICE,Name\r\n-2147483648,001,0,fruit\r\n12,8801234567890,2147483647," +
         kAppleUtf8 + "\r\n-3,'-1,5,'=x",
     {2, 3, 4}},
    {"EmptyLinesAndEmptyRowsBetween",
     "\n\nname,price,barcode,quantity\n\n\"fruit\",\"0\",\"001\",\"-2147483648\"\n,,,\n" + kAppleUtf8 +
         ",2147483647,8801234567890,12\r\n\r\n'=x,'5,'-1,'-3\n\n",
     {5, 7, 9}},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, ItemsCsvRead, testing::ValuesIn(kReadCases), testcommon::CaseName());

// ==== Items CSV: each refusal ====

struct RefusalCase {
    std::string name;
    std::string csv;
    std::vector<pos::RowProblem> problems;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

class ItemsCsvRefusal : public testing::TestWithParam<RefusalCase> {};

// One problem per bad row, with its line, field and reason; the good rows
// around them are still read.
TEST_P(ItemsCsvRefusal, NamesTheLineTheFieldAndTheReason) {
    pos::ItemRows read;
    pos::readItemsCsv(GetParam().csv, read);
    // The whole list is compared, so a second problem for the same row would fail the case as
    // surely as a missing one.
    EXPECT_EQ(read.problems, GetParam().problems);
}

// Every problem with the header itself ends with this list of columns; a delivery's header names
// its own two columns instead.
const std::string kColumns = " (the columns are name,price,barcode,quantity)";
// A text that is no number and a number out of range get the same reason.
const std::string kNotWhole = " is not a whole number in the 32-bit range";

std::vector<pos::RowProblem> bad(std::string field, std::string reason) { return {{2, field, reason}}; }

const std::vector<RefusalCase> kRefusals = {
    {"EmptyName", kHeader + ",1,b,1", bad("name", "is empty")},
    {"NameWithASpace", kHeader + "a b,1,b,1", bad("name", "\"a b\" holds white space")},
    {"NameWithATab", kHeader + "\"a\tb\",1,b,1", bad("name", "\"a\\x09b\" holds white space")},
    {"NameWithAnIdeographicSpace",
     kHeader + "a\xE3\x80\x80"
               "b,1,b,1",
     bad("name",
         "\"a\xE3\x80\x80"
         "b\" holds white space")},
    {"NameWithALineEnd", kHeader + "\"a\nb\",1,b,1", bad("name", "\"a\\x0Ab\" holds white space")},
    {"NameWithAControlCharacter",
     kHeader + "a\x01"
               "b,1,b,1",
     bad("name", "\"a\\x01b\" holds a control character")},
    {"NameCp949CannotWrite", kHeader + "\xF0\x9F\x8D\x8E,1,b,1",
     bad("name", "\"\xF0\x9F\x8D\x8E\" cannot be written in CP949")},
    {"NameThatIsNotUtf8", kHeader + "\xBB\xE7,1,b,1", bad("name", "\"\\xBB\\xE7\" is not UTF-8 text")},
    {"EmptyBarcode", kHeader + "a,1,,1", bad("barcode", "is empty")},
    {"BarcodeWithASpace", kHeader + "a,1,880 1,1", bad("barcode", "\"880 1\" holds white space")},
    {"BarcodeCp949CannotWrite", kHeader + "a,1,\xE0\xB8\x81,1",
     bad("barcode", "\"\xE0\xB8\x81\" cannot be written in CP949")},
    {"EmptyPrice", kHeader + "a,,b,1", bad("price", "is empty")},
    {"PriceWithAFraction", kHeader + "a,1.5,b,1", bad("price", "\"1.5\"" + kNotWhole)},
    {"PriceWithThousands", kHeader + "a,\"1,000\",b,1", bad("price", "\"1,000\"" + kNotWhole)},
    {"PriceWithASpace", kHeader + "a, 5,b,1", bad("price", "\" 5\"" + kNotWhole)},
    {"NegativePrice", kHeader + "a,-1,b,1", bad("price", "\"-1\" is negative")},
    {"PricePast32Bits", kHeader + "a,2147483648,b,1", bad("price", "\"2147483648\"" + kNotWhole)},
    {"EmptyQuantity", kHeader + "a,1,b,", bad("quantity", "is empty")},
    {"QuantityNotANumber", kHeader + "a,1,b,x", bad("quantity", "\"x\"" + kNotWhole)},
    {"QuantityPast32Bits", kHeader + "a,1,b,-2147483649", bad("quantity", "\"-2147483649\"" + kNotWhole)},
    {"TooFewFields", kHeader + "a,1,b", bad("", "has 3 fields where the header has 4")},
    {"TooManyFields", kHeader + "a,1,b,1,", bad("", "has 5 fields where the header has 4")},
    {"AQuoteLeftOpen", kHeader + "a,1,\"b,1", bad("", "a quoted field is not closed before the end of the file")},
    {"TextAfterAClosingQuote", kHeader + "\"a\"x,1,b,1", bad("", "text follows the closing quote of a field")},
    {"EachBadRowOnceAndTheGoodOnesRead",
     kHeader + "a,1,b,1\nx y,1,c,1\nd,1,e,1\nf,z,g,z\n",
     {{3, "name", "\"x y\" holds white space"}, {5, "price", "\"z\"" + kNotWhole}}},
    {"NoHeader", "", {{1, "header", "there is none" + kColumns}}},
    {"OnlyEmptyLines", "\r\n\r\n", {{1, "header", "there is none" + kColumns}}},
    {"HeaderWithoutAColumn",
     "name,price,barcode\na,1,b",
     {{1, "header", "the column \"quantity\" is missing" + kColumns}}},
    {"HeaderWithAnUnknownColumn",
     "name,price,barcode,quantity,note\na,1,b,1,x",
     {{1, "header", "unknown column \"note\"" + kColumns}}},
    {"HeaderWithAColumnTwice",
     "name,price,barcode,Name,quantity\n",
     {{1, "header", "the column \"name\" is named twice" + kColumns}}},
    {"HeaderWithAnEmptyColumn", "name,price,,barcode,quantity\n", {{1, "header", "a column has no name" + kColumns}}},
    {"AQuoteLeftOpenInTheHeader",
     "name,price,barcode,quantity,\"\n",
     {{1, "", "a quoted field is not closed before the end of the file"}}},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, ItemsCsvRefusal, testing::ValuesIn(kRefusals), testcommon::CaseName());

// A delivery's quantity is added, so it may not be negative; its header is
// its own.
TEST(DeliveryCsv, TakesBarcodesAndQuantitiesNotBelowZero) {
    const pos::DeliveryRows read =
        pos::readDeliveryCsv("Quantity,Barcode\n5,001\n-1,010\n0," + kAppleUtf8 + "\n2147483648,011\n");
    EXPECT_EQ(read.problems, (std::vector<pos::RowProblem>{{3, "quantity", "\"-1\" is negative"},
                                                           {5, "quantity", "\"2147483648\"" + kNotWhole}}));
    // Fatal on failure, because the lines below index both rows.
    ASSERT_EQ(read.rows.size(), 2u);
    EXPECT_EQ(read.rows[0].barcode, "001");
    EXPECT_EQ(read.rows[0].quantity, 5);
    // The barcode is turned into CP949, the encoding the list holds its barcodes in.
    EXPECT_EQ(read.rows[1].barcode, kAppleCp949);
    EXPECT_EQ(read.rows[1].quantity, 0);
    // Only the first fault of a header is named: "price" is unknown to a delivery as well, but
    // "name" comes first.
    EXPECT_EQ(
        pos::readDeliveryCsv(kHeader).problems,
        (std::vector<pos::RowProblem>{{1, "header", "unknown column \"name\" (the columns are barcode,quantity)"}}));
}

// ==== Changing the list ====

// Rows that repeat a barcode or a name are refused, the later of the two;
// the list stays as it was.
TEST(ImportItems, RefusesARepeatedBarcodeOrNameAndChangesNothing) {
    pos::StockList list;
    postest::fillDefaultStock(list);
    pos::ItemRows read;
    pos::readItemsCsv(kHeader + "apple,1,001,1\nmilk,2,001,2\napple,3,003,3\npear,4,004,4\n", read);
    // Repeats are no fault to the reader, which judges each row by itself; they come to light only
    // when the rows are imported.
    ASSERT_EQ(read.problems, std::vector<pos::RowProblem>{});
    EXPECT_EQ(pos::importItems(list, read),
              (std::vector<pos::RowProblem>{{3, "barcode", "\"001\" is given twice (first on line 2)"},
                                            {4, "name", "\"apple\" is given twice (first on line 2)"}}));
    // The first row, apple with barcode 001, was good by itself, yet it did not replace fruit: one
    // bad row holds back all of them.
    EXPECT_EQ(rowsOfList(list), (std::vector<StockRow>{{"fruit", "001", 100, 100}, {"beer", "010", 150, 100}}));

    // Without them the rows are the whole list, in their order.
    pos::ItemRows good;
    pos::readItemsCsv(kHeader + "pear,4,004,4\napple,1,001,1\n", good);
    EXPECT_EQ(pos::importItems(list, good), std::vector<pos::RowProblem>{});
    // An import replaces the list rather than adding to it, so fruit and beer are gone although no
    // row mentions beer's barcode.
    EXPECT_EQ(rowsOfList(list), (std::vector<StockRow>{{"pear", "004", 4, 4}, {"apple", "001", 1, 1}}));
}

struct MergeCase {
    std::string name;
    std::vector<StockRow> before;
    std::string rows;  // after the header
    // Left empty in the refused cases, where the test expects the list to equal `before`.
    std::vector<StockRow> after;
    std::vector<pos::RowProblem> problems;
    // The two counts are compared only when the merge is accepted, so the refused cases leave them
    // at 0.
    int64_t added = 0;
    int64_t changed = 0;
};

void PrintTo(const MergeCase& c, std::ostream* os) { *os << c.name; }

class MergeItems : public testing::TestWithParam<MergeCase> {};

TEST_P(MergeItems, ReplacesByBarcodeAndAddsTheRestAtTheEnd) {
    const MergeCase& c = GetParam();
    pos::StockList list;
    postest::fillStock(list, c.before);
    pos::ItemRows read;
    pos::readItemsCsv(kHeader + c.rows, read);
    ASSERT_EQ(read.problems, std::vector<pos::RowProblem>{});
    // No case expects -1, so an accepted merge that failed to set a count would be noticed.
    int64_t added = -1, changed = -1;
    EXPECT_EQ(pos::mergeItems(list, read, added, changed), c.problems);
    EXPECT_EQ(rowsOfList(list), c.problems.empty() ? c.after : c.before);
    if (c.problems.empty()) {
        EXPECT_EQ(added, c.added);
        EXPECT_EQ(changed, c.changed);
    }
}

const std::vector<StockRow> kFruitAndBeer = {{"fruit", "001", 100, 100}, {"beer", "010", 150, 100}};

// Names are judged by the list as it will be after the merge. Two items may swap names because
// both get a new one, while "beer" for barcode 020 is refused because no row renames item 010.
// When the list already holds a barcode twice, only the first entry is replaced and the second
// stays as it is. A row whose barcode is on the list counts as changed, the others as added.
const std::vector<MergeCase> kMerges = {
    {"AChangeAndANewItem",
     kFruitAndBeer,
     "apple,120,001,7\nmilk,90,020,3\n",
     {{"apple", "001", 120, 7}, {"beer", "010", 150, 100}, {"milk", "020", 90, 3}},
     {},
     1,
     1},
    {"TwoItemsSwapTheirNames",
     kFruitAndBeer,
     "beer,1,001,1\nfruit,2,010,2\n",
     {{"beer", "001", 1, 1}, {"fruit", "010", 2, 2}},
     {},
     0,
     2},
    {"AnItemKeepsItsOwnName",
     kFruitAndBeer,
     "fruit,5,001,5\n",
     {{"fruit", "001", 5, 5}, {"beer", "010", 150, 100}},
     {},
     0,
     1},
    {"TheFirstOfTwoEntriesOfABarcode",
     {{"a", "001", 1, 1}, {"b", "001", 2, 2}},
     "c,3,001,3\n",
     {{"c", "001", 3, 3}, {"b", "001", 2, 2}},
     {},
     0,
     1},
    {"ANameAnItemLeftAloneHas",
     kFruitAndBeer,
     "apple,1,001,1\nbeer,1,020,1\n",
     {},
     {{3, "name", "\"beer\" is the name of the item with barcode \"010\", which stays on the list"}}},
    {"ANameTwiceAmongTheRows",
     kFruitAndBeer,
     "x,1,020,1\nx,1,030,1\n",
     {},
     {{3, "name", "\"x\" is given twice (first on line 2)"}}},
    {"ABarcodeTwiceAmongTheRows",
     kFruitAndBeer,
     "x,1,001,1\ny,1,001,1\n",
     {},
     {{3, "barcode", "\"001\" is given twice (first on line 2)"}}},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, MergeItems, testing::ValuesIn(kMerges), testcommon::CaseName());

struct ReceiveCase {
    std::string name;
    int32_t onHand;
    std::string rows;  // after the header barcode,quantity
    // The quantity of 001 afterwards; when the delivery is refused it equals onHand.
    int32_t after;
    std::vector<pos::RowProblem> problems;
};

void PrintTo(const ReceiveCase& c, std::ostream* os) { *os << c.name; }

class ReceiveItems : public testing::TestWithParam<ReceiveCase> {};

// A delivery adds to the quantity on hand, the whole delivery or none of it.
TEST_P(ReceiveItems, AddsWithinThe32BitRange) {
    const ReceiveCase& c = GetParam();
    pos::StockList list;
    // Each case also delivers 1 of barcode 010, so beer goes from 7 to 8 if the delivery is
    // accepted. If it stays at 7, the good row was held back along with the bad one.
    postest::fillStock(list, {{"fruit", "001", 100, c.onHand}, {"beer", "010", 150, 7}});
    const pos::DeliveryRows read = pos::readDeliveryCsv("barcode,quantity\n" + c.rows);
    ASSERT_EQ(read.problems, std::vector<pos::RowProblem>{});
    EXPECT_EQ(pos::receiveItems(list, read.rows), c.problems);
    EXPECT_EQ(postest::quantitiesOf(list), (std::vector<int32_t>{c.after, c.problems.empty() ? 8 : 7}));
}

const std::string kPastTheRange = " on hand leaves the 32-bit range";

// A delivery is never negative, so only the upper limit can be passed. The limit applies to the
// sum: -10 + 2147483647 = 2147483637 fits, but 1 + 2147483647 does not. The negative stocks matter
// because INT32_MAX - onHand would itself overflow in 32 bits for them. In
// ALargeDeliveryPastTheLimit the good row comes first, so adding row by row before all are checked
// would leave beer at 8.
const std::vector<ReceiveCase> kReceipts = {
    {"AddsToTheQuantity", 100, "001,5\n010,1\n", 105, {}},
    {"UpToTheLimit", INT32_MAX - 1, "001,1\n010,1\n", INT32_MAX, {}},
    {"NothingAtTheLimit", INT32_MAX, "001,0\n010,1\n", INT32_MAX, {}},
    {"TheWholeRangeOntoTheLowest", INT32_MIN, "001,2147483647\n010,1\n", -1, {}},
    {"ALargeDeliveryOntoANegativeStock", -10, "001,2147483647\n010,1\n", INT32_MAX - 10, {}},
    {"OnePastTheLimit",
     INT32_MAX,
     "001,1\n010,1\n",
     INT32_MAX,
     {{2, "quantity", "1 more than the 2147483647" + kPastTheRange}}},
    {"ALargeDeliveryPastTheLimit",
     1,
     "010,1\n001,2147483647\n",
     1,
     {{3, "quantity", "2147483647 more than the 1" + kPastTheRange}}},
    {"ABarcodeNotOnTheList", 5, "001,1\n010,1\n999,1\n", 5, {{4, "barcode", "\"999\" is not on the list"}}},
    {"ABarcodeTwice", 5, "001,1\n010,1\n001,2\n", 5, {{4, "barcode", "\"001\" is given twice (first on line 2)"}}},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, ReceiveItems, testing::ValuesIn(kReceipts), testcommon::CaseName());

TEST(RemoveItem, TakesTheEntryOffAndKeepsTheOthersInOrder) {
    pos::StockList list;
    postest::fillStock(list, {{"a", "1", 1, 1}, {"b", "2", 2, 2}, {"c", "3", 3, 3}});
    // removeItem is given the entry alone, not the list, so the entry's neighbours have to be
    // joined through its own links. Here both neighbours are items.
    pos::removeItem(pos::findBarcode(list, "2"));
    EXPECT_EQ(rowsOfList(list), (std::vector<StockRow>{{"a", "1", 1, 1}, {"c", "3", 3, 3}}));
    pos::removeItem(pos::findBarcode(list, "1"));
    // By now this is the only entry, so both of its neighbours are the list's end markers.
    pos::removeItem(pos::findBarcode(list, "3"));
    EXPECT_EQ(rowsOfList(list), std::vector<StockRow>{});
    // A list without items is an empty file, with no line end in it.
    EXPECT_EQ(pos::stockFileContent(list), "");
}

// ==== Writing ====

struct FieldCase {
    std::string name;
    // In CP949, and without white space, since the reader would refuse such a name or barcode on
    // the way back.
    std::string text;   // a name and a barcode of the list
    std::string field;  // how the CSV writes it
};

void PrintTo(const FieldCase& c, std::ostream* os) { *os << c.name; }

class ItemsCsvField : public testing::TestWithParam<FieldCase> {};

// A text a spreadsheet would run is written with a ' in front, and a text
// that merely begins with ' keeps its own; either is read back as it was.
TEST_P(ItemsCsvField, IsWrittenSafeAndReadBackAsItWas) {
    const FieldCase& c = GetParam();
    pos::StockList list;
    postest::fillStock(list, {{c.text, c.text, 1, 2}});
    const std::string csv = pos::itemsCsv(list);
    // The same text is used as name and barcode, so both columns are seen to be written by the
    // same rule. Each row written ends in CRLF, the last one too.
    EXPECT_EQ(csv, "name,price,barcode,quantity\r\n" + c.field + ",1," + c.field + ",2\r\n");
    pos::ItemRows read;
    pos::readItemsCsv(csv, read);
    EXPECT_EQ(read.problems, std::vector<pos::RowProblem>{});
    EXPECT_EQ(rowsOfList(read.items), (std::vector<StockRow>{{c.text, c.text, 1, 2}}));
}

// A ' is added when the text, after any ' it begins with, goes on with =, +, - or @. So '=x is
// written as ''=x and loses one ' when read, while 'abc and '' are written unchanged and keep
// theirs. The ' goes in before the CSV quoting: =a,b becomes '=a,b, and then the comma puts the
// whole field in double quotes.
const std::vector<FieldCase> kFields = {
    {"Plain", "fruit", "fruit"},
    {"Equals", "=SUM(A1)", "'=SUM(A1)"},
    {"Plus", "+1", "'+1"},
    {"Minus", "-x", "'-x"},
    {"At", "@a", "'@a"},
    {"AQuoteBeforeAFormula", "'=x", "''=x"},
    {"TwoQuotesBeforeAFormula", "''@x", "'''@x"},
    {"AQuoteBeforeText", "'abc", "'abc"},
    {"AQuoteAndMore", "''", "''"},
    {"AnEqualsLater", "a=b", "a=b"},
    {"AComma", "a,b", "\"a,b\""},
    {"Quotes", "say\"hi\"", "\"say\"\"hi\"\"\""},
    {"AFormulaWithAComma", "=a,b", "\"'=a,b\""},
    {"Korean", kAppleCp949, kAppleUtf8},
};

INSTANTIATE_TEST_SUITE_P(StockCsv, ItemsCsvField, testing::ValuesIn(kFields), testcommon::CaseName());

// A stock file exported and imported again is the same file, byte for byte.
TEST(ItemsCsv, AStockFileComesBackByteForByte) {
    // The last record has no line end, which the export and import must not add. The others bring
    // in what could be lost on the way: both 32-bit limits, formula-like texts, a comma with a
    // double quote, and a barcode that begins with '.
    const std::string file = kAppleCp949 + " 1200 8801234567890 50\r\n" + kRamenCp949 +
                             " 0 8801234567906 -2147483648\r\n=cmd 2147483647 @b 2147483647\r\n"
                             "a,b\"c 5 '001 -7\r\n\xB9\xD9\xB3\xAA\xB3\xAA\xBF\xEC\xC0\xAF 1500 0 0";  // 바나나우유
    pos::StockList stock;
    // The temporary stream lives until the end of this full expression, so its buffer is valid
    // only during the call. Keeping the rdbuf() pointer for a later statement would leave it
    // dangling.
    ASSERT_TRUE(pos::readStockRecords(std::istringstream(file).rdbuf(), stock));
    int64_t notCp949 = 0;
    const std::string csv = pos::itemsCsv(stock, &notCp949);
    // A text that is not CP949 would be exported as an escape and could not come back as the same
    // bytes, so the comparison below depends on this being 0.
    EXPECT_EQ(notCp949, 0);
    pos::ItemRows read;
    pos::readItemsCsv(csv, read);
    ASSERT_EQ(read.problems, std::vector<pos::RowProblem>{});
    // A long name is only counted; it raised no problem above and is imported with the rest.
    EXPECT_EQ(read.longNames, 1);  // 바나나우유 takes 10 bytes
    pos::StockList imported;
    ASSERT_EQ(pos::importItems(imported, read), std::vector<pos::RowProblem>{});
    EXPECT_EQ(pos::stockFileContent(imported), file);
    // The list keeps its own count, and the import has to bring it in step with the entries it
    // links in.
    EXPECT_EQ(imported.count, 5);
}

// Bytes that are not CP949 show as \xNN and are counted, so posstock can say
// that an import would take those escapes as written.
TEST(ItemsCsv, CountsNamesThatAreNotCp949) {
    pos::StockList list;
    // One bad text is a name and the other a barcode; both are escaped and both counted, which
    // makes 2. The good name in the second row is still converted to UTF-8.
    postest::fillStock(list, {{"a\x80", "001", 1, 1}, {kAppleCp949, "\xFF", 1, 1}, {"fruit", "002", 1, 1}});
    int64_t notCp949 = 0;
    EXPECT_EQ(pos::itemsCsv(list, &notCp949),
              "name,price,barcode,quantity\r\na\\x80,1,001,1\r\n" + kAppleUtf8 + ",1,\\xFF,1\r\nfruit,1,002,1\r\n");
    EXPECT_EQ(notCp949, 2);
}

// Columns line up on a console: a Hangul letter takes two columns, numbers
// are right-aligned.
TEST(ItemsTable, LinesUpTheColumns) {
    pos::StockList list;
    postest::fillStock(list, {{kAppleCp949, "8801234567890", 1200, 50}, {"fruit", "001", 100, -3}});
    // Each column is as wide as its widest entry or heading, with two spaces between columns. The
    // name column is 5 wide because of "fruit", so the Korean name, 4 columns wide, gets one space
    // of padding before the two.
    EXPECT_EQ(pos::itemsTable(list), "name   barcode        price  quantity\n" + kAppleUtf8 +
                                         "   8801234567890   1200        50\n"
                                         "fruit  001              100        -3\n");
    pos::StockList empty;
    // With no items the headings alone set the widths.
    EXPECT_EQ(pos::itemsTable(empty), "name  barcode  price  quantity\n");
    // Two letters of two columns each and two of one make 6, while the text is 8 bytes long, so
    // padding by bytes would shift the columns.
    EXPECT_EQ(pos::displayWidth(kAppleUtf8 + "ab"), 6u);
}

}  // namespace stockcsvtest
