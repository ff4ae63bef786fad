// The shop's sales over a period, gathered from its record files alone: the
// figures of the sales report page (reportpage.h draws them). Reading changes
// no record and takes no lock, so it runs beside a working terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

struct ReportOptions {
    std::string from;  // the first day's date stamp (readDateStamp); empty for the earliest
    std::string to;    // the last day's; empty for the latest
    int32_t low = 10;  // stock at or below this is low
};

// Whether the working folder is a shop folder: it holds at least one of the
// eight record folders.
bool isShopFolder();

// How the day's last settlement report compares with its logs now.
enum class Settled {
    agrees,   // the last report is what a settlement would write now
    differs,  // sales or refunds were logged after the last settlement
    never,    // no settlement report of the day
};

// One day that has a sale log or a refund log. Revenue and refunded amount
// are the settlement's sums of the logs' total lines; refunds count under the
// day of the sale they refund, as the refund logs do.
struct DayFigures {
    std::string date;        // the date stamp: "20170927", "201709100"
    bool saleLog = false;    // the day has a sale log that could be read
    bool refundLog = false;  // and a refund log
    int64_t sales = 0;       // whole sale-log entries
    int64_t itemsSold = 0;   // the settlement's summed quantities
    int64_t revenue = 0;
    int64_t refunds = 0;  // whole refund-log blocks
    int64_t refunded = 0;
    std::array<int64_t, 24> salesPerHour{};  // by the hour of each entry (either calendar's)
    Settled settled = Settled::never;

    int64_t net() const { return revenue - refunded; }
};

// One item name over the period: its summed quantity and amount (each
// day's quantity times that day's first price, as the settlement reckons).
struct ItemFigures {
    std::string name;  // the record's bytes (CP949)
    int64_t quantity = 0;
    int64_t amount = 0;
};

// One entry of a stock file.
struct StockRow {
    std::string name;
    int32_t price = 0;
    std::string barcode;
    int32_t quantity = 0;
};

// One finding of the records check: what is wrong and the files it concerns.
struct Finding {
    enum class Kind {
        missingReceipt,       // a sale-log entry whose receipt file is missing
        replacedReceipt,      // a later sale of the same minute replaced the receipt
        differentReceipt,     // the receipt file holds another sale
        receiptWithoutEntry,  // a receipt file with no sale-log entry of its number
        refundWithoutBlock,   // a refund file with no refund-log block
        blockWithoutRefund,   // a refund-log block with no refund file
        refundOfMissingSale,  // a refund of a receipt that is not there
        intent,               // an interrupted operation the next start completes
        unreadable,           // a record file that could not be read
        strayLines,           // log lines that are not part of an entry
        unfinishedEntry,      // a log ends in an entry that no running operation finishes
    };
    Kind kind;
    std::string text;  // plain text; names in it are the records' bytes
    std::vector<std::string> files;
};

struct Report {
    std::string from;  // the period's date stamps as asked, or as found when not asked
    std::string to;
    int32_t low = 10;
    std::vector<DayFigures> days;     // in date order (day 100 after day 99)
    std::vector<ItemFigures> items;   // every name sold, in first-seen order
    std::vector<std::string> unsold;  // stock names with no sale in the period
    std::string stockFile;            // the newest stock file of the period, or ""
    std::vector<StockRow> stock;      // its entries, in file order
    std::vector<Finding> findings;
    // What was read.
    int64_t filesRead = 0;
    int64_t saleEntries = 0;
    int64_t refundBlocks = 0;
    int64_t entriesBeingWritten = 0;  // last entries without a total, left out
    std::vector<std::string> logsBeingWritten;
    int64_t linesNotRead = 0;  // lines too long to read (LineReader::kLongestLine)
    std::vector<std::string> filesWithLinesNotRead;

    int64_t revenue() const;
    int64_t refunded() const;
};

// Reads the shop in the working folder over the period of `options`.
Report buildReport(const ReportOptions& options);

// The receipt file's bytes that the sale-log entry with `marker` and `body`
// (LogEntry) was written with, or "" when the entry is not in the writer's
// layout.
std::string receiptOfEntry(std::string_view marker, std::string_view body);

// The receipt number (YYYYMMDDhhmm, the day as wide as it is, or
// YYYYMMDDhhmmss for an entry of the real calendar) a log entry's marker
// line names, or "" when it names none.
std::string receiptNumberOf(std::string_view marker);

}  // namespace pos
