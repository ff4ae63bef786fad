// The stock's files: the daily stock file read and written, the stock files
// kept from writing, and the time file. The stock list itself and the stock
// file's format are stocklist.h's; this header brings them along.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "datestamp.h"
#include "records.h"
#include "stocklist.h"

namespace pos {

// How readStockFile found the file.
enum class StockFileStatus { read, missing, unreadable };

// Reads a daily stock file into a new list. A missing file yields the default
// stock, written to the stock file of `day`; a file that exists but cannot be
// read yields the default stock in memory only. Both print "file not opened!"
// (a file that is there, or a missing folder, is named on standard error too).
// `found`, when given, learns how the file was found.
std::unique_ptr<StockList> getStockList(const std::string& path, int32_t day, StockFileStatus* found = nullptr);

// Reads the records of `path` into `list` (appending); reports whether the
// file was there and could be read (a read error makes it unreadable).
// Malformed records are skipped up to the next line end.
StockFileStatus readStockFile(const std::string& path, StockList& list);

// Appends the default stock (fruit 001 and beer 010, 100 each) and writes it
// to the stock file of `day`.
void makeStockList(StockList& list, int32_t day);

// Appends the default stock and writes nothing: what a start finds in place
// of a missing stock file.
void addDefaultStock(StockList& list);

// The path of the stock file of `day`, named by the day's date stamp
// (stockFilePathOf, records.h, names the file of any date stamp).
std::string stockFilePathForDay(int32_t day);

// The stock file of the day the calendar in use is on now.
std::string todaysStockFilePath();

// The stock file the terminal loads at its next start on `calendar`. The
// simulated calendar starts on its first day, so that day's. The real one
// starts today: today's file, or, while it does not exist, the newest
// earlier day's, which that start carries into today's; today's again when
// the shop has no stock file at all (the start writes the default stock
// there).
std::string stockFileOfNextStart(Calendar calendar);

// Under the real calendar, the stock a start loads: today's stock file, read
// as getStockList reads it. When it does not exist, the newest earlier day's
// file is carried into it (the same bytes, replacing it whole) and read; the
// default stock, written as today's file, only when the shop has no stock
// file at all. An earlier day's file that cannot be read prints
// "file not opened!" (and names it on standard error) and gives the default
// stock in memory, with today's file kept from writing until the next
// power-on (keepStockFile): the shop's real counts are not lost behind it.
// `found`, when given, learns how today's file was found.
std::unique_ptr<StockList> getTodaysStockList(StockFileStatus* found = nullptr);

// A stock file that a power-on found there but could not read holds the
// shop's real counts: it is kept as it is on disk until the next power-on,
// which releases it (and may keep it again).
void keepStockFile(const std::string& path);
void releaseKeptStockFiles();
bool isKeptStockFile(const std::string& path);

// Names on standard error the stock file at `path` that was not written, and
// why: kept, or the errno `failure` of its write (console.h).
void reportStockFileNotWritten(const std::string& path, int failure);

// Replaces the stock file at `path` with `content` unless it is kept. Prints
// " file not opened" (and the file and why on standard error) and returns
// false when it is not written.
bool writeStockFile(const std::string& path, std::string_view content);

// Replaces the stock file of `day` with the list, durably (replaceFile syncs
// the file and its folder before it returns); prints " file not opened" when
// it cannot be written.
void syncStockFile(const StockList& stockList, int32_t day);

// addReturnedStock, then replaces the file at `path` with the list; prints
// " file not opened" when it cannot be written.
void fixStockFile(const StockList& returned, StockList& stockList, const std::string& path);

// The day text of a stock file name ("05", "27", "100"): the text makesnum2
// makes, under the stock file code's own name.
std::string makesnum3(int32_t n);

// Prints and returns the first word of the time file; prints
// " file not opened" and returns "" when it cannot be read.
std::string getMyClockFile();

// Replaces the time file with `text`; prints " file not opened" on failure.
void setMyClockFile(std::string_view text);

}  // namespace pos
