// Where the shop keeps its records: the eight record folders of the shop
// folder (the working folder) and the path of every record file in them.
//
// Each path is built from a stamp given as text and put in as it is given: a
// refund builds its paths from the receipt's own tokens, so a day token "7"
// names stock/2017097_product.txt, never "07".
#pragma once

#include <array>
#include <string>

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

// All eight, as a ready shop folder holds them.
inline constexpr std::array<const char*, 8> kShopFolders = {
    kStockFolder,     kSaleFolder,       kSaleLogFolder,     kRefundFolder,
    kRefundLogFolder, kSettlementFolder, kStockReportFolder, kTimeFolder,
};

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
