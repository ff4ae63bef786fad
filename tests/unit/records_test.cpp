// Every record path and the shop's folders, against literal paths.
#include "records.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FileManager.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

struct RecordPathCase {
    const char* what;
    std::string built;
    const char* expected;
};

void PrintTo(const RecordPathCase& c, std::ostream* os) { *os << c.what; }

class RecordPath : public testing::TestWithParam<RecordPathCase> {};

TEST_P(RecordPath, IsTheLiteralPath) { EXPECT_EQ(GetParam().built, GetParam().expected); }

// A refund's receipt written by hand, its day, hour and minute unpadded.
const pos::ReceiptTable kUnpadded = postest::tableOf(
    std::string(pos::text::receiptNumberLabel) + "2017.09.7.5.6.\r\n" + std::string(pos::text::dateLabel) +
    "2017.09.7.\r\n" + std::string(pos::text::soldSection) + "fruit, 100, 1, 100\r\n" +
    std::string(pos::text::totalLabel) + "100");

const RecordPathCase kPaths[] = {
    {"stock file", pos::stockFilePathOf("20170927"), "stock/20170927_product.txt"},
    {"stock file of a day", pos::stockFilePathForDay(7), "stock/20170907_product.txt"},
    {"stock file of day 100", pos::stockFilePathForDay(100), "stock/201709100_product.txt"},
    {"receipt", pos::receiptPathOf("201709271340"), "sale/sale_201709271340.txt"},
    {"receipt of a reading", pos::receiptPathAt({28, 5, 6}), "sale/sale_201709280506.txt"},
    {"sale log", pos::saleLogPathOf("20170927"), "saleinfo/20170927_sale_management.txt"},
    {"sale log of a reading", pos::saleLogPathAt({28, 5, 6}), "saleinfo/20170928_sale_management.txt"},
    {"refund file", pos::refundFilePathOf("201709271030"), "refund/refund_201709271030.txt"},
    {"refund log", pos::refundLogPathOf("20170927"), "refundinfo/20170927_refund_management.txt"},
    {"settlement", pos::settlementPathOf("20170927"), "settle/settle_20170927.txt"},
    {"stock report", pos::stockReportPathOf("20170927"), "std/stock_20170927.txt"},
    {"time file", pos::timeFilePath(), "time/time.txt"},
    // A refund's paths carry the receipt's tokens as written, never padded.
    {"unpadded stamp", pos::stockFilePathOf("2017097"), "stock/2017097_product.txt"},
    {"refund file of unpadded tokens", pos::refundFilePathOfSale(kUnpadded, "2017", "09"), "refund/refund_201709756.txt"},
    {"refund log of unpadded tokens", pos::refundLogPathOfSale(kUnpadded, "2017", "09"),
     "refundinfo/2017097_refund_management.txt"},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordPath, testing::ValuesIn(kPaths), testcommon::CaseName());

TEST(ShopFolders, AreTheEightRecordFolders) {
    const std::vector<std::string> folders(pos::kShopFolders.begin(), pos::kShopFolders.end());
    EXPECT_EQ(folders, (std::vector<std::string>{"stock", "sale", "saleinfo", "refund", "refundinfo", "settle",
                                                 "std", "time"}));
}

}  // namespace
