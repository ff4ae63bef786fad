#include "intent.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <iostream>
#include <iterator>

#include "console.h"
#include "fileio.h"
#include "records.h"

namespace pos {
namespace {

constexpr std::string_view kHeader = "posterm intent 1\n";
constexpr std::string_view kEnd = "end\n";

// The intent as the lines that leave it alone name it: it may hold any of the
// three operations.
std::string intentNamed() {
    return std::string("the record of an interrupted sale, refund or settlement (") + kIntentPath + ")";
}

bool isRecordPath(std::string_view path) {
    const std::size_t slash = path.find('/');
    if (slash == std::string_view::npos) return false;
    const std::string_view folder = path.substr(0, slash);
    const std::string_view name = path.substr(slash + 1);
    // Only the folders of the kinds an operation writes: an intent naming
    // anything else was not written by this program and is never acted on.
    // The name may be any a refund makes of a receipt's own tokens.
    const bool written = std::any_of(kRecordKinds.begin(), kRecordKinds.end(), [folder](const RecordKind* kind) {
        return kind->writer == RecordWriter::operation && folder == kind->folder;
    });
    if (!written || name.empty() || name[0] == '.') return false;
    for (char c : name) {
        if (c == '/' || c == '\n' || c == '\0') return false;
    }
    return true;
}

// Reads a decimal number and the byte after it, which must be `end`.
bool readNumber(std::string_view& in, int64_t& value, char end) {
    const char* first = in.data();
    const char* last = in.data() + in.size();
    const auto [next, error] = std::from_chars(first, last, value);
    if (error != std::errc() || next == first || next == last || *next != end || value < 0) return false;
    in.remove_prefix(static_cast<std::size_t>(next - first) + 1);
    return true;
}

bool readBytes(std::string_view& in, int64_t count, std::string& into) {
    if (static_cast<uint64_t>(count) > in.size()) return false;
    into.assign(in.substr(0, static_cast<std::size_t>(count)));
    in.remove_prefix(static_cast<std::size_t>(count));
    return true;
}

bool skip(std::string_view& in, std::string_view expected) {
    if (!in.starts_with(expected)) return false;
    in.remove_prefix(expected.size());
    return true;
}

void report(std::string_view program, std::string_view message) {
    std::cerr << program << ": " << message << "\n";
    std::cerr.flush();
}

constexpr std::string_view kKindWord = "operation ";

constexpr std::string_view kindName(OperationKind kind) {
    switch (kind) {
        case OperationKind::refund: return "refund";
        case OperationKind::settlement: return "settlement";
        case OperationKind::sale: break;
    }
    return "sale";
}

bool readKind(std::string_view& in, std::optional<OperationKind>& kind) {
    if (!skip(in, kKindWord)) return true;  // an intent of the previous version
    for (OperationKind k : {OperationKind::sale, OperationKind::refund, OperationKind::settlement}) {
        if (skip(in, std::string(kindName(k)) + "\n")) {
            kind = k;
            return true;
        }
    }
    return false;
}

// Removes the intent once its operation is on disk. A refused folder sync is
// let pass (see syncFolder): the intent would only be completed once more.
void removeIntent() {
    removeFile(kIntentPath);
    crashPoint("intent removed");
    syncFolder(kIntentRecord.folder);
}

// "posterm intent 1\n", then "operation " + its kind + "\n" (which an intent
// of the previous version lacks), then per write "R <path length> <byte count>\n" or
// "A <log length> <path length> <byte count>\n" followed by the path, a line
// end, the bytes and a line end; then "end\n". Built for the writes
// `writes` visits, each once, in order, straight from where they lie, since
// a settlement's report can be megabytes and is in memory once already.
template <class Visit>
std::string contentOf(Visit writes, std::optional<OperationKind> kind) {
    std::size_t size = kHeader.size() + kEnd.size() + 32;
    writes([&size](const IntentWrite& w) { size += w.path.size() + w.bytes.size() + 64; });
    std::string content;
    content.reserve(size);
    content += kHeader;
    if (kind) {
        content += kKindWord;
        content += kindName(*kind);
        content += '\n';
    }
    writes([&content](const IntentWrite& w) {
        if (w.logLength < 0) {
            content += "R ";
        } else {
            content += "A " + std::to_string(w.logLength) + " ";
        }
        content += std::to_string(w.path.size()) + " " + std::to_string(w.bytes.size()) + "\n";
        content += w.path;
        content += '\n';
        content += w.bytes;
        content += '\n';
    });
    content += kEnd;
    return content;
}

}  // namespace

std::string intentContent(const std::vector<IntentWrite>& writes, std::optional<OperationKind> kind) {
    return contentOf(
        [&writes](auto&& each) {
            for (const IntentWrite& w : writes) each(w);
        },
        kind);
}

std::optional<IntentRecord> parseIntentRecord(std::string_view in) {
    IntentRecord intent;
    if (!skip(in, kHeader) || !readKind(in, intent.kind)) return std::nullopt;
    std::vector<IntentWrite>& writes = intent.writes;
    while (!skip(in, kEnd)) {
        IntentWrite w;
        int64_t pathSize = 0;
        int64_t byteCount = 0;
        if (skip(in, "A ")) {
            if (!readNumber(in, w.logLength, ' ')) return std::nullopt;
        } else if (!skip(in, "R ")) {
            return std::nullopt;
        }
        if (!readNumber(in, pathSize, ' ') || !readNumber(in, byteCount, '\n')) return std::nullopt;
        if (!readBytes(in, pathSize, w.path) || !skip(in, "\n")) return std::nullopt;
        if (!readBytes(in, byteCount, w.bytes) || !skip(in, "\n")) return std::nullopt;
        if (!isRecordPath(w.path)) return std::nullopt;
        writes.push_back(std::move(w));
    }
    if (!in.empty()) return std::nullopt;
    return intent;
}

OperationKind operationOf(const IntentRecord& intent) {
    if (intent.kind) return *intent.kind;
    const std::string refunds = std::string(kRefundFileRecord.folder) + "/";
    const std::string settlements = std::string(kSettlementRecord.folder) + "/";
    for (const IntentWrite& w : intent.writes) {
        if (w.path.starts_with(refunds)) return OperationKind::refund;
        if (w.path.starts_with(settlements)) return OperationKind::settlement;
    }
    return OperationKind::sale;
}

std::optional<std::vector<IntentWrite>> parseIntent(std::string_view content) {
    std::optional<IntentRecord> intent = parseIntentRecord(content);
    if (!intent) return std::nullopt;
    return std::move(intent->writes);
}

Operation::~Operation() { finish(); }

Operation::Write Operation::replace(std::string path, std::string bytes) {
    planned_.push_back({IntentWrite{std::move(path), std::move(bytes), -1}});
    return planned_.size() - 1;
}

Operation::Write Operation::append(std::string path, std::string bytes) {
    planned_.push_back({IntentWrite{std::move(path), std::move(bytes), 0}});
    return planned_.size() - 1;
}

void Operation::drop(Write write) { retarget(write, planned_[write].write.path, false); }

void Operation::begin() {
    begun_ = true;
    for (Planned& p : planned_) {
        // Something other than a regular file in a record's place (a folder)
        // cannot take it: the write is still tried (and reported), but
        // nothing is recorded for it.
        const std::optional<int64_t> length = lengthOf(p.write.path);
        if (p.write.logLength >= 0) p.write.logLength = length.value_or(0);
        p.recorded = p.recorded && length.has_value();
    }
    record();
}

bool Operation::carryOut(Write write) {
    Planned& p = planned_[write];
    p.failure = 0;
    if (!p.made) return false;
    const bool written =
        p.write.logLength < 0 ? replaceFile(p.write.path, p.write.bytes) : appendFile(p.write.path, p.write.bytes);
    // Kept before the intent is rewritten, whose own steps set errno anew.
    if (!written) p.failure = errno;
    if (!written && p.recorded) {
        p.recorded = false;
        record();
    }
    return written;
}

void Operation::retarget(Write write, const std::string& path, bool enabled) {
    Planned& p = planned_[write];
    if (p.write.path == path && p.made == enabled && p.recorded == enabled) return;
    p.write.path = path;
    p.made = enabled;
    p.recorded = enabled;
    if (begun_) record();
}

void Operation::record() {
    const auto recorded = [this](auto&& each) {
        for (const Planned& p : planned_) {
            if (p.recorded) each(p.write);
        }
    };
    const bool any = std::any_of(planned_.begin(), planned_.end(), [](const Planned& p) { return p.recorded; });
    if (any && replaceFile(kIntentPath, contentOf(recorded, kind_))) {
        recorded_ = true;
        return;
    }
    // Nothing left to complete, or the intent could not be rewritten (a full
    // disk): an intent that names a failed write must not stay behind.
    finish();
}

void Operation::finish() {
    if (!recorded_) return;
    recorded_ = false;
    removeIntent();
}

void completeInterruptedOperation(std::string_view program) {
    struct stat info {};
    if (::lstat(kIntentPath, &info) != 0) return;  // nothing was interrupted
    RecordFile file;
    if (!openRecord(kIntentPath, file)) {
        report(program, intentNamed() + " cannot be read (" + reasonOf(errno) + "); left as it is");
        return;
    }
    const std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::optional<IntentRecord> intent = file.bad() ? std::nullopt : parseIntentRecord(content);
    if (!intent) {
        report(program, intentNamed() + " is damaged; left as it is");
        return;
    }
    bool complete = true;
    for (const IntentWrite& w : intent->writes) {
        // What stands in a record's place and is no file (a folder) would have
        // refused the write in the operation too; anything else that fails
        // (a full disk) is tried again at the next start.
        if (!lengthOf(w.path)) continue;
        const bool written =
            w.logLength < 0 ? replaceFile(w.path, w.bytes) : restoreAppend(w.path, w.logLength, w.bytes);
        complete = complete && written;
    }
    const std::string what(kindName(operationOf(*intent)));
    if (!complete) {
        report(program, "could not complete an interrupted " + what + "; it is tried again at the next start");
        return;
    }
    removeIntent();
    report(program, "completed an interrupted " + what);
}

}  // namespace pos
