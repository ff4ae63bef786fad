// posterm: the shop's point-of-sale terminal. Start-up only; the terminal
// itself lives in the core.
#include <iostream>
#include <optional>
#include <string_view>

#include "descriptors.h"
#include "mainSystem.h"

namespace {

constexpr std::string_view kUsage =
    "Usage: posterm [--help | --version]\n"
    "\n"
    "posterm is the point-of-sale terminal of a small shop: the cashier powers\n"
    "it on, scans items by barcode, takes cash, refunds past sales and settles\n"
    "each day. Its Korean texts, on screen and in the records, are CP949.\n"
    "\n"
    "It works in the current folder, which must hold its eight record folders:\n"
    "  stock sale saleinfo refund refundinfo settle std time\n"
    "It never creates them: `make run` in the source tree prepares them in\n"
    "./shop and starts the terminal there.\n"
    "\n"
    "It reads the cashier's choices from standard input. Choice 6 powers the\n"
    "terminal off (the power-on prompt comes back); the program ends at the end\n"
    "of its input (Ctrl-D on an empty line) or with Ctrl-C.\n"
    "\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n";

// The command line, read before anything starts: --help or --version alone
// prints and ends the program with 0; any other argument ends it with 2 and
// a line on standard error. Returns no status when the terminal should start.
std::optional<int> handleArguments(int argc, char** argv) {
    if (argc < 2) return std::nullopt;
    const std::string_view first = argv[1];
    const bool known = first == "--help" || first == "--version";
    if (known && argc == 2) {
        if (first == "--help") {
            std::cout << kUsage;
        } else {
            std::cout << "posterm " POSTERM_VERSION "\n";
        }
        return 0;
    }
    std::cerr << "posterm: unexpected argument \"" << (known ? argv[2] : argv[1]) << "\"; try posterm --help\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    if (const std::optional<int> status = handleArguments(argc, argv)) return *status;
    std::ios::sync_with_stdio(false);
    // Caught before the shop is taken, so a stop during start-up's
    // completion of an interrupted sale lets that completion finish first.
    pos::catchStopSignals();
    pos::setProgramName("posterm");
    if (!pos::takeShop("posterm")) return 1;
    pos::StopAwareInput input;  // standard input, interrupted by a stop signal
    std::istream in(&input);
    return pos::exitStatus(pos::runTerminal(in, std::cout, pos::SessionOptions{}));
}
