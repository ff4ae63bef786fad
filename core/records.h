// Where the shop keeps its records: the eight record folders of the shop
// folder (the working folder) and the path of every record file in them.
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

// "stock/" + date stamp (YYYYMMDD) + "_product.txt": the daily stock file.
std::string stockFilePathOf(const std::string& dateStamp);

// "sale/sale_" + receipt number (YYYYMMDDhhmm) + ".txt": the receipt.
std::string receiptPathOf(const std::string& receiptNumber);

// "saleinfo/" + date stamp + "_sale_management.txt": the daily sale log.
std::string saleLogPathOf(const std::string& dateStamp);

// "refund/refund_" + the sale's time stamp (YYYYMMDDhhmm) + ".txt": the
// refund file of the sale.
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
