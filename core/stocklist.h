// The shop's stock list and the daily stock file's format.
//
// The daily stock file (records.h names it): one record per entry,
// "name price barcode quantity", records separated by CR LF, none after the
// last. Korean names are CP949 bytes. Which file holds a day's stock, and
// when it is written, is FileManager's.
#pragma once

#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

#include "listrange.h"

namespace pos {

// One item of the stock. Owns its texts; unlinked until appended to a list.
struct Stock {
    std::string name;
    std::string barcode;
    int32_t price = 0;
    int32_t quantity = 0;
    Stock* prev = nullptr;
    Stock* next = nullptr;
};

// The stock: a doubly linked list between two sentinels it holds by value.
// Owns every entry and frees them when it goes; neither copyable nor movable
// (the nodes point at the sentinels).
struct StockList {
    int32_t count = 0;  // entries appended since the list was prepared
    Stock header;
    Stock tailer;

    StockList();
    ~StockList();
    StockList(const StockList&) = delete;
    StockList& operator=(const StockList&) = delete;
    StockList(StockList&&) = delete;
    StockList& operator=(StockList&&) = delete;
};

// The entries of a list, in order; the loop body may remove the entry it is
// given (see ListRange).
inline ListRange<Stock> items(StockList& list) { return {list.header, list.tailer}; }
inline ListRange<const Stock> items(const StockList& list) { return {list.header, list.tailer}; }

// Empties the list (freeing any entries) and sets count to 0.
void initStockList(StockList& list);

// A new, unlinked entry; the caller owns it until addStock takes it.
std::unique_ptr<Stock> makeStock(std::string_view name, std::string_view barcode, int32_t quantity, int32_t price);

// Links `entry` in immediately before `before`; the list of `before` owns it.
void linkStock(Stock* before, std::unique_ptr<Stock> entry);

// Appends `entry` as the last entry; the list takes it over and count rises.
void addStock(StockList& list, std::unique_ptr<Stock> entry);

// Looks the barcode up by its first three bytes. On a match stores the
// entry's price and name and returns 1; on a miss returns 0 and leaves both.
int checkStockList(const StockList& stockList, std::string_view barcode, int32_t& price, std::string& name);

// The first entry whose barcode agrees with `barcode` in its first three
// bytes (the scanner's lookup), or nullptr.
Stock* matchBarcode(const StockList& stockList, std::string_view barcode);

// The first entry whose barcode equals `barcode` in full, or nullptr.
Stock* findBarcode(const StockList& stockList, std::string_view barcode);

// Adds `amount` to a stock quantity, held at the 32-bit limits.
void addToQuantity(Stock& entry, int64_t amount);

// Adds each returned entry's quantity to the first stock entry of the same
// name (held at the 32-bit limits); entries that match none are dropped.
void addReturnedStock(const StockList& returned, StockList& stockList);

// The file content of a list: records joined by CR LF.
std::string stockFileContent(const StockList& stockList);

// The same into `content`, replacing what it held but keeping its room: a
// large text no longer needed can take the file's without new memory.
void stockFileContent(const StockList& stockList, std::string& content);

// Reads the records of a stock file from `in` into `list` (appending).
// Malformed records are skipped up to the next line end. False when a read
// failed (the file then counts as unreadable).
bool readStockRecords(std::streambuf* in, StockList& list);

// Reads white-space separated fields, knowing where lines end: the stock
// file's records, and the time file's word.
class FieldReader {
public:
    explicit FieldReader(std::streambuf* buf) : buf_(buf) {}

    // The next field, or false at the end of the file or on a read error.
    bool next(std::string& field);

    // Skips the rest of the current line, its line end included.
    void skipLine();

    // True once a read has failed; the file then counts as unreadable.
    bool failed() const { return failed_; }

private:
    std::streambuf* buf_;
    bool failed_ = false;
};

}  // namespace pos
