#include "linereader.h"

#include <algorithm>
#include <cstring>

namespace pos {

LineReader::LineReader(std::streambuf& source, std::size_t block, std::size_t longest)
    : source_(source), longest_(longest > 0 ? longest : 1), buffer_(block > 0 ? block : 1) {}

void LineReader::give(std::vector<std::string_view>& lines, std::size_t stop) {
    if (stop - begin_ > longest_) {
        lines.emplace_back();
    } else {
        lines.emplace_back(buffer_.data() + begin_, stop - begin_);
    }
    begin_ = stop;
    scanned_ = 0;
}

bool LineReader::next(std::vector<std::string_view>& lines) {
    lines.clear();
    for (;;) {
        const char* const data = buffer_.data();
        if (skipping_) {
            // The rest of a line too long to read: up to its "\n", or all
            // that has been read.
            const void* lf = std::memchr(data + begin_, '\n', end_ - begin_);
            if (lf == nullptr) {
                begin_ = end_;
                scanned_ = 0;
                if (!refill()) break;
                continue;
            }
            begin_ = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
            scanned_ = 0;
            skipping_ = false;
        }
        while (const void* lf = std::memchr(data + begin_ + scanned_, '\n', end_ - begin_ - scanned_)) {
            give(lines, static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1);
        }
        if (!lines.empty()) return true;
        if (end_ - begin_ > longest_) {
            // Too long already: given out now, and its rest passed over.
            lines.emplace_back();
            begin_ = end_;
            scanned_ = 0;
            skipping_ = true;
            return true;
        }
        // Keep the views given out valid until now: read on only when none is left.
        scanned_ = end_ - begin_;
        if (!refill()) break;
    }
    if (begin_ == end_) return false;
    give(lines, end_);
    return true;
}

bool LineReader::refill() {
    if (atEnd_) return false;
    // What is left of the block is the start of a line: move it to the front,
    // and make room when the line alone fills the buffer (a little past the
    // longest line, enough to know that it is longer).
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size())
        buffer_.resize(std::max(buffer_.size() + 1, std::min(buffer_.size() * 2, longest_ + 1)));
    const std::streamsize want = static_cast<std::streamsize>(buffer_.size() - end_);
    const std::streamsize got = source_.sgetn(buffer_.data() + end_, want);
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    bytesRead_ += got;
    return true;
}

}  // namespace pos
