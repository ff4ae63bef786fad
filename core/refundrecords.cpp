#include "refundrecords.h"

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "texts.h"

namespace pos {
namespace {

const std::string& cell(const ReceiptTable& table, int row, std::size_t token) {
    return row < 0 ? receiptCell(table, table.rows.size(), token)
                   : receiptCell(table, static_cast<std::size_t>(row), token);
}

// "영수증 번호 : YYYY.MM.DD.hh.mm.\r\n" with the sale's time stamp.
std::string receiptNumberLine(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return std::string(text::receiptNumberLabel) + y + "." + m + "." + cell(table, 0, 4) + "." +
           cell(table, 0, 5) + "." + cell(table, 0, 6) + ".\r\n";
}

// The item lines: name, quantity, unit price, line total (which still carries
// the receipt line's CR LF).
std::string itemLines(const ReceiptTable& table, int rows) {
    std::string lines;
    for (int r = 3; r <= rows - 2; ++r) {
        lines += cell(table, r, 0) + ", " + cell(table, r, 2) + ", " + cell(table, r, 1) + ", " +
                 cell(table, r, 3);
    }
    return lines;
}

}  // namespace

std::string refundFileContent(const ReceiptTable& table, int rows, const std::string& y,
                              const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::dateLabel) + y + "." + m + "." +
           cell(table, 0, 4) + ".\r\n" + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundAmountLabel) + cell(table, rows - 1, 1);
}

std::string refundLogBlock(const ReceiptTable& table, int rows, const std::string& y,
                           const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundLogTotalLabel) + cell(table, rows - 1, 1) + "\r\n";
}

std::string refundFilePath(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return "refund/refund_" + y + m + cell(table, 0, 4) + cell(table, 0, 5) + cell(table, 0, 6) + ".txt";
}

std::string refundLogPath(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return "refundinfo/" + y + m + cell(table, 0, 4) + "_refund_management.txt";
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
