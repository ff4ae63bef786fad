// The daily stock file reader on any file content.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "FileManager.h"
#include "console.h"
#include "shop.h"

namespace {

// Writes the fuzz input as day 27's stock file, reads it back and checks the list in three ways:
// each entry has a name and a barcode and is found by that barcode; the list written out as day
// 26's file reads back equal; and getStockList gives the same entries as readStockFile. Lists are
// equal when their entries match pairwise, in order, and their counts agree.
bool sameEntries(const pos::StockList& a, const pos::StockList& b) {
    const pos::ListRange<const pos::Stock> as = pos::items(a);
    const pos::ListRange<const pos::Stock> bs = pos::items(b);
    auto x = as.begin();
    auto y = bs.begin();
    for (; x != as.end() && y != bs.end(); ++x, ++y) {
        if (x->name != y->name || x->barcode != y->barcode || x->price != y->price || x->quantity != y->quantity) {
            return false;
        }
    }
    // The loop stops at the end of the shorter list, so a list that is only the start of the other
    // is caught here.
    return x == as.end() && y == bs.end() && a.count == b.count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    const std::string path = pos::stockFilePathForDay(27);
    posfuzz::putFile(path, posfuzz::bytesOf(data, size));

    pos::StockList read;
    // The file was just put there, so any content, even an empty input, must give the status read.
    if (pos::readStockFile(path, read) != pos::StockFileStatus::read)
        posfuzz::fail("an existing stock file was not read");
    for (const pos::Stock& s : pos::items(read)) {
        if (s.name.empty() || s.barcode.empty()) posfuzz::fail("an entry with an empty field");
        const pos::Stock* found = pos::findBarcode(read, s.barcode);
        // Compares the barcode, not the address, so the check holds even when two entries share a
        // barcode.
        if (found == nullptr || found->barcode != s.barcode) posfuzz::fail("an entry's own barcode is not found");
        int32_t price = 0;
        std::string name;
        if (pos::checkStockList(read, s.barcode, price, name) != 1) posfuzz::fail("an entry's barcode misses");
    }

    // What the writer makes of the list reads back as the same list.
    const std::string again = pos::stockFilePathForDay(26);
    // The copy goes to another day so that day 27's file still holds the raw input when
    // getStockList reads it below.
    posfuzz::putFile(again, pos::stockFileContent(read));
    pos::StockList reread;
    pos::readStockFile(again, reread);
    if (!sameEntries(read, reread)) posfuzz::fail("the rewritten stock file reads back differently");

    // The power-on reader sees the same entries and writes nothing.
    std::istringstream noInput;
    pos::ConsoleScope console(noInput, posfuzz::nullOut(), false);
    const std::unique_ptr<pos::StockList> loaded = pos::getStockList(path, 27);
    if (!sameEntries(read, *loaded)) posfuzz::fail("getStockList differs from readStockFile");
    posfuzz::checkShop();
    return 0;
}
