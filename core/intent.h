// All-or-nothing record operations: a checkout's receipt, sale-log entry and
// stock file, a refund's refund file, refund-log block and stock file, a
// settlement's report.
//
// Before its first record file, an operation writes what it is about to write
// into one hidden file of the shop folder, the intent record, and syncs it.
// Once that is on disk the operation counts as made: if the process dies
// halfway, the next start of a program in the shop folder writes the rest from
// the intent (completeInterruptedOperation). The intent goes once the last
// record is written. A kill before the intent is on disk leaves no trace.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "records.h"  // kIntentPath

namespace pos {

// One record write of an operation.
struct IntentWrite {
    std::string path;
    std::string bytes;
    // An append: the log's length before it. A whole-file replacement: -1.
    int64_t logLength = -1;
    bool operator==(const IntentWrite&) const = default;
};

// What an operation is, as its intent records it and a completion names it.
enum class OperationKind { sale, refund, settlement };

// An intent record read back. An intent written before the record named its
// operation has no kind; its writes still say what it was.
struct IntentRecord {
    std::optional<OperationKind> kind;
    std::vector<IntentWrite> writes;
    bool operator==(const IntentRecord&) const = default;
};

// The intent record's bytes for these writes (of an operation of `kind`, when
// given), and the record or its writes read back from such bytes (nullopt for
// anything this program did not write).
std::string intentContent(const std::vector<IntentWrite>& writes, std::optional<OperationKind> kind = std::nullopt);
std::optional<IntentRecord> parseIntentRecord(std::string_view content);
std::optional<std::vector<IntentWrite>> parseIntent(std::string_view content);

// What an intent's operation is: the kind it records, or, in an intent that
// records none, what its writes' folders say.
OperationKind operationOf(const IntentRecord& intent);

// An operation under way. Plan its writes, begin() it, then carry the writes
// out in order; the intent goes when the operation does. Writes the intent
// never learns of (dropped, failed) are never made by a completion.
class Operation {
public:
    using Write = std::size_t;

    explicit Operation(OperationKind kind) : kind_(kind) {}
    ~Operation();
    Operation(const Operation&) = delete;
    Operation& operator=(const Operation&) = delete;

    // Plans the replacement of the whole file at `path` / an append to the
    // log at `path`.
    Write replace(std::string path, std::string bytes);
    Write append(std::string path, std::string bytes);

    // Takes a planned write out: it is not recorded and carryOut skips it.
    void drop(Write write);

    // Writes and syncs the intent. When it cannot be written (a full disk),
    // the operation goes on without one.
    void begin();

    // Makes the write: true once it is on disk. A write that fails (or was
    // dropped) leaves its file as it was, and the intent forgets it.
    bool carryOut(Write write);

    // The path a write goes to, and why its carryOut last failed: the errno
    // of the failing step, or 0 when it was dropped (or has not failed).
    const std::string& pathOf(Write write) const { return planned_[write].write.path; }
    int failureOf(Write write) const { return planned_[write].failure; }

    // Moves a replacement not yet made to `path` (kept when `enabled`, else
    // dropped), rewriting the intent when that changes anything.
    void retarget(Write write, const std::string& path, bool enabled);

private:
    struct Planned {
        IntentWrite write;
        bool made = true;      // carryOut makes it
        bool recorded = true;  // the intent names it
        int failure = 0;       // errno of its last failed carryOut
    };
    void record();
    void finish();

    OperationKind kind_;
    std::vector<Planned> planned_;
    bool begun_ = false;
    bool recorded_ = false;  // an intent of this operation is on disk
};

// Completes the operation an intent record left in the shop folder (a
// program was stopped halfway): each log is cut back to its recorded length
// and given its entry, each whole file written again, then the intent goes.
// Prints one line on standard error, prefixed with `program`, when it had
// anything to do; nothing on standard output. A completion that fails keeps
// the intent for the next start.
void completeInterruptedOperation(std::string_view program);

}  // namespace pos
