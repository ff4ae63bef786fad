// Scanning items into the current sale.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "FileManager.h"
#include "salelist.h"

namespace pos {

// Reads one word (the scanner's reading) into `buffer`; false at the end of
// input. Prints nothing.
bool ScannerSensorInterface(std::string& buffer);

// The scan screen: prints "바코드번호입력", reads a barcode and adds it to the
// sale: the stock entry of exactly that barcode, or else the first whose
// barcode agrees with it in its first three characters. Returns -1 when no
// stock entry agrees with it (nothing changes), otherwise 1.
int barcodeInputView(SaleList& saleList, StockList& stockList);

// A barcode scanner's reading at the home menu: when `word` is exactly the
// barcode of a stock entry, adds that entry as barcodeInputView does and
// returns 1; otherwise returns -1 and changes nothing. Reads and prints nothing.
int scanWholeBarcode(SaleList& saleList, StockList& stockList, std::string_view word);

// 1 when some line's barcode agrees with `barcode` in its first three
// characters, else 0. Changes nothing.
int isOnSaleList(const SaleList& saleList, std::string_view barcode);

// Raises the first line whose barcode equals `barcode` in full by one and
// adds `price` to the total; returns the new quantity, or -1 (no change)
// when no line has that barcode.
int addQuantity(SaleList& saleList, int32_t price, std::string_view barcode);

// Appends a new line of quantity 1 and adds `price` to the total.
void addSaleList(SaleList& saleList, int32_t price, std::string_view name, std::string_view barcode);

}  // namespace pos
