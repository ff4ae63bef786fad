// The settlement's reading of its logs: logs of many blocks and many names,
// and lines whose tokens and numbers are odd.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "settlement.h"
#include "shop_fixture.h"
#include "texts.h"
#include "records.h"

namespace {

using postest::Dialogue;
using postest::kRefundLog;
using postest::kSaleLog;
using postest::kSettlement;
using postest::readFile;
using postest::str;
using postest::writeFile;



const std::string kSaleHead = str(pos::text::receiptNumberLabel) + "2017.09.27.10.00\r\n" + str(pos::text::soldSection);
const std::string kRefundHead =
    str(pos::text::receiptNumberLabel) + "2017.09.27.10.00.\r\n" + str(pos::text::refundedSection);

std::string report(const std::string& sold, const std::string& refunded) {
    return str(pos::text::dateLabel) + "2017.09.27\r\n" + str(pos::text::soldSection) + sold +
           str(pos::text::refundedSection) + refunded;
}

class SettlementLog : public testing::Test {
protected:
    std::string settle() {
        Dialogue console;
        pos::createTotal(sale, stock);
        EXPECT_EQ(console.printed(), "");
        return readFile(kSettlement).value_or("");
    }

    postest::ShopFolder shop;
    postest::CalendarAt at{27, 23, 0};
    pos::SaleList sale;
    pos::StockList stock;
};

// A log and the report section it must give, built side by side.
class Log {
public:
    explicit Log(bool refunds) : refunds_(refunds) {}

    void entry(const std::vector<std::pair<std::string, int32_t>>& lines, int32_t price) {
        text_ += refunds_ ? kRefundHead : kSaleHead;
        int64_t sum = 0;
        for (const auto& [name, quantity] : lines) {
            const std::string q = std::to_string(quantity), p = std::to_string(price);
            text_ += refunds_ ? name + ", " + q + ", " + p + ", 0\r\n" : name + ",\t" + p + ",\t" + q + ",\t0\r\n";
            auto [it, added] = items_.try_emplace(name, Item{0, price});
            if (added) order_.push_back(name);
            it->second.quantity += quantity;
            sum += int64_t{quantity} * price;
        }
        text_ += str(refunds_ ? pos::text::refundLogTotalLabel : pos::text::totalLabel) + std::to_string(sum) + "\r\n";
        total_ += sum;
    }

    // The log without the line end of its last line.
    std::string text() const { return text_.substr(0, text_.size() - 2); }

    std::string section() const {
        std::string lines;
        for (const std::string& name : order_) {
            const Item& item = items_.at(name);
            lines += name + ", " + std::to_string(item.quantity) + ", " + std::to_string(item.price) + ", " +
                     std::to_string(item.quantity * item.price) + "\r\n";
        }
        return lines + str(refunds_ ? pos::text::refundSumLabel : pos::text::salesSumLabel) +
               std::to_string(total_) + "\r\n";
    }

private:
    struct Item {
        int64_t quantity;
        int32_t price;
    };
    bool refunds_;
    std::string text_;
    std::vector<std::string> order_;
    std::map<std::string, Item> items_;
    int64_t total_ = 0;
};

// Logs of some hundred kilobytes: thousands of names, Korean ones among
// them, each sold again at another price; a name longer than a block; the
// last line without its line end.
TEST_F(SettlementLog, ManyNamesOverManyBlocks) {
    const auto nameOf = [](int id) {
        return id % 3 == 0 ? "\xB0\xA1\xB3\xAA" + std::to_string(id) : "item" + std::to_string(id);  // 가나
    };
    Log sales(false), refunds(true);
    for (int e = 0; e < 4000; ++e) {
        std::vector<std::pair<std::string, int32_t>> lines;
        for (int j = 0; j < 1 + e % 5; ++j) lines.emplace_back(nameOf((e * 7 + j * 13) % 5000), 1 + (e + j) % 4);
        if (e == 1500) lines.emplace_back(std::string(100'000, 'L'), 2);
        sales.entry(lines, 100 + e % 7);
        if (e % 3 == 0) refunds.entry(lines, 200 + e % 5);
    }
    writeFile(kSaleLog, sales.text());
    writeFile(kRefundLog, refunds.text());
    EXPECT_TRUE(settle() == report(sales.section(), refunds.section())) << "the report differs";
}

struct LineCase {
    const char* what;
    std::string line;  // an item or total line of the sale log
    std::string sold;  // what the report's sales section holds for it
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class SettlementLine : public SettlementLog, public testing::WithParamInterface<LineCase> {};

TEST_P(SettlementLine, IsReadAsItsTokensSay) {
    writeFile(kSaleLog, kSaleHead + GetParam().line);
    writeFile(kRefundLog, "");
    EXPECT_EQ(settle(), report(GetParam().sold, str(pos::text::refundSumLabel) + "0\r\n"));
}

std::string sum(const char* total) { return str(pos::text::salesSumLabel) + total + "\r\n"; }

const LineCase kLineCases[] = {
    {"delimiters before and between the tokens", " ,.:fruit.,: \t100 ,\t3 :, 99\r\n",
     "fruit, 3, 100, 300\r\n" + sum("0")},
    {"the line end in the last token", "fruit\r\n", "fruit\r\n, 0, 0, 0\r\n" + sum("0")},
    {"the line end a token of its own", "fruit,\t100,\t3,\r\n", "fruit, 3, 100, 300\r\n" + sum("0")},
    {"a line of delimiters without a line end", " .:,", ", 0, 0, 0\r\n" + sum("0")},
    {"missing tokens count 0", "fruit,\t100\r\n", "fruit, 0, 100, 0\r\n" + sum("0")},
    {"signs and digits up to another byte", "fruit,\t-100x,\t+3\t4\r\n", "fruit, 3, -100, -300\r\n" + sum("0")},
    {"tabs and other blanks before a number", "fruit,\t\t100,\t\v3\r\n", "fruit, 3, 100, 300\r\n" + sum("0")},
    {"a total line's amount", str(pos::text::totalLabel) + "\t-12ab\r\n", sum("-12")},
    {"a total word that is only a prefix", str(pos::text::totalWord) + "x 5\r\n",
     str(pos::text::totalWord) + "x, 0, 5, 0\r\n" + sum("0")},
};

INSTANTIATE_TEST_SUITE_P(Lines, SettlementLine, testing::ValuesIn(kLineCases), testcommon::CaseName());

}  // namespace
