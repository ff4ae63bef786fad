// The refund's receipt reader on any receipt file: the number typed, then the
// confirmation, twice over.
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "FileManager.h"
#include "console.h"
#include "records.h"
#include "refund.h"
#include "salelist.h"
#include "shop.h"

namespace {

constexpr const char* kNumber = "201709271340";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    posfuzz::putFile(pos::receiptPathOf(kNumber), posfuzz::bytesOf(data, size));
    // An earlier sale day with a stock file of its own; other days have none.
    pos::StockList earlier;
    pos::addDefaultStock(earlier);
    posfuzz::putFile(pos::stockFilePathForDay(26), pos::stockFileContent(earlier));

    pos::SaleList sale;
    pos::initSaleList(sale);
    pos::StockList stock;
    pos::addDefaultStock(stock);
    std::istringstream in(std::string(kNumber) + "\n1\n" + kNumber + "\n1\n");
    pos::ConsoleScope console(in, posfuzz::nullOut(), false);
    const int first = pos::returnView(sale, stock);
    const int second = pos::returnView(sale, stock);
    if (first == 1 && second != -1) posfuzz::fail("a receipt was refunded twice");
    posfuzz::checkShop();
    return 0;
}
