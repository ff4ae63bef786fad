// Refunds end to end, under a frozen clock (00:10 on day 27): a sale refunded
// by the number its receipt file is named by, the records and the stock it
// leaves, declining, a second refund of the same sale, numbers that must
// never name a file, and the refund of an earlier day's sale.
#include <cctype>
#include <filesystem>

#include <gtest/gtest.h>

#include "harness.h"
#include "receipt_numbers.h"
#include "texts.h"

namespace {

using e2e::cashierScreen;
using e2e::customerScreen;
using e2e::homeTurn;
using e2e::kReceipt;
using e2e::kRefundFile;
using e2e::kRefundLog;
using e2e::kStockFile;
using e2e::Line;
using e2e::started;
using e2e::str;
using e2e::totalOf;
namespace text = pos::text;

// The console listing of the stock report for the default items.
std::string stockListing(int32_t fruit, int32_t beer) {
    return str(text::stockTitle) + "fruit, 100, " + std::to_string(fruit) + "\nbeer, 150, " + std::to_string(beer) +
           "\n" + str(text::backPrompt);
}

// The refund summary for a sale at day dd, hh:mm: every item line keeps the
// receipt's CR LF before the newline.
std::string summary(const std::vector<Line>& lines, std::string_view dd, std::string_view hh, std::string_view mm) {
    std::string s = str(text::saleDateLabel) + "2017" + str(text::yearUnit) + "09" + str(text::monthUnit) + str(dd) +
                    str(text::dayUnit) + str(hh) + str(text::hourUnit) + str(mm) + str(text::minuteUnit) + "\n" +
                    str(text::refundAmountLabel) + std::to_string(totalOf(lines)) + "\n";
    for (const Line& l : lines) {
        s += l.name + str(text::summaryQuantity) + std::to_string(l.quantity) + str(text::summaryUnitPrice) +
             std::to_string(l.price) + str(text::summaryAmount) + std::to_string(l.price * l.quantity) + "\r\n\n";
    }
    return s;
}

// Item lines of both refund records: the quantity before the unit price.
std::string refundItems(const std::vector<Line>& lines) {
    std::string s;
    for (const Line& l : lines) {
        s += l.name + ", " + std::to_string(l.quantity) + ", " + std::to_string(l.price) + ", " +
             std::to_string(l.price * l.quantity) + "\r\n";
    }
    return s;
}

std::string numberLine(std::string_view dd, std::string_view hh, std::string_view mm) {
    return str(text::receiptNumberLabel) + "2017.09." + str(dd) + "." + str(hh) + "." + str(mm) + ".\r\n";
}

std::string refundFile(const std::vector<Line>& lines, std::string_view dd, std::string_view hh, std::string_view mm) {
    return numberLine(dd, hh, mm) + str(text::dateLabel) + "2017.09." + str(dd) + ".\r\n" + str(text::refundedSection) +
           refundItems(lines) + str(text::refundAmountLabel) + std::to_string(totalOf(lines));
}

std::string refundLogBlock(const std::vector<Line>& lines, std::string_view dd, std::string_view hh,
                           std::string_view mm) {
    return numberLine(dd, hh, mm) + str(text::refundedSection) + refundItems(lines) + str(text::refundLogTotalLabel) +
           std::to_string(totalOf(lines)) + "\r\n";
}

// The one receipt of the shop, and the number the cashier reads off its name.
std::string receiptNumberOnFile(const e2e::Shop& shop) {
    const std::vector<std::string> names = shop.list(pos::kReceiptRecord.folder);
    const std::optional<std::string_view> number =
        names.size() == 1 ? pos::recordStamp(pos::kReceiptRecord, names[0]) : std::nullopt;
    if (!number) {
        ADD_FAILURE() << "expected one receipt file, found " << names.size() << " files";
        return "";
    }
    return std::string(*number);
}

// Two fruit and a beer, paid with 400; then the sale is over and the menu back.
const std::string kSaleInput = "1\n001\n1\n001\n1\n010\n3\n400\n1\n";
const std::vector<Line> kSold{{"fruit", 100, 2}, {"beer", 150, 1}};

std::string saleOutput() {
    return str(text::scanPrompt) + homeTurn({{"fruit", 100, 1}}) + str(text::scanPrompt) +
           homeTurn({{"fruit", 100, 2}}) + str(text::scanPrompt) + homeTurn(kSold) + str(text::cashPrompt) +
           str(e2e::kClear) + cashierScreen(kSold) + customerScreen(350, 400, 50) + str(text::backPrompt) + homeTurn();
}

// A stocked shop that can tell that nothing was refunded.
class TerminalRefund : public e2e::StockedShop, public testing::Test {
protected:
    void expectNoRefundRecords() const {
        EXPECT_TRUE(shop.list(pos::kRefundFolder).empty());
        EXPECT_TRUE(shop.list(pos::kRefundLogFolder).empty());
    }
};

// A sale, its refund by the number on the receipt's file name, then another
// sale and the stock report in the same run. The refunded units go back into
// the running stock, so the later checkout keeps them and the report shows them.
TEST_F(TerminalRefund, SaleThenRefundByTheReceiptsNumber) {
    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::frozen));
    s.send("1\n" + kSaleInput);
    ASSERT_TRUE(s.expect(text::cashPrompt));
    ASSERT_TRUE(s.expect(text::backPrompt));
    ASSERT_TRUE(s.expect(text::menuLine));
    ASSERT_EQ(shop.read(kStockFile), e2e::defaultStockFile(98, 99));
    const std::string number = receiptNumberOnFile(shop);
    ASSERT_EQ(number, "201709270010");

    s.send("4\n" + number + "\n1\n");
    ASSERT_TRUE(s.expect(text::refundConfirm));
    ASSERT_TRUE(s.expect(text::menuLine));
    EXPECT_EQ(shop.list(pos::kRefundFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundFileRecord, "201709270010")});
    EXPECT_EQ(shop.read(kRefundFile), refundFile(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.list(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "20170927")});
    EXPECT_EQ(shop.read(kRefundLog), refundLogBlock(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100, 100)) << "the refund restocks the day's file";

    // One beer more, then the report: the refunded units are still there.
    s.send("1\n010\n3\n150\n1\n5\n1\n");
    const e2e::RunResult r = s.finish();
    EXPECT_EQ(r.exitCode, 0);
    const std::vector<Line> beer{{"beer", 150, 1}};
    EXPECT_EQ(r.out, started() + saleOutput() + str(text::receiptPrompt) + str(text::refundConfirm) +
                         summary(kSold, "27", "00", "10") + homeTurn() + str(text::scanPrompt) + homeTurn(beer) +
                         str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(beer) + customerScreen(150, 150, 0) +
                         str(text::backPrompt) + homeTurn() + stockListing(100, 99) + homeTurn());
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100, 99));
    EXPECT_EQ(shop.read(pos::stockReportPathOf("20170927")),
              str(text::dateLabel) + "2017.09.27.00.10\r\nfruit, 100, 100\r\nbeer, 150, 99\r\n");
    // The later sale leaves the refund records alone.
    EXPECT_EQ(shop.read(kRefundFile), refundFile(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kRefundLog), refundLogBlock(kSold, "27", "00", "10"));
}

// A second refund of the same sale is refused at once, without asking; the
// records and the stock stay as the first refund left them, also in a later
// run of the terminal.
TEST_F(TerminalRefund, ASaleIsRefundedOnlyOnce) {
    const e2e::RunResult r = run("1\n" + kSaleInput + "4\n201709270010\n1\n4\n201709270010\n5\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, started() + saleOutput() + str(text::receiptPrompt) + str(text::refundConfirm) +
                         summary(kSold, "27", "00", "10") + homeTurn() + str(text::receiptPrompt) +
                         str(text::alreadyRefunded) + homeTurn() + stockListing(100, 100) + homeTurn());
    EXPECT_EQ(shop.read(kRefundFile), refundFile(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kRefundLog), refundLogBlock(kSold, "27", "00", "10")) << "one block only";
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100, 100));

    // The answer "1" after the number is a menu choice now: a scan.
    const e2e::RunResult again = run("1\n4\n201709270010\n1\n");
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(again.out,
              started() + str(text::receiptPrompt) + str(text::alreadyRefunded) + homeTurn() + str(text::scanPrompt));
    EXPECT_EQ(shop.read(kRefundLog), refundLogBlock(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100, 100));
}

// ==== Declining ====

class Declined : public TerminalRefund, public testing::WithParamInterface<std::string> {};

// Anything but 1 at the confirmation declines: nothing is shown, written or
// restocked, and the sale can still be refunded afterwards.
TEST_P(Declined, WritesNothing) {
    const std::string& answer = GetParam();
    const e2e::RunResult r = run("1\n" + kSaleInput + "4\n201709270010\n" + answer + "\n5\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, started() + saleOutput() + str(text::receiptPrompt) + str(text::refundConfirm) + homeTurn() +
                         stockListing(98, 99) + homeTurn());
    expectNoRefundRecords();
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(98, 99));

    const e2e::RunResult later = run("1\n4\n201709270010\n1\n");
    EXPECT_EQ(later.out, started() + str(text::receiptPrompt) + str(text::refundConfirm) +
                             summary(kSold, "27", "00", "10") + homeTurn());
    EXPECT_EQ(shop.read(kRefundLog), refundLogBlock(kSold, "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(100, 100));
}

INSTANTIATE_TEST_SUITE_P(TerminalRefund, Declined, testing::Values("0", "2", "-1", "yes", "1x"),
                         [](const testing::TestParamInfo<std::string>& p) {
                             std::string name;
                             for (char c : p.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return "Answer_" + name;
                         });

// ==== Numbers that name no receipt ====

using testcommon::NoFileNumber;

class NeverOpened : public TerminalRefund, public testing::WithParamInterface<NoFileNumber> {};

// The typed number goes into a path only when it is 1 to 15 digits. A
// receipt-shaped file that the word would reach as a path (beside the real
// receipt of the same sale) is never read: "file not opened!" comes before the
// confirmation, and a confirmed refund finds nothing to refund.
TEST_P(NeverOpened, ReportsTheReceiptMissing) {
    const NoFileNumber& c = GetParam();
    const std::string receipt = e2e::receiptFile(kSold, "27", "00", "10");
    shop.write(kReceipt, receipt);
    std::filesystem::create_directories(shop.path(testcommon::folderOf(c)));
    if (c.bait) shop.write(testcommon::baitOf(c), receipt);
    const e2e::RunResult r = run("1\n4\n" + c.number + "\n1\n5\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, started() + str(text::receiptPrompt) + str(text::fileNotOpened) + str(text::refundConfirm) +
                         str(text::nothingToRefund) + homeTurn() + stockListing(100, 100) + homeTurn());
    expectNoRefundRecords();
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
    EXPECT_EQ(shop.read(kReceipt), receipt);
}

INSTANTIATE_TEST_SUITE_P(TerminalRefund, NeverOpened, testing::ValuesIn(testcommon::kNumbersThatNameNoFile),
                         testcommon::CaseName());

// ==== A sale of an earlier day ====

struct EarlierDayCase {
    std::string name;
    bool saleDayStock;  // whether day 26 has a stock file
};

void PrintTo(const EarlierDayCase& c, std::ostream* os) { *os << c.name; }

class EarlierDay : public TerminalRefund, public testing::WithParamInterface<EarlierDayCase> {};

// A receipt of day 26, refunded on day 27: the records go to day 26's names,
// the units into day 26's stock file, and neither today's file nor the running
// stock change. Without a stock file of day 26 the restock is reported and
// skipped, and no stock file is made.
TEST_P(EarlierDay, IsRecordedAndRestockedOnItsOwnDay) {
    const EarlierDayCase& c = GetParam();
    const std::vector<Line> sold{{"beer", 150, 3}, {"fruit", 100, 1}};
    shop.write(pos::receiptPathOf("201709261330"), e2e::receiptFile(sold, "26", "13", "30"));
    const std::string day26 = e2e::stockFile({{"fruit", 100, "001", 7}, {"beer", 150, "010", 5}});
    if (c.saleDayStock) shop.write(pos::stockFilePathOf("20170926"), day26);

    const e2e::RunResult r = run("1\n4\n201709261330\n1\n5\n1\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, started() + str(text::receiptPrompt) + str(text::refundConfirm) + summary(sold, "26", "13", "30") +
                         (c.saleDayStock ? "" : str(text::fileNotOpened)) + homeTurn() + stockListing(100, 100) +
                         homeTurn());
    EXPECT_EQ(shop.read(pos::refundFilePathOf("201709261330")), refundFile(sold, "26", "13", "30"));
    EXPECT_EQ(shop.list(pos::kRefundLogFolder),
              std::vector<std::string>{pos::recordName(pos::kRefundLogRecord, "20170926")});
    EXPECT_EQ(shop.read(pos::refundLogPathOf("20170926")), refundLogBlock(sold, "26", "13", "30"));
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile());
    if (c.saleDayStock) {
        EXPECT_EQ(shop.read(pos::stockFilePathOf("20170926")),
                  e2e::stockFile({{"fruit", 100, "001", 8}, {"beer", 150, "010", 8}}));
        EXPECT_EQ(shop.list(pos::kStockFolder),
                  (std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170926"),
                                            pos::recordName(pos::kStockFileRecord, "20170927")}));
    } else {
        EXPECT_EQ(shop.list(pos::kStockFolder),
                  std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    }
}

const EarlierDayCase kEarlierDayCases[] = {
    {"WithItsStockFile", true},
    {"WithoutItsStockFile", false},
};
INSTANTIATE_TEST_SUITE_P(TerminalRefund, EarlierDay, testing::ValuesIn(kEarlierDayCases), testcommon::CaseName());

}  // namespace
