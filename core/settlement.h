// The daily settlement report.
#pragma once

#include <cstdint>

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// Appends the settlement of the current day to "settle/settle_" + date stamp
// + ".txt" (menu choice 7). Returns 1.
int createTotal(SaleList& sale, StockList& stockList);

// The same for the given day (a day that has just ended). Returns 1.
int createTotal(SaleList& sale, StockList& stockList, int32_t dayToSettle);

}  // namespace pos
