// Refund of a past sale by its receipt number.
#pragma once

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// The refund dialogue. Returns 1 after a refund, -1 when declined, when there
// is nothing to refund, or when the receipt was already refunded.
int returnView(SaleList& sale, StockList& stockList);

}  // namespace pos
