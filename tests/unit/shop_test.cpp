// The shop's temporaries at start-up: which folders are cleaned, and which
// temporaries go, as the folder table and the caller say.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fileio.h"
#include "records.h"
#include "shop.h"
#include "shop_fixture.h"

namespace {

namespace fs = std::filesystem;

using postest::deadPid;
using postest::ShopTest;
using postest::writeFile;
using testcommon::inFolder;

class ShopTemporaries : public ShopTest {
protected:
    // A temporary of process `pid` of the first record the table keeps in
    // `folder`, written and returned.
    static std::string temporaryIn(const std::string& folder, long pid) {
        for (const pos::RecordKind* kind : pos::kRecordKinds) {
            if (kind->folder != folder) continue;
            const std::string path = pos::temporaryName(pos::recordPath(*kind, "20170927"), pid);
            writeFile(path, "left by a stopped write");
            return path;
        }
        ADD_FAILURE() << "no record kind in " << folder;
        return "";
    }
};

// Every folder whose table entry says it holds temporaries is cleaned, and
// the shop folder itself (the intent's); a log folder is never looked at.
TEST_F(ShopTemporaries, OfGoneProcessesGoFromTheFoldersThatHoldThem) {
    const long dead = deadPid();
    const long own = static_cast<long>(::getpid());
    for (const pos::RecordFolder& folder : pos::kShopFolderTable) {
        const std::string stale = temporaryIn(folder.name, dead);
        const std::string mine = temporaryIn(folder.name, own);
        pos::removeShopTemporaries(pos::Temporaries::ofGoneProcesses);
        EXPECT_EQ(fs::exists(stale), !folder.holdsTemporaries) << folder.name;
        EXPECT_TRUE(fs::exists(mine)) << folder.name << ": a running process's temporary went";
    }
    const std::string stale = temporaryIn(".", dead);
    pos::removeShopTemporaries(pos::Temporaries::ofGoneProcesses);
    EXPECT_FALSE(fs::exists(stale));
}

// A program that holds the shop removes its own pid's temporaries too.
TEST_F(ShopTemporaries, AllGoWhenTheShopIsHeld) {
    const long own = static_cast<long>(::getpid());
    for (const pos::RecordFolder& folder : pos::kShopFolderTable) {
        const std::string mine = temporaryIn(folder.name, own);
        pos::removeShopTemporaries(pos::Temporaries::all);
        EXPECT_EQ(fs::exists(mine), !folder.holdsTemporaries) << folder.name;
    }
    const std::string mine = temporaryIn(".", own);
    pos::removeShopTemporaries(pos::Temporaries::all);
    EXPECT_FALSE(fs::exists(mine));
}

// Names that are no temporary of a record replaced whole in their folder: a
// running posreport's page, a user's file, a record's name in another
// folder, a log's name. A start removes none of them, of a gone process or not.
struct OtherTemporaryCase {
    const char* what;
    std::string folder;
    std::string file;  // the file the temporary is of
};

void PrintTo(const OtherTemporaryCase& c, std::ostream* os) { *os << c.what; }

class OtherTemporary : public ShopTest, public testing::WithParamInterface<OtherTemporaryCase> {};

TEST_P(OtherTemporary, StaysAtAStart) {
    const OtherTemporaryCase& c = GetParam();
    for (const pos::Temporaries which : {pos::Temporaries::ofGoneProcesses, pos::Temporaries::all}) {
        const std::string path = pos::temporaryName(c.folder + "/" + c.file, deadPid());
        writeFile(path, "in use");
        pos::removeShopTemporaries(which);
        EXPECT_TRUE(fs::exists(path)) << path;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shop, OtherTemporary,
    testing::ValuesIn(std::vector<OtherTemporaryCase>{
        {"AReportPageInTheShopFolder", ".", "report.html"},
        {"AReportCsvInTheStockReports", pos::kStockReportFolder, "report.csv"},
        {"AStockFileOfNoDay", pos::kStockFolder, pos::recordName(pos::kStockFileRecord, "")},
        {"AStockFileOfAWordForADay", pos::kStockFolder, pos::recordName(pos::kStockFileRecord, "today")},
        {"AStockFilesNameInTheSaleFolder", pos::kReceiptRecord.folder,
         pos::recordName(pos::kStockFileRecord, "20170927")},
        {"AReceiptsNameInTheShopFolder", ".", pos::recordName(pos::kReceiptRecord, "201709270010")},
        {"TheIntentsNameInAFolder", pos::kStockFolder, pos::kIntentPath},
        {"ATimeFileOfAnotherName", pos::kTimeFolder, pos::recordName(pos::kTimeFileRecord) + ".bak"},
        {"ARefundFileWithoutItsPrefix", pos::kRefundFolder,
         std::string("201709270010") + pos::kRefundFileRecord.suffix},
    }),
    testcommon::CaseName());

// The table knows each record's name by its kind, with a stamp of any width:
// the real calendar's receipts carry the second.
TEST(RecordKinds, FindEachNameTheyMake) {
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        for (const char* stamp : {"20170927", "201709100", "2017097", "201709271340", "20240310120059"}) {
            const std::string path = pos::recordPath(*kind, stamp);
            const fs::path name = fs::path(path).filename();
            const std::string folder =
                path.find('/') == std::string::npos ? "." : fs::path(path).parent_path().string();
            EXPECT_EQ(pos::findRecordKind(folder, name.string()), kind) << path;
            EXPECT_EQ(pos::isRecordTemporary(folder, fs::path(pos::temporaryName(path, 77)).filename().string()),
                      kind->write == pos::RecordWrite::replaced)
                << path;
        }
    }
}

// What posreport must not write over: the lock (the shop folder), the record
// folders and what is in them, the intent and its temporaries.
TEST(RecordKinds, SayWhichPathsTheShopsRecordsUse) {
    const std::string intent = pos::kIntentPath;
    for (const std::string& path :
         {std::string("."), std::string(), std::string(pos::kStockFolder), inFolder(pos::kSaleFolder) + "report.html",
          inFolder(pos::kStockReportFolder) + "x/y", intent, "." + intent + ".tmp.12", "." + intent + ".tmp.12.3"}) {
        EXPECT_TRUE(pos::isShopRecordPath(path)) << path;
    }
    for (const std::string& path : {std::string("report.html"), std::string(".report.html.tmp.12"), "notes/" + intent,
                                    std::string(pos::kStockFolder) + "s/x", intent + ".old", "." + intent + ".tmp.x"}) {
        EXPECT_FALSE(pos::isShopRecordPath(path)) << path;
    }
}

// The intent's check of a path's folder: only a folder's exact name finds it.
TEST(ShopFolderTable, FindsEachFolderByName) {
    for (const pos::RecordFolder& folder : pos::kShopFolderTable) {
        EXPECT_EQ(pos::findRecordFolder(folder.name), &folder);
    }
    EXPECT_EQ(pos::findRecordFolder("tmp"), nullptr);
    EXPECT_EQ(pos::findRecordFolder(""), nullptr);
    EXPECT_EQ(pos::findRecordFolder("."), nullptr);
}

// The lock a program holds on the shop folder is seen in the system's table
// of locks: a lock on the folder, not one on another folder.
class ShopLock : public ShopTest {};

TEST_F(ShopLock, IsSeenWithoutBeingTaken) {
    EXPECT_FALSE(pos::shopIsHeld());
    const int other = ::open(pos::kSaleFolder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(pos::shopIsHeld()) << "a lock on another folder";
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(folder, LOCK_SH | LOCK_NB), 0);
    EXPECT_TRUE(pos::shopIsHeld());
    ASSERT_EQ(::flock(folder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(pos::shopIsHeld());
    ::close(folder);
    EXPECT_FALSE(pos::shopIsHeld());
    ::close(other);
}

}  // namespace
