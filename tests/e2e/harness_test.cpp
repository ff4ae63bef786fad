// What the harness promises about the programs it starts on the fake clock:
// however a program ends, killed, stopped by the harness or replaced through
// `exec`, the shared-memory files libfaketime made for it are gone once it is
// reaped. Left behind, a later program of the same pid may fail at start-up.
#include <signal.h>
#include <unistd.h>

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

}  // namespace
