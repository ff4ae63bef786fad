// Where posreport writes: a regular file is replaced whole, a device, FIFO or
// terminal is written in place, a symbolic link is followed to its target;
// a path the shop's records use is refused; a failed write names the file
// and the system's reason; and SHOP may follow "--".
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileio.h"
#include "harness.h"
#include "shopday.h"

namespace {

namespace fs = std::filesystem;
using e2e::posreport;

// The CSV of a shop without logs: small, so it fits in a pipe's buffer.
const std::string kEmptyCsv = "day,sales,items sold,revenue,refunds,refunded,net,settlement\r\ntotal,0,0,0,0,0,0,\r\n";

// Every caller hands in a shop without logs, so the CSV is a fixed text and a test can compare all
// its bytes with kEmptyCsv. The HTML page would not do here, since it carries the time it was
// made.
e2e::RunResult reportTo(const e2e::Shop& shop, const std::string& output) {
    e2e::RunOptions options;
    options.args = {"--csv", "-o", output};
    return shop.run(posreport(), "", options);
}

// What stands at `path`, links not followed.
std::string kindOf(const std::string& path) {
    // lstat describes the link itself, so a dangling or looping link still counts as "link". With
    // stat it would take on its target's kind, or "nothing". Any lstat failure ends as "nothing",
    // not just a missing name.
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return "nothing";
    if (S_ISLNK(info.st_mode)) return "link";
    if (S_ISREG(info.st_mode)) return "file";
    if (S_ISDIR(info.st_mode)) return "folder";
    if (S_ISFIFO(info.st_mode)) return "fifo";
    if (S_ISCHR(info.st_mode)) return "character device";
    return "other";
}

std::string linkOf(const std::string& path) {
    // The error_code overload does not throw. A path that is no link gives an empty string, so the
    // caller's comparison fails with a readable message instead of an exception.
    std::error_code ec;
    return fs::read_symlink(path, ec).string();
}

// A character device like the system's /dev/null (1, 3) or /dev/full (1, 7).
// As root it is made in the shop folder, so a fault cannot replace the
// machine's own; any other user cannot replace the machine's, and gets that.
std::string characterDevice(const e2e::Shop& shop, const std::string& name, unsigned minor) {
    if (::geteuid() != 0) return "/dev/" + name;
    if (::mknod(shop.path(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0) {
        // ADD_FAILURE records the fault and goes on. A fatal ASSERT needs a void function, and
        // this one returns a path.
        ADD_FAILURE() << "mknod " << name << ": " << std::strerror(errno);
    }
    return shop.path(name);
}

void symlinkIn(const e2e::Shop& shop, const std::string& target, const std::string& name) {
    std::error_code ec;
    // The target is stored as written, neither resolved nor checked. A relative one is read from
    // the folder that holds the link, and it may name something that does not exist; both are used
    // by the cases below.
    fs::create_symlink(target, shop.path(name), ec);
    if (ec) ADD_FAILURE() << "symlink " << name << ": " << ec.message();
}

// ==== The kinds of output ====

struct OutputCase {
    std::string name;
    // Prepares the shop; returns the path given to -o (relative to the shop).
    std::function<std::string(const e2e::Shop&)> prepare;
    int status;
    std::string reason;  // after "posreport: <absolute path>: " on standard error; "" when none
    // Gets the string that prepare returned, after the report has ended and its status and
    // messages were compared.
    std::function<void(const e2e::Shop&, const std::string& output)> check;
};

// googletest finds this overload through the type's namespace and prints the case by its name in
// failures, rather than as raw bytes.
void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.name; }

class ReportOutput : public testing::TestWithParam<OutputCase> {};

TEST_P(ReportOutput, IsWrittenAsItsKindWants) {
    const OutputCase& c = GetParam();
    e2e::Shop shop;
    const std::string output = c.prepare(shop);
    const e2e::RunResult r = reportTo(shop, output);
    EXPECT_EQ(r.exitCode, c.status) << r.err;
    EXPECT_EQ(r.out, "");
    // The message is expected to name the path given to -o, made absolute, and not a link's
    // target. For the loop case that is the shop's path of "a", with the reason after it.
    const std::string absolute = output.starts_with("/") ? output : shop.path(output);
    // Compared whole, so a stray warning beside a successful write fails too: with an empty
    // reason, standard error must be empty.
    EXPECT_EQ(r.err, c.reason.empty() ? "" : "posreport: " + absolute + ": " + c.reason + "\n");
    c.check(shop, output);
}

std::vector<OutputCase> outputCases() {
    // Makes a FIFO that nobody opens for reading. It uses EXPECT_EQ because the lambda returns a
    // value, where a fatal ASSERT would not compile.
    const auto fifo = [](const e2e::Shop& shop) {
        EXPECT_EQ(::mkfifo(shop.path("fifo").c_str(), 0666), 0);
        return std::string("fifo");
    };
    const auto keptFolder = [](const e2e::Shop& shop) { fs::create_directory(shop.path("kept")); };
    // The first case expects the ENXIO text, which a non-blocking open for writing gives when a
    // FIFO has no reader. A blocking open would wait for a reader that does not come, and the test
    // would hang.
    return {
        {"AFifoNothingReads", fifo, 1, "No such device or address (nothing is reading this FIFO)",
         [](const e2e::Shop& shop, const std::string&) { EXPECT_EQ(kindOf(shop.path("fifo")), "fifo"); }},
        {"ANullDevice", [](const e2e::Shop& shop) { return characterDevice(shop, "null", 3); }, 0, "",
         [](const e2e::Shop&, const std::string& output) { EXPECT_EQ(kindOf(output), "character device"); }},
        {"AFullDevice", [](const e2e::Shop& shop) { return characterDevice(shop, "full", 7); }, 1,
         "No space left on device",
         [](const e2e::Shop&, const std::string& output) { EXPECT_EQ(kindOf(output), "character device"); }},
        {"ALinkToAFile",
         [keptFolder](const e2e::Shop& shop) {
             keptFolder(shop);
             shop.write("kept/page.csv", "the old page");
             symlinkIn(shop, "kept/page.csv", "link.csv");
             return std::string("link.csv");
         },
         0, "",
         [](const e2e::Shop& shop, const std::string&) {
             // Replacing the link itself with a regular file would leave linkOf empty here. The
             // list of "kept" then shows that no temporary stayed beside the target.
             EXPECT_EQ(linkOf(shop.path("link.csv")), "kept/page.csv");
             EXPECT_EQ(shop.read("kept/page.csv"), kEmptyCsv);
             EXPECT_EQ(shop.list("kept"), std::vector<std::string>{"page.csv"});
         }},
        {"ARelativeLinkInAnotherFolder",
         [keptFolder](const e2e::Shop& shop) {
             keptFolder(shop);
             fs::create_directory(shop.path("links"));
             // From the folder "links", "../kept" is the shop's own "kept". Resolved from the
             // current folder, the same text would point outside the shop, so this case tells the
             // two ways of reading it apart.
             symlinkIn(shop, "../kept/page.csv", "links/page.csv");
             return std::string("links/page.csv");
         },
         0, "",
         [](const e2e::Shop& shop, const std::string&) {
             EXPECT_EQ(kindOf(shop.path("links/page.csv")), "link");
             EXPECT_EQ(shop.read("kept/page.csv"), kEmptyCsv);
         }},
        {"ALinkToANameNotThereYet",
         [keptFolder](const e2e::Shop& shop) {
             keptFolder(shop);
             // "kept" exists but "new.csv" does not, so the link dangles. The report has to create
             // the target and leave the link as it is.
             symlinkIn(shop, "kept/new.csv", "link.csv");
             return std::string("link.csv");
         },
         0, "",
         [](const e2e::Shop& shop, const std::string&) {
             EXPECT_EQ(linkOf(shop.path("link.csv")), "kept/new.csv");
             EXPECT_EQ(shop.read("kept/new.csv"), kEmptyCsv);
         }},
        {"ALinkToALinkToADevice",
         [](const e2e::Shop& shop) {
             // The target comes from characterDevice: a node in the shop folder for root,
             // /dev/null for other users. Hence the check on "null" in the shop is made for root
             // alone.
             symlinkIn(shop, characterDevice(shop, "null", 3), "inner");
             symlinkIn(shop, "inner", "outer");
             return std::string("outer");
         },
         0, "",
         [](const e2e::Shop& shop, const std::string&) {
             EXPECT_EQ(kindOf(shop.path("outer")), "link");
             EXPECT_EQ(kindOf(shop.path("inner")), "link");
             if (::geteuid() == 0) {
                 EXPECT_EQ(kindOf(shop.path("null")), "character device");
             }
         }},
        {"ALinkLoop",
         [](const e2e::Shop& shop) {
             // "a" leads to "b" and "b" back to "a", so following them has no end and the system
             // answers ELOOP. Both links must still stand afterwards.
             symlinkIn(shop, "b", "a");
             symlinkIn(shop, "a", "b");
             return std::string("a");
         },
         1, "Too many levels of symbolic links",
         [](const e2e::Shop& shop, const std::string&) {
             EXPECT_EQ(linkOf(shop.path("a")), "b");
             EXPECT_EQ(linkOf(shop.path("b")), "a");
         }},
        {"AFolder",
         [](const e2e::Shop& shop) {
             fs::create_directory(shop.path("out"));
             return std::string("out");
         },
         1, "Is a directory", [](const e2e::Shop& shop, const std::string&) { EXPECT_TRUE(shop.list("out").empty()); }},
        {"AMissingFolder", [](const e2e::Shop&) { return std::string("nofolder/page.csv"); }, 1,
         "No such file or directory",
         [](const e2e::Shop& shop, const std::string&) { EXPECT_FALSE(shop.exists("nofolder")); }},
    };
}
INSTANTIATE_TEST_SUITE_P(Report, ReportOutput, testing::ValuesIn(outputCases()), testcommon::CaseName());

// A FIFO that a reader holds open gets the page in place and stays a FIFO.
TEST(ReportOutputInPlace, AFifoGetsThePage) {
    e2e::Shop shop;
    ASSERT_EQ(::mkfifo(shop.path("fifo").c_str(), 0666), 0);
    // The reader is opened before the report starts, because the report fails on a FIFO nobody
    // reads. O_NONBLOCK lets this open return at once; without it the test would wait for a writer
    // that it has not started yet.
    const int reader = ::open(shop.path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    const e2e::RunResult r = reportTo(shop, "fifo");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // One byte more than expected, so that a page with something extra at its end gives a larger
    // count instead of being cut to the right length. The report has ended by now and its page
    // fits the pipe's buffer, so one read takes it all.
    std::string got(kEmptyCsv.size() + 1, '\0');
    EXPECT_EQ(::read(reader, got.data(), got.size()), static_cast<ssize_t>(kEmptyCsv.size()));
    got.resize(kEmptyCsv.size());
    EXPECT_EQ(got, kEmptyCsv);
    ::close(reader);
    EXPECT_EQ(kindOf(shop.path("fifo")), "fifo");
}

// A reader that goes away halfway ends the report with a message and status
// 1, not with SIGPIPE.
TEST(ReportOutputInPlace, AFifoWhoseReaderGoesAway) {
    e2e::Shop shop;
    // A page far larger than a pipe's buffer, so the writer is still
    // writing when the reader goes.
    std::string stock;
    // Lines are joined by "\r\n" with none after the last. The third field runs from 100 to 999
    // and so keeps three digits: i = 899 gives 999, and i = 900 starts again at 100.
    for (int i = 0; i < 3000; ++i) {
        if (i > 0) stock += "\r\n";
        stock += "item" + std::to_string(i) + " 1 " + std::to_string(100 + i % 900) + " 5";
    }
    shop.write(e2e::kStockFile, stock);
    ASSERT_EQ(::mkfifo(shop.path("fifo").c_str(), 0666), 0);
    const int reader = ::open(shop.path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    e2e::RunOptions options;
    // No --csv here: the size comes from the stock list on the HTML page. The CSV holds days alone
    // and would fit the pipe's buffer in this shop without logs.
    options.args = {"-o", "fifo"};
    e2e::Session s = shop.start(posreport(), options);
    pollfd waiting{reader, POLLIN, 0};
    // Poll returns 1 once the first bytes are in the pipe, which shows that the report is writing.
    // Closing the reader earlier could end in the refusal of a FIFO without a reader instead of a
    // broken pipe.
    ASSERT_EQ(::poll(&waiting, 1, static_cast<int>(e2e::kWait.count())), 1) << "nothing came through the FIFO";
    ::close(reader);
    const e2e::RunResult r = s.waitForExit();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "posreport: " + shop.path("fifo") + ": Broken pipe\n");
}

// A terminal is written in place: the page comes out on it.
TEST(ReportOutputInPlace, ATerminalShowsThePage) {
    e2e::Shop shop;
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(master, 0);
    // The slave side can be opened only after grantpt and unlockpt. O_NOCTTY on both opens keeps
    // the terminal from becoming the test's controlling one.
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    char name[128];
    ASSERT_EQ(::ptsname_r(master, name, sizeof name), 0);
    // Held open, so the terminal's output waits for the master after the
    // report ends, unchanged ("\r\n" stays "\r\n").
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(slave, 0);
    // In raw mode the terminal does no output processing. Otherwise it could turn each "\n" into
    // "\r\n", and the page's "\r\n" would arrive as "\r\r\n". cfmakeraw changes just the struct;
    // tcsetattr puts it into effect.
    termios modes{};
    ASSERT_EQ(::tcgetattr(slave, &modes), 0);
    ::cfmakeraw(&modes);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &modes), 0);
    const e2e::RunResult r = reportTo(shop, name);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::string got;
    // A terminal may hand over the page in pieces, so they are gathered until the expected length
    // is reached. A timeout, an error or an end breaks the loop, and the comparison below then
    // shows what did arrive.
    while (got.size() < kEmptyCsv.size()) {
        pollfd waiting{master, POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(e2e::kWait.count())) != 1) break;
        char bytes[256];
        const ssize_t n = ::read(master, bytes, sizeof bytes);
        if (n <= 0) break;
        got.append(bytes, static_cast<std::size_t>(n));
    }
    EXPECT_EQ(got, kEmptyCsv);
    EXPECT_EQ(kindOf(name), "character device");
    ::close(slave);
    ::close(master);
}

// ==== Paths of the shop's records ====

struct GuardCase {
    std::string name;
    // Prepares the shop; returns the path given to -o (relative to the shop).
    std::function<std::string(const e2e::Shop&)> prepare;
    std::string refusal;  // the start of the one line
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class ReportOutputGuard : public testing::TestWithParam<GuardCase> {};

TEST_P(ReportOutputGuard, IsRefusedAndNothingChanges) {
    const GuardCase& c = GetParam();
    e2e::Shop shop;
    const std::string output = c.prepare(shop);
    // Taken after prepare, so the links and files a case needs belong to the expected state, and
    // any difference comes from the two runs below.
    const std::map<std::string, std::string> before = e2e::everythingIn(shop);
    // The page and the CSV must both be refused, and the second run starts from whatever the first
    // left behind.
    for (const bool csv : {false, true}) {
        e2e::RunOptions options;
        options.args = {"-o", output};
        if (csv) options.args.push_back("--csv");
        const e2e::RunResult r = shop.run(posreport(), "", options);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.out, "");
        EXPECT_TRUE(r.err.starts_with("posreport: " + c.refusal)) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_EQ(e2e::everythingIn(shop), before);
}

std::vector<GuardCase> guardCases() {
    const std::string overARecord = "will not write over a record of the shop: ";
    // For cases that need no preparation. The path is captured by value, because the parameter is
    // gone by the time the test calls the function.
    const auto given = [](std::string path) { return [path](const e2e::Shop&) { return path; }; };
    const auto intent = [](const e2e::Shop& shop) {
        shop.write(pos::kIntentPath, "posterm intent 1\nend\n");
        return std::string(pos::kIntentPath);
    };
    return {
        {"TheIntent", intent, overARecord},
        {"TheIntentNotThereYet", given(pos::kIntentPath), overARecord},
        {"TheIntentsTemporary", given("." + std::string(pos::kIntentPath) + ".tmp.4242"), overARecord},
        {"TheShopFolderItsLock", given("."), overARecord},
        {"ALinkToTheIntent",
         [intent](const e2e::Shop& shop) {
             // Calling intent(shop) first writes the intent and returns its path, so the link has
             // an existing target, unlike in the next case.
             symlinkIn(shop, intent(shop), "page.html");
             return std::string("page.html");
         },
         overARecord},
        {"ALinkToTheIntentNotThereYet",
         [](const e2e::Shop& shop) {
             // There is no file behind this link, so comparing existing files could not find the
             // match. The refusal has to come from the name that the link leads to.
             symlinkIn(shop, pos::kIntentPath, "page.html");
             return std::string("page.html");
         },
         overARecord},
        {"ALinkToAStockFile",
         [](const e2e::Shop& shop) {
             shop.write(e2e::kStockFile, e2e::defaultStockFile());
             symlinkIn(shop, e2e::kStockFile, "page.html");
             return std::string("page.html");
         },
         "will not write into a record folder of the shop: "},
        {"TheIntentByItsAbsolutePath", [](const e2e::Shop& shop) { return shop.path(pos::kIntentPath); }, overARecord},
    };
}
INSTANTIATE_TEST_SUITE_P(Report, ReportOutputGuard, testing::ValuesIn(guardCases()), testcommon::CaseName());

// ==== Beside a terminal's start ====

// posreport writes its page through a temporary in the folder of the page,
// which may be the shop folder (make report); a terminal or poscheck that
// starts meanwhile removes only the temporaries of the shop's records.
struct StartCase {
    std::string name;
    // A pointer to the function that gives the program's path, so the path is asked for when the
    // test runs and not while the cases are being set up.
    const std::string& (*program)();
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class ReportOutputBesideAStart : public e2e::StockedShop, public testing::TestWithParam<StartCase> {};

TEST_P(ReportOutputBesideAStart, KeepsTheReportsTemporary) {
    const std::string pid = std::to_string(::getpid());  // a process that runs
    const std::string page = ".report.html.tmp." + pid;
    const std::string csv =
        pos::temporaryName(testcommon::inFolder(pos::kStockReportFolder) + "report.csv", ::getpid());
    // Has the same process number as the two temporaries of the report. What is removed and what
    // is kept must therefore follow from the name of the file being written, not from whether its
    // writer still runs.
    const std::string stale = pos::temporaryName(e2e::kStockFile, ::getpid());
    shop.write(page, "<!DOCTYPE html>");
    shop.write(csv, "day,");
    shop.write(stale, "left by a stopped write");
    const e2e::RunResult r = shop.run(GetParam().program(), "", e2e::onClock(e2e::Clock::frozen));
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(shop.read(page), "<!DOCTYPE html>");
    EXPECT_EQ(shop.read(csv), "day,");
    EXPECT_FALSE(shop.exists(stale));
}

const StartCase kStartCases[] = {{"Posterm", &e2e::posterm}, {"Poscheck", &e2e::poscheck}};
INSTANTIATE_TEST_SUITE_P(Report, ReportOutputBesideAStart, testing::ValuesIn(kStartCases), testcommon::CaseName());

// ==== SHOP after "--" ====

struct DashesCase {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
};

void PrintTo(const DashesCase& c, std::ostream* os) { *os << c.name; }

class ReportShopAfterDashes : public testing::TestWithParam<DashesCase> {};

TEST_P(ReportShopAfterDashes, IsTheShopWhateverItLooksLike) {
    const DashesCase& c = GetParam();
    e2e::Shop shop;
    fs::create_directory(shop.path("-shop"));
    // Without its record folders "-shop" would be refused as no shop folder. The outer shop is the
    // current folder, so a relative SHOP is looked up in it.
    for (const char* folder : e2e::kShopFolders) fs::create_directory(shop.path("-shop/" + std::string(folder)));
    e2e::RunOptions options;
    options.args = c.args;
    const e2e::RunResult r = shop.run(posreport(), "", options);
    EXPECT_EQ(r.exitCode, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
}

// The second case shows that after "--" even "--csv" is a plain argument: "-shop" already is the
// SHOP, so it is one too many and gives status 2. "--help" there is a missing folder and gives 1.
// With nothing after "--", the current folder is the shop.
const DashesCase kDashesCases[] = {
    {"AShopThatLooksLikeAnOption", {"--csv", "-o", "-", "--", "-shop"}, 0, kEmptyCsv, ""},
    {"OptionsBeforeTheDashesOnly",
     {"--", "-shop", "--csv"},
     2,
     "",
     "posreport: unexpected argument \"--csv\"; try posreport --help\n"},
    {"HelpAfterTheDashesIsAShop", {"-o", "-", "--", "--help"}, 1, "", "posreport: --help: no such folder\n"},
    {"TheDashesAlone", {"--csv", "-o", "-", "--"}, 0, kEmptyCsv, ""},
};
INSTANTIATE_TEST_SUITE_P(Report, ReportShopAfterDashes, testing::ValuesIn(kDashesCases), testcommon::CaseName());

}  // namespace
