/*
 * Changes or removes a line of the current sale and keeps the sale's total in step with it. The
 * views ask for a line number until one is in range or input ends; NOGControl then checks a change
 * against the stock before it touches line or total, so a refused change leaves both as they were.
 */
#include "quantity.h"

#include "console.h"
#include "numbers.h"
#include "texts.h"

namespace pos {

int numOfGoodsView(SaleList& saleList, StockList& stockList) {
    // With no lines no number could be accepted: back to the menu at once.
    if (saleList.pl.count < 1 || lineCount(saleList.pl) == 0) return -1;
    int32_t lineNumber = 0;
    while (lineNumber < 1 || lineNumber > saleList.pl.count) {
        say(text::lineNumberPrompt);
        const IntAnswer answer = readInt();
        if (answer.kind == Answer::end) return -1;
        discardChar();
        // An answer that is not a number becomes 0, which is out of range, so the prompt comes
        // again.
        lineNumber = answer.kind == Answer::number ? answer.value : 0;
    }
    say(text::howMany);
    const IntAnswer change = readInt();
    if (change.kind != Answer::number) return -1;  // no number: nothing changes
    return NOGControl(lineNumber, change.value, saleList, stockList);
}

// Returns the line's new quantity, 0 when the line was removed, or -1 when nothing changed.
int NOGControl(int32_t lineNumber, int32_t quantityChange, SaleList& saleList, StockList& stockList) {
    Product* line = lineAt(saleList.pl, lineNumber);
    if (line == nullptr) return -1;
    // A line without a stock entry of its barcode has nothing on hand.
    const Stock* entry = findBarcode(stockList, line->barcode);
    const int64_t available = entry != nullptr ? entry->quantity : 0;
    const int64_t newQuantity = int64_t{line->quantity} + quantityChange;
    const int64_t newTotal = int64_t{saleList.total} + int64_t{line->price} * quantityChange;
    // The range matters only for values that will be stored; a removal stores neither of these
    // two.
    const bool outOfRange = newQuantity > 0 && (!fitsInt32(newQuantity) || !fitsInt32(newTotal));
    if (newQuantity > available || outOfRange) {
        say(line->name + std::string(text::shortStock));
        backView();
        return -1;
    }
    if (newQuantity > 0) {
        line->quantity = static_cast<int32_t>(newQuantity);
        saleList.total = static_cast<int32_t>(newTotal);
        return line->quantity;
    }
    // Takes off what the line held, not the change asked for: 3 units at 500 with a change of -5
    // lower the total by 1500, not 2500.
    saleList.total = clampToInt32(int64_t{saleList.total} - int64_t{line->price} * line->quantity);
    rmProduct(line);
    return 0;
}

void rmOfList(SaleList& saleList, StockList& /*stockList*/) {
    int32_t lineNumber = 0;
    while (lineNumber <= 0 || lineNumber > saleList.pl.count) {
        if (saleList.pl.count < 1) return;  // nothing could be chosen
        say(text::removePrompt);
        const IntAnswer answer = readInt();
        if (answer.kind == Answer::end) return;
        lineNumber = answer.kind == Answer::number ? answer.value : 0;
    }
    Product* line = lineAt(saleList.pl, lineNumber);
    if (line == nullptr) return;
    // The total must be lowered first, since rmProduct frees the line whose price and quantity are
    // read here.
    saleList.total = clampToInt32(int64_t{saleList.total} - int64_t{line->price} * line->quantity);
    rmProduct(line);
}

}  // namespace pos
