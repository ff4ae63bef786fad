#include "refund.h"

#include <sys/stat.h>

#include <cerrno>

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "intent.h"
#include "records.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "texts.h"

namespace pos {
namespace {

// Modification time in nanoseconds, or -1 when the file is not there.
long long modifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
}

void showSummary(const ReceiptTable& table) {
    std::string summary = std::string(text::saleDateLabel) + table.year() + std::string(text::yearUnit) +
                          table.month() + std::string(text::monthUnit) + table.day() + std::string(text::dayUnit) +
                          table.hour() + std::string(text::hourUnit) + table.minute() + std::string(text::minuteUnit) +
                          "\n";
    summary += std::string(text::refundAmountLabel) + table.total() + "\n";
    for (const ReceiptItem& item : table.items()) {
        summary += item.name + std::string(text::summaryQuantity) + item.quantity +
                   std::string(text::summaryUnitPrice) + item.unitPrice + std::string(text::summaryAmount) +
                   item.lineTotal + "\n";
    }
    say(summary);
}

// The returned-items list: one entry per item row, with the row's name and
// quantity.
void returnedItems(const ReceiptTable& table, StockList& returned) {
    for (const ReceiptItem& item : table.items()) {
        addStock(returned, makeStock(item.name, "", item.restockQuantity(), 0));
    }
}

void copyStock(const StockList& from, StockList& into) {
    for (const Stock& s : items(from)) addStock(into, makeStock(s.name, s.barcode, s.quantity, s.price));
}

// The refund records and the restock, as one operation (see intent.h). A
// sale of today goes back into the running list, and its file, so the units
// survive the next checkout; an earlier day's sale goes into that day's file,
// which must exist (the real calendar hands in today's file for every sale).
int refund(const ReceiptTable& table, const std::string& y, const std::string& m, const std::string& saleDayPath,
           StockList& running) {
    Operation operation(OperationKind::refund);
    const RefundWrites records = planRefund(operation, table, table.rowCount(), y, m);

    StockList returned;
    returnedItems(table, returned);
    const bool today = onRealTime() || saleDayPath == todaysStockFilePath();
    StockList saleDay;  // the sale day's stock as the refund leaves it
    bool readable = true;
    int unread = 0;  // why the sale day's stock file could not be read
    if (today) {
        copyStock(running, saleDay);
    } else {
        readable = readStockFile(saleDayPath, saleDay) == StockFileStatus::read;
        unread = errno;
    }
    addReturnedStock(returned, saleDay);
    const Operation::Write stock = operation.replace(saleDayPath, stockFileContent(saleDay));
    if (!readable || isKeptStockFile(saleDayPath)) operation.drop(stock);

    operation.begin();
    if (!writeRefundFile(operation, records.file)) return -1;
    writeRecord(operation, records.log);
    if (!readable) {
        say(text::fileNotOpened);
        reportReadError(saleDayPath, unread);
        return 1;
    }
    if (today) addReturnedStock(returned, running);
    if (!operation.carryOut(stock)) {
        say(text::fileNotOpenedSpaced);
        reportStockFileNotWritten(saleDayPath, operation.failureOf(stock));
    }
    return 1;
}

}  // namespace

int returnView(SaleList& /*sale*/, StockList& stockList) {
    const bool realTime = onRealTime();
    std::string y = makeY();
    std::string m = makeM();
    say(realTime ? text::receiptPromptToTheSecond : text::receiptPrompt);
    const std::optional<std::string> number = readWord();
    if (!number) return -1;

    ReceiptTable table;
    const std::string receiptPath = receiptPathOf(*number);
    const bool wellNumbered = isReceiptNumber(*number);
    const bool opened = wellNumbered && readReceipt(receiptPath, table);
    if (!opened) {
        const int failure = errno;
        say(text::fileNotOpened);
        // A number that names no receipt file is the cashier's slip, not the file's.
        if (wellNumbered) reportReadError(receiptPath, failure);
    }
    const bool wellFormed = opened && (realTime ? table.isWellFormedToTheSecond() : table.isWellFormed());
    if (wellFormed && realTime) {
        // The sale's records are those of its own month and year.
        YearMonth own = refundYearMonth(table);
        y = std::move(own.year);
        m = std::move(own.month);
    }
    if (wellFormed) {
        // A refund file not older than the receipt means this sale was refunded.
        const long long refundedAt = modifiedAt(refundFilePathOfSale(table, y, m));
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

    // The returned units are sold again from today's shelf: under the real
    // calendar they go back into today's stock, whatever day the sale was.
    const std::string saleDayPath =
        realTime ? todaysStockFilePath() : stockFilePathOf(StampTexts{y, m, table.day(), "", ""}.date());
    showSummary(table);
    return refund(table, y, m, saleDayPath, stockList);
}

}  // namespace pos
