// A file the user names for a program's output (a report page, an items
// CSV): whether it may be written there, and why a write failed, in the
// words the user reads. fileio's writeOutput writes it.
#pragma once

#include <string>
#include <string_view>

namespace pos {

// Why `output` must not be written for the shop folder `shop`: a refusal to
// show the user, or "" when it may. What the output's links lead to counts,
// the way writeOutput follows them, and the record table (records.h) says
// which paths the shop's records use: a record folder or anything in one,
// the shop folder itself (its lock), the intent and its temporaries.
std::string outputRefusal(const std::string& output, const std::string& shop);

// The system's reason for a failed write of `output` (errno `cause`), with a
// hint where strerror alone would puzzle (a FIFO nothing reads).
std::string outputFailure(int cause, const std::string& output);

// Writes all of `content` to standard output and flushes it; false, with
// "<program>: standard output: <reason>" on standard error, when it cannot.
bool writeStandardOutput(std::string_view content);

}  // namespace pos
