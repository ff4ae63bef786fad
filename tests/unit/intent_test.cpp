// The intent record of a checkout or a refund: its bytes, what an operation
// records in it at each moment, and the completion of an operation that was
// stopped halfway.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

#include "checkout.h"
#include "intent.h"
#include "records.h"
#include "refund.h"
#include "shop_fixture.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;

using pos::IntentWrite;
using postest::kSaleLog;
using postest::readFile;
using postest::ShopTest;
using postest::writeFile;

const std::string kReceiptFile = pos::receiptPathOf("201709270010");
const std::string kStock27 = pos::stockFilePathOf("20170927");
const std::string kStock28 = pos::stockFilePathOf("20170928");
const std::string kDefaultStock = "fruit 100 001 100\r\nbeer 150 010 100";
const std::string kStockAfterSale = "fruit 100 001 99\r\nbeer 150 010 100";

// The writes an intent file on disk names; none when there is no intent.
std::vector<IntentWrite> intentOnDisk() {
    const std::optional<std::string> content = readFile(pos::kIntentPath);
    if (!content) return {};
    std::optional<std::vector<IntentWrite>> writes = pos::parseIntent(*content);
    EXPECT_TRUE(writes.has_value()) << "the intent on disk does not parse";
    return writes.value_or(std::vector<IntentWrite>{});
}

std::vector<std::string> pathsOf(const std::vector<IntentWrite>& writes) {
    std::vector<std::string> paths;
    for (const IntentWrite& w : writes) paths.push_back(w.path);
    return paths;
}

// ==== The intent's bytes ====

TEST(IntentRecord, ReadsBackWhatWasWritten) {
    const std::vector<IntentWrite> writes{
        {pos::receiptPathOf("201709270010"), std::string("a\r\nb\0c\n\xB5\xDA", 9), -1},
        {pos::saleLogPathOf("20170927"), "entry\r\n", 1234},
        {pos::stockFilePathOf("20170927"), "", -1},
        {pos::refundLogPathOf("20170926"), "end\n", 0},
    };
    const std::string content = pos::intentContent(writes);
    EXPECT_EQ(pos::parseIntent(content), writes);
    EXPECT_EQ(pos::parseIntent(pos::intentContent({})), std::vector<IntentWrite>{});
    for (pos::OperationKind kind :
         {pos::OperationKind::sale, pos::OperationKind::refund, pos::OperationKind::settlement}) {
        EXPECT_EQ(pos::parseIntentRecord(pos::intentContent(writes, kind)), (pos::IntentRecord{kind, writes}));
    }
    // An intent of the previous version names no kind.
    EXPECT_EQ(pos::parseIntentRecord(content), (pos::IntentRecord{std::nullopt, writes}));
}

struct DamagedCase {
    const char* what;
    std::string content;
};

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.what; }

class DamagedIntent : public testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedIntent, IsNotActedOn) { EXPECT_EQ(pos::parseIntent(GetParam().content), std::nullopt); }

const std::string kGood = pos::intentContent({{pos::receiptPathOf("1"), "xy", -1}});

// An intent of one write of "xy" to a receipt, whose line before the path is
// `write` with the path's length put in for "<n>".
std::string intentOf(const std::string& write, const std::string& after = "") {
    const std::string path = pos::receiptPathOf("1");
    const std::size_t at = write.find("<n>");
    return "posterm intent 1\n" + write.substr(0, at) + std::to_string(path.size()) + write.substr(at + 3) + "\n" +
           path + "\nxy\n" + after + "end\n";
}
const std::string kInSales = testcommon::inFolder(pos::kSaleFolder);

INSTANTIATE_TEST_SUITE_P(Intent, DamagedIntent,
                         testing::ValuesIn(std::vector<DamagedCase>{
                             {"Empty", ""},
                             {"OtherHeader", "posterm intent 2\nend\n"},
                             {"CutBeforeEnd", kGood.substr(0, kGood.size() - 1)},
                             {"CutInsideBytes", kGood.substr(0, kGood.size() - 6)},
                             {"TrailingBytes", kGood + "x"},
                             {"CountBeyondTheFile", intentOf("R <n> 99")},
                             {"NegativeLogLength", intentOf("A -1 <n> 2")},
                             {"UnknownKind", intentOf("W <n> 2")},
                             {"UnknownOperation", "posterm intent 1\noperation lunch\nend\n"},
                             {"OperationAfterTheWrites", intentOf("R <n> 2", "operation sale\n")},
                             {"AbsolutePath", pos::intentContent({{"/etc/passwd", "x", -1}})},
                             {"PathUpwards", pos::intentContent({{kInSales + "../../x", "x", -1}})},
                             {"HiddenName", pos::intentContent({{kInSales + ".x", "x", -1}})},
                             {"FolderNotWritten", pos::intentContent({{pos::timeFilePath(), "x", -1}})},
                             {"NoName", pos::intentContent({{kInSales, "x", -1}})},
                             {"NoFolder", pos::intentContent({{pos::recordName(pos::kReceiptRecord, "1"), "x", -1}})},
                         }),
                         testcommon::CaseName());

// ==== Completing an interrupted operation ====

struct CompletionCase {
    const char* what;
    std::map<std::string, std::string> before;  // files standing at the start
    std::vector<IntentWrite> writes;
    std::map<std::string, std::string> after;  // what they must hold afterwards
};

void PrintTo(const CompletionCase& c, std::ostream* os) { *os << c.what; }

const std::string kEntry = "entry one\r\n";
const std::string kCutEntry = "entry tw";  // an entry cut short
const std::string kZeros73(73, '\0');
using postest::kCut;

using postest::CapturedErrors;

class Completion : public ShopTest, public testing::WithParamInterface<CompletionCase> {};

TEST_P(Completion, WritesWhatTheIntentNames) {
    const CompletionCase& c = GetParam();
    for (const auto& [path, bytes] : c.before) writeFile(path, bytes);
    writeFile(pos::kIntentPath, pos::intentContent(c.writes));
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    for (const auto& [path, bytes] : c.after) EXPECT_EQ(readFile(path), bytes) << path;
    EXPECT_FALSE(fs::exists(pos::kIntentPath));
    EXPECT_EQ(errors.text(), "posterm: completed an interrupted sale\n");
    EXPECT_EQ(console_.printed(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Intent, Completion,
    testing::ValuesIn(std::vector<CompletionCase>{
        {"LogWithoutTheEntry", {{kSaleLog, "old\r\n"}}, {{kSaleLog, kEntry, 5}}, {{kSaleLog, "old\r\n" + kEntry}}},
        {"LogCutInsideTheEntry",
         {{kSaleLog, "old\r\nentry o"}},
         {{kSaleLog, kEntry, 5}},
         {{kSaleLog, "old\r\n" + kEntry}}},
        {"LogAlreadyWhole",
         {{kSaleLog, "old\r\n" + kEntry}},
         {{kSaleLog, kEntry, 5}},
         {{kSaleLog, "old\r\n" + kEntry}}},
        // Two equal entries in a row: only the recorded length tells that
        // the second one is still missing.
        {"SecondOfTwoEqualEntries", {{kSaleLog, kEntry}}, {{kSaleLog, kEntry, 11}}, {{kSaleLog, kEntry + kEntry}}},
        {"LogWithOtherBytesAfterTheLength",
         {{kSaleLog, "old\r\ngarbage that is longer"}},
         {{kSaleLog, kEntry, 5}},
         {{kSaleLog, "old\r\n" + kEntry}}},
        {"LogNotThereYet", {}, {{kSaleLog, kEntry, 0}}, {{kSaleLog, kEntry}}},
        {"LogShorterThanRecorded", {{kSaleLog, "ol"}}, {{kSaleLog, kEntry, 5}}, {{kSaleLog, "ol" + kCut + kEntry}}},
        // A log whose last entry was cut before the operation began (copied
        // mid-write, say): the entry goes at the recorded length on a line
        // of its own, the cut entry's bytes kept as they are.
        {"AfterACutEntry",
         {{kSaleLog, "old\r\n" + kCutEntry}},
         {{kSaleLog, kEntry, 13}},
         {{kSaleLog, "old\r\n" + kCutEntry + kCut + kEntry}}},
        {"AfterACutEntryWithTheAppendHalfMade",
         {{kSaleLog, "old\r\n" + kCutEntry + kCut + "ent"}},
         {{kSaleLog, kEntry, 13}},
         {{kSaleLog, "old\r\n" + kCutEntry + kCut + kEntry}}},
        {"AfterZerosAPowerCutLeft",
         {{kSaleLog, "old\r\n" + kZeros73}},
         {{kSaleLog, kEntry, 78}},
         {{kSaleLog, "old\r\n" + kZeros73 + kCut + kEntry}}},
        {"AfterZerosWithTheAppendMade",
         {{kSaleLog, "old\r\n" + kZeros73 + kCut + kEntry}},
         {{kSaleLog, kEntry, 78}},
         {{kSaleLog, "old\r\n" + kZeros73 + kCut + kEntry}}},
        {"WholeFilesWrittenAgain",
         {{kReceiptFile, "an earlier run's receipt of the same number"}, {kStock27, kDefaultStock}},
         {{kReceiptFile, "receipt", -1}, {kSaleLog, kEntry, 0}, {kStock27, kStockAfterSale, -1}},
         {{kReceiptFile, "receipt"}, {kSaleLog, kEntry}, {kStock27, kStockAfterSale}}},
    }),
    testcommon::CaseName());

using CompletionReport = ShopTest;

TEST_F(CompletionReport, NothingToDoPrintsNothing) {
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    EXPECT_EQ(errors.text(), "");
}

TEST_F(CompletionReport, ARefundIsNamedAsSuch) {
    writeFile(pos::kIntentPath, pos::intentContent({{pos::refundFilePathOf("201709270010"), "r", -1}}));
    CapturedErrors errors;
    pos::completeInterruptedOperation("poscheck");
    EXPECT_EQ(errors.text(), "poscheck: completed an interrupted refund\n");
    EXPECT_EQ(readFile(pos::refundFilePathOf("201709270010")), "r");
}

// The kind the intent records names the operation, whatever its writes'
// folders: a refund whose refund file was dropped still says "refund".
TEST_F(CompletionReport, TheRecordedKindNamesTheOperation) {
    writeFile(pos::kIntentPath, pos::intentContent({{kSaleLog, kEntry, 0}}, pos::OperationKind::refund));
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    EXPECT_EQ(errors.text(), "posterm: completed an interrupted refund\n");
    EXPECT_EQ(readFile(kSaleLog), kEntry);
}

// A settlement's report cut by a power cut: torn inside, zeros past the
// old end, or the new file gone. The completion puts the whole report after
// the earlier ones, and says what it completed.
struct SettlementCase {
    const char* what;
    std::optional<std::string> before;  // the settlement file at the start, if any
    int64_t length;                     // its length before the report, as recorded
    std::string after;
};

void PrintTo(const SettlementCase& c, std::ostream* os) { *os << c.what; }

class SettlementCompletion : public ShopTest, public testing::WithParamInterface<SettlementCase> {};

const std::string kSettleFile = pos::settlementPathOf("20170927");
const std::string kSettlementReport = "date : 2017.09.27\r\nsold\r\nfruit, 1, 100, 100\r\n";

TEST_P(SettlementCompletion, PutsTheWholeReportInPlace) {
    const SettlementCase& c = GetParam();
    if (c.before) writeFile(kSettleFile, *c.before);
    writeFile(pos::kIntentPath, pos::intentContent({{kSettleFile, kSettlementReport, c.length}}));
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    EXPECT_EQ(readFile(kSettleFile), c.after);
    EXPECT_FALSE(fs::exists(pos::kIntentPath));
    EXPECT_EQ(errors.text(), "posterm: completed an interrupted settlement\n");
}

INSTANTIATE_TEST_SUITE_P(Intent, SettlementCompletion,
                         testing::ValuesIn(std::vector<SettlementCase>{
                             {"TornInsideTheReport", "earlier\r\n" + kSettlementReport.substr(0, 20), 9,
                              "earlier\r\n" + kSettlementReport},
                             {"ZerosPastTheOldEnd", "earlier\r\n" + std::string(kSettlementReport.size(), '\0'), 9,
                              "earlier\r\n" + kSettlementReport},
                             {"NewFileLost", std::nullopt, 0, kSettlementReport},
                             {"AlreadyWhole", "earlier\r\n" + kSettlementReport, 9, "earlier\r\n" + kSettlementReport},
                         }),
                         testcommon::CaseName());

// An intent the completion cannot use: what stands there stays, and the one
// line says so, naming every operation an intent may hold.
struct UnusableIntentCase {
    const char* what;
    std::function<void()> put;  // puts the intent in place
    std::string line;
};

void PrintTo(const UnusableIntentCase& c, std::ostream* os) { *os << c.what; }

class UnusableIntent : public ShopTest, public testing::WithParamInterface<UnusableIntentCase> {};

TEST_P(UnusableIntent, IsLeftAsItIs) {
    GetParam().put();
    writeFile(kStock27, kDefaultStock);
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    EXPECT_EQ(readFile(kStock27), kDefaultStock);
    EXPECT_EQ(errors.text(), GetParam().line);
    if (fs::is_directory(pos::kIntentPath)) {
        EXPECT_TRUE(fs::is_empty(pos::kIntentPath));
    } else {
        EXPECT_EQ(readFile(pos::kIntentPath), "posterm intent 1\nR 99");
    }
}

INSTANTIATE_TEST_SUITE_P(Intent, UnusableIntent,
                         testing::ValuesIn(std::vector<UnusableIntentCase>{
                             {"Damaged", [] { writeFile(pos::kIntentPath, "posterm intent 1\nR 99"); },
                              "posterm: the record of an interrupted sale, refund or settlement (" +
                                  std::string(pos::kIntentPath) + ") is damaged; left as it is\n"},
                             {"AFolder", [] { fs::create_directory(pos::kIntentPath); },
                              "posterm: the record of an interrupted sale, refund or settlement (" +
                                  std::string(pos::kIntentPath) + ") cannot be read (Is a directory); left as it is\n"},
                         }),
                         testcommon::CaseName());

TEST_F(CompletionReport, AFailedWriteKeepsTheIntentForTheNextStart) {
    const std::string intent = pos::intentContent({{kReceiptFile, "receipt", -1}, {kSaleLog, kEntry, 0}});
    writeFile(pos::kIntentPath, intent);
    pos::setWriteFault([](const std::string& path) { return path == kReceiptFile; });
    {
        CapturedErrors errors;
        pos::completeInterruptedOperation("posterm");
        EXPECT_EQ(errors.text(),
                  "posterm: could not complete an interrupted sale; it is tried again at the next start\n");
    }
    EXPECT_EQ(readFile(pos::kIntentPath), intent);
    pos::setWriteFault(nullptr);
    CapturedErrors errors;
    pos::completeInterruptedOperation("posterm");
    EXPECT_EQ(readFile(kReceiptFile), "receipt");
    EXPECT_EQ(readFile(kSaleLog), kEntry);  // written once, though the first try appended it too
    EXPECT_FALSE(fs::exists(pos::kIntentPath));
}

// ==== What a checkout records, and when ====

// Standard input that runs `atFirstRead` when the program first waits on it
// (the checkout's back prompt), then serves `text`.
class InputAt : public std::streambuf {
public:
    InputAt(std::string text, std::function<void()> atFirstRead)
        : text_(std::move(text)), atFirstRead_(std::move(atFirstRead)) {}

protected:
    int_type underflow() override {
        if (atFirstRead_) std::exchange(atFirstRead_, nullptr)();
        if (served_) return traits_type::eof();
        served_ = true;
        setg(text_.data(), text_.data(), text_.data() + text_.size());
        return traits_type::to_int_type(text_[0]);
    }

private:
    std::string text_;
    std::function<void()> atFirstRead_;
    bool served_ = false;
};

struct KeptFilesGuard {
    ~KeptFilesGuard() { pos::releaseKeptStockFiles(); }
};

class CheckoutIntent : public ShopTest {
protected:
    CheckoutIntent() { writeFile(kStock27, kDefaultStock); }

    // Pays a sale of one fruit through the checkout screen at 00:10 of day
    // 27, answering its back prompt with 1; `atBackPrompt` runs while the
    // prompt waits. Returns what was printed.
    std::string checkOut(const std::function<void()>& atBackPrompt) {
        postest::fillDefaultStock(stock_);
        postest::fillSale(sale_, {{"001", "fruit", 100, 1}});
        sale_.cash = 100;
        InputAt input("1\n", atBackPrompt);
        std::istream in(&input);
        std::ostringstream out;
        pos::ConsoleScope console(in, out, false);
        pos::calcView(sale_, stock_);
        return out.str();
    }

    postest::CalendarAt at_{27, 0, 10};
    KeptFilesGuard kept_;
    pos::StockList stock_;
    pos::SaleList sale_;
};

TEST_F(CheckoutIntent, NamesEveryRecordWhileTheBackPromptWaits) {
    writeFile(kSaleLog, kEntry);
    std::vector<IntentWrite> atPrompt;
    std::optional<pos::OperationKind> kind;
    checkOut([&] {
        atPrompt = intentOnDisk();
        const std::optional<std::string> content = readFile(pos::kIntentPath);
        if (content) kind = pos::parseIntentRecord(*content).value_or(pos::IntentRecord{}).kind;
    });
    const std::string receipt = postest::receiptOf({{"001", "fruit", 100, 1}}, "27", "00", "10");
    pos::SaleList sale;
    postest::fillSale(sale, {{"001", "fruit", 100, 1}});
    const std::string entry = pos::saleLogEntry(sale, "27", "00", "10");
    EXPECT_EQ(atPrompt, (std::vector<IntentWrite>{
                            {kReceiptFile, receipt, -1},
                            {kSaleLog, entry, static_cast<int64_t>(kEntry.size())},
                            {kStock27, kStockAfterSale, -1},
                        }));
    EXPECT_EQ(kind, pos::OperationKind::sale);
    EXPECT_EQ(readFile(kReceiptFile), receipt);
    EXPECT_EQ(readFile(kSaleLog), kEntry + entry);
    EXPECT_EQ(readFile(kStock27), kStockAfterSale);
    EXPECT_FALSE(fs::exists(pos::kIntentPath));
}

TEST_F(CheckoutIntent, ADayChangeAtTheBackPromptSendsTheStockToTheNewDay) {
    std::vector<IntentWrite> atPrompt;
    checkOut([&] {
        atPrompt = intentOnDisk();
        pos::day.store(28);
    });
    // Stopped at the prompt, the stock would have gone to the receipt's day.
    ASSERT_EQ(atPrompt.size(), 3u);
    EXPECT_EQ(atPrompt[2].path, kStock27);
    EXPECT_EQ(readFile(kStock28), kStockAfterSale);
    EXPECT_EQ(readFile(kStock27), kDefaultStock);
    EXPECT_TRUE(fs::exists(kReceiptFile));
    EXPECT_FALSE(fs::exists(pos::kIntentPath));
}

TEST_F(CheckoutIntent, AFailedWriteIsNotNamedAnyMore) {
    pos::setWriteFault([](const std::string& path) { return path == kSaleLog; });
    std::vector<IntentWrite> atPrompt;
    const std::string printed = checkOut([&] { atPrompt = intentOnDisk(); });
    EXPECT_EQ(pathsOf(atPrompt), (std::vector<std::string>{kReceiptFile, kStock27}));
    EXPECT_NE(printed.find(text::fileNotOpened), std::string::npos);
    EXPECT_EQ(readFile(kSaleLog), "");  // opened, then nothing of the entry kept
    EXPECT_EQ(readFile(kStock27), kStockAfterSale);
}

// The line on standard error gives the failed record's own cause, though
// forgetting it in the intent then fails for another (a full disk).
TEST_F(CheckoutIntent, AFailedWriteIsNamedWithItsOwnCause) {
    writeFile(kSaleLog, kEntry);
    pos::setWriteFault([](const std::string& path) {
        // The receipt is written: the log turns into a folder, and the disk fills up.
        if (path == kReceiptFile) {
            fs::remove(kSaleLog);
            fs::create_directory(kSaleLog);
        }
        return path == pos::kIntentPath && fs::is_directory(kSaleLog);
    });
    CapturedErrors errors;
    const std::string printed = checkOut([] {});
    EXPECT_NE(printed.find(text::fileNotOpened), std::string::npos);
    EXPECT_EQ(errors.text(), "posterm: " + kSaleLog + ": Is a directory\n");
    EXPECT_EQ(readFile(kStock27), kStockAfterSale);
}

TEST_F(CheckoutIntent, AKeptStockFileIsNeitherNamedNorWritten) {
    pos::keepStockFile(kStock27);
    std::vector<IntentWrite> atPrompt;
    const std::string printed = checkOut([&] { atPrompt = intentOnDisk(); });
    EXPECT_EQ(pathsOf(atPrompt), (std::vector<std::string>{kReceiptFile, kSaleLog}));
    EXPECT_TRUE(printed.ends_with(std::string(text::backPrompt) + std::string(text::fileNotOpenedSpaced)));
    EXPECT_EQ(readFile(kStock27), kDefaultStock);
    EXPECT_EQ(stock_.header.next->quantity, 99);  // the sale still came off the list in memory
}

TEST_F(CheckoutIntent, WithoutRoomForTheIntentTheSaleGoesOn) {
    pos::setWriteFault([](const std::string& path) { return path == pos::kIntentPath; });
    std::vector<IntentWrite> atPrompt{{"x", "", -1}};
    checkOut([&] { atPrompt = intentOnDisk(); });
    EXPECT_EQ(atPrompt, std::vector<IntentWrite>{});
    EXPECT_TRUE(fs::exists(kReceiptFile));
    EXPECT_TRUE(fs::exists(kSaleLog));
    EXPECT_EQ(readFile(kStock27), kStockAfterSale);
}

// ==== What a refund records ====

class RefundIntent : public ShopTest {
protected:
    // Refunds the receipt of one fruit sold at `dd` 09:30, spying on the
    // intent at the moment the refund file is written.
    std::vector<IntentWrite> refund(const char* dd) {
        const std::string number = std::string("201709") + dd + "0930";
        writeFile(pos::receiptPathOf(number), postest::receiptOf({{"001", "fruit", 100, 2}}, dd, "09", "30"));
        std::vector<IntentWrite> seen;
        pos::setWriteLimit([&seen](const std::string& path) -> std::optional<std::size_t> {
            if (path.starts_with(testcommon::inFolder(pos::kRefundFolder))) seen = intentOnDisk();
            return std::nullopt;
        });
        postest::fillDefaultStock(stock_);
        std::istringstream in(number + "\n1\n");
        std::ostringstream out;
        pos::ConsoleScope console(in, out, false);
        pos::SaleList sale;
        pos::initSaleList(sale);
        EXPECT_EQ(pos::returnView(sale, stock_), 1);
        EXPECT_FALSE(fs::exists(pos::kIntentPath));
        return seen;
    }

    postest::CalendarAt at_{27, 11, 0};
    pos::StockList stock_;
};

TEST_F(RefundIntent, OfTodayNamesTheRefundRecordsAndTheRunningStock) {
    writeFile(kStock27, "fruit 100 001 7\r\nbeer 150 010 100");  // the running list is what counts
    const std::vector<IntentWrite> seen = refund("27");
    EXPECT_EQ(pathsOf(seen), (std::vector<std::string>{pos::refundFilePathOf("201709270930"),
                                                       pos::refundLogPathOf("20170927"), kStock27}));
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].bytes, "fruit 100 001 102\r\nbeer 150 010 100");
    EXPECT_EQ(readFile(kStock27), seen[2].bytes);
    EXPECT_EQ(stock_.header.next->quantity, 102);
}

TEST_F(RefundIntent, OfAnEarlierDayNamesThatDaysFiles) {
    writeFile(pos::stockFilePathOf("20170926"), "fruit 100 001 5");
    const std::vector<IntentWrite> seen = refund("26");
    EXPECT_EQ(pathsOf(seen),
              (std::vector<std::string>{pos::refundFilePathOf("201709260930"), pos::refundLogPathOf("20170926"),
                                        pos::stockFilePathOf("20170926")}));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170926")), "fruit 100 001 7");
    EXPECT_EQ(stock_.header.next->quantity, 100);
}

TEST_F(RefundIntent, WithoutTheEarlierDaysStockFileNamesNoStock) {
    const std::vector<IntentWrite> seen = refund("26");
    EXPECT_EQ(pathsOf(seen),
              (std::vector<std::string>{pos::refundFilePathOf("201709260930"), pos::refundLogPathOf("20170926")}));
    EXPECT_FALSE(fs::exists(pos::stockFilePathOf("20170926")));
}

// ==== A log append that the disk cuts short ====

struct ShortAppendCase {
    const char* what;
    std::size_t through;  // bytes the disk takes before it is full
};

void PrintTo(const ShortAppendCase& c, std::ostream* os) { *os << c.what; }

class ShortAppend : public ShopTest, public testing::WithParamInterface<ShortAppendCase> {};

TEST_P(ShortAppend, LeavesTheLogAsItWas) {
    const std::string entry = "a whole entry\r\nwith two lines\r\n";
    writeFile(kSaleLog, kEntry);
    const std::size_t through = GetParam().through;
    pos::setWriteLimit([through](const std::string&) -> std::optional<std::size_t> { return through; });
    EXPECT_FALSE(pos::appendFile(kSaleLog, entry));
    EXPECT_EQ(readFile(kSaleLog), kEntry);
    pos::setWriteLimit(nullptr);
    EXPECT_TRUE(pos::appendFile(kSaleLog, entry));
    EXPECT_EQ(readFile(kSaleLog), kEntry + entry);  // never glued to a cut one
}

INSTANTIATE_TEST_SUITE_P(FullDisk, ShortAppend,
                         testing::ValuesIn(std::vector<ShortAppendCase>{
                             {"NoByte", 0}, {"OneByte", 1}, {"InsideTheEntry", 17}, {"AllButOne", 30}}),
                         testcommon::CaseName());

}  // namespace
