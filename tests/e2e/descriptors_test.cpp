// A program started with standard input, output or error closed (`<&-`, as a
// careless script or service manager may start it) behaves exactly as with
// that descriptor on /dev/null: it ends, with the same status, console bytes
// and records. Without that, the next thing it opens takes the free number:
// the terminal read its own signal pipe as its input and waited for ever, or
// took its output for a console that has gone away and recorded no sale.
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"

namespace {

namespace fs = std::filesystem;

// The path with each digit made '#'.
std::string maskedName(std::string path) {
    for (char& c : path) {
        if (c >= '0' && c <= '9') c = '#';
    }
    return path;
}

struct ClosedDescriptorCase {
    const char* name;
    const char* program;  // the program of this build, by name
    int fd;               // the descriptor started closed
    const char* input;
    std::string made;  // a file the run leaves in the shop, or ""
};

void PrintTo(const ClosedDescriptorCase& c, std::ostream* os) { *os << c.name; }

// A sale of one fruit paid with 1000, then the end of input.
constexpr const char* kOneSale = "1\n1\n001\n3\n1000\n1\n";

const std::vector<ClosedDescriptorCase> kClosedDescriptorCases = {
    // A closed input is the end of input: the terminal never powers on.
    {"PostermInput", "posterm", 0, kOneSale, ""},
    {"PostermOutput", "posterm", 1, kOneSale, e2e::kReceipt},
    {"PostermError", "posterm", 2, kOneSale, e2e::kReceipt},
    {"PoscheckInput", "poscheck", 0, "", e2e::kStockFile},
    {"PoscheckOutput", "poscheck", 1, "", e2e::kStockFile},
    {"PoscheckError", "poscheck", 2, "", e2e::kStockFile},
    {"PosreportInput", "posreport", 0, "", "report.html"},
    {"PosreportOutput", "posreport", 1, "", "report.html"},
    {"PosreportError", "posreport", 2, "", "report.html"},
};

// Every file under the shop folder (hidden ones too), with its size, its
// name's digits masked: the runs are on the real clock, so a receipt's
// minute may differ between two runs, never its length.
std::map<std::string, std::uintmax_t> everyFileOf(const e2e::Shop& shop) {
    std::map<std::string, std::uintmax_t> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(shop.root())) {
        if (entry.is_regular_file())
            files[maskedName(fs::relative(entry.path(), shop.root()).string())] = entry.file_size();
    }
    return files;
}

struct DescriptorRun {
    e2e::RunResult run;
    std::map<std::string, std::uintmax_t> files;
};

class ClosedDescriptor : public testing::TestWithParam<ClosedDescriptorCase> {
protected:
    // Runs the case's program in a fresh stocked shop through a shell that
    // first applies `redirection` to the descriptor. On the real clock: the
    // fake clock's preloaded library opens a file of its own before main,
    // which would take the closed number itself.
    static DescriptorRun runWith(const std::string& redirection) {
        const ClosedDescriptorCase& c = GetParam();
        e2e::Shop shop;
        shop.write(e2e::kTimeFile, "T");
        shop.write(e2e::kStockFile, e2e::defaultStockFile());
        e2e::RunOptions options = e2e::onClock(e2e::Clock::real);
        options.args = {"-c", "exec \"$0\" " + std::to_string(c.fd) + redirection, e2e::programPath(c.program)};
        DescriptorRun result{shop.run("/bin/sh", c.input, options), {}};
        result.files = everyFileOf(shop);
        return result;
    }
};

TEST_P(ClosedDescriptor, BehavesAsOnDevNull) {
    const bool input = GetParam().fd == 0;
    const DescriptorRun closed = runWith(input ? "<&-" : ">&-");
    ASSERT_FALSE(closed.run.timedOut) << "it did not end";
    const DescriptorRun onNull = runWith(input ? "</dev/null" : ">/dev/null");
    EXPECT_EQ(closed.run.exitCode, 0);
    EXPECT_EQ(closed.run.exitCode, onNull.run.exitCode);
    EXPECT_EQ(closed.run.out, onNull.run.out);
    EXPECT_EQ(closed.run.err, onNull.run.err);
    EXPECT_EQ(closed.files, onNull.files);
    if (!GetParam().made.empty()) {
        EXPECT_EQ(closed.files.count(maskedName(GetParam().made)), 1u) << GetParam().made;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryProgram, ClosedDescriptor, testing::ValuesIn(kClosedDescriptorCases),
                         testcommon::CaseName());

}  // namespace
