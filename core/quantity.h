// Changing a sale line's quantity against the stock, and removing lines.
#pragma once

#include <cstdint>

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// The quantity dialogue: "No:" until a line number from 1 to count, then
// "how many?"; returns NOGControl's result (-1 when cancelled).
int numOfGoodsView(SaleList& saleList, StockList& stockList);

// Changes line `lineNumber` (1..lines) by `quantityChange`. Returns -1 when
// the new quantity would exceed the stock on hand (after the short-stock
// message and the back prompt), the new quantity when it stays above 0, or 0
// when the line was removed. The total follows every change.
int NOGControl(int32_t lineNumber, int32_t quantityChange, SaleList& saleList, StockList& stockList);

// Asks for a line number ("삭제할 번호 입력") and removes that line.
void rmOfList(SaleList& saleList, StockList& stockList);

}  // namespace pos
