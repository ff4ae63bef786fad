#include "settlement.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "numbers.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {
namespace {

// One item name of a log: its summed quantity and its first line's price.
struct Aggregate {
    std::string name;
    int64_t quantity;
    int32_t price;
};

// Items in first-seen order, with an index beside them for the name look-up,
// so a long log is read in one pass and memory grows with the names only.
struct Section {
    std::vector<Aggregate> items;
    std::unordered_map<std::string, std::size_t> index;
    int64_t total = 0;
};

// Which token holds what in one log's lines.
struct LogLayout {
    std::string_view totalWord;
    std::size_t priceToken;
    std::size_t quantityToken;
};

constexpr LogLayout kSaleLog{text::totalWord, 1, 2};
constexpr LogLayout kRefundLog{text::refundTotalWord, 2, 1};

// Rows are numbered across both logs; the latest marker row carries over.
struct RowCursor {
    int64_t row = 0;
    int64_t latestMarker = 0;
};

std::string_view tokenAt(const std::vector<std::string>& tokens, std::size_t i) {
    return i < tokens.size() ? std::string_view(tokens[i]) : std::string_view();
}

void classify(const std::vector<std::string>& tokens, const LogLayout& layout, RowCursor& cursor,
              Section& section) {
    const int64_t r = cursor.row++;
    const std::string_view first = tokenAt(tokens, 0);
    if (first == text::receiptWord) {
        cursor.latestMarker = r;
        return;
    }
    if (r <= cursor.latestMarker + 1) return;
    if (first == layout.totalWord) {
        section.total += atoiValue(tokenAt(tokens, 1));
        return;
    }
    const int32_t quantity = atoiValue(tokenAt(tokens, layout.quantityToken));
    const auto [it, added] = section.index.try_emplace(std::string(first), section.items.size());
    if (added) {
        section.items.push_back({std::string(first), quantity, atoiValue(tokenAt(tokens, layout.priceToken))});
    } else {
        section.items[it->second].quantity += quantity;
    }
}

// The decimal text of a x b, exact whatever its size.
std::string productText(int64_t a, int32_t b) {
    __extension__ using Wide = __int128;
    Wide value = static_cast<Wide>(a) * b;
    const bool negative = value < 0;
    std::string digits;
    do {
        const int digit = static_cast<int>(value % 10);
        digits.insert(digits.begin(), static_cast<char>('0' + (digit < 0 ? -digit : digit)));
        value /= 10;
    } while (value != 0);
    return negative ? "-" + digits : digits;
}

// Reads one log into its section; false when it cannot be opened.
bool readLog(const std::string& path, const LogLayout& layout, RowCursor& cursor, Section& section) {
    return forEachLine(path, [&](const std::string& line) { classify(tokenize(line), layout, cursor, section); });
}

std::string sectionLines(const Section& section) {
    std::string lines;
    for (const Aggregate& item : section.items) {
        lines += item.name + ", " + std::to_string(item.quantity) + ", " + std::to_string(item.price) + ", " +
                 productText(item.quantity, item.price) + "\r\n";
    }
    return lines;
}

}  // namespace

int createTotal(SaleList& sale, StockList& stockList) { return createTotal(sale, stockList, day.load()); }

int createTotal(SaleList& /*sale*/, StockList& /*stockList*/, int32_t dayToSettle) {
    const std::string dd = makesnum2(dayToSettle);
    const std::string y = makeY();
    const std::string m = makeM();
    Appender report(settlementPathOf(y + m + dd));
    if (!report.isOpen()) {
        say(text::fileNotOpened);
        return 1;
    }
    std::string content = std::string(text::dateLabel) + y + "." + m + "." + dd + "\r\n";
    content += text::soldSection;
    RowCursor cursor;
    Section sales;
    if (readLog(saleLogPathOf(y + m + dd), kSaleLog, cursor, sales)) {
        content += sectionLines(sales) + std::string(text::salesSumLabel) + std::to_string(sales.total) + "\r\n";
    } else {
        say(text::fileNotOpened);
    }
    content += text::refundedSection;
    Section refunds;
    if (readLog(refundLogPathOf(y + m + dd), kRefundLog, cursor, refunds)) {
        content += sectionLines(refunds) + std::string(text::refundSumLabel) + std::to_string(refunds.total) +
                   "\r\n";
    } else {
        say(text::fileNotOpened);
    }
    if (!report.append(content)) say(text::fileNotOpened);
    return 1;
}

}  // namespace pos
