#include "refund.h"

#include <sys/stat.h>

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "intent.h"
#include "numbers.h"
#include "refundrecords.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {

const std::string& receiptCell(const ReceiptTable& table, std::size_t row, std::size_t token) {
    static const std::string empty;
    if (row >= table.rows.size() || token >= table.rows[row].size()) return empty;
    return table.rows[row][token];
}

namespace {

// Token `token` of row `row`, or the empty text.
const std::string& cell(const ReceiptTable& table, std::size_t row, std::size_t token) {
    return receiptCell(table, row, token);
}

// A receipt number may name a file only when it is 1 to 15 decimal digits.
bool isDigits(std::string_view word, std::size_t maxLength) {
    if (word.empty() || word.size() > maxLength) return false;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Reads the receipt line by line (CR LF kept) into the table; false when the
// file cannot be opened.
bool readReceipt(const std::string& path, ReceiptTable& table) {
    return forEachLine(path, [&table](const std::string& line) { table.rows.push_back(tokenize(line)); });
}

// The receipt's sale day, hour and minute go into paths: they must be digits.
bool isWellFormed(const ReceiptTable& table) {
    if (table.rows.size() < 5) return false;
    const std::vector<std::string>& header = table.rows.front();
    if (header.size() < 7 || table.rows.back().size() < 2) return false;
    return isDigits(header[4], 9) && isDigits(header[5], 9) && isDigits(header[6], 9);
}

// Modification time in nanoseconds, or -1 when the file is not there.
long long modifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

void showSummary(const ReceiptTable& table) {
    const std::size_t n = table.rows.size();
    std::string summary = std::string(text::saleDateLabel) + cell(table, 0, 2) + std::string(text::yearUnit) +
                          cell(table, 0, 3) + std::string(text::monthUnit) + cell(table, 0, 4) +
                          std::string(text::dayUnit) + cell(table, 0, 5) + std::string(text::hourUnit) +
                          cell(table, 0, 6) + std::string(text::minuteUnit) + "\n";
    summary += std::string(text::refundAmountLabel) + cell(table, n - 1, 1) + "\n";
    for (std::size_t r = 3; r + 2 <= n; ++r) {
        summary += cell(table, r, 0) + std::string(text::summaryQuantity) + cell(table, r, 2) +
                   std::string(text::summaryUnitPrice) + cell(table, r, 1) + std::string(text::summaryAmount) +
                   cell(table, r, 3) + "\n";
    }
    say(summary);
}

// The returned-items list: one entry per item row, with the row's name and
// quantity.
void returnedItems(const ReceiptTable& table, StockList& returned) {
    for (std::size_t r = 3; r + 2 <= table.rows.size(); ++r) {
        addStock(returned, makeStock(cell(table, r, 0), "", atoiValue(cell(table, r, 2)), 0));
    }
}

void copyStock(const StockList& from, StockList& into) {
    for (const Stock* s = from.header.next; s != &from.tailer; s = s->next) {
        addStock(into, makeStock(s->name, s->barcode, s->quantity, s->price));
    }
}

// The refund records and the restock, as one operation (see intent.h). A
// sale of today goes back into the running list, and its file, so the units
// survive the next checkout; an earlier day's sale goes into that day's file,
// which must exist.
int refund(const ReceiptTable& table, const std::string& y, const std::string& m, const std::string& saleDayPath,
           StockList& running) {
    const int rows = static_cast<int>(table.rows.size());
    Operation refund;
    const Operation::Write file = refund.replace(refundFilePath(table, y, m), refundFileContent(table, rows, y, m));
    const Operation::Write log = refund.append(refundLogPath(table, y, m), refundLogBlock(table, rows, y, m));

    StockList returned;
    returnedItems(table, returned);
    const bool today = saleDayPath == stockFilePath(day.load());
    StockList saleDay;  // the sale day's stock as the refund leaves it
    bool readable = true;
    if (today) {
        copyStock(running, saleDay);
    } else {
        readable = readStockFile(saleDayPath, saleDay) == StockFile::read;
    }
    addReturnedStock(returned, saleDay);
    const Operation::Write stock = refund.replace(saleDayPath, stockFileContent(saleDay));
    if (!readable || isKeptStockFile(saleDayPath)) refund.drop(stock);

    refund.begin();
    if (!refund.carryOut(file)) {
        // The refund file is what stops a second refund: without it, stop.
        say(text::fileNotOpened);
        return -1;
    }
    if (!refund.carryOut(log)) say(text::fileNotOpened);
    if (!readable) {
        say(text::fileNotOpened);
        return 1;
    }
    if (today) addReturnedStock(returned, running);
    if (!refund.carryOut(stock)) say(text::fileNotOpenedSpaced);
    return 1;
}

}  // namespace

int returnView(SaleList& /*sale*/, StockList& stockList) {
    const std::string y = makeY();
    const std::string m = makeM();
    say(text::receiptPrompt);
    const std::optional<std::string> number = readWord();
    if (!number) return -1;

    ReceiptTable table;
    const std::string receiptPath = "sale/sale_" + *number + ".txt";
    const bool opened = isDigits(*number, 15) && readReceipt(receiptPath, table);
    if (!opened) say(text::fileNotOpened);
    const bool wellFormed = opened && isWellFormed(table);
    if (wellFormed) {
        // A refund file not older than the receipt means this sale was refunded.
        const long long refundedAt = modifiedAt(refundFilePath(table, y, m));
        if (refundedAt >= 0 && refundedAt >= modifiedAt(receiptPath)) {
            say(text::alreadyRefunded);
            return -1;
        }
    }

    say(text::refundConfirm);
    const IntAnswer answer = readInt();
    if (answer.kind != Answer::number || answer.value != 1) return -1;
    if (!wellFormed) {
        say(text::nothingToRefund);
        return -1;
    }

    const std::string saleDayPath = stockFilePathOf(y + m + cell(table, 0, 4));
    showSummary(table);
    return refund(table, y, m, saleDayPath, stockList);
}

}  // namespace pos
