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

}  // namespace pos
