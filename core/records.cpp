#include "records.h"

#include <algorithm>

#include "fileio.h"

namespace pos {
namespace {

// A folder holds temporaries exactly when a record replaced whole lives there.
constexpr bool temporariesMatchTheKinds() {
    for (const RecordFolder& folder : kShopFolderTable) {
        bool replaced = false;
        for (const RecordKind* kind : kRecordKinds) {
            replaced =
                replaced || (std::string_view(kind->folder) == folder.name && kind->write == RecordWrite::replaced);
        }
        if (replaced != folder.holdsTemporaries) return false;
    }
    return true;
}
static_assert(temporariesMatchTheKinds(), "a folder's holdsTemporaries disagrees with its record kinds");

bool isStamp(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool isNameOf(const RecordKind& kind, std::string_view name) {
    if (kind.stamp == RecordStamp::none) return name == kind.prefix;
    const std::string_view prefix = kind.prefix;
    const std::string_view suffix = kind.suffix;
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return false;
    }
    return isStamp(name.substr(prefix.size(), name.size() - prefix.size() - suffix.size()));
}

}  // namespace

std::string recordPath(const RecordKind& kind, std::string_view stamp) {
    std::string name = kind.prefix;
    if (kind.stamp != RecordStamp::none) {
        name += stamp;
        name += kind.suffix;
    }
    if (std::string_view(kind.folder) == kShopRoot) return name;
    return std::string(kind.folder) + "/" + name;
}

const RecordKind* findRecordKind(std::string_view folder, std::string_view name) {
    for (const RecordKind* kind : kRecordKinds) {
        if (folder == kind->folder && isNameOf(*kind, name)) return kind;
    }
    return nullptr;
}

bool isRecordTemporary(std::string_view folder, std::string_view name) {
    const std::optional<TemporaryOf> temporary = readTemporaryName(name);
    if (!temporary) return false;
    const RecordKind* kind = findRecordKind(folder, temporary->target);
    return kind != nullptr && kind->write == RecordWrite::replaced;
}

bool isShopRecordPath(std::string_view path) {
    if (path.empty() || path == kShopRoot) return true;  // the shop folder: the lock
    const std::size_t slash = path.find('/');
    if (findRecordFolder(path.substr(0, slash)) != nullptr) return true;
    if (slash != std::string_view::npos) return false;  // in a folder of the user's own
    return findRecordKind(kShopRoot, path) != nullptr || isRecordTemporary(kShopRoot, path);
}

std::string stockFilePathOf(const std::string& dateStamp) { return recordPath(kStockFileRecord, dateStamp); }

std::string receiptPathOf(const std::string& receiptNumber) { return recordPath(kReceiptRecord, receiptNumber); }

std::string saleLogPathOf(const std::string& dateStamp) { return recordPath(kSaleLogRecord, dateStamp); }

std::string refundFilePathOf(const std::string& saleTimeStamp) { return recordPath(kRefundFileRecord, saleTimeStamp); }

std::string refundLogPathOf(const std::string& saleDateStamp) { return recordPath(kRefundLogRecord, saleDateStamp); }

std::string settlementPathOf(const std::string& dateStamp) { return recordPath(kSettlementRecord, dateStamp); }

std::string stockReportPathOf(const std::string& dateStamp) { return recordPath(kStockReportRecord, dateStamp); }

std::string timeFilePath() { return recordPath(kTimeFileRecord); }

}  // namespace pos
