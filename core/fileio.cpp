#include "fileio.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace pos {
namespace {

std::function<bool(const std::string&)>& writeFault() {
    static std::function<bool(const std::string&)> hook;
    return hook;
}

bool faulted(const std::string& path) { return writeFault() && writeFault()(path); }

// Writes all of `content`, retrying short writes and interrupted calls.
bool writeAll(int fd, std::string_view content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// A rename is durable only once the folder's entry is on disk too.
void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

constexpr std::string_view kTempMark = ".tmp.";

// The process id in a temporary's name (".<name>.tmp.<pid>"), or 0.
long pidOfTemporary(std::string_view name) {
    if (name.empty() || name[0] != '.') return 0;
    const std::size_t mark = name.rfind(kTempMark);
    if (mark == std::string_view::npos) return 0;
    const std::string_view digits = name.substr(mark + kTempMark.size());
    if (digits.empty() || digits.size() > 9) return 0;
    long pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

bool processRuns(long pid) {
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace

std::string temporaryName(const std::string& path, long pid) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    return folder + "." + base + std::string(kTempMark) + std::to_string(pid);
}

bool replaceFile(const std::string& path, std::string_view content) {
    const std::string temp = temporaryName(path, static_cast<long>(::getpid()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = !faulted(path) && writeAll(fd, content) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folderOf(path));
    return true;
}

// Opened non-blocking, so a FIFO without a reader fails at once instead of
// waiting for one; only a regular file is a record.
bool openRecord(const std::string& path, std::ifstream& file) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    file.open(path, std::ios::binary);
    return file.is_open();
}

bool forEachLine(const std::string& path, const std::function<void(const std::string& line)>& line) {
    std::ifstream file;
    if (!openRecord(path, file)) return false;
    std::string text;
    while (std::getline(file, text)) {
        if (!file.eof()) text += '\n';
        line(text);
    }
    return true;
}

Appender::Appender(const std::string& path)
    : path_(path), fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NONBLOCK, 0666)) {
    struct stat info {};
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

Appender::~Appender() {
    if (fd_ >= 0) ::close(fd_);
}

bool Appender::append(std::string_view content) {
    return fd_ >= 0 && !faulted(path_) && writeAll(fd_, content) && ::fsync(fd_) == 0;
}

bool appendFile(const std::string& path, std::string_view content) {
    Appender file(path);
    return file.append(content);
}

void removeStaleTemporaries(const std::initializer_list<const char*>& folders) {
    for (const char* folder : folders) {
        DIR* dir = ::opendir(folder);
        if (dir == nullptr) continue;
        while (const dirent* entry = ::readdir(dir)) {
            const long pid = pidOfTemporary(entry->d_name);
            if (pid == 0 || pid == static_cast<long>(::getpid()) || processRuns(pid)) continue;
            const std::string path = std::string(folder) + "/" + entry->d_name;
            ::unlink(path.c_str());
        }
        ::closedir(dir);
    }
}

void setWriteFault(std::function<bool(const std::string& path)> hook) { writeFault() = std::move(hook); }

}  // namespace pos
