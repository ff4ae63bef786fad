#include "salerecords.h"

#include "clock.h"
#include "console.h"
#include "fileio.h"
#include "numbers.h"
#include "texts.h"

namespace pos {
namespace {

// "영수증 번호 : 2017.09.DD.hh.mm" without a line end.
std::string receiptNumberLine(const std::string& dd, const std::string& hh, const std::string& mm) {
    return std::string(text::receiptNumberLabel) + std::string(text::fixedYearMonth) + dd + "." + hh +
           "." + mm;
}

// The item lines and the total line; `separator` goes between fields and the
// total line ends with `totalEnd`. The sum is returned through `sum`.
std::string itemsAndTotal(const SaleList& sale, std::string_view separator, std::string_view totalEnd,
                          int64_t& sum) {
    std::string body(text::soldSection);
    sum = 0;
    for (const Product* p = sale.pl.header.next; p != &sale.pl.tailer; p = p->next) {
        const int64_t amount = int64_t{p->price} * p->quantity;
        sum += amount;
        body += p->name;
        body += separator;
        body += std::to_string(p->price);
        body += separator;
        body += std::to_string(p->quantity);
        body += separator;
        body += std::to_string(amount);
        body += "\r\n";
    }
    body += text::totalLabel;
    body += std::to_string(sum);
    body += totalEnd;
    return body;
}

struct Stamp {
    std::string dd, hh, mm;
};

Stamp takeStamp() { return {makesnum2(day.load()), makesnum2(hour.load()), makesnum2(min.load())}; }

}  // namespace

std::string receiptContent(const SaleList& saleList, const std::string& dd, const std::string& hh,
                           const std::string& mm) {
    int64_t sum = 0;
    return receiptNumberLine(dd, hh, mm) + ".\r\n" + std::string(text::dateLabel) +
           std::string(text::fixedYearMonth) + dd + ".\r\n" + itemsAndTotal(saleList, ", ", "", sum);
}

std::string saleLogEntry(const SaleList& saleList, const std::string& dd, const std::string& hh,
                         const std::string& mm) {
    int64_t sum = 0;
    return receiptNumberLine(dd, hh, mm) + "\r\n" + itemsAndTotal(saleList, ",\t", "\r\n", sum);
}

void createReceipt(SaleList& saleList) {
    const std::string path = "sale/sale_" + makeDate() + ".txt";
    const Stamp stamp = takeStamp();
    saleList.total = clampToInt32(sumOfLines(saleList.pl));
    if (!replaceFile(path, receiptContent(saleList, stamp.dd, stamp.hh, stamp.mm))) say(text::fileNotOpened);
}

void setSalemanage(SaleList& saleList) {
    const std::string path = "saleinfo/" + makeCalendar() + "_sale_management.txt";
    const Stamp stamp = takeStamp();
    saleList.total = clampToInt32(sumOfLines(saleList.pl));
    if (!appendFile(path, saleLogEntry(saleList, stamp.dd, stamp.hh, stamp.mm))) say(text::fileNotOpened);
}

}  // namespace pos
