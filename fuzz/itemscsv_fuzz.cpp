// posstock's items CSV reader on any bytes: every problem names a line of the
// text; rows it takes make a list that exports and imports back as itself,
// and whose stock file reads back as the same entries.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "FileManager.h"
#include "shop.h"
#include "stockcsv.h"

namespace {

bool sameEntries(const pos::StockList& a, const pos::StockList& b) {
    const pos::Stock* x = a.header.next;
    const pos::Stock* y = b.header.next;
    for (; x != &a.tailer && y != &b.tailer; x = x->next, y = y->next) {
        if (x->name != y->name || x->barcode != y->barcode || x->price != y->price || x->quantity != y->quantity) {
            return false;
        }
    }
    return x == &a.tailer && y == &b.tailer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text = posfuzz::bytesOf(data, size);
    int64_t lines = 1;
    for (const char c : text) lines += c == '\n' || c == '\r' ? 1 : 0;

    pos::ItemRows rows;
    pos::readItemsCsv(text, rows);
    for (const pos::RowProblem& p : rows.problems) {
        if (p.line < 1 || p.line > lines) posfuzz::fail("a problem names no line of the text");
        if (p.reason.empty()) posfuzz::fail("a problem without a reason");
    }
    if (rows.lines.size() != rows.entries.size()) posfuzz::fail("a row without its line");

    pos::StockList list;
    if (!rows.problems.empty() || !pos::importItems(list, rows).empty()) return 0;
    pos::itemsTable(list);

    // Exported and imported again: the same list, the same stock file.
    int64_t notCp949 = 0;
    const std::string csv = pos::itemsCsv(list, &notCp949);
    if (notCp949 != 0) posfuzz::fail("an imported name is not CP949");
    pos::ItemRows again;
    pos::readItemsCsv(csv, again);
    pos::StockList reimported;
    if (!again.problems.empty() || !pos::importItems(reimported, again).empty()) {
        posfuzz::fail("the exported items are refused");
    }
    if (!sameEntries(list, reimported)) posfuzz::fail("the exported items import as another list");

    // The stock file the terminal would read holds the same entries.
    const std::string file = pos::stockFileContent(list);
    pos::StockList loaded;
    std::istringstream in(file);
    if (!pos::readStockRecords(in.rdbuf(), loaded) || !sameEntries(list, loaded)) {
        posfuzz::fail("the stock file reads back as another list");
    }
    return 0;
}
