#include "scan.h"

#include "console.h"
#include "numbers.h"
#include "texts.h"

namespace pos {
namespace {

// A sale total after adding `price`, when it stays inside the 32-bit range.
bool totalTakes(const SaleList& sale, int64_t price) { return fitsInt32(int64_t{sale.total} + price); }

// The stock entry a scanned word adds: the first whose barcode is the word
// itself, or else the first that agrees with it in its first three
// characters (a real barcode such as an EAN-13 shares those with every item
// of its country, so only the whole code tells them apart). One walk.
const Stock* scannedEntry(const StockList& stockList, std::string_view word) {
    const Stock* agreeing = nullptr;
    for (const Stock& s : items(stockList)) {
        if (s.barcode == word) return &s;
        if (agreeing == nullptr && agreeInFirst(s.barcode, word, 3)) agreeing = &s;
    }
    return agreeing;
}

// The first line whose barcode equals `barcode` in full, or nullptr.
Product* lineWithBarcode(SaleList& sale, std::string_view barcode) {
    for (Product& p : items(sale.pl)) {
        if (p.barcode == barcode) return &p;
    }
    return nullptr;
}

// Adds one unit of a scanned stock entry to the sale. The line carries the
// entry's own barcode, so a word such as "001x" is sold, and taken off the
// stock, exactly like "001". A scan whose line quantity or sale total would
// leave the 32-bit range is refused and changes nothing.
void addScanned(SaleList& saleList, const Stock& entry) {
    Product* line = lineWithBarcode(saleList, entry.barcode);
    if (!totalTakes(saleList, entry.price)) return;
    if (line != nullptr) {
        if (line->quantity == INT32_MAX) return;
        addQuantity(saleList, entry.price, entry.barcode);
    } else {
        addSaleList(saleList, entry.price, entry.name, entry.barcode);
    }
}

}  // namespace

bool ScannerSensorInterface(std::string& buffer) {
    std::optional<std::string> word = readWord();
    if (!word) return false;
    buffer = std::move(*word);
    return true;
}

int isOnSaleList(const SaleList& saleList, std::string_view barcode) {
    for (const Product& p : items(saleList.pl)) {
        if (agreeInFirst(p.barcode, barcode, 3)) return 1;
    }
    return 0;
}

int addQuantity(SaleList& saleList, int32_t price, std::string_view barcode) {
    Product* line = lineWithBarcode(saleList, barcode);
    if (line == nullptr) return -1;
    line->quantity = clampToInt32(int64_t{line->quantity} + 1);
    saleList.total = clampToInt32(int64_t{saleList.total} + price);
    return line->quantity;
}

void addSaleList(SaleList& saleList, int32_t price, std::string_view name, std::string_view barcode) {
    addProduct(saleList.pl, makeProduct(barcode, 1, price, name));
    saleList.total = clampToInt32(int64_t{saleList.total} + price);
}

int barcodeInputView(SaleList& saleList, StockList& stockList) {
    say(text::scanPrompt);
    std::string word;
    if (!ScannerSensorInterface(word)) return -1;
    const Stock* entry = scannedEntry(stockList, word);
    if (entry == nullptr) return -1;
    addScanned(saleList, *entry);
    return 1;
}

int scanWholeBarcode(SaleList& saleList, StockList& stockList, std::string_view word) {
    const Stock* entry = findBarcode(stockList, word);
    if (entry == nullptr) return -1;
    addScanned(saleList, *entry);
    return 1;
}

}  // namespace pos
