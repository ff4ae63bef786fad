// Power cuts at any instant, in the manner of a crash-test file system that
// drops unsynced writes. posterm (or posstock, for an import) with crash
// points records every durable step of a real run (POS_POWERCUT_TRACE); the
// steps are replayed here into the states a file system that keeps only
// POSIX's promises may leave after a power cut at each step boundary:
// - a file's data is durable at its fsync; of the writes after it, any prefix
//   reaches the disk, the last one torn at any byte or as zeros of its length;
// - a folder's entries (created, renamed, removed names) are durable at the
//   folder's fsync; of the changes after it, any prefix in order;
// - files and folders go their own ways.
// Each state is laid out in a fresh shop folder and posterm (for some states
// poscheck) started in it. The records it then holds must be those of the
// run stopped cleanly between two operations: the one before the cut, or the
// one the cut interrupted made whole, and the latter whenever the cut came
// after its intent was on disk. The start prints at most its one completion
// line and leaves no intent, no temporary and no zeros behind.
//
// A boundary with more states than is worth starting gets a seeded sample that
// always holds the extremes: nothing unsynced kept, all of it kept, and each
// unsynced step dropped with what follows it in its file or folder. Set
// E2E_SEED to replay a sample.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "intent.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;

// Every regular file of a shop by its path in the shop folder (a receipt's
// folder and name, the intent's name), with its bytes.
using Files = std::map<std::string, std::string>;

Files filesOf(const e2e::Shop& shop) {
    Files files;
    for (const fs::directory_entry& top : fs::directory_iterator(shop.root())) {
        const std::string name = top.path().filename().string();
        if (top.is_regular_file()) files[name] = shop.read(name);
        if (!top.is_directory()) continue;
        for (const fs::directory_entry& entry : fs::directory_iterator(top.path())) {
            const std::string path = name + "/" + entry.path().filename().string();
            if (entry.is_regular_file()) files[path] = shop.read(path);
        }
    }
    return files;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::string nameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isHidden(const std::string& path) { return nameOf(path).starts_with("."); }

// The records as a user sees them: hidden names (the intent, temporaries)
// left out, and an empty file counted as none, as every reader counts it.
Files recordsOf(const Files& files) {
    Files records;
    for (const auto& [path, bytes] : files) {
        if (!isHidden(path) && !bytes.empty()) records[path] = bytes;
    }
    return records;
}

std::string describe(const Files& files) {
    std::ostringstream s;
    for (const auto& [path, bytes] : files) s << "  " << path << " (" << bytes.size() << " bytes)\n";
    return s.str();
}

// ==== The recorded steps ====

struct Step {
    std::string kind;  // create, write, truncate, rename, unlink, fsync, fsyncdir
    std::string path;
    int64_t number = 0;  // a write's offset, a truncation's length
    std::string bytes;   // a write's bytes, a rename's new path
};

std::vector<Step> readTrace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    std::vector<Step> steps;
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t end = all.find('\n', at);
        if (end == std::string::npos) break;
        std::istringstream head(all.substr(at, end - at));
        Step step;
        std::size_t count = 0;
        std::getline(head, step.kind, '\t');
        std::getline(head, step.path, '\t');
        head >> step.number >> count;
        step.bytes = all.substr(end + 1, count);
        at = end + 1 + count + 1;
        steps.push_back(std::move(step));
    }
    return steps;
}

// ==== The disk as POSIX promises it ====

// A change to a file's data since its last fsync.
struct DataChange {
    bool cut = false;  // a truncation to `at`, else a write of `bytes` at `at`
    int64_t at = 0;
    std::string bytes;
};

void applyData(std::string& content, const DataChange& change, std::optional<std::size_t> torn, bool zeros) {
    const auto at = static_cast<std::size_t>(change.at);
    if (change.cut) {
        content.resize(at, '\0');
        return;
    }
    std::string bytes = torn ? change.bytes.substr(0, *torn) : change.bytes;
    if (zeros) bytes.assign(bytes.size(), '\0');
    if (content.size() < at + bytes.size()) content.resize(at + bytes.size(), '\0');
    content.replace(at, bytes.size(), bytes);
}

// A change to a folder's names since its last fsync.
struct EntryChange {
    char kind = 'c';  // created, renamed (name to `to`), unlinked
    std::string name, to;
    int file = 0;
};

// What a cut keeps of one file's unsynced changes: the first `whole`, then
// the next one torn after `torn` bytes or written as zeros, or nothing more.
struct FileKeep {
    std::size_t whole = 0;
    std::optional<std::size_t> torn;
    bool zeros = false;
    auto operator<=>(const FileKeep&) const = default;
};

// One power cut: per file with unsynced changes what it keeps, per folder
// how many of its unsynced changes.
struct Cut {
    std::map<int, FileKeep> files;
    std::map<std::string, std::size_t> folders;
};

class Disk {
public:
    explicit Disk(const Files& start) {
        for (const auto& [path, bytes] : start) {
            const int file = newFile(bytes);
            files_[file].durable = bytes;
            Folder& folder = folders_[folderOf(path)];
            folder.now[nameOf(path)] = file;
            folder.durable[nameOf(path)] = file;
        }
    }

    void apply(const Step& step) {
        Folder& folder = folders_[folderOf(step.path)];
        const std::string name = nameOf(step.path);
        const auto found = folder.now.find(name);
        if (step.kind == "create") {
            if (found != folder.now.end()) return;
            const int file = newFile("");
            folder.now[name] = file;
            folder.pending.push_back({'c', name, "", file});
        } else if (step.kind == "write" || step.kind == "truncate") {
            if (found == folder.now.end()) return ADD_FAILURE() << "a write to no file: " << step.path;
            File& file = files_[found->second];
            file.pending.push_back({step.kind == "truncate", step.number, step.bytes});
            applyData(file.now, file.pending.back(), std::nullopt, false);
        } else if (step.kind == "fsync") {
            if (found == folder.now.end()) return ADD_FAILURE() << "a sync of no file: " << step.path;
            File& file = files_[found->second];
            file.durable = file.now;
            file.pending.clear();
        } else if (step.kind == "fsyncdir") {
            Folder& synced = folders_[step.path];
            synced.durable = synced.now;
            synced.pending.clear();
        } else if (step.kind == "rename") {
            if (found == folder.now.end()) return ADD_FAILURE() << "a rename of no file: " << step.path;
            if (folderOf(step.bytes) != folderOf(step.path)) return ADD_FAILURE() << "a rename across folders";
            const int file = found->second;
            folder.now.erase(found);
            folder.now[nameOf(step.bytes)] = file;
            folder.pending.push_back({'r', name, nameOf(step.bytes), file});
        } else if (step.kind == "unlink") {
            if (found == folder.now.end()) return;
            folder.now.erase(found);
            folder.pending.push_back({'u', name, "", 0});
        } else {
            ADD_FAILURE() << "an unknown step: " << step.kind;
        }
    }

    // What a clean stop leaves: every change made.
    Files now() const {
        Files files;
        for (const auto& [folder, f] : folders_) {
            for (const auto& [name, file] : f.now) files[pathIn(folder, name)] = files_.at(file).now;
        }
        return files;
    }

    // What a power cut leaves.
    Files after(const Cut& cut) const {
        Files files;
        for (const auto& [folder, f] : folders_) {
            std::map<std::string, int> names = f.durable;
            const auto kept = cut.folders.find(folder);
            const std::size_t count = kept == cut.folders.end() ? f.pending.size() : kept->second;
            for (std::size_t i = 0; i < count; ++i) {
                const EntryChange& change = f.pending[i];
                if (change.kind == 'c') names[change.name] = change.file;
                if (change.kind == 'u') names.erase(change.name);
                if (change.kind == 'r') {
                    names.erase(change.name);
                    names[change.to] = change.file;
                }
            }
            for (const auto& [name, file] : names) files[pathIn(folder, name)] = contentAfter(file, cut);
        }
        return files;
    }

    // The files and folders with unsynced changes, and how many.
    std::map<int, std::size_t> unsyncedFiles() const {
        std::map<int, std::size_t> unsynced;
        for (const auto& [id, file] : files_) {
            if (!file.pending.empty()) unsynced[id] = file.pending.size();
        }
        return unsynced;
    }
    std::map<std::string, std::size_t> unsyncedFolders() const {
        std::map<std::string, std::size_t> unsynced;
        for (const auto& [name, folder] : folders_) {
            if (!folder.pending.empty()) unsynced[name] = folder.pending.size();
        }
        return unsynced;
    }
    const DataChange& change(int file, std::size_t i) const { return files_.at(file).pending[i]; }

private:
    struct File {
        std::string durable, now;
        std::vector<DataChange> pending;
    };
    struct Folder {
        std::map<std::string, int> durable, now;
        std::vector<EntryChange> pending;
    };

    static std::string pathIn(const std::string& folder, const std::string& name) {
        return folder == "." ? name : folder + "/" + name;
    }

    int newFile(std::string bytes) {
        const int id = static_cast<int>(files_.size()) + 1;
        files_[id].now = std::move(bytes);
        return id;
    }

    std::string contentAfter(int id, const Cut& cut) const {
        const File& file = files_.at(id);
        const auto kept = cut.files.find(id);
        if (kept == cut.files.end()) return file.now;
        std::string content = file.durable;
        const FileKeep& keep = kept->second;
        for (std::size_t i = 0; i < keep.whole; ++i) applyData(content, file.pending[i], std::nullopt, false);
        if (keep.whole < file.pending.size() && (keep.torn || keep.zeros)) {
            applyData(content, file.pending[keep.whole], keep.torn, keep.zeros);
        }
        return content;
    }

    std::map<int, File> files_;
    std::map<std::string, Folder> folders_;
};

// The cuts tried at one boundary: the extremes (nothing unsynced kept, all of
// it, each unsynced step dropped with what follows it in its file or folder,
// each unsynced write torn at either end or left as zeros), then `samples`
// drawn at random.
std::vector<Cut> cutsOf(const Disk& disk, std::mt19937& random, int samples) {
    const std::map<int, std::size_t> files = disk.unsyncedFiles();
    const std::map<std::string, std::size_t> folders = disk.unsyncedFolders();
    std::vector<Cut> cuts;
    Cut nothing;
    for (const auto& [file, count] : files) nothing.files[file] = {};
    for (const auto& [folder, count] : folders) nothing.folders[folder] = 0;
    cuts.push_back(nothing);
    cuts.push_back(Cut{});  // everything kept
    for (const auto& [file, count] : files) {
        for (std::size_t i = 0; i < count; ++i) {
            cuts.push_back(Cut{{{file, FileKeep{i, std::nullopt, false}}}, {}});
            // The write itself torn after its first byte, one byte short, or
            // as zeros.
            const DataChange& change = disk.change(file, i);
            if (change.cut) continue;
            if (change.bytes.size() > 1) {
                cuts.push_back(Cut{{{file, FileKeep{i, 1, false}}}, {}});
                cuts.push_back(Cut{{{file, FileKeep{i, change.bytes.size() - 1, false}}}, {}});
            }
            cuts.push_back(Cut{{{file, FileKeep{i, std::nullopt, true}}}, {}});
        }
    }
    for (const auto& [folder, count] : folders) {
        for (std::size_t i = 0; i < count; ++i) cuts.push_back(Cut{{}, {{folder, i}}});
    }
    if (files.empty() && folders.empty()) return {Cut{}};
    for (int s = 0; s < samples; ++s) {
        Cut cut;
        for (const auto& [file, count] : files) {
            FileKeep keep{std::uniform_int_distribution<std::size_t>(0, count)(random), std::nullopt, false};
            if (keep.whole < count && !disk.change(file, keep.whole).cut) {
                const std::size_t size = disk.change(file, keep.whole).bytes.size();
                const int tail = std::uniform_int_distribution<int>(0, 2)(random);
                if (tail == 1 && size > 1) keep.torn = std::uniform_int_distribution<std::size_t>(1, size - 1)(random);
                keep.zeros = tail == 2;
            }
            cut.files[file] = keep;
        }
        for (const auto& [folder, count] : folders) {
            cut.folders[folder] = std::uniform_int_distribution<std::size_t>(0, count)(random);
        }
        cuts.push_back(cut);
    }
    return cuts;
}

// ==== The records a cut may leave ====

// The run's records at each clean stop between two operations (no intent and
// no temporary on disk), and the boundary from which each must survive a cut:
// for an operation with an intent, the sync of the folder that holds the
// intent; for any other write, the start of the next operation or the end of
// the run.
struct Outcomes {
    std::vector<Files> records;
    std::vector<std::size_t> from;  // per boundary: the first allowed outcome
    std::vector<std::size_t> to;    // and the last
};

Outcomes outcomesOf(const Files& start, const std::vector<Step>& steps) {
    Disk disk(start);
    std::vector<std::optional<Files>> clean;  // per boundary, the records at a clean stop
    auto cleanNow = [&]() -> std::optional<Files> {
        const Files now = disk.now();
        for (const auto& [path, bytes] : now) {
            if (isHidden(path)) return std::nullopt;
        }
        return recordsOf(now);
    };
    clean.push_back(cleanNow());
    std::vector<std::size_t> intentSynced;   // boundaries at which an intent reached the disk
    std::vector<std::size_t> intentStarted;  // boundaries at which an intent's temporary was made
    bool intentRenamed = false;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        disk.apply(step);
        if (step.kind == "create" && step.path.starts_with(std::string(".") + pos::kIntentPath + ".tmp.")) {
            intentStarted.push_back(i);
        }
        if (step.kind == "rename" && step.bytes == pos::kIntentPath) intentRenamed = true;
        if (step.kind == "fsyncdir" && step.path == "." && intentRenamed) {
            intentSynced.push_back(i + 1);
            intentRenamed = false;
        }
        clean.push_back(cleanNow());
    }
    Outcomes o;
    std::vector<std::size_t> at;  // the boundary of each outcome
    for (std::size_t k = 0; k < clean.size(); ++k) {
        if (clean[k] && (o.records.empty() || *clean[k] != o.records.back())) {
            o.records.push_back(*clean[k]);
            at.push_back(k);
        }
    }
    // The boundary from which each outcome must survive.
    std::vector<std::size_t> survives(o.records.size(), clean.size() - 1);
    survives[0] = 0;
    for (std::size_t j = 1; j < o.records.size(); ++j) {
        for (std::size_t s : intentSynced) {
            if (s > at[j - 1] && s <= at[j]) survives[j] = std::min(survives[j], s);
        }
        for (std::size_t s : intentStarted) {
            if (s >= at[j]) survives[j] = std::min(survives[j], s);
        }
    }
    for (std::size_t k = 0; k < clean.size(); ++k) {
        std::size_t from = 0, to = o.records.size() - 1;
        for (std::size_t j = 0; j < o.records.size(); ++j) {
            if (survives[j] <= k) from = j;
        }
        for (std::size_t j = o.records.size(); j-- > 0;) {
            if (at[j] >= k) to = j;
        }
        o.from.push_back(from);
        o.to.push_back(std::max(from, to));
    }
    return o;
}

// ==== The runs ====

// What a run does in its shop, with the options that record its steps.
using Dialogue = std::function<void(const e2e::Shop&, const e2e::RunOptions&)>;

struct TracedRun {
    std::string name;
    Files before;                      // records put in place besides the time file
    std::vector<std::string> earlier;  // dialogues run to completion first
    Dialogue traced;
    bool realTime = false;  // every start is posterm --real-time at kRealTimeNow
};

// The real calendar's runs stand at noon on 10 March 2024.
constexpr std::string_view kRealTimeNow = "2024-03-10 12:00:00";

// `options` on the clock of a run: the simulated calendar standing at 00:10
// of its first day, or the real calendar at kRealTimeNow.
e2e::RunOptions onClockOf(bool realTime, e2e::RunOptions options = {}) {
    if (!realTime) {
        options.clock = Clock::frozen;
        return options;
    }
    const e2e::RunOptions real = e2e::realTimeAt(kRealTimeNow);
    options.args.insert(options.args.end(), real.args.begin(), real.args.end());
    options.fakeTime = real.fakeTime;
    options.env.insert(options.env.end(), real.env.begin(), real.env.end());
    return options;
}

void PrintTo(const TracedRun& r, std::ostream* os) { *os << r.name; }

const std::string kStockFile = e2e::kStockFile;
const std::string kSellOneFruit = "1\n1\n001\n3\n100\n1\n";
const std::string kRefundToday = "1\n4\n201709270010\n1\n";

Dialogue dialogue(std::string input, bool realTime = false) {
    return [input, realTime](const e2e::Shop& shop, const e2e::RunOptions& options) {
        const e2e::RunResult r = shop.run(e2e::postermWithCrashPoints(), input, onClockOf(realTime, options));
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
}

// posstock importing `csv` from its standard input (it reads no clock).
Dialogue importing(std::string csv) {
    return [csv](const e2e::Shop& shop, const e2e::RunOptions& options) {
        e2e::RunOptions withArgs = options;
        withArgs.args = {"import", "-"};
        const e2e::RunResult r = shop.run(e2e::posstockWithCrashPoints(), csv, withArgs);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    };
}

const std::string kItemsCsv =
    "name,price,barcode,quantity\r\n"
    "\xEC\x82\xAC\xEA\xB3\xBC,1200,8801234567890,50\r\n"  // 사과
    "fruit,100,001,3\r\n";

// The clock run fast: a sale, the day's end, and a sale on the next day; or
// a sale whose back prompt is answered once the day has ended.
void acrossMidnight(const e2e::Shop& shop, const e2e::RunOptions& options, bool answerAfterMidnight) {
    e2e::RunOptions fast = options;
    fast.clock = Clock::fast;
    e2e::Session s = shop.start(e2e::postermWithCrashPoints(), fast);
    s.send("1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    if (answerAfterMidnight) {
        // The sale's back prompt is answered once the simulated day has
        // ended; the stock file of the day the answer falls on is written.
        s.send("1\n001\n3\n100\n");
        ASSERT_TRUE(s.expect(text::backPrompt));
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(s.waitUntil([&] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(7); },
                                "a simulated day to pass"));
        s.send("1\n");
        ASSERT_TRUE(s.expect(text::menuLine));
        // The wait is the scenario, not a synchronisation: the cuts are
        // checked against whatever the run did, on whichever day.
        std::cout << "[ powercut ] the back prompt was answered "
                  << (shop.list(pos::kStockFolder).size() > 1 ? "on the next day" : "before midnight (a slow machine)")
                  << "\n";
    } else {
        s.send(kSellOneFruit.substr(2));
        ASSERT_TRUE(s.expect(text::backPrompt));
        ASSERT_TRUE(s.expect(text::menuLine));
        // Answers the menu with a choice it does not have (which writes
        // nothing) until a turn has settled the day that ended.
        ASSERT_TRUE(s.waitUntil(
            [&] {
                s.send("9\n");
                return !s.expect(text::menuLine) || !shop.list(pos::kSettlementFolder).empty();
            },
            "a day's settlement"));
        s.send(kSellOneFruit.substr(2));
        ASSERT_TRUE(s.expect(text::backPrompt));
        ASSERT_TRUE(s.expect(text::menuLine));
    }
    EXPECT_EQ(s.finish().exitCode, 0);
}

const std::vector<TracedRun> kRuns = {
    {"FirstSaleOfAFreshShop", {}, {}, dialogue(kSellOneFruit)},
    {"SecondSale", {}, {kSellOneFruit}, dialogue(kSellOneFruit)},
    {"SaleOnADayWithStockButNoLog", {{kStockFile, e2e::defaultStockFile(90, 90)}}, {}, dialogue(kSellOneFruit)},
    {"RefundOfToday", {}, {kSellOneFruit}, dialogue(kRefundToday)},
    {"SecondRefund",
     {{pos::receiptPathOf("201709270005"), e2e::receiptFile({{"beer", 150, 2}}, "27", "00", "05")}},
     {kSellOneFruit + "4\n201709270010\n1\n"},
     dialogue("1\n4\n201709270005\n1\n")},
    {"RefundOfAnEarlierDay",
     {{kStockFile, e2e::defaultStockFile()},
      {pos::stockFilePathOf("20170926"), e2e::defaultStockFile(50, 60)},
      {pos::receiptPathOf("201709261200"), e2e::receiptFile({{"fruit", 100, 2}, {"beer", 150, 1}}, "26", "12", "00")},
      {pos::saleLogPathOf("20170926"), e2e::saleLogEntry({{"fruit", 100, 2}, {"beer", 150, 1}}, "26", "12", "00")}},
     {},
     dialogue("1\n4\n201709261200\n1\n")},
    {"ChoiceSeven", {}, {kSellOneFruit + kRefundToday}, dialogue("1\n7\n")},
    {"DayChangeWithASaleAfterIt",
     {},
     {},
     [](const e2e::Shop& shop, const e2e::RunOptions& o) { acrossMidnight(shop, o, false); }},
    {"BackPromptAnsweredAfterMidnight",
     {},
     {},
     [](const e2e::Shop& shop, const e2e::RunOptions& o) { acrossMidnight(shop, o, true); }},
    {"StockReport", {}, {kSellOneFruit}, dialogue("1\n5\n1\n")},
    // On the real calendar: a start on a new day carries the last day's
    // stock into today's file, then a sale.
    {"RealTimeSaleOnANewDay",
     {{pos::stockFilePathOf("20240309"), e2e::defaultStockFile(90, 90)}},
     {},
     dialogue(kSellOneFruit, true),
     true},
    {"RealTimeRefundOfLastMonth",
     e2e::withLastMonthsSale({{pos::stockFilePathOf("20240310"), e2e::defaultStockFile(30, 40)}}),
     {},
     dialogue("1\n4\n20240215103000\n1\n", true),
     true},
    {"ImportIntoAShopWithoutAStockFile", {}, {}, importing(kItemsCsv)},
    {"ImportOverASoldStock", {}, {kSellOneFruit}, importing(kItemsCsv)},
};

// ==== Starting again after a cut ====

constexpr int kSamples = 48;       // drawn states per boundary beside the extremes
constexpr int kPoscheckEvery = 4;  // every so many states with an intent are started with poscheck too

unsigned seedOfRun() {
    const char* text = std::getenv("E2E_SEED");
    return text != nullptr ? static_cast<unsigned>(std::strtoul(text, nullptr, 10)) : std::random_device{}();
}

// Lays `files` out in a fresh shop folder.
void layOut(const e2e::Shop& shop, const Files& files) {
    for (const auto& [path, bytes] : files) shop.write(path, bytes);
}

// The trace of `run` in `shop` (whose records are as the run starts).
std::vector<Step> traceOf(const e2e::Shop& shop, const Dialogue& run) {
    const std::string trace = fs::path(shop.root()).parent_path() / "powercut.trace";
    e2e::RunOptions options;
    options.env.push_back("POS_POWERCUT_TRACE=" + trace);
    run(shop, options);
    return readTrace(trace);
}

class PowerCut : public testing::TestWithParam<TracedRun> {
protected:
    // What a start prints and leaves in a shop holding `records` (a start
    // may write too: the default stock of a shop that has none).
    struct Start {
        std::string out;
        Files left;
    };
    const Start& startOf(const Files& records) {
        const auto known = starts_.find(records);
        if (known != starts_.end()) return known->second;
        e2e::Shop shop;
        layOut(shop, records);
        const std::string out = shop.run(e2e::posterm(), "", onClockOf(GetParam().realTime)).out;
        return starts_[records] = {out, recordsOf(filesOf(shop))};
    }

    // Starts `program` in a shop laid out as `state` and checks what it
    // prints on standard error and leaves; gives the records it leaves, and
    // sets `out` to what it printed.
    Files startAfterCut(const std::string& program, const std::string& name, const Files& state,
                        const std::string& where, std::string& out) {
        e2e::Shop shop;
        layOut(shop, state);
        const e2e::RunResult r = shop.run(program, "", onClockOf(GetParam().realTime));
        const Files left = filesOf(shop);
        out = r.out;
        if (name == "posterm") {
            EXPECT_EQ(r.exitCode, 0) << where;
        }
        if (state.contains(pos::kIntentPath)) {
            EXPECT_TRUE(r.err == name + ": completed an interrupted sale\n" ||
                        r.err == name + ": completed an interrupted refund\n" ||
                        r.err == name + ": completed an interrupted settlement\n")
                << where << ": " << r.err;
        } else {
            EXPECT_EQ(r.err, "") << where;
        }
        for (const auto& [path, bytes] : left) {
            EXPECT_FALSE(isHidden(path)) << where << ": " << path << " is left";
            EXPECT_EQ(bytes.find('\0'), std::string::npos) << where << ": " << path << " holds zeros";
        }
        return recordsOf(left);
    }

    // Every cut of the steps of a run from `start`: the records after a start
    // must be an allowed outcome. Gives the state with most to complete (an
    // intent on disk and nothing else of its operation), if any.
    std::optional<Files> cutEverywhere(const Files& start, const std::vector<Step>& steps, const Outcomes& outcomes,
                                       std::mt19937& random, const std::string& what) {
        Disk disk(start);
        std::optional<Files> mostToComplete;
        std::size_t most = 0;
        int withIntent = 0;
        std::set<std::tuple<Files, std::size_t, std::size_t>> tried;
        for (std::size_t k = 0; k <= steps.size(); ++k) {
            if (k > 0) disk.apply(steps[k - 1]);
            const std::size_t from = outcomes.from[k], to = outcomes.to[k];
            const Files stopped = disk.now();
            const std::vector<Cut> cuts = cutsOf(disk, random, kSamples);
            // The first cut keeps nothing unsynced: with the intent on disk,
            // the completion has the more to write the more was unsynced.
            const Files kept = disk.after(cuts.front());
            const std::size_t unsynced = disk.unsyncedFiles().size() + disk.unsyncedFolders().size();
            if (kept.contains(pos::kIntentPath) && from == to && unsynced > most) {
                most = unsynced;
                mostToComplete = kept;
            }
            for (const Cut& cut : cuts) {
                const Files state = disk.after(cut);
                if (!tried.insert({state, from, to}).second) continue;
                const std::string where = what + ", cut after step " + std::to_string(k) + " of " +
                                          std::to_string(steps.size()) +
                                          (k > 0 ? " (" + steps[k - 1].kind + " " + steps[k - 1].path + ")" : "");
                std::string out;
                const Files left = startAfterCut(e2e::posterm(), "posterm", state, where, out);
                ++started_;
                // As a start after a clean stop at an allowed outcome: the
                // same records, the same console (besides its one line on
                // standard error). Or, while an operation is under way, as
                // a start after the program was killed at that instant: the
                // operation as its intent says then (a back prompt not yet
                // answered leaves the stock of the day the intent names).
                std::vector<const Start*> allowedStarts;
                for (std::size_t j = from; j <= to; ++j) allowedStarts.push_back(&startOf(outcomes.records[j]));
                if (stopped.contains(pos::kIntentPath)) allowedStarts.push_back(&startOf(stopped));
                bool allowed = false;
                for (const Start* clean : allowedStarts) {
                    allowed = allowed || (left == clean->left && out == clean->out);
                }
                EXPECT_TRUE(allowed) << where << ": the records are no allowed outcome (" << from << " to " << to
                                     << " of " << outcomes.records.size() << ")\nnow:\n"
                                     << describe(left) << "console: " << out << "\nstate:\n"
                                     << describe(state) << "expected:\n"
                                     << describe(startOf(outcomes.records[to]).left);
                if (!allowed) ++failed_;
                if (state.contains(pos::kIntentPath) && ++withIntent % kPoscheckEvery == 1) {
                    ++poschecked_;
                    Files byPoscheck = startAfterCut(e2e::poscheck(), "poscheck", state, where + ", poscheck", out);
                    Files byPosterm = left;
                    // poscheck goes on to write the stock of its own checks.
                    const std::string stock = testcommon::inFolder(pos::kStockFolder);
                    std::erase_if(byPoscheck, [&stock](const auto& f) { return f.first.starts_with(stock); });
                    std::erase_if(byPosterm, [&stock](const auto& f) { return f.first.starts_with(stock); });
                    EXPECT_EQ(byPoscheck, byPosterm) << where << ": poscheck completes otherwise than posterm";
                }
            }
            if (failed_ > 20) return std::nullopt;  // enough to see the fault
        }
        return mostToComplete;
    }

    std::map<Files, Start> starts_;
    int started_ = 0;
    int poschecked_ = 0;
    int failed_ = 0;
};

TEST_P(PowerCut, AtEveryStepLeavesAnOperationWholeOrAbsent) {
    const TracedRun& run = GetParam();
    const unsigned seed = seedOfRun();
    SCOPED_TRACE("E2E_SEED=" + std::to_string(seed));
    std::mt19937 random(seed);

    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    layOut(shop, run.before);
    for (const std::string& input : run.earlier) {
        ASSERT_EQ(shop.run(e2e::posterm(), input, onClockOf(run.realTime)).exitCode, 0);
    }
    const Files start = filesOf(shop);
    const std::vector<Step> steps = traceOf(shop, run.traced);
    ASSERT_FALSE(testing::Test::HasFailure());
    Disk whole(start);
    for (const Step& step : steps) whole.apply(step);
    ASSERT_EQ(whole.now(), filesOf(shop)) << "the trace does not say all the run wrote";
    const Outcomes outcomes = outcomesOf(start, steps);
    ASSERT_GE(outcomes.records.size(), 2u) << "the run wrote nothing";

    const std::optional<Files> mostToComplete = cutEverywhere(start, steps, outcomes, random, "the run");
    const int firstCuts = started_;

    // A second cut while a start completes the operation a first cut left.
    int secondCuts = 0;
    if (mostToComplete) {
        e2e::Shop again;
        layOut(again, *mostToComplete);
        const std::vector<Step> completion = traceOf(again, [&run](const e2e::Shop& s, const e2e::RunOptions& o) {
            EXPECT_EQ(s.run(e2e::postermWithCrashPoints(), "", onClockOf(run.realTime, o)).exitCode, 0);
        });
        // Whatever the second cut, the operation the intent names is made
        // whole, as by the completion that was not cut.
        Outcomes made;
        made.records = {recordsOf(filesOf(again))};
        made.from.assign(completion.size() + 1, 0);
        made.to.assign(completion.size() + 1, 0);
        cutEverywhere(*mostToComplete, completion, made, random, "the completion");
        secondCuts = started_ - firstCuts;
        EXPECT_GT(completion.size(), 3u) << "the completion did nothing";
    }
    std::cout << "[ powercut ] " << run.name << ": " << steps.size() << " steps, " << outcomes.records.size()
              << " clean stops, " << firstCuts << " states started, " << secondCuts << " during a completion, "
              << poschecked_ << " of them with poscheck too; seed " << seed << "\n";
}

INSTANTIATE_TEST_SUITE_P(PowerCut, PowerCut, testing::ValuesIn(kRuns), testcommon::CaseName());

}  // namespace
