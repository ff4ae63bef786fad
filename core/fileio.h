// Writing record files: whole-file replacement that a crash cannot cut, and
// appends made in one write; and the output files a user names. Every file
// write of the system goes through here, so a test can make writes fail. A
// helper that fails leaves errno as the failing step set it: its clean-up
// does not overwrite it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pos {

// A record file open for reading: a stream over the very descriptor that
// openRecord looked at, so what is read is the regular file it checked.
class RecordFile : public std::istream {
public:
    RecordFile();
    ~RecordFile() override;
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;

    bool is_open() const { return buffer_.fd >= 0; }

private:
    friend bool openRecord(const std::string& path, RecordFile& file);

    // Reads the descriptor through a buffer of its own; a long read goes
    // straight into the caller's memory. A read error ends the file.
    class Buffer : public std::streambuf {
    public:
        int fd = -1;

    protected:
        int_type underflow() override;
        std::streamsize xsgetn(char* into, std::streamsize count) override;

    private:
        std::streamsize readSome(char* into, std::size_t count);
        std::vector<char> bytes_;
    };
    Buffer buffer_;
};

// Opens `path` for reading only when it is a regular file: a folder would
// read as nothing and a FIFO would wait for a writer for ever. The file is
// opened without waiting and looked at through what was opened, so nothing
// can be swapped in between. False when it cannot be opened, errno saying
// why (ENOENT when there is none, EISDIR for a folder, EINVAL for anything
// else that is no regular file).
bool openRecord(const std::string& path, RecordFile& file);

// Replaces the file at `path` with `content`: writes a temporary file in the
// same folder (its name carries the process id), flushes and fsyncs it, and
// renames it over the old file, so the old or the new content survives a
// crash, never a cut file. The temporary is always a new file: a name that
// is taken (by anything, a planted symbolic link too) is left alone and the
// next name tried (temporaryName), and the rename replaces whatever stands
// at `path`, a link included, without following it. Returns false, leaving
// the old file untouched and no temporary behind, when any step fails
// (EEXIST when every name is taken).
bool replaceFile(const std::string& path, std::string_view content);

// Writes `content` to a file the user names for a program's output (a report
// page, say; never a record of the shop), by what stands there:
// - a symbolic link is followed to its target, to which these same rules
//   apply (a link to a name that is not there yet makes that name);
// - a regular file, or a name that is not there yet, is replaced whole, as
//   replaceFile replaces a record: the old or the new content, never a cut
//   one, and never a write through a planted link;
// - a character or block device, a FIFO or a terminal is written in place,
//   and keeps being what it is. A FIFO that nothing reads fails at once
//   (ENXIO) rather than waiting for a reader; a reader that goes away fails
//   the write (EPIPE) without raising SIGPIPE;
// - a folder fails (EISDIR), and so does anything that cannot be opened for
//   writing (a socket: ENXIO).
// Returns false on failure, errno saying why (strerror gives the reason to
// show the user); a regular file is then as it was.
bool writeOutput(const std::string& path, std::string_view content);

// The file writeOutput(path) replaces when it is a regular file or none yet:
// `path` with every symbolic link followed, the last one too (a link to a
// name that is not there yet gives that name), as an absolute path when its
// folder exists. A caller that must not write somewhere checks this path.
std::string outputTarget(const std::string& path);
// What an append writes before its content when the file's last line has
// no line end (an entry cut short, zeros a power cut left): CR LF ends that
// line, so the new content begins on a line of its own, and the zero byte
// before it marks the line as cut, so that no reader takes it for a whole
// record line now that it ends. The bytes already there stay as they are.
inline constexpr std::string_view kCutLineEnd{"\0\r\n", 3};

// Appends `content` to the file at `path` (creating it) in one write, then
// fsyncs it, and its folder too when the file was empty, so that a file this
// append created keeps its name through a power cut. The content begins on
// a line of its own: after kCutLineEnd when the file does not end with a
// "\n". A symbolic link at `path` is not followed (ELOOP). Returns false
// when the file cannot be opened or written; an append
// that could not be written whole is cut off again, so the file keeps the
// length it had and a log only ever holds whole entries.
bool appendFile(const std::string& path, std::string_view content);

// An append target opened before its content is ready, for reports that
// must know first whether their file can be opened. Closed when it goes.
// When it is not open, errno says why (EINVAL for a place that is no
// regular file, a FIFO among them).
class Appender {
public:
    explicit Appender(const std::string& path);
    ~Appender();
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Appends `content` in one write, on a line of its own, and fsyncs (the
    // folder too when the file was empty), as appendFile; false on any
    // failure, after cutting the file back to the length it had.
    bool append(std::string_view content);

private:
    std::string path_;
    int fd_;
    bool readable_ = true;  // opened for reading too, to look at the last byte
};

// The temporary name replaceFile uses for `path` in process `pid`:
// ".NAME.tmp.<pid>" beside it, and when that is taken, the further names
// ".NAME.tmp.<pid>.<attempt>" for attempt 1, 2, ... below kTemporaryNames.
std::string temporaryName(const std::string& path, long pid, int attempt = 0);

// How many names replaceFile tries for one temporary.
inline constexpr int kTemporaryNames = 100;

// A temporary's name read back (a name alone, no folder): the name of the
// file it replaces and the process that made it.
struct TemporaryOf {
    std::string target;
    long pid;
};
// Nullopt for a name that is not of temporaryName's making.
std::optional<TemporaryOf> readTemporaryName(std::string_view name);

// Says whether the temporary `name` in `folder` is one a clean-up may
// remove: a program removes only the temporaries of its own files.
using TemporaryClaim = std::function<bool(const std::string& folder, std::string_view name)>;

// Removes, from each of the given folders, the temporaries of replaceFile's
// naming that `ours` claims and whose process no longer runs (left by a
// crash).
void removeStaleTemporaries(const std::initializer_list<const char*>& folders, const TemporaryClaim& ours);

// Removes every temporary of replaceFile's naming that `ours` claims from
// the given folders, whatever process it names: for a program that holds the
// shop to itself.
void removeAllTemporaries(const std::initializer_list<const char*>& folders, const TemporaryClaim& ours);

// The length of the regular file at `path`: 0 when there is none, nullopt
// when something else (a folder, a FIFO) stands there or it cannot be looked at.
std::optional<int64_t> lengthOf(const std::string& path);

// Makes the log at `path` end with `content` right after its first `length`
// bytes, as an append made at that length wrote it (after kCutLineEnd when
// those bytes do not end with a "\n"): left alone when it already does,
// otherwise cut back to `length` and the bytes appended (created when
// missing), then fsynced, with its folder when they start at the log's first
// byte. A symbolic link at `path` is not followed (ELOOP). False on failure.
bool restoreAppend(const std::string& path, int64_t length, std::string_view content);

// Makes the rename or removal of a name in `folder` durable; false when the
// folder cannot be opened or synced (errno says why). The callers let a
// refused sync pass and go on as if it had worked: some file systems refuse
// to sync a folder at all, and their renames stand all the same (SQLite
// ignores that failure the same way).
bool syncFolder(const std::string& folder);

// Removes the file at `path`; syncFolder makes that durable.
void removeFile(const std::string& path);

// Test seam: when set, a write to a path for which the hook returns true
// fails with ENOSPC before any byte, as a full disk does. Pass nullptr to
// clear. Independent of setWriteLimit: setting or clearing one leaves the
// other as it is, and a faulted path fails whatever its limit. In the test
// builds with crash points (below), POS_WRITE_FAULT=<start of a path> in the
// environment sets it for every path that starts so.
void setWriteFault(std::function<bool(const std::string& path)> hook);

// Test seam: when set, a write to a path for which the hook returns a number
// lets that many bytes through and then fails with ENOSPC, as a full disk
// does. Pass nullptr to clear.
void setWriteLimit(std::function<std::optional<std::size_t>(const std::string& path)> hook);

// Test builds only (POS_CRASH_POINTS): ends the process with _exit, without
// any clean-up, at the n-th durable step of this run when POS_CRASH_AT=n is
// set, so a test can stop an operation right after each step. Elsewhere it
// does nothing. The same builds, with POS_POWERCUT_TRACE naming a file,
// append every durable step of the run to it (a file created, written at an
// offset, cut, renamed, removed, synced; a folder synced), so a test can
// rebuild what a power cut at any instant may leave on disk.
void crashPoint(const char* step);

// The status a crash point ends the process with.
inline constexpr int kCrashPointStatus = 86;

}  // namespace pos
