// The shop's stock list, the daily stock file and the time file.
//
// Daily stock file "stock/YYYYMMDD_product.txt": one record per entry,
// "name price barcode quantity", records separated by CR LF, none after the
// last. Korean names are CP949 bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "records.h"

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

// Empties the list (freeing any entries) and sets count to 0.
void initStockList(StockList& list);

// A new, unlinked entry; the caller owns it until addStock takes it.
std::unique_ptr<Stock> makeStock(std::string_view name, std::string_view barcode, int32_t quantity,
                                 int32_t price);

// Links `entry` in immediately before `before`; the list of `before` owns it.
void linkStock(Stock* before, std::unique_ptr<Stock> entry);

// Appends `entry` as the last entry; the list takes it over and count rises.
void addStock(StockList& list, std::unique_ptr<Stock> entry);

// Looks the barcode up by its first three bytes. On a match stores the
// entry's price and name and returns 1; on a miss returns 0 and leaves both.
int checkStockList(const StockList& stockList, std::string_view barcode, int32_t& price,
                   std::string& name);

// The first entry whose barcode agrees with `barcode` in its first three
// bytes (the scanner's lookup), or nullptr.
Stock* matchBarcode(const StockList& stockList, std::string_view barcode);

// The first entry whose barcode equals `barcode` in full, or nullptr.
Stock* findBarcode(const StockList& stockList, std::string_view barcode);

// How readStockFile found the file.
enum class StockFile { read, missing, unreadable };

// Reads a daily stock file into a new list. A missing file yields the default
// stock, written to the stock file of `day`; a file that exists but cannot be
// read yields the default stock in memory only. Both print "file not opened!".
// `found`, when given, learns how the file was found.
std::unique_ptr<StockList> getStockList(const std::string& path, int32_t day, StockFile* found = nullptr);

// Reads the records of `path` into `list` (appending); reports whether the
// file was there and could be read (a read error makes it unreadable).
// Malformed records are skipped up to the next line end.
StockFile readStockFile(const std::string& path, StockList& list);

// Appends the default stock (fruit 001 and beer 010, 100 each) and writes it
// to the stock file of `day`.
void makeStockList(StockList& list, int32_t day);

// The path of the stock file of `day`: "stock/201709" + DD + "_product.txt"
// (stockFilePathOf, records.h, names the file of any date stamp).
std::string stockFilePath(int32_t day);

// The file content of a list: records joined by CR LF.
std::string stockFileContent(const StockList& stockList);

// A stock file that a power-on found there but could not read holds the
// shop's real counts: it is kept as it is on disk until the next power-on,
// which releases it (and may keep it again).
void keepStockFile(const std::string& path);
void releaseKeptStockFiles();
bool isKeptStockFile(const std::string& path);

// Replaces the stock file at `path` with `content` unless it is kept. Prints
// " file not opened" and returns false when it is not written.
bool writeStockFile(const std::string& path, std::string_view content);

// Replaces the stock file of `day` with the list; prints " file not opened"
// when it cannot be written.
void syncStockFile(const StockList& stockList, int32_t day);

// Adds each returned entry's quantity to the first stock entry of the same
// name (held at the 32-bit limits); entries that match none are dropped.
void addReturnedStock(const StockList& returned, StockList& stockList);

// addReturnedStock, then replaces the file at `path` with the list; prints
// " file not opened" when it cannot be written.
void fixStockFile(const StockList& returned, StockList& stockList, const std::string& path);

// Adds `amount` to a stock quantity, held at the 32-bit limits.
void addToQuantity(Stock& entry, int64_t amount);

// The day text of a stock file name ("05", "27", "100"): the text makesnum2
// makes, under the stock file code's own name.
std::string makesnum3(int32_t n);

// Prints and returns the first word of "time/time.txt"; prints
// " file not opened" and returns "" when it cannot be read.
std::string getMyClockFile();

// Replaces "time/time.txt" with `text`; prints " file not opened" on failure.
void setMyClockFile(std::string_view text);

}  // namespace pos
