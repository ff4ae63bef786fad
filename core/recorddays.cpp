/*
 * Collects dates from the names in a record folder, keeping a stamp only if its parsed date spells
 * back identically, and separately tests whether a path is taken.
 */
#include "recorddays.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pos {

std::vector<DateStamp> dailyRecordDays(const RecordKind& kind) {
    std::vector<DateStamp> days;
    std::error_code ec;
    // A failed open or step sets ec and ends the loop without throwing; days already gathered are
    // still returned.
    for (std::filesystem::directory_iterator it(kind.folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::optional<std::string_view> stamp = recordStamp(kind, name);
        if (!stamp) continue;
        const std::optional<DateStamp> at = readDateStamp(*stamp);
        if (at && at->date() == *stamp && isDayOfEitherCalendar(*at)) days.push_back(*at);
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

bool recordExists(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    // Other failures, such as a denied search permission, count as existing because absence is
    // unproven.
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace pos
