#include "stopsignal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace pos {
namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Written by the signal handler, so it must be lock-free.
std::atomic<int> caught{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The self-pipe. The handler writes a byte to it, so a read that is about to
// wait, but has not yet begun to when the signal arrives, still wakes; a
// signal taken by another thread (the clock's) wakes it too. Set before any
// handler is installed and never changed afterwards; never drained, since a
// caught signal stays caught.
int wakeRead = -1;
int wakeWrite = -1;

void onStopSignal(int number) {
    const int savedErrno = errno;
    int none = 0;
    caught.compare_exchange_strong(none, number);
    if (wakeWrite >= 0) {
        const char byte = 1;
        const ssize_t written = ::write(wakeWrite, &byte, 1);
        static_cast<void>(written);  // a full pipe wakes every poll already
    }
    errno = savedErrno;
}

}  // namespace

void catchStopSignals() {
    if (int fds[2]; wakeWrite < 0 && ::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead = fds[0];
        wakeWrite = fds[1];
    }

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, nullptr);

    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = 0;  // no SA_RESTART: a wait the signal interrupts returns at once
    sigset_t unblock;
    sigemptyset(&unblock);
    // Caught even when started ignored (a background job of a script, nohup):
    // a stop must always end the terminal cleanly, never leave it running.
    for (const int number : kStopSignals) {
        ::sigaction(number, &stop, nullptr);
        sigaddset(&unblock, number);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);
}

int stopSignal() { return caught.load(); }

int exitStatus(int status) {
    const int number = stopSignal();
    return number != 0 ? 128 + number : status;
}

StopAwareInput::StopAwareInput(int inFd, int outFd) : inFd_(inFd), outFd_(outFd) {}

StopAwareInput::int_type StopAwareInput::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    while (!ended_ && waitForInput()) {
        const ssize_t n = ::read(inFd_, buffer_, sizeof buffer_);
        if (n > 0) {
            setg(buffer_, buffer_, buffer_ + n);
            return traits_type::to_int_type(*gptr());
        }
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        break;  // end of file, or a read error: the console is gone
    }
    ended_ = true;
    return traits_type::eof();
}

bool StopAwareInput::waitForInput() {
    for (;;) {
        if (stopSignal() != 0) return false;
        // The output is watched for errors only (no events asked): a closed
        // pipe or a hung-up terminal there ends the read too.
        pollfd fds[] = {{inFd_, POLLIN, 0}, {wakeRead, POLLIN, 0}, {outFd_, 0, 0}};
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) continue;
            return true;  // poll itself failed: the read decides
        }
        if (stopSignal() != 0) return false;
        if (fds[2].revents != 0) return false;
        if (fds[0].revents != 0) return true;
    }
}

}  // namespace pos
