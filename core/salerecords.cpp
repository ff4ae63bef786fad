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

std::string receiptPath(const CalendarReading& at) { return "sale/sale_" + makeDate(at) + ".txt"; }

std::string saleLogPath(const CalendarReading& at) {
    return "saleinfo/" + makeCalendar(at) + "_sale_management.txt";
}

std::string receiptContent(const SaleList& saleList, const CalendarReading& at) {
    return receiptContent(saleList, makesnum2(at.day), makesnum2(at.hour), makesnum2(at.min));
}

std::string saleLogEntry(const SaleList& saleList, const CalendarReading& at) {
    return saleLogEntry(saleList, makesnum2(at.day), makesnum2(at.hour), makesnum2(at.min));
}

void createReceipt(SaleList& saleList) {
    const CalendarReading now = readCalendar();
    saleList.total = clampToInt32(sumOfLines(saleList.pl));
    if (!replaceFile(receiptPath(now), receiptContent(saleList, now))) say(text::fileNotOpened);
}

void setSalemanage(SaleList& saleList) {
    const CalendarReading now = readCalendar();
    saleList.total = clampToInt32(sumOfLines(saleList.pl));
    if (!appendFile(saleLogPath(now), saleLogEntry(saleList, now))) say(text::fileNotOpened);
}

}  // namespace pos
