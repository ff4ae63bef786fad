// What the harness promises about the programs it starts on the fake clock:
// however a program ends, killed, stopped by the harness or replaced through
// `exec`, the shared-memory files libfaketime made for it are gone once it is
// reaped; and those that killed programs of earlier runs left are swept
// away, so a program that gets such a pid starts as any other. Left behind,
// they make that program fail at start-up.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace text = pos::text;

// libfaketime's segment and semaphore for the process `pid`.
std::vector<std::string> fakeClockFilesOf(pid_t pid) {
    const std::string id = std::to_string(pid);
    return {"/dev/shm/faketime_shm_" + id, "/dev/shm/sem.faketime_sem_" + id};
}

bool anyExists(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (::access(path.c_str(), F_OK) == 0) return true;
    }
    return false;
}

bool allExist(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (::access(path.c_str(), F_OK) != 0) return false;
    }
    return true;
}

// A program at the home menu on the frozen clock, and how it comes to an end.
struct Ending {
    std::string name{};
    // Arguments of /bin/sh that start posterm (in "$0"), or none for posterm itself.
    std::vector<std::string> throughShell{};
    // Ends the session, which the harness then reaps.
    std::function<void(std::unique_ptr<e2e::Session>&)> end{};
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

const Ending kEndings[] = {
    {.name = "KilledOutright",
     .end =
         [](std::unique_ptr<e2e::Session>& s) {
             s->signal(SIGKILL);
             EXPECT_TRUE(s->reapKilled());
         }},
    // A test that ends while its program runs: the session kills it as it goes.
    {.name = "StillRunningWhenTheSessionGoes", .end = [](std::unique_ptr<e2e::Session>& s) { s.reset(); }},
    // The shell made the files and handed them to the program it became,
    // which did not make them and so does not remove them when it exits.
    {.name = "StartedByAShellThatBecameIt",
     .throughShell = {"-c", "exec \"$0\""},
     .end =
         [](std::unique_ptr<e2e::Session>& s) {
             const e2e::RunResult r = s->finish();
             EXPECT_EQ(r.exitCode, 0);
         }},
};

class FakeClockFiles : public e2e::StockedShop, public testing::TestWithParam<Ending> {};

TEST_P(FakeClockFiles, AreGoneOnceTheProgramIsReaped) {
    const Ending& ending = GetParam();
    e2e::RunOptions options = e2e::onClock(e2e::Clock::frozen);
    std::string program = e2e::posterm();
    if (!ending.throughShell.empty()) {
        options.args = ending.throughShell;
        options.args.push_back(e2e::posterm());
        program = "/bin/sh";
    }
    auto session = std::make_unique<e2e::Session>(shop.start(program, options));
    session->send("1\n");
    ASSERT_TRUE(session->expect(text::menuLine));
    const std::vector<std::string> files = fakeClockFilesOf(session->pid());
    // Else the check below would hold whatever the harness did.
    ASSERT_TRUE(allExist(files)) << "libfaketime made no files where the harness looks for them";
    ending.end(session);
    EXPECT_FALSE(anyExists(files)) << files[0] << " or its semaphore is left";
}

INSTANTIATE_TEST_SUITE_P(Harness, FakeClockFiles, testing::ValuesIn(kEndings), testcommon::CaseName());

// A pid that no process has any more: that of a program started and reaped.
pid_t freedPid() {
    char program[] = "/bin/true";
    char* argv[] = {program, nullptr};
    char* envp[] = {nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program, nullptr, nullptr, argv, envp) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return pid;
}

void plant(const std::string& path) {
    std::ofstream file(path, std::ios::binary);
    file.write("\0\0\0\0\0\0\0\0", 8);
}

class StaleFakeClockFiles : public e2e::StockedShop, public testing::Test {};

// The sweep takes the files of processes that are gone and nothing else.
TEST_F(StaleFakeClockFiles, OnlyThoseOfGoneProcessesAreSwept) {
    const std::string folder = shop.path("shm");
    std::filesystem::create_directory(folder);
    const std::string gone = std::to_string(freedPid());
    const std::string running = std::to_string(::getpid());
    const std::vector<std::string> swept = {"faketime_shm_" + gone, "sem.faketime_sem_" + gone};
    const std::vector<std::string> kept = {"faketime_shm_" + running, "sem.faketime_sem_" + running, "faketime_shm_",
                                           "faketime_shm_x" + gone, "sem.other_" + gone};
    for (const auto* names : {&swept, &kept}) {
        for (const std::string& name : *names) plant(folder + "/" + name);
    }
    e2e::removeStaleFakeClockFiles(folder);
    std::vector<std::string> left = shop.list("shm");
    std::vector<std::string> expected = kept;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(left, expected);
}

// The pid the next process of the machine gets, set through the kernel's
// ns_last_pid; false where that cannot be written (not root).
bool nextPidIs(pid_t pid) {
    const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const std::string last = std::to_string(pid - 1);
    const bool written = ::write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
    ::close(fd);
    return written;
}

// What a program killed while it exited leaves: libfaketime's segment
// without its semaphore. The program that next gets its pid is started
// after a sweep and runs as any other.
TEST_F(StaleFakeClockFiles, AProgramOfAKilledProgramsPidStarts) {
    if (::geteuid() != 0) GTEST_SKIP() << "choosing the next pid needs root: skipped";
    // Another process of the machine may take the pid first: a few tries.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const pid_t pid = freedPid();
        const std::string segment = "/dev/shm/faketime_shm_" + std::to_string(pid);
        plant(segment);
        e2e::removeStaleFakeClockFiles();
        ASSERT_NE(::access(segment.c_str(), F_OK), 0) << segment << " was not swept";
        if (!nextPidIs(pid)) GTEST_SKIP() << "cannot choose the next pid: skipped";
        e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(e2e::Clock::frozen));
        const bool got = s.pid() == pid;
        s.send("1\n");
        const e2e::RunResult r = s.finish();
        if (!got) continue;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out, e2e::started());
        return;
    }
    GTEST_SKIP() << "other processes took the chosen pid every time: skipped";
}

}  // namespace
