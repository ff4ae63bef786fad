// Whole-file replacement, appends, and the clean-up of temporaries left by a
// crash, each test in a fresh shop folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio.h"
#include "shop_fixture.h"
#include "records.h"

namespace {

namespace fs = std::filesystem;

using postest::deadPid;
using postest::namesIn;
using postest::readFile;
using postest::ShopTest;
using postest::writeFile;

const std::string kPath = pos::stockFilePathOf("20170927");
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
    EXPECT_EQ(namesIn("stock"), std::vector<std::string>{"20170927_product.txt"});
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
    EXPECT_EQ(namesIn("stock"), std::vector<std::string>{"20170927_product.txt"});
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
    EXPECT_TRUE(namesIn("stock").empty());
}

TEST_F(ReplaceFile, TemporaryThatCannotBeCreatedFails) {
    writeFile(kPath, kOld);
    const std::string temp = pos::temporaryName(kPath, ::getpid());
    fs::create_directory(temp);  // the temporary's name is taken by a folder
    EXPECT_FALSE(pos::replaceFile(kPath, "new"));
    EXPECT_EQ(readFile(kPath), kOld);
    EXPECT_TRUE(fs::is_directory(temp));
}

TEST_F(ReplaceFile, MissingFolderFails) {
    EXPECT_FALSE(pos::replaceFile("nofolder/file.txt", "x"));
    EXPECT_FALSE(fs::exists("nofolder"));
}

TEST_F(ReplaceFile, AFolderInThePlaceOfTheFileIsKept) {
    fs::create_directory(kPath);
    EXPECT_FALSE(pos::replaceFile(kPath, "x"));
    EXPECT_TRUE(fs::is_directory(kPath));
    EXPECT_EQ(namesIn("stock"), std::vector<std::string>{"20170927_product.txt"});
}

TEST(TemporaryName, DotFileInTheSameFolderCarryingThePid) {
    EXPECT_EQ(pos::temporaryName(pos::stockFilePathOf("20170927"), 123), "stock/.20170927_product.txt.tmp.123");
    EXPECT_EQ(pos::temporaryName("time.txt", 7), ".time.txt.tmp.7");
    EXPECT_EQ(pos::temporaryName("a/b/c", 45678), "a/b/.c.tmp.45678");
}

using AppendFile = ShopTest;

TEST_F(AppendFile, CreatesAndAppends) {
    const std::string log = pos::saleLogPathOf("20170927");
    EXPECT_TRUE(pos::appendFile(log, "one\r\n"));
    EXPECT_TRUE(pos::appendFile(log, std::string("two\0\r\n", 6)));
    EXPECT_EQ(readFile(log), std::string("one\r\ntwo\0\r\n", 11));
}

TEST_F(AppendFile, FaultOrMissingFolderWritesNothing) {
    const std::string log = "saleinfo/log.txt";
    writeFile(log, "kept\r\n");
    pos::setWriteFault([&log](const std::string& path) { return path == log; });
    EXPECT_FALSE(pos::appendFile(log, "lost\r\n"));
    EXPECT_EQ(readFile(log), "kept\r\n");
    EXPECT_FALSE(pos::appendFile("nofolder/log.txt", "x"));
    EXPECT_FALSE(fs::exists("nofolder"));
}

// ==== Appending after a last line without its line end ====

struct TailCase {
    const char* what;
    std::optional<std::string> before;  // the file before the append, if any
    std::string after;                  // after "entry\r\n" is appended
};

void PrintTo(const TailCase& c, std::ostream* os) { *os << c.what; }

const std::string kNewEntry = "entry\r\n";
const std::string kCut(pos::kCutLineEnd);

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
    const std::string deadSale = pos::temporaryName(pos::receiptPathOf("201709270010"), dead);
    const std::string deadLog = pos::temporaryName("saleinfo/log.txt", dead);  // a folder not asked for
    const std::vector<std::string> kept{
        pos::temporaryName(kPath, live),
        pos::temporaryName(kPath, own),
        kPath,
        "stock/.hidden",
        "stock/notes.tmp." + std::to_string(dead),  // not a dot file
        "stock/.x.tmp.",
        "stock/.x.tmp.12a",
        "stock/.x.tmp.0",
        "stock/.x.tmp.-" + std::to_string(dead),
        deadLog,
    };
    for (const std::string& path : kept) writeFile(path, "keep");
    writeFile(deadTemp, "stale");
    writeFile(deadSale, "stale");

    pos::removeStaleTemporaries({"stock", "sale", "refund", "nofolder"});

    EXPECT_FALSE(fs::exists(deadTemp));
    EXPECT_FALSE(fs::exists(deadSale));
    for (const std::string& path : kept) EXPECT_EQ(readFile(path), "keep") << path;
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
    }),
    testcommon::CaseName());

using OpenRecord = ShopTest;

// Refused at once, without waiting for a writer or reading a folder as empty.
TEST_F(OpenRecord, TakesOnlyARegularFile) {
    ASSERT_EQ(::mkfifo("stock/fifo.txt", 0600), 0);
    pos::RecordFile file;
    EXPECT_FALSE(pos::openRecord("stock/fifo.txt", file));
    EXPECT_FALSE(pos::openRecord("stock", file));
    EXPECT_FALSE(pos::openRecord("stock/missing.txt", file));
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
