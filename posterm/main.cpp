// posterm: the shop's point-of-sale terminal. Start-up only; the terminal
// itself lives in the core.
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "descriptors.h"
#include "mainSystem.h"

namespace {

constexpr std::string_view kUsageHead =
    "Usage: posterm [--help | --version | --folders | --records]\n"
    "       posterm [--scanner]\n"
    "\n"
    "posterm is the point-of-sale terminal of a small shop: the cashier powers\n"
    "it on, scans items by barcode, takes cash, refunds past sales and settles\n"
    "each day. Its Korean texts, on screen and in the records, are CP949.\n"
    "\n"
    "It works in the current folder, which must hold its record folders:\n";

constexpr std::string_view kUsageTail =
    "It never creates them: `make run` in the source tree prepares them in\n"
    "./shop and starts the terminal there.\n"
    "\n"
    "It reads the cashier's choices from standard input. Choice 6 powers the\n"
    "terminal off (the power-on prompt comes back); the program ends at the end\n"
    "of its input (Ctrl-D on an empty line) or with Ctrl-C.\n"
    "\n"
    "  --scanner  a barcode scanner is at the home menu: an answer that is\n"
    "             exactly an item's barcode (a scanner types it and Enter) adds\n"
    "             that item, as choice 1 and the barcode would; any other answer\n"
    "             is a menu choice (an item whose barcode is 1 to 7 takes that\n"
    "             answer, and the choice is then typed 01 to 07)\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "  --folders  print the names of the record folders, one a line, and exit\n"
    "  --records  print each kind of record, a tab and its path in the shop\n"
    "             folder (YYYYMMDD a date, hhmm a time), one a line, and exit\n";

// The usage, with the record folders named from the folder table between
// its head and tail.
std::string usage() {
    std::string folders = " ";
    for (const char* folder : pos::kShopFolders) folders += std::string(" ") + folder;
    return std::string(kUsageHead) + folders + "\n" + std::string(kUsageTail);
}

// The record folders, one a line: what a script makes a shop folder from.
std::string folderLines() {
    std::string lines;
    for (const char* folder : pos::kShopFolders) lines += std::string(folder) + "\n";
    return lines;
}

// Each kind of record and its path, as "what<TAB>path" lines.
std::string recordLines() {
    std::string lines;
    for (const pos::RecordKind* kind : pos::kRecordKinds) {
        lines += std::string(kind->what) + "\t" + pos::recordPattern(*kind) + "\n";
    }
    return lines;
}

// The command line, read before anything starts: one of the printing
// options alone prints and ends the program with 0; the terminal's options,
// in any order, set `options`; any other argument ends it with 2 and a line
// on standard error. Returns no status when the terminal should start.
std::optional<int> handleArguments(int argc, char** argv, pos::SessionOptions& options) {
    if (argc < 2) return std::nullopt;
    const std::string_view first = argv[1];
    const bool known = first == "--help" || first == "--version" || first == "--folders" || first == "--records";
    if (known && argc == 2) {
        if (first == "--help") {
            std::cout << usage();
        } else if (first == "--folders") {
            std::cout << folderLines();
        } else if (first == "--records") {
            std::cout << recordLines();
        } else {
            std::cout << "posterm " POSTERM_VERSION "\n";
        }
        return 0;
    }
    const auto refuse = [](std::string_view argument) {
        std::cerr << "posterm: unexpected argument \"" << argument << "\"; try posterm --help\n";
        return 2;
    };
    if (known) return refuse(argv[2]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        if (option == "--scanner") {
            options.scanner = true;
        } else {
            return refuse(option);
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    pos::SessionOptions options;
    if (const std::optional<int> status = handleArguments(argc, argv, options)) return *status;
    std::ios::sync_with_stdio(false);
    // Caught before the shop is taken, so a stop during start-up's
    // completion of an interrupted sale lets that completion finish first.
    pos::catchStopSignals();
    pos::setProgramName("posterm");
    if (!pos::takeShop("posterm")) return 1;
    pos::StopAwareInput input;  // standard input, interrupted by a stop signal
    std::istream in(&input);
    return pos::exitStatus(pos::runTerminal(in, std::cout, options));
}
