// The stock report.
#pragma once

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// Lists the stock ("재고 확인"), replaces the stock report of the date stamp
// and waits at the back prompt. Returns 1.
int stockView(SaleList& saleList, StockList& stockList);

}  // namespace pos
