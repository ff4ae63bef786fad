#include "records.h"

namespace pos {
namespace {

std::string inFolder(const char* folder, const std::string& name) { return std::string(folder) + "/" + name; }

}  // namespace

std::string stockFilePathOf(const std::string& dateStamp) {
    return inFolder(kStockFolder, dateStamp + "_product.txt");
}

std::string receiptPathOf(const std::string& receiptNumber) {
    return inFolder(kSaleFolder, "sale_" + receiptNumber + ".txt");
}

std::string saleLogPathOf(const std::string& dateStamp) {
    return inFolder(kSaleLogFolder, dateStamp + "_sale_management.txt");
}

std::string refundFilePathOf(const std::string& saleTimeStamp) {
    return inFolder(kRefundFolder, "refund_" + saleTimeStamp + ".txt");
}

std::string refundLogPathOf(const std::string& saleDateStamp) {
    return inFolder(kRefundLogFolder, saleDateStamp + "_refund_management.txt");
}

std::string settlementPathOf(const std::string& dateStamp) {
    return inFolder(kSettlementFolder, "settle_" + dateStamp + ".txt");
}

std::string stockReportPathOf(const std::string& dateStamp) {
    return inFolder(kStockReportFolder, "stock_" + dateStamp + ".txt");
}

std::string timeFilePath() { return inFolder(kTimeFolder, "time.txt"); }

}  // namespace pos
