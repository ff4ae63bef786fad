// A whole terminal session on any console input, without the clock thread and
// without the shell's "clear". Afterwards the records must agree: every sale
// in the day's sale log has taken its units off the stock file, and every
// refund in the refund log has put them back; the receipt is the last sale's,
// with the stamp and the items of its log entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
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

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One entry of a log, its lines without their line ends: the receipt-number
// line, the item lines, the total line. The section line after the number
// is the same in every entry.
struct Block {
    std::string_view number;
    std::vector<std::string_view> items;
    std::string_view total;
};

// The entries of a log, which must be whole: every line ends with CR LF, and
// every entry runs from its receipt-number line to its total line.
std::vector<Block> blocksOf(const std::string& log, std::string_view totalLabel) {
    std::vector<Block> blocks;
    std::size_t at = 0;
    bool inBlock = false;
    bool sectionLine = false;
    while (at < log.size()) {
        std::size_t end = log.find("\r\n", at);
        if (end == std::string::npos) posfuzz::fail("a log does not end with a line end");
        const std::string_view line(log.data() + at, end - at);
        at = end + 2;
        if (startsWith(line, pos::text::receiptNumberLabel)) {
            if (inBlock) posfuzz::fail("a log block without its total line");
            blocks.push_back({line, {}, {}});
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
            blocks.back().total = line;
            inBlock = false;
            continue;
        }
        blocks.back().items.push_back(line);
    }
    if (inBlock) posfuzz::fail("a log block without its total line");
    return blocks;
}

// The comma-separated fields of an item line: "name,<sep>a,<sep>b,<sep>amount".
std::vector<std::string_view> fieldsOf(std::string_view line) {
    std::vector<std::string_view> fields;
    for (std::size_t from = 0;;) {
        const std::size_t comma = line.find(',', from);
        fields.push_back(line.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
    }
    if (fields.size() != 4) posfuzz::fail("a log item line without four fields");
    return fields;
}

// Adds sign x the quantity (field `quantityField`) of every item line of the
// blocks to the names' sums.
void addQuantities(const std::vector<Block>& blocks, std::size_t quantityField, int64_t sign,
                   std::map<std::string, int64_t>& sums) {
    for (const Block& block : blocks) {
        for (std::string_view item : block.items) {
            const std::vector<std::string_view> fields = fieldsOf(item);
            sums[std::string(fields[0])] += sign * pos::atoiValue(fields[quantityField]);
        }
    }
}

std::string replaced(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    for (std::size_t at = 0;;) {
        const std::size_t found = text.find(from, at);
        out += text.substr(at, found == std::string_view::npos ? found : found - at);
        if (found == std::string_view::npos) return out;
        out += to;
        at = found + from.size();
    }
}

// The clock stands still, so every sale has one receipt number and the one
// receipt file is the last sale's: its number line and date line carry the
// last log entry's stamp, and its items are that entry's with ", " for ",\t".
void checkReceipt(const std::vector<Block>& sales) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(pos::kReceiptRecord.folder)) {
        names.push_back(entry.path().filename().string());
    }
    if (sales.empty()) {
        if (!names.empty()) posfuzz::fail("a receipt without a sale-log entry");
        return;
    }
    const Block& last = sales.back();
    const std::string_view stamp = last.number.substr(pos::text::receiptNumberLabel.size());  // 2017.09.DD.hh.mm
    if (stamp.size() != 16 || !startsWith(stamp, "2017.09.")) {
        posfuzz::fail("a sale-log entry with another stamp");
    }
    const std::string path = pos::receiptPathOf(replaced(stamp, ".", ""));
    if (names.size() != 1 || std::string(pos::kReceiptRecord.folder) + "/" + names[0] != path) {
        posfuzz::fail("the receipt is not named by the last entry's stamp");
    }
    std::string receipt = std::string(last.number) + ".\r\n" + std::string(pos::text::dateLabel) +
                          std::string(stamp.substr(0, 11)) + "\r\n" + std::string(pos::text::soldSection);
    for (std::string_view item : last.items) receipt += replaced(item, ",\t", ", ") + "\r\n";
    receipt += last.total;
    if (contentOf(path) != receipt) posfuzz::fail("the receipt differs from the last sale-log entry");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    std::istringstream in{std::string(posfuzz::bytesOf(data, size))};
    pos::runTerminal(in, posfuzz::nullOut(), pos::SessionOptions{/*startClock=*/false, /*runClear=*/false});
    posfuzz::checkShop();

    // The clock stands still, so the whole session is day 27 from the
    // default stock of 100 each: the units each item lost are what all sale
    // entries took off less what all refund blocks put back.
    const std::string saleLog = contentOf(pos::saleLogPathOf("20170927"));
    const std::string refundLog = contentOf(pos::refundLogPathOf("20170927"));
    const std::vector<Block> sales = blocksOf(saleLog, pos::text::totalLabel);
    const std::vector<Block> refunds = blocksOf(refundLog, pos::text::refundLogTotalLabel);
    checkReceipt(sales);
    std::map<std::string, int64_t> change;
    addQuantities(sales, 2, -1, change);
    addQuantities(refunds, 1, 1, change);
    pos::StockList stock;
    if (pos::readStockFile(pos::stockFilePathForDay(27), stock) != pos::StockFileStatus::read) {
        posfuzz::fail("the session left no stock file");
    }
    for (const pos::Stock& s : pos::items(stock)) {
        if (s.quantity != 100 + change[s.name]) posfuzz::fail("the stock file disagrees with the logs");
        change.erase(s.name);
    }
    for (const auto& [name, sum] : change) {
        if (sum != 0) posfuzz::fail("a logged item is not in the stock file");
    }
    return 0;
}
