// Record paths in tests, built and read through the record descriptors
// (core/records.h), so that moving a record or renaming its folder touches
// no test; tests/unit/records_test.cpp alone pins the literal paths.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "records.h"

namespace testcommon {

// The start of every path in the record folder `folder`: "<folder>/".
inline std::string inFolder(std::string_view folder) { return std::string(folder) + "/"; }

// The stamp that `path` (relative to the shop folder) carries as a record of
// `kind`, or nullopt when it is no record of that kind.
inline std::optional<std::string> stampOfPath(const pos::RecordKind& kind, std::string_view path) {
    const std::size_t slash = path.rfind('/');
    const std::string_view folder = slash == std::string_view::npos ? pos::kShopRoot : path.substr(0, slash);
    if (folder != kind.folder) return std::nullopt;
    const std::optional<std::string_view> stamp =
        pos::recordStamp(kind, slash == std::string_view::npos ? path : path.substr(slash + 1));
    if (!stamp) return std::nullopt;
    return std::string(*stamp);
}

}  // namespace testcommon
