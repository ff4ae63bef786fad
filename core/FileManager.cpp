/*
 * Loads the shop's stock at a start, carries it from one day's file to the next, and rewrites that
 * file when the stock changes. Every load goes through a parse into a fresh list; when that fails,
 * the list is started over with the default stock, and a missing file is told apart from an
 * unreadable one so that real counts are not overwritten. The writes here pass through
 * writeStockFile, which refuses the paths held in a process-wide set. Errors travel in errno, so
 * it is copied before any call that may change it.
 */
#include "FileManager.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <vector>

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "recorddays.h"
#include "records.h"
#include "texts.h"

namespace pos {

void addDefaultStock(StockList& list) {
    addStock(list, makeStock("fruit", "001", 100, 100));
    addStock(list, makeStock("beer", "010", 100, 150));
}

StockFileStatus readStockFile(const std::string& path, StockList& list) {
    RecordFile file;
    if (!openRecord(path, file)) {
        // ENOTDIR counts as missing too: a part of the path is not a folder, so no stock file can
        // be there.
        return errno == ENOENT || errno == ENOTDIR ? StockFileStatus::missing : StockFileStatus::unreadable;
    }
    if (readStockRecords(file.rdbuf(), list)) return StockFileStatus::read;
    // Callers take the reason from errno, so a read that fails after a good open is given one.
    errno = EIO;
    return StockFileStatus::unreadable;
}

std::unique_ptr<StockList> getStockList(const std::string& path, int32_t fileDay, StockFileStatus* how) {
    auto list = std::make_unique<StockList>();
    const StockFileStatus found = readStockFile(path, *list);
    const int failure = errno;  // before the default stock's write sets it anew
    if (how != nullptr) *how = found;
    if (found == StockFileStatus::read) return list;
    // A read that broke off may have left some records in the list; the default stock must not be
    // appended to them.
    initStockList(*list);
    if (found == StockFileStatus::missing) {
        // The write goes to the file of fileDay, not to path, so the two arguments must name the
        // same day.
        makeStockList(*list, fileDay);
    } else {
        // Never write over a real file that merely failed to open.
        addDefaultStock(*list);
    }
    say(text::fileNotOpened);
    reportReadError(path, failure);
    return list;
}

void makeStockList(StockList& list, int32_t fileDay) {
    addDefaultStock(list);
    syncStockFile(list, fileDay);
}

std::string makesnum3(int32_t n) { return makesnum2(n); }

std::string stockFilePathForDay(int32_t fileDay) { return stockFilePathOf(stampOfDay(fileDay).date()); }

std::string todaysStockFilePath() { return stockFilePathOf(today().date()); }

namespace {

// The newest day before `before` that has a stock file.
std::optional<DateStamp> newestStockDayBefore(const DateStamp& before) {
    const std::vector<DateStamp> days = dailyRecordDays(kStockFileRecord);
    // Relies on the days being in ascending order. With days 3, 5 and 9 and a `before` of 9, the
    // search stops at 9 and the one in front, 5, is returned; with a `before` of 3 it stops at the
    // beginning and there is none.
    const auto after = std::lower_bound(days.begin(), days.end(), before);
    if (after == days.begin()) return std::nullopt;
    return *std::prev(after);
}

}  // namespace

std::string stockFileOfNextStart(Calendar calendar) {
    if (calendar == Calendar::simulated) return stockFilePathForDay(kFirstDay);
    // Taken from the real clock, not from today(), which follows the calendar in use.
    const DateStamp now = localStamp(realTimeNow()).dayStamp();
    const std::string todays = stockFilePathOf(now.date());
    if (recordExists(todays)) return todays;
    const std::optional<DateStamp> earlier = newestStockDayBefore(now);
    return earlier ? stockFilePathOf(earlier->date()) : todays;
}

std::unique_ptr<StockList> getTodaysStockList(StockFileStatus* how) {
    const DateStamp now = today();
    const std::string path = stockFilePathOf(now.date());
    // Empty in two cases: today's file exists, or the shop has no earlier one. The read below
    // tells them apart.
    const std::optional<DateStamp> earlier = recordExists(path) ? std::nullopt : newestStockDayBefore(now);
    if (!earlier) {
        auto list = std::make_unique<StockList>();
        const StockFileStatus found = readStockFile(path, *list);
        const int failure = errno;
        if (how != nullptr) *how = found;
        if (found == StockFileStatus::read) return list;
        initStockList(*list);
        addDefaultStock(*list);
        if (found == StockFileStatus::missing) writeStockFile(path, stockFileContent(*list));
        say(text::fileNotOpened);
        reportReadError(path, failure);
        return list;
    }
    // This is about today's file, even when the earlier day's stock loads well.
    if (how != nullptr) *how = StockFileStatus::missing;
    const std::string from = stockFilePathOf(earlier->date());
    std::string bytes;
    auto list = std::make_unique<StockList>();
    RecordFile file;
    bool read = openRecord(from, file);
    if (read) {
        // The bytes are held so that one read serves both the parse and the copy; records the
        // parser skips are carried over as well.
        bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        std::stringbuf held(bytes);
        read = !file.bad() && readStockRecords(&held, *list);
        if (!read) errno = EIO;
    }
    if (!read) {
        const int failure = errno;
        initStockList(*list);
        addDefaultStock(*list);
        // Were the default stock written here, the next start would find today's file and never
        // look at the earlier day's again.
        keepStockFile(path);
        say(text::fileNotOpened);
        reportReadError(from, failure);
        return list;
    }
    // A failed write is only reported: the loaded stock is still returned and used.
    writeStockFile(path, bytes);
    return list;
}

namespace {

std::set<std::string>& keptStockFiles() {
    static std::set<std::string> kept;
    return kept;
}

}  // namespace

void keepStockFile(const std::string& path) { keptStockFiles().insert(path); }

void releaseKeptStockFiles() { keptStockFiles().clear(); }

bool isKeptStockFile(const std::string& path) { return keptStockFiles().contains(path); }

void reportStockFileNotWritten(const std::string& path, int failure) {
    // Asked first, because for a kept file no write was tried and `failure` says nothing about it.
    if (isKeptStockFile(path)) {
        reportFile(path, text::keptUnread);
    } else {
        reportFileError(path, failure);
    }
}

bool writeStockFile(const std::string& path, std::string_view content) {
    // A kept path stops the test before replaceFile, so the file on disk is not touched.
    if (isKeptStockFile(path) || !replaceFile(path, content)) {
        const int failure = errno;
        say(text::fileNotOpenedSpaced);
        reportStockFileNotWritten(path, failure);
        return false;
    }
    return true;
}

void syncStockFile(const StockList& stockList, int32_t fileDay) {
    writeStockFile(stockFilePathForDay(fileDay), stockFileContent(stockList));
}

void fixStockFile(const StockList& returned, StockList& stockList, const std::string& path) {
    // The list keeps the returned stock even when the write after it fails.
    addReturnedStock(returned, stockList);
    writeStockFile(path, stockFileContent(stockList));
}

std::string getMyClockFile() {
    RecordFile file;
    if (!openRecord(timeFilePath(), file)) {
        const int failure = errno;
        say(text::fileNotOpenedSpaced);
        reportReadError(timeFilePath(), failure);
        return "";
    }
    FieldReader reader(file.rdbuf());
    std::string word;
    if (reader.next(word)) say(word);
    if (reader.failed()) {
        say(text::fileNotOpenedSpaced);
        reportFileError(timeFilePath(), EIO);
    }
    return word;
}

void setMyClockFile(std::string_view text) {
    if (!replaceFile(timeFilePath(), text)) {
        const int failure = errno;
        say(text::fileNotOpenedSpaced);
        reportFileError(timeFilePath(), failure);
    }
}

}  // namespace pos
