// Hostile input end to end: bad answers at every prompt, the end of input at
// every prompt of every dialogue, and record files that are cut, empty,
// garbage, huge or of the wrong kind. Every run must end by itself with
// status 0 and nothing on standard error, print the dialogue's own short
// message where it has one, keep the records consistent, and create no file
// but the expected ones, in the shop or beside it.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::cashierScreen;
using e2e::customerScreen;
using e2e::homeTurn;
using e2e::kReceipt;
using e2e::kRefundFile;
using e2e::kRefundLog;
using e2e::kSaleLog;
using e2e::kSettleFile;
using e2e::kStockFile;
using e2e::kStockReport;
using e2e::kTimeFile;
using e2e::Line;
using e2e::powerOnPrompt;
using e2e::started;
using e2e::str;

const std::string kReceiptNumber = "201709270010";

const std::vector<Line> kFruit{{"fruit", 100, 1}};

// The receipt of one fruit sold at 00:10 on day 27.
std::string fruitReceipt() { return e2e::receiptFile(kFruit, "27", "00", "10"); }

// The receipt's header and date lines at 00:10 on day 27, with its section line.
std::string receiptHead() {
    return str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n" + str(text::dateLabel) + "2017.09.27.\r\n" +
           str(text::soldSection);
}

// `n` bytes from a fixed seed: the same garbage on every run.
std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Every path under `folder`, relative to it.
std::set<std::string> treeOf(const fs::path& folder) {
    std::set<std::string> paths;
    std::error_code error;
    fs::recursive_directory_iterator it(folder, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        paths.insert(fs::relative(it->path(), folder).string());
    }
    return paths;
}

// The stock file after the sales in the sale log were taken off the default
// stock: a checkout that wrote its receipt and log has taken its stock off.
void expectStockMatchesSaleLog(const e2e::Shop& shop) {
    int64_t sold[2] = {0, 0};  // fruit, beer
    if (shop.exists(kSaleLog)) {
        std::istringstream log(shop.read(kSaleLog));
        std::string line;
        while (std::getline(log, line)) {
            for (int item = 0; item < 2; ++item) {
                const std::string name = item == 0 ? "fruit,\t" : "beer,\t";
                if (!line.starts_with(name)) continue;
                // name, price, quantity, amount
                std::istringstream fields(line.substr(name.size()));
                std::string price, quantity;
                std::getline(fields, price, ',');
                std::getline(fields, quantity, ',');
                sold[item] += std::stoll(quantity);
            }
        }
    }
    EXPECT_EQ(shop.read(kStockFile),
              e2e::defaultStockFile(static_cast<int32_t>(100 - sold[0]), static_cast<int32_t>(100 - sold[1])))
        << "the stock file does not match the sale log";
}

// A stocked shop whose runs are checked for what every hostile run must give.
class HostileShop : public e2e::StockedShop {
protected:
    // Runs posterm and checks what every hostile run must give: its own end
    // with status 0, a clean standard error, and exactly the `created` files
    // (relative to the shop) new in the shop's parent folder, none gone.
    e2e::RunResult runChecked(std::string_view input, const std::vector<std::string>& created) const {
        const fs::path parent = fs::path(shop.root()).parent_path();
        const std::string shopName = fs::path(shop.root()).filename().string();
        const std::set<std::string> before = treeOf(parent);
        const e2e::RunResult r = shop.run(e2e::posterm(), input, e2e::onClock(e2e::Clock::frozen));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.err, "");
        const std::set<std::string> after = treeOf(parent);
        std::set<std::string> added, gone, expected;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                            std::inserter(added, added.end()));
        std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::inserter(gone, gone.end()));
        for (const std::string& file : created) expected.insert((fs::path(shopName) / file).string());
        EXPECT_EQ(added, expected) << "files new beside or in the shop";
        EXPECT_EQ(gone, std::set<std::string>{}) << "files gone";
        return r;
    }
};

// ==== Bad answers at every numeric and word prompt ====

// A prompt, how to reach it, and how it takes an answer that is no number it
// accepts.
struct Prompt {
    std::string name;
    bool withReceipt;       // a receipt of one fruit is there before the run
    std::string reach;      // input up to the prompt
    std::string after;      // input after the answer
    std::string reached;    // output up to and including the prompt
    std::string onInvalid;  // output after an answer that is no 32-bit number (or, at a word prompt, no match)
    std::string onNegative;  // output after a negative number
    std::vector<std::string> created;
};

std::vector<Prompt> prompts() {
    const std::string scanned = started() + str(text::scanPrompt) + homeTurn(kFruit);
    const std::string checkedOut = scanned + str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(kFruit) +
                                   customerScreen(100, 100, 0) + str(text::backPrompt);
    const std::string stockShown = started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" +
                                   str(text::backPrompt);
    const std::string howMany = scanned + str(text::lineNumberPrompt) + str(text::howMany);
    const std::string shortStock = howMany + "fruit" + str(text::shortStock) + str(text::backPrompt);
    const std::string notOpened = str(text::fileNotOpened) + str(text::refundConfirm) + str(text::nothingToRefund) +
                                  homeTurn();
    return {
        // The power-on prompt repeats until the answer is 1.
        {"PowerOn", false, "", "", "T" + powerOnPrompt(), powerOnPrompt(), powerOnPrompt(), {}},
        // The menu takes anything but 1 to 7 as -1 and shows itself again.
        {"Menu", false, "1\n", "", started(), homeTurn(), homeTurn(), {}},
        {"Barcode", false, "1\n1\n", "", started() + str(text::scanPrompt), homeTurn(), homeTurn(), {}},
        // "No:" repeats until a line number.
        {"LineNumber", false, "1\n1\n001\n2\n", "", scanned + str(text::lineNumberPrompt),
         str(text::lineNumberPrompt), str(text::lineNumberPrompt), {}},
        // A change that is no number cancels; a negative one removes the line.
        {"HowMany", false, "1\n1\n001\n2\n1\n", "", howMany, homeTurn(kFruit), homeTurn(), {}},
        // Cash that is no number cancels; a negative amount is too little.
        {"Cash", false, "1\n1\n001\n3\n", "", scanned + str(text::cashPrompt), homeTurn(kFruit),
         str(text::cashShort) + homeTurn(kFruit), {}},
        // Back prompts repeat until 1; the end of input counts as 1.
        {"CheckoutBack", false, "1\n1\n001\n3\n100\n", "", checkedOut, str(text::backPrompt),
         str(text::backPrompt), {kReceipt, kSaleLog}},
        {"ShortStockBack", false, "1\n1\n001\n2\n1\n200\n", "", shortStock, str(text::backPrompt),
         str(text::backPrompt), {}},
        {"StockReportBack", false, "1\n5\n", "", stockShown, str(text::backPrompt), str(text::backPrompt),
         {kStockReport}},
        // Only 1 to 15 digits name a receipt file; a confirmed refund of none
        // has nothing to refund.
        {"ReceiptNumber", true, "1\n4\n", "1\n", started() + str(text::receiptPrompt), notOpened, notOpened, {}},
        // Anything but 1 declines the refund.
        {"RefundConfirm", true, "1\n4\n" + kReceiptNumber + "\n", "",
         started() + str(text::receiptPrompt) + str(text::refundConfirm), homeTurn(), homeTurn(), {}},
    };
}

struct BadAnswer {
    std::string name;
    std::string word;
    bool negative;  // a negative number in the 32-bit range
};

const BadAnswer kBadAnswers[] = {
    {"Int32MaxPlusOne", "2147483648", false},
    {"Int32MinMinusOne", "-2147483649", false},
    {"TwoTo32PlusOne", "4294967297", false},         // 1 if cut to 32 bits
    {"MinusTwoTo32MinusOne", "-4294967295", false},  // 1 if cut to 32 bits
    {"TwentyThreeDigits", "99999999999999999999999", false},
    {"TenThousandDigits", std::string(10'000, '9'), false},
    {"OneAndTenThousandZeros", "1" + std::string(10'000, '0'), false},
    {"TenThousandLetters", std::string(10'000, 'x'), false},
    {"NotCp949", "\x80\xFF\xFE\xC8", false},
    {"OneThenHalfAHangul", "1\xB0", false},
    {"SignOnly", "-", false},
    {"NulByte", std::string("1\0", 2), false},
    {"PathOutOfTheShop", "../../../x", false},
    {"MinusOne", "-1", true},
    {"Int32Min", "-2147483648", true},
};

struct AnswerCase {
    Prompt prompt;
    BadAnswer answer;
};

std::vector<AnswerCase> answerCases() {
    std::vector<AnswerCase> cases;
    for (const Prompt& p : prompts()) {
        for (const BadAnswer& a : kBadAnswers) cases.push_back({p, a});
    }
    return cases;
}

// Cases show as their names in test listings, not as bytes.
void PrintTo(const AnswerCase& c, std::ostream* os) { *os << c.prompt.name << "_" << c.answer.name; }

class HostileAnswer : public HostileShop, public testing::TestWithParam<AnswerCase> {};

TEST_P(HostileAnswer, IsRefusedOrRepeatedWithNothingElseChanged) {
    const Prompt& p = GetParam().prompt;
    const BadAnswer& a = GetParam().answer;
    if (p.withReceipt) shop.write(kReceipt, fruitReceipt());
    const e2e::RunResult r = runChecked(p.reach + a.word + "\n" + p.after, p.created);
    EXPECT_EQ(r.out, p.reached + (a.negative ? p.onNegative : p.onInvalid));
    expectStockMatchesSaleLog(shop);
    if (p.withReceipt) {
        EXPECT_EQ(shop.read(kReceipt), fruitReceipt());
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileAnswer, testing::ValuesIn(answerCases()),
                         [](const testing::TestParamInfo<AnswerCase>& p) {
                             return p.param.prompt.name + "_" + p.param.answer.name;
                         });

class HostileInput : public HostileShop, public testing::Test {};

// Numbers of any length inside the range are numbers: ten thousand zeros
// and a 1 power on, and a 5 after a plus sign and zeros opens the stock report.
TEST_F(HostileInput, LongNumbersInsideTheRangeAreTaken) {
    const e2e::RunResult r = runChecked(std::string(10'000, '0') + "1\n+00005\n1\n", {kStockReport});
    EXPECT_EQ(r.out, started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt) +
                         homeTurn());
}

// ==== The end of input at every prompt ====

struct EndCase {
    std::string name;
    bool withReceipt;
    std::string input;
    std::string out;
    std::vector<std::string> created;
};

std::vector<EndCase> endCases() {
    const std::string scanned = started() + str(text::scanPrompt) + homeTurn(kFruit);
    const std::string checkedOut = scanned + str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(kFruit) +
                                   customerScreen(100, 100, 0) + str(text::backPrompt);
    const std::string howMany = scanned + str(text::lineNumberPrompt) + str(text::howMany);
    const std::string noFile = str(text::fileNotOpened);
    return {
        {"AtPowerOn", false, "", "T" + powerOnPrompt(), {}},
        {"AtMenu", false, "1\n", started(), {}},
        {"InsideThePowerOnAnswer", false, "1", started(), {}},
        {"AtBarcode", false, "1\n1\n", started() + str(text::scanPrompt), {}},
        {"InsideTheBarcode", false, "1\n1\n001", scanned, {}},
        {"AtLineNumber", false, "1\n1\n001\n2\n", scanned + str(text::lineNumberPrompt), {}},
        // "No:" drops one character after its number: here there is none.
        {"RightAfterTheLineNumber", false, "1\n1\n001\n2\n1", howMany, {}},
        {"AtHowMany", false, "1\n1\n001\n2\n1\n", howMany, {}},
        {"AtCash", false, "1\n1\n001\n3\n", scanned + str(text::cashPrompt), {}},
        // A checkout whose receipt is written always takes its stock off.
        {"AtCheckoutBack", false, "1\n1\n001\n3\n100\n", checkedOut, {kReceipt, kSaleLog}},
        {"InsideTheCash", false, "1\n1\n001\n3\n100", checkedOut, {kReceipt, kSaleLog}},
        {"AtShortStockBack", false, "1\n1\n001\n2\n1\n200\n",
         howMany + "fruit" + str(text::shortStock) + str(text::backPrompt), {}},
        {"AtReceiptNumber", false, "1\n4\n", started() + str(text::receiptPrompt), {}},
        {"AtRefundConfirm", true, "1\n4\n" + kReceiptNumber + "\n",
         started() + str(text::receiptPrompt) + str(text::refundConfirm), {}},
        {"AtRefundConfirmOfNoReceipt", false, "1\n4\n" + kReceiptNumber + "\n",
         started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm), {}},
        {"AtStockReportBack", false, "1\n5\n",
         started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt),
         {kStockReport}},
        {"AtMenuAfterSettlement", false, "1\n7\n", started() + noFile + noFile + homeTurn(), {kSettleFile}},
        {"AtPowerOnAfterPowerOff", false, "1\n6\n", started() + powerOnPrompt(), {}},
        {"AtMenuAfterASale", false, "1\n1\n001\n3\n100\n1\n", checkedOut + homeTurn(), {kReceipt, kSaleLog}},
    };
}

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class HostileEnd : public HostileShop, public testing::TestWithParam<EndCase> {};

TEST_P(HostileEnd, EndsTheRunWithConsistentRecords) {
    const EndCase& c = GetParam();
    if (c.withReceipt) shop.write(kReceipt, fruitReceipt());
    const e2e::RunResult r = runChecked(c.input, c.created);
    EXPECT_EQ(r.out, c.out);
    expectStockMatchesSaleLog(shop);
    if (shop.exists(kReceipt)) {
        EXPECT_EQ(shop.read(kReceipt), fruitReceipt());
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnd, testing::ValuesIn(endCases()), e2e::CaseName());

// ==== Hostile record files ====

// A record path that is no regular file: a folder, or a FIFO that no one
// writes or reads.
struct OddFile {
    OddFile(std::string where, bool isFifo = false) : path(std::move(where)), fifo(isFifo) {}
    std::string path;
    bool fifo;
};

OddFile fifo(std::string path) { return OddFile(std::move(path), true); }

struct FileCase {
    std::string name;
    std::vector<std::pair<std::string, std::string>> files;  // written before the run
    std::vector<OddFile> odd;  // made, in place of any file, before the run
    std::string input;
    std::string head;  // the output starts with this
    std::string tail;  // and ends with this
    bool whole;        // the output is exactly head + tail
    std::vector<std::string> created;
    std::vector<std::pair<std::string, std::string>> contents;  // files as they must be after the run
};

// The same bytes with every white-space byte made an 'x': a single field.
std::string withoutBlanks(std::string bytes) {
    for (char& c : bytes) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r') c = 'x';
    }
    return bytes;
}

// The stock report file of a console listing, at 00:10 on day 27.
std::string stockReport(const std::string& listing) {
    std::string report = str(text::dateLabel) + "2017.09.27.00.10\r\n";
    for (char c : listing) report += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return report;
}

// A stock file read at power-on and listed by the stock report (choice 5).
FileCase stockCase(std::string name, std::string bytes, const std::string& listing) {
    return {std::move(name),
            {{kStockFile, bytes}},
            {},
            "1\n5\n1\n",
            started() + str(text::stockTitle) + listing + str(text::backPrompt) + homeTurn(),
            "",
            true,
            {kStockReport},
            {{kStockFile, bytes}, {kStockReport, stockReport(listing)}}};
}

// A receipt the refund dialogue cannot use: a confirmed refund has nothing
// to refund, and nothing is written or restocked.
FileCase malformedReceipt(std::string name, std::string bytes) {
    return {std::move(name),
            {{kReceipt, bytes}},
            {},
            "1\n4\n" + kReceiptNumber + "\n1\n",
            started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::nothingToRefund) + homeTurn(),
            "",
            true,
            {},
            {{kReceipt, bytes}, {kStockFile, e2e::defaultStockFile()}}};
}

// A receipt good enough to refund: the run refunds it and ends at the menu.
FileCase refundedReceipt(std::string name, std::string bytes, std::vector<std::string> created,
                         std::vector<std::pair<std::string, std::string>> contents, std::string beforeMenu = "") {
    return {std::move(name),
            {{kReceipt, bytes}},
            {},
            "1\n4\n" + kReceiptNumber + "\n1\n",
            started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::saleDateLabel),
            beforeMenu + homeTurn(),
            false,
            std::move(created),
            std::move(contents)};
}

std::string settleHead() { return str(text::dateLabel) + "2017.09.27\r\n" + str(text::soldSection); }

// Logs settled by choice 7; `out` is what shows between the choice and the menu.
FileCase settleCase(std::string name, std::vector<std::pair<std::string, std::string>> logs, const std::string& out,
                    std::vector<std::pair<std::string, std::string>> contents) {
    return {std::move(name), std::move(logs), {}, "1\n7\n", started() + out + homeTurn(), "", true, {kSettleFile},
            std::move(contents)};
}

std::vector<FileCase> fileCases() {
    const std::string noFile = str(text::fileNotOpened);
    const std::string defaultListing = "fruit, 100, 100\nbeer, 150, 100\n";
    const std::string kb100(100'000, 'n');
    const std::string fruitLine = "fruit, 100, 1, 100\r\n";
    const std::string total100 = str(text::totalLabel) + "100";
    // The receipt of one fruit with another first line.
    const auto withHeader = [&](const std::string& header) {
        return str(text::receiptNumberLabel) + header + "\r\n" + str(text::dateLabel) + "2017.09.27.\r\n" +
               str(text::soldSection) + fruitLine + total100;
    };
    const std::string logHead = str(text::receiptNumberLabel) + "2017.09.27.00.10\r\n" + str(text::soldSection);
    const std::string refundLogHead =
        str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n" + str(text::refundedSection);
    const std::string farDayRefund = "refund/refund_2017099999999990010.txt";
    const std::string farDayRefundLog = "refundinfo/201709999999999_refund_management.txt";
    // A checkout of one fruit paid exactly, with `failures` printed before its back prompt.
    const auto checkoutWith = [](const std::string& failures) {
        return started() + str(text::scanPrompt) + homeTurn(kFruit) + str(text::cashPrompt) + str(e2e::kClear) +
               cashierScreen(kFruit) + customerScreen(100, 100, 0) + failures + str(text::backPrompt) + homeTurn();
    };
    const std::string checkout = checkoutWith("");

    std::vector<FileCase> cases = {
        // ---- The daily stock file ----
        stockCase("StockEmpty", "", ""),
        stockCase("StockOnlyLineEnds", "\r\n\r\n\r\n", ""),
        stockCase("StockCutInsideARecord", "fruit 100 001 100\r\nbeer 15", "fruit, 100, 100\n"),
        stockCase("StockCutAfterCr", "fruit 100 001 100\r", "fruit, 100, 100\n"),
        stockCase("StockGarbageWithoutBlanks", withoutBlanks(garbage(4096, 1)), ""),
        stockCase("StockGarbageFields", "\xFF\xFE 12 \x80\x81 -3", "\xFF\xFE, 12, -3\n"),
        stockCase("StockNulInAName", std::string("fr\0uit 100 001 7", 16), std::string("fr\0uit, 100, 7\n", 15)),
        stockCase("StockNameOf100KB", kb100 + " 100 001 5\r\nbeer 150 010 100", kb100 + ", 100, 5\nbeer, 150, 100\n"),
        stockCase("StockPriceOf100KBDigits", "fruit " + std::string(100'000, '9') + " 001 100\r\nbeer 150 010 100",
                  "beer, 150, 100\n"),
        // The long line's only field is a name; the next line's first field
        // is then its price, not a number: that line is dropped.
        stockCase("StockLineOf100KBWithoutBlanks",
                  std::string(100'000, 'x') + "\r\nbeer 150 010 100\r\nmilk 80 100 5", "milk, 80, 5\n"),
        stockCase("StockNonNumericFields", "fruit abc 001 100\r\nbeer 150 010 x\r\nmilk 80 100 5", "milk, 80, 5\n"),
        stockCase("StockNumbersBeyondTheRange",
                  "fruit 2147483648 001 100\r\nbeer 150 010 -2147483649\r\nmilk 80 100 2147483647",
                  "milk, 80, 2147483647\n"),
        {"StockRandomBytes", {{kStockFile, garbage(65'536, 2)}}, {}, "1\n5\n1\n",
         started() + str(text::stockTitle), str(text::backPrompt) + homeTurn(), false, {kStockReport},
         {{kStockFile, garbage(65'536, 2)}}},
        // A stock file that cannot be read gives the default stock in memory
        // and is never written over.
        {"StockIsAFolder", {}, {kStockFile}, "1\n5\n1\n",
         "T" + noFile + powerOnPrompt() + homeTurn() + str(text::stockTitle) + defaultListing + str(text::backPrompt) +
             homeTurn(),
         "", true, {kStockReport}, {{kStockReport, stockReport(defaultListing)}}},
        {"StockIsAFifo", {}, {fifo(kStockFile)}, "1\n5\n1\n",
         "T" + noFile + powerOnPrompt() + homeTurn() + str(text::stockTitle) + defaultListing + str(text::backPrompt) +
             homeTurn(),
         "", true, {kStockReport}, {{kStockReport, stockReport(defaultListing)}}},
        {"StockIsAFolderAtCheckout", {}, {kStockFile}, "1\n1\n001\n3\n100\n1\n",
         "T" + noFile + powerOnPrompt() + homeTurn() + str(text::scanPrompt) + homeTurn(kFruit) +
             str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(kFruit) + customerScreen(100, 100, 0) +
             str(text::backPrompt) + str(text::fileNotOpenedSpaced) + homeTurn(),
         "", true, {kReceipt, kSaleLog}, {{kReceipt, fruitReceipt()}}},

        // Quantities are held at the range's limit; a barcode of any length
        // sells under its first three characters and is taken off in full.
        {"StockAtInt32MinAtCheckout", {{kStockFile, e2e::stockFile({{"fruit", 100, "001", INT32_MIN}})}}, {},
         "1\n1\n001\n3\n100\n1\n", checkout, "", true, {kReceipt, kSaleLog},
         {{kStockFile, e2e::stockFile({{"fruit", 100, "001", INT32_MIN}})}, {kReceipt, fruitReceipt()}}},
        {"StockBarcodeOf100KBAtCheckout", {{kStockFile, "fruit 100 001" + std::string(100'000, 'z') + " 5"}}, {},
         "1\n1\n001\n3\n100\n1\n", checkout, "", true, {kReceipt, kSaleLog},
         {{kStockFile, "fruit 100 001" + std::string(100'000, 'z') + " 4"}, {kReceipt, fruitReceipt()}}},
        // Record files of a checkout that are folders: the failure line, and
        // the rest of the checkout still done.
        {"ReceiptIsAFolderAtCheckout", {}, {kReceipt}, "1\n1\n001\n3\n100\n1\n", checkoutWith(noFile), "", true,
         {kSaleLog}, {{kStockFile, e2e::defaultStockFile(99, 100)}}},
        {"SaleLogIsAFolderAtCheckout", {}, {kSaleLog}, "1\n1\n001\n3\n100\n1\n", checkoutWith(noFile), "", true,
         {kReceipt}, {{kStockFile, e2e::defaultStockFile(99, 100)}}},
        {"SaleLogIsAFifoAtCheckout", {}, {fifo(kSaleLog)}, "1\n1\n001\n3\n100\n1\n", checkoutWith(noFile), "",
         true, {kReceipt}, {{kStockFile, e2e::defaultStockFile(99, 100)}}},
        {"StockReportIsAFolder", {}, {kStockReport}, "1\n5\n1\n",
         started() + str(text::stockTitle) + defaultListing + str(text::backPrompt) + homeTurn(), "", true, {}, {}},

        // ---- The time file ----
        {"TimeWordOf100KB", {{kTimeFile, kb100 + " more\r\n"}}, {}, "", kb100 + powerOnPrompt(), "", true, {}, {}},
        {"TimeGarbageWithoutBlanks", {{kTimeFile, withoutBlanks(garbage(4096, 3))}}, {}, "",
         withoutBlanks(garbage(4096, 3)) + powerOnPrompt(), "", true, {}, {}},
        {"TimeIsAFolder", {}, {kTimeFile}, "", str(text::fileNotOpenedSpaced) + powerOnPrompt(), "", true, {}, {}},
        {"TimeIsAFifo", {}, {fifo(kTimeFile)}, "", str(text::fileNotOpenedSpaced) + powerOnPrompt(), "", true, {},
         {}},

        // ---- Receipts the refund cannot use ----
        malformedReceipt("ReceiptEmpty", ""),
        malformedReceipt("ReceiptHeaderOnly", str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n"),
        malformedReceipt("ReceiptWithoutItemLine", receiptHead() + total100),
        malformedReceipt("ReceiptHeaderOfSixTokens", withHeader("2017.09.27.00")),
        malformedReceipt("ReceiptTotalWithoutAmount", receiptHead() + fruitLine + str(text::totalWord)),
        malformedReceipt("ReceiptDayNotDigits", withHeader("2017.09.2x.00.10.")),
        malformedReceipt("ReceiptDayLeavesTheFolder", withHeader("2017.09.27/../../x.00.10.")),
        malformedReceipt("ReceiptDayOfTenDigits", withHeader("2017.09.1234567890.00.10.")),
        malformedReceipt("ReceiptOneLineOf100KB", std::string(100'000, 'r')),
        {"ReceiptRandomBytes", {{kReceipt, garbage(65'536, 4)}}, {}, "1\n4\n" + kReceiptNumber + "\n1\n",
         started() + str(text::receiptPrompt) + str(text::refundConfirm), homeTurn(), false, {},
         {{kStockFile, e2e::defaultStockFile()}}},
        {"ReceiptIsAFifo", {}, {fifo(kReceipt)}, "1\n4\n" + kReceiptNumber + "\n1\n",
         started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm) + str(text::nothingToRefund) +
             homeTurn(),
         "", true, {}, {{kStockFile, e2e::defaultStockFile()}}},
        {"ReceiptIsAFolder", {}, {kReceipt}, "1\n4\n" + kReceiptNumber + "\n1\n",
         started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm) + str(text::nothingToRefund) +
             homeTurn(),
         "", true, {}, {{kStockFile, e2e::defaultStockFile()}}},

        // ---- Receipts that refund, with hostile fields ----
        refundedReceipt("ReceiptItemNameOf100KB", e2e::receiptFile({{kb100, 100, 1}}, "27", "00", "10"),
                        {kRefundFile, kRefundLog},
                        {{kStockFile, e2e::defaultStockFile()},
                         {kRefundFile, str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n" + str(text::dateLabel) +
                                           "2017.09.27.\r\n" + str(text::refundedSection) + kb100 +
                                           ", 1, 100, 100\r\n" + str(text::refundAmountLabel) + "100"}}),
        // The restocked quantity is held at the range's limit.
        refundedReceipt("ReceiptQuantityBeyondTheRange",
                        receiptHead() + "fruit, 100, 99999999999, 100\r\n" + total100, {kRefundFile, kRefundLog},
                        {{kStockFile, e2e::defaultStockFile(2147483647, 100)}}),
        // An item line of one token refunds nothing of it, and breaks nothing.
        refundedReceipt("ReceiptItemLineOfOneToken", receiptHead() + "fruit\r\n" + total100, {kRefundFile, kRefundLog},
                        {{kStockFile, e2e::defaultStockFile()}}),
        // A sale day without a stock file: the refund is recorded, nothing restocked.
        refundedReceipt("ReceiptFarSaleDay", withHeader("2017.09.999999999.00.10."), {farDayRefund, farDayRefundLog},
                        {{kStockFile, e2e::defaultStockFile()}}, noFile),

        // A refund log that cannot be written: the refund file stops a second
        // refund, so the refund still restocks.
        {"RefundLogIsAFifoAtRefund", {{kReceipt, fruitReceipt()}}, {fifo(kRefundLog)},
         "1\n4\n" + kReceiptNumber + "\n1\n",
         started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::saleDateLabel), noFile + homeTurn(),
         false, {kRefundFile},
         {{kStockFile, e2e::defaultStockFile(101, 100)}}},

        // ---- The logs the settlement reads ----
        settleCase("SaleLogNameOf100KB", {{kSaleLog, e2e::saleLogEntry({{kb100, 100, 1}}, "27", "00", "10")}}, noFile,
                   {{kSettleFile, settleHead() + kb100 + ", 1, 100, 100\r\n" + str(text::salesSumLabel) + "100\r\n" +
                                      str(text::refundedSection)}}),
        settleCase("SaleLogOneTokenOf1MB", {{kSaleLog, std::string(1'000'000, 'x')}}, noFile,
                   {{kSettleFile, settleHead() + str(text::salesSumLabel) + "0\r\n" + str(text::refundedSection)}}),
        settleCase("SaleLogLineOf100000Tokens", [&] {
            std::string line = "fruit";
            for (int i = 0; i < 100'000; ++i) line += ",\t100";
            return std::vector<std::pair<std::string, std::string>>{
                {kSaleLog, logHead + line + "\r\n" + str(text::totalLabel) + "5\r\n"}};
        }(),
                   noFile,
                   {{kSettleFile, settleHead() + "fruit, 100, 100, 10000\r\n" + str(text::salesSumLabel) + "5\r\n" +
                                      str(text::refundedSection)}}),
        settleCase("SaleLogNumbersBeyondTheRange",
                   {{kSaleLog, logHead + "fruit,\t99999999999,\t99999999999,\t1\r\n" + str(text::totalLabel) +
                                   "99999999999\r\n"}},
                   noFile,
                   {{kSettleFile, settleHead() + "fruit, 2147483647, 2147483647, 4611686014132420609\r\n" +
                                      str(text::salesSumLabel) + "2147483647\r\n" + str(text::refundedSection)}}),
        settleCase("RefundLogNameOf100KB",
                   {{kRefundLog, refundLogHead + kb100 + ", 1, 100, 100\r\n" + str(text::refundLogTotalLabel) +
                                     "100\r\n"}},
                   noFile,
                   {{kSettleFile, settleHead() + str(text::refundedSection) + kb100 + ", 1, 100, 100\r\n" +
                                      str(text::refundSumLabel) + "100\r\n"}}),
        // A log that is a folder cannot be read: the settlement says so, as for a missing log.
        settleCase("SaleLogIsAFolder", {}, noFile + noFile,
                   {{kSettleFile, settleHead() + str(text::refundedSection)}}),
        settleCase("RefundLogIsAFolder", {{kSaleLog, e2e::saleLogEntry(kFruit, "27", "00", "10")}}, noFile,
                   {{kSettleFile, settleHead() + "fruit, 1, 100, 100\r\n" + str(text::salesSumLabel) + "100\r\n" +
                                      str(text::refundedSection)}}),
        {"BothLogsRandomBytes", {{kSaleLog, garbage(262'144, 5)}, {kRefundLog, garbage(262'144, 6)}}, {}, "1\n7\n",
         started() + homeTurn(), "", true, {kSettleFile}, {}},
        settleCase("SaleLogIsAFifo", {}, noFile + noFile, {{kSettleFile, settleHead() + str(text::refundedSection)}}),
        {"SettleFileIsAFolder", {}, {kSettleFile}, "1\n7\n", started() + noFile + homeTurn(), "", true, {}, {}},
        {"SettleFileIsAFifo", {}, {fifo(kSettleFile)}, "1\n7\n", started() + noFile + homeTurn(), "", true, {}, {}},
    };
    // Logs the settlement reads that are no regular file.
    for (FileCase& c : cases) {
        if (c.name == "SaleLogIsAFolder") c.odd = {kSaleLog};
        if (c.name == "SaleLogIsAFifo") c.odd = {fifo(kSaleLog)};
        if (c.name == "RefundLogIsAFolder") c.odd = {kRefundLog};
    }
    return cases;
}

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class HostileFile : public HostileShop, public testing::TestWithParam<FileCase> {};

TEST_P(HostileFile, IsReadWithoutHarm) {
    const FileCase& c = GetParam();
    for (const auto& [path, bytes] : c.files) shop.write(path, bytes);
    for (const OddFile& f : c.odd) {
        shop.remove(f.path);
        if (f.fifo) {
            ASSERT_EQ(::mkfifo(shop.path(f.path).c_str(), 0666), 0) << f.path;
        } else {
            fs::create_directories(shop.path(f.path));
        }
    }
    const e2e::RunResult r = runChecked(c.input, c.created);
    if (c.whole) {
        EXPECT_TRUE(r.out == c.head + c.tail) << "the output differs from the expected "
                                              << (c.head + c.tail).size() << " bytes; it ends with\n"
                                              << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    } else {
        EXPECT_TRUE(r.out.starts_with(c.head)) << "the output starts with\n" << r.out.substr(0, 600);
        EXPECT_TRUE(r.out.ends_with(c.tail)) << "the output ends with\n"
                                             << r.out.substr(r.out.size() > 600 ? r.out.size() - 600 : 0);
    }
    for (const auto& [path, bytes] : c.contents) {
        EXPECT_TRUE(shop.read(path) == bytes) << path << " holds other bytes";
    }
    for (const OddFile& f : c.odd) {
        EXPECT_TRUE(f.fifo ? fs::is_fifo(shop.path(f.path)) : fs::is_directory(shop.path(f.path))) << f.path;
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileFile, testing::ValuesIn(fileCases()), e2e::CaseName());

}  // namespace
