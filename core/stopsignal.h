// Stopping the terminal on SIGINT, SIGTERM and SIGHUP.
//
// A stop signal ends posterm the way the end of input does: the prompt that
// waits (or the next one, when the signal came between two prompts) reads the
// end of input, so an operation under way completes its records and the
// session winds down. posterm then exits with 128 + the signal's number.
// Only posterm catches them; sessions run in-process never do, so for them
// stopSignal() stays 0 and nothing here changes what they do.
#pragma once

#include <streambuf>

namespace pos {

// Catches SIGINT, SIGTERM and SIGHUP (also when the program started with
// them ignored) and ignores SIGPIPE, so a console that has gone away shows as
// failed writes. Call once, early in main.
void catchStopSignals();

// The stop signal caught first, or 0.
int stopSignal();

// The program's exit status: 128 + the stop signal's number when one was
// caught, otherwise `status`.
int exitStatus(int status);

// A read buffer over a file descriptor (standard input by default) that a stop
// signal interrupts: a read that waits wakes at once when a stop signal
// arrives and gives the end of input, as it does once one has been caught.
// End of file, a read error (EIO from a hung-up terminal, say) and an output
// descriptor that has gone away (a closed pipe, a hung-up terminal) give the
// end of input too. A file buffer cannot serve: it retries a read that a
// signal interrupts.
class StopAwareInput : public std::streambuf {
public:
    explicit StopAwareInput(int inFd = 0, int outFd = 1);

protected:
    int_type underflow() override;

private:
    // Waits until the input can be read; false when the read must count as the
    // end of input instead.
    bool waitForInput();

    int inFd_;
    int outFd_;
    bool ended_ = false;
    char buffer_[4096];
};

}  // namespace pos
