// Every record path and the shop's folders, against literal paths.
#include "records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileManager.h"
#include "refundrecords.h"
#include "salerecords.h"
#include "shop_fixture.h"
#include "source_tree.h"
#include "texts.h"

namespace {

// One row sets a path made by the record functions against the text it must equal. The built
// member is filled while kPaths is being initialized, so the path functions run before the first
// test starts and the test itself compares two finished strings.
struct RecordPathCase {
    const char* what;
    std::string built;
    const char* expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the row's description in
// messages instead of dumping the bytes of the struct.
void PrintTo(const RecordPathCase& c, std::ostream* os) { *os << c.what; }

class RecordPath : public testing::TestWithParam<RecordPathCase> {};

TEST_P(RecordPath, IsTheLiteralPath) { EXPECT_EQ(GetParam().built, GetParam().expected); }

// A refund's receipt written by hand, its day, hour and minute unpadded.
const pos::ReceiptTable kUnpadded =
    postest::tableOf(std::string(pos::text::receiptNumberLabel) + "2017.09.7.5.6.\r\n" +
                     std::string(pos::text::dateLabel) + "2017.09.7.\r\n" + std::string(pos::text::soldSection) +
                     "fruit, 100, 1, 100\r\n" + std::string(pos::text::totalLabel) + "100");

// kUnpadded has to stay above this table: objects at namespace scope in one source file are
// initialized in order, and two rows read it. A reading is padded to two digits, so {28, 5, 6}
// gives 201709280506, while tokens taken from a receipt are joined as they stand: 2017, 09, 7, 5
// and 6 give 201709756. Day 100 makes a date stamp of nine digits instead of eight.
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
    {"intent", pos::kIntentPath, ".posterm-intent"},
    {"lock", pos::kShopLockPath, "."},
    // As posterm --records shows them.
    {"stock file as shown", pos::recordPattern(pos::kStockFileRecord), "stock/YYYYMMDD_product.txt"},
    {"receipt as shown", pos::recordPattern(pos::kReceiptRecord), "sale/sale_YYYYMMDDhhmm.txt"},
    {"time file as shown", pos::recordPattern(pos::kTimeFileRecord), "time/time.txt"},
    {"intent as shown", pos::recordPattern(pos::kIntentRecord), ".posterm-intent"},
    {"receipt's name", pos::recordName(pos::kReceiptRecord, "201709271340"), "sale_201709271340.txt"},
    // A refund's paths carry the receipt's tokens as written, never padded.
    {"unpadded stamp", pos::stockFilePathOf("2017097"), "stock/2017097_product.txt"},
    {"refund file of unpadded tokens", pos::refundFilePathOfSale(kUnpadded, "2017", "09"),
     "refund/refund_201709756.txt"},
    {"refund log of unpadded tokens", pos::refundLogPathOfSale(kUnpadded, "2017", "09"),
     "refundinfo/2017097_refund_management.txt"},
};

INSTANTIATE_TEST_SUITE_P(Table, RecordPath, testing::ValuesIn(kPaths), testcommon::CaseName());

TEST(ShopFolders, AreTheRecordFoldersInOrder) {
    // Copying the names into strings makes the comparison one of text and order, so a folder that
    // is added, dropped or moved in the table fails here.
    const std::vector<std::string> folders(pos::kShopFolders.begin(), pos::kShopFolders.end());
    EXPECT_EQ(folders,
              (std::vector<std::string>{"stock", "sale", "saleinfo", "refund", "refundinfo", "settle", "std", "time"}));
}

// What the folder table makes of the kinds in each folder.
TEST(ShopFolders, SayWhatTheirKindsOfRecordAre) {
    // The flags are independent of each other, so one folder can land in several lists: stock is
    // in all three, time only among the temporaries. Each list keeps the order of the folder
    // table.
    std::vector<std::string> temporaries, operations, written;
    for (const pos::RecordFolder& folder : pos::kShopFolderTable) {
        if (folder.holdsTemporaries) temporaries.push_back(folder.name);
        if (folder.operationWrites) operations.push_back(folder.name);
        if (folder.terminalWrites) written.push_back(folder.name);
    }
    EXPECT_EQ(temporaries, (std::vector<std::string>{"stock", "sale", "refund", "std", "time"}));
    EXPECT_EQ(operations, (std::vector<std::string>{"stock", "sale", "saleinfo", "refund", "refundinfo", "settle"}));
    // This list is the one of operations plus std: the terminal writes there, but not as part of
    // an operation. The time folder is in neither.
    EXPECT_EQ(written,
              (std::vector<std::string>{"stock", "sale", "saleinfo", "refund", "refundinfo", "settle", "std"}));
}

// The stamp a file name carries as a record of a kind: digits of any width
// between the prefix and the suffix, nothing for a kind without one.
struct RecordNameCase {
    const char* what;
    // A pointer to the kind in the pos namespace, so a row refers to the real definition and holds
    // no copy of it.
    const pos::RecordKind* kind;
    const char* name;
    // An empty string and no value mean different things: time.txt is a full match of a kind that
    // has no stamp and gives an empty string, while a name that does not fit its kind gives
    // nullopt.
    std::optional<std::string> stamp;
};

void PrintTo(const RecordNameCase& c, std::ostream* os) { *os << c.what; }

class RecordNameStamp : public testing::TestWithParam<RecordNameCase> {};

TEST_P(RecordNameStamp, IsReadFromTheName) {
    const std::optional<std::string_view> stamp = pos::recordStamp(*GetParam().kind, GetParam().name);
    // The view is turned into an owned string only when there is one, so both sides have the same
    // type and an empty stamp still differs from no stamp.
    EXPECT_EQ(stamp ? std::optional<std::string>(*stamp) : std::nullopt, GetParam().stamp);
}

// The whole name has to fit, not just its start: 20170927_sale_management.txt begins with eight
// digits but lacks the stock suffix, and time.txt.bak runs on past the fixed name.
INSTANTIATE_TEST_SUITE_P(Names, RecordNameStamp,
                         testing::ValuesIn(std::vector<RecordNameCase>{
                             {"receipt", &pos::kReceiptRecord, "sale_201709271340.txt", "201709271340"},
                             {"unpadded refund file", &pos::kRefundFileRecord, "refund_201709756.txt", "201709756"},
                             {"stock file of day 100", &pos::kStockFileRecord, "201709100_product.txt", "201709100"},
                             {"time file", &pos::kTimeFileRecord, "time.txt", ""},
                             {"no stamp", &pos::kReceiptRecord, "sale_.txt", std::nullopt},
                             {"a letter in the stamp", &pos::kReceiptRecord, "sale_12a.txt", std::nullopt},
                             {"a sign in the stamp", &pos::kStockReportRecord, "stock_-1.txt", std::nullopt},
                             {"another kind's name", &pos::kStockFileRecord, "20170927_sale_management.txt",
                              std::nullopt},
                             {"a temporary", &pos::kStockFileRecord, ".20170927_product.txt.tmp.12", std::nullopt},
                             {"the time file's name and more", &pos::kTimeFileRecord, "time.txt.bak", std::nullopt},
                         }),
                         testcommon::CaseName());

// Each kind names the header that holds its layout, and it is there.
TEST(RecordKinds, NameTheHeaderOfTheirLayout) {
    const std::filesystem::path core = testcommon::sourceTree() / "core";
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        // The layout is a file name relative to the core folder, so the test needs the source tree
        // at run time. EXPECT rather than ASSERT lets one run report every kind whose header is
        // not found.
        EXPECT_TRUE(std::filesystem::is_regular_file(core / kind->layout)) << kind->what << ": " << kind->layout;
    }
}

}  // namespace
