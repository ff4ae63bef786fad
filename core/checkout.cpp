#include "checkout.h"

#include "clock.h"
#include "console.h"
#include "numbers.h"
#include "salerecords.h"
#include "screens.h"
#include "texts.h"

namespace pos {

int inMoneyView(SaleList& saleList, StockList& stockList) {
    const int32_t total = saleList.total;
    say(text::cashPrompt);
    const IntAnswer cash = readInt();
    if (cash.kind != Answer::number) return -1;  // no number: nothing changes
    const int64_t change = int64_t{cash.value} - total;
    if (change < 0) {
        say(text::cashShort);
        return -1;
    }
    if (!fitsInt32(change)) return -1;  // a change no amount field can hold
    saleList.cash = cash.value;
    saleList.change = static_cast<int32_t>(change);
    calcView(saleList, stockList);
    return 1;
}

void calcView(SaleList& saleList, StockList& stockList) {
    clearScreen();
    if (saleList.pl.header.next == &saleList.pl.tailer) return;
    saleListView(saleList);
    custView(saleList);
    createReceipt(saleList);
    setSalemanage(saleList);
    backView();  // the end of input counts as 1: a written sale always takes its stock off
    calcControl(saleList, stockList);
}

void calcControl(SaleList& saleList, StockList& stockList) {
    Product* line = saleList.pl.header.next;
    while (line != &saleList.pl.tailer) {
        Product* next = line->next;
        // A line without a stock entry of its barcode changes no stock; the
        // lines after it still do.
        if (Stock* entry = findBarcode(stockList, line->barcode)) {
            addToQuantity(*entry, -int64_t{line->quantity});
            rmProduct(line);
        }
        line = next;
    }
    syncStockFile(stockList, day.load());
    initSaleList(saleList);
}

}  // namespace pos
