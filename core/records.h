// Where the shop keeps its records: the eight record folders of the shop
// folder (the working folder), the kinds of record file in them and in the
// shop folder itself, and the path of every record file. One table of
// record kinds says which names are the shop's: the clean-up of temporaries
// and posreport's refusal to write over a record both ask it.
//
// Each path is built from a stamp given as text and put in as it is given: a
// refund builds its paths from the receipt's own tokens, so a day token "7"
// names stock/2017097_product.txt, never "07".
//
// The helpers named ...Of take that text. Those that take something else live
// beside what they are built from and say so in their names:
// stockFilePathForDay (a day number, FileManager.h), receiptPathAt and
// saleLogPathAt (a calendar reading, salerecords.h), refundFilePathOfSale and
// refundLogPathOfSale (a receipt's tokens, refundrecords.h).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pos {

// The record folders. The programs make none of them: a record whose folder
// is missing fails to open.
inline constexpr const char* kStockFolder = "stock";           // daily stock files
inline constexpr const char* kSaleFolder = "sale";             // receipts
inline constexpr const char* kSaleLogFolder = "saleinfo";      // daily sale logs
inline constexpr const char* kRefundFolder = "refund";         // refund files
inline constexpr const char* kRefundLogFolder = "refundinfo";  // daily refund logs
inline constexpr const char* kSettlementFolder = "settle";     // daily settlements
inline constexpr const char* kStockReportFolder = "std";       // stock reports
inline constexpr const char* kTimeFolder = "time";             // the time file

// What a record folder holds, beyond its records.
struct RecordFolder {
    const char* name;
    // Whole files are replaced there, so a stopped write may leave a
    // temporary behind for the next start to clean.
    bool holdsTemporaries;
    // An all-or-nothing operation writes there, so an intent may name it.
    bool operationWrites;
};

// The one table of the shop's record folders, in the order a ready shop
// folder lists them; every list of folders is built from it.
inline constexpr std::array<RecordFolder, 8> kShopFolderTable = {{
    {kStockFolder, true, true},
    {kSaleFolder, true, true},
    {kSaleLogFolder, false, true},
    {kRefundFolder, true, true},
    {kRefundLogFolder, false, true},
    {kSettlementFolder, false, true},
    {kStockReportFolder, true, false},
    {kTimeFolder, true, false},
}};

// All eight names, as a ready shop folder holds them.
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

// ==== The kinds of record ====

// The shop folder itself, as the folder of the records kept there.
inline constexpr const char* kShopRoot = ".";

// The shop's lock is taken on the shop folder itself (flock, see shop.h):
// no file of its own.
inline constexpr const char* kShopLockPath = kShopRoot;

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

// One kind of record file: its folder and how its name is made.
struct RecordKind {
    const char* what;
    const char* folder;  // a record folder, or kShopRoot
    const char* prefix;
    RecordStamp stamp;
    const char* suffix;
    RecordWrite write;
};

// clang-format off
// Each kind: what it is, its folder, its name's prefix, stamp and suffix,
// and how it is written.
inline constexpr RecordKind kStockFileRecord{
    "stock file", kStockFolder, "", RecordStamp::date, "_product.txt", RecordWrite::replaced};
inline constexpr RecordKind kReceiptRecord{
    "receipt", kSaleFolder, "sale_", RecordStamp::receiptNumber, ".txt", RecordWrite::replaced};
inline constexpr RecordKind kSaleLogRecord{
    "sale log", kSaleLogFolder, "", RecordStamp::date, "_sale_management.txt", RecordWrite::appended};
inline constexpr RecordKind kRefundFileRecord{
    "refund file", kRefundFolder, "refund_", RecordStamp::receiptNumber, ".txt", RecordWrite::replaced};
inline constexpr RecordKind kRefundLogRecord{
    "refund log", kRefundLogFolder, "", RecordStamp::date, "_refund_management.txt", RecordWrite::appended};
inline constexpr RecordKind kSettlementRecord{
    "settlement", kSettlementFolder, "settle_", RecordStamp::date, ".txt", RecordWrite::appended};
inline constexpr RecordKind kStockReportRecord{
    "stock report", kStockReportFolder, "stock_", RecordStamp::date, ".txt", RecordWrite::replaced};
inline constexpr RecordKind kTimeFileRecord{
    "time file", kTimeFolder, "time.txt", RecordStamp::none, "", RecordWrite::replaced};
// What an all-or-nothing operation is about to write (intent.h).
inline constexpr RecordKind kIntentRecord{
    "intent", kShopRoot, ".posterm-intent", RecordStamp::none, "", RecordWrite::replaced};
// clang-format on

// The one table of record kinds.
inline constexpr std::array kRecordKinds{&kStockFileRecord,   &kReceiptRecord,   &kSaleLogRecord,
                                         &kRefundFileRecord,  &kRefundLogRecord, &kSettlementRecord,
                                         &kStockReportRecord, &kTimeFileRecord,  &kIntentRecord};

// The intent record's path, in the shop folder.
inline constexpr const char* kIntentPath = kIntentRecord.prefix;

// The path of the record of `kind` that carries `stamp` (ignored for a kind
// that carries none), the stamp put in as it is given.
std::string recordPath(const RecordKind& kind, std::string_view stamp = {});

// The kind of record the file `name` in `folder` (a record folder or
// kShopRoot) is, or nullptr when it is none. A stamp is one or more digits,
// of any width: a refund names its files with the receipt's own tokens.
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

// "stock/" + date stamp (YYYYMMDD) + "_product.txt": the daily stock file.
std::string stockFilePathOf(const std::string& dateStamp);

// "sale/sale_" + receipt number (YYYYMMDDhhmm, or YYYYMMDDhhmmss on the
// real calendar) + ".txt": the receipt.
std::string receiptPathOf(const std::string& receiptNumber);

// "saleinfo/" + date stamp + "_sale_management.txt": the daily sale log.
std::string saleLogPathOf(const std::string& dateStamp);

// "refund/refund_" + the sale's time stamp (its receipt number) + ".txt":
// the refund file of the sale.
std::string refundFilePathOf(const std::string& saleTimeStamp);

// "refundinfo/" + the sale's date stamp + "_refund_management.txt": the
// refund log of the sale's day.
std::string refundLogPathOf(const std::string& saleDateStamp);

// "settle/settle_" + date stamp + ".txt": the day's settlement.
std::string settlementPathOf(const std::string& dateStamp);

// "std/stock_" + date stamp + ".txt": the stock report.
std::string stockReportPathOf(const std::string& dateStamp);

// "time/time.txt": the time file read at start-up.
std::string timeFilePath();

}  // namespace pos
