#include "shop.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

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
    for (const RecordFolder& folder : kShopFolderTable) {
        if (folder.holdsTemporaries) remove(folder.name);
    }
    remove(kShopRoot);  // the intent record's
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

}  // namespace pos
