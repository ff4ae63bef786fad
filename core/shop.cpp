#include "shop.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "fileio.h"
#include "intent.h"
#include "records.h"

namespace pos {

void removeShopTemporaries(Temporaries which) {
    // Only the temporaries of the shop's own records: another program's in
    // the same folders (posreport writing its page there) is still in use.
    const TemporaryClaim ours = [](const std::string& folder, std::string_view name) {
        return isRecordTemporary(folder, name);
    };
    const auto remove = [which, &ours](const char* folder) {
        if (which == Temporaries::all) {
            removeAllTemporaries({folder}, ours);
        } else {
            removeStaleTemporaries({folder}, ours);
        }
    };
    // Each folder that holds a record replaced whole, once: the shop folder
    // among them (the intent's).
    for (std::size_t i = 0; i < kRecordKinds.size(); ++i) {
        const RecordKind& kind = *kRecordKinds[i];
        const bool seen = std::any_of(kRecordKinds.begin(), kRecordKinds.begin() + i, [&kind](const RecordKind* k) {
            return std::string_view(k->folder) == kind.folder && k->write == RecordWrite::replaced;
        });
        if (kind.write == RecordWrite::replaced && !seen) remove(kind.folder);
    }
}

bool takeShop(std::string_view program) {
    // Held open for the rest of the process: closing it would drop the lock.
    // Where the folder cannot be locked at all (a file system without
    // locks), the program runs as it always did.
    static const int folder = ::open(kShopLockPath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 && ::flock(folder, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        std::cerr << program << ": a terminal is already running in this shop folder\n";
        std::cerr.flush();
        return false;
    }
    // Under the lock no other program is writing: every temporary is stale.
    removeShopTemporaries(Temporaries::all);
    completeInterruptedOperation(program);
    return true;
}

bool shopIsHeld() {
    struct stat folder {};
    if (::stat(".", &folder) != 0) return false;
    // A line per lock, "1: FLOCK  ADVISORY  WRITE 4242 00:1a:5678 0 EOF" with
    // the device's major and minor number in hex; a process that waits for a
    // lock has a line of its own, "1: -> FLOCK ...", and holds nothing.
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, pid, file;
        if (!(fields >> number >> kind >> mode >> access >> pid >> file) || kind != "FLOCK") continue;
        unsigned deviceMajor = 0, deviceMinor = 0;
        unsigned long long inode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &deviceMajor, &deviceMinor, &inode) == 3 &&
            deviceMajor == major(folder.st_dev) && deviceMinor == minor(folder.st_dev) && inode == folder.st_ino) {
            return true;
        }
    }
    return false;
}

}  // namespace pos
