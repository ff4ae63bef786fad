// A real full disk: the shop lives on a small tmpfs of its own, filled almost
// to the last block while the terminal runs, and checkouts go on until the
// sale log can take no more. Every record then stays whole: the log holds
// complete entries only, and the receipt and the stock file each hold their
// old or their new bytes. Mounting needs root; elsewhere the test is skipped.
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace text = pos::text;
using e2e::Clock;
using e2e::kReceipt;
using e2e::kSaleLog;
using e2e::kStockFile;
using e2e::Line;

// A tmpfs of `size` (mount's notation, e.g. "1m") on a fresh temporary folder,
// unmounted and removed again when it goes, however the test ends.
class SmallDisk {
public:
    explicit SmallDisk(const std::string& size) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pos-disk-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            error_ = std::string("mkdtemp: ") + std::strerror(errno);
            return;
        }
        path_ = pattern;
        if (::mount("tmpfs", path_.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0) {
            error_ = std::string("mount: ") + std::strerror(errno);
            return;
        }
        mounted_ = true;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
        if (!path_.empty()) ::rmdir(path_.c_str());
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::string error_;
    bool mounted_ = false;
};

// Points TMPDIR, where the harness makes its shop folders, at `folder` while
// it lives; the programs then run with the test's own TMPDIR again.
class TemporaryFoldersIn {
public:
    explicit TemporaryFoldersIn(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR")) saved_ = old;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFoldersIn() {
        if (saved_) {
            ::setenv("TMPDIR", saved_->c_str(), 1);
        } else {
            ::unsetenv("TMPDIR");
        }
    }
    TemporaryFoldersIn(const TemporaryFoldersIn&) = delete;
    TemporaryFoldersIn& operator=(const TemporaryFoldersIn&) = delete;

private:
    std::optional<std::string> saved_;
};

// Fills the disk at `disk` with one file until only `blocks` free blocks are
// left; false when that cannot be done.
bool fillLeaving(const std::string& disk, const std::string& filler, uint64_t blocks) {
    struct statvfs info {};
    if (::statvfs(disk.c_str(), &info) != 0) return false;
    const uint64_t free = uint64_t{info.f_bavail} * info.f_bsize;
    const uint64_t keep = blocks * info.f_bsize;
    if (free <= keep) return false;
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string chunk(65536, 'f');
    uint64_t left = free - keep;
    bool ok = true;
    while (ok && left > 0) {
        const std::size_t n = left < chunk.size() ? static_cast<std::size_t>(left) : chunk.size();
        const ssize_t w = ::write(fd, chunk.data(), n);
        ok = w > 0;
        if (ok) left -= static_cast<uint64_t>(w);
    }
    return ::close(fd) == 0 && ok;
}

constexpr int32_t kPlenty = 1'000'000;
constexpr int kMaxCheckouts = 2000;
// The run goes on past the log's first failed append, to this many.
constexpr int kFailedAppends = 4;

std::string stockWith(int32_t fruit) {
    return e2e::stockFile({{"fruit", 100, "001", fruit}, {"beer", 150, "010", kPlenty}});
}

// Checkout k sells 1, 2 or 3 fruit, so neighbouring records differ.
int32_t quantityOf(int k) { return k % 3 + 1; }

struct Records {
    std::string log, receipt, stock;
};

Records recordsOf(const e2e::Shop& shop) { return {shop.read(kSaleLog), shop.read(kReceipt), shop.read(kStockFile)}; }

TEST(FullDisk, CheckoutsUntilTheSaleLogIsFullLeaveEveryRecordWhole) {
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root: the real full-disk run is skipped";
    SmallDisk disk("1m");
    if (!disk.mounted()) {
        GTEST_SKIP() << "cannot mount a small tmpfs (" << disk.error() << "): the real full-disk run is skipped";
    }
    // Declared after the disk: removed before it is unmounted.
    std::optional<e2e::Shop> made;
    {
        const TemporaryFoldersIn onTheDisk(disk.path());
        made.emplace();
    }
    const e2e::Shop& shop = *made;
    ASSERT_TRUE(shop.root().starts_with(disk.path() + "/"));
    shop.write(e2e::kTimeFile, "T");
    int32_t fruit = kPlenty;
    shop.write(kStockFile, stockWith(fruit));

    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(Clock::frozen));
    s.send("1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    // Sells the fruit of checkout k, paid exactly, and comes back to the menu.
    const auto checkout = [&](int k) {
        const int32_t q = quantityOf(k);
        std::string input;
        for (int32_t i = 0; i < q; ++i) input += "1\n001\n";
        s.send(input + "3\n" + std::to_string(100 * q) + "\n1\n");
        fruit -= q;
        return s.expect(text::backPrompt) && s.expect(text::menuLine);
    };
    const auto lines = [](int k) { return std::vector<Line>{{"fruit", 100, quantityOf(k)}}; };

    ASSERT_TRUE(checkout(0));
    ASSERT_EQ(recordsOf(shop).log, e2e::saleLogEntry(lines(0), "27", "00", "10"));
    const std::string filler = disk.path() + "/filler";
    ASSERT_TRUE(fillLeaving(disk.path(), filler, 2)) << "cannot fill the disk";

    int failedAppends = 0;
    int keptReceipts = 0;
    int keptStockFiles = 0;
    int k = 1;
    for (; k < kMaxCheckouts && failedAppends < kFailedAppends; ++k) {
        const Records before = recordsOf(shop);
        ASSERT_TRUE(checkout(k)) << "checkout " << k;
        const Records after = recordsOf(shop);
        const std::string entry = e2e::saleLogEntry(lines(k), "27", "00", "10");
        const bool appended = after.log == before.log + entry;
        ASSERT_TRUE(appended || after.log == before.log)
            << "checkout " << k << ": the log went from " << before.log.size() << " to " << after.log.size()
            << " bytes, its entry has " << entry.size();
        if (!appended) ++failedAppends;
        EXPECT_TRUE(after.receipt == before.receipt || after.receipt == e2e::receiptFile(lines(k), "27", "00", "10"))
            << "checkout " << k << ": the receipt holds " << after.receipt.size() << " bytes, neither old nor new";
        EXPECT_TRUE(after.stock == before.stock || after.stock == stockWith(fruit))
            << "checkout " << k << ": the stock file holds " << after.stock;
        keptReceipts += after.receipt == before.receipt ? 1 : 0;
        keptStockFiles += after.stock == before.stock ? 1 : 0;
        if (testing::Test::HasFailure()) break;
    }
    // How the full disk came out, for a look (where it bites depends on the
    // file system's block accounting, so it is not asserted).
    std::cout << "[ full disk] " << k - 1 << " checkouts on the full disk: sale-log appends refused " << failedAppends
              << ", receipts kept " << keptReceipts << ", stock files kept " << keptStockFiles << "\n";
    ASSERT_GT(failedAppends, 0) << "the sale log never ran out of room in " << k << " checkouts";
    for (const char* folder : e2e::kShopFolders) {
        for (const std::string& name : shop.list(folder)) EXPECT_NE(name[0], '.') << folder << "/" << name;
    }
    EXPECT_FALSE(shop.exists(pos::kIntentPath));

    // Room again: the next entry follows the last whole one directly.
    ASSERT_EQ(::unlink(filler.c_str()), 0);
    const Records before = recordsOf(shop);
    ASSERT_TRUE(checkout(k));
    EXPECT_EQ(shop.read(kSaleLog), before.log + e2e::saleLogEntry(lines(k), "27", "00", "10"));
    EXPECT_EQ(shop.read(kReceipt), e2e::receiptFile(lines(k), "27", "00", "10"));
    EXPECT_EQ(shop.read(kStockFile), stockWith(fruit));
    EXPECT_EQ(s.finish().exitCode, 0);
}

}  // namespace
