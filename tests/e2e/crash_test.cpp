// Crash safety end to end. A checkout or a refund is all or nothing across
// its record files, and posstock's import replaces the stock file whole:
// posterm and posstock are stopped right after each durable step of one (a
// build with crash points), and posterm killed with SIGKILL at random moments;
// the next start must leave the shop as before the operation or as after it,
// with no temporary and no intent left behind. A file that is replaced must
// hold its complete old or its complete new content at every moment.
//
// The kill moment is drawn at random after the answer that starts the write;
// the program's output after that answer fits in the pipe, so the program
// never blocks on it while the test waits out the drawn delay. The delay is
// the fault being injected, not a synchronisation: whatever the moment, the
// checks must hold. Set E2E_SEED to replay a run's moments.
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "fileio.h"
#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::kReceipt;
using e2e::kSaleLog;
using e2e::kStockFile;
using e2e::str;
using Micros = std::chrono::microseconds;
using SteadyClock = std::chrono::steady_clock;

// ==== Finding and killing the program ====

// The process id of `program` running in the folder `root`, or -1. It is
// looked up by its executable and working directory, so it is found even when
// something between the test and it (a wrapper, a shell) runs it.
pid_t findProgram(const std::string& root, const std::string& program) {
    std::error_code error;
    const fs::path exe = fs::canonical(program, error);
    const fs::path cwd = fs::canonical(root, error);
    fs::directory_iterator it("/proc", error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code gone;  // a process may end while it is looked at
        if (fs::read_symlink(it->path() / "cwd", gone) != cwd || gone) continue;
        if (fs::read_symlink(it->path() / "exe", gone) != exe || gone) continue;
        return static_cast<pid_t>(std::stol(name));
    }
    return -1;
}

// A process's state letter and its parent, from /proc; state 0 when the
// process is gone.
struct ProcessState {
    char state = 0;
    pid_t parent = 0;
};

ProcessState stateOf(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return {};
    // "pid (name) state ppid ...": the name may hold anything but ends at the last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::istringstream rest(line.substr(close + 1));
    ProcessState s;
    long parent = 0;
    rest >> s.state >> parent;
    s.parent = static_cast<pid_t>(parent);
    return s;
}

// True once the process has ended: it is gone or a zombie.
bool hasEnded(pid_t pid) {
    const char state = stateOf(pid).state;
    return state == 0 || state == 'Z' || state == 'X';
}

// Sees a temporary (a hidden name) created in a folder the moment it is
// created, however soon it is renamed away again.
class TemporaryWatch {
public:
    explicit TemporaryWatch(const std::string& folder) : fd_(::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)) {
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~TemporaryWatch() {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporaryWatch(const TemporaryWatch&) = delete;
    TemporaryWatch& operator=(const TemporaryWatch&) = delete;

    bool watching() const { return fd_ >= 0; }

    // Waits until a temporary has been created in the folder.
    bool waitForTemporary() {
        const auto deadline = SteadyClock::now() + e2e::kWait;
        while (SteadyClock::now() < deadline) {
            pollfd ready{fd_, POLLIN, 0};
            if (::poll(&ready, 1, 1000) <= 0) continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(fd_, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && event->name[0] == '.') return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

// Lets the session write the answer it holds, waits `delay` (counted from
// the moment a temporary appears in `watch`'s folder, when there is a
// watch), kills the program with SIGKILL and waits until it is dead, so no
// write of it can land after the test looks at the files. A wrapper between
// the test and the program is waited for too (the `faketime` wrapper, for
// one, removes its semaphore only once its child has ended); the program the
// session started itself is reaped, so its shop folder's lock is gone.
void killAfter(e2e::Session& session, pid_t pid, Micros delay, TemporaryWatch* watch = nullptr) {
    const pid_t parent = stateOf(pid).parent;
    const pid_t wrapper = parent > 0 && parent != ::getpid() ? parent : pid;
    bool written = false;  // the first condition check is false: one poll writes the answer
    ASSERT_TRUE(session.waitUntil([&] { return std::exchange(written, true); }, "the answer to be written"));
    if (watch != nullptr) {
        ASSERT_TRUE(watch->waitForTemporary()) << "no temporary was written";
    }
    std::this_thread::sleep_for(delay);
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    ASSERT_TRUE(session.waitUntil([&] { return hasEnded(pid) && hasEnded(wrapper); }, "the killed program to end"));
    // Reaped, all its threads are gone and with them the shop folder's lock
    // (a zombie leader may still have threads that hold it).
    if (session.pid() == pid) {
        ASSERT_TRUE(session.reapKilled());
    }
}

// Starts posterm on `clock`, sends `leadIn` and waits for `prompt`, the one
// before the answer that starts a write into `folder`; then sends `answer`
// and kills the program `delay` after it (after the temporary's creation,
// when `fromTemporary`).
void killDuringWrite(const e2e::Shop& shop, Clock clock, std::string_view leadIn, std::string_view prompt,
                     std::string_view folder, std::string_view answer, Micros delay, bool fromTemporary) {
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(clock));
    s.send(leadIn);
    ASSERT_TRUE(s.expect(prompt));
    const pid_t pid = findProgram(shop.root(), e2e::posterm());
    ASSERT_GT(pid, 0);
    TemporaryWatch watch(shop.path(folder));
    ASSERT_TRUE(watch.watching());
    s.send(answer);
    killAfter(s, pid, delay, fromTemporary ? &watch : nullptr);
}

// The hidden names in a record folder: temporaries of a whole-file write.
std::vector<std::string> temporariesIn(const e2e::Shop& shop, std::string_view folder) {
    std::vector<std::string> hidden;
    for (const std::string& name : shop.list(folder)) {
        if (name.starts_with(".")) hidden.push_back(name);
    }
    return hidden;
}

// A later start after the kill numbered `kill`: it must end by itself at the
// power-on prompt, complete the operation the kill stopped (printing at most
// one line on standard error) and leave no temporary and no intent; the
// record the kill hit, `file`, is the only file in its folder.
void restartCleansUp(const e2e::Shop& shop, Clock clock, int kill, const std::string& file) {
    const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::onClock(clock));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "T" + e2e::powerOnPrompt());
    EXPECT_TRUE(r.err.empty() || r.err == "posterm: completed an interrupted sale\n") << r.err;
    for (const char* folder : e2e::kShopFolders) {
        EXPECT_EQ(temporariesIn(shop, folder), std::vector<std::string>{}) << "in " << folder;
    }
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
    const fs::path path(file);
    EXPECT_EQ(shop.list(path.parent_path().string()), std::vector<std::string>{path.filename().string()})
        << "after kill " << kill;
}

// How many sale-log entries (or refund-log blocks) a log holds.
int entriesIn(const e2e::Shop& shop, const std::string& log) {
    if (!shop.exists(log)) return 0;
    const std::string bytes = shop.read(log);
    int entries = 0;
    for (std::size_t at = bytes.find(text::receiptNumberLabel); at != std::string::npos;
         at = bytes.find(text::receiptNumberLabel, at + 1)) {
        ++entries;
    }
    return entries;
}

// ==== The random kill moments ====

unsigned seedOfRun() {
    if (const char* fixed = std::getenv("E2E_SEED"); fixed != nullptr && *fixed != '\0') {
        return static_cast<unsigned>(std::strtoul(fixed, nullptr, 10));
    }
    return std::random_device{}();
}

// Kill moments spread over twice the write's window (measured on one run
// that was let finish), so some kills land before the write, some inside it
// and some after it; and, counted from the temporary's creation, over the
// window itself, so most land inside the write.
class KillMoments {
public:
    KillMoments(unsigned seed, Micros window)
        : random_(seed), spread_(0, 2 * window.count() + 1), inside_(0, window.count() + 1) {}
    Micros next() { return Micros(spread_(random_)); }
    Micros inside() { return Micros(inside_(random_)); }

private:
    std::mt19937_64 random_;
    std::uniform_int_distribution<long long> spread_;
    std::uniform_int_distribution<long long> inside_;
};

// How the kills came out, printed for a look (not asserted: where a kill
// lands depends on the machine's load).
struct Outcomes {
    int old = 0;
    int fresh = 0;
    int temporaryLeft = 0;

    void add(bool isOld, bool isNew, bool leftATemporary) {
        old += isOld ? 1 : 0;
        fresh += isNew ? 1 : 0;
        temporaryLeft += leftATemporary ? 1 : 0;
    }

    void print(std::string_view what, unsigned seed, Micros window) const {
        std::cout << "[ crash    ] " << what << ": seed " << seed << ", window " << window.count() / 1000
                  << " ms; old content " << old << ", new content " << fresh << ", temporary left by the kill "
                  << temporaryLeft << "\n";
    }
};

Micros since(SteadyClock::time_point start) { return std::chrono::duration_cast<Micros>(SteadyClock::now() - start); }

// ==== The stock file: 200,000 entries rewritten by a checkout ====

constexpr int kStockEntries = 200'000;
constexpr int kStockKills = 16;

// "item<i> 100 <barcode> 100"; the first entry's barcode is the "001" the
// sale scans, so a checkout lowers its quantity and rewrites all of them.
std::vector<e2e::StockRecord> largeStock() {
    std::vector<e2e::StockRecord> records;
    records.reserve(kStockEntries);
    for (int i = 0; i < kStockEntries; ++i) {
        records.push_back({"item" + std::to_string(i), 100, i == 0 ? "001" : "b" + std::to_string(i), 100});
    }
    return records;
}

// A sale of one "001" paid exactly, up to its back prompt; the answer "1"
// there starts the stock file's rewrite.
constexpr std::string_view kSaleToBackPrompt = "1\n1\n001\n3\n100\n";

TEST(CrashSafety, KilledStockRewriteLeavesTheOldOrTheNewFile) {
    e2e::Shop shop;
    shop.write(pos::timeFilePath(), "T");
    std::vector<e2e::StockRecord> records = largeStock();
    // A checkout changes only the first entry: the file is its line before
    // the same 199,999 others each time, so those are laid out once.
    const std::string others = "\r\n" + e2e::stockFile({records.begin() + 1, records.end()});
    const auto stockNow = [&] { return e2e::stockFile({records[0]}) + others; };
    shop.write(kStockFile, stockNow());

    // One checkout let finish: it writes the new content, and shows how long
    // the rewrite takes from the answer to the next menu.
    Micros window{};
    {
        e2e::Session s = shop.start(e2e::posterm());
        s.send(kSaleToBackPrompt);
        ASSERT_TRUE(s.expect(text::backPrompt));
        const auto start = SteadyClock::now();
        s.send("1\n");
        ASSERT_TRUE(s.expect(text::menuLine));
        window = since(start);
        EXPECT_EQ(s.finish().exitCode, 0);
    }
    records[0].quantity -= 1;
    ASSERT_TRUE(shop.read(kStockFile) == stockNow()) << "the checkout did not rewrite the stock file";
    ASSERT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});

    const unsigned seed = seedOfRun();
    SCOPED_TRACE("E2E_SEED=" + std::to_string(seed));
    KillMoments moments(seed, window);
    Outcomes outcomes;
    for (int kill = 0; kill < kStockKills; ++kill) {
        const std::string before = stockNow();
        records[0].quantity -= 1;
        const std::string after = stockNow();
        // Every other kill counts its moment from the temporary's creation,
        // so that many land inside the write itself.
        const bool fromTemporary = kill % 2 == 1;
        const Micros delay = fromTemporary ? moments.inside() : moments.next();
        ASSERT_NO_FATAL_FAILURE(killDuringWrite(shop, Clock::real, kSaleToBackPrompt, text::backPrompt,
                                                pos::kStockFolder, "1\n", delay, fromTemporary));
        const std::string now = shop.read(kStockFile);
        const bool isOld = now == before;
        const bool isNew = now == after;
        EXPECT_TRUE(isOld || isNew) << "kill " << kill << " after " << delay.count() << " us"
                                    << (fromTemporary ? " from the temporary's creation" : "")
                                    << ": the stock file holds " << now.size() << " bytes, neither the old "
                                    << before.size() << " nor the new " << after.size();
        outcomes.add(isOld, isNew, !temporariesIn(shop, pos::kStockFolder).empty());

        // The kill came after the back prompt was answered: the sale's
        // intent was on disk, so the restart finishes the stock file.
        restartCleansUp(shop, Clock::real, kill, kStockFile);
        EXPECT_TRUE(shop.read(kStockFile) == after) << "after kill " << kill << ", the restart did not finish the sale";
        if (testing::Test::HasFailure()) break;
    }
    outcomes.print("stock file of 200,000 entries", seed, window);
}

// ==== The receipt: a second checkout in the same minute replaces it ====

constexpr int kReceiptLines = 40;
constexpr int kReceiptKills = 24;
constexpr int32_t kReceiptTotal = kReceiptLines;  // every item costs 1

// Forty items with names of about a kilobyte (a receipt of about 40 KB whose
// checkout screen still fits in the pipe), barcodes "100" to "139".
std::vector<e2e::StockRecord> receiptStock() {
    std::vector<e2e::StockRecord> records;
    for (int k = 0; k < kReceiptLines; ++k) {
        const std::string number = (k < 10 ? "0" : "") + std::to_string(k);
        records.push_back(
            {"item" + number + std::string(1000, static_cast<char>('a' + k % 26)), 1, "1" + number, 1000});
    }
    return records;
}

// One of two sales of all forty items, scanned in stock order or in reverse,
// so that each checkout's receipt differs from the one it replaces.
struct ReceiptSale {
    std::string scans;  // menu choices and barcodes, up to the menu choice 3
    std::string receipt;
};

ReceiptSale receiptSale(const std::vector<e2e::StockRecord>& stock, bool reversed) {
    ReceiptSale sale;
    std::vector<e2e::Line> lines;
    for (int i = 0; i < kReceiptLines; ++i) {
        const e2e::StockRecord& item = stock[static_cast<std::size_t>(reversed ? kReceiptLines - 1 - i : i)];
        sale.scans += "1\n" + item.barcode + "\n";
        lines.push_back({item.name, item.price, 1});
    }
    sale.scans += "3\n";
    sale.receipt = e2e::receiptFile(lines, "27", "00", "10");
    return sale;
}

TEST(CrashSafety, KilledReceiptReplacementLeavesTheOldOrTheNewReceipt) {
    e2e::Shop shop;
    shop.write(pos::timeFilePath(), "T");
    const std::vector<e2e::StockRecord> stock = receiptStock();
    shop.write(kStockFile, e2e::stockFile(stock));
    const ReceiptSale sales[2] = {receiptSale(stock, false), receiptSale(stock, true)};
    const std::string cash = std::to_string(kReceiptTotal) + "\n";

    // The first sale let finish: its receipt is what the kills replace, and
    // the time from the cash to the back prompt is the write's window.
    Micros window{};
    {
        e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
        s.send("1\n" + sales[0].scans);
        ASSERT_TRUE(s.expect(text::cashPrompt));
        const auto start = SteadyClock::now();
        s.send(cash);
        ASSERT_TRUE(s.expect(text::backPrompt));
        window = since(start);
        s.send("1\n");
        EXPECT_EQ(s.finish().exitCode, 0);
    }
    ASSERT_TRUE(shop.read(kReceipt) == sales[0].receipt) << "the first checkout wrote another receipt";
    ASSERT_GT(sales[0].receipt.size(), 40'000u);

    const unsigned seed = seedOfRun();
    SCOPED_TRACE("E2E_SEED=" + std::to_string(seed));
    KillMoments moments(seed, window);
    Outcomes outcomes;
    int current = 0;  // which sale the receipt file holds
    int sold = 1;     // sale-log entries so far
    for (int kill = 0; kill < kReceiptKills; ++kill) {
        const int next = 1 - current;
        const bool fromTemporary = kill % 2 == 1;
        const Micros delay = fromTemporary ? moments.inside() : moments.next();
        ASSERT_NO_FATAL_FAILURE(killDuringWrite(shop, Clock::frozen, "1\n" + sales[next].scans, text::cashPrompt,
                                                pos::kSaleFolder, cash, delay, fromTemporary));
        const std::string now = shop.read(kReceipt);
        const bool isOld = now == sales[current].receipt;
        const bool isNew = now == sales[next].receipt;
        EXPECT_TRUE(isOld || isNew) << "kill " << kill << " after " << delay.count() << " us"
                                    << (fromTemporary ? " from the temporary's creation" : "") << ": the receipt holds "
                                    << now.size() << " bytes, neither the old nor the new receipt ("
                                    << sales[next].receipt.size() << " bytes)";
        outcomes.add(isOld, isNew, !temporariesIn(shop, pos::kSaleFolder).empty());

        // Whether the sale counts is up to its intent: after the restart the
        // log holds its entry exactly when the receipt is the new one, and
        // the stock has given up one more unit of each item.
        restartCleansUp(shop, Clock::frozen, kill, kReceipt);
        const int entries = entriesIn(shop, kSaleLog);
        EXPECT_TRUE(entries == sold || entries == sold + 1) << "after kill " << kill << ": " << entries << " entries";
        if (entries == sold + 1) current = next;
        sold = entries;
        EXPECT_TRUE(shop.read(kReceipt) == sales[current].receipt)
            << "after kill " << kill << ", the receipt disagrees with the sale log";
        std::vector<e2e::StockRecord> left = stock;
        for (e2e::StockRecord& item : left) item.quantity -= sold;
        EXPECT_TRUE(shop.read(kStockFile) == e2e::stockFile(left))
            << "after kill " << kill << ", the stock file disagrees with the sale log";
        if (testing::Test::HasFailure()) break;
    }
    outcomes.print("receipt of 40 lines", seed, window);
}

// ==== Stopped right after each durable step ====
// posterm built with crash points ends itself (status 86, no clean-up) right
// after the n-th durable step of a run: each write, sync and rename, the
// intent's writing and removal, the back prompt's answer. Stopped after each
// step in turn, an operation must be found, after the next start, not to
// have happened at all or to have happened whole; a start that is itself
// stopped halfway through completing it must be completed by the one after.

constexpr int kStoppedStatus = 86;

// Every file and folder of a shop but the time file, with its bytes (a
// folder as "<folder>"), hidden names included.
using ShopFiles = std::map<std::string, std::string>;

ShopFiles filesOf(const e2e::Shop& shop) {
    ShopFiles files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(shop.root(), error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        const std::string relative = fs::relative(it->path(), shop.root()).string();
        if (relative == e2e::kTimeFile || (it.depth() == 0 && it->is_directory())) continue;
        if (it->is_directory()) {
            files[relative] = "<folder>";
            it.disable_recursion_pending();
        } else {
            files[relative] = shop.read(relative);
        }
    }
    return files;
}

std::string describe(const ShopFiles& files) {
    std::ostringstream s;
    for (const auto& [path, bytes] : files) s << "  " << path << " (" << bytes.size() << " bytes)\n";
    return s.str();
}

struct StoppedCase {
    std::string name;
    ShopFiles before;       // the records when the operation starts (besides the stocked shop's)
    std::string input;      // the whole dialogue, from the power-on
    std::string stopped;    // what the completion's line calls it
    ShopFiles made{};       // records the whole operation must leave so, besides
    bool realTime = false;  // posterm --real-time, at kRealTimeNow
};

// The real calendar's cases run at noon on 10 March 2024.
constexpr std::string_view kRealTimeNow = "2024-03-10 12:00:00";
const std::string kRealTimeStock = pos::stockFilePathOf("20240310");

// The clock a case runs on: the simulated calendar standing at 00:10 of its
// first day, or the real one at kRealTimeNow.
e2e::RunOptions clockOf(const StoppedCase& c) {
    return c.realTime ? e2e::realTimeAt(kRealTimeNow) : e2e::onClock(Clock::frozen);
}

void PrintTo(const StoppedCase& c, std::ostream* os) { *os << c.name; }

const std::string kOneFruit = e2e::saleLogEntry({{"fruit", 100, 1}}, "27", "00", "10");
const std::string kSellOneFruit = "1\n1\n001\n3\n100\n1\n";
const std::string kCutFruit = kOneFruit.substr(0, kOneFruit.size() - 9);  // cut inside its total line
const std::string kZeros(73, '\0');

const std::vector<StoppedCase> kStoppedCases = {
    // The same items in the same minute: the log's tail alone cannot tell
    // whether the second entry is in; the recorded length can.
    {"SecondEqualCheckoutInOneMinute",
     {{kStockFile, e2e::defaultStockFile(99, 100)},
      {kReceipt, e2e::receiptFile({{"fruit", 100, 1}}, "27", "00", "10")},
      {kSaleLog, kOneFruit}},
     kSellOneFruit,
     "sale"},
    // A receipt of this number from an earlier run, of other items.
    {"CheckoutOverAnEarlierRunsReceipt",
     {{kStockFile, e2e::defaultStockFile(100, 99)},
      {kReceipt, e2e::receiptFile({{"beer", 150, 1}}, "27", "00", "10")},
      {kSaleLog, e2e::saleLogEntry({{"beer", 150, 1}}, "27", "00", "10")}},
     kSellOneFruit,
     "sale"},
    // A receipt that cannot be written: the sale goes on without it, and no
    // completion may write it.
    {"CheckoutWhoseReceiptCannotBeWritten",
     {{kStockFile, e2e::defaultStockFile()}, {kReceipt, "<folder>"}},
     kSellOneFruit,
     "sale"},
    {"RefundOfToday",
     {{kStockFile, e2e::defaultStockFile(99, 100)},
      {kReceipt, e2e::receiptFile({{"fruit", 100, 1}}, "27", "00", "10")},
      {kSaleLog, kOneFruit}},
     "1\n4\n201709270010\n1\n",
     "refund"},
    {"RefundOfAnEarlierDay",
     {{kStockFile, e2e::defaultStockFile()},
      {pos::stockFilePathOf("20170926"), e2e::defaultStockFile(50, 60)},
      {pos::receiptPathOf("201709261200"), e2e::receiptFile({{"fruit", 100, 2}, {"beer", 150, 1}}, "26", "12", "00")}},
     "1\n4\n201709261200\n1\n",
     "refund"},
    // Logs that end in bytes that are not a whole entry (copied from a till
    // mid-write, left by a power cut): the completion writes the entry where
    // the operation did, on a line of its own after them.
    {"CheckoutAfterALogCutShort",
     {{kStockFile, e2e::defaultStockFile()}, {kSaleLog, kCutFruit}},
     kSellOneFruit,
     "sale",
     {{kSaleLog, kCutFruit + std::string(pos::kCutLineEnd) + kOneFruit}}},
    {"RefundAfterZerosInTheRefundLog",
     {{kStockFile, e2e::defaultStockFile(99, 100)},
      {kReceipt, e2e::receiptFile({{"fruit", 100, 1}}, "27", "00", "10")},
      {kSaleLog, kOneFruit},
      {e2e::kRefundLog, kZeros}},
     "1\n4\n201709270010\n1\n",
     "refund",
     {{e2e::kRefundLog, kZeros + std::string(pos::kCutLineEnd) + str(text::receiptNumberLabel) +
                            "2017.09.27.00.10.\r\n" + str(text::refundedSection) + "fruit, 1, 100, 100\r\n" +
                            str(text::refundLogTotalLabel) + "100\r\n"}}},
    {"SettlementAfterZerosInTheSettlementFile",
     {{kStockFile, e2e::defaultStockFile(99, 100)}, {kSaleLog, kOneFruit}, {e2e::kSettleFile, kZeros}},
     "1\n7\n",
     "settlement",
     {{e2e::kSettleFile, kZeros + std::string(pos::kCutLineEnd) + str(text::dateLabel) + "2017.09.27\r\n" +
                             str(text::soldSection) + "fruit, 1, 100, 100\r\n" + str(text::salesSumLabel) + "100\r\n" +
                             str(text::refundedSection)}}},
    // On the real calendar, after a sale of the same second: the checkout
    // takes the next second.
    {"RealTimeSaleAfterOneOfTheSameSecond",
     {{kRealTimeStock, e2e::defaultStockFile(99, 100)},
      {pos::receiptPathOf("20240310120000"), e2e::receiptFileAt({{"fruit", 100, 1}}, "2024.03.10.12.00.00")},
      {pos::saleLogPathOf("20240310"), e2e::saleLogEntryAt({{"fruit", 100, 1}}, "2024.03.10.12.00.00")}},
     kSellOneFruit,
     "sale",
     {},
     true},
    // Last month's sale, settled on its day: logged there, restocked today.
    {"RealTimeRefundOfLastMonth",
     e2e::withLastMonthsSale({{kRealTimeStock, e2e::defaultStockFile(30, 40)}}),
     "1\n4\n20240215103000\n1\n",
     "refund",
     {},
     true},
};

class StoppedOperation : public testing::TestWithParam<StoppedCase> {
protected:
    // A stocked shop holding the case's records.
    void prepare(const e2e::Shop& shop) const {
        shop.write(e2e::kTimeFile, "T");
        for (const auto& [path, bytes] : GetParam().before) {
            if (bytes == "<folder>") {
                fs::create_directories(shop.path(path));
            } else {
                shop.write(path, bytes);
            }
        }
    }

    static e2e::RunOptions stopAt(int step) {
        e2e::RunOptions options = clockOf(GetParam());
        options.env.push_back("POS_CRASH_AT=" + std::to_string(step));
        return options;
    }

    // A plain start: it completes whatever was left and must then show the
    // shop as before the operation or as after it.
    void restartAndCheck(const e2e::Shop& shop, const ShopFiles& before, const ShopFiles& after,
                         const std::string& where) const {
        const e2e::RunResult r = shop.run(e2e::posterm(), "", clockOf(GetParam()));
        EXPECT_EQ(r.exitCode, 0) << where;
        EXPECT_EQ(r.out, "T" + e2e::powerOnPrompt()) << where;
        const std::string line = "posterm: completed an interrupted " + GetParam().stopped + "\n";
        EXPECT_TRUE(r.err.empty() || r.err == line) << where << ": " << r.err;
        const ShopFiles now = filesOf(shop);
        EXPECT_TRUE(now == before || now == after)
            << where << ": the records are neither as before nor as after the operation\nnow:\n"
            << describe(now) << "after:\n"
            << describe(after);
    }
};

TEST_P(StoppedOperation, AfterEveryStepIsCompletedOrLeavesNoTrace) {
    ShopFiles before, after;
    {
        e2e::Shop shop;
        prepare(shop);
        before = filesOf(shop);
        const e2e::RunResult r = shop.run(e2e::posterm(), GetParam().input, clockOf(GetParam()));
        ASSERT_EQ(r.exitCode, 0);
        after = filesOf(shop);
        ASSERT_NE(before, after);
        for (const auto& [path, bytes] : GetParam().made) EXPECT_EQ(after[path], bytes) << path;
    }
    bool completed = false;  // once a stop leaves the operation whole, later ones must too
    int steps = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 200) << "the operation never ends";
        e2e::Shop shop;
        prepare(shop);
        const e2e::RunResult stopped = shop.run(e2e::postermWithCrashPoints(), GetParam().input, stopAt(step));
        if (stopped.exitCode != kStoppedStatus) {
            EXPECT_EQ(stopped.exitCode, 0);
            EXPECT_EQ(filesOf(shop), after) << "a run with crash points but no stop";
            break;
        }
        steps = step;
        const std::string where = "stopped after step " + std::to_string(step);
        // The start that completes is itself stopped after each of its
        // steps in turn, until one gets through.
        bool leftAnIntent = shop.exists(pos::kIntentPath);
        for (int again = 1; leftAnIntent; ++again) {
            ASSERT_LT(again, 200) << "the completion never ends";
            const e2e::RunResult r = shop.run(e2e::postermWithCrashPoints(), "", stopAt(again));
            if (r.exitCode != kStoppedStatus) break;
            leftAnIntent = shop.exists(pos::kIntentPath);
        }
        restartAndCheck(shop, before, after, where);
        const bool whole = filesOf(shop) == after;
        EXPECT_TRUE(whole || !completed) << where << ": undone again after an earlier step had made it";
        completed = completed || whole;
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(completed) << "no stop was completed";
    EXPECT_GE(steps, 8) << "too few durable steps: are the crash points built in?";
}

INSTANTIATE_TEST_SUITE_P(CrashSafety, StoppedOperation, testing::ValuesIn(kStoppedCases), testcommon::CaseName());

// ==== An import stopped right after each durable step ====
// posstock with crash points stopped after each durable step of an import:
// its own writes and those of completing a sale that a killed terminal left.
// The stock file is whole at every stop, and after the terminal's next start
// the shop is as if the import had not run or had run whole, the sale
// counted either way.

struct StoppedImportCase {
    std::string name;
    bool interruptedSale;  // a terminal was killed at a checkout's back prompt first
};

void PrintTo(const StoppedImportCase& c, std::ostream* os) { *os << c.name; }

class StoppedImport : public testing::TestWithParam<StoppedImportCase> {
protected:
    static void layOut(const e2e::Shop& shop, const ShopFiles& files) {
        shop.write(e2e::kTimeFile, "T");
        for (const auto& [path, bytes] : files) {
            if (bytes == "<folder>") {
                fs::create_directories(shop.path(path));
            } else {
                shop.write(path, bytes);
            }
        }
    }

    // The terminal's next start, which must end at the power-on prompt
    // having completed at most the sale; gives the records it leaves.
    static ShopFiles restart(const e2e::Shop& shop, const std::string& where) {
        const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::onClock(Clock::frozen));
        EXPECT_EQ(r.exitCode, 0) << where;
        EXPECT_EQ(r.out, "T" + e2e::powerOnPrompt()) << where;
        EXPECT_TRUE(r.err.empty() || r.err == "posterm: completed an interrupted sale\n") << where << ": " << r.err;
        return filesOf(shop);
    }

    // posstock reads no clock, so it runs without libfaketime (whose
    // segments a stopped program would leave behind).
    static e2e::RunOptions importing(int stopAt) {
        e2e::RunOptions options;
        options.args = {"import", "-"};
        if (stopAt > 0) options.env.push_back("POS_CRASH_AT=" + std::to_string(stopAt));
        return options;
    }
};

const std::string kImportCsv =
    "name,price,barcode,quantity\r\n"
    "\xEC\x82\xAC\xEA\xB3\xBC,1200,8801234567890,50\r\n"  // 사과
    "\xEB\x9D\xBC\xEB\xA9\xB4,900,8801234567906,40\r\n"   // 라면
    "fruit,100,001,3\r\n";

TEST_P(StoppedImport, LeavesTheOldOrTheNewStockFileAndTheSale) {
    ShopFiles before;
    {
        e2e::Shop shop;
        shop.write(e2e::kTimeFile, "T");
        shop.write(kStockFile, e2e::defaultStockFile(7, 8));
        if (GetParam().interruptedSale) {
            e2e::Session killed = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
            killed.send("1\n1\n001\n3\n100\n");
            ASSERT_TRUE(killed.expect(text::backPrompt));
            killed.signal(SIGKILL);
            ASSERT_TRUE(killed.reapKilled());
            ASSERT_TRUE(shop.exists(pos::kIntentPath));
        }
        before = filesOf(shop);
    }
    // The two outcomes: the import not run, or run whole; each after a start.
    ShopFiles without, with;
    {
        e2e::Shop shop;
        layOut(shop, before);
        without = restart(shop, "without the import");
    }
    {
        e2e::Shop shop;
        layOut(shop, before);
        ASSERT_EQ(shop.run(e2e::posstock(), kImportCsv, importing(0)).exitCode, 0);
        with = restart(shop, "with the import");
    }
    ASSERT_NE(without, with);
    const std::string wholeStocks[] = {before.at(kStockFile), without.at(kStockFile), with.at(kStockFile)};

    bool imported = false;  // once a stop leaves the import whole, later ones must too
    int steps = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100) << "the import never ends";
        e2e::Shop shop;
        layOut(shop, before);
        const e2e::RunResult stopped = shop.run(e2e::posstockWithCrashPoints(), kImportCsv, importing(step));
        if (stopped.exitCode != kStoppedStatus) {
            EXPECT_EQ(stopped.exitCode, 0) << stopped.err;
            EXPECT_EQ(restart(shop, "unstopped"), with) << "a run with crash points but no stop";
            break;
        }
        steps = step;
        const std::string where = "stopped after step " + std::to_string(step);
        const std::string stock = shop.read(kStockFile);
        EXPECT_TRUE(std::find(std::begin(wholeStocks), std::end(wholeStocks), stock) != std::end(wholeStocks))
            << where << ": the stock file is no whole list (" << stock.size() << " bytes)";
        const ShopFiles now = restart(shop, where);
        EXPECT_TRUE(now == without || now == with) << where << ": now\n" << describe(now);
        EXPECT_TRUE(now == with || !imported) << where << ": undone again after an earlier step had made it";
        imported = imported || now == with;
        if (testing::Test::HasFailure()) break;
    }
    EXPECT_TRUE(imported) << "no stop left the import whole";
    EXPECT_GE(steps, GetParam().interruptedSale ? 8 : 4) << "too few durable steps: are the crash points built in?";
}

const StoppedImportCase kStoppedImports[] = {
    {"IntoAShop", false},
    {"AfterAnInterruptedSale", true},
};

INSTANTIATE_TEST_SUITE_P(CrashSafety, StoppedImport, testing::ValuesIn(kStoppedImports), testcommon::CaseName());

// ==== SIGKILL at any instant of a checkout or a refund ====

constexpr int kOperationKills = 24;

// Sales and refunds of one fruit, each killed at a random moment (the back
// prompt answered after a cashier's pause, or not at all); after each, a
// restart must leave the records in agreement: the stock has given up one
// fruit per sale-log entry and got one back per refund-log block, a receipt
// stands once a sale counts, a refund file once a refund does.
TEST(CrashSafety, KillsAtAnyInstantLeaveTheRecordsInAgreement) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(kStockFile, e2e::defaultStockFile());
    const unsigned seed = seedOfRun();
    SCOPED_TRACE("E2E_SEED=" + std::to_string(seed));
    std::mt19937_64 random(seed);
    const Micros pause{300'000};  // the cashier looks at the screen before going back
    std::uniform_int_distribution<long long> moment(0, 2 * pause.count());
    int kills = 0;
    for (int run = 0; run < kOperationKills; ++run) {
        const bool refund = run % 2 == 1;
        e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
        s.send(refund ? "1\n4\n" : "1\n1\n001\n3\n");
        ASSERT_TRUE(s.expect(refund ? text::receiptPrompt : text::cashPrompt));
        const pid_t pid = findProgram(shop.root(), e2e::posterm());
        ASSERT_GT(pid, 0);
        s.send(refund ? "201709270010\n1\n" : "100\n");
        const Micros delay(moment(random));
        const auto start = SteadyClock::now();
        // The answer at the back prompt comes after the pause, unless the
        // kill comes first; the kill is the fault injected, not a wait.
        bool answered = refund;
        ASSERT_TRUE(s.waitUntil(
            [&] {
                if (!answered && since(start) >= pause && s.output().find(text::backPrompt) != std::string::npos) {
                    s.send("1\n");
                    answered = true;
                }
                return since(start) >= delay;
            },
            "the kill's moment"));
        ::kill(pid, SIGKILL);
        ASSERT_TRUE(s.reapKilled());
        ++kills;
        const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::onClock(Clock::frozen));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(shop.exists(pos::kIntentPath));
        const int sales = entriesIn(shop, kSaleLog);
        const int refunds = entriesIn(shop, e2e::kRefundLog);
        EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100 - sales + refunds, 100))
            << "run " << run << " killed after " << delay.count() << " us: " << sales << " sales, " << refunds
            << " refunds";
        EXPECT_EQ(shop.exists(kReceipt), sales > 0) << "run " << run;
        EXPECT_EQ(shop.exists(e2e::kRefundFile), refunds > 0) << "run " << run;
        if (testing::Test::HasFailure()) break;
    }
    std::cout << "[ crash    ] checkouts and refunds: seed " << seed << ", " << kills << " kills, "
              << entriesIn(shop, kSaleLog) << " sales and " << entriesIn(shop, e2e::kRefundLog) << " refunds counted\n";
}

}  // namespace
