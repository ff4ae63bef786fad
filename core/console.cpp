#include "console.h"

#include <cstdlib>
#include <iostream>

#include "numbers.h"
#include "texts.h"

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

bool isSpace(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ConsoleScope::ConsoleScope(std::istream& in, std::ostream& o, bool runClear)
    : savedIn_(current().in),
      savedOut_(current().out),
      savedClear_(current().runClear),
      savedEnded_(current().ended) {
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
    if (!c.runClear) return;
    // The status of "clear" does not matter: a console without a terminal
    // type simply stays uncleared.
    const int status = std::system("clear");
    static_cast<void>(status);
}

std::optional<std::string> readWord() {
    Console& c = current();
    if (c.ended) return std::nullopt;
    c.out->flush();  // the prompt is visible before the read waits
    std::streambuf* buf = c.in->rdbuf();
    if (buf == nullptr) {
        c.ended = true;
        return std::nullopt;
    }
    // A file buffer throws on a read error (standard input redirected from a
    // folder, say); that counts as the end of input.
    try {
        int ch = buf->sgetc();
        while (ch != std::char_traits<char>::eof() && isSpace(ch)) ch = buf->snextc();
        if (ch == std::char_traits<char>::eof()) {
            c.ended = true;
            return std::nullopt;
        }
        std::string word;
        while (ch != std::char_traits<char>::eof() && !isSpace(ch)) {
            word.push_back(static_cast<char>(ch));
            ch = buf->snextc();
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

}  // namespace pos
