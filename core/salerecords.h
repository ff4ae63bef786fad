// The receipt file and the daily sale log written at checkout, and the
// receipt read back for a refund: the receipt's layout lives here alone.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "fileio.h"
#include "intent.h"
#include "linereader.h"
#include "numbers.h"
#include "salelist.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {

// The receipt's bytes for the sale at day, hour and minute texts dd, hh, mm
// (put in as given) of the calendar's year and month.
std::string receiptContent(const SaleList& saleList, const std::string& dd, const std::string& hh,
                           const std::string& mm);

// The sale log entry's bytes for the same.
std::string saleLogEntry(const SaleList& saleList, const std::string& dd, const std::string& hh, const std::string& mm);

// The receipt (named by its receipt number) and the sale log (by its date
// stamp) of a sale at `at`.
std::string receiptPathAt(const CalendarReading& at);
std::string saleLogPathAt(const CalendarReading& at);

// The receipt's bytes and the sale log entry's bytes of a sale at `at`.
std::string receiptContent(const SaleList& saleList, const CalendarReading& at);
std::string saleLogEntry(const SaleList& saleList, const CalendarReading& at);

// A sale's two records as writes of one operation.
struct SaleWrites {
    Operation::Write receipt;  // replaces the receipt
    Operation::Write log;      // appends the entry to the day's sale log
};

// Stores the total computed from the lines, then plans the sale's receipt
// and sale log entry, stamped `at`, in `operation`. Every sale record is
// written this way: the checkout with the stock file in the same operation,
// createReceipt and setSalemanage one record each.
SaleWrites planSale(Operation& operation, SaleList& saleList, const CalendarReading& at);
SaleWrites planSale(Operation& operation, SaleList& saleList, const DateStamp& at);

// The moment a sale made now is stamped with. The simulated calendar's
// minute; under the real calendar the first second from now on that has no
// receipt yet, so no receipt is ever replaced (two sales in one second, a
// clock set back, the hour repeated at the end of summer time).
DateStamp saleStampNow();

// Carries out a planned record write; prints "file not opened!" when it
// fails. True once it is on disk.
bool writeRecord(Operation& operation, Operation::Write write);

// Writes the receipt of the receipt number (replacing it) and stores the
// total computed from the lines. Prints "file not opened!" on failure.
void createReceipt(SaleList& saleList);

// Appends the sale's entry to the sale log of the date stamp and stores the
// computed total. Prints "file not opened!" on failure.
void setSalemanage(SaleList& saleList);

// ==== The receipt read back ====

// One item row of a receipt, its tokens as read: the line
// "fruit, 0100, 2x, 200\r\n" gives "fruit", "0100", "2x" and "200\r\n".
struct ReceiptItem {
    std::string name;
    std::string unitPrice;
    std::string quantity;
    std::string lineTotal;  // still ends with the receipt line's CR LF

    // The quantity the refund puts back: the quantity token's atoi value
    // (0 without digits).
    int32_t restockQuantity() const;

    bool operator==(const ReceiptItem&) const = default;
};

// A receipt file split into tokens: one row per line, in file order. The
// accessors hand out a token's text as it was read, or the empty text where
// the receipt has no such token. Row 0 is the receipt-number line, rows 1 and
// 2 the date line and the section word, then the item rows, and the last row
// the total line.
struct ReceiptTable {
    std::vector<std::vector<std::string>> rows;
    // Lines too long to read (LineReader::kLongestLine), each an empty row.
    int64_t linesNotRead = 0;

    // The sale's year, month, day, hour and minute, from the receipt-number
    // line: "2017", "09", "27", "10", "30".
    const std::string& year() const;
    const std::string& month() const;
    const std::string& day() const;
    const std::string& hour() const;
    const std::string& minute() const;
    // The second, on a receipt of the real calendar ("…23.59.59."); the
    // empty text on one of a minute.
    const std::string& second() const;

    // The item rows of a receipt of `rowCount` rows: rows 3 to rowCount - 2,
    // in order. A row the table lacks gives an item of empty tokens.
    std::vector<ReceiptItem> items(int rowCount) const;
    std::vector<ReceiptItem> items() const;

    // The sale total of the total row, row rowCount - 1, without a line end.
    const std::string& total(int rowCount) const;
    const std::string& total() const;

    // The number of rows read.
    int rowCount() const;

    // Whether a refund may use the receipt: every line read, at least five
    // rows, a receipt-number line up to the minute, a total row with its
    // total, and a day, hour and minute of 1 to 9 decimal digits (they go
    // into paths).
    bool isWellFormed() const;

    // The same for a refund under the real calendar, which names the sale's
    // records after the receipt's own year and month too: those of 1 to 9
    // decimal digits as well.
    bool isWellFormedToTheSecond() const;
};

// A typed receipt number may name a receipt file only when it is 1 to 15
// decimal digits.
bool isReceiptNumber(std::string_view word);

// Reads the receipt at `path` line by line (CR LF kept) into `table`, one row
// per line, no line longer than LineReader reads; false when the file cannot
// be opened.
bool readReceipt(const std::string& path, ReceiptTable& table);

// ==== The logs read back ====
// The sale log and the refund log are read the same way, by the rules the
// settlement has always used: each line is a row, a row whose first token is
// the receipt word starts an entry (a marker row), the row after a marker is
// passed over, a row whose first token is the log's total word ends the
// entry with its second token as the entry's total, and any other row is an
// item line. Rows are numbered across both logs of a day, and the latest
// marker row carries over from the sale log into the refund log; before the
// first marker, rows 0 and 1 are passed over.
//
// Only whole entries count: a marker row, its item lines and its total line,
// the total line's "\n" included. Bytes that are not part of one (an entry
// cut before its total line, zeros a power cut left, lines outside any
// entry, a line too long to read) are never read as an entry. A total line
// that holds a zero byte ends no entry: the writer never puts one there,
// and kCutLineEnd (fileio.h) ends a cut line with one before a new entry.

// Which token holds what in one log's lines.
struct LogLayout {
    std::string_view totalWord;
    std::size_t priceToken;
    std::size_t quantityToken;
};

// The sale log's layout (the refund log's is in refundrecords.h).
inline constexpr LogLayout kSaleLogLayout{text::totalWord, 1, 2};

// The row count of a day's logs so far and its latest marker row.
struct LogRows {
    int64_t row = 0;
    int64_t latestMarker = 0;
};

// One row of a log, read as the rules above read it. The views point into
// the reader's block and hold until its next call.
struct LogLine {
    // unread: a line too long to read (LineReader::kLongestLine); it breaks
    // the entry it is in.
    enum class Kind { marker, passed, total, item, unread };
    Kind kind;
    int64_t row;
    std::string_view text;        // the whole line, its line end included
    std::string_view name;        // an item line's first token
    std::string_view priceToken;  // an item line's unit-price token
    int32_t quantity = 0;         // an item line's quantity (atoi value)
    int32_t amount = 0;           // a total line's amount (atoi value)
};

// Reads one log a block at a time: linear in its size, and never more of it
// in memory than a block or its longest line.
class LogReader {
public:
    // Opens the log at `path` (a regular file only); its rows are numbered
    // on from `rows`, which must outlive the reader.
    LogReader(const std::string& path, const LogLayout& layout, LogRows& rows);
    LogReader(const LogReader&) = delete;
    LogReader& operator=(const LogReader&) = delete;

    // False when the log could not be opened; it then reads as empty.
    bool isOpen() const { return open_; }

    // The lines too long to read so far, and the bytes taken from the log.
    int64_t linesNotRead() const { return linesNotRead_; }
    int64_t bytesRead() const { return reader_.bytesRead(); }

    // Reads the next block and hands each of its rows to `row`, in order;
    // false at the end of the log. Inline, with the classification: the
    // settlement reads every row of a long log this way.
    template <class Row>
    bool forNextBlock(Row&& row) {
        if (!open_ || !reader_.next(block_)) return false;
        for (const std::string_view line : block_) row(classify(line));
        return true;
    }

    // Replaces `lines` with the rows of the next block (at least one); false,
    // with `lines` empty, at the end of the log.
    bool next(std::vector<LogLine>& lines) {
        lines.clear();
        return forNextBlock([&lines](const LogLine& line) { lines.push_back(line); });
    }

private:
    LogLine classify(std::string_view text) {
        LogLine line{LogLine::Kind::passed, rows_.row++, text, {}, {}, 0, 0};
        if (text.empty()) {  // how LineReader gives a line too long to read
            line.kind = LogLine::Kind::unread;
            ++linesNotRead_;
            return line;
        }
        std::string_view rest = text;  // the tokens not yet taken, as far as they are needed
        const std::string_view first = nextToken(rest);
        if (first == text::receiptWord) {
            rows_.latestMarker = line.row;
            line.kind = LogLine::Kind::marker;
        } else if (line.row <= rows_.latestMarker + 1) {
            // the marker's section word, or rows 0 and 1 before any marker
        } else if (first == layout_.totalWord && text.back() == '\n' && text.find('\0') == std::string_view::npos) {
            line.kind = LogLine::Kind::total;
            line.amount = atoiValue(nextToken(rest));
        } else {
            // An item line (a total line not whole is one too, of an entry
            // that then never ends): its first three tokens (a braced list
            // is evaluated in order).
            const std::string_view head[] = {first, nextToken(rest), nextToken(rest)};
            line.kind = LogLine::Kind::item;
            line.name = first;
            line.priceToken = head[layout_.priceToken];
            line.quantity = atoiValue(head[layout_.quantityToken]);
        }
        return line;
    }

    RecordFile file_;
    bool open_;
    LineReader reader_;
    LogLayout layout_;
    LogRows& rows_;
    std::vector<std::string_view> block_;
    int64_t linesNotRead_ = 0;
};

// A whole entry of a log: its marker row and the lines after it, up to and
// including its total line, copied out of the reader's block.
struct LogEntry {
    int64_t row = 0;     // the marker row's number
    std::string marker;  // the marker line, its line end included
    std::string body;    // every line after the marker, as read
    int32_t total = 0;   // the total line's amount
};

class LogEntries {
public:
    // As LogReader; `onBlock`, when given, sees each block of rows as read,
    // for a tally of the log's lines beside its entries.
    LogEntries(const std::string& path, const LogLayout& layout, LogRows& rows,
               std::function<void(const std::vector<LogLine>&)> onBlock = nullptr);

    bool isOpen() const { return reader_.isOpen(); }

    // The next whole entry into `entry`; false at the end of the log.
    bool next(LogEntry& entry);

    // The whole entries' totals so far, as the settlement adds them up.
    int64_t totalOfTotals() const { return totals_; }
    // Rows of lines that belong to no entry, and the marker rows of entries
    // that a later marker or a line too long to read cut off, so far (the
    // first few are kept).
    int64_t strayLines() const { return stray_; }
    const std::vector<int64_t>& strayRows() const { return strayRows_; }
    int64_t cutEntries() const { return cut_; }
    // Whether the log ended inside an entry (no total line yet, or a total
    // line still without its line end), and that entry's marker row.
    bool endedInsideAnEntry() const { return endedInside_; }
    int64_t unfinishedRow() const { return open_.row; }
    // As LogReader.
    int64_t linesNotRead() const { return reader_.linesNotRead(); }
    int64_t bytesRead() const { return reader_.bytesRead(); }

private:
    void stray(int64_t row);

    LogReader reader_;
    LogLayout layout_;
    std::function<void(const std::vector<LogLine>&)> onBlock_;
    std::vector<LogLine> block_;
    std::size_t at_ = 0;
    LogEntry open_;
    bool inEntry_ = false;
    bool ended_ = false;
    int64_t totals_ = 0;
    int64_t stray_ = 0;
    int64_t cut_ = 0;
    bool endedInside_ = false;
    std::vector<int64_t> strayRows_;
};

// The receipt number (YYYYMMDDhhmm, the day as wide as it is, or
// YYYYMMDDhhmmss for an entry of the real calendar) a log entry's marker
// line names, or "" when it names none.
std::string receiptNumberOf(std::string_view marker);

// ==== A sale's two records compared ====

// A sale as one of its records tells it, whatever the layout of the bytes
// (CR LF or LF alone at the line ends, the receipt's ", " or the log's ",\t"
// between fields): the receipt number its first line names, the tokens of
// each item line (name, unit price, quantity, amount) and of the total line,
// each without the white space around it. The receipt and the sale-log entry
// written for one sale read back as equal ones.
struct RecordedSale {
    std::string number;  // "" when the first line names no receipt number
    std::vector<std::vector<std::string>> items;
    std::vector<std::string> total;

    bool operator==(const RecordedSale&) const = default;
};

// The sale of a receipt read by readReceipt.
RecordedSale saleOfReceipt(const ReceiptTable& table);

// The sale of a whole sale-log entry read by LogEntries.
RecordedSale saleOfEntry(const LogEntry& entry);

}  // namespace pos
