// Numbers that must never name a receipt file, shared by the unit and the
// end-to-end refund tests so the two lists cannot drift apart.
//
// Only a number of 1 to 15 decimal digits goes into a receipt path. Each case
// is a word typed at the receipt prompt and, where the word would reach a
// file as a path, the bait a test puts there (with any folder the path runs
// through): a refund must report the receipt missing and never read the bait.
// Paths are relative to the shop folder.
#pragma once

#include <ostream>

namespace testcommon {

struct NoFileNumber {
    const char* name;    // the case's test name
    const char* number;  // typed at the receipt prompt
    const char* folder;  // made first so the bait's path resolves, or ""
    const char* bait;    // a receipt-shaped file where the word leads, or ""
};

inline constexpr NoFileNumber kNumbersThatNameNoFile[] = {
    {"Unknown", "201709270011", "", ""},
    // sale/sale_/../../x.txt is x.txt in the shop folder.
    {"UpAndOut", "/../../x", "sale/sale_", "x.txt"},
    {"UpAndAcross", "../x", "sale/sale_..", "sale/sale_../x.txt"},
    {"ThroughAFolder", "../sale/sale_201709270010", "sale/sale_../sale", "sale/sale_../sale/sale_201709270010.txt"},
    {"TrailingLetter", "20170927001x", "", "sale/sale_20170927001x.txt"},
    {"ShortWithALetter", "12a", "", "sale/sale_12a.txt"},
    {"SixteenDigits", "2017092700100000", "", "sale/sale_2017092700100000.txt"},
    {"SixteenCountingDigits", "1234567890123456", "", "sale/sale_1234567890123456.txt"},
    {"PlusSign", "+201709270010", "", "sale/sale_+201709270010.txt"},
    {"Negative", "-201709270010", "", "sale/sale_-201709270010.txt"},
    {"ShortNegative", "-12", "", "sale/sale_-12.txt"},
};

// Test names, not bytes, in failure messages.
inline void PrintTo(const NoFileNumber& c, std::ostream* os) { *os << c.name; }

}  // namespace testcommon
