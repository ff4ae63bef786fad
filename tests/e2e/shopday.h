// A scripted shop day through posterm, for the sales report's tests: sales
// (two of them in one simulated minute, so the later receipt replaces the
// earlier), a refund of that day, a refund of an earlier day made on a later
// one, the settlement (choice 7), then one more sale.
#pragma once

#include <string>

#include "harness.h"

namespace e2e {

// The stock the day starts with: the default two items and three Korean
// ones (CP949), one of them low.
std::string shopDayStock();

// Runs the scripted day in `shop` (time file and stock written first). Any
// failure is recorded in the running test; the result says whether it went
// through.
bool runShopDay(const Shop& shop);

// The path of posreport as the build made it.
const std::string& posreport();

}  // namespace e2e
