/*
 * Turns a sale into two text records, a receipt file and an entry in the day's log, and parses
 * both back. On the way out, planSale renders both from one stamp into an Operation, and
 * writeRecord carries a planned write out. On the way back, readReceipt fills a table of tokens
 * addressed by fixed row and token positions, while LogEntries assembles whole entries from the
 * classified rows of LogReader. Both forms can then be reduced to a RecordedSale and compared.
 * Writer and reader share one layout, so a change to the rendered lines must be matched in the
 * positions used for reading.
 */
#include "salerecords.h"

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "numbers.h"
#include "recorddays.h"
#include "records.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {
namespace {

// "영수증 번호 : YYYY.MM.DD.hh.mm" (".ss" after it under the real calendar)
// without a line end.
std::string receiptNumberLine(const StampTexts& at) { return std::string(text::receiptNumberLabel) + at.dottedTime(); }

// The item lines and the total line; `separator` goes between fields and the
// total line ends with `totalEnd`. The sum is returned through `sum`.
std::string itemsAndTotal(const SaleList& sale, std::string_view separator, std::string_view totalEnd, int64_t& sum) {
    std::string body(text::soldSection);
    sum = 0;
    for (const Product& p : items(sale.pl)) {
        // Multiplied in 64 bits, as 100000 x 30000 is 3,000,000,000 and already past the 32-bit
        // limit.
        const int64_t amount = int64_t{p.price} * p.quantity;
        sum += amount;
        body += p.name;
        body += separator;
        body += std::to_string(p.price);
        body += separator;
        body += std::to_string(p.quantity);
        body += separator;
        body += std::to_string(amount);
        body += "\r\n";
    }
    body += text::totalLabel;
    body += std::to_string(sum);
    body += totalEnd;
    return body;
}

// Three rows come before the items: number, date and section word. The total ends the file without
// a line end, so it is the last row when read back.
std::string receiptBytes(const SaleList& saleList, const StampTexts& at) {
    int64_t sum = 0;
    return receiptNumberLine(at) + ".\r\n" + std::string(text::dateLabel) + at.dottedDate() + ".\r\n" +
           itemsAndTotal(saleList, ", ", "", sum);
}

// Unlike the receipt, an entry has no date line and no full stop after its number. It must end
// with CR LF, because the next entry is appended right behind it and a total line without "\n"
// does not complete an entry.
std::string logEntryBytes(const SaleList& saleList, const StampTexts& at) {
    int64_t sum = 0;
    return receiptNumberLine(at) + "\r\n" + itemsAndTotal(saleList, ",\t", "\r\n", sum);
}

// The day, hour and minute texts in the calendar's year and month.
StampTexts textsOf(const std::string& dd, const std::string& hh, const std::string& mm) {
    return {makeY(), makeM(), dd, hh, mm};
}

}  // namespace

std::string receiptContent(const SaleList& saleList, const std::string& dd, const std::string& hh,
                           const std::string& mm) {
    return receiptBytes(saleList, textsOf(dd, hh, mm));
}

std::string saleLogEntry(const SaleList& saleList, const std::string& dd, const std::string& hh,
                         const std::string& mm) {
    return logEntryBytes(saleList, textsOf(dd, hh, mm));
}

std::string receiptPathAt(const CalendarReading& at) { return receiptPathOf(stampAt(at).receiptNumber()); }

std::string saleLogPathAt(const CalendarReading& at) { return saleLogPathOf(stampAt(at).date()); }

std::string receiptContent(const SaleList& saleList, const CalendarReading& at) {
    return receiptBytes(saleList, stampAt(at).texts());
}

std::string saleLogEntry(const SaleList& saleList, const CalendarReading& at) {
    return logEntryBytes(saleList, stampAt(at).texts());
}

SaleWrites planSale(Operation& operation, SaleList& saleList, const CalendarReading& at) {
    return planSale(operation, saleList, stampAt(at));
}

SaleWrites planSale(Operation& operation, SaleList& saleList, const DateStamp& stamp) {
    // Stored while planning, so the sale holds its total before any record is written and keeps it
    // if a write fails.
    saleList.total = clampToInt32(sumOfLines(saleList.pl));
    const Operation::Write receipt =
        operation.replace(receiptPathOf(stamp.receiptNumber()), receiptBytes(saleList, stamp.texts()));
    const Operation::Write log = operation.append(saleLogPathOf(stamp.date()), logEntryBytes(saleList, stamp.texts()));
    return {receipt, log};
}

DateStamp saleStampNow() {
    if (!onRealTime()) return stampAt(readCalendar());
    // Counted on the instant, not the local time: an hour repeated at the
    // end of summer time goes on to the seconds after the last receipt of it.
    for (std::time_t t = realTimeNow();; ++t) {
        const DateStamp at = localStamp(t);
        if (!recordExists(receiptPathOf(at.receiptNumber()))) return at;
    }
}

// A failure is shown and reported here, with path and cause looked up in the operation, so callers
// need only the result to decide whether to go on.
bool writeRecord(Operation& operation, Operation::Write write) {
    const bool written = operation.carryOut(write);
    if (!written) {
        say(text::fileNotOpened);
        reportFileError(operation.pathOf(write), operation.failureOf(write));
    }
    return written;
}

namespace {

// One of the sale's two records, written alone through the checkout's steps.
void writeAlone(SaleList& saleList, Operation::Write SaleWrites::*record) {
    // planSale always plans both records, so the unwanted one is dropped before begin() and only
    // the chosen one is carried out.
    Operation sale(OperationKind::sale);
    const SaleWrites records = planSale(sale, saleList, saleStampNow());
    sale.drop(record == &SaleWrites::receipt ? records.log : records.receipt);
    sale.begin();
    writeRecord(sale, records.*record);
}

}  // namespace

void createReceipt(SaleList& saleList) { writeAlone(saleList, &SaleWrites::receipt); }

void setSalemanage(SaleList& saleList) { writeAlone(saleList, &SaleWrites::log); }

// ==== The receipt read back ====

namespace {

// Where the receipt writer above puts what: the rows before the item rows,
// and the tokens of the receipt-number line, an item line and the total line.
constexpr int kFirstItemRow = 3;
// Tokens 0 and 1 belong to the label; receiptNumberOf skips the same two in a log's marker line.
constexpr std::size_t kYearToken = 2;
constexpr std::size_t kMonthToken = 3;
constexpr std::size_t kDayToken = 4;
constexpr std::size_t kHourToken = 5;
constexpr std::size_t kMinuteToken = 6;
constexpr std::size_t kSecondToken = 7;
constexpr std::size_t kNameToken = 0;
constexpr std::size_t kUnitPriceToken = 1;
constexpr std::size_t kQuantityToken = 2;
constexpr std::size_t kLineTotalToken = 3;
constexpr std::size_t kTotalToken = 1;

// Token `token` of row `row`, or the empty text when the receipt has none.
const std::string& cell(const ReceiptTable& table, int row, std::size_t token) {
    // Static because a reference to it is returned and has to outlive the call.
    static const std::string empty;
    if (row < 0 || static_cast<std::size_t>(row) >= table.rows.size()) return empty;
    const std::vector<std::string>& tokens = table.rows[static_cast<std::size_t>(row)];
    return token < tokens.size() ? tokens[token] : empty;
}

bool isDigitsUpTo(std::string_view word, std::size_t maxLength) { return word.size() <= maxLength && isDigits(word); }

}  // namespace

// A quantity token "2x" puts back 2.
int32_t ReceiptItem::restockQuantity() const { return atoiValue(quantity); }

const std::string& ReceiptTable::year() const { return cell(*this, 0, kYearToken); }
const std::string& ReceiptTable::month() const { return cell(*this, 0, kMonthToken); }
const std::string& ReceiptTable::day() const { return cell(*this, 0, kDayToken); }
const std::string& ReceiptTable::hour() const { return cell(*this, 0, kHourToken); }
const std::string& ReceiptTable::minute() const { return cell(*this, 0, kMinuteToken); }
const std::string& ReceiptTable::second() const {
    static const std::string none;
    // A receipt of a minute has its line end there.
    const std::string& token = cell(*this, 0, kSecondToken);
    // On a receipt of a minute this token is the bare line end, which fails the digit test; so
    // does one longer than two characters.
    return isDigitsUpTo(token, 2) ? token : none;
}

// With a count of 6, rows 3 and 4 are items and row 5 is the total. The count may exceed the rows
// read, since cell() checks the range.
std::vector<ReceiptItem> ReceiptTable::items(int count) const {
    std::vector<ReceiptItem> found;
    for (int r = kFirstItemRow; r <= count - 2; ++r) {
        found.push_back({cell(*this, r, kNameToken), cell(*this, r, kUnitPriceToken), cell(*this, r, kQuantityToken),
                         cell(*this, r, kLineTotalToken)});
    }
    return found;
}

std::vector<ReceiptItem> ReceiptTable::items() const { return items(rowCount()); }

// A count of 0 asks for row -1, which cell() answers with the empty text.
const std::string& ReceiptTable::total(int count) const { return cell(*this, count - 1, kTotalToken); }

const std::string& ReceiptTable::total() const { return total(rowCount()); }

int ReceiptTable::rowCount() const { return static_cast<int>(rows.size()); }

bool ReceiptTable::isWellFormed() const {
    // Five rows are the three fixed ones, one item and the total. This test has to come first, as
    // front() and back() below need a table that is not empty.
    if (linesNotRead > 0 || rows.size() < 5) return false;
    // Positions count from 0, so the first row needs at least seven tokens and the last at least
    // two.
    if (rows.front().size() <= kMinuteToken || rows.back().size() <= kTotalToken) return false;
    return isDigitsUpTo(day(), 9) && isDigitsUpTo(hour(), 9) && isDigitsUpTo(minute(), 9);
}

// The second needs no test of its own, because second() already gives the empty text for anything
// but a short run of digits.
bool ReceiptTable::isWellFormedToTheSecond() const {
    return isWellFormed() && isDigitsUpTo(year(), 9) && isDigitsUpTo(month(), 9);
}

// A number to the second, YYYYMMDDhhmmss, has 14 digits and so fits the limit.
bool isReceiptNumber(std::string_view word) { return isDigitsUpTo(word, 15); }

// Rows are added to what the table already holds, so pass an empty one.
bool readReceipt(const std::string& path, ReceiptTable& table) {
    RecordFile file;
    if (!openRecord(path, file)) return false;
    LineReader reader(*file.rdbuf());
    std::vector<std::string_view> lines;
    while (reader.next(lines)) {
        for (const std::string_view line : lines) {
            // An empty view stands for a line too long to read. It still gets a row, which keeps
            // the rows after it at their positions.
            if (line.empty()) ++table.linesNotRead;
            table.rows.push_back(tokenize(line));
        }
    }
    return true;
}

}  // namespace pos

// ==== The logs read back ====

namespace pos {

// Members are initialised in the order they are declared: file_ must exist before openRecord fills
// it, and reader_ takes its buffer afterwards.
LogReader::LogReader(const std::string& path, const LogLayout& layout, LogRows& rows)
    : open_(openRecord(path, file_)), reader_(*file_.rdbuf()), layout_(layout), rows_(rows) {}

LogEntries::LogEntries(const std::string& path, const LogLayout& layout, LogRows& rows,
                       std::function<void(const std::vector<LogLine>&)> onBlock)
    : reader_(path, layout, rows), layout_(layout), onBlock_(std::move(onBlock)) {}

// Every call is counted, but only the first 20 row numbers are kept, so a badly damaged log cannot
// make the list grow without limit.
void LogEntries::stray(int64_t row) {
    ++stray_;
    if (strayRows_.size() < 20) strayRows_.push_back(row);
}

// Position and half-built entry are kept between calls, so one block can yield several entries and
// one entry can span several blocks. Example: marker row 10, section row 11, item row 12, then a
// marker at row 14 after another item. The entry of row 10 counts as cut, row 10 is noted as
// stray, and a new entry opens at row 14.
bool LogEntries::next(LogEntry& entry) {
    for (;;) {
        // Also true on the first call, when both are 0, so that call loads the first block.
        if (at_ == block_.size()) {
            at_ = 0;
            if (ended_ || !reader_.next(block_)) {
                // Remembered so that later calls return false without reading again. open_ is left
                // alone, because unfinishedRow() takes its row from there.
                ended_ = true;
                block_.clear();
                if (inEntry_) {
                    endedInside_ = true;
                    inEntry_ = false;
                }
                return false;
            }
            if (onBlock_) onBlock_(block_);
        }
        const LogLine& line = block_[at_++];
        switch (line.kind) {
            case LogLine::Kind::marker:
                if (inEntry_) {
                    ++cut_;
                    stray(open_.row);
                }
                inEntry_ = true;
                open_.row = line.row;
                open_.marker.assign(line.text);
                open_.body.clear();
                open_.total = 0;
                break;
            case LogLine::Kind::unread:
                // The entry it is in can never be read whole.
                if (inEntry_) {
                    ++cut_;
                    stray(open_.row);
                    // Rows that follow, up to the next marker, now count as stray, the broken
                    // entry's total line included.
                    inEntry_ = false;
                } else {
                    stray(line.row);
                }
                break;
            case LogLine::Kind::passed:
            case LogLine::Kind::item:
                if (inEntry_) {
                    // The section word's row goes into the body as well; saleOfEntry relies on it
                    // being the first line there.
                    open_.body += line.text;
                } else {
                    stray(line.row);
                }
                break;
            case LogLine::Kind::total:
                if (!inEntry_) {
                    stray(line.row);
                    break;
                }
                // Added only here, so totals of cut entries or of total lines outside an entry
                // never enter the sum.
                totals_ += line.amount;
                open_.body += line.text;
                open_.total = line.amount;
                inEntry_ = false;
                // Hands the texts over without copying. open_ now holds the caller's former entry,
                // which the next marker row resets field by field.
                std::swap(entry, open_);
                return true;
        }
    }
}

// Takes the number apart and rebuilds it without the dots: a marker line ending in
// "2017.09.27.10.30\r\n" gives "201709271030".
std::string receiptNumberOf(std::string_view marker) {
    std::string_view rest = marker;
    // Passes over the two label tokens before the year.
    nextToken(rest);
    nextToken(rest);
    StampTexts parts;
    // The order of this list is the order of the tokens in the line.
    for (std::string* part : {&parts.year, &parts.month, &parts.day, &parts.hour, &parts.minute, &parts.second}) {
        std::string_view token = nextToken(rest);
        while (!token.empty() && (token.back() == '\n' || token.back() == '\r')) token.remove_suffix(1);
        part->assign(token);
    }
    // A second after the minute: an entry of the real calendar. Anything
    // else there was never read as part of the number.
    if (!isDigits(parts.second)) parts.second.clear();
    return readStampTexts(parts) ? parts.receiptNumber() : "";
}

// ==== A sale's two records compared ====

namespace {

// Trims both ends only; white space inside a name stays. The casts keep CP949 bytes above 0x7F
// from turning negative where char is signed.
std::string_view withoutWhiteSpace(std::string_view token) {
    while (!token.empty() && isWhiteSpace(static_cast<unsigned char>(token.front()))) token.remove_prefix(1);
    while (!token.empty() && isWhiteSpace(static_cast<unsigned char>(token.back()))) token.remove_suffix(1);
    return token;
}

// The tokens of a line as RecordedSale holds them; a token that was only
// white space (a line end after a full stop) is none.
template <class Tokens>
std::vector<std::string> bareTokens(const Tokens& tokens) {
    std::vector<std::string> bare;
    for (const auto& token : tokens) {
        const std::string_view text = withoutWhiteSpace(token);
        if (!text.empty()) bare.emplace_back(text);
    }
    return bare;
}

// Chosen over the template for a string_view, since a plain function wins an equal match. The
// token vector that tokenize returns goes to the template, so this does not call itself.
std::vector<std::string> bareTokens(std::string_view line) { return bareTokens(tokenize(line)); }

}  // namespace

RecordedSale saleOfReceipt(const ReceiptTable& table) {
    RecordedSale sale;
    const std::optional<DateStamp> at = readStampTexts(
        {std::string(withoutWhiteSpace(table.year())), std::string(withoutWhiteSpace(table.month())),
         std::string(withoutWhiteSpace(table.day())), std::string(withoutWhiteSpace(table.hour())),
         std::string(withoutWhiteSpace(table.minute())), std::string(withoutWhiteSpace(table.second()))});
    // Texts that form no stamp leave the number empty.
    if (at) sale.number = at->receiptNumber();
    const int count = table.rowCount();
    // Takes every token of the row, not just the four that items() picks, so a surplus token makes
    // two sales unequal. With fewer than five rows the loop does not run, which keeps the index in
    // range.
    for (int row = kFirstItemRow; row <= count - 2; ++row) {
        sale.items.push_back(bareTokens(table.rows[static_cast<std::size_t>(row)]));
    }
    // The receipt's total has no line end and the log's has one; trimming makes them compare
    // equal.
    if (count > 0) sale.total = bareTokens(table.rows.back());
    return sale;
}

RecordedSale saleOfEntry(const LogEntry& entry) {
    RecordedSale sale;
    sale.number = receiptNumberOf(entry.marker);
    // The body: the section word's line, the item lines, the total line.
    std::vector<std::string_view> lines;
    for (std::string_view rest = entry.body; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        // Each piece keeps its "\n", and a last piece without one is taken whole.
        const std::size_t size = end == std::string_view::npos ? rest.size() : end + 1;
        lines.push_back(rest.substr(0, size));
        rest.remove_prefix(size);
    }
    // Starts at 1 to pass the section word and stops before the total line. Written as i + 1
    // because size() - 1 would wrap round to a huge value on an empty body.
    for (std::size_t i = 1; i + 1 < lines.size(); ++i) sale.items.push_back(bareTokens(lines[i]));
    if (!lines.empty()) sale.total = bareTokens(lines.back());
    return sale;
}

}  // namespace pos
