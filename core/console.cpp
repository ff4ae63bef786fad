#include "console.h"

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>

#include "numbers.h"
#include "stopsignal.h"
#include "texts.h"
#include "tokenizer.h"

namespace pos {
namespace {

struct Console {
    std::istream* in = &std::cin;
    std::ostream* out = &std::cout;
    bool runClear = true;
    bool ended = false;
};

Console& current() {
    static Console console;
    return console;
}

std::string& programName() {
    static std::string name = "posterm";
    return name;
}

// Whether the folder `path` lies in is there (the working folder for a bare name).
bool folderExists(std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string_view::npos ? std::string(".") : std::string(path.substr(0, slash));
    struct stat info {};
    return ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Runs "sh -c clear" and waits for it. Not system(): it ignores SIGINT while
// it waits, and a Ctrl-C during the clear would be lost. A stop signal that
// comes meanwhile only interrupts the wait; the next prompt acts on it.
void runShellClear() {
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0) return;
    // The terminal ignores SIGPIPE; the command gets the usual default.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    char sh[] = "sh";
    char option[] = "-c";
    char command[] = "clear";
    char* argv[] = {sh, option, command, nullptr};
    pid_t child = -1;
    if (::posix_spawn(&child, "/bin/sh", nullptr, &attributes, argv, environ) == 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    }
    ::posix_spawnattr_destroy(&attributes);
}

}  // namespace

ConsoleScope::ConsoleScope(std::istream& in, std::ostream& o, bool runClear)
    : savedIn_(current().in), savedOut_(current().out), savedClear_(current().runClear), savedEnded_(current().ended) {
    current() = Console{&in, &o, runClear, false};
}

ConsoleScope::~ConsoleScope() {
    current().out->flush();
    current() = Console{savedIn_, savedOut_, savedClear_, savedEnded_};
}

std::ostream& out() { return *current().out; }

void say(std::string_view text) { current().out->write(text.data(), static_cast<std::streamsize>(text.size())); }

void clearScreen() {
    Console& c = current();
    c.out->flush();
    // The status of "clear" does not matter: a console without a terminal
    // type simply stays uncleared, and one that has gone away needs none.
    if (!c.runClear || c.out->bad()) return;
    runShellClear();
}

std::optional<std::string> readWord() {
    Console& c = current();
    if (c.ended) return std::nullopt;
    c.out->flush();  // the prompt is visible before the read waits
    std::streambuf* buf = c.in->rdbuf();
    // A console whose output has gone away (a closed pipe, a hung-up
    // terminal) and a stop signal caught before this prompt both end the
    // input here, whatever is still buffered.
    if (buf == nullptr || c.out->bad() || stopSignal() != 0) {
        c.ended = true;
        return std::nullopt;
    }
    // A file buffer throws on a read error (standard input redirected from a
    // folder, say); that counts as the end of input.
    try {
        std::string word;
        const int after = nextWord(*buf, word);
        if (word.empty()) {
            c.ended = true;
            return std::nullopt;
        }
        // A stop signal that cut the word short: the answer was never
        // finished, so the prompt reads the end of input.
        if (after == std::char_traits<char>::eof() && stopSignal() != 0) {
            c.ended = true;
            return std::nullopt;
        }
        return word;
    } catch (const std::ios_base::failure&) {
        c.ended = true;
        return std::nullopt;
    }
}

IntAnswer readInt() {
    const std::optional<std::string> word = readWord();
    if (!word) return {Answer::end, 0};
    if (const std::optional<int32_t> value = parseInt32(*word)) return {Answer::number, *value};
    return {Answer::invalid, 0};
}

void discardChar() {
    Console& c = current();
    if (c.ended) return;
    std::streambuf* buf = c.in->rdbuf();
    try {
        if (buf == nullptr || buf->sbumpc() == std::char_traits<char>::eof()) c.ended = true;
    } catch (const std::ios_base::failure&) {
        c.ended = true;
    }
}

void backView() {
    for (;;) {
        say(text::backPrompt);
        const IntAnswer answer = readInt();
        if (answer.kind == Answer::end) return;
        if (answer.kind == Answer::number && answer.value == 1) return;
    }
}

bool inputEnded() { return current().ended; }

void setProgramName(std::string_view name) { programName() = name; }

std::optional<int> answerHelpOrVersion(int argc, char** argv, std::string_view usage, std::string_view version) {
    if (argc != 2) return std::nullopt;
    const std::string_view argument = argv[1];
    if (argument == "--help") {
        std::cout << usage;
    } else if (argument == "--version") {
        std::cout << programName() << " " << version << "\n";
    } else {
        return std::nullopt;
    }
    return 0;
}

void reportFile(std::string_view path, std::string_view why) {
    current().out->flush();
    std::string line = programName();
    line += ": ";
    line += path;
    line += ": ";
    line += why;
    line += '\n';
    std::cerr << line;
    std::cerr.flush();
}

std::string reasonOf(int error) {
    if (error == EINVAL) return std::string(text::notARegularFile);
    if (error == ELOOP) return std::string(text::linkNotFollowed);
    if (error == 0) return std::string(text::failedForNoKnownReason);
    return std::strerror(error);
}

void reportFileError(std::string_view path, int error) { reportFile(path, reasonOf(error)); }

void reportReadError(std::string_view path, int error) {
    if (error == ENOENT && folderExists(path)) return;
    reportFileError(path, error);
}

}  // namespace pos
