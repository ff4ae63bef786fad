// Numbers that must never name a receipt file, shared by the unit and the
// end-to-end refund tests so the two lists cannot drift apart.
//
// Only a number of 1 to 15 decimal digits goes into a receipt path. Each case
// is a word typed at the receipt prompt and whether a receipt-shaped file, the
// bait, lies where the word would lead as a path (with the folders the path
// runs through made first): a refund must report the receipt missing and
// never read the bait. Paths are relative to the shop folder.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "records.h"

namespace testcommon {

struct NoFileNumber {
    std::string name;    // the case's test name
    std::string number;  // typed at the receipt prompt
    bool bait;           // whether a receipt-shaped file lies where the word leads
};

// The receipt of the number 201709270010, reached from inside a folder of the
// receipts' folder: "../" + its path without its suffix.
inline std::string throughAFolder() {
    const std::string path = pos::receiptPathOf("201709270010");
    return "../" + path.substr(0, path.size() - std::string(pos::kReceiptRecord.suffix).size());
}

inline const std::vector<NoFileNumber> kNumbersThatNameNoFile = {
    {"Unknown", "201709270011", false},
    // The receipt path of "/../../x" is a file of the shop folder.
    {"UpAndOut", "/../../x", true},
    {"UpAndAcross", "../x", true},
    {"ThroughAFolder", throughAFolder(), true},
    {"TrailingLetter", "20170927001x", true},
    {"ShortWithALetter", "12a", true},
    {"SixteenDigits", "2017092700100000", true},
    {"SixteenCountingDigits", "1234567890123456", true},
    {"PlusSign", "+201709270010", true},
    {"Negative", "-201709270010", true},
    {"ShortNegative", "-12", true},
};

// The folders the receipt path of the word runs through before its first
// "..", made first so that the path resolves.
inline std::string folderOf(const NoFileNumber& c) {
    std::filesystem::path folder;
    for (const std::filesystem::path& part : std::filesystem::path(pos::receiptPathOf(c.number)).parent_path()) {
        if (part == "..") break;
        folder /= part;
    }
    return folder.string();
}

// Where the bait lies: the receipt path of the word, its ".." parts resolved.
inline std::string baitOf(const NoFileNumber& c) {
    return std::filesystem::path(pos::receiptPathOf(c.number)).lexically_normal().string();
}

// Test names, not bytes, in failure messages.
inline void PrintTo(const NoFileNumber& c, std::ostream* os) { *os << c.name; }

}  // namespace testcommon
