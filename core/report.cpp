#include "report.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "fileio.h"
#include "intent.h"
#include "numbers.h"
#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "settlement.h"
#include "shop.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRegular = "It is not a regular file, so it was not read.";

bool isDigits(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The whole of a record file (a regular file only); false when it cannot be read.
bool readWhole(const std::string& path, std::string& content) {
    RecordFile file;
    if (!openRecord(path, file)) return false;
    content.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return !file.bad();
}

// A record file found in a folder: the stamp its name carries and whether it
// is a regular file.
struct Found {
    std::string stamp;
    std::string path;
    bool regular;
};

// The files of `folder` named prefix + a stamp of `digits` digits + suffix,
// in stamp order; other names (temporaries among them) are passed over.
std::vector<Found> listRecords(const char* folder, std::string_view prefix, std::size_t digits,
                               std::string_view suffix) {
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + digits + suffix.size() || !name.starts_with(prefix) ||
            !name.ends_with(suffix)) {
            continue;
        }
        const std::string stamp = name.substr(prefix.size(), digits);
        if (!isDigits(stamp)) continue;
        std::error_code kind;
        found.push_back({stamp, std::string(folder) + "/" + name, it->is_regular_file(kind)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.stamp < b.stamp; });
    return found;
}

// The text of a log's row numbers for a finding: "rows 3, 9 and 12".
std::string rowsText(const std::vector<int64_t>& rows, int64_t count) {
    std::string out = count == 1 ? "row " : "rows ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += i + 1 == rows.size() && static_cast<int64_t>(rows.size()) == count ? " and " : ", ";
        out += std::to_string(rows[i] + 1);
    }
    if (count > static_cast<int64_t>(rows.size()))
        out += " and " + std::to_string(count - static_cast<int64_t>(rows.size())) + " more";
    return out;
}

// "2017.09.27 00:10" for a receipt number.
std::string whenOf(const std::string& number) {
    return number.substr(0, 4) + "." + number.substr(4, 2) + "." + number.substr(6, 2) + " " + number.substr(8, 2) +
           ":" + number.substr(10, 2);
}

// The last settlement report in a settlement file's bytes: from the last line
// that starts with the date label to the end; "" when there is none.
std::string_view lastReport(std::string_view content) {
    for (std::size_t at = content.rfind(text::dateLabel); at != std::string_view::npos;
         at = at == 0 ? std::string_view::npos : content.rfind(text::dateLabel, at - 1)) {
        if (at == 0 || content[at - 1] == '\n') return content.substr(at);
    }
    return {};
}

// A stock file's entries ("%s %d %s %d" records at white space); reading
// stops at a record it cannot read whole.
std::vector<StockRow> readStock(const std::string& content) {
    std::vector<StockRow> rows;
    std::vector<std::string_view> words;
    std::size_t i = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
    while (i < content.size()) {
        while (i < content.size() && blank(content[i])) ++i;
        const std::size_t start = i;
        while (i < content.size() && !blank(content[i])) ++i;
        if (i > start) words.emplace_back(content.data() + start, i - start);
    }
    for (std::size_t w = 0; w + 4 <= words.size(); w += 4) {
        const std::optional<int32_t> price = parseInt32(words[w + 1]);
        const std::optional<int32_t> quantity = parseInt32(words[w + 3]);
        if (!price || !quantity) break;
        rows.push_back({std::string(words[w]), *price, std::string(words[w + 2]), *quantity});
    }
    return rows;
}

// The sale-log entries of one day that share a receipt number.
struct ReceiptUse {
    int64_t entries = 0;
    std::vector<int64_t> rows;  // their marker rows
    std::string lastMarker;
    std::string lastBody;
};

// A receipt number, YYYYMMDDhhmm, as a number: eight bytes for each number
// of a day while its files are looked at.
uint64_t valueOf(std::string_view digits) {
    uint64_t value = 0;
    for (const char c : digits) value = value * 10 + static_cast<uint64_t>(c - '0');
    return value;
}

std::string numberText(uint64_t value) {
    std::string digits = std::to_string(value);
    return std::string(digits.size() < 12 ? 12 - digits.size() : 0, '0') + digits;
}

// Whether anything at all stands at `path` (a file that cannot be read, a
// folder, a link).
bool existsAsName(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// What reading one log found of where it ends and of an operation under way
// that appends to it: the bytes read, and the first marker row at or after
// the length the operation recorded for it (its entry, and any after it).
class LogExtent {
public:
    explicit LogExtent(int64_t liveFrom) : liveFrom_(liveFrom) {}

    void add(const std::vector<LogLine>& lines) {
        for (const LogLine& line : lines) {
            if (line.kind == LogLine::Kind::marker) {
                lastMarkerAt_ = bytes_;
                if (liveFrom_ >= 0 && bytes_ >= liveFrom_ && firstRowPast_ < 0) firstRowPast_ = line.row;
            }
            bytes_ += static_cast<int64_t>(line.text.size());
        }
    }

    int64_t bytes() const { return bytes_; }
    // Whether the entry of marker row `row` is the operation's.
    bool isLive(int64_t row) const { return firstRowPast_ >= 0 && row >= firstRowPast_; }
    // Whether the entry the log ends inside is the operation's.
    bool endsInLive() const { return liveFrom_ >= 0 && lastMarkerAt_ >= liveFrom_; }

private:
    int64_t liveFrom_;
    int64_t bytes_ = 0;
    int64_t firstRowPast_ = -1;
    int64_t lastMarkerAt_ = -1;
};

// The numbers of `wanted` that the entries of the log at `path` name from
// byte `from` on: entries appended since the log was read that far.
std::set<std::string> numbersSince(const std::string& path, const LogLayout& layout, int64_t from,
                                   const std::set<std::string>& wanted) {
    std::set<std::string> found;
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || static_cast<int64_t>(size) <= from) return found;
    LogRows rows;
    LogReader reader(path, layout, rows);
    int64_t at = 0;
    const auto look = [&](const LogLine& line) {
        if (line.kind == LogLine::Kind::marker && at >= from) {
            std::string number = receiptNumberOf(line.text);
            if (wanted.contains(number)) found.insert(std::move(number));
        }
        at += static_cast<int64_t>(line.text.size());
    };
    while (reader.forNextBlock(look)) {}
    return found;
}

// The files of one folder named prefix + a receipt number + ".txt" (the
// receipts, the refund files), checked against the logs a day at a time, so
// that no more than a batch of days' numbers is held at once: a first look at
// the folder counts each day's files; a day whose count is that of the
// numbers its log names that have a file has no other, and any other day is
// queued, to be looked at file by file with the next queued days in one more
// look at the folder.
class FilesOfDays {
public:
    // A day queued: the numbers its log names, in order, and how much of the
    // log was read (-1: none).
    struct Day {
        std::string date;
        std::vector<uint64_t> named;
        int64_t logRead = -1;
    };

    FilesOfDays(const char* folder, std::string_view prefix) : folder_(folder), prefix_(prefix) {}

    // Counts the files of each day that `wanted` takes; `notRegular` is
    // called with the path of each that is not a regular file.
    template <class Wanted, class NotRegular>
    void count(Wanted wanted, NotRegular notRegular) {
        forEachFile([&](const std::string& stamp, const fs::directory_entry& entry) {
            std::string date = stamp.substr(0, 8);
            if (!wanted(date)) return;
            ++counts_[std::move(date)];
            std::error_code kind;
            if (!entry.is_regular_file(kind)) notRegular(pathOf(stamp));
        });
    }

    // Every day that has files, with their count.
    const std::map<std::string, int64_t>& days() const { return counts_; }

    std::string pathOf(const std::string& number) const { return folder_ + "/" + prefix_ + number + ".txt"; }

    // Day `date`'s log names `named` (its numbers of that day, each once),
    // `withFile` of which have a file: the day is queued unless that is
    // every file of the day.
    void check(const std::string& date, std::vector<uint64_t> named, int64_t withFile, int64_t logRead) {
        const auto counted = counts_.find(date);
        const int64_t files = counted == counts_.end() ? 0 : counted->second;
        if (files == withFile) return;
        queued_ += named.size() + static_cast<std::size_t>(files);
        std::sort(named.begin(), named.end());
        queue_.push_back({date, std::move(named), logRead});
    }

    // Whether the queue holds a batch's worth of numbers.
    bool full() const { return queued_ >= kBatch; }

    // Hands `unnamed(day, numbers)` the regular files of each queued day
    // whose numbers its log does not name, in number order, the days in the
    // order queued; empties the queue.
    template <class Unnamed>
    void flush(Unnamed unnamed) {
        if (queue_.empty()) return;
        std::map<std::string, std::size_t> at;
        for (std::size_t i = 0; i < queue_.size(); ++i) at.emplace(queue_[i].date, i);
        std::vector<std::vector<uint64_t>> files(queue_.size());
        forEachFile([&](const std::string& stamp, const fs::directory_entry& entry) {
            const auto day = at.find(stamp.substr(0, 8));
            std::error_code kind;
            if (day != at.end() && entry.is_regular_file(kind)) files[day->second].push_back(valueOf(stamp));
        });
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            std::sort(files[i].begin(), files[i].end());
            std::vector<uint64_t> numbers;
            std::set_difference(files[i].begin(), files[i].end(), queue_[i].named.begin(), queue_[i].named.end(),
                                std::back_inserter(numbers));
            if (!numbers.empty()) unnamed(queue_[i], numbers);
        }
        queue_.clear();
        queued_ = 0;
    }

private:
    static constexpr std::size_t kBatch = std::size_t{1} << 16;

    template <class Each>
    void forEachFile(Each each) const {
        std::error_code ec;
        for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (name.size() != prefix_.size() + 12 + 4 || !name.starts_with(prefix_) || !name.ends_with(".txt")) {
                continue;
            }
            const std::string stamp = name.substr(prefix_.size(), 12);
            if (isDigits(stamp)) each(stamp, *it);
        }
    }

    std::string folder_;
    std::string prefix_;
    std::map<std::string, int64_t> counts_;
    std::vector<Day> queue_;
    std::size_t queued_ = 0;
};

// A finding that an operation under way beside the report could have caused:
// made only when none did.
struct Suspect {
    Finding::Kind kind;
    std::string text;
    std::vector<std::string> files;
    std::string number;  // the receipt number it is about
    std::string file;    // the receipt or refund file it is about
};

// The findings about a file that an operation writes: none is made while an
// operation under way is writing that file.
bool isAboutAnOperationsFile(Finding::Kind kind) {
    switch (kind) {
        case Finding::Kind::missingReceipt:
        case Finding::Kind::replacedReceipt:
        case Finding::Kind::differentReceipt:
        case Finding::Kind::receiptWithoutEntry:
        case Finding::Kind::refundWithoutBlock:
        case Finding::Kind::blockWithoutRefund: return true;
        default: return false;
    }
}

class Builder {
public:
    explicit Builder(const ReportOptions& options) : options_(options) { report_.low = options.low; }

    Report build() {
        // The files named by receipt number are counted first and the intent
        // is read next, before any log: a receipt counted was written before
        // the intent was read, so its entry is in the log unless its
        // operation was under way then, and the intent names it.
        const auto wanted = [this](const std::string& date) { return inPeriod(date); };
        const auto notRegular = [this](const std::string& path) {
            find(Finding::Kind::unreadable, kNotRegular, {path});
        };
        receipts_.count(wanted, notRegular);
        refundFiles_.count(wanted, notRegular);
        lookAtIntent(true);

        std::map<std::string, std::pair<const Found*, const Found*>> days;
        const std::vector<Found> saleLogs = listRecords(kSaleLogFolder, "", 8, "_sale_management.txt");
        const std::vector<Found> refundLogs = listRecords(kRefundLogFolder, "", 8, "_refund_management.txt");
        for (const Found& f : saleLogs) {
            if (inPeriod(f.stamp)) days[f.stamp].first = &f;
        }
        for (const Found& f : refundLogs) {
            if (inPeriod(f.stamp)) days[f.stamp].second = &f;
        }
        std::set<std::string> dates;
        for (const auto& [date, logs] : days) dates.insert(date);
        for (const auto& [date, files] : receipts_.days()) dates.insert(date);
        for (const auto& [date, files] : refundFiles_.days()) dates.insert(date);
        for (const std::string& date : dates) {
            const auto logs = days.find(date);
            if (logs != days.end()) {
                readDay(date, logs->second.first, logs->second.second);
            } else {
                receipts_.check(date, {}, 0, -1);
                refundFiles_.check(date, {}, 0, -1);
                flushIfFull();
            }
        }
        flushReceipts();
        flushRefundFiles();
        report_.from = !options_.from.empty() ? options_.from : days.empty() ? "" : days.begin()->first;
        report_.to = !options_.to.empty() ? options_.to : days.empty() ? "" : days.rbegin()->first;
        checkIntent();
        readNewestStock();
        leaveOutWhatIsRecordedMeanwhile();
        return std::move(report_);
    }

private:
    bool inPeriod(const std::string& date) const {
        return (options_.from.empty() || date >= options_.from) && (options_.to.empty() || date <= options_.to);
    }

    bool namesALiveFile(const std::vector<std::string>& files) const {
        return std::any_of(files.begin(), files.end(), [this](const std::string& f) { return liveFiles_.contains(f); });
    }

    void find(Finding::Kind kind, std::string text, std::vector<std::string> files) {
        if (isAboutAnOperationsFile(kind) && namesALiveFile(files)) return;
        std::size_t& kept = kept_[kind];
        if (kept < kFindingsKept) {
            ++kept;
            report_.findings.push_back({kind, std::move(text), std::move(files)});
        } else {
            ++report_.findingsNotKept[kind];
        }
    }

    // ==== Operations under way ====

    // Notes an operation carried out while the report was read, once.
    void noteMeanwhile(OperationKind kind, const std::string& file) {
        for (const RecordedMeanwhile& r : report_.recordedMeanwhile) {
            if (r.file == file) return;
        }
        report_.recordedMeanwhile.push_back({kind, file});
    }

    // Reads the intent record, then whether a program holds the shop: an
    // intent read before a program was seen to hold the shop is that of an
    // operation the program is carrying out (a program stops only between
    // its operations, unless it is killed, and then it holds nothing). Its
    // files are left out of the check; at the start, so is what it appends
    // to a log. Any other intent is an interrupted operation's.
    void lookAtIntent(bool atStart) {
        if (!existsAsName(kIntentPath)) return;
        std::string content;
        std::optional<IntentRecord> intent;
        if (readWhole(kIntentPath, content)) intent = parseIntentRecord(content);
        if (!intent || !shopIsHeld()) {
            interrupted_ = true;
            return;
        }
        if (std::find(live_.begin(), live_.end(), *intent) != live_.end()) return;
        const OperationKind kind = operationOf(*intent);
        const std::string folder = std::string(kind == OperationKind::sale     ? kSaleFolder
                                               : kind == OperationKind::refund ? kRefundFolder
                                                                               : kSettlementFolder) +
                                   "/";
        std::string subject = intent->writes.empty() ? std::string(kIntentPath) : intent->writes.front().path;
        for (const IntentWrite& w : intent->writes) {
            if (w.path.starts_with(folder)) {
                subject = w.path;
                break;
            }
        }
        noteMeanwhile(kind, subject);
        for (const IntentWrite& w : intent->writes) {
            if (w.logLength < 0) {
                liveFiles_.insert(w.path);
            } else if (atStart) {
                liveAppends_.emplace(w.path, w.logLength);
            }
        }
        live_.push_back(std::move(*intent));
    }

    // Where an operation under way (seen at the start) appends to the log at
    // `path`: its recorded length, or -1.
    int64_t liveFrom(const std::string& path) const {
        const auto live = liveAppends_.find(path);
        return live == liveAppends_.end() ? -1 : live->second;
    }

    // Makes the findings of `suspects`, but for those that an operation
    // carried out meanwhile explains: one that writes their file (its intent
    // read now, before the log is looked at again), or one whose entry the
    // log at `logPath` has gained since `logRead` bytes of it were read.
    void resolve(std::vector<Suspect>& suspects, const std::string& logPath, const LogLayout& layout, int64_t logRead,
                 OperationKind kind) {
        if (suspects.empty()) return;
        lookAtIntent(false);
        std::set<std::string> numbers;
        for (const Suspect& s : suspects) {
            if (!liveFiles_.contains(s.file)) numbers.insert(s.number);
        }
        const std::set<std::string> since =
            numbers.empty() ? numbers : numbersSince(logPath, layout, std::max<int64_t>(logRead, 0), numbers);
        for (Suspect& s : suspects) {
            if (liveFiles_.contains(s.file)) continue;
            if (since.contains(s.number)) {
                noteMeanwhile(kind, s.file);
                continue;
            }
            find(s.kind, std::move(s.text), std::move(s.files));
        }
        suspects.clear();
    }

    // Findings made before an operation under way was seen, about its files.
    void leaveOutWhatIsRecordedMeanwhile() {
        std::erase_if(report_.findings,
                      [this](const Finding& f) { return isAboutAnOperationsFile(f.kind) && namesALiveFile(f.files); });
    }

    // ==== The days ====

    // Reports a log that is there but cannot be read; true when it can.
    bool readable(const Found* log) {
        if (log == nullptr) return false;
        RecordFile probe;
        if (log->regular && openRecord(log->path, probe)) return true;
        find(Finding::Kind::unreadable, log->regular ? "The file could not be read." : kNotRegular, {log->path});
        return false;
    }

    // What a log's reading found besides its entries.
    void afterLog(const LogEntries& log, const LogExtent& extent, const std::string& path) {
        if (log.strayLines() > 0) {
            find(Finding::Kind::strayLines,
                 "Lines that are not part of a whole entry (" + rowsText(log.strayRows(), log.strayLines()) +
                     " of the day's logs, counted across both) were not read as sales or refunds.",
                 {path});
        }
        if (log.endedInsideAnEntry() && !extent.endsInLive()) {
            ++report_.entriesBeingWritten;
            report_.logsBeingWritten.push_back(path);
        }
    }

    void readDay(const std::string& date, const Found* saleLog, const Found* refundLog) {
        DayFigures d;
        d.date = date;
        LogRows rows;
        SettlementTally tally;
        std::unordered_map<std::string, ReceiptUse> receipts;
        std::vector<std::string> numbers;           // in first-seen order
        std::map<std::string, int64_t> unfinished;  // the items of a last entry still being written
        int64_t saleLogRead = -1;
        if (readable(saleLog)) {
            LogExtent extent(liveFrom(saleLog->path));
            LogEntries log(saleLog->path, kSaleLogLayout, rows, [&](const std::vector<LogLine>& lines) {
                tally.addSales(lines);
                extent.add(lines);
            });
            d.saleLog = true;
            ++report_.filesRead;
            LogEntry entry;
            while (log.next(entry)) {
                ++d.sales;
                std::string_view rest = entry.marker;
                for (int t = 0; t < 5; ++t) nextToken(rest);
                const std::string_view hour = nextToken(rest);
                if (const std::optional<int32_t> h = parseInt32(hour); h && *h >= 0 && *h < 24) {
                    ++d.salesPerHour[static_cast<std::size_t>(*h)];
                }
                if (extent.isLive(entry.row)) continue;  // the entry of an operation under way
                const std::string number = receiptNumberOf(entry.marker);
                if (number.empty()) continue;
                auto [use, added] = receipts.try_emplace(number);
                if (added) numbers.push_back(number);
                ++use->second.entries;
                if (use->second.rows.size() < 20) use->second.rows.push_back(entry.row);
                use->second.lastMarker.swap(entry.marker);
                use->second.lastBody.swap(entry.body);
            }
            d.revenue = log.totalOfTotals();
            for (const auto& [name, quantity] : log.unfinishedItems()) unfinished[name] += quantity;
            afterLog(log, extent, saleLog->path);
            saleLogRead = extent.bytes();
        }
        std::vector<std::string> refunded;
        int64_t refundLogRead = -1;
        if (readable(refundLog)) {
            LogExtent extent(liveFrom(refundLog->path));
            LogEntries log(refundLog->path, kRefundLogLayout, rows, [&](const std::vector<LogLine>& lines) {
                tally.addRefunds(lines);
                extent.add(lines);
            });
            d.refundLog = true;
            ++report_.filesRead;
            std::unordered_set<std::string> seen;
            LogEntry entry;
            while (log.next(entry)) {
                ++d.refunds;
                if (extent.isLive(entry.row)) continue;
                std::string number = receiptNumberOf(entry.marker);
                if (!number.empty() && seen.insert(number).second) refunded.push_back(std::move(number));
            }
            d.refunded = log.totalOfTotals();
            afterLog(log, extent, refundLog->path);
            refundLogRead = extent.bytes();
        }
        report_.saleEntries += d.sales;
        report_.refundBlocks += d.refunds;
        for (const SettledItem& item : tally.sold()) {
            Sum quantity = item.quantity;
            if (!unfinished.empty()) {
                const auto cut = unfinished.find(item.name);
                if (cut != unfinished.end()) {
                    quantity -= cut->second;
                    if (quantity == 0) continue;  // sold only in the entry left out
                }
            }
            d.itemsSold += quantity;
            auto [at, added] = itemIndex_.try_emplace(item.name, report_.items.size());
            if (added) report_.items.push_back({item.name, 0, 0});
            ItemFigures& figures = report_.items[at->second];
            figures.quantity += quantity;
            figures.amount += quantity * item.price;
        }
        compareSettlement(d, tally);
        if (options_.afterDayRead) options_.afterDayRead(date);
        checkReceipts(date, receipts, numbers, saleLogRead);
        checkRefunds(date, refunded, refundLogRead);
        report_.days.push_back(std::move(d));
        flushIfFull();
    }

    void compareSettlement(DayFigures& d, const SettlementTally& tally) {
        const std::string path = settlementPathOf(d.date);
        std::string content;
        if (!readWhole(path, content)) return;
        ++report_.filesRead;
        // A settlement under way: its report as it will stand once written.
        for (const IntentRecord& intent : live_) {
            for (const IntentWrite& w : intent.writes) {
                if (w.path != path || w.logLength < 0) continue;
                content.resize(std::min(content.size(), static_cast<std::size_t>(w.logLength)));
                content += w.bytes;
            }
        }
        const std::string_view last = lastReport(content);
        if (last.empty()) return;
        const std::string now =
            tally.report(d.date.substr(0, 4), d.date.substr(4, 2), d.date.substr(6, 2), d.saleLog, d.refundLog);
        d.settled = last == now ? Settled::agrees : Settled::differs;
    }

    // The receipts of the day's sale-log entries, and the day's receipts that
    // no entry names.
    void checkReceipts(const std::string& date, std::unordered_map<std::string, ReceiptUse>& receipts,
                       const std::vector<std::string>& numbers, int64_t logRead) {
        const std::string saleLog = saleLogPathOf(date);
        std::vector<uint64_t> named;
        int64_t withFile = 0;
        std::vector<Suspect> suspects;
        for (const std::string& number : numbers) {
            const ReceiptUse& use = receipts[number];
            const std::string path = receiptPathOf(number);
            const bool ofTheDay = number.starts_with(date);
            if (ofTheDay) named.push_back(valueOf(number));
            const std::string entries =
                use.entries == 1
                    ? "The sale-log entry of " + whenOf(number) + " (" + rowsText(use.rows, use.entries) + ")"
                    : "The " + std::to_string(use.entries) + " sale-log entries of " + whenOf(number) + " (" +
                          rowsText(use.rows, use.entries) + ")";
            std::string receipt;
            if (!readWhole(path, receipt)) {
                if (ofTheDay && existsAsName(path)) ++withFile;
                find(Finding::Kind::missingReceipt, entries + " have no receipt file: " + path + " is missing.",
                     {saleLog, path});
                continue;
            }
            if (ofTheDay) ++withFile;
            ++report_.filesRead;
            const bool isLast = receipt == receiptOfEntry(use.lastMarker, use.lastBody);
            if (isLast && use.entries > 1) {
                suspects.push_back({Finding::Kind::replacedReceipt,
                                    entries + " share one receipt number, " + number +
                                        ": receipts are numbered by the minute, so each later sale of that minute "
                                        "replaced the receipt of the one before, and " +
                                        path + " now holds only the last of them.",
                                    {saleLog, path},
                                    number,
                                    path});
            } else if (!isLast) {
                suspects.push_back(
                    {Finding::Kind::differentReceipt,
                     path + " holds a different sale from the " +
                         (use.entries == 1 ? std::string("sale-log entry") : std::string("last sale-log entry")) +
                         " of " + whenOf(number) + ".",
                     {saleLog, path},
                     number,
                     path});
            }
        }
        resolve(suspects, saleLog, kSaleLogLayout, logRead, OperationKind::sale);
        receipts_.check(date, std::move(named), withFile, logRead);
    }

    // The refund files and receipts of the day's refund-log blocks.
    void checkRefunds(const std::string& date, const std::vector<std::string>& numbers, int64_t logRead) {
        const std::string refundLog = refundLogPathOf(date);
        std::vector<uint64_t> named;
        int64_t withFile = 0;
        for (const std::string& number : numbers) {
            const std::string refundFile = refundFilePathOf(number);
            const bool ofTheDay = number.starts_with(date);
            if (ofTheDay) named.push_back(valueOf(number));
            RecordFile probe;
            if (openRecord(refundFile, probe)) {
                if (ofTheDay) ++withFile;
            } else {
                if (ofTheDay && existsAsName(refundFile)) ++withFile;
                find(Finding::Kind::blockWithoutRefund,
                     "The refund-log block of the sale of " + whenOf(number) + " has no refund file: " + refundFile +
                         " is missing.",
                     {refundLog, refundFile});
            }
            const std::string receipt = receiptPathOf(number);
            RecordFile receiptProbe;
            if (!openRecord(receipt, receiptProbe)) {
                find(Finding::Kind::refundOfMissingSale,
                     "The refund-log block refunds the sale of " + whenOf(number) + ", whose receipt " + receipt +
                         " is not there.",
                     {refundLog, receipt});
            }
        }
        refundFiles_.check(date, std::move(named), withFile, logRead);
    }

    void flushIfFull() {
        if (receipts_.full()) flushReceipts();
        if (refundFiles_.full()) flushRefundFiles();
    }

    void flushReceipts() {
        receipts_.flush([this](const FilesOfDays::Day& day, const std::vector<uint64_t>& unnamed) {
            filesWithoutEntries(day, unnamed, receipts_, "receipt", saleLogPathOf(day.date), kSaleLogLayout,
                                Finding::Kind::receiptWithoutEntry, OperationKind::sale);
        });
    }

    void flushRefundFiles() {
        refundFiles_.flush([this](const FilesOfDays::Day& day, const std::vector<uint64_t>& unnamed) {
            filesWithoutEntries(day, unnamed, refundFiles_, "refund file of the sale", refundLogPathOf(day.date),
                                kRefundLogLayout, Finding::Kind::refundWithoutBlock, OperationKind::refund);
        });
    }

    // The files of `day` that no entry of its log names: each a finding of
    // `kind`, beside the log that should name it.
    void filesWithoutEntries(const FilesOfDays::Day& day, const std::vector<uint64_t>& unnamed,
                             const FilesOfDays& files, const std::string& what, const std::string& log,
                             const LogLayout& layout, Finding::Kind kind, OperationKind operation) {
        std::vector<Suspect> suspects;
        for (const uint64_t value : unnamed) {
            const std::string number = numberText(value);
            const std::string path = files.pathOf(number);
            suspects.push_back({kind,
                                "The " + what + " of " + whenOf(number) + " has no entry of its number in the log.",
                                {path, log},
                                number,
                                path});
        }
        resolve(suspects, log, layout, day.logRead, operation);
    }

    void checkIntent() {
        lookAtIntent(false);
        if (interrupted_) {
            find(Finding::Kind::intent,
                 "An interrupted sale or refund is recorded; the next start of the terminal completes it.",
                 {kIntentPath});
        }
    }

    void readNewestStock() {
        const std::vector<Found> files = listRecords(kStockFolder, "", 8, "_product.txt");
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if (!inPeriod(it->stamp)) continue;
            std::string content;
            if (!it->regular || !readWhole(it->path, content)) {
                find(Finding::Kind::unreadable, it->regular ? "The file could not be read." : kNotRegular, {it->path});
                continue;
            }
            ++report_.filesRead;
            report_.stockFile = it->path;
            report_.stock = readStock(content);
            break;
        }
        std::set<std::string> listed;
        for (const StockRow& row : report_.stock) {
            if (!itemIndex_.contains(row.name) && listed.insert(row.name).second) report_.unsold.push_back(row.name);
        }
    }

    ReportOptions options_;
    Report report_;
    std::unordered_map<std::string, std::size_t> itemIndex_;
    FilesOfDays receipts_{kSaleFolder, "sale_"};
    FilesOfDays refundFiles_{kRefundFolder, "refund_"};
    std::map<Finding::Kind, std::size_t> kept_;
    std::vector<IntentRecord> live_;              // the operations under way, as their intents name them
    std::set<std::string> liveFiles_;             // the files they replace
    std::map<std::string, int64_t> liveAppends_;  // the logs they append to (seen at the start): the length recorded
    bool interrupted_ = false;                    // an intent that no running program is carrying out
};

}  // namespace

bool isDateStamp(std::string_view word) {
    if (word.size() != 8 || !isDigits(word)) return false;
    const int month = (word[4] - '0') * 10 + (word[5] - '0');
    const int dayOfMonth = (word[6] - '0') * 10 + (word[7] - '0');
    return month >= 1 && month <= 12 && dayOfMonth >= 1 && dayOfMonth <= 31;
}

bool isShopFolder() {
    for (const char* folder : kShopFolders) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return true;
    }
    return false;
}

Sum Report::revenue() const {
    Sum sum = 0;
    for (const DayFigures& d : days) sum += d.revenue;
    return sum;
}

Sum Report::refunded() const {
    Sum sum = 0;
    for (const DayFigures& d : days) sum += d.refunded;
    return sum;
}

std::string receiptNumberOf(std::string_view marker) {
    std::string_view rest = marker;
    nextToken(rest);
    nextToken(rest);
    std::string number;
    constexpr std::size_t kWidths[] = {4, 2, 2, 2, 2};
    for (const std::size_t width : kWidths) {
        std::string_view token = nextToken(rest);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.remove_suffix(1);
        if (token.size() != width || !isDigits(token)) return "";
        number += token;
    }
    return number;
}

std::string receiptOfEntry(std::string_view marker, std::string_view body) {
    if (!marker.ends_with("\r\n") || !body.ends_with("\r\n")) return "";
    const std::string number = receiptNumberOf(marker);
    if (number.empty()) return "";
    std::string receipt(marker.substr(0, marker.size() - 2));
    receipt += ".\r\n";
    receipt += text::dateLabel;
    receipt += number.substr(0, 4) + "." + number.substr(4, 2) + "." + number.substr(6, 2) + ".\r\n";
    // The log's item lines put ",\t" between fields where the receipt has ", ".
    body.remove_suffix(2);
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == ',' && i + 1 < body.size() && body[i + 1] == '\t') {
            receipt += ", ";
            ++i;
        } else {
            receipt += body[i];
        }
    }
    return receipt;
}

Report buildReport(const ReportOptions& options) { return Builder(options).build(); }

}  // namespace pos
