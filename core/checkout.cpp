#include "checkout.h"

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "intent.h"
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

namespace {

// Takes each line's quantity off the stock entry of its barcode and removes
// the line; a line without such an entry changes no stock, and the lines
// after it still do.
void takeOffStock(SaleList& saleList, StockList& stockList) {
    // items() has read the next line already: the line in hand may go.
    for (Product& line : items(saleList.pl)) {
        if (Stock* entry = findBarcode(stockList, line.barcode)) {
            addToQuantity(*entry, -int64_t{line.quantity});
            rmProduct(&line);
        }
    }
}

}  // namespace

void calcView(SaleList& saleList, StockList& stockList) {
    clearScreen();
    if (items(saleList.pl).empty()) return;
    saleListView(saleList);
    custView(saleList);

    // The receipt, its log entry and the stock file are one operation: once
    // its intent is on disk, a stop at any instant is completed at the next
    // start. Everything is stamped from one reading of the calendar.
    const DateStamp now = saleStampNow();
    Operation sale(OperationKind::sale);
    const SaleWrites records = planSale(sale, saleList, now);
    // Nothing reads the stock list while the back prompt waits, so it is
    // taken off now and the file's bytes are known before the first record.
    takeOffStock(saleList, stockList);
    const std::string saleDayStock = stockFilePathOf(now.date());
    const Operation::Write stock = sale.replace(saleDayStock, stockFileContent(stockList));
    if (isKeptStockFile(saleDayStock)) sale.drop(stock);
    sale.begin();
    writeRecord(sale, records.receipt);
    writeRecord(sale, records.log);

    backView();  // the end of input counts as 1: a written sale always takes its stock off
    crashPoint("back prompt answered");

    // The stock goes to the file of the day the prompt was answered on.
    const std::string answeredDayStock = todaysStockFilePath();
    sale.retarget(stock, answeredDayStock, !isKeptStockFile(answeredDayStock));
    if (!sale.carryOut(stock)) {
        say(text::fileNotOpenedSpaced);
        reportStockFileNotWritten(answeredDayStock, sale.failureOf(stock));
    }
    initSaleList(saleList);
}

void calcControl(SaleList& saleList, StockList& stockList) {
    takeOffStock(saleList, stockList);
    writeStockFile(todaysStockFilePath(), stockFileContent(stockList));
    initSaleList(saleList);
}

}  // namespace pos
