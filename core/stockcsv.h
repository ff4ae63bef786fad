// The shop's own items as a spreadsheet sees them: the stock list read from
// and written to CSV (RFC 4180, UTF-8), every row checked before the list
// changes, and the list shown as a table. posstock is built on it; the stock
// file itself is read and written by the formats layer (FileManager.h).
//
// Items CSV: a header naming the columns name, price, barcode and quantity
// (in any order, any letter case), then one row per item. Delivery CSV: the
// columns barcode and quantity. A UTF-8 byte order mark, CR LF or LF line
// ends and empty lines are accepted. A text that begins with =, +, - or @
// (which a spreadsheet would run as a formula) is written with a leading '
// and read back without it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "stocklist.h"

namespace pos {

// The bytes of a name that the terminal's screens line up.
inline constexpr std::size_t kScreenNameBytes = 7;

// ==== Reading CSV ====

// One row of a CSV text: its fields, unquoted, and the line it starts on
// (the first line is 1). A field is a view into the text read, or, when it
// was quoted, into the row's own copy of it (its quotes undoubled): valid
// while the text is and until the next row is read into this one.
struct CsvRow {
    int64_t line = 0;
    std::vector<std::string_view> fields;
    std::vector<std::string> quotedTexts;
};

// Reads the rows of a CSV text one after another; a leading byte order mark
// is skipped. A field is quoted or not; a quoted one may hold commas, quotes
// (doubled) and line ends.
class CsvReader {
public:
    explicit CsvReader(std::string_view text);

    // The next row into `row`; false at the end of the text. A row the
    // syntax does not allow (a quote left open, text after a closing quote)
    // is still given, with `error` saying what is wrong; otherwise `error` is
    // empty.
    bool next(CsvRow& row, std::string& error);

private:
    std::string_view text_;
    std::size_t at_ = 0;
    int64_t line_ = 1;
    std::vector<std::size_t> quoted_;  // the quoted fields of the row being read
};

// ==== Checking rows ====

// What is wrong with one row: its line, the field (empty for the row as a
// whole) and why, in words for a person. Texts in it are UTF-8.
struct RowProblem {
    int64_t line = 0;
    std::string field;
    std::string reason;
    bool operator==(const RowProblem&) const = default;
};

// The good rows of an items CSV as the entries of a list, in line order,
// their texts in CP949; the line each came from; a problem for each bad row.
struct ItemRows {
    StockList items;
    std::vector<int64_t> lines;
    std::vector<RowProblem> problems;
    // The entries by row, and the hashes of their barcodes and names, taken
    // while the reader holds them: the checks then visit an entry only when
    // its hash is another row's too.
    std::vector<Stock*> entries;
    std::vector<uint32_t> barcodeHashes;
    std::vector<uint32_t> nameHashes;
    // How many of the names are longer than the kScreenNameBytes the
    // terminal's screens line up, counted too while the reader holds them.
    int64_t longNames = 0;
};

// A row of a delivery CSV: a quantity to add to the item of a barcode.
struct DeliveryRow {
    int64_t line = 0;
    std::string barcode;
    int32_t quantity = 0;
};

// The good rows of a delivery CSV and a problem for each bad one, in line
// order.
struct DeliveryRows {
    std::vector<DeliveryRow> rows;
    std::vector<RowProblem> problems;
};

// Reads an items CSV. A row is bad when a field is missing or extra, a name
// or barcode is empty, holds white space or a control character or has no
// CP949 form, a price is not a whole number from 0 to 2147483647, or a
// quantity not one in the 32-bit range. Rows that repeat a barcode or a name
// are checked against the list they go into (importItems, mergeItems).
void readItemsCsv(std::string_view text, ItemRows& rows);

// Reads a delivery CSV: a barcode as in an items CSV, a quantity from 0 to
// 2147483647.
DeliveryRows readDeliveryCsv(std::string_view text);

// A barcode or price given by itself (posstock price): the barcode in CP949,
// or the problem with it under the field's name.
bool readBarcode(std::string_view utf8, std::string& barcode, RowProblem& problem);
bool readPrice(std::string_view text, int32_t& price, RowProblem& problem);

// ==== Changing the list ====
// Each checks every row first and changes the list only when no row is bad;
// otherwise it leaves the list as it was and returns a problem per bad row.

// The rows become the whole list, in their order (the list takes the rows'
// entries over). Bad: a barcode or a name that an earlier row has.
std::vector<RowProblem> importItems(StockList& list, ItemRows& rows);

// Each row replaces the name, price and quantity of the first entry of its
// barcode; rows of new barcodes are added at the end, in their order. Bad: a
// barcode that an earlier row has, and a name that the list would then hold
// twice (the later row, or the row against an entry it leaves alone).
// `added` and `changed` learn how many rows did which.
std::vector<RowProblem> mergeItems(StockList& list, const ItemRows& rows, int64_t& added, int64_t& changed);

// Adds each row's quantity to the first entry of its barcode. Bad: a barcode
// that is not on the list or that an earlier row has, and a sum that would
// leave the 32-bit range.
std::vector<RowProblem> receiveItems(StockList& list, const std::vector<DeliveryRow>& rows);

// Takes `entry` (no sentinel) off its list and frees it.
void removeItem(Stock* entry);

// ==== Writing ====

// The list as an items CSV: the header "name,price,barcode,quantity", then a
// row per entry, each line ending in CR LF. Names and barcodes in UTF-8
// (bytes that are not CP949 as "\xNN", which `notCp949` counts when given).
// Importing it gives the same list back.
std::string itemsCsv(const StockList& list, int64_t* notCp949 = nullptr);

// The list as a table for a console, in UTF-8: a heading, then name,
// barcode, price and quantity per entry, in columns lined up for the widest
// text (a Hangul character takes two columns), numbers to the right.
std::string itemsTable(const StockList& list);

// The columns a UTF-8 text takes on a console.
std::size_t displayWidth(std::string_view utf8);

}  // namespace pos
