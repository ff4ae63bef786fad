// The shop's temporaries at start-up: which folders are cleaned, and which
// temporaries go, as the folder table and the caller say.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fileio.h"
#include "records.h"
#include "shop.h"
#include "shop_fixture.h"

namespace {

namespace fs = std::filesystem;

using postest::deadPid;
using postest::ShopTest;
using postest::writeFile;

class ShopTemporaries : public ShopTest {
protected:
    // A temporary of process `pid` in `folder`, written and returned.
    static std::string temporaryIn(const std::string& folder, long pid) {
        const std::string path = pos::temporaryName(folder + "/record.txt", pid);
        writeFile(path, "left by a stopped write");
        return path;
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
    const int other = ::open("sale", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
