// Every place that names the shop's record folders names the folder table's
// eight, in its order: the help text, the script that prepares a shop, the
// benchmark's shops and the test shops. A folder added to the table and
// forgotten in one of them fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

std::vector<std::string> wordsOf(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

const std::vector<std::string> kTable(pos::kShopFolders.begin(), pos::kShopFolders.end());

// The words between `before` and `after` on the first line of the file at
// `path` (under the source tree) that holds both.
std::vector<std::string> listedIn(const fs::path& path, const std::string& before, const std::string& after) {
    std::ifstream file(kSourceRoot / path);
    EXPECT_TRUE(file.is_open()) << path;
    for (std::string line; std::getline(file, line);) {
        const std::size_t from = line.find(before);
        if (from == std::string::npos) continue;
        const std::size_t to = line.find(after, from + before.size());
        if (to == std::string::npos) continue;
        return wordsOf(line.substr(from + before.size(), to - from - before.size()));
    }
    ADD_FAILURE() << path << " has no line with \"" << before << "\" ... \"" << after << "\"";
    return {};
}

TEST(ShopFolderNames, TheHelpTextNamesTheTable) {
    e2e::Shop shop;
    e2e::RunOptions help;
    help.args = {"--help"};
    const std::string out = shop.run(e2e::posterm(), "", help).out;
    const std::string intro = "must hold its record folders:\n";
    const std::size_t at = out.find(intro);
    ASSERT_NE(at, std::string::npos) << out;
    const std::size_t end = out.find('\n', at + intro.size());
    EXPECT_EQ(wordsOf(out.substr(at + intro.size(), end - at - intro.size())), kTable);
}

// A script's own spelling of the list: the words of its folder loop.
struct ScriptCase {
    const char* name;
    const char* path;    // under the source tree
    const char* before;  // what stands before the list on its line
};

void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }

class ScriptFolderNames : public testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFolderNames, AreTheTable) {
    EXPECT_EQ(listedIn(GetParam().path, GetParam().before, "; do"), kTable);
}

INSTANTIATE_TEST_SUITE_P(ShopFolderNames, ScriptFolderNames,
                         testing::ValuesIn(std::vector<ScriptCase>{
                             {"TheShopLauncher", "scripts/posterm-shop", "for folder in \"\""},
                             {"TheBenchmarkShop", "bench/run.sh", "for f in"},
                             {"TheValgrindShop", "tests/valgrind/shop_day.sh", "for folder in"},
                         }),
                         testcommon::CaseName());

TEST(ShopFolderNames, ATestShopHoldsTheTableAndNothingElse) {
    e2e::Shop shop;
    std::vector<std::string> held = shop.list("");
    std::vector<std::string> expected = kTable;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
}

}  // namespace
