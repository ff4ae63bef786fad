// The Korean texts come out as CP949 bytes whatever the compiler.
#include <gtest/gtest.h>

#include "texts.h"

namespace {

TEST(Texts, KoreanTextsAreCp949Bytes) {
    EXPECT_EQ(pos::text::soldSection, "\xC6\xC7\xB8\xC5\xBB\xF3\xC7\xB0\r\n");
    // CP949 stores a Hangul syllable in two bytes and UTF-8 in three, so the size reveals a wrong
    // encoding: four syllables and CR LF make 4 * 2 + 2 = 10, against 14 in UTF-8.
    EXPECT_EQ(pos::text::soldSection.size(), 10u);
    EXPECT_EQ(pos::text::refundedSection.size(), 10u);
    EXPECT_EQ(pos::text::receiptNumberLabel, "\xBF\xB5\xBC\xF6\xC1\xF5 \xB9\xF8\xC8\xA3 : ");
    EXPECT_EQ(pos::text::receiptNumberLabel.size(), 14u);
    EXPECT_EQ(pos::text::dateLabel, "\xB3\xAF\xC2\xA5 : ");
    EXPECT_EQ(pos::text::dateLabel.size(), 7u);
    EXPECT_EQ(pos::text::totalLabel.size(), 6u);
    EXPECT_EQ(pos::text::backPrompt, "1. \xB5\xDA\xB7\xCE ");
}

}  // namespace
