// Every place outside the code that names the shop's record folders or its
// records agrees with the record kinds (core/records.h): the terminal's
// --help, --folders and --records, the launcher's own lists, the test shops,
// and the texts a user reads (README, manual pages), which name no folder the
// table does not know and each record as the table names it. The scripts that
// make shops take the folders and paths from posterm --folders and --records
// and spell none. A folder moved in the table fails here at every place that
// still names the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "records.h"
#include "source_tree.h"

namespace {

namespace fs = std::filesystem;

const fs::path kSourceRoot = testcommon::sourceTree();

const std::vector<std::string> kTable(pos::kShopFolders.begin(), pos::kShopFolders.end());

// The folders the terminal only reads.
std::vector<std::string> onlyRead() {
    std::vector<std::string> folders;
    for (const pos::RecordFolder& folder : pos::kShopFolderTable) {
        if (!folder.terminalWrites) folders.push_back(folder.name);
    }
    return folders;
}

// The words of a list as a text writes it: "stock, sale and time".
std::vector<std::string> wordsOf(const std::string& text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ") {
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            word += c;
        } else if (!word.empty()) {
            if (word != "and") words.push_back(word);
            word.clear();
        }
    }
    return words;
}

std::string readSource(const fs::path& path) {
    std::ifstream file(kSourceRoot / path, std::ios::binary);
    EXPECT_TRUE(file.is_open()) << path;
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

// The text between `before` and the next `after` in `text`, the first such.
std::string between(const std::string& text, const std::string& before, const std::string& after) {
    const std::size_t from = text.find(before);
    const std::size_t to = from == std::string::npos ? from : text.find(after, from + before.size());
    if (to == std::string::npos) {
        ADD_FAILURE() << "no \"" << before << "\" ... \"" << after << "\"";
        return "";
    }
    return text.substr(from + before.size(), to - from - before.size());
}

// The arguments of a roff request, quoted ones whole.
std::vector<std::string> roffArguments(const std::string& line) {
    std::vector<std::string> args;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        if (i == line.size()) break;
        std::string arg;
        if (line[i] == '"') {
            const std::size_t close = line.find('"', i + 1);
            arg = line.substr(i + 1, (close == std::string::npos ? line.size() : close) - i - 1);
            i = close == std::string::npos ? line.size() : close + 1;
        } else {
            while (i < line.size() && line[i] != ' ') arg += line[i++];
        }
        args.push_back(arg);
    }
    return args;
}

// A manual page as it reads, one space between words: the arguments of a
// font request (.B, .BR, .BI, ...) joined as it joins them, the headings as
// "SH NAME", other requests left out, roff's escapes for a hyphen and for
// nothing undone.
std::string plainPage(const std::string& page) {
    std::istringstream in(page);
    std::string out;
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(".")) {
            const std::size_t space = line.find(' ');
            const std::string request = line.substr(1, space == std::string::npos ? std::string::npos : space - 1);
            const std::vector<std::string> args =
                roffArguments(space == std::string::npos ? "" : line.substr(space + 1));
            std::string joined;
            if (request == "SH" || request == "SS") {
                joined = request;
                for (const std::string& arg : args) joined += " " + arg;
            } else if (request == "B" || request == "I") {
                for (const std::string& arg : args) joined += (joined.empty() ? "" : " ") + arg;
            } else if (request.size() == 2 && request.find_first_not_of("BIR") == std::string::npos) {
                for (const std::string& arg : args) joined += arg;
            }
            line = joined;
        }
        for (const auto& [escape, plain] : {std::pair<std::string, std::string>{"\\-", "-"}, {"\\&", ""}}) {
            for (std::size_t at = line.find(escape); at != std::string::npos; at = line.find(escape, at)) {
                line.replace(at, escape.size(), plain);
            }
        }
        if (!line.empty()) out += line + " ";
    }
    return std::regex_replace(out, std::regex(" +"), " ");
}

// ==== The terminal ====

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

// What the scripts read: the table's folders one a line, and each kind's
// name, a tab and its path. Anywhere, and nothing is made.
TEST(ShopFolderNames, FoldersAndRecordsArePrintedFromTheTable) {
    e2e::Shop shop;
    for (const char* folder : e2e::kShopFolders) shop.remove(folder);
    e2e::RunOptions options;
    options.args = {"--folders"};
    const e2e::RunResult folders = shop.run(e2e::posterm(), "", options);
    options.args = {"--records"};
    const e2e::RunResult records = shop.run(e2e::posterm(), "", options);

    std::string expectedFolders;
    for (const std::string& folder : kTable) expectedFolders += folder + "\n";
    EXPECT_EQ(folders.exitCode, 0);
    EXPECT_EQ(folders.err, "");
    EXPECT_EQ(folders.out, expectedFolders);
    std::istringstream lines(records.out);
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << "no line for the " << kind->what;
        EXPECT_EQ(line, std::string(kind->what) + "\t" + pos::recordPattern(*kind));
    }
    EXPECT_TRUE(lines.peek() == std::char_traits<char>::eof()) << records.out;
    EXPECT_EQ(records.exitCode, 0);
    EXPECT_EQ(records.err, "");
    EXPECT_EQ(shop.list(""), std::vector<std::string>{});
}

TEST(ShopFolderNames, ATestShopHoldsTheTableAndNothingElse) {
    e2e::Shop shop;
    std::vector<std::string> held = shop.list("");
    std::vector<std::string> expected = kTable;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected);
}

// ==== The scripts ====

// The launcher prepares a shop without a posterm beside it (--prepare), so
// it keeps the lists itself: one of the folders, one of those only read.
TEST(ShopFolderNames, TheLaunchersListsAreTheTables) {
    const std::string script = readSource("scripts/posterm-shop");
    EXPECT_EQ(wordsOf(between(script, "\nfolders=\"", "\"")), kTable);
    EXPECT_EQ(wordsOf(between(script, "\nonly_read=\"", "\"")), onlyRead());
}

// A file of the source tree.
struct SourceCase {
    const char* name;
    const char* path;
};

void PrintTo(const SourceCase& c, std::ostream* os) { *os << c.name; }

class ScriptSpellsNoRecord : public testing::TestWithParam<SourceCase> {};

// What each kind's name would be spelled with in a script: its folder as the
// start of a path, its prefix before a stamp, a suffix of its own, a name
// without a stamp; and the list of the folders.
TEST_P(ScriptSpellsNoRecord, ButAsksTheTerminal) {
    const std::string script = readSource(GetParam().path);
    std::vector<std::regex> spellings;
    const auto literal = [](const std::string& text) {
        return std::regex_replace(text, std::regex(R"([.^$*+?()\[\]{}|\\])"), R"(\$&)");
    };
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        if (std::string_view(kind->folder) != pos::kShopRoot) {
            spellings.emplace_back("(^|[^A-Za-z0-9_$-])" + literal(kind->folder) + "/");
        }
        if (kind->stamp == pos::RecordStamp::none) {
            spellings.emplace_back(literal(kind->prefix));
            continue;
        }
        if (*kind->prefix != '\0') spellings.emplace_back(literal(kind->prefix) + "[0-9Y*]");
        if (std::string_view(kind->suffix) != ".txt") spellings.emplace_back(literal(kind->suffix));
    }
    std::string list;
    for (const std::string& folder : kTable) list += (list.empty() ? "" : " +") + folder;
    spellings.emplace_back(list);
    for (const std::regex& spelling : spellings) {
        std::smatch found;
        EXPECT_FALSE(std::regex_search(script, found, spelling))
            << GetParam().path << " spells \"" << found.str() << "\"";
    }
}

INSTANTIATE_TEST_SUITE_P(ShopFolderNames, ScriptSpellsNoRecord,
                         testing::ValuesIn(std::vector<SourceCase>{
                             {"Benchmarks", "bench/run.sh"},
                             {"CheckoutBenchmark", "bench/checkout_bench.cpp"},
                             {"ReceiptsBenchmark", "bench/receipts.awk"},
                             {"NoClearBenchmark", "bench/noclear.cpp"},
                             {"ValgrindDay", "tests/valgrind/shop_day.sh"},
                             {"ScreenDay", "tests/screen/shop_day.sh"},
                             {"ManualPageTest", "tests/man/man_test.sh"},
                             {"InstallTest", "tests/install/install_test.sh"},
                             {"MakeTest", "tests/install/make_test.sh"},
                             {"LauncherTest", "tests/setup/posterm_shop_test.sh"},
                         }),
                         testcommon::CaseName());

// ==== The texts a user reads ====

// Folders the texts name beside the record folders: the source tree's, the
// shop's own, the system's.
const std::set<std::string> kOtherFolders = {
    "bench",   "bin",   "browser", "build",   "cmake",    "common",    "core",     "dev",      "docs", "fuzz",
    "install", "local", "man",     "package", "poscheck", "posreport", "posstock", "posterm",  "proc", "screen",
    "scripts", "setup", "shm",     "shop",    "tests",    "unit",      "usr",      "valgrind", "x"};

// A record's name as a text writes it, its stamp a placeholder
// (YYYYMMDDhhmmss, YYYYMMDDhhmm, YYYYMMDD), digits or "*": whether the table
// knows it in `folder`.
bool isRecordName(const std::string& folder, std::string name) {
    for (const auto& [placeholder, digits] : {std::pair<std::string, std::string>{"YYYYMMDDhhmmss", "20240215103000"},
                                              {"YYYYMMDDhhmm", "201709270010"},
                                              {"YYYYMMDD", "20170927"},
                                              {"*", "1"}}) {
        if (const std::size_t at = name.find(placeholder); at != std::string::npos) {
            name.replace(at, placeholder.size(), digits);
        }
    }
    return pos::findRecordKind(folder, name) != nullptr;
}

struct TextCase {
    const char* name;
    const char* path;
    bool manualPage;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class UserText : public testing::TestWithParam<TextCase> {
protected:
    std::string text() const {
        const std::string source = readSource(GetParam().path);
        return GetParam().manualPage ? plainPage(source) : source;
    }
};

// Every path the text names runs through folders the table or the other
// folders know, and what it names in a record folder is a record there.
TEST_P(UserText, NamesOnlyFoldersAndRecordsTheTableKnows) {
    const std::string text = this->text();
    const std::regex pathLike(R"([A-Za-z0-9_.~$*-]*(/[A-Za-z0-9_.~$*-]*)+)");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pathLike); it != std::sregex_iterator(); ++it) {
        const std::string path = it->str();
        std::vector<std::string> parts;
        std::stringstream split(path);
        for (std::string part; std::getline(split, part, '/');) parts.push_back(part);
        if (path.ends_with("/")) parts.emplace_back();
        for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
            const std::string& folder = parts[i];
            if (!std::regex_match(folder, std::regex("[a-z]+"))) continue;
            if (pos::findRecordFolder(folder) == nullptr) {
                EXPECT_TRUE(kOtherFolders.contains(folder))
                    << GetParam().path << " names a folder \"" << folder << "/\" in \"" << path
                    << "\", no record folder (nor one of kOtherFolders)";
                continue;
            }
            std::string name = parts[i + 1];
            while (name.ends_with(".") || name.ends_with(",")) name.pop_back();
            if (i + 2 == parts.size() && !name.empty()) {
                EXPECT_TRUE(isRecordName(folder, name))
                    << GetParam().path << " names \"" << folder << "/" << name << "\", no record of " << folder;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(ShopFolderNames, UserText,
                         testing::ValuesIn(std::vector<TextCase>{
                             {"Readme", "README.md", false},
                             {"Contributing", "CONTRIBUTING.md", false},
                             {"PostermPage", "man/posterm.1", true},
                             {"PostermShopPage", "man/posterm-shop.1", true},
                             {"PoscheckPage", "man/poscheck.1", true},
                             {"PosreportPage", "man/posreport.1", true},
                             {"PosstockPage", "man/posstock.1", true},
                         }),
                         testcommon::CaseName());

// The README's table of records and posterm(1)'s FILES name every record as
// the table does, and the pages list the folders in the table's order.
TEST(ShopFolderNames, TheReadmeAndThePagesNameEveryRecord) {
    const std::string readme = readSource("README.md");
    const std::string files = between(plainPage(readSource("man/posterm.1")), "SH FILES", "SH DIAGNOSTICS");
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        const std::string placeholder = pos::recordPattern(*kind).substr(pos::recordPattern(*kind).rfind('/') + 1);
        if (std::string_view(kind->folder) == pos::kShopRoot) {
            EXPECT_NE(readme.find("`" + placeholder + "`"), std::string::npos) << "README: " << kind->what;
        } else {
            EXPECT_NE(readme.find("| `" + std::string(kind->folder) + "/` | `" + placeholder + "`"), std::string::npos)
                << "README's table of records: " << kind->what;
        }
        EXPECT_NE(files.find(pos::recordPattern(*kind)), std::string::npos) << "posterm(1)'s FILES: " << kind->what;
    }
}

TEST(ShopFolderNames, ThePagesListTheTable) {
    const std::string posterm = plainPage(readSource("man/posterm.1"));
    EXPECT_EQ(wordsOf(between(posterm, "must hold its record folders (", ")")), kTable);
    const std::string launcher = plainPage(readSource("man/posterm-shop.1"));
    EXPECT_EQ(wordsOf(between(launcher, "and its record folders ", " when they are missing")), kTable);
    EXPECT_EQ(wordsOf(between(launcher, "(all but ", ", which")), onlyRead());
}

}  // namespace
