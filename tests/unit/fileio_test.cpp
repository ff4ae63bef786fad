// Whole-file replacement, appends, and the clean-up of temporaries left by a
// crash, each test in a fresh shop folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string_view>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio.h"
#include "records.h"
#include "shop_fixture.h"

namespace {

namespace fs = std::filesystem;

using postest::deadPid;
using postest::namesIn;
using postest::readFile;
using postest::ShopTest;
using postest::writeFile;

const std::string kPath = pos::stockFilePathOf("20170927");
// The start of the paths in kPath's folder, and in another folder of the shop.
const std::string kIn = testcommon::inFolder(pos::kStockFolder);
const std::string kInOther = testcommon::inFolder(pos::kSaleLogFolder);
const std::string kOld = "fruit 100 001 100\r\nbeer 150 010 100";

using ReplaceFile = ShopTest;

TEST_F(ReplaceFile, WritesTheContentByteForByte) {
    const std::string content("a\r\nb\0c\r\n\xB5\xDA", 9);
    EXPECT_TRUE(pos::replaceFile(kPath, content));
    EXPECT_EQ(readFile(kPath), content);
    EXPECT_TRUE(pos::replaceFile(kPath, "x"));
    EXPECT_EQ(readFile(kPath), "x");
    EXPECT_TRUE(pos::replaceFile(kPath, ""));
    EXPECT_EQ(readFile(kPath), "");
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

TEST_F(ReplaceFile, InTheWorkingFolderItself) {
    EXPECT_TRUE(pos::replaceFile("plain.txt", "p"));
    EXPECT_EQ(readFile("plain.txt"), "p");
    EXPECT_FALSE(fs::exists(pos::temporaryName("plain.txt", ::getpid())));
}

TEST_F(ReplaceFile, WriteFaultLeavesTheOldFileAndNoTemporary) {
    writeFile(kPath, kOld);
    std::vector<std::string> asked;
    pos::setWriteFault([&asked](const std::string& path) {
        asked.push_back(path);
        return path == kPath;
    });
    EXPECT_FALSE(pos::replaceFile(kPath, "new content that must not land"));
    EXPECT_EQ(readFile(kPath), kOld);
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
    EXPECT_EQ(asked, std::vector<std::string>{kPath});
    // Other paths are not hit.
    EXPECT_TRUE(pos::replaceFile(pos::stockFilePathOf("20170928"), "other"));
    EXPECT_EQ(readFile(pos::stockFilePathOf("20170928")), "other");
    // Cleared, the same write goes through.
    pos::setWriteFault(nullptr);
    EXPECT_TRUE(pos::replaceFile(kPath, "new"));
    EXPECT_EQ(readFile(kPath), "new");
}

TEST_F(ReplaceFile, WriteFaultOnANewFileCreatesNothing) {
    pos::setWriteFault([](const std::string&) { return true; });
    EXPECT_FALSE(pos::replaceFile(kPath, "x"));
    EXPECT_TRUE(namesIn(pos::kStockFolder).empty());
}

TEST_F(ReplaceFile, TemporaryThatCannotBeCreatedFails) {
    writeFile(kPath, kOld);
    // Every name the temporary may take is taken by a folder.
    for (int attempt = 0; attempt < pos::kTemporaryNames; ++attempt) {
        fs::create_directory(pos::temporaryName(kPath, ::getpid(), attempt));
    }
    const std::string temp = pos::temporaryName(kPath, ::getpid());
    EXPECT_FALSE(pos::replaceFile(kPath, "new"));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(readFile(kPath), kOld);
    EXPECT_TRUE(fs::is_directory(temp));
    EXPECT_EQ(namesIn(pos::kStockFolder).size(), static_cast<std::size_t>(pos::kTemporaryNames) + 1);
}

// Whatever takes the temporary's name (someone who may write the folder can
// put anything there) is left as it is, nothing is written through it, and
// the record is replaced all the same through a temporary of another name.
struct PlantedCase {
    const char* what;
    std::function<void(const std::string& name)> plant;
    std::function<void(const std::string& name)> check;  // the planted thing, after
};

void PrintTo(const PlantedCase& c, std::ostream* os) { *os << c.what; }

class PlantedTemporary : public ShopTest, public testing::WithParamInterface<PlantedCase> {};

const std::string kVictim = "kept/victim.txt";

TEST_P(PlantedTemporary, IsLeftAloneAndAnotherNameTaken) {
    fs::create_directory("kept");
    writeFile(kVictim, "not the shop's");
    writeFile(kPath, kOld);
    const std::string planted = pos::temporaryName(kPath, ::getpid());
    GetParam().plant(planted);
    EXPECT_TRUE(pos::replaceFile(kPath, "new"));
    EXPECT_EQ(readFile(kPath), "new");
    EXPECT_FALSE(fs::is_symlink(kPath));
    EXPECT_EQ(readFile(kVictim), "not the shop's");
    EXPECT_EQ(namesIn("kept"), std::vector<std::string>{"victim.txt"});
    EXPECT_EQ(
        namesIn(pos::kStockFolder),
        (std::vector<std::string>{fs::path(planted).filename(), pos::recordName(pos::kStockFileRecord, "20170927")}));
    GetParam().check(planted);
}

INSTANTIATE_TEST_SUITE_P(
    FileIo, PlantedTemporary,
    testing::ValuesIn(std::vector<PlantedCase>{
        {"ALinkToAFile", [](const std::string& name) { fs::create_symlink("../" + kVictim, name); },
         [](const std::string& name) { EXPECT_EQ(fs::read_symlink(name), "../" + kVictim); }},
        {"ALinkToANameNotThere", [](const std::string& name) { fs::create_symlink("../kept/new.txt", name); },
         [](const std::string& name) { EXPECT_EQ(fs::read_symlink(name), "../kept/new.txt"); }},
        {"AFile", [](const std::string& name) { writeFile(name, "planted"); },
         [](const std::string& name) { EXPECT_EQ(readFile(name), "planted"); }},
        {"AFolder", [](const std::string& name) { fs::create_directory(name); },
         [](const std::string& name) { EXPECT_TRUE(fs::is_directory(name)); }},
    }),
    testcommon::CaseName());

// A record that is itself a link is replaced by a file; what it led to stays.
TEST_F(ReplaceFile, ARecordThatIsALinkIsReplacedNotFollowed) {
    fs::create_directory("kept");
    writeFile(kVictim, "not the shop's");
    fs::create_symlink("../" + kVictim, kPath);
    EXPECT_TRUE(pos::replaceFile(kPath, "new"));
    EXPECT_FALSE(fs::is_symlink(kPath));
    EXPECT_EQ(readFile(kPath), "new");
    EXPECT_EQ(readFile(kVictim), "not the shop's");
}

TEST_F(ReplaceFile, MissingFolderFails) {
    EXPECT_FALSE(pos::replaceFile("nofolder/file.txt", "x"));
    EXPECT_FALSE(fs::exists("nofolder"));
}

TEST_F(ReplaceFile, AFolderInThePlaceOfTheFileIsKept) {
    fs::create_directory(kPath);
    EXPECT_FALSE(pos::replaceFile(kPath, "x"));
    EXPECT_TRUE(fs::is_directory(kPath));
    EXPECT_EQ(namesIn(pos::kStockFolder), std::vector<std::string>{pos::recordName(pos::kStockFileRecord, "20170927")});
}

TEST(TemporaryName, DotFileInTheSameFolderCarryingThePid) {
    EXPECT_EQ(pos::temporaryName("folder/name.txt", 123), "folder/.name.txt.tmp.123");
    EXPECT_EQ(pos::temporaryName("name.txt", 7), ".name.txt.tmp.7");
    EXPECT_EQ(pos::temporaryName("a/b/c", 45678), "a/b/.c.tmp.45678");
    EXPECT_EQ(pos::temporaryName("a/b/c", 45678, 2), "a/b/.c.tmp.45678.2");
}

// Every name temporaryName gives reads back as its file and pid, so a
// clean-up finds each; nothing else reads as a temporary.
TEST(TemporaryName, ReadsBackAsItsFileAndPid) {
    for (const int attempt : {0, 1, pos::kTemporaryNames - 1}) {
        for (const std::string& path : {std::string(pos::stockFilePathOf("20170927")), std::string(pos::kIntentPath)}) {
            const std::string name = fs::path(pos::temporaryName(path, 4242, attempt)).filename();
            const std::optional<pos::TemporaryOf> read = pos::readTemporaryName(name);
            ASSERT_TRUE(read.has_value()) << name;
            EXPECT_EQ(read->target, fs::path(path).filename().string()) << name;
            EXPECT_EQ(read->pid, 4242) << name;
        }
    }
    for (const char* name :
         {"notes.tmp.12", ".x.tmp.", ".x.tmp.12a", ".x.tmp.0", ".x.tmp.-12", ".tmp.12", ".x.tmp.12.", ".x.tmp.12.0",
          ".x.tmp.12.a", ".x.tmp.12.01", ".x.tmp.12.100", ".x.tmp.1234567890", ".", ""}) {
        EXPECT_FALSE(pos::readTemporaryName(name).has_value()) << name;
    }
}

using AppendFile = ShopTest;

TEST_F(AppendFile, CreatesAndAppends) {
    const std::string log = pos::saleLogPathOf("20170927");
    EXPECT_TRUE(pos::appendFile(log, "one\r\n"));
    EXPECT_TRUE(pos::appendFile(log, std::string("two\0\r\n", 6)));
    EXPECT_EQ(readFile(log), std::string("one\r\ntwo\0\r\n", 11));
}

TEST_F(AppendFile, FaultOrMissingFolderWritesNothing) {
    const std::string log = kInOther + "log.txt";
    writeFile(log, "kept\r\n");
    pos::setWriteFault([&log](const std::string& path) { return path == log; });
    EXPECT_FALSE(pos::appendFile(log, "lost\r\n"));
    EXPECT_EQ(readFile(log), "kept\r\n");
    EXPECT_FALSE(pos::appendFile("nofolder/log.txt", "x"));
    EXPECT_FALSE(fs::exists("nofolder"));
}

// A link planted at a log's name is never appended through: neither the
// append of a sale nor the completion of one writes into its target.
TEST_F(AppendFile, APlantedLinkIsNotWrittenThrough) {
    const std::string log = pos::saleLogPathOf("20170927");
    fs::create_directory("kept");
    writeFile(kVictim, "not the shop's");
    for (const char* target : {"../kept/victim.txt", "../kept/not-there.txt"}) {
        fs::create_symlink(target, log);
        errno = 0;
        EXPECT_FALSE(pos::appendFile(log, "entry\r\n")) << target;
        EXPECT_EQ(errno, ELOOP) << target;
        EXPECT_FALSE(pos::Appender(log).isOpen()) << target;
        EXPECT_FALSE(pos::restoreAppend(log, 0, "entry\r\n")) << target;
        EXPECT_TRUE(fs::is_symlink(log)) << target;
        fs::remove(log);
    }
    EXPECT_EQ(readFile(kVictim), "not the shop's");
    EXPECT_EQ(namesIn("kept"), std::vector<std::string>{"victim.txt"});
}

// ==== Appending after a last line without its line end ====

struct TailCase {
    const char* what;
    std::optional<std::string> before;  // the file before the append, if any
    std::string after;                  // after "entry\r\n" is appended
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

const std::string kNewEntry = "entry\r\n";
using postest::kCut;

const TailCase kTailCases[] = {
    {"NoFile", std::nullopt, kNewEntry},
    {"AnEmptyFile", "", kNewEntry},
    {"WholeLines", "a\r\n", "a\r\n" + kNewEntry},
    {"LineFeedsOnly", "a\nb\n", "a\nb\n" + kNewEntry},
    {"ALineCutShort", "a\r\nb", "a\r\nb" + kCut + kNewEntry},
    {"ALineCutAfterItsCr", "a\r\nb\r", "a\r\nb\r" + kCut + kNewEntry},
    {"ZerosAPowerCutLeft", "a\r\n" + std::string(73, '\0'), "a\r\n" + std::string(73, '\0') + kCut + kNewEntry},
};

class AppendAfter : public ShopTest, public testing::WithParamInterface<TailCase> {
protected:
    void SetUp() override {
        if (GetParam().before) writeFile(kPath, *GetParam().before);
    }
    int64_t length() const { return static_cast<int64_t>(GetParam().before.value_or("").size()); }
};

// Every way a log is appended to starts the new bytes on a line of their
// own, and keeps every byte that was there.
TEST_P(AppendAfter, ATailTheNewBytesBeginOnALineOfTheirOwn) {
    EXPECT_TRUE(pos::appendFile(kPath, kNewEntry));
    EXPECT_EQ(readFile(kPath), GetParam().after) << "appendFile";
}

TEST_P(AppendAfter, ATailTheAppenderEndsItsLineToo) {
    pos::Appender log(kPath);
    EXPECT_TRUE(log.append(kNewEntry));
    EXPECT_EQ(readFile(kPath), GetParam().after);
}

// A completion writes at the recorded length what the append wrote there,
// whether the append had not begun, was cut short, or was made whole.
TEST_P(AppendAfter, ATailTheCompletionWritesWhatTheAppendWrote) {
    const std::string after = GetParam().after;
    for (const std::size_t made : {std::size_t{0}, after.size() - static_cast<std::size_t>(length()) - 3,
                                   after.size() - static_cast<std::size_t>(length())}) {
        writeFile(kPath, after.substr(0, static_cast<std::size_t>(length()) + made));
        EXPECT_TRUE(pos::restoreAppend(kPath, length(), kNewEntry));
        EXPECT_EQ(readFile(kPath), after) << made << " bytes of the append made";
    }
}

// A failed append takes off all it wrote, the line end it put first too.
TEST_P(AppendAfter, ATailAFailedAppendLeavesTheTailAsItWas) {
    pos::setWriteLimit([](const std::string&) { return std::optional<std::size_t>(2); });
    EXPECT_FALSE(pos::appendFile(kPath, kNewEntry));
    pos::setWriteLimit(nullptr);
    EXPECT_EQ(readFile(kPath).value_or(""), GetParam().before.value_or(""));
}

INSTANTIATE_TEST_SUITE_P(FileIo, AppendAfter, testing::ValuesIn(kTailCases), testcommon::CaseName());

// An append glued to the tail (as an older version made it) is made again
// on a line of its own.
TEST_F(AppendFile, ACompletionPutsAGluedAppendOnALineOfItsOwn) {
    writeFile(kPath, "a\r\nb" + kNewEntry);
    EXPECT_TRUE(pos::restoreAppend(kPath, 4, kNewEntry));
    EXPECT_EQ(readFile(kPath), "a\r\nb" + kCut + kNewEntry);
}

TEST_F(AppendFile, AppenderKnowsWhetherItsFileOpened) {
    {
        pos::Appender missing("nofolder/report.txt");
        EXPECT_FALSE(missing.isOpen());
        EXPECT_FALSE(missing.append("x"));
    }
    {
        pos::Appender report(pos::settlementPathOf("20170927"));
        ASSERT_TRUE(report.isOpen());
        EXPECT_TRUE(report.append("a\r\n"));
        EXPECT_TRUE(report.append("b\r\n"));
    }
    pos::Appender again(pos::settlementPathOf("20170927"));
    EXPECT_TRUE(again.append("c\r\n"));
    EXPECT_EQ(readFile(pos::settlementPathOf("20170927")), "a\r\nb\r\nc\r\n");
}

using StaleTemporaries = ShopTest;

TEST_F(StaleTemporaries, RemovesOnlyThoseOfProcessesThatAreGone) {
    const long dead = deadPid();
    const long live = static_cast<long>(::getppid());
    const long own = static_cast<long>(::getpid());
    const std::string deadTemp = pos::temporaryName(kPath, dead);
    const std::string deadSecond = pos::temporaryName(kPath, dead, 1);
    const std::string deadSale = pos::temporaryName(pos::receiptPathOf("201709270010"), dead);
    const std::string deadLog = pos::temporaryName(kInOther + "log.txt", dead);  // a folder not asked for
    const std::vector<std::string> kept{
        pos::temporaryName(kPath, live),
        pos::temporaryName(kPath, own),
        kPath,
        kIn + ".hidden",
        kIn + "notes.tmp." + std::to_string(dead),  // not a dot file
        kIn + ".x.tmp.",
        kIn + ".x.tmp.12a",
        kIn + ".x.tmp.0",
        kIn + ".x.tmp.-" + std::to_string(dead),
        deadLog,
    };
    for (const std::string& path : kept) writeFile(path, "keep");
    writeFile(deadTemp, "stale");
    writeFile(deadSecond, "stale");
    writeFile(deadSale, "stale");

    pos::removeStaleTemporaries({pos::kStockFolder, pos::kSaleFolder, pos::kRefundFolder, "nofolder"},
                                [](const std::string&, std::string_view) { return true; });

    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_FALSE(fs::exists(deadSecond));
    EXPECT_FALSE(fs::exists(deadSale));
    for (const std::string& path : kept) EXPECT_EQ(readFile(path), "keep") << path;
}

// A temporary goes only when the caller claims it, asked with its folder
// and name.
TEST_F(StaleTemporaries, GoOnlyWhenClaimed) {
    const long dead = deadPid();
    const std::string ours = pos::temporaryName(kPath, dead);
    const std::string theirs = pos::temporaryName(kIn + "report.html", dead);
    writeFile(ours, "stale");
    writeFile(theirs, "in use");
    std::vector<std::string> asked;
    const pos::TemporaryClaim claim = [&asked, &ours](const std::string& folder, std::string_view name) {
        asked.push_back(folder + "/" + std::string(name));
        return name == fs::path(ours).filename().string();
    };
    pos::removeAllTemporaries({pos::kStockFolder}, claim);
    EXPECT_FALSE(fs::exists(ours));
    EXPECT_EQ(readFile(theirs), "in use");
    std::sort(asked.begin(), asked.end());
    EXPECT_EQ(asked, (std::vector<std::string>{ours, theirs}));
}

// ==== A failure keeps its cause ====

struct CauseCase {
    const char* what;
    std::function<bool()> fails;  // the failing call, after any set-up
    int cause;                    // the errno it must leave
};

void PrintTo(const CauseCase& c, std::ostream* os) { *os << c.what; }

class FailureCause : public ShopTest, public testing::WithParamInterface<CauseCase> {
protected:
    void TearDown() override { pos::setWriteFault(nullptr); }
};

TEST_P(FailureCause, IsLeftInErrno) {
    errno = 0;
    EXPECT_FALSE(GetParam().fails());
    EXPECT_EQ(errno, GetParam().cause) << std::strerror(errno);
}

bool onAFullDisk(const std::function<bool()>& call) {
    pos::setWriteFault([](const std::string&) { return true; });
    return call();
}

INSTANTIATE_TEST_SUITE_P(
    FileIo, FailureCause,
    testing::ValuesIn(std::vector<CauseCase>{
        {"ReplaceInAMissingFolder", [] { return pos::replaceFile("missing/x.txt", "x"); }, ENOENT},
        {"ReplaceOnAFullDisk", [] { return onAFullDisk([] { return pos::replaceFile(kPath, "x"); }); }, ENOSPC},
        {"ReplaceOverAFolder",
         [] {
             fs::create_directory(kPath);
             return pos::replaceFile(kPath, "x");
         },
         EISDIR},
        {"AppendOnAFullDisk", [] { return onAFullDisk([] { return pos::appendFile(kPath, "x"); }); }, ENOSPC},
        {"AppendInAMissingFolder", [] { return pos::appendFile("missing/x.txt", "x"); }, ENOENT},
        {"RestoreOnAFullDisk",
         [] {
             writeFile(kPath, kOld);
             return onAFullDisk([] { return pos::restoreAppend(kPath, 3, "entry"); });
         },
         ENOSPC},
        {"SyncOfAMissingFolder", [] { return pos::syncFolder("missing"); }, ENOENT},
        // A FIFO no one reads refuses a plain open with ENXIO; a record says
        // it is no regular file, however it was to be opened.
        {"AppendToAFifo",
         [] {
             ::mkfifo(kPath.c_str(), 0600);
             return pos::appendFile(kPath, "x");
         },
         EINVAL},
        {"OpenAFifo",
         [] {
             ::mkfifo(kPath.c_str(), 0600);
             pos::RecordFile file;
             return pos::openRecord(kPath, file);
         },
         EINVAL},
    }),
    testcommon::CaseName());

using WriteSeams = ShopTest;

// The fault and the limit are two seams: setting or clearing one leaves the
// other as it was, and a faulted path fails before any byte whatever its limit.
TEST_F(WriteSeams, FaultAndLimitLeaveEachOtherAsTheyWere) {
    const std::string limited = pos::saleLogPathOf("20170927");
    const std::string faulted = pos::refundLogPathOf("20170927");
    const auto fails = [](const std::string& path) {
        errno = 0;
        const bool failed = !pos::appendFile(path, "an entry\r\n");
        return failed && errno == ENOSPC;
    };
    pos::setWriteLimit([&limited](const std::string& path) -> std::optional<std::size_t> {
        if (path == limited) return 3;
        return std::nullopt;
    });
    pos::setWriteFault([&faulted](const std::string& path) { return path == faulted; });
    EXPECT_TRUE(fails(limited)) << "the fault cleared the limit";
    EXPECT_TRUE(fails(faulted));

    pos::setWriteFault(nullptr);
    EXPECT_TRUE(fails(limited)) << "clearing the fault cleared the limit";
    EXPECT_FALSE(fails(faulted));

    pos::setWriteFault([&limited](const std::string& path) { return path == limited; });
    pos::setWriteLimit(nullptr);
    EXPECT_TRUE(fails(limited)) << "clearing the limit cleared the fault";
    pos::setWriteFault(nullptr);
    EXPECT_FALSE(fails(limited));
}

using OpenRecord = ShopTest;

// Refused at once, without waiting for a writer or reading a folder as empty.
TEST_F(OpenRecord, TakesOnlyARegularFile) {
    ASSERT_EQ(::mkfifo((kIn + "fifo.txt").c_str(), 0600), 0);
    pos::RecordFile file;
    EXPECT_FALSE(pos::openRecord(kIn + "fifo.txt", file));
    EXPECT_FALSE(pos::openRecord(pos::kStockFolder, file));
    EXPECT_FALSE(pos::openRecord(kIn + "missing.txt", file));
    writeFile(kPath, kOld);
    ASSERT_TRUE(pos::openRecord(kPath, file));
    const std::string read{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    EXPECT_EQ(read, kOld);
}

// What was opened is what is read: a file replaced under the name after the
// open does not change what the reader sees, a long read comes whole, and
// lines come through getline as through any stream.
TEST_F(OpenRecord, ReadsTheFileItOpened) {
    const std::string longLines = std::string(200000, 'a') + "\r\n" + std::string(70000, 'b') + "\r\n";
    writeFile(kPath, longLines);
    pos::RecordFile file;
    ASSERT_TRUE(pos::openRecord(kPath, file));
    ASSERT_TRUE(pos::replaceFile(kPath, kOld));
    std::string first;
    ASSERT_TRUE(std::getline(file, first));
    EXPECT_EQ(first, std::string(200000, 'a') + "\r");
    std::string rest(80000, '\0');
    EXPECT_EQ(file.rdbuf()->sgetn(rest.data(), static_cast<std::streamsize>(rest.size())), 70002);
    EXPECT_EQ(rest.substr(0, 70002), std::string(70000, 'b') + "\r\n");
    EXPECT_FALSE(std::getline(file, first));
}

TEST(SyncFolder, SaysWhetherTheFolderWasSynced) {
    EXPECT_TRUE(pos::syncFolder("."));
    EXPECT_FALSE(pos::syncFolder("/nonexistent-folder-of-posterm-tests"));
}

}  // namespace
