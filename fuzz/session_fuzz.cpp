// A whole terminal session on any console input, without the clock thread and
// without the shell's "clear". Afterwards the records must agree: every sale
// in the day's sale log has taken its units off the stock file, and every
// refund in the refund log has put them back.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FileManager.h"
#include "numbers.h"
#include "shop.h"
#include "terminal.h"
#include "texts.h"

namespace {

std::string contentOf(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Adds sign x the quantity of every item line of a log to the names' sums.
// Item lines are "name,<sep>a,<sep>b,<sep>amount"; the quantity is field
// `quantityField`.
void addLog(const std::string& log, std::size_t quantityField, std::string_view totalLabel, int64_t sign,
            std::map<std::string, int64_t>& sums) {
    std::size_t at = 0;
    bool inBlock = false;
    bool sectionLine = false;
    while (at < log.size()) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos) posfuzz::fail("a log does not end with a line end");
        const std::string_view line(log.data() + at, end - at);
        at = end + 2;
        if (startsWith(line, pos::text::receiptNumberLabel)) {
            inBlock = true;
            sectionLine = true;
            continue;
        }
        if (!inBlock) posfuzz::fail("a log line outside a block");
        if (sectionLine) {
            sectionLine = false;
            continue;
        }
        if (startsWith(line, totalLabel)) {
            inBlock = false;
            continue;
        }
        std::vector<std::string_view> fields;
        for (std::size_t from = 0;;) {
            const std::size_t comma = line.find(',', from);
            fields.push_back(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
            if (comma == std::string_view::npos) break;
            from = comma + 1;
        }
        if (fields.size() != 4) posfuzz::fail("a log item line without four fields");
        sums[std::string(fields[0])] += sign * pos::atoiValue(fields[quantityField]);
    }
    if (inBlock) posfuzz::fail("a log block without its total line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    std::istringstream in{std::string(posfuzz::bytesOf(data, size))};
    pos::runTerminal(in, posfuzz::nullOut(), pos::SessionOptions{/*startClock=*/false, /*runClear=*/false});
    posfuzz::checkShop();

    // The clock stands still, so the whole session is day 27 from the
    // default stock of 100 each.
    std::map<std::string, int64_t> change;
    addLog(contentOf(pos::saleLogPathOf("20170927")), 2, pos::text::totalLabel, -1, change);
    addLog(contentOf(pos::refundLogPathOf("20170927")), 1, pos::text::refundLogTotalLabel, 1, change);
    pos::StockList stock;
    if (pos::readStockFile(pos::stockFilePath(27), stock) != pos::StockFile::read) {
        posfuzz::fail("the session left no stock file");
    }
    for (const pos::Stock* s = stock.header.next; s != &stock.tailer; s = s->next) {
        if (s->quantity != 100 + change[s->name]) posfuzz::fail("the stock file disagrees with the logs");
        change.erase(s->name);
    }
    for (const auto& [name, sum] : change) {
        if (sum != 0) posfuzz::fail("a logged item is not in the stock file");
    }
    return 0;
}
