// posreport: the shop's sales at a glance, one page drawn from the record
// files alone. Argument handling and output only; the reading lives in
// core/report, the drawing in core/reportpage.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "console.h"
#include "datestamp.h"
#include "descriptors.h"
#include "fileio.h"
#include "numbers.h"
#include "output.h"
#include "records.h"
#include "report.h"
#include "reportpage.h"

namespace {

namespace fs = std::filesystem;

// Turns a command line into one report: the arguments are read and checked, the output path is
// settled, the process moves into the shop folder, and the report is built there and written as a
// page or as CSV. The order matters, because the report code is given no folder and works in the
// current one, while a relative output path belongs to the folder the program was started in. A
// bad argument ends the run with 2, a shop or output failure with 1, each before a later step
// begins.
constexpr std::string_view kUsage =
    "Usage: posreport [--from YYYYMMDD] [--to YYYYMMDD] [--low N] [--csv] [-o FILE] [SHOP]\n"
    "       posreport --help | --version\n"
    "\n"
    "posreport draws the sales of a posterm shop from its record files: the days\n"
    "with their sales, refunds and net, charts of revenue per day and of sales\n"
    "per hour, the top items, the stock, and a check that the records agree.\n"
    "It writes one self-contained HTML page (UTF-8, no scripts) that prints on A4.\n"
    "\n"
    "SHOP is the shop folder (default: the current folder). posreport changes no\n"
    "record and takes no lock, so it may run beside a working terminal.\n"
    "\n"
    "  --from YYYYMMDD  the first day of the period (default: the first with a log)\n"
    "  --to YYYYMMDD    the last day of the period (default: the last with a log)\n"
    "  --low N          stock at or below N is marked low (default 10)\n"
    "  --csv            write the days table as CSV instead of the page\n"
    "  -o FILE          where to write (default: report.html, or report.csv with\n"
    "                   --csv, in the current folder); - for standard output.\n"
    "                   A device, FIFO or terminal is written in place, a link\n"
    "                   is followed; the shop's records are never written over\n"
    "  --               the next argument is SHOP, even when it starts with -\n"
    "  --help           print this text and exit\n"
    "  --version        print the version and exit\n"
    "\n"
    "Exit status: 0 when the report is written, 1 when SHOP is not a shop folder\n"
    "or the report cannot be written, 2 for a bad argument.\n";

// An empty options.from or options.to means that the option was not given; the check of their
// order relies on this. An output of "-" means standard output.
struct Arguments {
    pos::ReportOptions options;
    bool csv = false;
    std::string output;  // "" for the default
    std::string shop = ".";
};

// Returns the exit status itself, so that readArguments and main can both end with "return
// badArgument(...)".
int badArgument(const std::string& what) {
    std::cerr << "posreport: " << what << "; try posreport --help\n";
    return 2;
}

// Reads the command line into `args`; a status when the program should end.
std::optional<int> readArguments(int argc, char** argv, Arguments& args) {
    // Goes first: once help or the version has been answered, nothing else on the command line is
    // looked at.
    if (const std::optional<int> status = pos::answerHelpOrVersion(argc, argv, kUsage, POSTERM_VERSION)) return status;
    bool shopGiven = false;
    bool optionsEnded = false;  // after "--" every argument is SHOP
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--" && !optionsEnded) {
            optionsEnded = true;
            continue;
        }
        // A lone "-" or an empty argument counts as SHOP, being too short for an option. After
        // "--" everything does: in "posreport -- -x" the shop is "-x", and a second "--" would be
        // a shop name too.
        if (optionsEnded || arg.size() <= 1 || arg[0] != '-') {
            if (shopGiven) return badArgument("unexpected argument \"" + std::string(arg) + "\"");
            args.shop = std::string(arg);
            shopGiven = true;
            continue;
        }
        // Takes the next argument and moves i past it, so the loop does not read it again as an
        // option or as SHOP. It is taken whatever it looks like: "-o --csv" names a file "--csv".
        // False when the command line ends here.
        const auto value = [&](std::string& into) -> bool {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "--version") {
            return badArgument(std::string(arg) + " stands alone");
        } else if (arg == "--from" || arg == "--to") {
            std::string date;
            if (!value(date)) return badArgument(std::string(arg) + " wants a date YYYYMMDD");
            // Only tests the stamp; the text itself is kept in the options. When an option is
            // repeated, the last value wins.
            if (!pos::readDateStamp(date)) {
                return badArgument(std::string(arg) + " wants a date YYYYMMDD, not \"" + date + "\"");
            }
            (arg == "--from" ? args.options.from : args.options.to) = date;
        } else if (arg == "--low") {
            std::string n;
            if (!value(n)) return badArgument("--low wants a number");
            const std::optional<int32_t> low = pos::parseInt32(n);
            if (!low) return badArgument("--low wants a whole number, not \"" + n + "\"");
            args.options.low = *low;
        } else if (arg == "--csv") {
            args.csv = true;
        } else if (arg == "-o") {
            // An empty name is refused because an empty output stands for the default file; it
            // would otherwise pass unnoticed as if -o had not been given.
            if (!value(args.output) || args.output.empty())
                return badArgument("-o wants a file name, or - for standard output");
        } else {
            return badArgument("unknown option \"" + std::string(arg) + "\"");
        }
    }
    // By the days' numbers: 201709100 comes after 20170932.
    if (!args.options.from.empty() && !args.options.to.empty() &&
        pos::readDateStamp(args.options.from) > pos::readDateStamp(args.options.to)) {
        return badArgument("--from " + args.options.from + " is after --to " + args.options.to);
    }
    return std::nullopt;
}

// When the page was made, on the machine's clock in its own time zone, the
// date written as the page writes the simulated days: "2026-03-01 14:05 KST
// (+0900)".
std::string madeAt() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills in the local zone as well, which %Z and %z print below.
    localtime_r(&now, &local);
    std::ostringstream text;
    text << std::put_time(&local, "%Y-%m-%d %H:%M %Z (%z)");
    return text.str();
}

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    pos::setProgramName("posreport");
    Arguments args;
    if (const std::optional<int> status = readArguments(argc, argv, args)) return *status;

    // Passed to the filesystem calls so that a failed lookup returns a value instead of throwing;
    // its content is not read.
    std::error_code ec;
    if (!fs::exists(args.shop, ec)) {
        std::cerr << "posreport: " << args.shop << ": no such folder\n";
        return 1;
    }
    if (!fs::is_directory(args.shop, ec)) {
        std::cerr << "posreport: " << args.shop << " is not a folder\n";
        return 1;
    }
    // Both paths are made absolute before the chdir below. Started in /home with SHOP "shop", the
    // default page is /home/report.html; resolved after the chdir it would land in /home/shop.
    const fs::path shop = fs::absolute(args.shop, ec);
    const bool toStandardOutput = args.output == "-";
    fs::path output;
    if (!toStandardOutput) {
        output = fs::absolute(args.output.empty() ? (args.csv ? "report.csv" : "report.html") : args.output, ec);
        // An empty refusal means the path may be written. Asking now rejects a bad output path
        // before the report is built; standard output has no path to check.
        if (const std::string refusal = pos::outputRefusal(output.string(), shop.string()); !refusal.empty())
            return badArgument(refusal);
    }
    // isShopFolder and buildReport take no path, so the shop has to be the current folder before
    // either is called.
    if (::chdir(shop.c_str()) != 0) {
        std::cerr << "posreport: " << args.shop << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!pos::isShopFolder()) {
        std::cerr << "posreport: " << args.shop << " is not a shop folder (none of its record folders is there)\n";
        return 1;
    }

    const pos::Report report = pos::buildReport(args.options);
    // The page is given the shop as the user typed it, not the absolute path.
    const std::string content = args.csv ? pos::daysCsv(report) : pos::reportPage(report, {args.shop, madeAt()});
    if (toStandardOutput) return pos::writeStandardOutput(content) ? 0 : 1;
    if (!pos::writeOutput(output.string(), content)) {
        // Saved before anything is printed, since the stream output and the building of the
        // message may change errno.
        const int cause = errno;
        std::cerr << "posreport: " << output.string() << ": " << pos::outputFailure(cause, output.string()) << "\n";
        return 1;
    }
    return 0;
}
