#include "stockreport.h"

#include <cerrno>

#include "clock.h"
#include "console.h"
#include "datestamp.h"
#include "fileio.h"
#include "records.h"
#include "texts.h"

namespace pos {

int stockView(SaleList& /*saleList*/, StockList& stockList) {
    // One reading of the calendar names the file and dates its header.
    const DateStamp now = calendarNow();
    const std::string date = now.date();
    std::string listing(text::stockTitle);
    std::string report = std::string(text::dateLabel) + now.texts().dottedMinute() + "\r\n";
    for (const Stock& s : items(stockList)) {
        const std::string line = s.name + ", " + std::to_string(s.price) + ", " + std::to_string(s.quantity);
        listing += line + "\n";
        report += line + "\r\n";
    }
    say(listing);
    // A report that cannot be written leaves the listing and the prompt as
    // they are; only standard error says so.
    const std::string path = stockReportPathOf(date);
    if (!replaceFile(path, report)) reportFileError(path, errno);
    backView();
    return 1;
}

}  // namespace pos
