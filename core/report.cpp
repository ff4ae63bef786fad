#include "report.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>
#include <unordered_set>

#include "FileManager.h"
#include "datestamp.h"
#include "fileio.h"
#include "intent.h"
#include "linereader.h"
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

// The finding about a file there that could not be read, with the system's
// reason.
std::string readFailure(int cause) { return std::string("The file could not be read: ") + std::strerror(cause) + "."; }

// The finding about a record file that openRecord could not open (errno
// `cause`), or "" when nothing is there to read (a dangling link neither).
std::string unreadableText(int cause) {
    if (cause == ENOENT || cause == ENOTDIR) return "";
    if (cause == EISDIR || cause == EINVAL) return kNotRegular;
    return readFailure(cause);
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
    DateStamp at;
    std::string stamp;  // as the name spells it
    std::string path;
    bool regular;
};

// How a kind of record's name carries its stamp: a date stamp or a receipt number.
using StampReader = std::optional<DateStamp> (*)(std::string_view);

// Hands `each(at, stamp, path, entry)` every file of `kind` in its folder
// whose name carries a stamp the calendar writes (a date stamp or a receipt
// number, as the kind's names carry), in the folder's order; other names
// (temporaries among them) are passed over. Nothing is kept between files.
template <class Each>
void forEachRecord(const RecordKind& kind, Each each) {
    const StampReader read = kind.stamp == RecordStamp::receiptNumber ? readReceiptNumber : readDateStamp;
    std::error_code ec;
    for (fs::directory_iterator it(kind.folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string_view> stamp = recordStamp(kind, name);
        if (!stamp) continue;
        const std::optional<DateStamp> at = read(*stamp);
        if (at) each(*at, *stamp, recordPath(kind, *stamp), *it);
    }
}

bool isRegular(const fs::directory_entry& entry) {
    std::error_code kind;
    return entry.is_regular_file(kind);
}

// The files forEachRecord finds, in stamp order (by the day's number: day
// 100 after day 99).
std::vector<Found> listRecords(const RecordKind& kind) {
    std::vector<Found> found;
    forEachRecord(kind, [&found](const DateStamp& at, std::string_view stamp, std::string path,
                                 const fs::directory_entry& entry) {
        found.push_back({at, std::string(stamp), std::move(path), isRegular(entry)});
    });
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
    return found;
}

// The line numbers in its log of the log rows `rows` (of `count`) for a
// finding, "line 6", "lines 3, 9 and 12": a day's rows are numbered on
// across its two logs, and the log's own start at `firstRow`.
std::string linesText(const std::vector<int64_t>& rows, int64_t count, int64_t firstRow) {
    std::string out = count == 1 ? "line " : "lines ";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += i + 1 == rows.size() && static_cast<int64_t>(rows.size()) == count ? " and " : ", ";
        out += std::to_string(rows[i] - firstRow + 1);
    }
    if (count > static_cast<int64_t>(rows.size()))
        out += " and " + std::to_string(count - static_cast<int64_t>(rows.size())) + " more";
    return out;
}

// "2017-09-27 00:10" for a receipt number ("2025-01-31 23:59:59" for one to
// the second).
std::string whenOf(const std::string& number) {
    const std::optional<DateStamp> at = readReceiptNumber(number);
    if (!at) return number;
    const StampTexts parts = at->texts();
    return dateText(*at) + " " + parts.hour + ":" + parts.minute + (parts.second.empty() ? "" : ":" + parts.second);
}

// The sale-log entries of one day that share a receipt number.
struct ReceiptUse {
    int64_t entries = 0;
    std::vector<int64_t> rows;  // their marker rows
    LogEntry last;
};

// A receipt number's moment in its day: its minute, and its second when it
// has one (the real calendar's), in one number below 87,840, ordered as the
// stamps are; four bytes for each number of a day while its files are looked
// at, the day kept beside them.
int32_t momentOfDay(const DateStamp& at) { return (at.hour * 60 + at.minute) * 61 + (at.second + 1); }

DateStamp atMoment(const DateStamp& day, int32_t moment) {
    const int32_t minute = moment / 61;
    return {day.year, day.month, day.day, minute / 60, minute % 60, moment % 61 - 1};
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

// The records of one kind named by a receipt number (the receipts, the
// refund files), checked against the logs a day at a time, so
// that no more than a batch of days' numbers is held at once: a first look at
// the folder counts each day's files; a day whose count is that of the
// numbers its log names that have a file has no other, and any other day is
// queued, to be looked at file by file with the next queued days in one more
// look at the folder.
class FilesOfDays {
public:
    // A day queued: the moments (momentOfDay) of the numbers its log names,
    // in order, and how much of the log was read (-1: none).
    struct Day {
        DateStamp date;
        std::vector<int32_t> named;
        int64_t logRead = -1;
    };

    explicit FilesOfDays(const RecordKind& kind) : kind_(kind) {}

    // Counts the files of each day that `wanted` takes.
    template <class Wanted>
    void count(Wanted wanted) {
        forEachFile([&](const DateStamp& at, const std::string&, const fs::directory_entry&) {
            if (wanted(at)) ++counts_[at.dayStamp()];
        });
    }

    // Every day that has files, with their count.
    const std::map<DateStamp, int64_t>& days() const { return counts_; }

    std::string pathOf(const std::string& number) const { return recordPath(kind_, number); }

    // Day `date`'s log names `named` (the moments of its numbers of that
    // day, each once), `withFile` of which have a file: the day is queued
    // unless that is every file of the day.
    void check(const DateStamp& date, std::vector<int32_t> named, int64_t withFile, int64_t logRead) {
        const auto counted = counts_.find(date);
        const int64_t files = counted == counts_.end() ? 0 : counted->second;
        if (files == withFile) return;
        queued_ += named.size() + static_cast<std::size_t>(files);
        std::sort(named.begin(), named.end());
        queue_.push_back({date, std::move(named), logRead});
    }

    // Whether the queue holds a batch's worth of numbers.
    bool full() const { return queued_ >= kBatch; }

    // Hands `unnamed(day, minutes, notRegular)` the files of each queued
    // day whose numbers its log does not name, in number order, the regular
    // ones and the others apart, the days in the order queued; empties the
    // queue.
    template <class Unnamed>
    void flush(Unnamed unnamed) {
        if (queue_.empty()) return;
        std::map<DateStamp, std::size_t> at;
        for (std::size_t i = 0; i < queue_.size(); ++i) at.emplace(queue_[i].date, i);
        std::vector<std::vector<int32_t>> files(queue_.size());
        std::vector<std::vector<int32_t>> others(queue_.size());
        forEachFile([&](const DateStamp& number, const std::string&, const fs::directory_entry& entry) {
            const auto day = at.find(number.dayStamp());
            if (day != at.end()) (isRegular(entry) ? files : others)[day->second].push_back(momentOfDay(number));
        });
        const auto notNamed = [](std::vector<int32_t>& minutes, const std::vector<int32_t>& named) {
            std::sort(minutes.begin(), minutes.end());
            std::vector<int32_t> left;
            std::set_difference(minutes.begin(), minutes.end(), named.begin(), named.end(), std::back_inserter(left));
            return left;
        };
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            const std::vector<int32_t> minutes = notNamed(files[i], queue_[i].named);
            const std::vector<int32_t> notRegular = notNamed(others[i], queue_[i].named);
            if (!minutes.empty() || !notRegular.empty()) unnamed(queue_[i], minutes, notRegular);
        }
        queue_.clear();
        queued_ = 0;
    }

private:
    static constexpr std::size_t kBatch = std::size_t{1} << 16;

    template <class Each>
    void forEachFile(Each each) const {
        forEachRecord(kind_, [&each](const DateStamp& number, std::string_view, std::string path,
                                     const fs::directory_entry& entry) { each(number, std::move(path), entry); });
    }

    const RecordKind& kind_;
    std::map<DateStamp, int64_t> counts_;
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
    explicit Builder(const ReportOptions& options)
        : options_(options), from_(readDateStamp(options.from)), to_(readDateStamp(options.to)) {
        report_.low = options.low;
    }

    Report build() {
        // The files named by receipt number are counted first and the intent
        // is read next, before any log: a receipt counted was written before
        // the intent was read, so its entry is in the log unless its
        // operation was under way then, and the intent names it.
        const auto wanted = [this](const DateStamp& at) { return inPeriod(at); };
        receipts_.count(wanted);
        refundFiles_.count(wanted);
        lookAtIntent(true);

        std::map<DateStamp, std::pair<const Found*, const Found*>> days;
        const std::vector<Found> saleLogs = listRecords(kSaleLogRecord);
        const std::vector<Found> refundLogs = listRecords(kRefundLogRecord);
        for (const Found& f : saleLogs) {
            if (inPeriod(f.at)) days[f.at].first = &f;
        }
        for (const Found& f : refundLogs) {
            if (inPeriod(f.at)) days[f.at].second = &f;
        }
        std::set<DateStamp> dates;
        for (const auto& [date, logs] : days) dates.insert(date);
        for (const auto& [date, files] : receipts_.days()) dates.insert(date);
        for (const auto& [date, files] : refundFiles_.days()) dates.insert(date);
        for (const DateStamp& date : dates) {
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
        report_.from = from_ ? from_->date() : days.empty() ? "" : days.begin()->first.date();
        report_.to = to_ ? to_->date() : days.empty() ? "" : days.rbegin()->first.date();
        checkIntent();
        readNewestStock();
        leaveOutWhatIsRecordedMeanwhile();
        return std::move(report_);
    }

private:
    // Whether the day of `at` is one of the period's.
    bool inPeriod(const DateStamp& at) const {
        const DateStamp date = at.dayStamp();
        return (!from_ || date >= *from_) && (!to_ || date <= *to_);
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
        const std::string folder = std::string(kind == OperationKind::sale     ? kReceiptRecord.folder
                                               : kind == OperationKind::refund ? kRefundFileRecord.folder
                                                                               : kSettlementRecord.folder) +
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

    // How a record file was found when it was opened.
    enum class Opened { read, missing, unreadable };

    // Opens the record at `path` into `file`. A file that is there but that
    // cannot be read is a finding of its own, the only one made about it.
    Opened open(const std::string& path, RecordFile& file) {
        if (openRecord(path, file)) return Opened::read;
        const std::string why = unreadableText(errno);
        if (why.empty()) return Opened::missing;
        find(Finding::Kind::unreadable, why, {path});
        return Opened::unreadable;
    }

    // Reports a log that is there but cannot be read; true when it can.
    bool readable(const Found* log) {
        if (log == nullptr) return false;
        RecordFile probe;
        if (!log->regular) {
            find(Finding::Kind::unreadable, kNotRegular, {log->path});
            return false;
        }
        const Opened opened = open(log->path, probe);
        if (opened == Opened::missing) find(Finding::Kind::unreadable, readFailure(errno), {log->path});
        return opened == Opened::read;
    }

    void linesNotRead(int64_t count, const std::string& path) {
        if (count == 0) return;
        report_.linesNotRead += count;
        report_.filesWithLinesNotRead.push_back(path);
    }

    // What a log's reading found besides its entries. A last entry without
    // its total line is left out; while an operation is under way (its intent
    // is on disk, or the log grew as it was read) it is being appended, and
    // otherwise nothing will finish it: a finding too.
    // The log's rows start at `firstRow`.
    void afterLog(const LogEntries& log, const LogExtent& extent, const std::string& path, std::string_view what,
                  int64_t firstRow) {
        if (log.strayLines() > 0) {
            find(Finding::Kind::strayLines,
                 std::string(log.strayLines() == 1 ? "A line that is not part of a whole entry ("
                                                   : "Lines that are not part of a whole entry (") +
                     linesText(log.strayRows(), log.strayLines(), firstRow) +
                     (log.strayLines() == 1 ? ") was not read as a sale or a refund."
                                            : ") were not read as sales or refunds."),
                 {path});
        }
        if (log.endedInsideAnEntry() && !extent.endsInLive()) {
            ++report_.entriesBeingWritten;
            report_.logsBeingWritten.push_back(path);
            std::error_code ec;
            const bool underWay = fs::exists(fs::symlink_status(kIntentPath, ec)) ||
                                  lengthOf(path) != std::optional<int64_t>(log.bytesRead());
            if (!underWay) {
                find(Finding::Kind::unfinishedEntry,
                     "The log ends in " + std::string(what) + " cut before its total line (" +
                         linesText({log.unfinishedRow()}, 1, firstRow) +
                         "): it was not read, and its bytes are left in the log as they are.",
                     {path});
            }
        }
        linesNotRead(log.linesNotRead(), path);
    }

    void readDay(const DateStamp& day, const Found* saleLog, const Found* refundLog) {
        DayFigures d;
        d.date = day.date();
        LogRows rows;
        SettlementTally tally;
        std::unordered_map<std::string, ReceiptUse> receipts;
        std::vector<std::string> numbers;  // in first-seen order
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
                std::swap(use->second.last, entry);
            }
            d.revenue = log.totalOfTotals();
            afterLog(log, extent, saleLog->path, "a sale-log entry", 0);
            saleLogRead = extent.bytes();
        }
        std::vector<std::string> refunded;
        int64_t refundLogRead = -1;
        const int64_t refundLogFirstRow = rows.row;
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
            afterLog(log, extent, refundLog->path, "a refund-log block", refundLogFirstRow);
            refundLogRead = extent.bytes();
        }
        report_.saleEntries += d.sales;
        report_.refundBlocks += d.refunds;
        for (const SettledItem& item : tally.sold()) {
            const Sum quantity = item.quantity;
            d.itemsSold += quantity;
            auto [at, added] = itemIndex_.try_emplace(item.name, report_.items.size());
            if (added) report_.items.push_back({item.name, 0, 0});
            ItemFigures& figures = report_.items[at->second];
            figures.quantity += quantity;
            figures.amount += quantity * item.price;
        }
        if ((saleLog == nullptr || d.saleLog) && (refundLog == nullptr || d.refundLog)) {
            compareSettlement(d, tally);
        } else {
            d.settled = Settled::unknown;
        }
        if (options_.afterDayRead) options_.afterDayRead(d.date);
        // The files of a day whose log is there but could not be read are
        // not held against it: the log's finding says all there is.
        checkReceipts(day, receipts, numbers, saleLogRead, saleLog == nullptr || d.saleLog);
        checkRefunds(day, refunded, refundLogRead, refundLog == nullptr || d.refundLog);
        report_.days.push_back(std::move(d));
        flushIfFull();
    }

    // The day's last settlement report (from the last line that starts with
    // the date label to the end of the file) against the one a settlement
    // would write now, compared line by line as the file is read, so that
    // no more of it is in memory than the longest line.
    void compareSettlement(DayFigures& d, const SettlementTally& tally) {
        const std::string path = settlementPathOf(d.date);
        RecordFile file;
        const Opened opened = open(path, file);
        if (opened == Opened::unreadable) d.settled = Settled::unreadable;
        if (opened != Opened::read) return;
        ++report_.filesRead;
        const std::optional<DateStamp> date = readDateStamp(d.date);
        if (!date) return;
        const StampTexts stamp = date->texts();
        const std::string now = tally.report(stamp.year, stamp.month, stamp.day, d.saleLog, d.refundLog);
        // A settlement under way: its report as it will stand once written,
        // the file up to the length its intent recorded, then its bytes.
        int64_t keep = -1;
        std::string appended;
        for (const IntentRecord& intent : live_) {
            for (const IntentWrite& w : intent.writes) {
                if (w.path != path || w.logLength < 0) continue;
                keep = w.logLength;
                appended = w.bytes;
            }
        }
        bool found = false;
        bool same = false;
        std::size_t matched = 0;  // the bytes of `now` the last report has matched so far
        int64_t notRead = 0;
        const auto take = [&](std::string_view line) {
            if (line.starts_with(text::dateLabel)) {
                found = true;
                same = true;
                matched = 0;
            }
            if (line.empty()) {
                ++notRead;
                same = false;
            } else if (same) {
                same = matched <= now.size() && now.compare(matched, line.size(), line) == 0;
                matched += line.size();
            }
        };
        LineReader reader(*file.rdbuf());
        std::vector<std::string_view> lines;
        int64_t at = 0;  // the bytes taken so far (a line too long to read counts none)
        while ((keep < 0 || at < keep) && reader.next(lines)) {
            for (const std::string_view line : lines) {
                if (keep >= 0 && at + static_cast<int64_t>(line.size()) > keep) {
                    // The rest is replaced by what the settlement appends.
                    appended.insert(0, line.substr(0, static_cast<std::size_t>(keep - at)));
                    at = keep;
                    break;
                }
                at += static_cast<int64_t>(line.size());
                take(line);
            }
        }
        for (std::string_view rest = appended; !rest.empty();) {
            const std::size_t end = rest.find('\n');
            const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
            take(rest.substr(0, size));
            rest.remove_prefix(size);
        }
        linesNotRead(notRead, path);
        if (found) d.settled = same && matched == now.size() ? Settled::agrees : Settled::differs;
    }

    // The receipts of the day's sale-log entries, and, when `withFiles`, the
    // day's receipts that no entry names.
    void checkReceipts(const DateStamp& day, std::unordered_map<std::string, ReceiptUse>& receipts,
                       const std::vector<std::string>& numbers, int64_t logRead, bool withFiles) {
        const std::string saleLog = saleLogPathOf(day.date());
        std::vector<int32_t> named;
        int64_t withFile = 0;
        std::vector<Suspect> suspects;
        for (const std::string& number : numbers) {
            const ReceiptUse& use = receipts[number];
            const std::string path = receiptPathOf(number);
            const std::optional<DateStamp> at = readReceiptNumber(number);
            const bool ofTheDay = at && at->dayStamp() == day;
            if (ofTheDay) named.push_back(momentOfDay(*at));
            const std::string entries =
                use.entries == 1
                    ? "The sale-log entry of " + whenOf(number) + " (" + linesText(use.rows, use.entries, 0) + ")"
                    : "The " + std::to_string(use.entries) + " sale-log entries of " + whenOf(number) + " (" +
                          linesText(use.rows, use.entries, 0) + ")";
            ReceiptTable receipt;
            if (!readReceipt(path, receipt)) {
                const std::string why = unreadableText(errno);
                if (ofTheDay && existsAsName(path)) ++withFile;
                if (!why.empty()) {
                    find(Finding::Kind::unreadable, why, {path});
                } else {
                    find(Finding::Kind::missingReceipt,
                         entries + (use.entries == 1 ? " has" : " have") + " no receipt file: " + path + " is missing.",
                         {saleLog, path});
                }
                continue;
            }
            if (ofTheDay) ++withFile;
            ++report_.filesRead;
            linesNotRead(receipt.linesNotRead, path);
            // What the sale is, not how its bytes are laid out: a receipt
            // and log with LF line ends hold the same sale.
            const bool isLast = saleOfReceipt(receipt) == saleOfEntry(use.last);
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
        if (withFiles) receipts_.check(day, std::move(named), withFile, logRead);
    }

    // The refund files and receipts of the day's refund-log blocks, and, when
    // `withFiles`, the day's refund files that no block names.
    void checkRefunds(const DateStamp& day, const std::vector<std::string>& numbers, int64_t logRead, bool withFiles) {
        const std::string refundLog = refundLogPathOf(day.date());
        std::vector<int32_t> named;
        int64_t withFile = 0;
        for (const std::string& number : numbers) {
            const std::string refundFile = refundFilePathOf(number);
            const std::optional<DateStamp> at = readReceiptNumber(number);
            const bool ofTheDay = at && at->dayStamp() == day;
            if (ofTheDay) named.push_back(momentOfDay(*at));
            RecordFile probe;
            const Opened opened = open(refundFile, probe);
            if (ofTheDay && (opened != Opened::missing || existsAsName(refundFile))) ++withFile;
            if (opened == Opened::missing) {
                find(Finding::Kind::blockWithoutRefund,
                     "The refund-log block of the sale of " + whenOf(number) + " has no refund file: " + refundFile +
                         " is missing.",
                     {refundLog, refundFile});
            }
            // A receipt that is there but cannot be read is the receipt
            // check's to name.
            const std::string receipt = receiptPathOf(number);
            RecordFile receiptProbe;
            if (!openRecord(receipt, receiptProbe) && unreadableText(errno).empty()) {
                find(Finding::Kind::refundOfMissingSale,
                     "The refund-log block refunds the sale of " + whenOf(number) + ", whose receipt " + receipt +
                         " is not there.",
                     {refundLog, receipt});
            }
        }
        if (withFiles) refundFiles_.check(day, std::move(named), withFile, logRead);
    }

    void flushIfFull() {
        if (receipts_.full()) flushReceipts();
        if (refundFiles_.full()) flushRefundFiles();
    }

    void flushReceipts() {
        receipts_.flush([this](const FilesOfDays::Day& day, const std::vector<int32_t>& unnamed,
                               const std::vector<int32_t>& notRegular) {
            filesWithoutEntries(day, unnamed, notRegular, receipts_, "receipt", saleLogPathOf(day.date.date()),
                                kSaleLogLayout, Finding::Kind::receiptWithoutEntry, OperationKind::sale);
        });
    }

    void flushRefundFiles() {
        refundFiles_.flush([this](const FilesOfDays::Day& day, const std::vector<int32_t>& unnamed,
                                  const std::vector<int32_t>& notRegular) {
            filesWithoutEntries(day, unnamed, notRegular, refundFiles_, "refund file of the sale",
                                refundLogPathOf(day.date.date()), kRefundLogLayout, Finding::Kind::refundWithoutBlock,
                                OperationKind::refund);
        });
    }

    // The files of `day` that no entry of its log names: each a finding of
    // `kind`, beside the log that should name it; those that are no regular
    // file, one that they cannot be read.
    void filesWithoutEntries(const FilesOfDays::Day& day, const std::vector<int32_t>& unnamed,
                             const std::vector<int32_t>& notRegular, const FilesOfDays& files, const std::string& what,
                             const std::string& log, const LogLayout& layout, Finding::Kind kind,
                             OperationKind operation) {
        for (const int32_t minute : notRegular) {
            find(Finding::Kind::unreadable, kNotRegular, {files.pathOf(atMoment(day.date, minute).receiptNumber())});
        }
        std::vector<Suspect> suspects;
        for (const int32_t minute : unnamed) {
            const std::string number = atMoment(day.date, minute).receiptNumber();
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
                 "An interrupted sale, refund or settlement is recorded; the next start of the terminal completes it.",
                 {kIntentPath});
        }
    }

    void readNewestStock() {
        const std::vector<Found> files = listRecords(kStockFileRecord);
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if (!inPeriod(it->at)) continue;
            // The terminal's own reader, so the page lists what it would load.
            StockList list;
            if (!it->regular || readStockFile(it->path, list) != StockFileStatus::read) {
                find(Finding::Kind::unreadable, it->regular ? readFailure(errno) : kNotRegular, {it->path});
                continue;
            }
            ++report_.filesRead;
            report_.stockFile = it->path;
            for (const Stock& s : items(list)) report_.stock.push_back({s.name, s.price, s.barcode, s.quantity});
            break;
        }
        std::set<std::string> listed;
        for (const StockRow& row : report_.stock) {
            if (!itemIndex_.contains(row.name) && listed.insert(row.name).second) report_.unsold.push_back(row.name);
        }
    }

    ReportOptions options_;
    std::optional<DateStamp> from_;  // the period's first and last days, when given
    std::optional<DateStamp> to_;
    Report report_;
    std::unordered_map<std::string, std::size_t> itemIndex_;
    FilesOfDays receipts_{kReceiptRecord};
    FilesOfDays refundFiles_{kRefundFileRecord};
    std::map<Finding::Kind, std::size_t> kept_;
    std::vector<IntentRecord> live_;              // the operations under way, as their intents name them
    std::set<std::string> liveFiles_;             // the files they replace
    std::map<std::string, int64_t> liveAppends_;  // the logs they append to (seen at the start): the length recorded
    bool interrupted_ = false;                    // an intent that no running program is carrying out
};

}  // namespace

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

std::string dateText(const DateStamp& at) {
    const StampTexts parts = at.texts();
    return parts.year + "-" + parts.month + "-" + parts.day;
}

Report buildReport(const ReportOptions& options) { return Builder(options).build(); }

}  // namespace pos
