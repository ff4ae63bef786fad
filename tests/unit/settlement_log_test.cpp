// The settlement's reading of its logs: logs of many blocks and many names,
// and lines whose tokens and numbers are odd.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "records.h"
#include "settlement.h"
#include "shop_fixture.h"
#include "texts.h"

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

    std::string text() const { return text_; }

    std::string section() const {
        std::string lines;
        for (const std::string& name : order_) {
            const Item& item = items_.at(name);
            lines += name + ", " + std::to_string(item.quantity) + ", " + std::to_string(item.price) + ", " +
                     std::to_string(item.quantity * item.price) + "\r\n";
        }
        return lines + str(refunds_ ? pos::text::refundSumLabel : pos::text::salesSumLabel) + std::to_string(total_) +
               "\r\n";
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
// them, each sold again at another price; a name longer than a block; a last
// entry whose total line has no line end, which is not whole and not read.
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
    Log cut(false), cutRefund(true);
    cut.entry({{nameOf(1), 3}, {"onlyInTheCutEntry", 1}}, 100);
    cutRefund.entry({{nameOf(2), 1}}, 100);
    const auto withoutLineEnd = [](const std::string& text) { return text.substr(0, text.size() - 2); };
    writeFile(kSaleLog, sales.text() + withoutLineEnd(cut.text()));
    writeFile(kRefundLog, refunds.text() + withoutLineEnd(cutRefund.text()));
    EXPECT_TRUE(settle() == report(sales.section(), refunds.section())) << "the report differs";
}

struct LineCase {
    const char* what;
    std::string line;  // an item or total line of the sale log
    std::string sold;  // what the report's sales section holds for it
};

void PrintTo(const LineCase& c, std::ostream* os) { *os << c.what; }

class SettlementLine : public SettlementLog, public testing::WithParamInterface<LineCase> {};

// Each line is read in an entry that a total line of 0 makes whole; a line
// without a line end can only be the log's last, and its entry is then cut.
TEST_P(SettlementLine, IsReadAsItsTokensSay) {
    const std::string& line = GetParam().line;
    writeFile(kSaleLog, kSaleHead + line + (line.ends_with('\n') ? str(pos::text::totalLabel) + "0\r\n" : ""));
    writeFile(kRefundLog, "");
    EXPECT_EQ(settle(), report(GetParam().sold, str(pos::text::refundSumLabel) + "0\r\n"));
}

std::string sum(const char* total) { return str(pos::text::salesSumLabel) + total + "\r\n"; }

const LineCase kLineCases[] = {
    {"delimiters before and between the tokens", " ,.:fruit.,: \t100 ,\t3 :, 99\r\n",
     "fruit, 3, 100, 300\r\n" + sum("0")},
    {"the line end in the last token", "fruit\r\n", "fruit\r\n, 0, 0, 0\r\n" + sum("0")},
    {"the line end a token of its own", "fruit,\t100,\t3,\r\n", "fruit, 3, 100, 300\r\n" + sum("0")},
    {"a line of delimiters without a line end", " .:,", sum("0")},
    {"missing tokens count 0", "fruit,\t100\r\n", "fruit, 0, 100, 0\r\n" + sum("0")},
    {"signs and digits up to another byte", "fruit,\t-100x,\t+3\t4\r\n", "fruit, 3, -100, -300\r\n" + sum("0")},
    {"tabs and other blanks before a number", "fruit,\t\t100,\t\v3\r\n", "fruit, 3, 100, 300\r\n" + sum("0")},
    {"a total line's amount", str(pos::text::totalLabel) + "\t-12ab\r\n", sum("-12")},
    {"a total word that is only a prefix", str(pos::text::totalWord) + "x 5\r\n",
     str(pos::text::totalWord) + "x, 0, 5, 0\r\n" + sum("0")},
};

INSTANTIATE_TEST_SUITE_P(Lines, SettlementLine, testing::ValuesIn(kLineCases), testcommon::CaseName());

// ==== Bytes that are not part of a whole entry ====

std::string saleTotal(const std::string& amount) { return str(pos::text::totalLabel) + amount + "\r\n"; }

const std::string kFruitEntry = kSaleHead + "fruit,\t100,\t2,\t200\r\n" + saleTotal("200");
const std::string kBeerEntry = kSaleHead + "beer,\t150,\t1,\t150\r\n" + saleTotal("150");
// The start of an entry of milk, which is never whole in the cases below.
const std::string kMilkStart = kSaleHead + "milk,\t90,\t1,\t90\r\n";
const std::string kZeros(73, '\0');
const std::string kCutEnd(pos::kCutLineEnd);

struct TailCase {
    const char* what;
    std::string log;
    std::string sold;  // the report's sales section
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

class SettlementTail : public SettlementLog, public testing::WithParamInterface<TailCase> {};

// Only whole entries are read; what lies outside them is passed over, and
// the entries after it are read as written.
TEST_P(SettlementTail, IsNotReadAsAnEntry) {
    writeFile(kSaleLog, GetParam().log);
    writeFile(kRefundLog, "");
    EXPECT_EQ(settle(), report(GetParam().sold, str(pos::text::refundSumLabel) + "0\r\n"));
}

const std::string kFruitSold = "fruit, 2, 100, 200\r\n" + sum("200");
const std::string kBothSold = "fruit, 2, 100, 200\r\nbeer, 1, 150, 150\r\n" + sum("350");

const TailCase kTailCases[] = {
    {"AnEntryCutBeforeItsTotalLine", kFruitEntry + kMilkStart, kFruitSold},
    {"AnEntryCutByTheNext", kMilkStart + kFruitEntry, kFruitSold},
    {"ATotalLineWithoutItsLineEnd", kFruitEntry + kMilkStart + str(pos::text::totalLabel) + "90", kFruitSold},
    {"ATotalLineWithoutItsLf", kFruitEntry + kMilkStart + str(pos::text::totalLabel) + "90\r", kFruitSold},
    {"AMarkerWithoutItsLineEnd", kFruitEntry + str(pos::text::receiptNumberLabel) + "2017.09.2", kFruitSold},
    {"ZerosAPowerCutLeft", kFruitEntry + kZeros, kFruitSold},
    // What an append leaves after each tail: the tail's line ended, the new
    // entry on a line of its own.
    {"ZerosThenAnEntry", kFruitEntry + kZeros + kCutEnd + kBeerEntry, kBothSold},
    {"ZerosInsideAnEntryThenAnEntry", kFruitEntry + kMilkStart + kZeros + kCutEnd + kBeerEntry, kBothSold},
    {"ACutItemLineThenAnEntry", kFruitEntry + kMilkStart + "milk,\t9" + kCutEnd + kBeerEntry, kBothSold},
    {"ATotalLineCutInItsNumberThenAnEntry",
     kFruitEntry + kMilkStart + str(pos::text::totalLabel) + "9" + kCutEnd + kBeerEntry, kBothSold},
    {"ATotalLineWithoutItsLfThenAnEntry",
     kFruitEntry + kMilkStart + str(pos::text::totalLabel) + "90\r" + kCutEnd + kBeerEntry, kBothSold},
    {"LinesOutsideAnyEntry",
     "milk,\t90,\t1,\t90\r\n" + saleTotal("90") + kFruitEntry + "milk,\t90,\t1,\t90\r\n" + saleTotal("90") +
         kBeerEntry + "milk,\t90,\t1,\t90\r\n",
     kBothSold},
};

INSTANTIATE_TEST_SUITE_P(Logs, SettlementTail, testing::ValuesIn(kTailCases), testcommon::CaseName());

// The refund log is read the same way.
TEST_F(SettlementLog, ARefundBlockCutShortIsNotRead) {
    const std::string block = kRefundHead + "fruit, 1, 100, 100\r\n" + str(pos::text::refundLogTotalLabel) + "100\r\n";
    writeFile(kSaleLog, "");
    writeFile(kRefundLog, kRefundHead + "milk, 1, 90, 90\r\n" + block + kRefundHead + "beer, 1, 150, 150\r\n" +
                              str(pos::text::refundLogTotalLabel) + "15" + kCutEnd + block + kRefundHead);
    EXPECT_EQ(settle(), report(sum("0"), "fruit, 2, 100, 200\r\n" + str(pos::text::refundSumLabel) + "200\r\n"));
}

// An entry of many blocks counts once its total line shows it whole, its
// names in the order of its lines; one cut off after many blocks not at all.
TEST_F(SettlementLog, AnEntryOfManyBlocksCountsOnlyWhole) {
    Log sales(false);
    sales.entry({{"first", 1}}, 100);
    std::vector<std::pair<std::string, int32_t>> lines;
    for (int i = 0; i < 30000; ++i) lines.emplace_back("name" + std::to_string(i % 7000), 1);
    lines.emplace_back("first", 2);
    sales.entry(lines, 100);
    std::string log = sales.text() + kSaleHead;
    for (int i = 0; i < 30000; ++i) log += "cut" + std::to_string(i % 9000) + ",\t5,\t1,\t5\r\nfirst,\t5,\t1,\t5\r\n";
    ASSERT_GT(log.size() - sales.text().size(), 8 * pos::LineReader::kBlock);
    const std::size_t before = sales.text().size();
    sales.entry({{"last", 1}}, 100);
    log += sales.text().substr(before);
    writeFile(kSaleLog, log);
    writeFile(kRefundLog, "");
    EXPECT_TRUE(settle() == report(sales.section(), str(pos::text::refundSumLabel) + "0\r\n")) << "the report differs";
}

// A line longer than the reader takes is not read, nor the entry it is in,
// and is named once per log on standard error; the entries after it are read.
TEST_F(SettlementLog, LinesTooLongToReadAreNamedAndLeftOut) {
    const std::string tooLong(pos::LineReader::kLongestLine, 'x');
    writeFile(kSaleLog, kMilkStart + tooLong + ",\t1,\t1,\t1\r\n" + saleTotal("1") + kFruitEntry + kSaleHead + tooLong +
                            "\r\n" + saleTotal("1") + kBeerEntry);
    writeFile(kRefundLog, kRefundHead + tooLong + tooLong);  // one endless line
    postest::CapturedErrors errors;
    EXPECT_EQ(settle(), report(kBothSold, str(pos::text::refundSumLabel) + "0\r\n"));
    EXPECT_EQ(errors.text(), "posterm: " + kSaleLog + ": 2 lines longer than 1048576 bytes are not read\n" +
                                 "posterm: " + kRefundLog + ": a line longer than 1048576 bytes is not read\n");
}

}  // namespace
