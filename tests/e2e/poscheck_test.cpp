// The self-check program end to end: its console, its exit status and what
// it leaves in the daily stock file.
#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

using e2e::kStockFile;
using e2e::str;
namespace text = pos::text;

std::string group(std::string_view name) { return "> " + str(name) + "...\n"; }

// A count right-aligned in five columns, as printf's "%5d" sets it.
std::string padded(int count) {
    const std::string digits = std::to_string(count);
    return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
}

std::string summary(int run, int passes, int failures) {
    return "\n--- Results ---\nTests run:" + padded(run) + "\nPasses:   " + padded(passes) +
           "\nFailures: " + padded(failures) + "\n";
}

// The seven group lines with `inside[i]` printed within group i + 1.
std::string groups(const std::vector<std::string>& inside) {
    static const char* const kNames[] = {"checkStock Test", "IsOnSaleList Test", "AddQuantiy Test", "AddList Test",
                                         "sale Test",       "refund Test",       "NOG Test"};
    std::string s;
    for (std::size_t i = 0; i < 7; ++i) s += group(kNames[i]) + (i < inside.size() ? inside[i] : "");
    return s;
}

class Poscheck : public testing::Test {
protected:
    e2e::RunResult run() const { return shop.run(e2e::poscheck(), ""); }
    e2e::Shop shop;
};

// An empty stock folder: the first read creates the default stock; every run
// then adds 2 to fruit and 1 to beer.
TEST_F(Poscheck, EmptyStockFolderPassesAndEachRunRaisesTheStock) {
    e2e::RunResult r = run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, groups({str(text::fileNotOpened)}) + summary(7, 10, 0));
    EXPECT_EQ(shop.read(kStockFile), "fruit 100 001 102\r\nbeer 150 010 101");

    r = run();
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, groups({}) + summary(7, 10, 0));
    EXPECT_EQ(shop.read(kStockFile), "fruit 100 001 104\r\nbeer 150 010 102");
    EXPECT_EQ(shop.list(pos::kStockFolder),
              std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")})
        << "no temporary left";
}

// Without beer's "010" the two lookups of it fail; the context is the name the
// last successful lookup left, fruit. The exit status counts the failures.
TEST_F(Poscheck, StockWithoutBeerFailsTwoChecks) {
    shop.write(kStockFile, "fruit 100 001 100");
    const e2e::RunResult r = run();
    EXPECT_EQ(r.exitCode, 2);
    const std::string failure = " : (fruit) : checkStockList(stockList, \"010\", &a, name) fails  \n";
    EXPECT_EQ(e2e::withBaseNames(r.out),
              groups({"[FAIL] test.cpp:24" + failure + "[FAIL] test.cpp:25" + failure}) + summary(7, 8, 2));
    // The failure line names the checks' source file as the build gave it.
    EXPECT_NE(r.out.find("test.cpp:24 : (fruit)"), std::string::npos);
    // Sold one fruit in group 5, restocked three in group 6; nothing for beer.
    EXPECT_EQ(shop.read(kStockFile), "fruit 100 001 102");
}

// Without a stock folder every read falls back to the default list in memory
// and every write fails with its line; all checks still pass. Standard error
// names the stock file at each of those lines, under the program's own name.
TEST_F(Poscheck, NoStockFolderStillPasses) {
    shop.remove(pos::kStockFolder);
    const e2e::RunResult r = run();
    EXPECT_EQ(r.exitCode, 0);
    const std::string read = str(text::fileNotOpenedSpaced) + str(text::fileNotOpened);
    const std::string write = str(text::fileNotOpenedSpaced);
    EXPECT_EQ(r.out, groups({read, "", "", "", read + read + write, read + read + write}) + summary(7, 10, 0));
    const std::string named = "poscheck: " + kStockFile + ": No such file or directory\n";
    std::string err;
    for (int line = 0; line < 12; ++line) err += named;  // one per failure line above
    EXPECT_EQ(r.err, err);
    EXPECT_FALSE(shop.exists(pos::kStockFolder)) << "the program never makes a folder";
}

}  // namespace
