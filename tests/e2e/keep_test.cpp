// A day's stock file that the power-on found but could not read holds the
// shop's real counts: sales and refunds run on the list in memory, report
// the stock file as not written, and leave the file exactly as it was.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::homeTurn;
using e2e::kFruit;
using e2e::kReceipt;
using e2e::kSaleLog;
using e2e::kStockFile;
using e2e::Line;
using e2e::str;

// Power on, sell one fruit paid exactly, answer the back prompt.
const std::string kSale = "1\n1\n001\n3\n100\n1\n";

// What that prints when the stock file could not be read: the power-on's
// failure line, and " file not opened" where the stock file would be written.
std::string soldOnAKeptFile() {
    return "T" + str(text::fileNotOpened) + e2e::powerOnPrompt() + homeTurn() + str(text::scanPrompt) +
           homeTurn(kFruit) + str(text::cashPrompt) + str(e2e::kClear) + e2e::checkoutScreen(kFruit, 100) +
           str(text::fileNotOpenedSpaced) + homeTurn();
}

std::string stockListing(int32_t fruit) {
    return str(text::stockTitle) + "fruit, 100, " + std::to_string(fruit) + "\nbeer, 150, 100\n" +
           str(text::backPrompt);
}

// The refund of the one-fruit sale at 00:10 on day 27: its summary on the
// console, its refund file and its refund-log block.
std::string refundSummary() {
    return str(text::saleDateLabel) + "2017" + str(text::yearUnit) + "09" + str(text::monthUnit) + "27" +
           str(text::dayUnit) + "00" + str(text::hourUnit) + "10" + str(text::minuteUnit) + "\n" +
           str(text::refundAmountLabel) + "100\nfruit" + str(text::summaryQuantity) + "1" +
           str(text::summaryUnitPrice) + "100" + str(text::summaryAmount) + "100\r\n\n";
}

// What standard error says where the kept file would be written.
std::string keptLine() { return "posterm: " + kStockFile + ": " + str(text::keptUnread) + "\n"; }

const std::string kRefundNumberLine = str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n";
const std::string kRefundItem = "fruit, 1, 100, 100\r\n";

struct FileIdentity {
    ino_t inode = 0;
    mode_t mode = 0;
    uid_t owner = 0;
};

FileIdentity identityOf(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) ADD_FAILURE() << path << " is gone";
    return {info.st_ino, info.st_mode, info.st_uid};
}

// A FIFO is no stock file any reader would wait on: the power-on calls it
// unreadable, and neither the sale nor the refund of that sale replaces it.
TEST(KeptStockFile, AFifoStaysThroughASaleAndItsRefund) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    ASSERT_EQ(::mkfifo(shop.path(kStockFile).c_str(), 0644), 0);
    const FileIdentity before = identityOf(shop.path(kStockFile));

    const e2e::RunResult r =
        shop.run(e2e::posterm(), kSale + "5\n1\n4\n201709270010\n1\n5\n1\n", e2e::onClock(Clock::frozen));
    EXPECT_EQ(r.exitCode, 0);
    // The list in memory sells and takes the refund back.
    EXPECT_EQ(r.out, soldOnAKeptFile() + stockListing(99) + homeTurn() + str(text::receiptPrompt) +
                         str(text::refundConfirm) + refundSummary() + str(text::fileNotOpenedSpaced) + homeTurn() +
                         stockListing(100) + homeTurn());
    EXPECT_EQ(r.err, "posterm: " + kStockFile + ": " + str(text::notARegularFile) + "\n" + keptLine() + keptLine());

    const FileIdentity after = identityOf(shop.path(kStockFile));
    EXPECT_TRUE(S_ISFIFO(after.mode));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(kFruit, "27", "00", "10"));
    EXPECT_EQ(shop.read(kSaleLog), e2e::saleLogEntry(kFruit, "27", "00", "10"));
    EXPECT_EQ(shop.read(e2e::kRefundFile), kRefundNumberLine + str(text::dateLabel) + "2017.09.27.\r\n" +
                                               str(text::refundedSection) + kRefundItem + str(text::refundAmountLabel) +
                                               "100");
    EXPECT_EQ(shop.read(e2e::kRefundLog), kRefundNumberLine + str(text::refundedSection) + kRefundItem +
                                              str(text::refundLogTotalLabel) + "100\r\n");
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
}

// A stock file the terminal's user may not read (mode 0000, owned by root),
// in a stock folder it may write: a replacement would succeed, and must not
// be made. Needs root to run posterm as another user.
TEST(KeptStockFile, AFileTheTerminalMayNotReadKeepsItsBytesModeAndInode) {
    e2e::Shop shop;
    if (const std::string refused = e2e::handToNobody(shop, e2e::posterm()); !refused.empty()) {
        GTEST_SKIP() << refused << ": skipped";
    }

    shop.write(e2e::kTimeFile, "T");
    const std::string counts = e2e::defaultStockFile(7, 3);
    shop.write(kStockFile, counts);
    ASSERT_EQ(::chmod(shop.path(kStockFile).c_str(), 0), 0);
    const FileIdentity before = identityOf(shop.path(kStockFile));

    const e2e::RunResult r = shop.run(e2e::kSetpriv, kSale, e2e::asNobody({e2e::posterm()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, soldOnAKeptFile());
    EXPECT_EQ(r.err, "posterm: " + kStockFile + ": Permission denied\n" + keptLine());

    const FileIdentity after = identityOf(shop.path(kStockFile));
    EXPECT_EQ(shop.read(kStockFile), counts);
    EXPECT_EQ(after.mode & 07777, 0u);
    EXPECT_TRUE(S_ISREG(after.mode));
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.owner, 0u);
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    // The sale itself is recorded, by the terminal's user; the clock runs,
    // so the receipt's number is read off its name.
    const std::vector<std::string> receipts = shop.list(pos::kReceiptRecord.folder);
    ASSERT_EQ(receipts.size(), 1u);
    const std::optional<std::string_view> number = pos::recordStamp(pos::kReceiptRecord, receipts[0]);
    ASSERT_TRUE(number && number->starts_with("20170927") && number->size() == 12) << receipts[0];
    const std::string receipt = pos::receiptPathOf(std::string(*number));
    const std::string hh(number->substr(8, 2));
    const std::string mm(number->substr(10, 2));
    EXPECT_EQ(shop.read(receipt), e2e::receiptFile(kFruit, "27", hh, mm));
    EXPECT_EQ(shop.read(kSaleLog), e2e::saleLogEntry(kFruit, "27", hh, mm));
    EXPECT_EQ(identityOf(shop.path(receipt)).owner, 65534u);
    EXPECT_FALSE(shop.exists(pos::kIntentPath));
}

}  // namespace
