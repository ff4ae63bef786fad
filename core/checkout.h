// Payment and checkout.
#pragma once

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// Takes the cash ("받은돈 입력"). Returns -1 when it does not cover the total
// (or is no number), otherwise records cash and change, runs the checkout
// screen and returns 1.
int inMoneyView(SaleList& saleList, StockList& stockList);

// The checkout screen: both screens, receipt and sale log, the back prompt,
// then calcControl. Does nothing on a sale without lines.
void calcView(SaleList& saleList, StockList& stockList);

// Takes the sold quantities off the stock, rewrites the current day's stock
// file and empties the sale.
void calcControl(SaleList& saleList, StockList& stockList);

}  // namespace pos
