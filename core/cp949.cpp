#include "cp949.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace pos {
namespace {

bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// One iconv conversion descriptor for the run, opened on first use.
class Cp949Converter {
public:
    Cp949Converter() : cd_(iconv_open("UTF-8", "CP949")) {}
    ~Cp949Converter() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Cp949Converter(const Cp949Converter&) = delete;
    Cp949Converter& operator=(const Cp949Converter&) = delete;

    std::string convert(std::string_view bytes) {
        if (isAscii(bytes)) return std::string(bytes);
        std::string out;
        out.reserve(bytes.size() + bytes.size() / 2);
        const bool usable = cd_ != reinterpret_cast<iconv_t>(-1);
        std::size_t at = 0;
        while (at < bytes.size()) {
            // ASCII needs no conversion: the common case goes by at once.
            const unsigned char c = static_cast<unsigned char>(bytes[at]);
            if (c < 0x80) {
                out += static_cast<char>(c);
                ++at;
                continue;
            }
            if (usable) {
                iconv(cd_, nullptr, nullptr, nullptr, nullptr);
                // One character: a lead byte and, when it needs one, a trail byte.
                char* in = const_cast<char*>(bytes.data() + at);
                std::size_t inLeft = std::min<std::size_t>(2, bytes.size() - at);
                char buffer[8];
                char* outAt = buffer;
                std::size_t outLeft = sizeof buffer;
                const std::size_t before = inLeft;
                const std::size_t result = iconv(cd_, &in, &inLeft, &outAt, &outLeft);
                const std::size_t used = before - inLeft;
                // A two-byte character converts whole, or a one-byte one and
                // the next byte stops it (EILSEQ / EINVAL after one). glibc
                // takes some unassigned codes (0xA2E8) whole and writes
                // nothing for them: those are no character either.
                if (used > 0 && outAt > buffer &&
                    (result != static_cast<std::size_t>(-1) || errno == EILSEQ || errno == EINVAL || errno == E2BIG)) {
                    out.append(buffer, static_cast<std::size_t>(outAt - buffer));
                    at += used;
                    continue;
                }
            }
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            out += escape;
            ++at;
        }
        return out;
    }

private:
    iconv_t cd_;
};

// The other way, one descriptor for the run as well.
class Cp949Encoder {
public:
    Cp949Encoder() : cd_(iconv_open("CP949", "UTF-8")) {}
    ~Cp949Encoder() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    Cp949Encoder(const Cp949Encoder&) = delete;
    Cp949Encoder& operator=(const Cp949Encoder&) = delete;

    std::optional<std::string> convert(std::string_view utf8) {
        if (isAscii(utf8)) return std::string(utf8);
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // A CP949 character never takes more bytes than its UTF-8 form.
        std::string out(utf8.size(), '\0');
        char* in = const_cast<char*>(utf8.data());
        std::size_t inLeft = utf8.size();
        char* outAt = out.data();
        std::size_t outLeft = out.size();
        if (iconv(cd_, &in, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) {
            return std::nullopt;
        }
        out.resize(out.size() - outLeft);
        return out;
    }

private:
    iconv_t cd_;
};

}  // namespace

std::string fromCp949(std::string_view bytes) {
    static Cp949Converter converter;
    return converter.convert(bytes);
}

std::optional<std::string> toCp949(std::string_view utf8) {
    static Cp949Encoder encoder;
    return encoder.convert(utf8);
}

}  // namespace pos
