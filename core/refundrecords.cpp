#include "refundrecords.h"

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "records.h"
#include "texts.h"

namespace pos {
namespace {

// "영수증 번호 : YYYY.MM.DD.hh.mm.\r\n" with the sale's time stamp.
std::string receiptNumberLine(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return std::string(text::receiptNumberLabel) + y + "." + m + "." + table.day() + "." + table.hour() + "." +
           table.minute() + ".\r\n";
}

// The item lines: name, quantity, unit price, line total (which still carries
// the receipt line's CR LF).
std::string itemLines(const ReceiptTable& table, int rows) {
    std::string lines;
    for (const ReceiptItem& item : table.items(rows)) {
        lines += item.name + ", " + item.quantity + ", " + item.unitPrice + ", " + item.lineTotal;
    }
    return lines;
}

}  // namespace

std::string refundFileContent(const ReceiptTable& table, int rows, const std::string& y,
                              const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::dateLabel) + y + "." + m + "." + table.day() +
           ".\r\n" + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundAmountLabel) + table.total(rows);
}

std::string refundLogBlock(const ReceiptTable& table, int rows, const std::string& y,
                           const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundLogTotalLabel) + table.total(rows) + "\r\n";
}

std::string refundFilePath(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return refundFilePathOf(y + m + table.day() + table.hour() + table.minute());
}

std::string refundLogPath(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return refundLogPathOf(y + m + table.day());
}

bool createRefund(const ReceiptTable& table, int rows) {
    const std::string y = makeY();
    const std::string m = makeM();
    if (!replaceFile(refundFilePath(table, y, m), refundFileContent(table, rows, y, m))) {
        // The refund file is what stops a second refund: without it, stop.
        say(text::fileNotOpened);
        return false;
    }
    setRefundmanage(table, rows);
    return true;
}

void setRefundmanage(const ReceiptTable& table, int rows) {
    const std::string y = makeY();
    const std::string m = makeM();
    if (!appendFile(refundLogPath(table, y, m), refundLogBlock(table, rows, y, m))) say(text::fileNotOpened);
}

}  // namespace pos
