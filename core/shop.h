// The shop folder as one program's own: one running program at a time, and
// the start-up that puts its records in order before anything else runs.
#pragma once

#include <string_view>

namespace pos {

// Takes the shop folder (the working folder) for this process: an exclusive
// lock on the folder itself, which the system drops however the process ends.
// Then removes every temporary a stopped program left and completes an
// operation it left halfway. Returns false, having printed
// "<program>: a terminal is already running in this shop folder" on standard
// error and touched nothing, when another program holds the folder.
bool takeShop(std::string_view program);

// Whether some process holds the shop folder (the working folder) as
// takeShop takes it, found without taking the lock, not even for a moment:
// the system's table of locks (/proc/locks) is searched for one on the
// folder's device and inode. False when there is none or it cannot be told.
bool shopIsHeld();

// Which temporaries removeShopTemporaries removes.
enum class Temporaries {
    all,              // this process holds the shop: every temporary is stale
    ofGoneProcesses,  // only those whose process no longer runs
};

// Removes the temporaries of the shop's whole-file record writes from the
// folders of the record kinds replaced whole (records.h), the shop folder
// itself among them: every one when this process holds the
// shop, otherwise only those of processes that are gone (a session run
// in-process, beside whatever else runs). A temporary of any other name
// (another program's output, say) is never touched.
void removeShopTemporaries(Temporaries which);

}  // namespace pos
