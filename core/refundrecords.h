// The refund file and the daily refund log.
#pragma once

#include <string>

#include "intent.h"
#include "salerecords.h"

namespace pos {

// The refund log's layout, read as the sale log is (salerecords.h): its item
// lines give the quantity before the unit price.
inline constexpr LogLayout kRefundLogLayout{text::refundTotalWord, 2, 1};

// The refund file's bytes for a receipt of `rows` rows (rows 3 to rows - 2
// its item rows, row rows - 1 its total row), with the year and month texts
// y and m.
std::string refundFileContent(const ReceiptTable& table, int rows, const std::string& y, const std::string& m);

// The refund log block's bytes for the same.
std::string refundLogBlock(const ReceiptTable& table, int rows, const std::string& y, const std::string& m);

// The year and month texts a refund names the sale's records with (the y
// and m below): the simulated calendar's, makeY() and makeM(), which are
// every simulated sale's; under the real calendar the receipt's own, so a
// refund of last month's sale finds last month's records.
struct YearMonth {
    std::string year;
    std::string month;
};
YearMonth refundYearMonth(const ReceiptTable& table);

// The refund file named by y + m + the sale's day, hour and minute (and
// under the real calendar its second).
std::string refundFilePathOfSale(const ReceiptTable& table, const std::string& y, const std::string& m);

// The refund log named by y + m + the sale's day.
std::string refundLogPathOfSale(const ReceiptTable& table, const std::string& y, const std::string& m);

// A refund's two records as writes of one operation.
struct RefundWrites {
    Operation::Write file;  // replaces the refund file
    Operation::Write log;   // appends the block to the sale day's refund log
};

// Plans the refund's file and log block, for a receipt of `rows` rows and
// the year and month texts y and m, in `operation`. Every refund record is
// written this way: the refund with the stock file in the same operation,
// createRefund and setRefundmanage without it.
RefundWrites planRefund(Operation& operation, const ReceiptTable& table, int rows, const std::string& y,
                        const std::string& m);

// Carries out the refund file's write. The refund file is what stops a
// second refund of the sale, so a refund goes no further without it: false,
// after "file not opened!", when it could not be written.
bool writeRefundFile(Operation& operation, Operation::Write file);

// Writes the refund file of the sale's time stamp (replacing it),
// then appends the log block. Returns false (after "file not opened!") when
// the refund file could not be written; the log is then left alone.
bool createRefund(const ReceiptTable& table, int rows);

// Appends the refund's block to the refund log of the sale's date stamp.
// Prints "file not opened!" on failure.
void setRefundmanage(const ReceiptTable& table, int rows);

}  // namespace pos
