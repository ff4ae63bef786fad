// The `clear` the end-to-end tests put first on PATH: it prints kClear, so a
// test sees exactly where the screen is cleared, and can be held at its gate
// (Shop::holdNextClear). A static program rather than a shell script: the
// programs under test run it at every screen, thousands of times a run.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fake_clear.h"

int main() {
    if (const char* gate = std::getenv(e2e::kClearGateVariable.data()); gate != nullptr) {
        const std::string folder(gate);
        const std::string hold = folder + "/hold";
        if (::access(hold.c_str(), F_OK) == 0) {
            ::unlink(hold.c_str());
            // Opened for reading and writing, so the open does not wait for a
            // writer and the release never finds no reader.
            const int go = ::open((folder + "/go").c_str(), O_RDWR | O_CLOEXEC);
            const std::string held = folder + "/held";
            const int mark = ::open(held.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
            if (mark >= 0) ::close(mark);
            char c = 0;
            while (go >= 0 && ::read(go, &c, 1) == 1 && c != '\n') {}
            ::unlink(held.c_str());
        }
    }
    const ssize_t written = ::write(1, e2e::kClear.data(), e2e::kClear.size());
    return written == static_cast<ssize_t>(e2e::kClear.size()) ? 0 : 1;
}
