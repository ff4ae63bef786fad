#include "report.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <unordered_map>

#include "datestamp.h"
#include "FileManager.h"
#include "fileio.h"
#include "intent.h"
#include "linereader.h"
#include "numbers.h"
#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "settlement.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNotRegular = "It is not a regular file, so it was not read.";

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

// The files of `folder` named prefix + a stamp that `read` reads + suffix,
// in stamp order (by the day's number: day 100 after day 99); other names
// (temporaries among them) are passed over.
std::vector<Found> listRecords(const char* folder, std::string_view prefix, StampReader read, std::string_view suffix) {
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        const std::string stamp = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::optional<DateStamp> at = read(stamp);
        if (!at) continue;
        std::error_code kind;
        found.push_back({*at, stamp, std::string(folder) + "/" + name, it->is_regular_file(kind)});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.at < b.at; });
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

// "2017.09.27 00:10" for a receipt number ("2025.01.31 23:59:59" for one to
// the second).
std::string whenOf(const std::string& number) {
    const std::optional<DateStamp> at = readReceiptNumber(number);
    if (!at) return number;
    const StampTexts parts = at->texts();
    return parts.dottedDate() + " " + parts.hour + ":" + parts.minute + (parts.second.empty() ? "" : ":" + parts.second);
}

// The sale-log entries of one day that share a receipt number.
struct ReceiptUse {
    int64_t entries = 0;
    std::vector<int64_t> rows;  // their marker rows
    std::string lastMarker;
    std::string lastBody;
};

class Builder {
public:
    explicit Builder(const ReportOptions& options)
        : from_(readDateStamp(options.from)), to_(readDateStamp(options.to)) {
        report_.low = options.low;
    }

    Report build() {
        std::map<DateStamp, std::pair<const Found*, const Found*>> days;
        const std::vector<Found> saleLogs = listRecords(kSaleLogFolder, "", readDateStamp, "_sale_management.txt");
        const std::vector<Found> refundLogs =
            listRecords(kRefundLogFolder, "", readDateStamp, "_refund_management.txt");
        for (const Found& f : saleLogs) {
            if (inPeriod(f.at)) days[f.at].first = &f;
        }
        for (const Found& f : refundLogs) {
            if (inPeriod(f.at)) days[f.at].second = &f;
        }
        for (const auto& [date, logs] : days) readDay(date.date(), logs.first, logs.second);
        report_.from = from_ ? from_->date() : days.empty() ? "" : days.begin()->first.date();
        report_.to = to_ ? to_->date() : days.empty() ? "" : days.rbegin()->first.date();
        checkReceiptFiles();
        checkRefundFiles();
        checkIntent();
        readNewestStock();
        return std::move(report_);
    }

private:
    // Whether the day of `at` is one of the period's.
    bool inPeriod(const DateStamp& at) const {
        const DateStamp date = at.dayStamp();
        return (!from_ || date >= *from_) && (!to_ || date <= *to_);
    }

    void find(Finding::Kind kind, std::string text, std::vector<std::string> files) {
        report_.findings.push_back({kind, std::move(text), std::move(files)});
    }

    // Reports a log that is there but cannot be read; true when it can.
    bool readable(const Found* log) {
        if (log == nullptr) return false;
        RecordFile probe;
        if (log->regular && openRecord(log->path, probe)) return true;
        find(Finding::Kind::unreadable, log->regular ? "The file could not be read." : kNotRegular, {log->path});
        return false;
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
    void afterLog(const LogEntries& log, const std::string& path, std::string_view what) {
        if (log.strayLines() > 0) {
            find(Finding::Kind::strayLines,
                 "Lines that are not part of a whole entry (" + rowsText(log.strayRows(), log.strayLines()) +
                     " of the day's logs, counted across both) were not read as sales or refunds.",
                 {path});
        }
        if (log.endedInsideAnEntry()) {
            ++report_.entriesBeingWritten;
            report_.logsBeingWritten.push_back(path);
            std::error_code ec;
            const bool underWay = fs::exists(fs::symlink_status(kIntentPath, ec)) ||
                                  lengthOf(path) != std::optional<int64_t>(log.bytesRead());
            if (!underWay) {
                find(Finding::Kind::unfinishedEntry,
                     "The log ends in " + std::string(what) + " cut before its total line (" +
                         rowsText({log.unfinishedRow()}, 1) +
                         " of the day's logs): it was not read, and its bytes are left in the log as they are.",
                     {path});
            }
        }
        linesNotRead(log.linesNotRead(), path);
    }

    void readDay(const std::string& date, const Found* saleLog, const Found* refundLog) {
        DayFigures d;
        d.date = date;
        LogRows rows;
        SettlementTally tally;
        std::unordered_map<std::string, ReceiptUse> receipts;
        std::vector<std::string> numbers;  // in first-seen order
        if (readable(saleLog)) {
            LogEntries log(saleLog->path, kSaleLogLayout, rows,
                           [&tally](const std::vector<LogLine>& lines) { tally.addSales(lines); });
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
            afterLog(log, saleLog->path, "a sale-log entry");
        }
        std::vector<std::string> refunded;
        if (readable(refundLog)) {
            LogEntries log(refundLog->path, kRefundLogLayout, rows,
                           [&tally](const std::vector<LogLine>& lines) { tally.addRefunds(lines); });
            d.refundLog = true;
            ++report_.filesRead;
            LogEntry entry;
            while (log.next(entry)) {
                ++d.refunds;
                const std::string number = receiptNumberOf(entry.marker);
                if (!number.empty() && refundNumbers_.insert(number).second) refunded.push_back(number);
            }
            d.refunded = log.totalOfTotals();
            afterLog(log, refundLog->path, "a refund-log block");
        }
        report_.saleEntries += d.sales;
        report_.refundBlocks += d.refunds;
        for (const SettledItem& item : tally.sold()) {
            const int64_t quantity = item.quantity;
            d.itemsSold += quantity;
            auto [at, added] = itemIndex_.try_emplace(item.name, report_.items.size());
            if (added) report_.items.push_back({item.name, 0, 0});
            ItemFigures& figures = report_.items[at->second];
            figures.quantity += quantity;
            figures.amount += quantity * item.price;
        }
        compareSettlement(d, tally);
        checkReceipts(saleLog, receipts, numbers);
        checkRefunds(refundLog, refunded);
        report_.days.push_back(std::move(d));
    }

    // The day's last settlement report (from the last line that starts with
    // the date label to the end of the file) against the one a settlement
    // would write now, compared line by line as the file is read, so that
    // no more of it is in memory than the longest line.
    void compareSettlement(DayFigures& d, const SettlementTally& tally) {
        const std::string path = settlementPathOf(d.date);
        RecordFile file;
        if (!openRecord(path, file)) return;
        ++report_.filesRead;
        const std::optional<DateStamp> date = readDateStamp(d.date);
        if (!date) return;
        const StampTexts stamp = date->texts();
        const std::string now = tally.report(stamp.year, stamp.month, stamp.day, d.saleLog, d.refundLog);
        LineReader reader(*file.rdbuf());
        std::vector<std::string_view> lines;
        bool found = false;
        bool same = false;
        std::size_t matched = 0;  // the bytes of `now` the last report has matched so far
        int64_t notRead = 0;
        while (reader.next(lines)) {
            for (const std::string_view line : lines) {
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
            }
        }
        linesNotRead(notRead, path);
        if (found) d.settled = same && matched == now.size() ? Settled::agrees : Settled::differs;
    }

    void checkReceipts(const Found* saleLog, std::unordered_map<std::string, ReceiptUse>& receipts,
                       const std::vector<std::string>& numbers) {
        for (const std::string& number : numbers) {
            saleNumbers_.insert(number);
            const ReceiptUse& use = receipts[number];
            const std::string path = receiptPathOf(number);
            const std::string entries =
                use.entries == 1
                    ? "The sale-log entry of " + whenOf(number) + " (" + rowsText(use.rows, use.entries) + ")"
                    : "The " + std::to_string(use.entries) + " sale-log entries of " + whenOf(number) + " (" +
                          rowsText(use.rows, use.entries) + ")";
            std::string receipt;
            if (!readWhole(path, receipt)) {
                find(Finding::Kind::missingReceipt, entries + " have no receipt file: " + path + " is missing.",
                     {saleLog->path, path});
                continue;
            }
            ++report_.filesRead;
            const bool isLast = receipt == receiptOfEntry(use.lastMarker, use.lastBody);
            if (isLast && use.entries > 1) {
                find(Finding::Kind::replacedReceipt,
                     entries + " share one receipt number, " + number +
                         ": receipts are numbered by the minute, so each later sale of that minute replaced the "
                         "receipt of the one before, and " +
                         path + " now holds only the last of them.",
                     {saleLog->path, path});
            } else if (!isLast) {
                find(Finding::Kind::differentReceipt,
                     path + " holds a different sale from the " +
                         (use.entries == 1 ? std::string("sale-log entry") : std::string("last sale-log entry")) +
                         " of " + whenOf(number) + ".",
                     {saleLog->path, path});
            }
        }
    }

    void checkRefunds(const Found* refundLog, const std::vector<std::string>& numbers) {
        for (const std::string& number : numbers) {
            const std::string refundFile = refundFilePathOf(number);
            RecordFile probe;
            if (!openRecord(refundFile, probe)) {
                find(Finding::Kind::blockWithoutRefund,
                     "The refund-log block of the sale of " + whenOf(number) + " has no refund file: " + refundFile +
                         " is missing.",
                     {refundLog->path, refundFile});
            }
            const std::string receipt = receiptPathOf(number);
            RecordFile receiptProbe;
            if (!openRecord(receipt, receiptProbe)) {
                find(Finding::Kind::refundOfMissingSale,
                     "The refund-log block refunds the sale of " + whenOf(number) + ", whose receipt " + receipt +
                         " is not there.",
                     {refundLog->path, receipt});
            }
        }
    }

    // The files of `folder` named prefix + a receipt number of the period
    // that no log entry of `logged` names: each a finding of `kind`, beside
    // the log (`logOf` the day's stamp) that should name it.
    void checkAgainstLogs(const char* folder, std::string_view prefix, const std::set<std::string>& logged,
                          Finding::Kind kind, const std::string& what, std::string (*logOf)(const std::string&)) {
        for (const Found& f : listRecords(folder, prefix, readReceiptNumber, ".txt")) {
            if (!inPeriod(f.at)) continue;
            if (!f.regular) {
                find(Finding::Kind::unreadable, kNotRegular, {f.path});
            } else if (!logged.contains(f.stamp)) {
                find(kind, "The " + what + " of " + whenOf(f.stamp) + " has no entry of its number in the log.",
                     {f.path, logOf(f.at.date())});
            }
        }
    }

    void checkReceiptFiles() {
        checkAgainstLogs(kSaleFolder, "sale_", saleNumbers_, Finding::Kind::receiptWithoutEntry, "receipt",
                         saleLogPathOf);
    }

    void checkRefundFiles() {
        checkAgainstLogs(kRefundFolder, "refund_", refundNumbers_, Finding::Kind::refundWithoutBlock,
                         "refund file of the sale", refundLogPathOf);
    }

    void checkIntent() {
        std::error_code ec;
        if (fs::exists(fs::symlink_status(kIntentPath, ec))) {
            find(Finding::Kind::intent,
                 "An interrupted sale, refund or settlement is recorded; the next start of the terminal completes it.",
                 {kIntentPath});
        }
    }

    void readNewestStock() {
        const std::vector<Found> files = listRecords(kStockFolder, "", readDateStamp, "_product.txt");
        for (auto it = files.rbegin(); it != files.rend(); ++it) {
            if (!inPeriod(it->at)) continue;
            // The terminal's own reader, so the page lists what it would load.
            StockList list;
            if (!it->regular || readStockFile(it->path, list) != StockFileStatus::read) {
                find(Finding::Kind::unreadable, it->regular ? "The file could not be read." : kNotRegular, {it->path});
                continue;
            }
            ++report_.filesRead;
            report_.stockFile = it->path;
            for (const Stock* s = list.header.next; s != &list.tailer; s = s->next) {
                report_.stock.push_back({s->name, s->price, s->barcode, s->quantity});
            }
            break;
        }
        std::set<std::string> listed;
        for (const StockRow& row : report_.stock) {
            if (!itemIndex_.contains(row.name) && listed.insert(row.name).second) report_.unsold.push_back(row.name);
        }
    }

    std::optional<DateStamp> from_;  // the period's first and last days, when given
    std::optional<DateStamp> to_;
    Report report_;
    std::unordered_map<std::string, std::size_t> itemIndex_;
    std::set<std::string> saleNumbers_;
    std::set<std::string> refundNumbers_;
};

}  // namespace

bool isShopFolder() {
    for (const char* folder : kShopFolders) {
        std::error_code ec;
        if (fs::is_directory(folder, ec)) return true;
    }
    return false;
}

int64_t Report::revenue() const {
    int64_t sum = 0;
    for (const DayFigures& d : days) sum += d.revenue;
    return sum;
}

int64_t Report::refunded() const {
    int64_t sum = 0;
    for (const DayFigures& d : days) sum += d.refunded;
    return sum;
}

std::string receiptNumberOf(std::string_view marker) {
    std::string_view rest = marker;
    nextToken(rest);
    nextToken(rest);
    StampTexts parts;
    for (std::string* part : {&parts.year, &parts.month, &parts.day, &parts.hour, &parts.minute, &parts.second}) {
        std::string_view token = nextToken(rest);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.remove_suffix(1);
        part->assign(token);
    }
    // A second after the minute: an entry of the real calendar. Anything
    // else there was never read as part of the number.
    if (!std::all_of(parts.second.begin(), parts.second.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        parts.second.clear();
    }
    return readStampTexts(parts) ? parts.receiptNumber() : "";
}

std::string receiptOfEntry(std::string_view marker, std::string_view body) {
    if (!marker.ends_with("\r\n") || !body.ends_with("\r\n")) return "";
    const std::optional<DateStamp> at = readReceiptNumber(receiptNumberOf(marker));
    if (!at) return "";
    std::string receipt(marker.substr(0, marker.size() - 2));
    receipt += ".\r\n";
    receipt += text::dateLabel;
    receipt += at->texts().dottedDate() + ".\r\n";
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
