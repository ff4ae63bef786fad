// Names between the records' CP949 and a user's UTF-8: what has a CP949 form
// gets it, what has none is refused rather than guessed, and every character
// of CP949 comes back as it was written.
#include "cp949.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shop_fixture.h"

namespace cp949test {

struct Encoding {
    const char* name;
    std::string utf8;
    std::optional<std::string> cp949;
};

void PrintTo(const Encoding& c, std::ostream* os) { *os << c.name; }

class ToCp949 : public testing::TestWithParam<Encoding> {};

TEST_P(ToCp949, WritesWhatCp949HoldsAndRefusesTheRest) { EXPECT_EQ(pos::toCp949(GetParam().utf8), GetParam().cp949); }

const std::vector<Encoding> kEncodings = {
    {"Ascii", "fruit,100", "fruit,100"},
    {"Empty", "", ""},
    {"Hangul", "\xEC\x82\xAC\xEA\xB3\xBC", "\xBB\xE7\xB0\xFA"},  // 사과
    {"HangulBetweenAscii",
     "a\xEB\x9D\xBC\xEB\xA9\xB4"
     "1",
     "a\xB6\xF3\xB8\xE9"
     "1"},                                                      // a라면1
    {"ExtendedHangulBeyondEucKr", "\xEA\xB0\x82", "\x81\x41"},  // 갂
    {"TheEuroSign", "\xE2\x82\xAC", "\xA2\xE6"},                // €
    {"AnEmojiCp949Lacks", "\xF0\x9F\x8D\x8E", std::nullopt},    // 🍎
    {"ThaiCp949Lacks", "\xE0\xB8\x81", std::nullopt},           // ก
    {"ALoneContinuationByte", "a\x80z", std::nullopt},
    {"ACutSequence", "\xEC\x82", std::nullopt},
    {"AnOverlongSlash", "\xC0\xAF", std::nullopt},
    {"ASurrogate", "\xED\xA0\x80", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cp949, ToCp949, testing::ValuesIn(kEncodings), testcommon::CaseName());

struct Decoding {
    const char* name;
    std::string cp949;
    std::string utf8;
};

void PrintTo(const Decoding& c, std::ostream* os) { *os << c.name; }

class FromCp949 : public testing::TestWithParam<Decoding> {};

// What is no CP949 character shows as \xNN, never dropped (the report
// page's own table has the rest).
TEST_P(FromCp949, KeepsWhatIsNoCharacterVisible) { EXPECT_EQ(pos::fromCp949(GetParam().cp949), GetParam().utf8); }

const std::vector<Decoding> kDecodings = {
    {"Hangul", "\xBB\xE7\xB0\xFA", "\xEC\x82\xAC\xEA\xB3\xBC"},  // 사과
    {"AnUnassignedCodeThatIconvTakesWhole", "a\xA2\xE8z", "a\\xA2\\xE8z"},
    {"AnUnassignedCodeAtTheEnd", "\xA2\xE8", "\\xA2\\xE8"},
};

INSTANTIATE_TEST_SUITE_P(Cp949, FromCp949, testing::ValuesIn(kDecodings), testcommon::CaseName());

// Every two-byte character of CP949 (lead 0x81 to 0xFE, trail 0x41 to 0xFE)
// that converts to UTF-8 converts back to the same two bytes, so a stock
// file exported and imported again keeps its names byte for byte.
TEST(Cp949, EveryCharacterComesBackAsItWas) {
    int characters = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x41; trail <= 0xFE; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string utf8 = pos::fromCp949(bytes);
            if (utf8.find("\\x") != std::string::npos) continue;  // no character there
            ++characters;
            ASSERT_EQ(pos::toCp949(utf8), bytes) << std::hex << lead << " " << trail;
        }
    }
    // 11,172 Hangul syllables, 4,888 Hanja and the symbols and jamo.
    EXPECT_GT(characters, 17000);
}

}  // namespace cp949test
