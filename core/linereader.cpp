#include "linereader.h"

#include <cstring>

namespace pos {

LineReader::LineReader(std::streambuf& source, std::size_t block) : source_(source), buffer_(block > 0 ? block : 1) {}

bool LineReader::next(std::vector<std::string_view>& lines) {
    lines.clear();
    for (;;) {
        const char* const data = buffer_.data();
        while (const void* lf = std::memchr(data + begin_ + scanned_, '\n', end_ - begin_ - scanned_)) {
            const std::size_t stop = static_cast<std::size_t>(static_cast<const char*>(lf) - data) + 1;
            lines.emplace_back(data + begin_, stop - begin_);
            begin_ = stop;
            scanned_ = 0;
        }
        if (!lines.empty()) return true;
        // Keep the views given out valid until now: read on only when none is left.
        scanned_ = end_ - begin_;
        if (!refill()) break;
    }
    if (begin_ == end_) return false;
    lines.emplace_back(buffer_.data() + begin_, end_ - begin_);
    begin_ = end_;
    scanned_ = 0;
    return true;
}

bool LineReader::refill() {
    if (atEnd_) return false;
    // What is left of the block is the start of a line: move it to the front,
    // and make room when the line alone fills the buffer.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
    const std::streamsize want = static_cast<std::streamsize>(buffer_.size() - end_);
    const std::streamsize got = source_.sgetn(buffer_.data() + end_, want);
    if (got <= 0) {
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

}  // namespace pos
