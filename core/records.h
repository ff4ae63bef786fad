// Where the shop keeps its records: one descriptor per kind of record file
// (its folder, its name and the stamp it carries, how and by what it is
// written, the header that holds its layout), the record folders of the shop
// folder (the working folder) made from them, and the path of every record
// file. Every name of a record is built or read through these descriptors:
// the clean-up of temporaries, the intent's check of its paths, posreport's
// listings and its refusal to write over a record, and the tests.
//
// Each path is built from a stamp given as text and put in as it is given: a
// refund builds its paths from the receipt's own tokens, so a day token "7"
// names the stock file of the stamp "2017097", never "20170907".
//
// The helpers named ...Of take that text. Those that take something else live
// beside what they are built from and say so in their names:
// stockFilePathForDay (a day number, FileManager.h), receiptPathAt and
// saleLogPathAt (a calendar reading, salerecords.h), refundFilePathOfSale and
// refundLogPathOfSale (a receipt's tokens, refundrecords.h).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace pos {

// The record folders, each named once. The programs make none of them: a
// record whose folder is missing fails to open.
inline constexpr const char* kStockFolder = "stock";           // daily stock files
inline constexpr const char* kSaleFolder = "sale";             // receipts
inline constexpr const char* kSaleLogFolder = "saleinfo";      // daily sale logs
inline constexpr const char* kRefundFolder = "refund";         // refund files
inline constexpr const char* kRefundLogFolder = "refundinfo";  // daily refund logs
inline constexpr const char* kSettlementFolder = "settle";     // daily settlements
inline constexpr const char* kStockReportFolder = "std";       // stock reports
inline constexpr const char* kTimeFolder = "time";             // the time file

// The shop folder itself, as the folder of the records kept there.
inline constexpr const char* kShopRoot = ".";

// The shop's lock is taken on the shop folder itself (flock, see shop.h):
// no file of its own.
inline constexpr const char* kShopLockPath = kShopRoot;

// ==== The kinds of record ====

// What a record's file name carries between its prefix and its suffix.
enum class RecordStamp {
    none,           // nothing: the prefix is the whole name
    date,           // a date stamp, YYYYMM and the day ("20170927", "201709100")
    receiptNumber,  // a receipt number: the date stamp, hour and minute (and
                    // the second on the real calendar)
};

// How a record is written.
enum class RecordWrite {
    replaced,  // whole, through a temporary beside it (fileio's replaceFile)
    appended,  // at its end (a log)
};

// What writes a record.
enum class RecordWriter {
    operation,  // an all-or-nothing operation (intent.h): an intent may name it
    terminal,   // the terminal, on its own
    nobody,     // no program of the shop: the terminal only reads it
};

// One kind of record file.
struct RecordKind {
    const char* what;    // its name for a reader ("stock report")
    const char* folder;  // a record folder, or kShopRoot
    const char* prefix;
    RecordStamp stamp;
    const char* suffix;
    RecordWrite write;
    RecordWriter writer;
    const char* layout;  // the header (core/) whose code writes and reads its bytes
};

// clang-format off
// Each kind: what it is, its folder, its name's prefix, stamp and suffix, how
// and by what it is written, and where its layout lives.
inline constexpr RecordKind kStockFileRecord{"stock file", kStockFolder, "", RecordStamp::date, "_product.txt",
    RecordWrite::replaced, RecordWriter::operation, "stocklist.h"};
inline constexpr RecordKind kReceiptRecord{"receipt", kSaleFolder, "sale_", RecordStamp::receiptNumber, ".txt",
    RecordWrite::replaced, RecordWriter::operation, "salerecords.h"};
inline constexpr RecordKind kSaleLogRecord{"sale log", kSaleLogFolder, "", RecordStamp::date,
    "_sale_management.txt", RecordWrite::appended, RecordWriter::operation, "salerecords.h"};
inline constexpr RecordKind kRefundFileRecord{"refund file", kRefundFolder, "refund_", RecordStamp::receiptNumber,
    ".txt", RecordWrite::replaced, RecordWriter::operation, "refundrecords.h"};
inline constexpr RecordKind kRefundLogRecord{"refund log", kRefundLogFolder, "", RecordStamp::date,
    "_refund_management.txt", RecordWrite::appended, RecordWriter::operation, "refundrecords.h"};
inline constexpr RecordKind kSettlementRecord{"settlement", kSettlementFolder, "settle_", RecordStamp::date, ".txt",
    RecordWrite::appended, RecordWriter::operation, "settlement.h"};
inline constexpr RecordKind kStockReportRecord{"stock report", kStockReportFolder, "stock_", RecordStamp::date,
    ".txt", RecordWrite::replaced, RecordWriter::terminal, "stockreport.h"};
inline constexpr RecordKind kTimeFileRecord{"time file", kTimeFolder, "time.txt", RecordStamp::none, "",
    RecordWrite::replaced, RecordWriter::nobody, "FileManager.h"};
// What an all-or-nothing operation is about to write.
inline constexpr RecordKind kIntentRecord{"intent", kShopRoot, ".posterm-intent", RecordStamp::none, "",
    RecordWrite::replaced, RecordWriter::terminal, "intent.h"};
// clang-format on

// The one table of record kinds. The record folders are those of its kinds,
// in the order of their first kind here.
inline constexpr std::array kRecordKinds{&kStockFileRecord,   &kReceiptRecord,   &kSaleLogRecord,
                                         &kRefundFileRecord,  &kRefundLogRecord, &kSettlementRecord,
                                         &kStockReportRecord, &kTimeFileRecord,  &kIntentRecord};

// The intent record's path, in the shop folder.
inline constexpr const char* kIntentPath = kIntentRecord.prefix;

// ==== The record folders ====

// A record folder and what its kinds of record say of it.
struct RecordFolder {
    const char* name = nullptr;
    // Whole files are replaced there, so a stopped write may leave a
    // temporary behind for the next start to clean.
    bool holdsTemporaries = false;
    // An all-or-nothing operation writes there, so an intent may name it.
    bool operationWrites = false;
    // The terminal writes there; a folder without it is only read.
    bool terminalWrites = false;
};

namespace detail {

// Whether kRecordKinds[i] is the first kind of a record folder.
constexpr bool opensAFolder(std::size_t i) {
    const std::string_view folder = kRecordKinds[i]->folder;
    if (folder == kShopRoot) return false;
    for (std::size_t j = 0; j < i; ++j) {
        if (folder == kRecordKinds[j]->folder) return false;
    }
    return true;
}

constexpr std::size_t recordFolderCount() {
    std::size_t count = 0;
    for (std::size_t i = 0; i < kRecordKinds.size(); ++i) count += opensAFolder(i) ? 1 : 0;
    return count;
}

}  // namespace detail

// The one table of the shop's record folders, in the order a ready shop
// folder lists them; every list of folders is built from it.
inline constexpr auto kShopFolderTable = [] {
    std::array<RecordFolder, detail::recordFolderCount()> table{};
    std::size_t count = 0;
    for (std::size_t i = 0; i < kRecordKinds.size(); ++i) {
        if (detail::opensAFolder(i)) table[count++].name = kRecordKinds[i]->folder;
    }
    for (RecordFolder& folder : table) {
        for (const RecordKind* kind : kRecordKinds) {
            if (std::string_view(kind->folder) != folder.name) continue;
            folder.holdsTemporaries = folder.holdsTemporaries || kind->write == RecordWrite::replaced;
            folder.operationWrites = folder.operationWrites || kind->writer == RecordWriter::operation;
            folder.terminalWrites = folder.terminalWrites || kind->writer != RecordWriter::nobody;
        }
    }
    return table;
}();

// Every folder's name, as a ready shop folder holds them.
inline constexpr std::array<const char*, kShopFolderTable.size()> kShopFolders = [] {
    std::array<const char*, kShopFolderTable.size()> names{};
    for (std::size_t i = 0; i < names.size(); ++i) names[i] = kShopFolderTable[i].name;
    return names;
}();

// The table's entry for the folder `name`, or nullptr when it is none of them.
constexpr const RecordFolder* findRecordFolder(std::string_view name) {
    for (const RecordFolder& folder : kShopFolderTable) {
        if (name == folder.name) return &folder;
    }
    return nullptr;
}

// ==== Names of records ====

// The path of the record of `kind` that carries `stamp` (ignored for a kind
// that carries none), the stamp put in as it is given.
std::string recordPath(const RecordKind& kind, std::string_view stamp = {});

// The same record's file name, without its folder.
std::string recordName(const RecordKind& kind, std::string_view stamp = {});

// The path of a record of `kind` as a reader is shown it: its stamp written
// YYYYMMDD (a date stamp) or YYYYMMDDhhmm (a receipt number).
std::string recordPattern(const RecordKind& kind);

// The stamp the file name `name` (no folder) carries as a record of `kind`:
// the one or more digits between its prefix and suffix, of any width (a
// refund names its files with the receipt's own tokens), or "" for a kind
// that carries none; nullopt when `name` is no name of that kind.
std::optional<std::string_view> recordStamp(const RecordKind& kind, std::string_view name);

// The kind of record the file `name` in `folder` (a record folder or
// kShopRoot) is, or nullptr when it is none.
const RecordKind* findRecordKind(std::string_view folder, std::string_view name);

// Whether `name` in `folder` is a temporary of a record there that is
// replaced whole (fileio's temporary naming over a name findRecordKind
// knows): one the shop's own writes made, never another program's.
bool isRecordTemporary(std::string_view folder, std::string_view name);

// Whether `path`, relative to the shop folder and without "." or ".."
// parts, is one the shop's records use: the shop folder itself (".", which
// holds the lock), a record folder or anything in one, or a record of the
// shop folder or a temporary of one (the intent and its temporaries).
bool isShopRecordPath(std::string_view path);

// ==== The path of each record ====
// Each puts its stamp text into its kind's name (recordPath).

// The daily stock file of the date stamp (YYYYMMDD).
std::string stockFilePathOf(const std::string& dateStamp);

// The receipt of the receipt number (YYYYMMDDhhmm, or YYYYMMDDhhmmss on the
// real calendar).
std::string receiptPathOf(const std::string& receiptNumber);

// The daily sale log of the date stamp.
std::string saleLogPathOf(const std::string& dateStamp);

// The refund file of the sale of the time stamp (its receipt number).
std::string refundFilePathOf(const std::string& saleTimeStamp);

// The refund log of the sale's day, of its date stamp.
std::string refundLogPathOf(const std::string& saleDateStamp);

// The day's settlement file.
std::string settlementPathOf(const std::string& dateStamp);

// The stock report of the date stamp.
std::string stockReportPathOf(const std::string& dateStamp);

// The time file read at start-up.
std::string timeFilePath();

}  // namespace pos
