// The settlement's log readers on any sale log and refund log. The input is
// the sale log, then a 0xFF byte (never part of a CP949 text) and the refund
// log; without that byte the day has no refund log.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>

#include "FileManager.h"
#include "console.h"
#include "records.h"
#include "salelist.h"
#include "settlement.h"
#include "shop.h"
#include "texts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    const std::string_view input = posfuzz::bytesOf(data, size);
    const std::size_t cut = input.find('\xFF');
    posfuzz::putFile(pos::saleLogPathOf("20170927"), input.substr(0, cut));
    if (cut != std::string_view::npos) {
        posfuzz::putFile(pos::refundLogPathOf("20170927"), input.substr(cut + 1));
    }

    pos::SaleList sale;
    pos::initSaleList(sale);
    pos::StockList stock;
    std::istringstream noInput;
    pos::ConsoleScope console(noInput, posfuzz::nullOut(), false);
    pos::createTotal(sale, stock, 27);

    std::ifstream report(pos::settlementPathOf("20170927"), std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(report), std::istreambuf_iterator<char>()};
    const std::string opening =
        std::string(pos::text::dateLabel) + "2017.09.27\r\n" + std::string(pos::text::soldSection);
    if (written.compare(0, opening.size(), opening) != 0) posfuzz::fail("the settlement report is not written");
    posfuzz::checkShop();
    return 0;
}
