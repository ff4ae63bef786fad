// What the unit tests share: a temporary shop folder to work in, files read
// and written byte for byte, a saved calendar, a console fed from a string,
// and small builders for stock lists and sales.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "../common/case_name.h"
#include "../common/record_paths.h"
#include "../common/shop_folders.h"
#include "FileManager.h"
#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "refund.h"
#include "salelist.h"
#include "salerecords.h"
#include "tokenizer.h"

namespace postest {

namespace fs = std::filesystem;

// The records of the day the tests run on, 2017-09-27, and the bytes of the
// default stock file.
inline const std::string kStockFile = pos::stockFilePathOf("20170927");
inline const std::string kSaleLog = pos::saleLogPathOf("20170927");
inline const std::string kRefundLog = pos::refundLogPathOf("20170927");
inline const std::string kSettlement = pos::settlementPathOf("20170927");
inline const std::string kDefaultStockBytes = "fruit 100 001 100\r\nbeer 150 010 100";

// A screen's rule line, and a menu's first entry, the one that goes back.
inline const std::string kRule = "  " + std::string(78, '-') + "\n";
// What an append puts after a log line cut short before its own bytes.
inline const std::string kCut(pos::kCutLineEnd);
inline const std::string kBack = "1. \xB5\xDA\xB7\xCE ";  // 1. 뒤로

// A text of the system as a string, to build expected bytes with +.
inline std::string str(std::string_view s) { return std::string(s); }

// The whole content of a file, or nullopt when it cannot be read.
inline std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file.is_open()) return std::nullopt;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// Writes `content` byte for byte, replacing the file.
inline void writeFile(const fs::path& path, std::string_view content) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// The names of the entries of a folder, sorted, dot files included; none when
// the folder cannot be listed.
inline std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A process id that surely no longer runs: a child that has exited and been
// reaped.
inline long deadPid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return static_cast<long>(child);
}

// A fresh shop folder with its record folders; the test runs inside it
// and is taken back to where it was when the folder goes. Without a folder
// the constructor throws, so the test does not run in the build tree.
class ShopFolder {
public:
    ShopFolder() : previous_(fs::current_path()) {
        std::string pattern = (fs::temp_directory_path() / "pos-unit-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no temporary folder");
        root_ = pattern;
        makeRecordFolders(root_);
        fs::current_path(root_);
    }
    ~ShopFolder() {
        std::error_code ec;
        fs::current_path(previous_, ec);
        if (!root_.empty()) fs::remove_all(root_, ec);
    }
    ShopFolder(const ShopFolder&) = delete;
    ShopFolder& operator=(const ShopFolder&) = delete;

    const fs::path& root() const { return root_; }

private:
    fs::path previous_;
    fs::path root_;
};

// Puts the calendar atomics and the day-change flag back as they were when
// the guard was made.
class SavedCalendar {
public:
    SavedCalendar()
        : year_(pos::year.load()),
          mon_(pos::mon.load()),
          day_(pos::day.load()),
          hour_(pos::hour.load()),
          min_(pos::min.load()),
          daychange_(pos::daychange.load()) {}
    ~SavedCalendar() {
        pos::year.store(year_);
        pos::mon.store(mon_);
        pos::day.store(day_);
        pos::hour.store(hour_);
        pos::min.store(min_);
        pos::daychange.store(daychange_);
    }
    SavedCalendar(const SavedCalendar&) = delete;
    SavedCalendar& operator=(const SavedCalendar&) = delete;

private:
    int32_t year_, mon_, day_, hour_, min_, daychange_;
};

// Sets the day, hour and minute for one test and puts the earlier calendar
// back.
class CalendarAt {
public:
    CalendarAt(int32_t d, int32_t h, int32_t m) {
        pos::day.store(d);
        pos::hour.store(h);
        pos::min.store(m);
    }

private:
    SavedCalendar saved_;
};

// Runs one test on the real calendar, at an instant the test sets (seconds
// since the epoch) in the time zone `tz`; the simulated calendar, the
// machine's clock and the earlier TZ come back afterwards.
class RealCalendarAt {
public:
    RealCalendarAt(std::time_t at, const char* tz) {
        // Without its rules the C library reads a zone as UTC, and says nothing.
        if (std::string_view(tz) != "UTC" && !fs::exists(fs::path("/usr/share/zoneinfo") / tz)) {
            ADD_FAILURE() << "no time zone " << tz << ": tzdata is not installed (scripts/setup.sh test installs it)";
        }
        if (const char* before = std::getenv("TZ")) tz_ = before;
        ::setenv("TZ", tz, 1);
        ::tzset();
        set(at);
        pos::setRealClock([] { return now().load(); });
        pos::useCalendar(pos::Calendar::real);
    }
    ~RealCalendarAt() {
        pos::useCalendar(pos::Calendar::simulated);
        pos::setRealClock(nullptr);
        if (tz_) {
            ::setenv("TZ", tz_->c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    RealCalendarAt(const RealCalendarAt&) = delete;
    RealCalendarAt& operator=(const RealCalendarAt&) = delete;

    static void set(std::time_t at) { now().store(at); }

private:
    static std::atomic<std::time_t>& now() {
        static std::atomic<std::time_t> instant{0};
        return instant;
    }
    std::optional<std::string> tz_;
};

// The console for one dialogue: reads `input`, records what is printed.
class Dialogue {
public:
    explicit Dialogue(std::string input = "")
        : in_(std::move(input)), scope_(std::make_unique<pos::ConsoleScope>(in_, out_, false)) {}
    std::string printed() const { return out_.str(); }
    // What was printed so far; the record starts again empty.
    std::string takePrinted() {
        std::string s = out_.str();
        out_.str("");
        return s;
    }
    // What the dialogue left unread, NUL bytes and all.
    std::string unread() { return std::string(std::istreambuf_iterator<char>(in_), {}); }

private:
    std::istringstream in_;
    std::ostringstream out_;
    std::unique_ptr<pos::ConsoleScope> scope_;
};

// Routes standard error into a string for the guard's lifetime.
class CapturedErrors {
public:
    CapturedErrors() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CapturedErrors() { std::cerr.rdbuf(saved_); }
    CapturedErrors(const CapturedErrors&) = delete;
    CapturedErrors& operator=(const CapturedErrors&) = delete;
    std::string text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};

// Clears both write seams (fault and limit) however the test ends.
struct WriteFaultGuard {
    ~WriteFaultGuard() {
        pos::setWriteFault(nullptr);
        pos::setWriteLimit(nullptr);
    }
};

// A test in a fresh shop folder of its own, with a console that reads nothing
// and records what is printed; the write seams are cleared afterwards.
class ShopTest : public testing::Test {
protected:
    ShopFolder shop_;
    WriteFaultGuard faults_;
    Dialogue console_;
};

struct StockRow {
    std::string name;
    std::string barcode;
    int32_t price;
    int32_t quantity;
    bool operator==(const StockRow&) const = default;
};

inline void PrintTo(const StockRow& r, std::ostream* os) {
    *os << "{" << r.name << " " << r.barcode << " " << r.price << " " << r.quantity << "}";
}

// Empties the list, then appends an entry for each row in order.
inline void fillStock(pos::StockList& list, const std::vector<StockRow>& rows) {
    pos::initStockList(list);
    for (const StockRow& r : rows) pos::addStock(list, pos::makeStock(r.name, r.barcode, r.quantity, r.price));
}

// The shop's default stock: fruit 001 at 100 and beer 010 at 150, 100 each.
inline void fillDefaultStock(pos::StockList& list) {
    fillStock(list, {{"fruit", "001", 100, 100}, {"beer", "010", 150, 100}});
}

struct LineRow {
    std::string barcode;
    std::string name;
    int32_t price;
    int32_t quantity;
};

// Fills a sale with lines and a total that agrees with them; count as the
// cashier screen would have left it.
inline void fillSale(pos::SaleList& sale, std::initializer_list<LineRow> rows) {
    pos::initSaleList(sale);
    int64_t total = 0;
    for (const LineRow& r : rows) {
        pos::addProduct(sale.pl, pos::makeProduct(r.barcode, r.quantity, r.price, r.name));
        total += int64_t{r.price} * r.quantity;
    }
    sale.total = static_cast<int32_t>(total);
    sale.pl.count = static_cast<int32_t>(rows.size());
}

// The lines of a sale as (barcode, name, price, quantity) rows.
inline std::vector<LineRow> linesOf(const pos::SaleList& sale) {
    std::vector<LineRow> lines;
    for (const pos::Product& p : pos::items(sale.pl)) lines.push_back({p.barcode, p.name, p.price, p.quantity});
    return lines;
}

inline bool operator==(const LineRow& a, const LineRow& b) {
    return a.barcode == b.barcode && a.name == b.name && a.price == b.price && a.quantity == b.quantity;
}

inline void PrintTo(const LineRow& r, std::ostream* os) {
    *os << "{" << r.barcode << ", " << r.name << ", " << r.price << ", " << r.quantity << "}";
}

// The receipt bytes checkout writes for these lines at day, hour and minute.
inline std::string receiptOf(std::initializer_list<LineRow> lines, const char* dd, const char* hh, const char* mm) {
    pos::SaleList sale;
    fillSale(sale, lines);
    return pos::receiptContent(sale, dd, hh, mm);
}

// The table the refund reads from a receipt: one row per line, CR LF kept.
inline pos::ReceiptTable tableOf(const std::string& receipt) {
    pos::ReceiptTable table;
    std::size_t start = 0;
    while (start < receipt.size()) {
        std::size_t end = receipt.find('\n', start);
        end = end == std::string::npos ? receipt.size() : end + 1;
        table.rows.push_back(pos::tokenize(receipt.substr(start, end - start)));
        start = end;
    }
    return table;
}

// The quantities of a stock list, in list order.
inline std::vector<int32_t> quantitiesOf(const pos::StockList& list) {
    std::vector<int32_t> q;
    for (const pos::Stock& s : pos::items(list)) q.push_back(s.quantity);
    return q;
}

}  // namespace postest
