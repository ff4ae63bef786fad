// The stock report end to end, under a frozen clock (00:10 on day 27): the
// console listing, the report file and its header, a later report replacing
// an earlier one, and the back prompt.
#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::homeTurn;
using e2e::kStockFile;
using e2e::kStockReport;
using e2e::started;
using e2e::str;
namespace text = pos::text;

class TerminalStockReport : public e2e::StockedShop, public testing::Test {};

// The stock as the file holds it, in file order, a negative quantity with its
// sign; the back prompt shows again on 2 and on 0 and leaves on 1. The report
// replaces a longer file of the same name and changes no stock.
TEST_F(TerminalStockReport, ListsWritesAndWaitsForOne) {
    const std::string stock =
        e2e::stockFile({{"milk", 80, "100", 5}, {"fruit", 100, "001", 12}, {"beer", 150, "010", -3}});
    shop.write(kStockFile, stock);
    shop.write(kStockReport, std::string(500, 'x') + "\r\n");
    const e2e::RunResult r = run("1\n5\n2\n0\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    const std::string back = str(text::backPrompt);
    EXPECT_EQ(r.out, started() + str(text::stockTitle) + "milk, 80, 5\nfruit, 100, 12\nbeer, 150, -3\n" + back + back +
                         back + homeTurn());
    EXPECT_EQ(shop.read(kStockReport),
              "\xB3\xAF\xC2\xA5 : 2017.09.27.00.10\r\n"  // 날짜 :
              "milk, 80, 5\r\nfruit, 100, 12\r\nbeer, 150, -3\r\n");
    EXPECT_EQ(shop.list(pos::kStockReportFolder),
              std::vector<std::string>{pos::recordName(pos::kStockReportRecord, "20170927")})
        << "no temporary left";
    EXPECT_EQ(shop.read(kStockFile), stock);
}

// Two reports in one run, a sale between them: the file holds the later
// report, which shows the running stock after the sale.
TEST_F(TerminalStockReport, ASecondReportReplacesTheFirst) {
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::frozen));
    s.send("1\n5\n1\n");
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    const std::string header = str(text::dateLabel) + "2017.09.27.00.10\r\n";
    EXPECT_EQ(shop.read(kStockReport), header + "fruit, 100, 100\r\nbeer, 150, 100\r\n");

    s.send("1\n010\n1\n010\n3\n300\n1\n5\n1\n");
    const e2e::RunResult r = s.finish();
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<e2e::Line> beer{{"beer", 150, 2}};
    EXPECT_EQ(r.out, started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt) +
                         homeTurn() + str(text::scanPrompt) + homeTurn({{"beer", 150, 1}}) + str(text::scanPrompt) +
                         homeTurn(beer) + str(text::cashPrompt) + str(e2e::kClear) + e2e::cashierScreen(beer) +
                         e2e::customerScreen(300, 300, 0) + str(text::backPrompt) + homeTurn() + str(text::stockTitle) +
                         "fruit, 100, 100\nbeer, 150, 98\n" + str(text::backPrompt) + homeTurn());
    EXPECT_EQ(shop.read(kStockReport), header + "fruit, 100, 100\r\nbeer, 150, 98\r\n");
    EXPECT_EQ(shop.list(pos::kStockReportFolder),
              std::vector<std::string>{pos::recordName(pos::kStockReportRecord, "20170927")});
}

}  // namespace
