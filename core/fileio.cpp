#include "fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pos {
namespace {

#ifdef POS_CRASH_POINTS
// The path `fd` is open on, relative to the working folder when inside it.
std::string pathOf(int fd) {
    char target[4096];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target);
    if (n <= 0) return "?";
    std::string path(target, static_cast<std::size_t>(n));
    char here[4096];
    if (::getcwd(here, sizeof here) != nullptr) {
        const std::string prefix = std::string(here) + "/";
        if (path.starts_with(prefix)) path.erase(0, prefix.size());
    }
    return path;
}

// With POS_POWERCUT_TRACE naming a file, appends one durable step to it:
// "<step>\t<path>\t<number>\t<byte count>\n", the bytes and "\n". A test
// replays the steps to build what a power cut could leave on disk.
void traceStep(const char* step, const std::string& path, int64_t number = 0, std::string_view bytes = {}) {
    static const char* const trace = std::getenv("POS_POWERCUT_TRACE");
    if (trace == nullptr) return;
    std::string record =
        std::string(step) + "\t" + path + "\t" + std::to_string(number) + "\t" + std::to_string(bytes.size()) + "\n";
    record.append(bytes);
    record += '\n';
    const int fd = ::open(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return;
    if (::write(fd, record.data(), record.size()) < 0) {
        // A trace that cannot be written shows as a short one in the test.
    }
    ::close(fd);
}

// The bytes just written through `fd`, at the offset they went to.
void traceWrite(int fd, std::string_view bytes) {
    if (std::getenv("POS_POWERCUT_TRACE") == nullptr) return;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    traceStep("write", pathOf(fd), static_cast<int64_t>(end) - static_cast<int64_t>(bytes.size()), bytes);
}
#else
void traceStep(const char* /*step*/, const std::string& /*path*/, int64_t /*number*/ = 0,
               std::string_view /*bytes*/ = {}) {}
void traceWrite(int /*fd*/, std::string_view /*bytes*/) {}
#endif

std::function<bool(const std::string&)>& writeFault() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

std::function<std::optional<std::size_t>(const std::string&)>& writeLimit() {
    static std::function<std::optional<std::size_t>(const std::string&)> hook;
    return hook;
}

#ifdef POS_CRASH_POINTS
// The test builds' full disk from outside: with POS_WRITE_FAULT naming the
// start of a path, every write to such a path fails with ENOSPC, through the
// write-fault seam, so a test of the real program meets a full disk there.
[[maybe_unused]] const bool kFaultFromEnvironment = [] {
    const char* start = std::getenv("POS_WRITE_FAULT");
    if (start == nullptr || *start == '\0') return false;
    setWriteFault([prefix = std::string(start)](const std::string& path) { return path.starts_with(prefix); });
    return true;
}();
#endif

// A write the test seam does not limit. A plain size rather than an empty
// optional: at -O2 the optional's test and its payload's are merged, and
// valgrind then reports the unset payload on every write.
constexpr std::size_t kNoLimit = SIZE_MAX;

// How many bytes a write to `path` may make before the test seam fails it:
// none for a faulted path, whatever a limit says.
std::size_t limitFor(const std::string& path) {
    if (writeFault() && writeFault()(path)) return 0;
    if (!writeLimit()) return kNoLimit;
    const std::optional<std::size_t> limit = writeLimit()(path);
    return limit.has_value() ? *limit : kNoLimit;
}

// Writes all of `content`, retrying short writes and interrupted calls; a
// limit from the test seam stops it there as a full disk would.
bool writeAll(int fd, std::string_view content, std::size_t limit) {
    const char* p = content.data();
    std::size_t left = content.size();
    if (limit == 0) {  // even an empty write fails on a full disk
        errno = ENOSPC;
        return false;
    }
    while (left > 0) {
        if (limit == 0) {
            errno = ENOSPC;
            return false;
        }
        const std::size_t chunk = left < limit ? left : limit;
        const ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        traceWrite(fd, std::string_view(p, static_cast<std::size_t>(n)));
        p += n;
        left -= static_cast<std::size_t>(n);
        if (limit != kNoLimit) limit -= static_cast<std::size_t>(n);
    }
    return true;
}

// Runs the clean-up after a failed step without losing the step's errno (a
// close or unlink that works may still change it).
template <class CleanUp>
void keepingErrno(CleanUp cleanUp) {
    const int saved = errno;
    cleanUp();
    errno = saved;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

constexpr std::string_view kTempMark = ".tmp.";

// The number that `digits` spells (1 to 9 digits, not 0), or 0.
long numberOf(std::string_view digits) {
    if (digits.empty() || digits.size() > 9) return 0;
    long n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        n = n * 10 + (c - '0');
    }
    return n;
}

bool processRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

// Removes the temporaries in `folders` that `ours` claims and for which
// `stale` holds of their pid.
template <class Stale>
void removeTemporaries(const std::initializer_list<const char*>& folders, const TemporaryClaim& ours, Stale stale) {
    for (const char* folder : folders) {
        DIR* dir = ::opendir(folder);
        if (dir == nullptr) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const std::optional<TemporaryOf> temporary = readTemporaryName(entry->d_name);
            if (!temporary || !stale(temporary->pid) || !ours(folder, entry->d_name)) continue;
            const std::string path = std::string(folder) + "/" + entry->d_name;
            if (::unlink(path.c_str()) == 0) traceStep("unlink", path);
        }
        ::closedir(dir);
    }
}

// How many symbolic links outputTarget follows, as the system does (ELOOP).
constexpr int kMaxLinks = 40;

// The target of the symbolic link at `path`, or "" when it is none.
std::string linkTarget(const std::string& path) {
    std::string target(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < target.size()) {
            target.resize(static_cast<std::size_t>(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The canonical form of `path` (every link followed), or "" when some part
// of it is not there.
std::string realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return std::string();
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// While it lives, SIGPIPE is blocked in this thread, and one that a write
// raised meanwhile is taken off again before the old mask comes back: a
// reader that went away shows as EPIPE alone.
class SigpipeHeld {
public:
    SigpipeHeld() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe_, &old_);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
    }
    ~SigpipeHeld() {
        keepingErrno([this] {
            sigset_t pending;
            if (!wasPending_ && sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1) {
                const timespec now{};
                ::sigtimedwait(&pipe_, nullptr, &now);
            }
            ::pthread_sigmask(SIG_SETMASK, &old_, nullptr);
        });
    }
    SigpipeHeld(const SigpipeHeld&) = delete;
    SigpipeHeld& operator=(const SigpipeHeld&) = delete;

private:
    sigset_t pipe_;
    sigset_t old_;
    bool wasPending_ = false;
};

// Writes `content` into the device, FIFO or terminal at `path` where it
// stands. Opened without waiting (a FIFO nothing reads: ENXIO at once), then
// written blocking, as its reader takes it. What turns out to be a regular
// file after all (put there since it was looked at) is replaced whole.
bool writeInPlace(const std::string& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || S_ISREG(info.st_mode) || S_ISDIR(info.st_mode)) {
        const bool regular = S_ISREG(info.st_mode);
        keepingErrno([fd] { ::close(fd); });
        if (regular) return replaceFile(outputTarget(path), content);
        if (S_ISDIR(info.st_mode)) errno = EISDIR;
        return false;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    bool ok = flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
    if (ok) {
        const SigpipeHeld held;
        ok = writeAll(fd, content, limitFor(path));
    }
    if (ok) {
        ok = ::close(fd) == 0;
    } else {
        keepingErrno([fd] { ::close(fd); });
    }
    return ok;
}

}  // namespace

#ifdef POS_CRASH_POINTS
void crashPoint(const char* step) {
    static const long at = [] {
        const char* text = std::getenv("POS_CRASH_AT");
        return text == nullptr ? 0L : std::strtol(text, nullptr, 10);
    }();
    static long reached = 0;
    ++reached;
    if (std::getenv("POS_CRASH_TRACE") != nullptr) {
        std::fprintf(stderr, "crash point %ld: %s\n", reached, step);
    }
    if (reached == at) ::_exit(kCrashPointStatus);
}
#else
void crashPoint(const char* /*step*/) {}
#endif

void removeFile(const std::string& path) {
    if (::unlink(path.c_str()) == 0) traceStep("unlink", path);
}

bool syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    if (synced) traceStep("fsyncdir", folder);
    keepingErrno([fd] { ::close(fd); });
    crashPoint("folder synced");
    return synced;
}

std::string temporaryName(const std::string& path, long pid, int attempt) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name = folder + "." + base + std::string(kTempMark) + std::to_string(pid);
    if (attempt > 0) name += "." + std::to_string(attempt);
    return name;
}

std::optional<TemporaryOf> readTemporaryName(std::string_view name) {
    if (name.size() < 2 || name[0] != '.') return std::nullopt;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos || mark < 2) return std::nullopt;
    std::string_view numbers = name.substr(mark + kTempMark.size());
    const std::size_t dot = numbers.find('.');
    if (dot != std::string_view::npos) {
        const long attempt = numberOf(numbers.substr(dot + 1));
        if (attempt <= 0 || attempt >= kTemporaryNames || numbers.substr(dot + 1) != std::to_string(attempt)) {
            return std::nullopt;
        }
        numbers = numbers.substr(0, dot);
    }
    const long pid = numberOf(numbers);
    if (pid == 0) return std::nullopt;
    return TemporaryOf{std::string(name.substr(1, mark - 1)), pid};
}

bool replaceFile(const std::string& path, std::string_view content) {
    // A new file, never one that is there: what stands at a taken name (a
    // link planted to make this write go elsewhere, say) stays as it is.
    std::string temp;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kTemporaryNames; ++attempt) {
        temp = temporaryName(path, static_cast<long>(::getpid()), attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    traceStep("create", temp);
    traceStep("truncate", temp, 0);
    bool ok = writeAll(fd, content, limitFor(path));
    if (ok) crashPoint("temporary written");
    ok = ok && ::fsync(fd) == 0;
    if (ok) traceStep("fsync", temp);
    if (ok) crashPoint("temporary synced");
    if (ok) {
        ok = ::close(fd) == 0;
    } else {
        keepingErrno([fd] { ::close(fd); });
    }
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        keepingErrno([&temp] { removeFile(temp); });
        return false;
    }
    traceStep("rename", temp, 0, path);
    crashPoint("renamed");
    // The rename stands whether or not the folder sync works (see
    // syncFolder), so a refused sync does not fail the write.
    syncFolder(folderOf(path));
    return true;
}

RecordFile::RecordFile() : std::istream(nullptr) { rdbuf(&buffer_); }

RecordFile::~RecordFile() {
    if (buffer_.fd >= 0) ::close(buffer_.fd);
}

std::streamsize RecordFile::Buffer::readSome(char* into, std::size_t count) {
    for (;;) {
        const ssize_t n = ::read(fd, into, count);
        if (n >= 0) return static_cast<std::streamsize>(n);
        if (errno != EINTR) return 0;
    }
}

RecordFile::Buffer::int_type RecordFile::Buffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (fd < 0) return traits_type::eof();
    if (bytes_.empty()) bytes_.resize(64 * 1024);
    const std::streamsize n = readSome(bytes_.data(), bytes_.size());
    setg(bytes_.data(), bytes_.data(), bytes_.data() + n);
    return n > 0 ? traits_type::to_int_type(*gptr()) : traits_type::eof();
}

std::streamsize RecordFile::Buffer::xsgetn(char* into, std::streamsize count) {
    std::streamsize done = 0;
    while (done < count) {
        const std::streamsize buffered = egptr() - gptr();
        if (buffered > 0) {
            const std::streamsize take = std::min(buffered, count - done);
            std::memcpy(into + done, gptr(), static_cast<std::size_t>(take));
            gbump(static_cast<int>(take));
            done += take;
            continue;
        }
        if (fd < 0) break;
        const std::streamsize n = readSome(into + done, static_cast<std::size_t>(count - done));
        if (n == 0) break;
        done += n;
    }
    return done;
}

// Only a regular file is a record: a folder reads as nothing, and a FIFO
// would block a plain open until some writer came, hence O_NONBLOCK (which a
// regular file ignores).
bool openRecord(const std::string& path, RecordFile& file) {
    errno = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    const bool regular = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (!regular) {
        if (errno == 0) errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        keepingErrno([fd] { ::close(fd); });
        return false;
    }
    if (file.buffer_.fd >= 0) ::close(file.buffer_.fd);
    file.buffer_.fd = fd;
    file.clear();
    return true;
}

namespace {

// Whether an append at `length` bytes into the file open as `fd` must end its
// last line first: the byte before is no "\n". False, with errno set, when
// that byte cannot be read.
bool endsInsideALine(int fd, off_t length, bool& inside) {
    inside = false;
    if (length <= 0) return true;
    char last = '\n';
    for (;;) {
        const ssize_t n = ::pread(fd, &last, 1, length - 1);
        if (n == 1) break;
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = EIO;
        return false;
    }
    inside = last != '\n';
    return true;
}

}  // namespace

Appender::Appender(const std::string& path)
    // A log is never written through a symbolic link at its name (ELOOP):
    // whoever planted it would choose what a terminal run as root appends to.
    : path_(path), fd_(::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666)) {
    if (fd_ < 0 && errno == EACCES) {
        // A log this user may write but not read: appended as it is.
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
        readable_ = false;
    }
    // A FIFO that no one reads refuses the open with ENXIO: like any other
    // place that is no regular file, it says EINVAL (as openRecord does).
    if (fd_ < 0 && errno == ENXIO) errno = EINVAL;
    if (fd_ < 0) return;
    struct stat info {};
    const bool looked = ::fstat(fd_, &info) == 0;
    if (!looked || !S_ISREG(info.st_mode)) {
        const int why = looked ? EINVAL : errno;
        ::close(fd_);
        fd_ = -1;
        errno = why;
        return;
    }
    traceStep("create", path_);
}

Appender::~Appender() {
    if (fd_ >= 0) ::close(fd_);
}

bool Appender::append(std::string_view content) {
    if (fd_ < 0) return false;
    struct stat info {};
    if (::fstat(fd_, &info) != 0) return false;
    bool inside = false;
    if (readable_ && !endsInsideALine(fd_, info.st_size, inside)) return false;
    std::string joined;
    if (inside) {
        joined.reserve(kCutLineEnd.size() + content.size());
        joined.append(kCutLineEnd).append(content);
        content = joined;
    }
    if (writeAll(fd_, content, limitFor(path_))) {
        crashPoint("appended");
        if (::fsync(fd_) == 0) {
            traceStep("fsync", path_);
            crashPoint("append synced");
            // An empty log may be one this run created, whose name no
            // folder sync has made durable yet: without it a power cut
            // could keep the entry's data and lose the file. A refused
            // folder sync does not undo the entry (see syncFolder).
            if (info.st_size == 0) syncFolder(folderOf(path_));
            return true;
        }
    }
    // A cut entry would glue the next one to it: take it off again.
    keepingErrno([this, &info] {
        if (::ftruncate(fd_, info.st_size) == 0) {
            traceStep("truncate", path_, info.st_size);
            if (::fsync(fd_) == 0) traceStep("fsync", path_);
        }
    });
    return false;
}

bool appendFile(const std::string& path, std::string_view content) {
    Appender file(path);
    return file.append(content);
}

void removeStaleTemporaries(const std::initializer_list<const char*>& folders, const TemporaryClaim& ours) {
    removeTemporaries(folders, ours,
                      [](long pid) { return pid != static_cast<long>(::getpid()) && !processRuns(pid); });
}

void removeAllTemporaries(const std::initializer_list<const char*>& folders, const TemporaryClaim& ours) {
    removeTemporaries(folders, ours, [](long) { return true; });
}

std::string outputTarget(const std::string& path) {
    if (std::string real = realPath(path); !real.empty()) return real;
    // Something along the way is not there: follow the links as far as
    // they go, then make the folder of the name they end at absolute.
    std::string at = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        const std::string target = linkTarget(at);
        if (target.empty()) break;
        at = target.starts_with('/') ? target : folderOf(at) + "/" + target;
    }
    const std::size_t slash = at.rfind('/');
    const std::string base = slash == std::string::npos ? at : at.substr(slash + 1);
    const std::string folder = realPath(folderOf(at));
    if (folder.empty()) return at;
    return (folder == "/" ? "" : folder) + "/" + base;
}

bool writeOutput(const std::string& path, std::string_view content) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Not there yet (or a link to a name that is not there yet).
        if (errno != ENOENT) return false;
        return replaceFile(outputTarget(path), content);
    }
    if (S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    if (S_ISREG(info.st_mode)) return replaceFile(outputTarget(path), content);
    // The system follows the links here: a link such as /dev/stdout names
    // what it stands for only to the system.
    return writeInPlace(path, content);
}

std::optional<int64_t> lengthOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return 0;
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) return std::nullopt;
    return static_cast<int64_t>(info.st_size);
}

bool restoreAppend(const std::string& path, int64_t length, std::string_view content) {
    // Never through a link at the log's name, as Appender.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0666);
    if (fd < 0) return false;
    traceStep("create", path);
    struct stat info {};
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok) {
        // A log shorter than recorded lost its tail some other way: the
        // entry then goes at its end, never after a hole.
        const off_t at = info.st_size < length ? info.st_size : static_cast<off_t>(length);
        // As the append wrote it: on a line of its own.
        bool inside = false;
        ok = endsInsideALine(fd, at, inside);
        std::string bytes;
        if (inside) bytes.append(kCutLineEnd);
        bytes.append(content);
        bool standing = ok && info.st_size == at + static_cast<off_t>(bytes.size());
        std::string tail(standing ? bytes.size() : 0, '\0');
        if (standing && !tail.empty()) {
            standing = ::pread(fd, tail.data(), tail.size(), at) == static_cast<ssize_t>(tail.size()) && tail == bytes;
        }
        if (ok && !standing) {
            ok = ::ftruncate(fd, at) == 0;
            if (ok) traceStep("truncate", path, at);
            ok = ok && ::lseek(fd, at, SEEK_SET) == at && writeAll(fd, bytes, limitFor(path));
            if (ok) crashPoint("log restored");
            if (!ok) {
                keepingErrno([fd, at, &path] {
                    if (::ftruncate(fd, at) == 0) traceStep("truncate", path, at);
                });
            }
        }
        ok = ok && ::fsync(fd) == 0;
        if (ok) traceStep("fsync", path);
        // The log may have been re-created here: its name must be durable
        // before the intent that would restore it again goes. A refused
        // folder sync is let pass, as everywhere (see syncFolder).
        if (ok && at == 0) syncFolder(folderOf(path));
    }
    if (ok) {
        ok = ::close(fd) == 0;
    } else {
        keepingErrno([fd] { ::close(fd); });
    }
    return ok;
}

void setWriteFault(std::function<bool(const std::string& path)> hook) { writeFault() = std::move(hook); }

void setWriteLimit(std::function<std::optional<std::size_t>(const std::string& path)> hook) {
    writeLimit() = std::move(hook);
}

}  // namespace pos
