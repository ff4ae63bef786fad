// Refund of a past sale by its receipt number.
#pragma once

#include <string>
#include <vector>

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// A receipt file split into tokens: one row per line, in file order.
struct ReceiptTable {
    std::vector<std::vector<std::string>> rows;
};

// Token `token` of row `row`, or the empty text when the receipt has none.
const std::string& receiptCell(const ReceiptTable& table, std::size_t row, std::size_t token);

// The refund dialogue. Returns 1 after a refund, -1 when declined, when there
// is nothing to refund, or when the receipt was already refunded.
int returnView(SaleList& sale, StockList& stockList);

}  // namespace pos
