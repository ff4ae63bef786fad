// Crash safety end to end: posterm is killed with SIGKILL at random moments
// while it replaces a record file, and each file must then hold its complete
// old or its complete new content; the next start must clear away the
// temporary the killed process left.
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

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::kReceipt;
using e2e::kStockFile;
using Micros = std::chrono::microseconds;
using SteadyClock = std::chrono::steady_clock;

// ==== Finding and killing the program ====

// The process id of `program` running in the folder `root`, or -1. Under
// faketime the program is a grandchild of the test, so it is looked up by
// its executable and working directory.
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
// write of it can land after the test looks at the files. Under faketime it
// waits for the wrapper too: the wrapper removes its semaphore once its
// child has ended, and one killed before that leaves it behind for a later
// run to trip over.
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
// power-on prompt and leave no temporary in any folder; the record the kill
// hit, `file`, is the only file in its folder and still holds `content`.
void restartCleansUp(const e2e::Shop& shop, Clock clock, int kill, const std::string& file,
                     const std::string& content) {
    const e2e::RunResult r = shop.run(e2e::posterm(), "", e2e::onClock(clock));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "T" + e2e::powerOnPrompt());
    for (const char* folder : e2e::kShopFolders) {
        EXPECT_EQ(temporariesIn(shop, folder), std::vector<std::string>{}) << "in " << folder;
    }
    const fs::path path(file);
    EXPECT_EQ(shop.list(path.parent_path().string()), std::vector<std::string>{path.filename().string()})
        << "after kill " << kill;
    EXPECT_TRUE(shop.read(file) == content) << "a start-up only reads " << file;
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

Micros since(SteadyClock::time_point start) {
    return std::chrono::duration_cast<Micros>(SteadyClock::now() - start);
}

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
    shop.write("time/time.txt", "T");
    std::vector<e2e::StockRecord> records = largeStock();
    shop.write(kStockFile, e2e::stockFile(records));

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
    ASSERT_TRUE(shop.read(kStockFile) == e2e::stockFile(records)) << "the checkout did not rewrite the stock file";
    ASSERT_EQ(shop.list("stock"), std::vector<std::string>{"20170927_product.txt"});

    const unsigned seed = seedOfRun();
    SCOPED_TRACE("E2E_SEED=" + std::to_string(seed));
    KillMoments moments(seed, window);
    Outcomes outcomes;
    for (int kill = 0; kill < kStockKills; ++kill) {
        const std::string before = e2e::stockFile(records);
        records[0].quantity -= 1;
        const std::string after = e2e::stockFile(records);
        // Every other kill counts its moment from the temporary's creation,
        // so that many land inside the write itself.
        const bool fromTemporary = kill % 2 == 1;
        const Micros delay = fromTemporary ? moments.inside() : moments.next();
        ASSERT_NO_FATAL_FAILURE(killDuringWrite(shop, Clock::real, kSaleToBackPrompt, text::backPrompt, "stock", "1\n",
                                                delay, fromTemporary));
        const std::string now = shop.read(kStockFile);
        const bool isOld = now == before;
        const bool isNew = now == after;
        EXPECT_TRUE(isOld || isNew) << "kill " << kill << " after " << delay.count() << " us"
                                    << (fromTemporary ? " from the temporary's creation" : "")
                                    << ": the stock file holds "
                                    << now.size() << " bytes, neither the old " << before.size()
                                    << " nor the new " << after.size();
        if (!isNew) records[0].quantity += 1;
        outcomes.add(isOld, isNew, !temporariesIn(shop, "stock").empty());

        restartCleansUp(shop, Clock::real, kill, kStockFile, now);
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
        records.push_back({"item" + number + std::string(1000, static_cast<char>('a' + k % 26)), 1, "1" + number, 1000});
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
    shop.write("time/time.txt", "T");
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
    for (int kill = 0; kill < kReceiptKills; ++kill) {
        const int next = 1 - current;
        const bool fromTemporary = kill % 2 == 1;
        const Micros delay = fromTemporary ? moments.inside() : moments.next();
        ASSERT_NO_FATAL_FAILURE(killDuringWrite(shop, Clock::frozen, "1\n" + sales[next].scans, text::cashPrompt,
                                                "sale", cash, delay, fromTemporary));
        const std::string now = shop.read(kReceipt);
        const bool isOld = now == sales[current].receipt;
        const bool isNew = now == sales[next].receipt;
        EXPECT_TRUE(isOld || isNew) << "kill " << kill << " after " << delay.count() << " us"
                                    << (fromTemporary ? " from the temporary's creation" : "")
                                    << ": the receipt holds "
                                    << now.size() << " bytes, neither the old nor the new receipt ("
                                    << sales[next].receipt.size() << " bytes)";
        if (isNew) current = next;
        outcomes.add(isOld, isNew, !temporariesIn(shop, "sale").empty());

        restartCleansUp(shop, Clock::frozen, kill, kReceipt, now);
        if (testing::Test::HasFailure()) break;
    }
    outcomes.print("receipt of 40 lines", seed, window);
}

}  // namespace
