// Console input and output for every prompt of the terminal.
//
// All dialogue goes through the current console, a pair of streams that
// defaults to standard input and output; a whole session can be run on other
// streams (tests, fuzzing) with a ConsoleScope. Reads behave like scanf's:
// white space before a word is skipped, the read stops right after the word's
// last character and leaves what follows unread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// Routes the console to the given streams for the scope's lifetime.
// runClear = false skips the shell's "clear" (in-process runs and fuzzing).
class ConsoleScope {
public:
    ConsoleScope(std::istream& in, std::ostream& out, bool runClear);
    ~ConsoleScope();
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

private:
    std::istream* savedIn_;
    std::ostream* savedOut_;
    bool savedClear_;
    bool savedEnded_;
};

// The stream every screen and message is printed to.
std::ostream& out();

// Prints a text as it stands.
void say(std::string_view text);

// Clears the console with the shell command "clear", run as "sh -c clear"
// (flushing first so the order on screen is kept), unless the current
// console disables it or its output has failed.
void clearScreen();

// How a numeric prompt was answered.
enum class Answer { number, invalid, end };
struct IntAnswer {
    Answer kind;
    int32_t value;  // meaningful only for Answer::number
};

// Reads one word and judges it as a decimal integer. A word that is not a
// whole decimal integer in the 32-bit range is consumed and is invalid. At the
// end of input (or on a read error) the answer is end, and stays end. A
// console whose output stream has failed (it has gone away), and a stop
// signal caught by posterm (stopsignal.h), count as the end of input too.
IntAnswer readInt();

// Reads one word of any length; nullopt at the end of input.
std::optional<std::string> readWord();

// Reads and drops exactly one character (the line end after "No:").
void discardChar();

// The back prompt: prints "1. 뒤로 " and reads until the answer is 1. The end of
// input counts as 1, so the operation that asked completes.
void backView();

// True once a read has met the end of input; the session then winds down.
bool inputEnded();

// ==== Failures on standard error ====
// Beside the console's own short failure lines, a record file that fails is
// named on standard error with the reason, one line each, as in
// "posterm: " + the sale log's path + ": No space left on device".
// The console is flushed first, so on one screen the lines keep their order.

// The program name those lines begin with: "posterm" until a program sets its own.
void setProgramName(std::string_view name);

// A command line of one lone --help or --version: prints `usage`, or the
// program's name and `version`, on standard output and gives the exit
// status 0; nullopt for any other command line.
std::optional<int> answerHelpOrVersion(int argc, char** argv, std::string_view usage, std::string_view version);

// Prints "<program>: <path>: <why>" on standard error.
void reportFile(std::string_view path, std::string_view why);

// Why a record file failed, for `error` (an errno value): the system's text,
// but EINVAL, which fileio gives for a record's place taken by something
// that is no regular file, says so.
std::string reasonOf(int error);

// The line for a record file that could not be opened or written, with the
// reasonOf `error`.
void reportFileError(std::string_view path, int error);

// The same for a record that was to be read, but a file that simply is not
// there (ENOENT while its folder is) is no failure and says nothing.
void reportReadError(std::string_view path, int error);

}  // namespace pos
