// Payment and checkout.
#pragma once

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// Takes the cash ("받은돈 입력"). Returns -1 when it does not cover the total
// (or is no number), otherwise records cash and change, runs the checkout
// screen and returns 1.
int inMoneyView(SaleList& saleList, StockList& stockList);

// The checkout screen: both screens, the receipt and the sale log entry, the
// back prompt, then the stock file of the day the prompt was answered on, and
// a fresh empty sale. The three records are one all-or-nothing operation
// (intent.h): the sold stock is taken off the list before the back prompt and
// written after it, as calcControl would, without calling it. Does nothing on
// a sale without lines.
void calcView(SaleList& saleList, StockList& stockList);

// Takes the sold quantities off the stock, rewrites the current day's stock
// file and empties the sale; a stock write of its own, outside any
// operation. The checkout does not use it; the self-check program does.
void calcControl(SaleList& saleList, StockList& stockList);

}  // namespace pos
