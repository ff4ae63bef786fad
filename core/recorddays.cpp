#include "recorddays.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>

namespace pos {

std::vector<DateStamp> dailyRecordDays(DailyRecordPath pathOf) {
    // The record's own name with a stamp no name holds shows where the stamp
    // goes, so the folder, prefix and suffix stay spelt in records.h alone.
    constexpr char kStampMark = '\x01';
    const std::string pattern = pathOf(std::string(1, kStampMark));
    const std::size_t mark = pattern.find(kStampMark);
    const std::size_t slash = pattern.rfind('/', mark);
    const std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    const std::string_view prefix = std::string_view(pattern).substr(slash + 1, mark - slash - 1);
    const std::string_view suffix = std::string_view(pattern).substr(mark + 1);

    std::vector<DateStamp> days;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
            continue;
        }
        const std::string stamp = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
        const std::optional<DateStamp> at = readDateStamp(stamp);
        if (at && at->date() == stamp && isDayOfEitherCalendar(*at)) days.push_back(*at);
    }
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    return days;
}

bool recordExists(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) return true;
    return errno != ENOENT && errno != ENOTDIR;
}

}  // namespace pos
