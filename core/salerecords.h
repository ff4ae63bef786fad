// The receipt file and the daily sale log written at checkout, and the
// receipt read back for a refund: the receipt's layout lives here alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "intent.h"
#include "salelist.h"

namespace pos {

// The receipt's bytes for the sale at day, hour and minute texts dd, hh, mm.
std::string receiptContent(const SaleList& saleList, const std::string& dd, const std::string& hh,
                           const std::string& mm);

// The sale log entry's bytes for the same.
std::string saleLogEntry(const SaleList& saleList, const std::string& dd, const std::string& hh,
                         const std::string& mm);

// "sale/sale_" + receipt number + ".txt" and "saleinfo/" + date stamp +
// "_sale_management.txt" of a sale at `at`.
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

// Carries out a planned record write; prints "file not opened!" when it
// fails. True once it is on disk.
bool writeRecord(Operation& operation, Operation::Write write);

// Writes "sale/sale_" + receipt number + ".txt" (replacing it) and stores the
// total computed from the lines. Prints "file not opened!" on failure.
void createReceipt(SaleList& saleList);

// Appends the sale's entry to "saleinfo/" + date stamp +
// "_sale_management.txt" and stores the computed total. Prints
// "file not opened!" on failure.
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

    // The sale's year, month, day, hour and minute, from the receipt-number
    // line: "2017", "09", "27", "10", "30".
    const std::string& year() const;
    const std::string& month() const;
    const std::string& day() const;
    const std::string& hour() const;
    const std::string& minute() const;

    // The item rows of a receipt of `rowCount` rows: rows 3 to rowCount - 2,
    // in order. A row the table lacks gives an item of empty tokens.
    std::vector<ReceiptItem> items(int rowCount) const;
    std::vector<ReceiptItem> items() const;

    // The sale total of the total row, row rowCount - 1, without a line end.
    const std::string& total(int rowCount) const;
    const std::string& total() const;

    // The number of rows read.
    int rowCount() const;

    // Whether a refund may use the receipt: at least five rows, a
    // receipt-number line up to the minute, a total row with its total, and a
    // day, hour and minute of 1 to 9 decimal digits (they go into paths).
    bool isWellFormed() const;
};

// A typed receipt number may name a receipt file only when it is 1 to 15
// decimal digits.
bool isReceiptNumber(std::string_view word);

// Reads the receipt at `path` line by line (CR LF kept) into `table`, one row
// per line; false when the file cannot be opened.
bool readReceipt(const std::string& path, ReceiptTable& table);

}  // namespace pos
