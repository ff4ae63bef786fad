#include "refundrecords.h"

#include "clock.h"
#include "datestamp.h"
#include "records.h"
#include "texts.h"

namespace pos {
namespace {

// The sale's stamp: the year and month texts y and m, and the receipt's own
// day, hour and minute tokens, put in as they are; under the real calendar
// its second too, when it has one.
StampTexts saleStamp(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return {y, m, table.day(), table.hour(), table.minute(), onRealTime() ? table.second() : ""};
}

// "영수증 번호 : YYYY.MM.DD.hh.mm.\r\n" (".ss" before the last full stop under
// the real calendar) with the sale's time stamp.
std::string receiptNumberLine(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return std::string(text::receiptNumberLabel) + saleStamp(table, y, m).dottedTime() + ".\r\n";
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

std::string refundFileContent(const ReceiptTable& table, int rows, const std::string& y, const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::dateLabel) + saleStamp(table, y, m).dottedDate() +
           ".\r\n" + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundAmountLabel) + table.total(rows);
}

std::string refundLogBlock(const ReceiptTable& table, int rows, const std::string& y, const std::string& m) {
    return receiptNumberLine(table, y, m) + std::string(text::refundedSection) + itemLines(table, rows) +
           std::string(text::refundLogTotalLabel) + table.total(rows) + "\r\n";
}

std::string refundFilePathOfSale(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return refundFilePathOf(saleStamp(table, y, m).receiptNumber());
}

std::string refundLogPathOfSale(const ReceiptTable& table, const std::string& y, const std::string& m) {
    return refundLogPathOf(saleStamp(table, y, m).date());
}

RefundWrites planRefund(Operation& operation, const ReceiptTable& table, int rows, const std::string& y,
                        const std::string& m) {
    const Operation::Write file =
        operation.replace(refundFilePathOfSale(table, y, m), refundFileContent(table, rows, y, m));
    const Operation::Write log = operation.append(refundLogPathOfSale(table, y, m), refundLogBlock(table, rows, y, m));
    return {file, log};
}

bool writeRefundFile(Operation& operation, Operation::Write file) { return writeRecord(operation, file); }

YearMonth refundYearMonth(const ReceiptTable& table) {
    if (onRealTime()) return {table.year(), table.month()};
    return {makeY(), makeM()};
}

bool createRefund(const ReceiptTable& table, int rows) {
    Operation refund(OperationKind::refund);
    const auto [y, m] = refundYearMonth(table);
    const RefundWrites records = planRefund(refund, table, rows, y, m);
    refund.begin();
    if (!writeRefundFile(refund, records.file)) return false;
    writeRecord(refund, records.log);
    return true;
}

void setRefundmanage(const ReceiptTable& table, int rows) {
    Operation refund(OperationKind::refund);
    const auto [y, m] = refundYearMonth(table);
    const RefundWrites records = planRefund(refund, table, rows, y, m);
    refund.drop(records.file);
    refund.begin();
    writeRecord(refund, records.log);
}

}  // namespace pos
