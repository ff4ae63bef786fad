// The receipt file and the daily sale log written at checkout.
#pragma once

#include <string>

#include "clock.h"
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
std::string receiptPath(const CalendarReading& at);
std::string saleLogPath(const CalendarReading& at);

// The receipt's bytes and the sale log entry's bytes of a sale at `at`.
std::string receiptContent(const SaleList& saleList, const CalendarReading& at);
std::string saleLogEntry(const SaleList& saleList, const CalendarReading& at);

// Writes "sale/sale_" + receipt number + ".txt" (replacing it) and stores the
// total computed from the lines. Prints "file not opened!" on failure.
void createReceipt(SaleList& saleList);

// Appends the sale's entry to "saleinfo/" + date stamp +
// "_sale_management.txt" and stores the computed total. Prints
// "file not opened!" on failure.
void setSalemanage(SaleList& saleList);

}  // namespace pos
