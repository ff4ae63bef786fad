/*
 * Builds the text of each screen in one string and passes it to say in a single call; only the
 * cashier screen writes anything back to the sale.
 */
#include "screens.h"

#include <string>

#include "console.h"
#include "texts.h"

namespace pos {

void saleListView(SaleList& sale) {
    std::string screen = "\n";
    screen += text::rule;
    screen += text::casherTitle;
    screen += text::rule;
    screen += text::columnHeads;
    int32_t rows = 0;
    for (const Product& p : items(sale.pl)) {
        ++rows;
        screen += " " + std::to_string(rows);
        screen += "\t  " + p.name;
        screen += "\t  " + std::to_string(p.price);
        screen += "\t\t  " + std::to_string(p.quantity);
        // Widened to 64 bits before multiplying: 50000 x 50000 is 2500000000, past the 32-bit
        // limit of 2147483647.
        screen += "\t\t  " + std::to_string(int64_t{p.price} * p.quantity) + "\n";
    }
    screen += text::closingRule;
    screen += "\n";
    say(screen);
    // Set once the walk over the lines has ended; an empty list gives 0.
    sale.pl.count = rows;
}

void custView(const SaleList& sale) {
    std::string screen = "\n";
    screen += text::rule;
    screen += text::customerTitle;
    screen += text::rule;
    // The amounts are shown as stored, and change is not worked out here, so they must be current
    // before the call.
    screen += std::string(text::totalBuy) + std::to_string(sale.total) + std::string(text::amountEnd);
    screen += std::string(text::cashLabel) + std::to_string(sale.cash) + std::string(text::amountEnd);
    screen += std::string(text::changeLabel) + std::to_string(sale.change) + std::string(text::amountEnd);
    screen += text::rule;
    say(screen);
}

void displayPL(const ProductList& list) {
    std::string lines;
    for (const Product& p : items(list)) {
        lines += p.name;
        lines += text::listBar;
        lines += "\n";
    }
    // With no lines, say still gets called, with an empty string.
    say(lines);
}

}  // namespace pos
