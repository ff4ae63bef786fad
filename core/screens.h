// The cashier and customer screens.
#pragma once

#include "salelist.h"

namespace pos {

// Draws the cashier screen (the sale's lines, numbered from 1) and sets
// sale.pl.count to the number of rows drawn.
void saleListView(SaleList& sale);

// Draws the customer screen: total, cash and change. Changes nothing.
void custView(const SaleList& sale);

// Prints each line's name followed by "ㅣ" and a newline.
void displayPL(const ProductList& list);

}  // namespace pos
