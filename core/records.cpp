/*
 * Translates between stamps and record file names in both directions, driven by the fields of a
 * RecordKind. Building joins prefix, stamp and suffix, then adds the folder; reading strips them
 * off again in recordStamp, which findRecordKind tries against each table entry. The temporary and
 * shop path checks rest on that lookup, so a changed descriptor alters building and recognition
 * together.
 */
#include "records.h"

#include "fileio.h"
#include "numbers.h"

namespace pos {

std::string recordName(const RecordKind& kind, std::string_view stamp) {
    std::string name = kind.prefix;
    if (kind.stamp != RecordStamp::none) {
        name += stamp;
        name += kind.suffix;
    }
    return name;
}

std::string recordPath(const RecordKind& kind, std::string_view stamp) {
    // Root records get no "./", so the intent's path equals kIntentPath and its bare name is found
    // by isShopRecordPath.
    if (std::string_view(kind.folder) == kShopRoot) return recordName(kind, stamp);
    return std::string(kind.folder) + "/" + recordName(kind, stamp);
}

std::string recordPattern(const RecordKind& kind) {
    return recordPath(kind, kind.stamp == RecordStamp::receiptNumber ? "YYYYMMDDhhmm" : "YYYYMMDD");
}

std::optional<std::string_view> recordStamp(const RecordKind& kind, std::string_view name) {
    if (kind.stamp == RecordStamp::none) {
        if (name != kind.prefix) return std::nullopt;
        // An engaged but empty view means a match; callers must test the optional, not the text's
        // length.
        return std::string_view();
    }
    const std::string_view prefix = kind.prefix;
    const std::string_view suffix = kind.suffix;
    // Requiring a longer name leaves at least one stamp character and stops prefix and suffix
    // overlapping. "sale_201709270010.txt" has 21 characters, so 21 - 5 - 4 leaves 12 for the
    // stamp.
    if (name.size() <= prefix.size() + suffix.size() || !name.starts_with(prefix) || !name.ends_with(suffix)) {
        return std::nullopt;
    }
    const std::string_view stamp = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    if (!isDigits(stamp)) return std::nullopt;
    // The view points into the caller's name and is valid only while that text lives.
    return stamp;
}

const RecordKind* findRecordKind(std::string_view folder, std::string_view name) {
    for (const RecordKind* kind : kRecordKinds) {
        if (folder == kind->folder && recordStamp(*kind, name)) return kind;
    }
    return nullptr;
}

bool isRecordTemporary(std::string_view folder, std::string_view name) {
    const std::optional<TemporaryOf> temporary = readTemporaryName(name);
    if (!temporary) return false;
    const RecordKind* kind = findRecordKind(folder, temporary->target);
    // Appended logs are not written through a temporary, so a temporary-style name over one is not
    // recognised.
    return kind != nullptr && kind->write == RecordWrite::replaced;
}

bool isShopRecordPath(std::string_view path) {
    if (path.empty() || path == kShopRoot) return true;  // the shop folder: the lock
    const std::size_t slash = path.find('/');
    // Without a slash, substr takes the whole path, so "sale" matches as well as "sale/x".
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
