// The record folders of a test's shop, made from the folder table the
// programs use, so a test shop always holds what a ready shop folder holds.
#pragma once

#include <filesystem>

#include "records.h"

namespace postest {

// Makes the record folders of a shop folder at `root`.
inline void makeRecordFolders(const std::filesystem::path& root) {
    for (const char* folder : pos::kShopFolders) std::filesystem::create_directory(root / folder);
}

}  // namespace postest
