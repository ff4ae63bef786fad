#include "harness.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <semaphore.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <utility>

#include <gtest/gtest.h>

#include "datestamp.h"
#include "shop_folders.h"
#include "texts.h"

extern char** environ;

namespace e2e {
namespace {

namespace fs = std::filesystem;
using Ms = std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// How long one poll of the program waits when nothing happens: short, so a
// file condition is seen soon after the program makes it true.
constexpr Ms kSlice{20};

std::string tail(std::string_view text, std::size_t n = 2000) {
    return std::string(text.size() > n ? text.substr(text.size() - n) : text);
}

// libfaketime's preload library, or "" when it is not installed. The library
// is preloaded directly rather than through the `faketime` wrapper: the
// wrapper keeps a named semaphore per process id, and one left behind by a
// killed run makes a later wrapper of the same id fail ("sem_open: File exists").
const std::string& libFaketime() {
    static const std::string path = [] {
        if (const char* given = std::getenv("E2E_LIBFAKETIME"); given != nullptr && *given != '\0') {
            return std::string(given);
        }
        for (const char* folder :
             {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib"}) {
            const std::string candidate = std::string(folder) + "/faketime/libfaketime.so.1";
            if (::access(candidate.c_str(), R_OK) == 0) return candidate;
        }
        return std::string();
    }();
    return path;
}

const char* fakeClockSetting(Clock clock) {
    switch (clock) {
        case Clock::frozen: return "2020-01-01 00:00:30";
        case Clock::fast: return "+0 x40";
        case Clock::real: break;
    }
    return nullptr;
}

// The environment of a run: ours, with the fake `clear` first on PATH and
// the shop's clear gate named for it, the fake clock preloaded when one is
// asked for, and the sanitizer set up to live with that preload: it must not
// insist on coming first in the link order, and (with a static runtime,
// -static-libasan) it must not read the clock from inside its allocator
// (releasing memory to the system does), since the preload's clock then
// starts up, allocates, and waits for the allocator's own lock.
std::vector<std::string> childEnvironment(const std::string& bin, const std::string& gate, const RunOptions& options) {
    std::vector<std::string> env{std::string(kClearGateVariable) + "=" + gate};
    std::string path = bin;
    std::string asan = "verify_asan_link_order=0:allocator_release_to_os_interval_ms=-1";
    std::string preload;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.starts_with("PATH=")) {
            path += ":" + std::string(entry.substr(5));
        } else if (entry.starts_with("ASAN_OPTIONS=")) {
            asan += ":" + std::string(entry.substr(13));
        } else if (entry.starts_with("LD_PRELOAD=")) {
            preload = std::string(entry.substr(11));
        } else if (!entry.starts_with("FAKETIME") && !entry.starts_with(kClearGateVariable)) {
            env.emplace_back(entry);
        }
    }
    env.push_back("PATH=" + path);
    env.push_back("ASAN_OPTIONS=" + asan);
    const char* setting = options.fakeTime.empty() ? fakeClockSetting(options.clock) : options.fakeTime.c_str();
    if (setting != nullptr || !options.fakeTimeFile.empty()) {
        if (libFaketime().empty()) ADD_FAILURE() << "libfaketime is not installed (Debian package faketime)";
        preload = preload.empty() ? libFaketime() : libFaketime() + ":" + preload;
        if (options.fakeTimeFile.empty()) {
            env.push_back(std::string("FAKETIME=") + setting);
        } else {
            // FAKETIME itself would win over the file.
            env.push_back("FAKETIME_TIMESTAMP_FILE=" + options.fakeTimeFile);
            env.push_back("FAKETIME_NO_CACHE=1");
        }
    }
    if (!preload.empty()) env.push_back("LD_PRELOAD=" + preload);
    for (const std::string& own : options.env) {
        const std::string name = own.substr(0, own.find('=') + 1);
        std::erase_if(env, [&name](const std::string& e) { return e.starts_with(name); });
        env.push_back(own);
    }
    return env;
}

// A pseudo-terminal for a program's standard input and output: in[0] and
// out[1] are its slave side (one descriptor), in[1] and out[0] its master side
// (two); `slavePath` is the slave's path. Echo and output processing are off,
// line editing and the signal characters on (see Console).
bool openTerminal(int in[2], int out[2], std::string& slavePath) {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) return false;
    char name[128];
    if (::grantpt(master) != 0 || ::unlockpt(master) != 0 || ::ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    const int second = ::fcntl(master, F_DUPFD_CLOEXEC, 0);
    termios modes{};
    if (slave < 0 || second < 0 || ::tcgetattr(slave, &modes) != 0) {
        for (int fd : {master, slave, second}) {
            if (fd >= 0) ::close(fd);
        }
        return false;
    }
    modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL);
    modes.c_lflag |= ICANON | ISIG;
    modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &modes);
    slavePath = name;
    in[0] = slave;
    out[1] = slave;
    in[1] = master;
    out[0] = second;
    return true;
}

// Starts argv[0] in `folder` with `standard` as its input, output and error,
// in a process group of its own; on Console::terminal it leads a session of
// its own instead, with the pseudo-terminal at `slavePath` as its controlling
// terminal (opened there, in the child, as its input). SIGINT, SIGTERM, SIGHUP
// and SIGPIPE are back at their defaults. Returns its pid once it runs the
// program, so a kill of its group never misses it; or -1 after a recorded
// failure. posix_spawn, not fork: a fork copies the test program's
// page tables and makes its every page copy-on-write, which the crash tests'
// thousands of starts feel.
pid_t spawn(const std::vector<char*>& argv, const std::vector<char*>& envp, Console console,
            const std::array<int, 3>& standard, const std::string& slavePath, const std::string& folder) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, number);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    short flags = POSIX_SPAWN_SETSIGDEF;
    if (console == Console::terminal) {
        // A session leader that opens a terminal without O_NOCTTY makes it
        // its controlling terminal.
        flags |= POSIX_SPAWN_SETSID;
        ::posix_spawn_file_actions_addopen(&actions, 0, slavePath.c_str(), O_RDWR, 0);
        ::posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
        flags |= POSIX_SPAWN_SETPGROUP;
        ::posix_spawnattr_setpgroup(&attributes, 0);
        ::posix_spawn_file_actions_adddup2(&actions, standard[0], 0);
        ::posix_spawn_file_actions_adddup2(&actions, standard[1], 1);
    }
    ::posix_spawn_file_actions_adddup2(&actions, standard[2], 2);
    ::posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    ::posix_spawnattr_setflags(&attributes, flags);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        ADD_FAILURE() << "cannot start " << argv[0] << " in " << folder << ": " << std::strerror(error);
        return -1;
    }
    return pid;
}

// The whole file, read in blocks rather than a character at a time: the
// crash tests read files of megabytes, often, in the sanitizer build too.
bool readFile(const std::string& path, std::string& bytes) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    bytes = std::move(content).str();
    return true;
}

void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// libfaketime gives every process it is preloaded into a shared-memory
// segment and a semaphore named by its pid (/dev/shm/faketime_shm_<pid>,
// /dev/shm/sem.faketime_sem_<pid>), and removes them only when the process
// exits by itself. A killed program leaves them, a program started through
// `exec` (a shell, setpriv) leaves those of the process it replaced, and a
// later program of the same pid then either runs without them or, finding
// only the segment, exits at start-up with "shm_open failed: File exists".
// So the harness removes them itself once the program has ended, while it
// is still unreaped: until then no other process can have its pid, and no
// file of that name can be anyone else's.
void removeFakeClockFiles(pid_t pid) {
    const std::string id = std::to_string(pid);
    ::shm_unlink(("/faketime_shm_" + id).c_str());
    ::sem_unlink(("/faketime_sem_" + id).c_str());
}

// The file name's pid when it names one of libfaketime's files, else 0.
pid_t fakeClockFilePid(std::string_view name) {
    for (const std::string_view prefix : {"faketime_shm_", "sem.faketime_sem_"}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view digits = name.substr(prefix.size());
        if (digits.empty() || digits.size() > 9) return 0;
        pid_t pid = 0;
        for (const char c : digits) {
            if (c < '0' || c > '9') return 0;
            pid = pid * 10 + (c - '0');
        }
        return pid;
    }
    return 0;
}

// Nanoseconds on the machine's clock (the test program runs on it), as the
// file times that the run's check compares them with.
int64_t machineNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// When E2E_PROGRAM_LOG names a file, every program the harness starts is noted
// there, one line each time it starts and when it is reaped, "<pid> <start>"
// and "<pid> <start> <reaped>" (nanoseconds): scripts/run-tests.sh then knows
// which files in /dev/shm are this run's and not some other run's on the same
// machine. A line is one write to a file opened for appending, so the lines
// of test programs running side by side do not mix.
void noteProgram(pid_t pid, int64_t started, int64_t reaped) {
    static const int log = [] {
        const char* path = std::getenv("E2E_PROGRAM_LOG");
        if (path == nullptr || *path == '\0') return -1;
        return ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    }();
    if (log < 0 || pid <= 0) return;
    std::string line = std::to_string(pid) + " " + std::to_string(started);
    if (reaped > 0) line += " " + std::to_string(reaped);
    line += "\n";
    const ssize_t written = ::write(log, line.data(), line.size());
    static_cast<void>(written);
}

std::string describeStatus(const RunResult& r) {
    std::ostringstream s;
    if (r.timedOut) s << "timed out and killed; ";
    if (r.signal != 0) s << "ended by signal " << r.signal << "; ";
    s << "exit code " << r.exitCode;
    return s.str();
}

}  // namespace

// ==== The programs ====

void removeStaleFakeClockFiles(const std::string& folder) {
    timespec began{};
    ::clock_gettime(CLOCK_REALTIME, &began);
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = ::fdopendir(fd);
    if (entries == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const pid_t pid = fakeClockFilePid(entry->d_name);
        // A process of that pid, running or not yet reaped, may own the file.
        if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        // Changed since the sweep began: a process that got the pid since may own it.
        struct stat info {};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (info.st_ctim.tv_sec > began.tv_sec ||
            (info.st_ctim.tv_sec == began.tv_sec && info.st_ctim.tv_nsec >= began.tv_nsec)) {
            continue;
        }
        ::unlinkat(fd, entry->d_name, 0);
    }
    ::closedir(entries);
}

std::string programPath(std::string_view name) {
    static const fs::path folder = fs::canonical("/proc/self/exe").parent_path();
    return (folder / name).string();
}

const std::string& posterm() {
    static const std::string path = programPath("posterm");
    return path;
}

const std::string& poscheck() {
    static const std::string path = programPath("poscheck");
    return path;
}

const std::string& postermWithCrashPoints() {
    static const std::string path = programPath("posterm_crashpoints");
    return path;
}

const std::string& posstock() {
    static const std::string path = programPath("posstock");
    return path;
}

const std::string& posstockWithCrashPoints() {
    static const std::string path = programPath("posstock_crashpoints");
    return path;
}

// ==== Session ====

Session::Session(pid_t pid, int in, int out, int err, std::string root, Ms timeout)
    : pid_(pid), in_(in), out_fd_(out), err_fd_(err), root_(std::move(root)), timeout_(timeout) {}

Session::Session(Session&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      in_(std::exchange(other.in_, -1)),
      out_fd_(std::exchange(other.out_fd_, -1)),
      err_fd_(std::exchange(other.err_fd_, -1)),
      root_(std::move(other.root_)),
      timeout_(other.timeout_),
      pending_(std::move(other.pending_)),
      closeWanted_(other.closeWanted_),
      out_(std::move(other.out_)),
      err_(std::move(other.err_)),
      mark_(other.mark_),
      terminal_(other.terminal_),
      started_(other.started_),
      exited_(other.exited_),
      status_(other.status_) {}

Session::~Session() {
    if (pid_ > 0 && !exited_) kill();
    for (int fd : {in_, out_fd_, err_fd_}) {
        if (fd >= 0) ::close(fd);
    }
}

void Session::send(std::string_view bytes) { pending_.append(bytes); }

void Session::closeInput() {
    if (closeWanted_) return;
    closeWanted_ = true;
    if (terminal_) {
        pending_ += '\x04';  // ^D, the terminal's end of file
    } else if (pending_.empty() && in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
}

void Session::signal(int number) {
    if (pid_ > 0 && !exited_) ::kill(pid_, number);
}

void Session::hangUp() {
    if (terminal_ && in_ >= 0) {
        ::close(in_);
        in_ = -1;
        pending_.clear();
    }
    if (out_fd_ >= 0) {
        ::close(out_fd_);
        out_fd_ = -1;
    }
}

std::string_view Session::unread() const { return std::string_view(out_).substr(mark_); }

void Session::pump(Ms slice) {
    if (in_ >= 0 && pending_.empty() && closeWanted_) {
        ::close(in_);
        in_ = -1;
    }
    pollfd fds[3];
    nfds_t n = 0;
    if (out_fd_ >= 0) fds[n++] = {out_fd_, POLLIN, 0};
    if (err_fd_ >= 0) fds[n++] = {err_fd_, POLLIN, 0};
    if (in_ >= 0 && !pending_.empty()) fds[n++] = {in_, POLLOUT, 0};
    // With nothing to watch, poll only waits out the slice.
    const int ready = ::poll(fds, n, static_cast<int>(slice.count()));
    if (ready <= 0) return;
    for (nfds_t i = 0; i < n; ++i) {
        if (fds[i].revents == 0) continue;
        if (fds[i].fd == in_) {
            const ssize_t w = ::write(in_, pending_.data(), pending_.size());
            if (w > 0) {
                pending_.erase(0, static_cast<std::size_t>(w));
            } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // The program no longer reads (it ended): drop what is left.
                pending_.clear();
                ::close(in_);
                in_ = -1;
            }
            continue;
        }
        int& fd = fds[i].fd == out_fd_ ? out_fd_ : err_fd_;
        std::string& sink = &fd == &out_fd_ ? out_ : err_;
        char buffer[65536];
        const ssize_t r = ::read(fd, buffer, sizeof buffer);
        if (r > 0) {
            sink.append(buffer, static_cast<std::size_t>(r));
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            ::close(fd);
            fd = -1;
        }
    }
}

void Session::reap(bool block) {
    if (exited_) return;
    if (pid_ <= 0) {  // never started (fork failed): nothing to wait for
        exited_ = true;
        return;
    }
    // Seen ended but left unreaped, so that its pid is still its own while
    // the fake clock's files of that pid are removed.
    siginfo_t ended{};
    const int options = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
    int seen = 0;
    do {
        seen = ::waitid(P_PID, static_cast<id_t>(pid_), &ended, options);
    } while (seen != 0 && errno == EINTR);
    if (seen != 0 || ended.si_pid != pid_) return;
    removeFakeClockFiles(pid_);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_) {
        exited_ = true;
        status_ = status;
        noteProgram(pid_, started_, machineNanoseconds());
    }
}

void Session::kill() {
    if (pid_ <= 0 || exited_) return;
    ::kill(-pid_, SIGKILL);  // the program and any `clear` it runs
    reap(true);
}

std::string Session::describe() const {
    std::ostringstream s;
    s << "\n--- output so far (last part) ---\n"
      << tail(out_) << "\n--- unread after the mark ---\n"
      << tail(unread()) << "\n--- standard error ---\n"
      << tail(err_);
    return s.str();
}

bool Session::waitUntil(const std::function<bool()>& condition, std::string_view what, Ms timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (SteadyClock::now() >= deadline) break;
        pump(kSlice);
        reap(false);
        // Once the program has ended and its output is in, nothing can change.
        if (exited_ && out_fd_ < 0 && err_fd_ < 0) {
            if (condition()) return true;
            ADD_FAILURE() << "the program ended while waiting for " << what << describe();
            return false;
        }
    }
    ADD_FAILURE() << "timed out after " << timeout.count() << " ms waiting for " << what << describe();
    return false;
}

bool Session::expect(std::string_view text, Ms timeout) {
    std::size_t found = std::string::npos;
    const bool seen = waitUntil(
        [&] {
            found = out_.find(text, mark_);
            return found != std::string::npos;
        },
        "the output \"" + std::string(text) + "\"", timeout);
    if (seen) mark_ = found + text.size();
    return seen;
}

bool Session::waitForFile(const std::string& relative, Ms timeout) {
    const std::string path = root_ + "/" + relative;
    return waitUntil([&] { return ::access(path.c_str(), F_OK) == 0; }, "the file " + relative, timeout);
}

bool Session::waitForContent(const std::string& relative, std::string_view content, Ms timeout) {
    const std::string path = root_ + "/" + relative;
    return waitUntil(
        [&] {
            std::string bytes;
            return readFile(path, bytes) && bytes == content;
        },
        "the file " + relative + " to hold its expected bytes", timeout);
}

RunResult Session::finish() { return finish(timeout_); }

RunResult Session::finish(Ms timeout) {
    closeInput();
    return waitForExit(timeout);
}

RunResult Session::waitForExit() { return waitForExit(timeout_); }

RunResult Session::waitForExit(Ms timeout) {
    RunResult result;
    const auto deadline = SteadyClock::now() + timeout;
    while (!(exited_ && out_fd_ < 0 && err_fd_ < 0)) {
        if (SteadyClock::now() >= deadline) {
            result.timedOut = true;
            kill();
            pump(Ms{0});
            break;
        }
        pump(kSlice);
        reap(false);
    }
    reap(true);
    result.out = out_;
    result.err = err_;
    if (WIFEXITED(status_)) result.exitCode = WEXITSTATUS(status_);
    if (WIFSIGNALED(status_)) result.signal = WTERMSIG(status_);
    if (result.timedOut || result.signal != 0) {
        ADD_FAILURE() << "the program " << describeStatus(result) << describe();
    }
    return result;
}

bool Session::reapKilled(Ms timeout) {
    const auto deadline = SteadyClock::now() + timeout;
    while (!exited_) {
        if (SteadyClock::now() >= deadline) {
            ADD_FAILURE() << "the killed program was not reaped in time" << describe();
            return false;
        }
        pump(kSlice);
        reap(false);
    }
    return true;
}

// ==== A clock the test sets ====

SettableClock::SettableClock(const Shop& shop, std::string_view setting)
    : path_((fs::path(shop.root()).parent_path() / "fake-time").string()) {
    set(setting);
}

void SettableClock::set(std::string_view setting) const {
    const std::string next = path_ + ".next";
    {
        std::ofstream file(next, std::ios::binary | std::ios::trunc);
        file << setting << "\n";
        if (!file.flush()) ADD_FAILURE() << "cannot write " << next;
    }
    std::error_code error;
    fs::rename(next, path_, error);
    if (error) ADD_FAILURE() << "cannot set the clock: " << error.message();
}

RunOptions SettableClock::options(RunOptions base) const {
    base.fakeTime.clear();
    base.fakeTimeFile = path_;
    return base;
}

// ==== Shop ====

Shop::Shop() {
    // A write to a program that has ended must come back as EPIPE, not kill us.
    ::signal(SIGPIPE, SIG_IGN);
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/pos-e2e-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        ADD_FAILURE() << "cannot make a temporary folder: " << std::strerror(errno);
        return;
    }
    base_ = pattern;
    root_ = base_ + "/shop";
    bin_ = base_ + "/bin";
    fs::create_directory(root_);
    postest::makeRecordFolders(root_);
    fs::create_directory(bin_);
    gate_ = base_ + "/clear-gate";
    fs::create_directory(gate_);
    std::error_code error;
    fs::create_symlink(programPath("fake_clear"), bin_ + "/clear", error);
    if (error) ADD_FAILURE() << "cannot link the fake clear: " << error.message();
}

Shop::~Shop() {
    if (base_.empty()) return;
    if (const char* keep = std::getenv("E2E_KEEP"); keep != nullptr && *keep != '\0' && *keep != '0') {
        std::cerr << "e2e: kept the shop folder " << root_ << "\n";
        return;
    }
    std::error_code ignored;
    fs::remove_all(base_, ignored);
}

std::string Shop::path(std::string_view relative) const { return root_ + "/" + std::string(relative); }

void Shop::write(std::string_view relative, std::string_view bytes) const {
    std::ofstream file(path(relative), std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    file.close();
    if (!file) ADD_FAILURE() << "cannot write " << relative;
}

std::string Shop::read(std::string_view relative) const {
    std::string bytes;
    if (!readFile(path(relative), bytes)) ADD_FAILURE() << "the file " << relative << " is missing";
    return bytes;
}

bool Shop::exists(std::string_view relative) const { return ::access(path(relative).c_str(), F_OK) == 0; }

void Shop::remove(std::string_view relative) const {
    std::error_code ignored;
    fs::remove_all(path(relative), ignored);
}

std::vector<std::string> Shop::list(std::string_view folder) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(path(folder), error)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void Shop::holdNextClear() const {
    const std::string go = gate_ + "/go";
    if (::mkfifo(go.c_str(), 0600) != 0 && errno != EEXIST) {
        ADD_FAILURE() << "mkfifo " << go << ": " << std::strerror(errno);
    }
    std::ofstream hold(gate_ + "/hold");
    if (!hold) ADD_FAILURE() << "cannot hold the next clear";
}

bool Shop::clearHeld() const { return ::access((gate_ + "/held").c_str(), F_OK) == 0; }

void Shop::releaseClear() const {
    // No reader (the held clear was killed): nothing to release.
    const int fd = ::open((gate_ + "/go").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    const ssize_t written = ::write(fd, "\n", 1);
    static_cast<void>(written);
    ::close(fd);
}

Session Shop::start(const std::string& program, const RunOptions& options) const {
    static const bool swept = (removeStaleFakeClockFiles(), true);
    static_cast<void>(swept);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), options.args.begin(), options.args.end());
    const std::vector<std::string> env = childEnvironment(bin_, gate_, options);

    std::vector<char*> argp, envp;
    for (const std::string& a : argv) argp.push_back(const_cast<char*>(a.c_str()));
    argp.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    // On a terminal the program's side is the slave, and ours the master
    // twice (in[1] and out[0], so each can be closed as on pipes).
    const bool terminal = options.console != Console::pipes;
    int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
    std::string slavePath;
    if (terminal) {
        if (!openTerminal(in, out, slavePath))
            ADD_FAILURE() << "cannot open a pseudo-terminal: " << std::strerror(errno);
    } else if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
        ADD_FAILURE() << "pipe: " << std::strerror(errno);
    }
    if (::pipe2(err, O_CLOEXEC) != 0) ADD_FAILURE() << "pipe: " << std::strerror(errno);
    const int64_t started = machineNanoseconds();
    const pid_t pid = spawn(argp, envp, options.console, {in[0], out[1], err[1]}, slavePath, root_);
    noteProgram(pid, started, 0);
    ::close(in[0]);
    if (!terminal) ::close(out[1]);  // on a terminal the same slave as in[0]
    ::close(err[1]);
    setNonBlocking(in[1]);
    setNonBlocking(out[0]);
    setNonBlocking(err[0]);
    Session session(pid, in[1], out[0], err[0], root_, options.timeout);
    session.terminal_ = terminal;
    session.started_ = started;
    return session;
}

RunResult Shop::run(const std::string& program, std::string_view input, const RunOptions& options) const {
    Session session = start(program, options);
    session.send(input);
    return session.finish();
}

// ==== A stocked shop ====

StockedShop::StockedShop() {
    shop.write(kTimeFile, "T");
    shop.write(kStockFile, defaultStockFile());
}

RunResult StockedShop::run(std::string_view input) const { return shop.run(posterm(), input, onClock(Clock::frozen)); }

// ==== Running as another user ====

RunOptions asNobody(std::vector<std::string> command) {
    RunOptions options;
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups"};
    options.args.insert(options.args.end(), command.begin(), command.end());
    return options;
}

std::string handToNobody(const Shop& shop, const std::string& program) {
    if (::geteuid() != 0) return "running posterm as another user needs root";
    if (::access(kSetpriv, X_OK) != 0) return std::string(kSetpriv) + " is not installed";
    // The user must reach the shop folder, run the fake `clear`, and write
    // the record folders and the shop folder itself (the intent record).
    const fs::path base = fs::path(shop.root()).parent_path();
    fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(base / "bin", fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    fs::permissions(base / "bin" / "clear", fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    if (::chown(shop.root().c_str(), 65534, 65534) != 0) return "cannot give the shop folder to user 65534";
    for (const char* folder : kShopFolders) {
        if (::chown(shop.path(folder).c_str(), 65534, 65534) != 0)
            return "cannot give the record folders to user 65534";
    }
    const RunResult probe = shop.run(kSetpriv, "", asNobody({"/usr/bin/test", "-x", program}));
    if (probe.exitCode != 0) {
        return "user 65534 cannot run " + program + " through setpriv (status " + std::to_string(probe.exitCode) +
               ", " + probe.err + ")";
    }
    return "";
}

// ==== Walking the simulated days ====

bool reportStockUntil(Session& session, const std::function<bool()>& condition, std::string_view what) {
    return session.waitUntil(
        [&] {
            session.send("5\n");
            if (!session.expect(pos::text::backPrompt)) return true;  // the failure is recorded; stop probing
            session.send("1\n");
            if (!session.expect(pos::text::menuLine)) return true;
            return condition();
        },
        what);
}

bool hasStockReportAfter(const Shop& shop, std::string_view yyyymmdd) {
    const std::optional<pos::DateStamp> day = pos::readDateStamp(yyyymmdd);
    for (const std::string& name : shop.list(pos::kStockReportRecord.folder)) {
        const std::optional<std::string_view> stamp = pos::recordStamp(pos::kStockReportRecord, name);
        const std::optional<pos::DateStamp> at = stamp ? pos::readDateStamp(*stamp) : std::nullopt;
        if (at && (!day || *at > *day)) return true;
    }
    return false;
}

// ==== Expected bytes ====

std::string cashierScreen(const std::vector<Line>& lines) {
    std::string s = "\n";
    s += pos::text::rule;
    s += pos::text::casherTitle;
    s += pos::text::rule;
    s += pos::text::columnHeads;
    int number = 0;
    for (const Line& l : lines) {
        s += " " + std::to_string(++number) + "\t  " + l.name + "\t  " + std::to_string(l.price) + "\t\t  " +
             std::to_string(l.quantity) + "\t\t  " + std::to_string(int64_t{l.price} * l.quantity) + "\n";
    }
    s += pos::text::closingRule;
    s += "\n";
    return s;
}

std::string customerScreen(int32_t total, int32_t cash, int32_t change) {
    std::string s = "\n";
    s += pos::text::rule;
    s += pos::text::customerTitle;
    s += pos::text::rule;
    s += std::string(pos::text::totalBuy) + std::to_string(total) + std::string(pos::text::amountEnd);
    s += std::string(pos::text::cashLabel) + std::to_string(cash) + std::string(pos::text::amountEnd);
    s += std::string(pos::text::changeLabel) + std::to_string(change) + std::string(pos::text::amountEnd);
    s += pos::text::rule;
    return s;
}

int64_t totalOf(const std::vector<Line>& lines) {
    int64_t total = 0;
    for (const Line& l : lines) total += int64_t{l.price} * l.quantity;
    return total;
}

std::string homeTurn(const std::vector<Line>& lines, int32_t cash, int32_t change) {
    return std::string(kClear) + cashierScreen(lines) +
           customerScreen(static_cast<int32_t>(totalOf(lines)), cash, change) + std::string(pos::text::menuLine);
}

std::string checkoutScreen(const std::vector<Line>& lines, int32_t cash) {
    const auto total = static_cast<int32_t>(totalOf(lines));
    return cashierScreen(lines) + customerScreen(total, cash, cash - total) + std::string(pos::text::backPrompt);
}

std::string powerOnPrompt() { return std::string(kClear) + std::string(pos::text::powerOn); }

std::string started() { return "T" + powerOnPrompt() + homeTurn(); }

std::string stockFile(const std::vector<StockRecord>& records) {
    std::string s;
    for (const StockRecord& r : records) {
        if (!s.empty()) s += "\r\n";
        s.append(r.name).append(" ").append(std::to_string(r.price)).append(" ").append(r.barcode).append(" ");
        s.append(std::to_string(r.quantity));
    }
    return s;
}

std::string defaultStockFile() { return defaultStockFile(100, 100); }

std::string defaultStockFile(int32_t fruit, int32_t beer) {
    return stockFile({{"fruit", 100, "001", fruit}, {"beer", 150, "010", beer}});
}

namespace {
std::string items(const std::vector<Line>& lines, std::string_view separator) {
    std::string s;
    for (const Line& l : lines) {
        s += l.name + std::string(separator) + std::to_string(l.price) + std::string(separator) +
             std::to_string(l.quantity) + std::string(separator) + std::to_string(int64_t{l.price} * l.quantity) +
             "\r\n";
    }
    return s;
}

std::string receiptNumber(std::string_view dd, std::string_view hh, std::string_view mm) {
    return std::string(pos::text::receiptNumberLabel) + std::string(kYearMonth) + std::string(dd) + "." +
           std::string(hh) + "." + std::string(mm);
}
}  // namespace

std::string receiptFile(const std::vector<Line>& lines, std::string_view dd, std::string_view hh, std::string_view mm) {
    return receiptNumber(dd, hh, mm) + ".\r\n" + std::string(pos::text::dateLabel) + std::string(kYearMonth) +
           std::string(dd) + ".\r\n" + std::string(pos::text::soldSection) + items(lines, ", ") +
           std::string(pos::text::totalLabel) + std::to_string(totalOf(lines));
}

std::string saleLogEntry(const std::vector<Line>& lines, std::string_view dd, std::string_view hh,
                         std::string_view mm) {
    return receiptNumber(dd, hh, mm) + "\r\n" + std::string(pos::text::soldSection) + items(lines, ",\t") +
           std::string(pos::text::totalLabel) + std::to_string(totalOf(lines)) + "\r\n";
}

RunOptions realTimeAt(std::string_view when, std::string_view tz) {
    RunOptions options;
    options.args = {"--real-time"};
    options.fakeTime = std::string(when);
    options.env = {"TZ=" + std::string(tz)};
    return options;
}

RunOptions realTimeAtInstant(int64_t epoch, std::string_view tz) {
    RunOptions options = realTimeAt(std::to_string(epoch), tz);
    options.env.push_back("FAKETIME_FMT=%s");
    return options;
}

std::string receiptFileAt(const std::vector<Line>& lines, std::string_view when) {
    return std::string(pos::text::receiptNumberLabel) + std::string(when) + ".\r\n" +
           std::string(pos::text::dateLabel) + std::string(when.substr(0, 10)) + ".\r\n" +
           std::string(pos::text::soldSection) + items(lines, ", ") + std::string(pos::text::totalLabel) +
           std::to_string(totalOf(lines));
}

std::string saleLogEntryAt(const std::vector<Line>& lines, std::string_view when) {
    return std::string(pos::text::receiptNumberLabel) + std::string(when) + "\r\n" +
           std::string(pos::text::soldSection) + items(lines, ",\t") + std::string(pos::text::totalLabel) +
           std::to_string(totalOf(lines)) + "\r\n";
}

std::string withBaseNames(std::string_view output) {
    constexpr std::string_view kFail = "[FAIL] ";
    std::string result;
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        end = end == std::string_view::npos ? output.size() : end + 1;
        std::string_view line = output.substr(at, end - at);
        at = end;
        if (line.starts_with(kFail)) {
            // The path runs up to the ':' before the line number.
            const std::size_t colon = line.find(':', kFail.size());
            if (colon != std::string_view::npos) {
                const std::string_view path = line.substr(kFail.size(), colon - kFail.size());
                const std::size_t slash = path.rfind('/');
                result += kFail;
                result += slash == std::string_view::npos ? path : path.substr(slash + 1);
                result += line.substr(colon);
                continue;
            }
        }
        result += line;
    }
    return result;
}

std::map<std::string, std::string> withLastMonthsSale(std::map<std::string, std::string> files) {
    const std::vector<Line> sold = {{"fruit", 100, 2}, {"beer", 150, 1}};
    files[pos::stockFilePathOf("20240215")] = defaultStockFile(50, 60);
    files[pos::receiptPathOf("20240215103000")] = receiptFileAt(sold, "2024.02.15.10.30.00");
    files[pos::saleLogPathOf("20240215")] = saleLogEntryAt(sold, "2024.02.15.10.30.00");
    files[pos::settlementPathOf("20240215")] = "settled";
    return files;
}

std::map<std::string, std::string> everythingIn(const Shop& shop) {
    std::map<std::string, std::string> all;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(shop.root())) {
        const std::string relative = fs::relative(e.path(), shop.root()).string();
        std::error_code ec;
        if (e.is_symlink(ec)) {
            all[relative] = "-> " + fs::read_symlink(e.path(), ec).string();
        } else if (e.is_regular_file(ec)) {
            all[relative] = shop.read(relative);
        } else if (e.is_directory(ec)) {
            all[relative] = "folder";
        } else if (e.is_fifo(ec)) {
            all[relative] = "fifo";
        } else {
            all[relative] = "other";
        }
    }
    return all;
}

}  // namespace e2e
