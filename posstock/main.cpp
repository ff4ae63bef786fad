// posstock: the shop's own items, in the stock file the terminal loads at its
// next start: listed, imported from a spreadsheet's CSV and exported to one,
// a delivery received, a price set, an item removed. Argument handling, the
// shop folder and the output only; the CSV and its checks live in
// core/stockcsv, the stock file's reading and writing in the formats layer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "FileManager.h"
#include "clock.h"
#include "console.h"
#include "cp949.h"
#include "descriptors.h"
#include "fileio.h"
#include "intent.h"
#include "output.h"
#include "records.h"
#include "shop.h"
#include "stockcsv.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kUsageHead =
    "Usage: posstock [list] [--csv] [SHOP]\n"
    "       posstock import [--merge] FILE [SHOP]\n"
    "       posstock export [-o FILE] [SHOP]\n"
    "       posstock receive FILE [SHOP]\n"
    "       posstock price BARCODE PRICE [SHOP]\n"
    "       posstock remove BARCODE [SHOP]\n"
    "       posstock --help | --version\n"
    "\n"
    "posstock keeps the items of a posterm shop: the stock file that the terminal\n"
    "loads at its next start (";

constexpr std::string_view kUsageRealTime =
    "), in CP949.\n"
    "With --real-time (before or after the verb), for a terminal that runs with\n"
    "posterm --real-time, that is today's stock file (";

constexpr std::string_view kUsageTail =
    "\n"
    "of the local date); while it does not exist, the newest earlier day's, which\n"
    "the terminal carries into today's: posstock then works on those items and\n"
    "writes a change as today's file, the earlier day's left as it is.\n"
    "\n"
    "  list      show the items: name, barcode, price and quantity (the default)\n"
    "  import    make the items of the CSV file FILE the whole list\n"
    "  export    write the items as CSV, to standard output or FILE\n"
    "  receive   add the quantities of a delivery, a CSV of barcode,quantity\n"
    "  price     set the price of the item of BARCODE\n"
    "  remove    take the item of BARCODE off the list\n"
    "\n"
    "A CSV is UTF-8 with a header line naming its columns, in any order:\n"
    "name,price,barcode,quantity (receive: barcode,quantity). FILE - reads\n"
    "standard input. Every row is checked first: one bad row and nothing is\n"
    "written, each bad row named on standard error with its line. SHOP is the\n"
    "shop folder (default: the current folder). list and export only read; the\n"
    "others hold the shop as the terminal does, so not while a terminal runs.\n"
    "\n"
    "  --csv      list as CSV, the same as export\n"
    "  --merge    import: change the items of the CSV's barcodes, add new ones\n"
    "             at the end, and keep the rest\n"
    "  -o FILE    export: write to FILE (- for standard output)\n"
    "  --real-time\n"
    "             the shop's terminal runs on the local date and time: work on\n"
    "             today's stock file, as above\n"
    "  --         what follows is no option, even when it starts with -\n"
    "  --help     print this text and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 when SHOP is not a shop folder, a terminal runs\n"
    "in it or a file cannot be read or written, 2 for a bad argument or a bad\n"
    "row.\n";

// The usage, with the paths of the stock file the terminal loads at its
// next start: on the simulated calendar that of its first day, where a
// program that starts no clock stands; on the real one, today's.
std::string usage() {
    return std::string(kUsageHead) + pos::stockFilePathForDay(pos::day.load()) + std::string(kUsageRealTime) +
           pos::recordPattern(pos::kStockFileRecord) + std::string(kUsageTail);
}

enum class Verb { list, importItems, exportItems, receive, price, remove };

struct VerbName {
    std::string_view word;
    Verb verb;
    std::size_t operands;  // before SHOP
    std::string_view wants;
};

constexpr VerbName kVerbs[] = {
    {"list", Verb::list, 0, ""},
    {"import", Verb::importItems, 1, "a CSV FILE, or - for standard input"},
    {"export", Verb::exportItems, 0, ""},
    {"receive", Verb::receive, 1, "a CSV FILE of barcode,quantity, or - for standard input"},
    {"price", Verb::price, 2, "a BARCODE and a PRICE"},
    {"remove", Verb::remove, 1, "a BARCODE"},
};

struct Arguments {
    const VerbName* verb = &kVerbs[0];
    bool csv = false;
    bool merge = false;
    // The stock file is that of a terminal on the real calendar.
    bool realTime = false;
    std::string output;  // -o; "" or "-" for standard output
    std::vector<std::string> operands;
    std::string shop = ".";
};

int badArgument(const std::string& what) {
    std::cerr << "posstock: " << what << "; try posstock --help\n";
    return 2;
}

// Reads the command line into `args`; a status when the program should end.
std::optional<int> readArguments(int argc, char** argv, Arguments& args) {
    if (const std::optional<int> status = pos::answerHelpOrVersion(argc, argv, usage(), POSTERM_VERSION)) return status;
    int i = 1;
    // The calendar's option may come before the verb too, as a shop's
    // command line for the terminal has it first.
    while (i < argc && std::string_view(argv[i]) == "--real-time") {
        args.realTime = true;
        ++i;
    }
    if (i < argc) {
        for (const VerbName& v : kVerbs) {
            if (argv[i] == v.word) {
                args.verb = &v;
                ++i;
                break;
            }
        }
    }
    const std::string verb(args.verb->word);
    bool options = true;
    for (; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (options && arg.size() > 1 && arg[0] == '-') {
            if (arg == "--help" || arg == "--version") return badArgument(std::string(arg) + " stands alone");
            if (arg == "--real-time") {
                args.realTime = true;
            } else if (arg == "--csv" && args.verb->verb == Verb::list) {
                args.csv = true;
            } else if (arg == "--merge" && args.verb->verb == Verb::importItems) {
                args.merge = true;
            } else if (arg == "-o" && args.verb->verb == Verb::exportItems) {
                if (i + 1 >= argc || argv[i + 1][0] == '\0')
                    return badArgument("-o wants a file name, or - for standard output");
                args.output = argv[++i];
            } else if (arg == "--csv" || arg == "--merge" || arg == "-o") {
                return badArgument(std::string(arg) + " is not an option of posstock " + verb);
            } else {
                return badArgument("unknown option \"" + std::string(arg) + "\"");
            }
        } else {
            args.operands.emplace_back(arg);
        }
    }
    const std::size_t wanted = args.verb->operands;
    if (args.operands.size() < wanted) return badArgument(verb + " wants " + std::string(args.verb->wants));
    if (args.operands.size() > wanted + 1) {
        return badArgument("unexpected argument \"" + args.operands[wanted + 1] + "\"");
    }
    if (args.operands.size() == wanted + 1) {
        args.shop = args.operands.back();
        args.operands.pop_back();
    }
    return std::nullopt;
}

// ==== Files ====

// Where export -o puts the CSV, by what stands there, as posreport writes
// its page (fileio's writeOutput): a regular file or a new name is replaced
// whole, a device, FIFO or terminal written in place, a link followed.
bool writeOutput(const std::string& path, std::string_view content) {
    if (!pos::writeOutput(path, content)) {
        const int cause = errno;
        std::cerr << "posstock: " << path << ": " << pos::outputFailure(cause, path) << "\n";
        return false;
    }
    return true;
}

// The whole of the CSV at `path` (- for standard input); false, with a line
// on standard error, when it cannot be read.
bool readInput(const std::string& path, const std::string& shown, std::string& content) {
    const int fd = path == "-" ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    bool readable = fd >= 0 && ::fstat(fd, &info) == 0;
    if (readable && S_ISDIR(info.st_mode)) {
        errno = EISDIR;
        readable = false;
    }
    // Read straight into the text, room for a regular file's size made first
    // (and more taken while it grows or for what is no regular file).
    std::size_t length = 0;
    content.resize(readable && S_ISREG(info.st_mode) ? static_cast<std::size_t>(info.st_size) + 1 : 1 << 16);
    while (readable) {
        if (length == content.size()) content.resize(content.size() * 2);
        const ssize_t n = ::read(fd, content.data() + length, content.size() - length);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            readable = false;
            break;
        }
        length += static_cast<std::size_t>(n);
    }
    content.resize(length);
    const int error = errno;
    if (fd >= 0 && fd != STDIN_FILENO) ::close(fd);
    if (!readable) {
        std::cerr << "posstock: " << shown << ": " << std::strerror(error) << "\n";
        return false;
    }
    return true;
}

// The stock the terminal would load from `path` into `list`: the file's
// items, or the default stock when there is none. False, with a line on
// standard error, when the file is there but cannot be read (the terminal
// would keep it as it is, and so must posstock).
bool readStock(const std::string& path, pos::StockList& list, bool sayWhenMissing) {
    const pos::StockFileStatus found = pos::readStockFile(path, list);
    const int error = errno;
    switch (found) {
        case pos::StockFileStatus::read: return true;
        case pos::StockFileStatus::missing:
            pos::initStockList(list);
            pos::addDefaultStock(list);
            if (sayWhenMissing) {
                std::cerr << "posstock: there is no " << path << " yet: the terminal starts with these default items\n";
            }
            return true;
        case pos::StockFileStatus::unreadable: break;
    }
    std::cerr << "posstock: " << path << ": " << std::strerror(error) << "\n";
    return false;
}

// The stock file the terminal loads at its next start, which posstock reads
// (`from`), and the one a change is written to (`to`). On the simulated
// calendar both are its first day's: a program that starts no clock stands
// there. On the real one `to` is today's, and `from` is today's too unless a
// start would carry the newest earlier day's file into it.
struct StockFiles {
    std::string from;
    std::string to;
};

StockFiles stockFilesOf(pos::Calendar calendar) {
    if (calendar == pos::Calendar::simulated) {
        const std::string first = pos::stockFilePathForDay(pos::day.load());
        return {first, first};
    }
    std::string from = pos::stockFileOfNextStart(calendar);
    return {std::move(from), pos::todaysStockFilePath()};
}

// ==== The verbs ====

void printProblems(const std::string& source, const std::vector<pos::RowProblem>& problems) {
    for (const pos::RowProblem& p : problems) {
        std::cerr << "posstock: " << source;
        if (p.line > 0) std::cerr << ":" << p.line;
        std::cerr << ": " << (p.field.empty() ? "" : p.field + ": ") << p.reason << "\n";
    }
}

// The problems of a CSV's rows one by one and those of the rows together, in
// line order. With any, the list that the rows changed is not written.
std::vector<pos::RowProblem> allOf(std::vector<pos::RowProblem> rows, const std::vector<pos::RowProblem>& together) {
    rows.insert(rows.end(), together.begin(), together.end());
    std::stable_sort(rows.begin(), rows.end(),
                     [](const pos::RowProblem& a, const pos::RowProblem& b) { return a.line < b.line; });
    return rows;
}

// An item as the success lines name it: its name and barcode in UTF-8.
std::string itemText(const pos::Stock& s) { return pos::fromCp949(s.name) + " (" + pos::fromCp949(s.barcode) + ")"; }

int show(const Arguments& args, const std::string& stockPath) {
    pos::StockList list;
    if (!readStock(stockPath, list, true)) return 1;
    if (args.verb->verb == Verb::list && !args.csv) return pos::writeStandardOutput(pos::itemsTable(list)) ? 0 : 1;
    int64_t notCp949 = 0;
    const std::string csv = pos::itemsCsv(list, &notCp949);
    if (notCp949 > 0) {
        std::cerr << "posstock: " << notCp949 << (notCp949 == 1 ? " item holds" : " items hold")
                  << " bytes that are not CP949, written as \\xNN; an import takes those as written\n";
    }
    if (args.output.empty() || args.output == "-") return pos::writeStandardOutput(csv) ? 0 : 1;
    return writeOutput(args.output, csv) ? 0 : 1;
}

// Changes the list as the verb says; a status when it may not be written,
// having said why. `csv` is left holding the CSV read, if any.
std::optional<int> change(const Arguments& args, const std::string& input, pos::StockList& list, std::string& done,
                          std::string& csv) {
    // Every verb that changes the list has an operand: the CSV or the barcode.
    const std::string source = args.operands[0] == "-" ? "standard input" : args.operands[0];
    switch (args.verb->verb) {
        case Verb::importItems: {
            if (!readInput(input, source, csv)) return 1;
            pos::ItemRows read;
            pos::readItemsCsv(csv, read);
            const std::size_t count = read.lines.size();
            const int64_t longNames = read.longNames;
            int64_t added = 0, changed = 0;
            const std::vector<pos::RowProblem> problems = allOf(
                read.problems, args.merge ? pos::mergeItems(list, read, added, changed) : pos::importItems(list, read));
            if (!problems.empty()) {
                printProblems(source, problems);
                return 2;
            }
            if (longNames > 0) {
                std::cerr << "posstock: " << longNames << (longNames == 1 ? " name is" : " names are")
                          << " longer than 7 bytes: the terminal reads names whole, but its screens line up names"
                             " of at most 7 bytes\n";
            }
            const std::string items = std::to_string(count) + (count == 1 ? " item" : " items");
            done = args.merge ? std::to_string(changed) + " changed and " + std::to_string(added) + " added of " + items
                              : items + " imported";
            return std::nullopt;
        }
        case Verb::receive: {
            if (!readInput(input, source, csv)) return 1;
            const pos::DeliveryRows read = pos::readDeliveryCsv(csv);
            const std::vector<pos::RowProblem> problems = allOf(read.problems, pos::receiveItems(list, read.rows));
            if (!problems.empty()) {
                printProblems(source, problems);
                return 2;
            }
            done = std::to_string(read.rows.size()) + (read.rows.size() == 1 ? " item" : " items") + " received";
            return std::nullopt;
        }
        case Verb::price:
        case Verb::remove: {
            std::string barcode;
            int32_t price = 0;
            pos::RowProblem bad;
            if (!pos::readBarcode(args.operands[0], barcode, bad) ||
                (args.verb->verb == Verb::price && !pos::readPrice(args.operands[1], price, bad))) {
                std::cerr << "posstock: " << bad.field << " " << bad.reason << "\n";
                return 2;
            }
            pos::Stock* entry = pos::findBarcode(list, barcode);
            if (entry == nullptr) {
                std::cerr << "posstock: barcode \"" << args.operands[0] << "\" is not on the list\n";
                return 2;
            }
            if (args.verb->verb == Verb::price) {
                entry->price = price;
                done = itemText(*entry) + " now costs " + std::to_string(price);
            } else {
                done = itemText(*entry) + " removed";
                pos::removeItem(entry);
            }
            return std::nullopt;
        }
        case Verb::list:
        case Verb::exportItems: break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    pos::openStandardDescriptors();
    pos::setProgramName("posstock");
    Arguments args;
    if (const std::optional<int> status = readArguments(argc, argv, args)) return *status;

    // Paths the user gave are taken from where posstock was started.
    std::error_code ec;
    std::string input;
    if (!args.operands.empty() && (args.verb->verb == Verb::importItems || args.verb->verb == Verb::receive)) {
        input = args.operands[0] == "-" ? "-" : fs::absolute(args.operands[0], ec).string();
    }
    if (!args.output.empty() && args.output != "-") {
        const fs::path output = fs::absolute(args.output, ec);
        if (const std::string refusal = pos::outputRefusal(output.string(), args.shop); !refusal.empty()) {
            return badArgument(refusal);
        }
        args.output = output.string();
    }
    if (!fs::is_directory(args.shop, ec)) {
        std::cerr << "posstock: " << args.shop
                  << (fs::exists(args.shop, ec) ? " is not a folder\n" : ": no such folder\n");
        return 1;
    }
    if (::chdir(args.shop.c_str()) != 0) {
        std::cerr << "posstock: " << args.shop << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    if (!fs::is_directory(pos::kStockFileRecord.folder, ec)) {
        std::cerr << "posstock: " << args.shop << " is not a shop folder (it has no " << pos::kStockFileRecord.folder
                  << " folder)\n";
        return 1;
    }
    const pos::Calendar calendar = args.realTime ? pos::Calendar::real : pos::Calendar::simulated;
    pos::useCalendar(calendar);

    if (args.verb->verb == Verb::list || args.verb->verb == Verb::exportItems) {
        const StockFiles files = stockFilesOf(calendar);
        if (files.from != files.to) {
            std::cerr << "posstock: there is no " << files.to << " yet: the terminal carries these items of "
                      << files.from << " into it\n";
        }
        return show(args, files.from);
    }

    // From here on the shop is this program's: a terminal started now is
    // refused, and an operation a stopped terminal left is completed first,
    // so that its stock file cannot replace this one's at the next start.
    if (!pos::takeShop("posstock")) return 1;
    struct stat info {};
    if (::lstat(pos::kIntentPath, &info) == 0) {
        std::cerr << "posstock: an interrupted operation (" << pos::kIntentPath
                  << ") is not completed yet; nothing is written\n";
        return 1;
    }
    // Found once the shop is held: the completion of a stopped terminal's
    // operation may just have written today's stock file.
    const StockFiles files = stockFilesOf(calendar);
    pos::StockList list;
    if (args.verb->verb == Verb::importItems && !args.merge) {
        // The list is replaced whole; the old one need only be a file that
        // could be read, not one the terminal keeps as it is.
        pos::RecordFile old;
        if (!pos::openRecord(files.from, old) && errno != ENOENT) {
            std::cerr << "posstock: " << files.from << ": " << std::strerror(errno) << "\n";
            return 1;
        }
    } else if (!readStock(files.from, list, false)) {
        return 1;
    }
    std::string done;
    std::string text;
    if (const std::optional<int> status = change(args, input, list, done, text)) return *status;
    // The stock file's text takes over the room of the CSV read, which is
    // no longer needed and about as long: a large import then touches no new
    // memory for it.
    pos::stockFileContent(list, text);
    if (!pos::replaceFile(files.to, text)) {
        std::cerr << "posstock: " << files.to << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    return pos::writeStandardOutput(files.to + ": " + done + "\n") ? 0 : 1;
}
