// One program per shop folder: a second posterm or poscheck started beside a
// running terminal is refused before it reads or writes anything, and the
// running one goes on undisturbed; a terminal killed outright leaves no lock
// behind for the next start.
#include <signal.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "fileio.h"
#include "harness.h"
#include "texts.h"

namespace {

namespace fs = std::filesystem;
namespace text = pos::text;
using e2e::Clock;
using e2e::kFruit;
using e2e::kReceipt;
using e2e::kSaleLog;
using e2e::kStockFile;
using e2e::Line;
using e2e::str;

// One fruit paid exactly, up to the checkout's back prompt.
const std::string kSaleToBackPrompt = "1\n001\n3\n100\n";

// What posterm prints for a power-on and that sale, answered at its back prompt.
std::string soldOneFruit() {
    return e2e::started() + str(text::scanPrompt) + e2e::homeTurn(kFruit) + str(text::cashPrompt) + str(e2e::kClear) +
           e2e::checkoutScreen(kFruit, 100) + e2e::homeTurn();
}

// Every file and folder under the shop folder, hidden ones included, with
// each file's bytes.
std::map<std::string, std::string> snapshot(const e2e::Shop& shop) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shop.root())) {
        const std::string relative = fs::relative(entry.path(), shop.root()).string();
        entries[relative] = entry.is_directory() ? "<folder>" : shop.read(relative);
    }
    return entries;
}

// The shop folder holds its record folders and nothing else: no lock file,
// no intent record left over.
std::vector<std::string> recordFolders() {
    std::vector<std::string> names(std::begin(e2e::kShopFolders), std::end(e2e::kShopFolders));
    std::sort(names.begin(), names.end());
    return names;
}

struct SecondProgramCase {
    std::string name;
    const std::string& (*program)();
    std::string refusal;  // its whole standard error
    int status;
    bool atBackPrompt;  // the running terminal waits at a checkout's back prompt, else at power-on
};

void PrintTo(const SecondProgramCase& c, std::ostream* os) { *os << c.name; }

class SecondProgram : public e2e::StockedShop, public testing::TestWithParam<SecondProgramCase> {};

// At the back prompt the running terminal's intent record is on disk: a
// second program that went on would take it for an interrupted sale, and
// would remove the temporaries it found.
TEST_P(SecondProgram, IsRefusedAndTouchesNothing) {
    const SecondProgramCase& c = GetParam();
    e2e::Session first = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
    if (c.atBackPrompt) {
        first.send("1\n" + kSaleToBackPrompt);
        ASSERT_TRUE(first.expect(text::backPrompt));
        ASSERT_TRUE(shop.exists(pos::kIntentPath));
    } else {
        ASSERT_TRUE(first.expect(text::powerOn));
    }
    // A temporary some earlier program left: only the folder's holder may
    // call it stale.
    shop.write(pos::temporaryName(e2e::kStockFile, 1), "left behind");
    const std::map<std::string, std::string> before = snapshot(shop);

    // Input that would sell, were it read.
    const e2e::RunResult second = shop.run(c.program(), "1\n" + kSaleToBackPrompt + "1\n", e2e::onClock(Clock::frozen));
    EXPECT_EQ(second.err, c.refusal);
    EXPECT_EQ(second.exitCode, c.status);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(snapshot(shop), before) << "the refused program changed the shop folder";

    first.send(c.atBackPrompt ? "1\n" : "1\n" + kSaleToBackPrompt + "1\n");
    const e2e::RunResult r = first.finish();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, soldOneFruit());
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(99, 100));
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(kFruit, "27", "00", "10"));
    EXPECT_EQ(shop.read(kSaleLog), e2e::saleLogEntry(kFruit, "27", "00", "10"));
    EXPECT_EQ(shop.list(""), recordFolders());
}

const std::string kPostermRefusal = "posterm: a terminal is already running in this shop folder\n";
const std::string kPoscheckRefusal = "poscheck: a terminal is already running in this shop folder\n";

const SecondProgramCase kSecondPrograms[] = {
    {"PostermBesideATerminalAtPowerOn", &e2e::posterm, kPostermRefusal, 1, false},
    {"PostermBesideACheckoutAtItsBackPrompt", &e2e::posterm, kPostermRefusal, 1, true},
    {"PoscheckBesideATerminalAtPowerOn", &e2e::poscheck, kPoscheckRefusal, 75, false},
    {"PoscheckBesideACheckoutAtItsBackPrompt", &e2e::poscheck, kPoscheckRefusal, 75, true},
};
INSTANTIATE_TEST_SUITE_P(ShopLock, SecondProgram, testing::ValuesIn(kSecondPrograms), testcommon::CaseName());

class ShopLock : public e2e::StockedShop, public testing::Test {};

// The system drops the lock of a killed process: the next posterm sells as
// usual, and poscheck runs its checks.
TEST_F(ShopLock, AKilledTerminalLeavesNoLock) {
    {
        e2e::Session killed = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
        killed.send("1\n");
        ASSERT_TRUE(killed.expect(text::menuLine));
        const pid_t pid = killed.pid();
        ASSERT_EQ(::kill(pid, SIGKILL), 0);
        ASSERT_TRUE(killed.waitUntil([pid] { return ::kill(pid, 0) != 0 && errno == ESRCH; },
                                     "the killed terminal to be gone"));
    }
    const e2e::RunResult next = run("1\n" + kSaleToBackPrompt + "1\n");
    EXPECT_EQ(next.err, "");
    EXPECT_EQ(next.exitCode, 0);
    EXPECT_EQ(next.out, soldOneFruit());
    EXPECT_EQ(shop.read(kStockFile), e2e::defaultStockFile(99, 100));

    const e2e::RunResult check = shop.run(e2e::poscheck(), "");
    EXPECT_EQ(check.err, "");
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(shop.list(""), recordFolders());
}

}  // namespace
