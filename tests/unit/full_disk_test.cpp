// A checkout whose sale-log append runs into a full disk part of the way:
// the log keeps the length it had, the failure is reported as for any log
// that cannot be written, and the next entry starts on a clean line end.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "checkout.h"
#include "intent.h"
#include "records.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

using postest::Dialogue;
using postest::readFile;

const std::string kLog = pos::saleLogPathOf("20170927");

struct CutCase {
    const char* what;
    // How many bytes of an entry of `size` bytes reach the disk before it is full.
    std::size_t (*through)(std::size_t size);
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.what; }

class FullDiskAtTheSaleLog : public testing::TestWithParam<CutCase> {
protected:
    postest::ShopFolder shop;
    postest::CalendarAt at{27, 13, 40};
    postest::WriteFaultGuard faults;
    pos::StockList stock;
    pos::SaleList sale;

    void SetUp() override { postest::fillDefaultStock(stock); }
};

TEST_P(FullDiskAtTheSaleLog, KeepsTheLogWholeAndTheNextEntryUnglued) {
    // An earlier sale already stands in the log.
    postest::fillSale(sale, {{"010", "beer", 150, 1}});
    const std::string earlier = pos::saleLogEntry(sale, "27", "13", "39");
    postest::writeFile(kLog, earlier);

    postest::fillSale(sale, {{"001", "fruit", 100, 2}, {"010", "beer", 150, 1}});
    const std::string entry = pos::saleLogEntry(sale, "27", "13", "40");
    const std::string receipt = pos::receiptContent(sale, "27", "13", "40");
    const std::size_t through = GetParam().through(entry.size());
    ASSERT_LT(through, entry.size());
    pos::setWriteLimit([&](const std::string& path) -> std::optional<std::size_t> {
        if (path == kLog) return through;
        return std::nullopt;
    });
    {
        Dialogue console("400\n1\n");
        EXPECT_EQ(pos::inMoneyView(sale, stock), 1);
        const std::string printed = console.printed();
        const std::string failed(pos::text::fileNotOpened);
        EXPECT_TRUE(printed.ends_with(failed + std::string(pos::text::backPrompt))) << printed;
        EXPECT_EQ(printed.find(failed), printed.size() - failed.size() - pos::text::backPrompt.size())
            << "reported once";
    }
    EXPECT_EQ(readFile(kLog), earlier);
    // The rest of the sale is made as with any log that cannot be written.
    EXPECT_EQ(readFile(pos::receiptPathOf("201709271340")), receipt);
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170927")), "fruit 100 001 98\r\nbeer 150 010 99");
    EXPECT_FALSE(postest::fs::exists(pos::kIntentPath));
    EXPECT_EQ(postest::namesIn(pos::kSaleLogFolder),
              std::vector<std::string>{pos::recordName(pos::kSaleLogRecord, "20170927")});

    // Room again: the next entry follows the earlier one directly.
    pos::setWriteLimit(nullptr);
    postest::CalendarAt later(27, 13, 41);
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    const std::string next = pos::saleLogEntry(sale, "27", "13", "41");
    Dialogue console("100\n1\n");
    EXPECT_EQ(pos::inMoneyView(sale, stock), 1);
    EXPECT_EQ(console.printed().find(pos::text::fileNotOpened), std::string::npos);
    EXPECT_EQ(readFile(kLog), earlier + next);
}

const CutCase kCuts[] = {
    {"nothing", [](std::size_t) -> std::size_t { return 0; }},
    {"one byte", [](std::size_t) -> std::size_t { return 1; }},
    {"half the entry", [](std::size_t size) { return size / 2; }},
    {"all but its last byte", [](std::size_t size) { return size - 1; }},
};

INSTANTIATE_TEST_SUITE_P(Cuts, FullDiskAtTheSaleLog, testing::ValuesIn(kCuts), testcommon::CaseName());

}  // namespace
