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
    "       posterm [--real-time] [--scanner]\n"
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
    "Without options it keeps its own calendar: every start is 27 September\n"
    "2017, 00:10, and a day passes in four minutes. A shop trades with\n"
    "--real-time: the machine's local date and time, to the second.\n"
    "\n"
    "  --real-time  run on the local date and time: real days, months and\n"
    "               years in every record, receipt numbers YYYYMMDDhhmmss (no\n"
    "               receipt is ever replaced), the day settled at midnight and\n"
    "               any day missed while off settled at the next start, and\n"
    "               each new day's stock carried on from the last\n"
    "  --scanner    a barcode scanner is at the home menu: an answer that is\n"
    "               exactly an item's barcode (a scanner types it and Enter)\n"
    "               adds that item, as choice 1 and the barcode would; any\n"
    "               other answer is a menu choice (an item whose barcode is\n"
    "               1 to 7 takes that answer, and the choice is then typed\n"
    "               01 to 07)\n"
    "  --help       print this text and exit\n"
    "  --version    print the version and exit\n"
    "  --folders    print the names of the record folders, one a line, and exit\n"
    "  --records    print each kind of record, a tab and its path in the shop\n"
    "               folder (YYYYMMDD a date, hhmm a time), one a line, and exit\n";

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

// How the terminal runs, from its command line.
struct Options {
    bool realTime = false;
    pos::SessionOptions session;
};

// The command line, read before anything starts: one of the printing
// options alone prints and ends the program with 0; the terminal's options,
// in any order, set `options`; any other argument ends it with 2 and a line
// on standard error. Returns no status when the terminal should start.
std::optional<int> handleArguments(int argc, char** argv, Options& options) {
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
        if (option == "--real-time") {
            options.realTime = true;
        } else if (option == "--scanner") {
            options.session.scanner = true;
        } else {
            return refuse(option);
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    Options options;
    if (const std::optional<int> status = handleArguments(argc, argv, options)) return *status;
    if (options.realTime) pos::useCalendar(pos::Calendar::real);
    std::ios::sync_with_stdio(false);
    // Caught before the shop is taken, so a stop during start-up's
    // completion of an interrupted sale lets that completion finish first.
    pos::catchStopSignals();
    pos::setProgramName("posterm");
    if (!pos::takeShop("posterm")) return 1;
    pos::StopAwareInput input;  // standard input, interrupted by a stop signal
    std::istream in(&input);
    return pos::exitStatus(pos::runTerminal(in, std::cout, options.session));
}
