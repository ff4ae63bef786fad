// The end-to-end harness: runs the real programs (posterm, poscheck) in a
// temporary shop folder, feeds their standard input and hands back their
// console output and exit status byte for byte.
//
// Typical use, in a GoogleTest test:
//
//   e2e::Shop shop;                                  // fresh folder, its record folders
//   shop.write(pos::timeFilePath(), "T1");
//   e2e::RunResult r = shop.run(e2e::posterm(), "1\n", e2e::onClock(e2e::Clock::frozen));
//   EXPECT_EQ(r.exitCode, 0);
//   EXPECT_EQ(r.out, "T1" + std::string(e2e::kClear) + ...);
//   EXPECT_EQ(shop.read(pos::stockFilePathOf("20170927")), e2e::stockFile({...}));
//
// or, for a dialogue that must wait on the program:
//
//   e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::fast));
//   s.send("1\n");
//   ASSERT_TRUE(s.expect(pos::text::menuLine));       // output after the last match
//   ASSERT_TRUE(s.waitForFile(pos::stockReportPathOf("20170928")));
//   e2e::RunResult r = s.finish();                    // closes stdin, waits for exit
//
// Stop signals and a console that goes away (see Console, Session::signal,
// Session::hangUp, Shop::holdNextClear):
//
//   e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
//   options.console = e2e::Console::terminal;        // a pseudo-terminal
//   e2e::Session s = shop.start(e2e::posterm(), options);
//   s.send("1\n");
//   ASSERT_TRUE(s.expect(pos::text::menuLine));
//   s.signal(SIGTERM);                                // standard input stays open
//   e2e::RunResult r = s.waitForExit();
//
// Every wait has a generous time-out (the suite must pass on a loaded 2-core
// machine). A wait that times out records a GoogleTest failure that shows what
// was awaited and the output so far, and returns false, so tests write
// ASSERT_TRUE(s.expect(...)). A run that times out is killed (its whole
// process group) and fails the test the same way.
//
// The environment of every run:
// - the working directory is the shop folder;
// - PATH starts with a folder holding a fake `clear` (fake_clear.cpp) that
//   prints kClear, so a test sees exactly where the screen is cleared
//   (Shop::holdNextClear makes one of them wait; E2E_CLEAR_GATE tells it
//   where);
// - SIGINT, SIGTERM, SIGHUP and SIGPIPE start at their default actions, as
//   from a shell, whatever the test program has (it ignores SIGPIPE) or
//   inherited (a run under nohup, say);
// - ASAN_OPTIONS starts with verify_asan_link_order=0 and
//   allocator_release_to_os_interval_ms=-1, so the sanitizer build runs under
//   libfaketime's LD_PRELOAD (the second matters to a static sanitizer
//   runtime, which otherwise hangs at start-up);
// - Clock::frozen preloads libfaketime with FAKETIME='2020-01-01 00:00:30'
//   (what `faketime -f '2020-01-01 00:00:30'` does): the wall clock's seconds
//   field never changes, so the simulated clock stays at 00:10 on day 27 and
//   receipt numbers are fixed (the receipt of 201709270010);
// - Clock::fast preloads it with FAKETIME='+0 x40': a simulated day (240
//   counted seconds) passes in about 6 real seconds.
//   The library is preloaded directly, not through the `faketime` wrapper
//   (whose per-process semaphores outlive killed runs); E2E_LIBFAKETIME
//   overrides where it is looked for. The shared-memory files the library
//   makes in /dev/shm for each program are removed once the program has
//   ended, killed or not, before it is reaped; and before the first start,
//   those that killed programs of earlier runs left (removeStaleFakeClockFiles);
// - E2E_PROGRAM_LOG, when set, names a file where each program started is
//   noted with its pid (scripts/run-tests.sh checks with it that a run
//   leaves nothing behind).
//
// Set E2E_KEEP=1 in the environment to keep the shop folders for a look after
// the run; their paths are printed.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../common/case_name.h"
#include "../common/record_paths.h"
#include "fake_clear.h"
#include "records.h"

namespace e2e {

// ==== The programs and their environment ====

// The path of the program `name` of this build: the build puts every program
// in one folder (bin/), so the programs under test are beside the test
// program that runs them, in every build.
std::string programPath(std::string_view name);

// Removes from `folder` the shared-memory files that libfaketime made for
// processes that are gone (faketime_shm_<pid>, sem.faketime_sem_<pid>): the
// library removes them only when a process exits by itself, and finding a
// killed process's segment, a later process of the same pid fails at
// start-up ("shm_open failed: File exists"). A file whose pid has a process,
// or that changed since the sweep began, is left alone. The harness sweeps
// /dev/shm once, before it first starts a program.
void removeStaleFakeClockFiles(const std::string& folder = "/dev/shm");

// Paths of the programs under test.
const std::string& posterm();
const std::string& poscheck();
// posterm built with crash points (POS_CRASH_AT=n ends it, status 86, right
// after the n-th durable step of its writes); the tests' build only.
const std::string& postermWithCrashPoints();
// posstock, and posstock with crash points (as posterm's).
const std::string& posstock();
const std::string& posstockWithCrashPoints();

// The record folders of a shop, as the programs expect them.
inline constexpr const auto& kShopFolders = pos::kShopFolders;

enum class Clock {
    real,    // the machine's clock: the simulated clock runs at its normal speed
    frozen,  // faketime, the seconds field stands still: 00:10 on day 27 for ever
    fast,    // faketime at 40 times real speed: a simulated day in about 6 s
};

// The generous default for every wait and every run.
inline constexpr std::chrono::milliseconds kWait{120'000};

// What the program's standard input and output are; standard error is always
// a pipe of its own.
enum class Console {
    pipes,  // a pipe each
    // A pseudo-terminal that is the program's controlling terminal (the program
    // leads a session of its own): a typed ^C sends it SIGINT, a hang-up SIGHUP.
    terminal,
    // A pseudo-terminal that is not its controlling terminal: a hang-up only
    // makes its reads end and its writes fail (EIO).
    otherTerminal,
};
// Either terminal has echo and output processing off (the output is the
// program's bytes exactly, "\n" is not made "\r\n"), and line editing and
// the signal characters on: input reaches the program a line at a time, and
// the end of input is a typed ^D at the start of a line.

struct RunOptions {
    Clock clock = Clock::real;
    Console console = Console::pipes;
    std::chrono::milliseconds timeout = kWait;  // for run() and finish()
    std::vector<std::string> args;              // command-line arguments
    // Extra "NAME=value" settings; each replaces the test's own setting of
    // that name (TZ, say).
    std::vector<std::string> env;
    // A libfaketime setting of the run's own, in place of the clock's: an
    // absolute date that stands still ("2024-01-31 23:59:59"), one the clock
    // runs from ("@2024-01-31 23:59:59"), or, with FAKETIME_FMT=%s in env,
    // an instant as seconds since the epoch (an hour repeated at the end of
    // summer time has two instants that one local date cannot tell apart).
    std::string fakeTime;
    // A file holding such a setting, read at every reading of the clock, so
    // a test moves a running program's clock by rewriting it (SettableClock).
    std::string fakeTimeFile;
};

// The default options on another clock: shop.run(posterm(), in, onClock(Clock::frozen)).
inline RunOptions onClock(Clock clock) {
    RunOptions options;
    options.clock = clock;
    return options;
}

struct RunResult {
    std::string out;        // standard output, byte for byte
    std::string err;        // standard error (sanitizer reports land here)
    int exitCode = -1;      // the exit status, or -1 when a signal ended it
    int signal = 0;         // the signal that ended it, or 0
    bool timedOut = false;  // killed by the harness after the time-out
};

// ==== An interactive run ====

// A program running in a shop folder. Its output is collected while any of
// the calls below waits, so it never blocks on a full pipe. Movable, not
// copyable; the destructor kills a program that is still running.
class Session {
public:
    Session(Session&& other) noexcept;
    Session& operator=(Session&&) = delete;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session();

    // Queues bytes for the program's standard input; they are written as the
    // program reads them (while this or a later call waits).
    void send(std::string_view bytes);

    // Closes standard input once everything queued is written (end of input);
    // at once when nothing is queued. On a terminal, types ^D instead.
    void closeInput();

    // The program's process id (it leads its own process group).
    pid_t pid() const { return pid_; }

    // Sends a signal to the program alone, not to a `clear` it runs (as
    // `kill` from another shell does; a ^C typed on a terminal reaches both).
    void signal(int number);

    // The console goes away while standard input stays open: on pipes the
    // reading end of standard output is closed (the program's next write
    // fails with EPIPE); on a terminal its master side is closed (a hang-up).
    // The output collected so far stays; nothing more is collected.
    void hangUp();

    // Waits until `text` appears in the output after the mark, then moves the
    // mark just past it. The mark starts at the beginning of the output, so
    // successive expects walk through the dialogue in order.
    bool expect(std::string_view text, std::chrono::milliseconds timeout = kWait);

    // Waits until the file (relative to the shop folder) exists.
    bool waitForFile(const std::string& relative, std::chrono::milliseconds timeout = kWait);

    // Waits until the file exists and holds exactly `content`.
    bool waitForContent(const std::string& relative, std::string_view content,
                        std::chrono::milliseconds timeout = kWait);

    // Waits until `condition` holds, checking it between short polls of the
    // program's output; `what` names the condition in a failure message.
    bool waitUntil(const std::function<bool()>& condition, std::string_view what,
                   std::chrono::milliseconds timeout = kWait);

    // All output so far, and the part after the mark.
    const std::string& output() const { return out_; }
    std::string_view unread() const;

    // Closes standard input and waits for the program to end (killing it after
    // `timeout`, default the run's time-out).
    RunResult finish();
    RunResult finish(std::chrono::milliseconds timeout);

    // Waits for the program to end by itself, standard input left open
    // (killing it after `timeout`, default the run's time-out). A program
    // ended by a signal fails the test, as with finish().
    RunResult waitForExit();
    RunResult waitForExit(std::chrono::milliseconds timeout);

    // Waits until a program the test has killed is reaped: then every thread
    // of it is gone, and so are its locks (a zombie leader may still have
    // threads that hold them). False, with a failure recorded, on time-out.
    bool reapKilled(std::chrono::milliseconds timeout = kWait);

private:
    friend class Shop;
    Session(pid_t pid, int in, int out, int err, std::string root, std::chrono::milliseconds timeout);

    // Moves pending input out and output in for at most `slice`.
    void pump(std::chrono::milliseconds slice);
    void reap(bool block);
    void kill();
    std::string describe() const;

    pid_t pid_ = -1;
    int in_ = -1, out_fd_ = -1, err_fd_ = -1;
    std::string root_;
    std::chrono::milliseconds timeout_;
    std::string pending_;
    bool closeWanted_ = false;
    std::string out_, err_;
    std::size_t mark_ = 0;
    bool terminal_ = false;  // in_ and out_fd_ are the master side of a pseudo-terminal
    int64_t started_ = 0;    // when it was started, in nanoseconds on the machine's clock
    bool exited_ = false;
    int status_ = 0;
};

// ==== The shop folder ====

// A fresh temporary shop folder with its record folders, removed again
// when the Shop goes. Paths taken by the helpers are relative to it.
class Shop {
public:
    Shop();
    ~Shop();
    Shop(const Shop&) = delete;
    Shop& operator=(const Shop&) = delete;

    // The shop folder (the programs' working directory), and a path in it.
    const std::string& root() const { return root_; }
    std::string path(std::string_view relative) const;

    // Writes `bytes` to the file exactly (binary, replacing it).
    void write(std::string_view relative, std::string_view bytes) const;
    // The file's bytes; a missing file records a test failure and gives "".
    std::string read(std::string_view relative) const;
    bool exists(std::string_view relative) const;
    // Removes a file or a whole folder.
    void remove(std::string_view relative) const;
    // The names in a folder, sorted (hidden temporaries included).
    std::vector<std::string> list(std::string_view folder) const;

    // Runs a program to completion on the given standard input.
    RunResult run(const std::string& program, std::string_view input, const RunOptions& options = {}) const;
    // Starts a program for an interactive run.
    Session start(const std::string& program, const RunOptions& options = {}) const;

    // Makes the next `clear` run in this shop wait until releaseClear(), once
    // clearHeld() has become true; every other `clear` prints kClear at once.
    // A held `clear` prints kClear when it is released; one that a signal ends
    // while held prints nothing.
    //   shop.holdNextClear();
    //   s.send("100\n");                               // a payment clears the screen
    //   ASSERT_TRUE(s.waitUntil([&] { return shop.clearHeld(); }, "the held clear"));
    //   s.signal(SIGTERM);
    //   shop.releaseClear();
    void holdNextClear() const;
    bool clearHeld() const;
    void releaseClear() const;

private:
    std::string base_;  // holds the shop folder and the fake `clear`
    std::string root_;
    std::string bin_;
    std::string gate_;  // where the fake `clear` finds a hold and waits for its release
};

// ==== A clock the test sets ====

// A fake clock that stands still where the test puts it, and moves when the
// test says, also while the program runs (libfaketime reads the file at every
// reading of the clock). Its file lies beside the shop folder, not in it.
//   e2e::SettableClock clock(shop, "2024-01-31 23:59:59");
//   e2e::Session s = shop.start(e2e::posterm(), clock.options(realTime));
//   clock.set("2024-02-01 00:00:01");
class SettableClock {
public:
    SettableClock(const Shop& shop, std::string_view setting);
    // Replaces the setting at once (written whole, so it is never read half).
    void set(std::string_view setting) const;
    // `base` with this clock in place of its own.
    RunOptions options(RunOptions base = {}) const;

private:
    std::string path_;
};

// ==== The records of the first day ====
// Where the programs keep the records of day 27 (the first simulated day), and
// those of a sale at the frozen clock's 00:10 (receipt number 201709270010).

inline const std::string kTimeFile = pos::timeFilePath();
inline const std::string kStockFile = pos::stockFilePathOf("20170927");
inline const std::string kReceipt = pos::receiptPathOf("201709270010");
inline const std::string kSaleLog = pos::saleLogPathOf("20170927");
inline const std::string kRefundFile = pos::refundFilePathOf("201709270010");
inline const std::string kRefundLog = pos::refundLogPathOf("20170927");
inline const std::string kSettleFile = pos::settlementPathOf("20170927");
inline const std::string kStockReport = pos::stockReportPathOf("20170927");
// The records a checkout at 00:10 creates in a shop that holds the day's
// stock file: a new record written with the sale joins them here.
inline const std::vector<std::string> kCheckoutCreates = {kReceipt, kSaleLog};
// The simulated calendar's year and month as record headers write them, before the day.
inline constexpr std::string_view kYearMonth = "2017.09.";

// ==== A stocked shop, for fixtures ====

// A fixture base, mixed with testing::Test or testing::TestWithParam<Case>: a
// shop whose time file holds "T" and whose day's stock file is the default
// stock, so a start prints started() up to its first menu choice.
class StockedShop {
protected:
    StockedShop();

    // Runs posterm to completion on the frozen clock.
    RunResult run(std::string_view input) const;

    Shop shop;
};

// ==== Running as another user ====
// Root passes every permission check, so a test of a file the terminal may
// not read or write runs the program as the unprivileged user 65534 through
// setpriv. On the machine's own clock: preloaded into setpriv, libfaketime
// makes a semaphore for its children that the other user may not open, and
// the program fails.

inline constexpr const char* kSetpriv = "/usr/bin/setpriv";

// The options that run `command` (a program and its arguments) as user 65534
// when setpriv is the program run.
RunOptions asNobody(std::vector<std::string> command);

// Gives user 65534 the shop folder and its record folders and lets it reach
// the shop and run the fake `clear`. Returns why that user cannot run
// `program` there (not root, no setpriv, refused), for the test to skip
// with, or "" when it can.
std::string handToNobody(const Shop& shop, const std::string& program);

// ==== Walking the simulated days ====

// At the home menu, runs harmless stock reports (choice 5, then 1 at its back
// prompt) one after another until `condition` holds; each report writes
// the stock report of its day, so the condition can watch the simulated day
// move on.
// A report that does not come back records its failure and ends the walk
// with true, so a test checks its condition again afterwards.
bool reportStockUntil(Session& session, const std::function<bool()>& condition, std::string_view what);

// Whether the shop holds a stock report dated after the day `yyyymmdd`.
bool hasStockReportAfter(const Shop& shop, std::string_view yyyymmdd);

// ==== Expected bytes ====
// Built from the system's own texts (core/texts.h), so a test states only
// what varies. The screens are built here the way the core builds them (the
// same texts joined in the same order), so a fault in a shared text or in that
// order would show on both sides and pass. What makes that safe are the
// literal-byte pins, written out without these helpers or the texts:
// tests/unit/screens_test.cpp (the cashier and customer screens) and
// tests/unit/terminal_test.cpp (the empty home screen and the power-on
// prompt), with Spine.EmptyHomeScreenBytes pinning homeTurn() itself. Keep
// those pins literal.

// A text as a std::string, so expected bytes can be joined with +.
inline std::string str(std::string_view text) { return std::string(text); }

// One sale line as the screens and records show it.
struct Line {
    std::string name;
    int32_t price;
    int32_t quantity;
};

// A sale of one fruit at 100.
inline const std::vector<Line> kFruit{{"fruit", 100, 1}};

// The sum of the lines' amounts (price times quantity).
int64_t totalOf(const std::vector<Line>& lines);

// The cashier screen for these lines.
std::string cashierScreen(const std::vector<Line>& lines);
// The customer screen.
std::string customerScreen(int32_t total, int32_t cash, int32_t change);
// One home menu turn: the clear, both screens and the menu line (a turn that
// settles a day prints the settlement between the clear and the screens).
std::string homeTurn(const std::vector<Line>& lines = {}, int32_t cash = 0, int32_t change = 0);
// The checkout of these lines paid with `cash`, after its clear: both
// screens with the final amounts, then the back prompt.
std::string checkoutScreen(const std::vector<Line>& lines, int32_t cash);
// The power-on prompt on a cleared screen.
std::string powerOnPrompt();
// What posterm prints up to its first menu choice in a StockedShop: the time
// file's word, the power-on prompt and the empty home turn.
std::string started();

// One stock entry in the daily stock file's field order.
struct StockRecord {
    std::string name;
    int32_t price;
    std::string barcode;
    int32_t quantity;
};

// A daily stock file: records joined by CR LF, none after the last.
std::string stockFile(const std::vector<StockRecord>& records);
// The default stock: fruit 100 001 100, beer 150 010 100 (35 bytes).
std::string defaultStockFile();
// The default stock's two entries with other quantities.
std::string defaultStockFile(int32_t fruit, int32_t beer);

// A receipt file and a sale log entry for a sale at day dd, hh:mm (two-digit
// texts, e.g. "27", "00", "10").
std::string receiptFile(const std::vector<Line>& lines, std::string_view dd, std::string_view hh, std::string_view mm);
std::string saleLogEntry(const std::vector<Line>& lines, std::string_view dd, std::string_view hh, std::string_view mm);

// ==== The real calendar (posterm --real-time) ====

// The options that run a program on the real calendar (--real-time) with the
// clock standing still at the local time `when` ("2024-01-31 23:59:59") in
// the time zone `tz`; or at the instant `epoch` (seconds since the epoch).
RunOptions realTimeAt(std::string_view when, std::string_view tz = "UTC");
RunOptions realTimeAtInstant(int64_t epoch, std::string_view tz);

// A receipt file and a sale log entry of a sale at the real second `when`,
// dotted as the records write it ("2024.01.31.23.59.59").
std::string receiptFileAt(const std::vector<Line>& lines, std::string_view when);
std::string saleLogEntryAt(const std::vector<Line>& lines, std::string_view when);

// `files` and the records of last month's sale to refund on the real
// calendar: 2 fruit and 1 beer sold on 2024-02-15 at 10:30:00 (receipt
// 20240215103000), that day's stock file and its settlement.
std::map<std::string, std::string> withLastMonthsSale(std::map<std::string, std::string> files);

// The output with each "[FAIL] <path>:" of poscheck cut down to the path's
// base name, since the path is the compiler's __FILE__.
std::string withBaseNames(std::string_view output);

// Every name under the shop folder, hidden ones included: each file's bytes,
// each link's target ("-> target"), the kind of anything else ("folder",
// "fifo", ...). Compared before and after a run, it shows that nothing
// changed.
std::map<std::string, std::string> everythingIn(const Shop& shop);

}  // namespace e2e
