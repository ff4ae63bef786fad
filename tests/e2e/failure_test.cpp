// A record file that fails is named on standard error, end to end: one line
// per failure, "<program>: <file>: <why>", beside the console's own short
// line, which stays as it always was. A file that is simply not there (no
// time file, no refund log on a day without refunds) says nothing more.
// Record files of the wrong kind (a folder or a FIFO in a record's place)
// are in hostile_test.cpp's table, each with its line.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::homeTurn;
using e2e::kFruit;
using e2e::started;
using e2e::str;
using testcommon::inFolder;
using testcommon::stampOfPath;

// The line that names a failed record, and why.
std::string namedFailure(const std::string& path, std::string_view why) {
    return "posterm: " + path + ": " + str(why) + "\n";
}

const std::string kNoSpace = "No space left on device";
const std::string kNoFolder = "No such file or directory";

// The runs of the table, from power-on to the menu after the operation, and
// what they print with `failure` where the record's console line goes.
const std::string kSellOneFruit = "1\n1\n001\n3\n100\n1\n";
const std::string kShowStock = "1\n5\n1\n";
const std::string kSettle = "1\n7\n";
const std::string kRefundTheFruit = "1\n4\n201709270010\n1\n";

// A checkout of one fruit paid exactly: `beforeBack` is printed where the
// receipt and log are written, `afterBack` where the stock file is.
std::string soldOneFruit(const std::string& beforeBack, const std::string& afterBack) {
    return started() + str(text::scanPrompt) + homeTurn(kFruit) + str(text::cashPrompt) + str(e2e::kClear) +
           e2e::cashierScreen(kFruit) + e2e::customerScreen(100, 100, 0) + beforeBack + str(text::backPrompt) +
           afterBack + homeTurn();
}

// The refund dialogue's summary of that sale (at 00:10 on day 27).
std::string summaryOfTheFruit() {
    return str(text::saleDateLabel) + "2017" + str(text::yearUnit) + "09" + str(text::monthUnit) + "27" +
           str(text::dayUnit) + "00" + str(text::hourUnit) + "10" + str(text::minuteUnit) + "\n" +
           str(text::refundAmountLabel) + "100\nfruit" + str(text::summaryQuantity) + "1" +
           str(text::summaryUnitPrice) + "100" + str(text::summaryAmount) + "100\r\n\n";
}

std::string shownStock() {
    return started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt) + homeTurn();
}

struct FailureCase {
    std::string name;
    std::function<void(const e2e::Shop&)> prepare;  // what the shop lacks or holds in a record's place
    std::string fullDisk;                           // where the disk is full: the start of the paths that fail
    std::string input;
    std::string out;  // the whole console, as without the line on standard error
    std::string err;  // the whole of standard error
};

void noPreparation(const e2e::Shop&) {}

std::function<void(const e2e::Shop&)> without(const std::string& path) {
    return [path](const e2e::Shop& shop) { shop.remove(path); };
}

// A plain file where the record folder should be: a cause root meets too.
std::function<void(const e2e::Shop&)> fileForFolder(const std::string& folder) {
    return [folder](const e2e::Shop& shop) {
        shop.remove(folder);
        shop.write(folder, "not a folder");
    };
}

std::vector<FailureCase> failureCases() {
    const std::string notOpened = str(text::fileNotOpened);
    const std::string notOpenedSpaced = str(text::fileNotOpenedSpaced);
    return {
        // ---- A full disk, through the write-fault seam ----
        {"FullDiskAtTheReceipt", noPreparation, inFolder(pos::kSaleFolder), kSellOneFruit, soldOneFruit(notOpened, ""),
         namedFailure(e2e::kReceipt, kNoSpace)},
        {"FullDiskAtTheSaleLog", noPreparation, inFolder(pos::kSaleLogFolder), kSellOneFruit,
         soldOneFruit(notOpened, ""), namedFailure(e2e::kSaleLog, kNoSpace)},
        {"FullDiskAtTheStockFile", noPreparation, inFolder(pos::kStockFolder), kSellOneFruit,
         soldOneFruit("", notOpenedSpaced), namedFailure(e2e::kStockFile, kNoSpace)},
        // The console shows the report as written; only standard error says it was not.
        {"FullDiskAtTheStockReport", noPreparation, inFolder(pos::kStockReportFolder), kShowStock, shownStock(),
         namedFailure(e2e::kStockReport, kNoSpace)},
        // Neither log is there on a day without trade: only the write is named.
        {"FullDiskAtTheSettlement", noPreparation, inFolder(pos::kSettlementFolder), kSettle,
         started() + notOpened + notOpened + notOpened + homeTurn(), namedFailure(e2e::kSettleFile, kNoSpace)},
        {"FullDiskAtTheRefundFile",
         [](const e2e::Shop& shop) { shop.write(e2e::kReceipt, e2e::receiptFile(kFruit, "27", "00", "10")); },
         inFolder(pos::kRefundFolder), kRefundTheFruit,
         started() + str(text::receiptPrompt) + str(text::refundConfirm) + summaryOfTheFruit() + notOpened + homeTurn(),
         namedFailure(e2e::kRefundFile, kNoSpace)},

        // ---- A record folder that is missing, or a file ----
        {"NoTimeFolder", without(pos::kTimeFolder), "", "", notOpenedSpaced + e2e::powerOnPrompt(),
         namedFailure(e2e::kTimeFile, kNoFolder)},
        {"NoReceiptFolder", without(pos::kSaleFolder), "", kSellOneFruit, soldOneFruit(notOpened, ""),
         namedFailure(e2e::kReceipt, kNoFolder)},
        {"NoStockReportFolder", without(pos::kStockReportFolder), "", kShowStock, shownStock(),
         namedFailure(e2e::kStockReport, kNoFolder)},
        // The sale log is simply not there; the refund log's folder is missing.
        {"NoRefundLogFolder", without(pos::kRefundLogFolder), "", kSettle,
         started() + notOpened + notOpened + homeTurn(), namedFailure(e2e::kRefundLog, kNoFolder)},
        {"SaleLogFolderIsAFile", fileForFolder(pos::kSaleLogFolder), "", kSellOneFruit, soldOneFruit(notOpened, ""),
         namedFailure(e2e::kSaleLog, "Not a directory")},
        // A link planted at the log's name is not appended through.
        {"SaleLogIsAPlantedLink",
         [](const e2e::Shop& shop) {
             shop.write("victim.txt", "not the shop's");
             fs::create_symlink("../victim.txt", shop.path(e2e::kSaleLog));
         },
         "", kSellOneFruit, soldOneFruit(notOpened, ""), namedFailure(e2e::kSaleLog, str(text::linkNotFollowed))},

        // ---- Files that are simply not there: nothing more is said ----
        {"NoTimeFile", without(e2e::kTimeFile), "", "", notOpenedSpaced + e2e::powerOnPrompt(), ""},
        {"ADayWithoutTrade", noPreparation, "", kSettle, started() + notOpened + notOpened + homeTurn(), ""},
        {"NoReceiptOfThatNumber", noPreparation, "", kRefundTheFruit,
         started() + str(text::receiptPrompt) + notOpened + str(text::refundConfirm) + str(text::nothingToRefund) +
             homeTurn(),
         ""},

        // ---- The intent of an interrupted operation ----
        {"IntentIsAFolder", [](const e2e::Shop& shop) { fs::create_directory(shop.path(pos::kIntentPath)); }, "", "",
         "T" + e2e::powerOnPrompt(),
         "posterm: the record of an interrupted sale, refund or settlement (" + str(pos::kIntentPath) +
             ") cannot be read (Is a directory); left as it is\n"},
    };
}

class FailureLine : public e2e::StockedShop, public testing::TestWithParam<FailureCase> {};

TEST_P(FailureLine, NamesTheFileAndWhy) {
    const FailureCase& c = GetParam();
    c.prepare(shop);
    e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
    // Only the test build with crash points takes a full disk from outside.
    std::string program = e2e::posterm();
    if (!c.fullDisk.empty()) {
        program = e2e::postermWithCrashPoints();
        options.env.push_back("POS_WRITE_FAULT=" + c.fullDisk);
    }
    const e2e::RunResult r = shop.run(program, c.input, options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out, c.out);
}

INSTANTIATE_TEST_SUITE_P(Errors, FailureLine, testing::ValuesIn(failureCases()), testcommon::CaseName());

// A record folder the terminal's user may not write, and a receipt it may not
// read: the system's own reason, as for any other cause.
TEST(FailureLineAsAnotherUser, NamesWhatThePermissionsRefuse) {
    e2e::Shop shop;
    if (const std::string refused = e2e::handToNobody(shop, e2e::posterm()); !refused.empty()) {
        GTEST_SKIP() << refused << ": skipped";
    }
    shop.write(e2e::kTimeFile, "T");
    shop.write(e2e::kStockFile, e2e::defaultStockFile());
    ASSERT_EQ(::chown(shop.path(pos::kStockReportFolder).c_str(), 0, 0), 0);
    ASSERT_EQ(::chmod(shop.path(pos::kStockReportFolder).c_str(), 0755), 0);
    shop.write(e2e::kReceipt, e2e::receiptFile(kFruit, "27", "00", "10"));
    ASSERT_EQ(::chmod(shop.path(e2e::kReceipt).c_str(), 0), 0);

    const e2e::RunResult r =
        shop.run(e2e::kSetpriv, kShowStock + "4\n201709270010\n1\n", e2e::asNobody({e2e::posterm()}));
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // On the machine's clock the stock report carries the day it is made on.
    EXPECT_EQ(shop.list(pos::kStockReportFolder), std::vector<std::string>{});
    const std::string named = r.err.substr(0, r.err.find(": Permission denied\n"));
    const std::optional<std::string> date = stampOfPath(pos::kStockReportRecord, named.substr(named.find(' ') + 1));
    EXPECT_TRUE(named.starts_with("posterm: ") && date && date->starts_with("201709")) << r.err;
    EXPECT_TRUE(r.err.ends_with(".txt: Permission denied\n" + namedFailure(e2e::kReceipt, "Permission denied")))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
    EXPECT_TRUE(r.out.ends_with(str(text::receiptPrompt) + str(text::fileNotOpened) + str(text::refundConfirm) +
                                str(text::nothingToRefund) + homeTurn()))
        << r.out;
}

}  // namespace
