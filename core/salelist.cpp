/*
 * Keeps the lines of a sale in a doubly linked list between two sentinel nodes held inside the
 * list object. An empty list still has header and tailer linked to each other, so linking and
 * unlinking need no null tests. Lines arrive as unique_ptr, live on as raw pointers the list owns,
 * and are deleted on removal or when the list is emptied or destroyed.
 */
#include "salelist.h"

#include "numbers.h"

namespace pos {
namespace {

// Frees every line; the caller then relinks the sentinels or drops them. Not
// through items(): the nodes go while the header still points at them.
void releaseLines(ProductList& list) {
    Product* node = list.header.next;
    while (node != nullptr && node != &list.tailer) {
        Product* next = node->next;
        delete node;
        node = next;
    }
}

}  // namespace

ProductList::ProductList() {
    header.next = &tailer;
    tailer.prev = &header;
}

ProductList::~ProductList() { releaseLines(*this); }

std::unique_ptr<Product> makeProduct(std::string_view barcode, int32_t quantity, int32_t price, std::string_view name) {
    auto product = std::make_unique<Product>();
    product->barcode = barcode;
    product->name = name;
    product->quantity = quantity;
    product->price = price;
    return product;
}

void initProductList(ProductList& list) {
    releaseLines(list);
    // Fresh values null the sentinels' links too, so the relinking has to come after.
    list.header = Product{};
    list.tailer = Product{};
    list.header.next = &list.tailer;
    list.tailer.prev = &list.header;
    list.count = 0;
}

void linkProduct(Product* node, std::unique_ptr<Product> product) {
    Product* p = product.release();
    p->prev = node->prev;
    p->next = node;
    // Must run before node->prev is overwritten, which is the only way here to the old
    // predecessor.
    node->prev->next = p;
    node->prev = p;
}

void addProduct(ProductList& list, std::unique_ptr<Product> product) { linkProduct(&list.tailer, std::move(product)); }

void rmProduct(Product* node) {
    node->prev->next = node->next;
    node->next->prev = node->prev;
    delete node;
}

void initSaleList(SaleList& sale) {
    sale.total = 0;
    sale.cash = 0;
    sale.change = 0;
    initProductList(sale.pl);
}

// Widened before subtracting, so the difference cannot overflow; cash 5000 and total 4200 give
// 800.
void setChange(SaleList& sale) { sale.change = clampToInt32(int64_t{sale.cash} - sale.total); }

// Counting starts at 1, so 0 or a negative number matches no line.
Product* lineAt(const ProductList& list, int32_t number) {
    int32_t at = 0;
    for (const Product& p : items(list)) {
        // The list is only read; its lines were never const.
        if (++at == number) return const_cast<Product*>(&p);
    }
    return nullptr;
}

int32_t lineCount(const ProductList& list) {
    int32_t n = 0;
    for ([[maybe_unused]] const Product& p : items(list)) ++n;
    return n;
}

int64_t sumOfLines(const ProductList& list) {
    int64_t sum = 0;
    for (const Product& p : items(list)) sum += int64_t{p.price} * p.quantity;
    return sum;
}

}  // namespace pos
