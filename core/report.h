// The shop's sales over a period, gathered from its record files alone: the
// figures of the sales report page (reportpage.h draws them). Reading changes
// no record and takes no lock, so it runs beside a working terminal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "datestamp.h"
#include "intent.h"

namespace pos {

// A sum of the records' numbers: a quantity times a price is past 64 bits
// when both are near the 32-bit limit, and the settlement writes such a line
// in full; 128 bits hold the sum of any shop's logs.
__extension__ using Sum = __int128;

struct ReportOptions {
    std::string from;  // the first day's date stamp (readDateStamp); empty for the earliest
    std::string to;    // the last day's; empty for the latest
    int32_t low = 10;  // stock at or below this is low
    // For tests: called once a day's logs are read, before the files they
    // name are looked at, where a terminal at work could write meanwhile.
    std::function<void(const std::string& date)> afterDayRead = nullptr;
};

// Whether the working folder is a shop folder: it holds at least one of its
// record folders (records.h).
bool isShopFolder();

// How the day's last settlement report compares with its logs now.
enum class Settled {
    agrees,      // the last report is what a settlement would write now
    differs,     // sales or refunds were logged after the last settlement
    never,       // no settlement report of the day
    unreadable,  // a settlement file that is there but could not be read (a finding)
    unknown,     // a log of the day is there but could not be read: nothing to compare with
};

// One day that has a sale log or a refund log. Revenue and refunded amount
// are the settlement's sums of the logs' total lines; refunds count under the
// day of the sale they refund, as the refund logs do.
struct DayFigures {
    std::string date;        // the date stamp: "20170927", "201709100"
    bool saleLog = false;    // the day has a sale log that could be read
    bool refundLog = false;  // and a refund log
    int64_t sales = 0;       // whole sale-log entries
    Sum itemsSold = 0;       // the settlement's summed quantities
    Sum revenue = 0;
    int64_t refunds = 0;  // whole refund-log blocks
    Sum refunded = 0;
    std::array<int64_t, 24> salesPerHour{};  // by the hour of each entry (either calendar's)
    Settled settled = Settled::never;

    Sum net() const { return revenue - refunded; }
};

// One item name over the period: its summed quantity and amount (each
// day's quantity times that day's first price, as the settlement reckons).
struct ItemFigures {
    std::string name;  // the record's bytes (CP949)
    Sum quantity = 0;
    Sum amount = 0;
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
        intent,               // an interrupted operation the next start completes (no program holds the shop)
        unreadable,           // a record file that could not be read
        strayLines,           // log lines that are not part of an entry
        unfinishedEntry,      // a log ends in an entry that no running operation finishes
    };
    Kind kind;
    std::string text;  // plain text; names in it are the records' bytes
    std::vector<std::string> files;
};

// How many findings of each kind a report keeps: the page shows as many and
// counts the rest, so a long period of one fault costs no more memory.
inline constexpr std::size_t kFindingsKept = 20;

// An operation that a running terminal was carrying out while the report was
// read: its records are left out of the check.
struct RecordedMeanwhile {
    OperationKind kind;
    std::string file;  // its receipt, refund file or settlement file
};

struct Report {
    std::string from;  // the period's date stamps as asked, or as found when not asked
    std::string to;
    int32_t low = 10;
    std::vector<DayFigures> days;                      // in date order (day 100 after day 99)
    std::vector<ItemFigures> items;                    // every name sold, in first-seen order
    std::vector<std::string> unsold;                   // stock names with no sale in the period
    std::string stockFile;                             // the newest stock file of the period, or ""
    std::vector<StockRow> stock;                       // its entries, in file order
    std::vector<Finding> findings;                     // in the order found, at most kFindingsKept of a kind
    std::map<Finding::Kind, int64_t> findingsNotKept;  // how many more of a kind there were
    std::vector<RecordedMeanwhile> recordedMeanwhile;
    // What was read.
    int64_t filesRead = 0;
    int64_t saleEntries = 0;
    int64_t refundBlocks = 0;
    int64_t entriesBeingWritten = 0;  // last entries without a total, left out
    std::vector<std::string> logsBeingWritten;
    int64_t linesNotRead = 0;  // lines too long to read (LineReader::kLongestLine)
    std::vector<std::string> filesWithLinesNotRead;

    Sum revenue() const;
    Sum refunded() const;
};

// Reads the shop in the working folder over the period of `options`.
Report buildReport(const ReportOptions& options);

// The form of every date on the page and in the findings: "2017-09-27"
// ("2017-09-100" from day 100 on).
std::string dateText(const DateStamp& at);

}  // namespace pos
