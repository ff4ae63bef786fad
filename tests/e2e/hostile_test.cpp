// Hostile input end to end: bad answers at every prompt, the end of input at
// every prompt of every dialogue, and record files that are cut, empty,
// garbage, huge or of the wrong kind. Every run must end by itself with
// status 0, print the dialogue's own short message where it has one, keep
// the records consistent, and create no file but the expected ones, in the
// shop or beside it. Standard error stays empty but for one line per record
// of the wrong kind that failed, naming it and why.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <memory>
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
using e2e::kFruit;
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

// The receipt of one fruit sold at 00:10 on day 27.
std::string fruitReceipt() { return e2e::receiptFile(kFruit, "27", "00", "10"); }

// The receipt's header and date lines at 00:10 on day 27, with its section line.
std::string receiptHead() {
    return str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n" + str(text::dateLabel) + "2017.09.27.\r\n" +
           str(text::soldSection);
}

// `n` bytes from a fixed seed: the same garbage on every run. Four bytes a
// draw: every start of the test program builds the case table, and drawing
// its garbage was a large part of that.
std::string garbage(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (std::size_t at = 0; at < n; at += 4) {
        const auto word = random();
        for (std::size_t k = 0; k < 4 && at + k < n; ++k) bytes[at + k] = static_cast<char>((word >> (8 * k)) & 0xFF);
    }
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
    // with status 0, exactly `err` on standard error, and exactly the
    // `created` files (relative to the shop) new in the shop's parent folder,
    // none gone.
    e2e::RunResult runChecked(std::string_view input, const std::vector<std::string>& created,
                              std::string_view err = "") const {
        const fs::path parent = fs::path(shop.root()).parent_path();
        const std::string shopName = fs::path(shop.root()).filename().string();
        const std::set<std::string> before = treeOf(parent);
        const e2e::RunResult r = shop.run(e2e::posterm(), input, e2e::onClock(e2e::Clock::frozen));
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(r.timedOut);
        EXPECT_EQ(r.err, err);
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
// accepts. Every member has a default, so a row names only what it needs.
struct Prompt {
    std::string name{};
    bool withReceipt = false;  // a receipt of one fruit is there before the run
    std::string reach{};       // input up to the prompt
    std::string after{};       // input after the answer
    std::string reached{};     // output up to and including the prompt
    std::string onInvalid{};   // output after an answer that is no 32-bit number (or, at a word prompt, no match)
    std::string onNegative{};  // output after a negative number
    std::vector<std::string> created{};  // the files the run makes
};

std::vector<Prompt> prompts() {
    const std::string scanned = started() + str(text::scanPrompt) + homeTurn(kFruit);
    const std::string checkedOut = scanned + str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(kFruit) +
                                   customerScreen(100, 100, 0) + str(text::backPrompt);
    const std::string stockShown =
        started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt);
    const std::string howMany = scanned + str(text::lineNumberPrompt) + str(text::howMany);
    const std::string shortStock = howMany + "fruit" + str(text::shortStock) + str(text::backPrompt);
    const std::string notOpened =
        str(text::fileNotOpened) + str(text::refundConfirm) + str(text::nothingToRefund) + homeTurn();
    return {
        // The power-on prompt repeats until the answer is 1.
        {.name = "PowerOn",
         .reached = "T" + powerOnPrompt(),
         .onInvalid = powerOnPrompt(),
         .onNegative = powerOnPrompt()},
        // The menu takes anything but 1 to 7 as -1 and shows itself again.
        {.name = "Menu", .reach = "1\n", .reached = started(), .onInvalid = homeTurn(), .onNegative = homeTurn()},
        {.name = "Barcode",
         .reach = "1\n1\n",
         .reached = started() + str(text::scanPrompt),
         .onInvalid = homeTurn(),
         .onNegative = homeTurn()},
        // "No:" repeats until a line number.
        {.name = "LineNumber",
         .reach = "1\n1\n001\n2\n",
         .reached = scanned + str(text::lineNumberPrompt),
         .onInvalid = str(text::lineNumberPrompt),
         .onNegative = str(text::lineNumberPrompt)},
        // A change that is no number cancels; a negative one removes the line.
        {.name = "HowMany",
         .reach = "1\n1\n001\n2\n1\n",
         .reached = howMany,
         .onInvalid = homeTurn(kFruit),
         .onNegative = homeTurn()},
        // Cash that is no number cancels; a negative amount is too little.
        {.name = "Cash",
         .reach = "1\n1\n001\n3\n",
         .reached = scanned + str(text::cashPrompt),
         .onInvalid = homeTurn(kFruit),
         .onNegative = str(text::cashShort) + homeTurn(kFruit)},
        // Back prompts repeat until 1; the end of input counts as 1.
        {.name = "CheckoutBack",
         .reach = "1\n1\n001\n3\n100\n",
         .reached = checkedOut,
         .onInvalid = str(text::backPrompt),
         .onNegative = str(text::backPrompt),
         .created = e2e::kCheckoutCreates},
        {.name = "ShortStockBack",
         .reach = "1\n1\n001\n2\n1\n200\n",
         .reached = shortStock,
         .onInvalid = str(text::backPrompt),
         .onNegative = str(text::backPrompt)},
        {.name = "StockReportBack",
         .reach = "1\n5\n",
         .reached = stockShown,
         .onInvalid = str(text::backPrompt),
         .onNegative = str(text::backPrompt),
         .created = {kStockReport}},
        // Only 1 to 15 digits name a receipt file; a confirmed refund of none
        // has nothing to refund.
        {.name = "ReceiptNumber",
         .withReceipt = true,
         .reach = "1\n4\n",
         .after = "1\n",
         .reached = started() + str(text::receiptPrompt),
         .onInvalid = notOpened,
         .onNegative = notOpened},
        // Anything but 1 declines the refund.
        {.name = "RefundConfirm",
         .withReceipt = true,
         .reach = "1\n4\n" + kReceiptNumber + "\n",
         .reached = started() + str(text::receiptPrompt) + str(text::refundConfirm),
         .onInvalid = homeTurn(),
         .onNegative = homeTurn()},
    };
}

struct BadAnswer {
    std::string name{};
    std::string word{};
    bool negative = false;  // a negative number in the 32-bit range
};

const BadAnswer kBadAnswers[] = {
    {.name = "Int32MaxPlusOne", .word = "2147483648"},
    {.name = "Int32MinMinusOne", .word = "-2147483649"},
    {.name = "TwoTo32PlusOne", .word = "4294967297"},         // 1 if cut to 32 bits
    {.name = "MinusTwoTo32MinusOne", .word = "-4294967295"},  // 1 if cut to 32 bits
    {.name = "TwentyThreeDigits", .word = "99999999999999999999999"},
    {.name = "TenThousandDigits", .word = std::string(10'000, '9')},
    {.name = "OneAndTenThousandZeros", .word = "1" + std::string(10'000, '0')},
    {.name = "TenThousandLetters", .word = std::string(10'000, 'x')},
    {.name = "NotCp949", .word = "\x80\xFF\xFE\xC8"},
    {.name = "OneThenHalfAHangul", .word = "1\xB0"},
    {.name = "SignOnly", .word = "-"},
    {.name = "NulByte", .word = std::string("1\0", 2)},
    {.name = "PathOutOfTheShop", .word = "../../../x"},
    {.name = "MinusOne", .word = "-1", .negative = true},
    {.name = "Int32Min", .word = "-2147483648", .negative = true},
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

// Input that runs out at a prompt, or inside an answer, and the whole output
// of the run up to there.
struct EndCase {
    std::string name{};
    bool withReceipt = false;  // a receipt of one fruit is there before the run
    std::string input{};
    std::string out{};
    std::vector<std::string> created{};           // the files the run makes
    std::string stock = e2e::defaultStockFile();  // the stock file afterwards
};

std::vector<EndCase> endCases() {
    const std::string scanned = started() + str(text::scanPrompt) + homeTurn(kFruit);
    const std::string checkedOut = scanned + str(text::cashPrompt) + str(e2e::kClear) + cashierScreen(kFruit) +
                                   customerScreen(100, 100, 0) + str(text::backPrompt);
    const std::string howMany = scanned + str(text::lineNumberPrompt) + str(text::howMany);
    const std::string noFile = str(text::fileNotOpened);
    const std::string sold = e2e::defaultStockFile(99, 100);
    return {
        {.name = "AtPowerOn", .input = "", .out = "T" + powerOnPrompt()},
        {.name = "AtPowerOnAgain", .input = "2\n", .out = "T" + powerOnPrompt() + powerOnPrompt()},
        {.name = "InsideAPowerOnAnswerOfTwo", .input = "2", .out = "T" + powerOnPrompt() + powerOnPrompt()},
        {.name = "AtMenu", .input = "1\n", .out = started()},
        {.name = "InsideThePowerOnAnswer", .input = "1", .out = started()},
        {.name = "AtBarcode", .input = "1\n1\n", .out = started() + str(text::scanPrompt)},
        {.name = "InsideTheBarcode", .input = "1\n1\n001", .out = scanned},
        {.name = "AtLineNumber", .input = "1\n1\n001\n2\n", .out = scanned + str(text::lineNumberPrompt)},
        // "No:" drops one character after its number: here there is none.
        {.name = "RightAfterTheLineNumber", .input = "1\n1\n001\n2\n1", .out = howMany},
        {.name = "AtHowMany", .input = "1\n1\n001\n2\n1\n", .out = howMany},
        {.name = "AtCash", .input = "1\n1\n001\n3\n", .out = scanned + str(text::cashPrompt)},
        // The back prompt counts the end of input as 1, and a checkout whose
        // receipt is written always takes its stock off.
        {.name = "AtCheckoutBack",
         .input = "1\n1\n001\n3\n100\n",
         .out = checkedOut,
         .created = e2e::kCheckoutCreates,
         .stock = sold},
        {.name = "InsideTheCash",
         .input = "1\n1\n001\n3\n100",
         .out = checkedOut,
         .created = e2e::kCheckoutCreates,
         .stock = sold},
        {.name = "AtShortStockBack",
         .input = "1\n1\n001\n2\n1\n200\n",
         .out = howMany + "fruit" + str(text::shortStock) + str(text::backPrompt)},
        // One more than the stock holds.
        {.name = "AtShortStockBackOneOver",
         .input = "1\n1\n001\n2\n1\n100\n",
         .out = howMany + "fruit" + str(text::shortStock) + str(text::backPrompt)},
        {.name = "AtReceiptNumber", .input = "1\n4\n", .out = started() + str(text::receiptPrompt)},
        {.name = "AtRefundConfirm",
         .withReceipt = true,
         .input = "1\n4\n" + kReceiptNumber + "\n",
         .out = started() + str(text::receiptPrompt) + str(text::refundConfirm)},
        {.name = "AtRefundConfirmOfNoReceipt",
         .input = "1\n4\n" + kReceiptNumber + "\n",
         .out = started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm)},
        {.name = "AtStockReportBack",
         .input = "1\n5\n",
         .out = started() + str(text::stockTitle) + "fruit, 100, 100\nbeer, 150, 100\n" + str(text::backPrompt),
         .created = {kStockReport}},
        {.name = "AtMenuAfterSettlement",
         .input = "1\n7\n",
         .out = started() + noFile + noFile + homeTurn(),
         .created = {kSettleFile}},
        {.name = "AtPowerOnAfterPowerOff", .input = "1\n6\n", .out = started() + powerOnPrompt()},
        {.name = "AtMenuAfterASale",
         .input = "1\n1\n001\n3\n100\n1\n",
         .out = checkedOut + homeTurn(),
         .created = e2e::kCheckoutCreates,
         .stock = sold},
    };
}

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class HostileEnd : public HostileShop, public testing::TestWithParam<EndCase> {};

// Wherever the input runs out, the run ends by itself with status 0 and
// prints nothing after that point; at a back prompt the operation completes.
TEST_P(HostileEnd, EndsTheRunWithConsistentRecords) {
    const EndCase& c = GetParam();
    if (c.withReceipt) shop.write(kReceipt, fruitReceipt());
    const e2e::RunResult r = runChecked(c.input, c.created);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(shop.read(kStockFile), c.stock);
    expectStockMatchesSaleLog(shop);
    if (shop.exists(kReceipt)) {
        EXPECT_EQ(shop.read(kReceipt), fruitReceipt());
    }
}

INSTANTIATE_TEST_SUITE_P(Hostile, HostileEnd, testing::ValuesIn(endCases()), testcommon::CaseName());

// ==== Hostile record files ====

// A record path that is no regular file: a folder, or a FIFO that no one
// writes or reads.
struct OddFile {
    OddFile(std::string where, bool isFifo = false) : path(std::move(where)), fifo(isFifo) {}
    std::string path;
    bool fifo;
};

OddFile fifo(std::string path) { return OddFile(std::move(path), true); }

// Record files by path (relative to the shop) and their bytes.
using Files = std::vector<std::pair<std::string, std::string>>;

// A run over hostile record files and all it must give. Every member has a
// default, so a row names only what it needs; the defaults are the strict
// side: nothing made, the output exactly head + tail.
struct FileCase {
    std::string name{};
    Files files{};               // written before the run
    std::vector<OddFile> odd{};  // made, in place of any file, before the run
    std::string input{};
    std::string head{};                  // the output starts with this
    std::string tail{};                  // and ends with this
    bool whole = true;                   // the output is exactly head + tail
    std::vector<std::string> created{};  // the files the run makes
    Files contents{};                    // files as they must be after the run
    std::string err{};                   // standard error: a line per failed record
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
    // Byte by byte, with no string made per byte: every start of the test
    // program builds the case table, listings of 100 KB among them.
    for (char c : listing) {
        if (c == '\n') report += '\r';
        report += c;
    }
    return report;
}

// A stock file read at power-on and listed by the stock report (choice 5):
// the file stays as it was and the report file holds the listing.
struct StockRow {
    std::string name{};
    std::string bytes{};    // the day's stock file
    std::string listing{};  // what the stock report lists on the console
};

FileCase stockCase(const StockRow& r) {
    return {.name = r.name,
            .files = {{kStockFile, r.bytes}},
            .input = "1\n5\n1\n",
            .head = started() + str(text::stockTitle) + r.listing + str(text::backPrompt) + homeTurn(),
            .created = {kStockReport},
            .contents = {{kStockFile, r.bytes}, {kStockReport, stockReport(r.listing)}}};
}

// A receipt the refund dialogue cannot use: a confirmed refund has nothing
// to refund, and nothing is written or restocked.
struct UnusableReceiptRow {
    std::string name{};
    std::string bytes{};  // the receipt of kReceiptNumber
};

FileCase malformedReceipt(const UnusableReceiptRow& r) {
    return {.name = r.name,
            .files = {{kReceipt, r.bytes}},
            .input = "1\n4\n" + kReceiptNumber + "\n1\n",
            .head = started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::nothingToRefund) +
                    homeTurn(),
            .contents = {{kReceipt, r.bytes}, {kStockFile, e2e::defaultStockFile()}}};
}

// A receipt good enough to refund: the run refunds it and ends at the menu.
struct RefundedReceiptRow {
    std::string name{};
    std::string bytes{};                 // the receipt of kReceiptNumber
    std::vector<std::string> created{};  // the refund's records
    Files contents{};                    // files as they must be after the run
    std::string beforeMenu{};            // printed between the summary and the menu
};

FileCase refundedReceipt(const RefundedReceiptRow& r) {
    return {.name = r.name,
            .files = {{kReceipt, r.bytes}},
            .input = "1\n4\n" + kReceiptNumber + "\n1\n",
            .head = started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::saleDateLabel),
            .tail = r.beforeMenu + homeTurn(),
            .whole = false,
            .created = r.created,
            .contents = r.contents};
}

std::string settleHead() { return str(text::dateLabel) + "2017.09.27\r\n" + str(text::soldSection); }

// Logs settled by choice 7; the run makes the settlement file.
struct SettleRow {
    std::string name{};
    Files logs{};                // written before the run
    std::vector<OddFile> odd{};  // logs that are no regular file
    std::string out{};           // what shows between the choice and the menu
    Files contents{};            // files as they must be after the run
    std::string err{};           // standard error
};

FileCase settleCase(const SettleRow& r) {
    return {.name = r.name,
            .files = r.logs,
            .odd = r.odd,
            .input = "1\n7\n",
            .head = started() + r.out + homeTurn(),
            .created = {kSettleFile},
            .contents = r.contents,
            .err = r.err};
}

// What a checkout creates when the record at `failed` cannot be written.
std::vector<std::string> checkoutCreatesBut(const std::string& failed) {
    std::vector<std::string> created = e2e::kCheckoutCreates;
    std::erase(created, failed);
    return created;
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
    const std::string farDayRefund = pos::refundFilePathOf("2017099999999990010");
    const std::string farDayRefundLog = pos::refundLogPathOf("201709999999999");
    // A checkout of one fruit paid exactly, with `failures` printed before its back prompt.
    const auto checkoutWith = [](const std::string& failures) {
        return started() + str(text::scanPrompt) + homeTurn(kFruit) + str(text::cashPrompt) + str(e2e::kClear) +
               cashierScreen(kFruit) + customerScreen(100, 100, 0) + failures + str(text::backPrompt) + homeTurn();
    };
    const std::string checkout = checkoutWith("");
    const std::string checkoutInput = "1\n1\n001\n3\n100\n1\n";
    const std::string refundInput = "1\n4\n" + kReceiptNumber + "\n1\n";
    // A start whose stock file cannot be read: its failure line, then the prompt and the menu.
    const std::string unreadableStockStart = "T" + noFile + powerOnPrompt() + homeTurn();
    // The line on standard error that names a record that failed, and why.
    const auto failed = [](const std::string& path, std::string_view why) {
        return "posterm: " + path + ": " + str(why) + "\n";
    };
    const std::string folder = "Is a directory";
    const std::string_view notAFile = text::notARegularFile;

    return {
        // ---- The daily stock file ----
        stockCase({.name = "StockEmpty", .bytes = "", .listing = ""}),
        stockCase({.name = "StockOnlyLineEnds", .bytes = "\r\n\r\n\r\n", .listing = ""}),
        stockCase(
            {.name = "StockCutInsideARecord", .bytes = "fruit 100 001 100\r\nbeer 15", .listing = "fruit, 100, 100\n"}),
        stockCase({.name = "StockCutAfterCr", .bytes = "fruit 100 001 100\r", .listing = "fruit, 100, 100\n"}),
        stockCase({.name = "StockGarbageWithoutBlanks", .bytes = withoutBlanks(garbage(4096, 1)), .listing = ""}),
        stockCase({.name = "StockGarbageFields", .bytes = "\xFF\xFE 12 \x80\x81 -3", .listing = "\xFF\xFE, 12, -3\n"}),
        stockCase({.name = "StockNulInAName",
                   .bytes = std::string("fr\0uit 100 001 7", 16),
                   .listing = std::string("fr\0uit, 100, 7\n", 15)}),
        stockCase({.name = "StockNameOf100KB",
                   .bytes = kb100 + " 100 001 5\r\nbeer 150 010 100",
                   .listing = kb100 + ", 100, 5\nbeer, 150, 100\n"}),
        stockCase({.name = "StockPriceOf100KBDigits",
                   .bytes = "fruit " + std::string(100'000, '9') + " 001 100\r\nbeer 150 010 100",
                   .listing = "beer, 150, 100\n"}),
        // The long line's only field is a name; the next line's first field
        // is then its price, not a number: that line is dropped.
        stockCase({.name = "StockLineOf100KBWithoutBlanks",
                   .bytes = std::string(100'000, 'x') + "\r\nbeer 150 010 100\r\nmilk 80 100 5",
                   .listing = "milk, 80, 5\n"}),
        stockCase({.name = "StockNonNumericFields",
                   .bytes = "fruit abc 001 100\r\nbeer 150 010 x\r\nmilk 80 100 5",
                   .listing = "milk, 80, 5\n"}),
        stockCase({.name = "StockNumbersBeyondTheRange",
                   .bytes = "fruit 2147483648 001 100\r\nbeer 150 010 -2147483649\r\nmilk 80 100 2147483647",
                   .listing = "milk, 80, 2147483647\n"}),
        {.name = "StockRandomBytes",
         .files = {{kStockFile, garbage(65'536, 2)}},
         .input = "1\n5\n1\n",
         .head = started() + str(text::stockTitle),
         .tail = str(text::backPrompt) + homeTurn(),
         .whole = false,
         .created = {kStockReport},
         .contents = {{kStockFile, garbage(65'536, 2)}}},
        // A stock file that cannot be read gives the default stock in memory
        // and is never written over.
        {.name = "StockIsAFolder",
         .odd = {kStockFile},
         .input = "1\n5\n1\n",
         .head = unreadableStockStart + str(text::stockTitle) + defaultListing + str(text::backPrompt) + homeTurn(),
         .created = {kStockReport},
         .contents = {{kStockReport, stockReport(defaultListing)}},
         .err = failed(kStockFile, folder)},
        {.name = "StockIsAFifo",
         .odd = {fifo(kStockFile)},
         .input = "1\n5\n1\n",
         .head = unreadableStockStart + str(text::stockTitle) + defaultListing + str(text::backPrompt) + homeTurn(),
         .created = {kStockReport},
         .contents = {{kStockReport, stockReport(defaultListing)}},
         .err = failed(kStockFile, notAFile)},
        {.name = "StockIsAFolderAtCheckout",
         .odd = {kStockFile},
         .input = checkoutInput,
         .head = unreadableStockStart + str(text::scanPrompt) + homeTurn(kFruit) + str(text::cashPrompt) +
                 str(e2e::kClear) + cashierScreen(kFruit) + customerScreen(100, 100, 0) + str(text::backPrompt) +
                 str(text::fileNotOpenedSpaced) + homeTurn(),
         .created = e2e::kCheckoutCreates,
         .contents = {{kReceipt, fruitReceipt()}},
         // The stock file the start could not read is not written over.
         .err = failed(kStockFile, folder) + failed(kStockFile, text::keptUnread)},

        // Quantities are held at the range's limit; a barcode of any length
        // sells under its first three characters and is taken off in full.
        {.name = "StockAtInt32MinAtCheckout",
         .files = {{kStockFile, e2e::stockFile({{"fruit", 100, "001", INT32_MIN}})}},
         .input = checkoutInput,
         .head = checkout,
         .created = e2e::kCheckoutCreates,
         .contents = {{kStockFile, e2e::stockFile({{"fruit", 100, "001", INT32_MIN}})}, {kReceipt, fruitReceipt()}}},
        {.name = "StockBarcodeOf100KBAtCheckout",
         .files = {{kStockFile, "fruit 100 001" + std::string(100'000, 'z') + " 5"}},
         .input = checkoutInput,
         .head = checkout,
         .created = e2e::kCheckoutCreates,
         .contents = {{kStockFile, "fruit 100 001" + std::string(100'000, 'z') + " 4"}, {kReceipt, fruitReceipt()}}},
        // Record files of a checkout that are folders: the failure line, and
        // the rest of the checkout still done.
        {.name = "ReceiptIsAFolderAtCheckout",
         .odd = {kReceipt},
         .input = checkoutInput,
         .head = checkoutWith(noFile),
         .created = checkoutCreatesBut(kReceipt),
         .contents = {{kStockFile, e2e::defaultStockFile(99, 100)}},
         .err = failed(kReceipt, folder)},
        {.name = "SaleLogIsAFolderAtCheckout",
         .odd = {kSaleLog},
         .input = checkoutInput,
         .head = checkoutWith(noFile),
         .created = checkoutCreatesBut(kSaleLog),
         .contents = {{kStockFile, e2e::defaultStockFile(99, 100)}},
         .err = failed(kSaleLog, folder)},
        {.name = "SaleLogIsAFifoAtCheckout",
         .odd = {fifo(kSaleLog)},
         .input = checkoutInput,
         .head = checkoutWith(noFile),
         .created = checkoutCreatesBut(kSaleLog),
         .contents = {{kStockFile, e2e::defaultStockFile(99, 100)}},
         .err = failed(kSaleLog, notAFile)},
        // The console shows the report as if written; standard error says it was not.
        {.name = "StockReportIsAFolder",
         .odd = {kStockReport},
         .input = "1\n5\n1\n",
         .head = started() + str(text::stockTitle) + defaultListing + str(text::backPrompt) + homeTurn(),
         .err = failed(kStockReport, folder)},

        // ---- The time file ----
        {.name = "TimeWordOf100KB",
         .files = {{kTimeFile, kb100 + " more\r\n"}},
         .input = "",
         .head = kb100 + powerOnPrompt()},
        {.name = "TimeGarbageWithoutBlanks",
         .files = {{kTimeFile, withoutBlanks(garbage(4096, 3))}},
         .input = "",
         .head = withoutBlanks(garbage(4096, 3)) + powerOnPrompt()},
        {.name = "TimeIsAFolder",
         .odd = {kTimeFile},
         .input = "",
         .head = str(text::fileNotOpenedSpaced) + powerOnPrompt(),
         .err = failed(kTimeFile, folder)},
        {.name = "TimeIsAFifo",
         .odd = {fifo(kTimeFile)},
         .input = "",
         .head = str(text::fileNotOpenedSpaced) + powerOnPrompt(),
         .err = failed(kTimeFile, notAFile)},

        // ---- Receipts the refund cannot use ----
        malformedReceipt({.name = "ReceiptEmpty", .bytes = ""}),
        malformedReceipt(
            {.name = "ReceiptHeaderOnly", .bytes = str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n"}),
        malformedReceipt({.name = "ReceiptWithoutItemLine", .bytes = receiptHead() + total100}),
        malformedReceipt({.name = "ReceiptHeaderOfSixTokens", .bytes = withHeader("2017.09.27.00")}),
        malformedReceipt(
            {.name = "ReceiptTotalWithoutAmount", .bytes = receiptHead() + fruitLine + str(text::totalWord)}),
        malformedReceipt({.name = "ReceiptDayNotDigits", .bytes = withHeader("2017.09.2x.00.10.")}),
        malformedReceipt({.name = "ReceiptDayLeavesTheFolder", .bytes = withHeader("2017.09.27/../../x.00.10.")}),
        malformedReceipt({.name = "ReceiptDayOfTenDigits", .bytes = withHeader("2017.09.1234567890.00.10.")}),
        malformedReceipt({.name = "ReceiptOneLineOf100KB", .bytes = std::string(100'000, 'r')}),
        {.name = "ReceiptRandomBytes",
         .files = {{kReceipt, garbage(65'536, 4)}},
         .input = refundInput,
         .head = started() + str(text::receiptPrompt) + str(text::refundConfirm),
         .tail = homeTurn(),
         .whole = false,
         .contents = {{kStockFile, e2e::defaultStockFile()}}},
        {.name = "ReceiptIsAFifo",
         .odd = {fifo(kReceipt)},
         .input = refundInput,
         .head = started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm) + str(text::nothingToRefund) +
                 homeTurn(),
         .contents = {{kStockFile, e2e::defaultStockFile()}},
         .err = failed(kReceipt, notAFile)},
        {.name = "ReceiptIsAFolder",
         .odd = {kReceipt},
         .input = refundInput,
         .head = started() + str(text::receiptPrompt) + noFile + str(text::refundConfirm) + str(text::nothingToRefund) +
                 homeTurn(),
         .contents = {{kStockFile, e2e::defaultStockFile()}},
         .err = failed(kReceipt, folder)},

        // ---- Receipts that refund, with hostile fields ----
        refundedReceipt(
            {.name = "ReceiptItemNameOf100KB",
             .bytes = e2e::receiptFile({{kb100, 100, 1}}, "27", "00", "10"),
             .created = {kRefundFile, kRefundLog},
             .contents = {{kStockFile, e2e::defaultStockFile()},
                          {kRefundFile, str(text::receiptNumberLabel) + "2017.09.27.00.10.\r\n" + str(text::dateLabel) +
                                            "2017.09.27.\r\n" + str(text::refundedSection) + kb100 +
                                            ", 1, 100, 100\r\n" + str(text::refundAmountLabel) + "100"}}}),
        // The restocked quantity is held at the range's limit.
        refundedReceipt({.name = "ReceiptQuantityBeyondTheRange",
                         .bytes = receiptHead() + "fruit, 100, 99999999999, 100\r\n" + total100,
                         .created = {kRefundFile, kRefundLog},
                         .contents = {{kStockFile, e2e::defaultStockFile(2147483647, 100)}}}),
        // An item line of one token refunds nothing of it, and breaks nothing.
        refundedReceipt({.name = "ReceiptItemLineOfOneToken",
                         .bytes = receiptHead() + "fruit\r\n" + total100,
                         .created = {kRefundFile, kRefundLog},
                         .contents = {{kStockFile, e2e::defaultStockFile()}}}),
        // A sale day without a stock file: the refund is recorded, nothing restocked.
        refundedReceipt({.name = "ReceiptFarSaleDay",
                         .bytes = withHeader("2017.09.999999999.00.10."),
                         .created = {farDayRefund, farDayRefundLog},
                         .contents = {{kStockFile, e2e::defaultStockFile()}},
                         .beforeMenu = noFile}),

        // A refund log that cannot be written: the refund file stops a second
        // refund, so the refund still restocks.
        {.name = "RefundLogIsAFifoAtRefund",
         .files = {{kReceipt, fruitReceipt()}},
         .odd = {fifo(kRefundLog)},
         .input = refundInput,
         .head = started() + str(text::receiptPrompt) + str(text::refundConfirm) + str(text::saleDateLabel),
         .tail = noFile + homeTurn(),
         .whole = false,
         .created = {kRefundFile},
         .contents = {{kStockFile, e2e::defaultStockFile(101, 100)}},
         .err = failed(kRefundLog, notAFile)},

        // ---- The logs the settlement reads ----
        settleCase({.name = "SaleLogNameOf100KB",
                    .logs = {{kSaleLog, e2e::saleLogEntry({{kb100, 100, 1}}, "27", "00", "10")}},
                    .out = noFile,
                    .contents = {{kSettleFile, settleHead() + kb100 + ", 1, 100, 100\r\n" + str(text::salesSumLabel) +
                                                   "100\r\n" + str(text::refundedSection)}}}),
        settleCase({.name = "SaleLogOneTokenOf1MB",
                    .logs = {{kSaleLog, std::string(1'000'000, 'x')}},
                    .out = noFile,
                    .contents = {{kSettleFile,
                                  settleHead() + str(text::salesSumLabel) + "0\r\n" + str(text::refundedSection)}}}),
        settleCase({.name = "SaleLogLineOf100000Tokens",
                    .logs =
                        [&] {
                            std::string line = "fruit";
                            for (int i = 0; i < 100'000; ++i) line += ",\t100";
                            return Files{{kSaleLog, logHead + line + "\r\n" + str(text::totalLabel) + "5\r\n"}};
                        }(),
                    .out = noFile,
                    .contents = {{kSettleFile, settleHead() + "fruit, 100, 100, 10000\r\n" + str(text::salesSumLabel) +
                                                   "5\r\n" + str(text::refundedSection)}}}),
        settleCase({.name = "SaleLogNumbersBeyondTheRange",
                    .logs = {{kSaleLog, logHead + "fruit,\t99999999999,\t99999999999,\t1\r\n" + str(text::totalLabel) +
                                            "99999999999\r\n"}},
                    .out = noFile,
                    .contents = {{kSettleFile, settleHead() + "fruit, 2147483647, 2147483647, 4611686014132420609\r\n" +
                                                   str(text::salesSumLabel) + "2147483647\r\n" +
                                                   str(text::refundedSection)}}}),
        settleCase({.name = "RefundLogNameOf100KB",
                    .logs = {{kRefundLog, refundLogHead + kb100 + ", 1, 100, 100\r\n" + str(text::refundLogTotalLabel) +
                                              "100\r\n"}},
                    .out = noFile,
                    .contents = {{kSettleFile, settleHead() + str(text::refundedSection) + kb100 + ", 1, 100, 100\r\n" +
                                                   str(text::refundSumLabel) + "100\r\n"}}}),
        // A log that is a folder cannot be read: the settlement says so, as for a missing log.
        // The refund log is simply not there: only the folder is named.
        settleCase({.name = "SaleLogIsAFolder",
                    .odd = {kSaleLog},
                    .out = noFile + noFile,
                    .contents = {{kSettleFile, settleHead() + str(text::refundedSection)}},
                    .err = failed(kSaleLog, folder)}),
        settleCase({.name = "RefundLogIsAFolder",
                    .logs = {{kSaleLog, e2e::saleLogEntry(kFruit, "27", "00", "10")}},
                    .odd = {kRefundLog},
                    .out = noFile,
                    .contents = {{kSettleFile, settleHead() + "fruit, 1, 100, 100\r\n" + str(text::salesSumLabel) +
                                                   "100\r\n" + str(text::refundedSection)}},
                    .err = failed(kRefundLog, folder)}),
        {.name = "BothLogsRandomBytes",
         .files = {{kSaleLog, garbage(262'144, 5)}, {kRefundLog, garbage(262'144, 6)}},
         .input = "1\n7\n",
         .head = started() + homeTurn(),
         .created = {kSettleFile}},
        settleCase({.name = "SaleLogIsAFifo",
                    .odd = {fifo(kSaleLog)},
                    .out = noFile + noFile,
                    .contents = {{kSettleFile, settleHead() + str(text::refundedSection)}},
                    .err = failed(kSaleLog, notAFile)}),
        {.name = "SettleFileIsAFolder",
         .odd = {kSettleFile},
         .input = "1\n7\n",
         .head = started() + noFile + homeTurn(),
         .err = failed(kSettleFile, folder)},
        {.name = "SettleFileIsAFifo",
         .odd = {fifo(kSettleFile)},
         .input = "1\n7\n",
         .head = started() + noFile + homeTurn(),
         .err = failed(kSettleFile, notAFile)},
    };
}

// The cases shared rather than copied: GoogleTest copies a parameter several
// times at every start of the test program, and these hold megabytes.
using SharedFileCase = std::shared_ptr<const FileCase>;

std::vector<SharedFileCase> sharedFileCases() {
    std::vector<SharedFileCase> cases;
    for (FileCase& c : fileCases()) cases.push_back(std::make_shared<const FileCase>(std::move(c)));
    return cases;
}

void PrintTo(const SharedFileCase& c, std::ostream* os) { *os << c->name; }

class HostileFile : public HostileShop, public testing::TestWithParam<SharedFileCase> {};

TEST_P(HostileFile, IsReadWithoutHarm) {
    const FileCase& c = *GetParam();
    for (const auto& [path, bytes] : c.files) shop.write(path, bytes);
    for (const OddFile& f : c.odd) {
        shop.remove(f.path);
        if (f.fifo) {
            ASSERT_EQ(::mkfifo(shop.path(f.path).c_str(), 0666), 0) << f.path;
        } else {
            fs::create_directories(shop.path(f.path));
        }
    }
    const e2e::RunResult r = runChecked(c.input, c.created, c.err);
    if (c.whole) {
        EXPECT_TRUE(r.out == c.head + c.tail)
            << "the output differs from the expected " << (c.head + c.tail).size() << " bytes; it ends with\n"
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

INSTANTIATE_TEST_SUITE_P(Hostile, HostileFile, testing::ValuesIn(sharedFileCases()),
                         [](const testing::TestParamInfo<SharedFileCase>& row) { return row.param->name; });

}  // namespace
