// The command line end to end: posterm's --help and --version, its refusal of
// anything else, and poscheck, which ignores its arguments.
#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::kStockFile;
using e2e::kTimeFile;

e2e::RunOptions withArgs(std::vector<std::string> args) {
    e2e::RunOptions options;
    options.args = std::move(args);
    return options;
}

// A shop in which a terminal that starts shows it at once: the time file's
// word is echoed and the day's stock file is created.
class Arguments : public testing::Test {
protected:
    Arguments() { shop.write(kTimeFile, "T"); }

    e2e::RunResult run(std::vector<std::string> args) const {
        return shop.run(e2e::posterm(), "1\n", withArgs(std::move(args)));
    }

    void expectTerminalNotStarted() const {
        EXPECT_FALSE(shop.exists(kStockFile)) << "the terminal started";
        EXPECT_EQ(shop.list(pos::kStockFolder), std::vector<std::string>{});
    }

    e2e::Shop shop;
};

TEST_F(Arguments, HelpPrintsTheUsageAndStartsNothing) {
    const e2e::RunResult r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("Usage: posterm [--help | --version | --folders | --records]\n"
                          "       posterm [--real-time] [--scanner]\n",
                          0),
              0u)
        << r.out;
    for (const char* said : {"current folder", "make run", "Choice 6", "Ctrl-D", "Ctrl-C", "--version", "--folders",
                             "--records", "--real-time", "YYYYMMDDhhmmss", "--scanner"}) {
        EXPECT_NE(r.out.find(said), std::string::npos) << "the usage does not mention " << said;
    }
    EXPECT_TRUE(std::all_of(r.out.begin(), r.out.end(), [](char c) { return c == '\n' || (c >= ' ' && c <= '~'); }))
        << "the usage is plain ASCII, readable on any console";
    expectTerminalNotStarted();
}

// A newcomer may ask for help anywhere, not only in a shop folder.
TEST_F(Arguments, HelpWorksInAFolderWithoutRecordFoldersAndCreatesNothing) {
    const std::string inShop = run({"--help"}).out;
    for (const char* folder : e2e::kShopFolders) shop.remove(folder);

    const e2e::RunResult r = run({"--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, inShop);
    EXPECT_EQ(shop.list(""), std::vector<std::string>{});
}

TEST_F(Arguments, VersionPrintsOneLineWithTheBuildsVersion) {
    const e2e::RunResult r = run({"--version"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "posterm " POSTERM_VERSION "\n");
    expectTerminalNotStarted();
}

struct RefusedCase {
    std::string name;
    std::vector<std::string> args;
    std::string named;  // the argument the error line names
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

const std::vector<RefusedCase> kRefused = {
    {"ShortHelp", {"-h"}, "-h"},
    {"UnknownOption", {"--helpme"}, "--helpme"},
    {"Word", {"shop"}, "shop"},
    {"Empty", {""}, ""},
    {"HelpWithMore", {"--help", "extra"}, "extra"},
    {"VersionThenHelp", {"--version", "--help"}, "--help"},
    {"FoldersWithMore", {"--folders", "extra"}, "extra"},
    {"RecordsThenFolders", {"--records", "--folders"}, "--folders"},
    {"RealTimeWithAWord", {"--real-time", "shop"}, "shop"},
    {"RealTimeThenHelp", {"--real-time", "--help"}, "--help"},
    {"RealTimeMisspelt", {"--realtime"}, "--realtime"},
    {"ScannerWithAWord", {"--scanner", "shop"}, "shop"},
    {"ScannerThenHelp", {"--scanner", "--help"}, "--help"},
    {"HelpThenScanner", {"--help", "--scanner"}, "--scanner"},
    {"ScannerMisspelt", {"--scaner"}, "--scaner"},
    {"ScannerThenFolders", {"--scanner", "--folders"}, "--folders"},
    {"RecordsThenScanner", {"--records", "--scanner"}, "--scanner"},
    {"BothWithAWord", {"--scanner", "--real-time", "shop"}, "shop"},
};

class RefusedArguments : public Arguments, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedArguments, OneLineOnStandardErrorAndStatusTwo) {
    const e2e::RunResult r = run(GetParam().args);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "posterm: unexpected argument \"" + GetParam().named + "\"; try posterm --help\n");
    expectTerminalNotStarted();
}

INSTANTIATE_TEST_SUITE_P(Posterm, RefusedArguments, testing::ValuesIn(kRefused), testcommon::CaseName());

// poscheck takes no arguments and ignores any it is given.
TEST(PoscheckArguments, AreIgnored) {
    e2e::Shop plain;
    e2e::Shop given;
    const e2e::RunResult expected = plain.run(e2e::poscheck(), "");
    const e2e::RunResult r = given.run(e2e::poscheck(), "", withArgs({"--help", "--version", "x"}));
    EXPECT_EQ(r.exitCode, expected.exitCode);
    EXPECT_EQ(r.out, expected.out);
    EXPECT_EQ(r.err, expected.err);
    EXPECT_EQ(given.read(kStockFile), plain.read(kStockFile));
}

// --real-time is an option of the terminal, not an argument to refuse: it
// starts, on the machine's date, however often it is given.
TEST_F(Arguments, RealTimeStartsTheTerminalOnTheRealCalendar) {
    e2e::RunOptions options = e2e::realTimeAt("2024-01-12 10:00:00");
    options.args = {"--real-time", "--real-time"};
    const e2e::RunResult r = shop.run(e2e::posterm(), "1\n", options);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "T" + e2e::str(pos::text::fileNotOpened) + e2e::powerOnPrompt() + e2e::homeTurn());
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20240112")});
}

}  // namespace
