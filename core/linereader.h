// Reading a long record file line by line in blocks of a fixed size: one
// buffer for the whole file, no copy and no allocation per line, and never
// more of the file in memory than a block or the longest line.
#pragma once

#include <cstddef>
#include <streambuf>
#include <string_view>
#include <vector>

namespace pos {

class LineReader {
public:
    static constexpr std::size_t kBlock = 64 * 1024;

    // Reads from `source`, which must outlive the reader, `block` bytes at a time.
    explicit LineReader(std::streambuf& source, std::size_t block = kBlock);

    // Replaces `lines` with the next lines of the file, all those that end in
    // the block read last (at least one), each with its "\n". Only a "\n"
    // ends a line: a lone "\r" is part of it, and a last line without a "\n"
    // is given as it is. A line longer than the block is still given whole.
    // The views hold until the next call. False, with `lines` empty, at the
    // end of the file.
    bool next(std::vector<std::string_view>& lines);

private:
    // Reads the next block behind what is left of the current one; false at
    // the end of the file.
    bool refill();

    std::streambuf& source_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;    // the first byte not yet given out
    std::size_t scanned_ = 0;  // bytes from begin_ on known to hold no "\n"
    std::size_t end_ = 0;      // the end of what has been read
    bool atEnd_ = false;
};

}  // namespace pos
