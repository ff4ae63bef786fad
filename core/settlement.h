// The daily settlement report.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FileManager.h"
#include "datestamp.h"
#include "salelist.h"
#include "salerecords.h"

namespace pos {

// Appends the settlement of the current day to the settlement file of its
// date stamp (menu choice 7). Returns 1.
int createTotal(SaleList& sale, StockList& stockList);

// The same for the given day (a day that has just ended). Returns 1.
int createTotal(SaleList& sale, StockList& stockList, int32_t dayToSettle);

// The same for the day of `dayToSettle`, of either calendar. Returns 1.
int createTotal(SaleList& sale, StockList& stockList, const DateStamp& dayToSettle);

// Under the real calendar, at a start: settles each earlier day that has a
// sale log or a refund log and no settlement file, oldest first, once (its
// settlement file then exists). Today is never settled here: it has not
// ended.
void settleDaysMissedWhileOff();

// One product of a settlement section: its summed quantity and its first
// line's price.
struct SettledItem {
    std::string name;
    int64_t quantity;
    int32_t price;
};

// A day's settlement built up from its logs' rows as they are read (the
// sale log's, then the refund log's, their rows numbered as LogReader
// does): the report createTotal would append, for a reader that wants it
// beside figures of its own without reading the logs twice.
class SettlementTally {
public:
    SettlementTally();
    ~SettlementTally();
    SettlementTally(const SettlementTally&) = delete;
    SettlementTally& operator=(const SettlementTally&) = delete;

    void addSales(const std::vector<LogLine>& lines);
    void addRefunds(const std::vector<LogLine>& lines);

    // The products sold so far, in first-seen order.
    const std::vector<SettledItem>& sold() const;

    // The report's bytes for the date texts y, m and dd, with the section of
    // each log that could be read.
    std::string report(const std::string& y, const std::string& m, const std::string& dd, bool saleLogRead,
                       bool refundLogRead) const;

private:
    struct Sections;
    std::unique_ptr<Sections> sections_;
};

}  // namespace pos
