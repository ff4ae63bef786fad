// The current sale and any list of sale lines.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "listrange.h"

namespace pos {

// One line of a sale. Owns its texts; unlinked until added to a list.
struct Product {
    std::string barcode;
    std::string name;
    int32_t quantity = 0;
    int32_t price = 0;
    Product* prev = nullptr;
    Product* next = nullptr;
};

// Sale lines between two sentinels held by value. Owns every line and frees
// them when it goes; neither copyable nor movable (the nodes point at the
// sentinels).
struct ProductList {
    Product header;
    Product tailer;
    // The number of lines the cashier screen showed when last drawn, not the
    // list's size: adding and removing lines leave it as it is. Written only
    // by initProductList and saleListView.
    int32_t count = 0;

    ProductList();
    ~ProductList();
    ProductList(const ProductList&) = delete;
    ProductList& operator=(const ProductList&) = delete;
    ProductList(ProductList&&) = delete;
    ProductList& operator=(ProductList&&) = delete;
};

// The lines of a list, in order; the loop body may remove the line it is
// given (see ListRange).
inline ListRange<Product> items(ProductList& list) { return {list.header, list.tailer}; }
inline ListRange<const Product> items(const ProductList& list) { return {list.header, list.tailer}; }

// The current sale.
struct SaleList {
    int32_t total = 0;   // sum of price x quantity over the lines
    int32_t cash = 0;    // set at payment
    int32_t change = 0;  // set at payment
    ProductList pl;
};

// A new, unlinked line (note the argument order); the caller owns it until a
// list takes it.
std::unique_ptr<Product> makeProduct(std::string_view barcode, int32_t quantity, int32_t price, std::string_view name);

// Empties the list, freeing its lines, and sets count to 0.
void initProductList(ProductList& list);

// Appends `product` before the tailer; the list takes it over. count stays.
void addProduct(ProductList& list, std::unique_ptr<Product> product);

// Inserts `product` immediately before `node` (never the header).
void linkProduct(Product* node, std::unique_ptr<Product> product);

// Unlinks and destroys a line (never a sentinel). Neither count nor any
// total changes; callers adjust totals themselves.
void rmProduct(Product* node);

// Empties the sale: total, cash and change 0, no lines.
void initSaleList(SaleList& sale);

// Sets change to cash minus total, held at the 32-bit limits.
void setChange(SaleList& sale);

// The line at 1-based position `number`, or nullptr past the end.
Product* lineAt(const ProductList& list, int32_t number);

// The number of lines on the list.
int32_t lineCount(const ProductList& list);

// The sum of price x quantity over the lines, in 64 bits.
int64_t sumOfLines(const ProductList& list);

}  // namespace pos
