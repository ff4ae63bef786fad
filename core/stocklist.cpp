/*
 * Keeps the linked stock list and turns it into the daily file's text and back. Entries come in
 * through makeStock and addStock, whether readStockRecords parsed them or a caller built them, and
 * from then on the list owns them. Lookups and the writer walk the nodes between the two
 * sentinels, so both follow list order and the first of several matching entries wins. Writing
 * takes two passes, one measuring and one filling, which must agree byte for byte.
 */
#include "stocklist.h"

#include <algorithm>
#include <charconv>
#include <ios>
#include <optional>
#include <string>

#include "numbers.h"
#include "tokenizer.h"

namespace pos {
namespace {

constexpr int kEof = std::char_traits<char>::eof();

// Frees every entry; the caller then relinks the sentinels or drops them. Not
// through items(): the nodes go while the header still points at them.
void releaseEntries(StockList& list) {
    Stock* node = list.header.next;
    while (node != nullptr && node != &list.tailer) {
        Stock* next = node->next;
        delete node;
        node = next;
    }
}

// The characters of a number's decimal text.
std::size_t decimalLength(int32_t value) {
    // The first digit, and a minus sign if there is one, are counted up front; the loop adds one
    // per further digit. For -120 the length starts at 2 and rest goes 120, 12, 1, giving 4. The
    // 64-bit negation matters for -2147483648, whose positive value does not fit 32 bits.
    std::size_t length = value < 0 ? 2 : 1;
    for (int64_t rest = value < 0 ? -int64_t{value} : value; rest >= 10; rest /= 10) ++length;
    return length;
}

std::size_t recordLength(const Stock& entry) {
    // The 3 is the spaces between the four fields: "milk 1200 001 5" takes 4 + 3 + 4 + 1 + 3 = 15
    // bytes. A change to writeRecord's layout must be made here too.
    return entry.name.size() + entry.barcode.size() + decimalLength(entry.price) + decimalLength(entry.quantity) + 3;
}

// Writes the record of `entry` at `at`, before `end` (room for at least
// recordLength); returns where it ends.
char* writeRecord(char* at, char* end, const Stock& entry) {
    at = std::copy(entry.name.begin(), entry.name.end(), at);
    *at++ = ' ';
    at = std::to_chars(at, end, entry.price).ptr;
    *at++ = ' ';
    at = std::copy(entry.barcode.begin(), entry.barcode.end(), at);
    *at++ = ' ';
    return std::to_chars(at, end, entry.quantity).ptr;
}

}  // namespace

bool FieldReader::next(std::string& field) {
    try {
        nextWord(*buf_, field);
        return !field.empty();
    } catch (const std::ios_base::failure&) {
        // A file buffer throws when a read fails (a folder, an I/O error).
        failed_ = true;
        field.clear();
        return false;
    }
}

void FieldReader::skipLine() {
    try {
        int c = buf_->sgetc();
        while (c != kEof && c != '\n') c = buf_->snextc();
        if (c == '\n') buf_->sbumpc();
    } catch (const std::ios_base::failure&) {
        failed_ = true;
    }
}

StockList::StockList() {
    // With the sentinels joined even when empty, linkStock has a neighbour on both sides and needs
    // no null checks.
    header.next = &tailer;
    tailer.prev = &header;
}

StockList::~StockList() { releaseEntries(*this); }

void initStockList(StockList& list) {
    // Must come before the sentinels are reset, since header.next is the way to the entries.
    releaseEntries(list);
    list.header = Stock{};
    list.tailer = Stock{};
    list.header.next = &list.tailer;
    list.tailer.prev = &list.header;
    list.count = 0;
}

std::unique_ptr<Stock> makeStock(std::string_view name, std::string_view barcode, int32_t quantity, int32_t price) {
    auto entry = std::make_unique<Stock>();
    entry->name = name;
    entry->barcode = barcode;
    entry->quantity = quantity;
    entry->price = price;
    return entry;
}

// `before` may be the tailer but not the header, which has no predecessor. The list's count is
// left alone; addStock raises it.
void linkStock(Stock* before, std::unique_ptr<Stock> entry) {
    Stock* node = entry.release();
    node->prev = before->prev;
    node->next = before;
    // Goes before the next line, which overwrites the old predecessor this one still needs.
    before->prev->next = node;
    before->prev = node;
}

void addStock(StockList& list, std::unique_ptr<Stock> entry) {
    linkStock(&list.tailer, std::move(entry));
    if (list.count < INT32_MAX) list.count += 1;
}

Stock* matchBarcode(const StockList& stockList, std::string_view barcode) {
    for (const Stock& s : items(stockList)) {
        // The list is only read; its entries were never const.
        if (agreeInFirst(s.barcode, barcode, 3)) return const_cast<Stock*>(&s);
    }
    return nullptr;
}

int checkStockList(const StockList& stockList, std::string_view barcode, int32_t& price, std::string& name) {
    const Stock* entry = matchBarcode(stockList, barcode);
    if (entry == nullptr) return 0;
    price = entry->price;
    name = entry->name;
    return 1;
}

Stock* findBarcode(const StockList& stockList, std::string_view barcode) {
    for (const Stock& s : items(stockList)) {
        if (s.barcode == barcode) return const_cast<Stock*>(&s);  // as matchBarcode
    }
    return nullptr;
}

// A record cut short by the end of the input is dropped, and records added before a read failure
// stay in the list. A name with a space puts a word where the price belongs, so the record is
// skipped.
bool readStockRecords(std::streambuf* in, StockList& list) {
    FieldReader reader(in);
    std::string name, price, barcode, quantity;
    while (reader.next(name)) {
        if (!reader.next(price)) break;
        const std::optional<int32_t> priceValue = parseInt32(price);
        if (!priceValue) {
            reader.skipLine();
            continue;
        }
        if (!reader.next(barcode) || !reader.next(quantity)) break;
        const std::optional<int32_t> quantityValue = parseInt32(quantity);
        if (!quantityValue) {
            reader.skipLine();
            continue;
        }
        // Quantity comes before price here, the reverse of the file's order; both are int32_t, so
        // a swap would compile.
        addStock(list, makeStock(name, barcode, *quantityValue, *priceValue));
    }
    return !reader.failed();
}

std::string stockFileContent(const StockList& stockList) {
    std::string content;
    stockFileContent(stockList, content);
    return content;
}

void stockFileContent(const StockList& stockList, std::string& content) {
    // The file's length first, then every byte written in its place: a list
    // of many entries would otherwise copy the text over and over as it grows.
    constexpr std::string_view kSeparator = "\r\n";
    std::size_t length = 0;
    bool first = true;
    for (const Stock& s : items(stockList)) {
        length += (first ? 0 : kSeparator.size()) + recordLength(s);
        first = false;
    }
    // Sized exactly, because writeRecord's text copies do not check against `end`.
    content.resize(length);
    char* at = content.data();
    char* const end = at + length;
    first = true;
    for (const Stock& s : items(stockList)) {
        if (!first) at = std::copy(kSeparator.begin(), kSeparator.end(), at);
        first = false;
        at = writeRecord(at, end, s);
    }
}

// The sum is taken in 64 bits, so 2147483647 + 5 reaches the clamp intact.
void addToQuantity(Stock& entry, int64_t amount) { entry.quantity = clampToInt32(int64_t{entry.quantity} + amount); }

void addReturnedStock(const StockList& returned, StockList& stockList) {
    for (const Stock& r : items(returned)) {
        for (Stock& s : items(stockList)) {
            if (s.name == r.name) {
                addToQuantity(s, r.quantity);
                // Without this, a second stock entry of the same name would receive the quantity
                // again.
                break;
            }
        }
    }
}

}  // namespace pos
