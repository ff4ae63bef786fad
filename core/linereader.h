// Reading a long record file line by line in blocks of a fixed size: one
// buffer for the whole file, no copy and no allocation per line, and never
// more of the file in memory than a block or the longest line read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <streambuf>
#include <string_view>
#include <vector>

namespace pos {

class LineReader {
public:
    static constexpr std::size_t kBlock = 64 * 1024;

    // The longest line read, its "\n" included. A record line is some tens
    // of bytes and an item name a word of the stock file, so this is far
    // above any line the system writes; what it bounds is the memory a
    // damaged file (one endless line, no line end) can take.
    static constexpr std::size_t kLongestLine = 1024 * 1024;

    // Reads from `source`, which must outlive the reader, `block` bytes at a
    // time, giving lines of up to `longest` bytes.
    explicit LineReader(std::streambuf& source, std::size_t block = kBlock, std::size_t longest = kLongestLine);

    // Replaces `lines` with the next lines of the file, all those that end in
    // the block read last (at least one), each with its "\n". Only a "\n"
    // ends a line: a lone "\r" is part of it, and a last line without a "\n"
    // is given as it is. A line longer than the block is still given whole.
    // A line longer than `longest` is not read: it is given as an empty view
    // (no line read is empty) and its bytes are passed over up to and
    // including its "\n", never read as lines of their own. The views hold
    // until the next call. False, with `lines` empty, at the end of the file.
    bool next(std::vector<std::string_view>& lines);

    // The bytes taken from the source so far, lines not read included.
    int64_t bytesRead() const { return bytesRead_; }

private:
    // Reads the next block behind what is left of the current one; false at
    // the end of the file.
    bool refill();

    // Gives the line [begin_, stop) to `lines`, or an empty view for a line
    // that is too long.
    void give(std::vector<std::string_view>& lines, std::size_t stop);

    std::streambuf& source_;
    std::size_t longest_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;    // the first byte not yet given out
    std::size_t scanned_ = 0;  // bytes from begin_ on known to hold no "\n"
    std::size_t end_ = 0;      // the end of what has been read
    bool atEnd_ = false;
    bool skipping_ = false;  // inside a line too long to read, already given out
    int64_t bytesRead_ = 0;
};

}  // namespace pos
