// One calendar reading per record: with the clock run fast, checkouts go on
// across a simulated midnight, and each receipt's name, its header and date
// line, its log entry and the day of the log it went into all carry one stamp.
// The stock report's name and header, and the settlement of the ended day,
// agree the same way.
#include <chrono>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "harness.h"
#include "texts.h"

namespace {

namespace text = pos::text;
using e2e::Clock;
using e2e::Line;
using e2e::str;

// Checkouts that follow the first receipt of day 28.
constexpr int kAfterTheDayChange = 5;

// Checkout k sells 1, 2 or 3 fruit, so entries of one minute can differ.
int32_t quantityOf(std::size_t k) { return static_cast<int32_t>(k % 3) + 1; }

std::vector<Line> fruit(int32_t quantity) { return {{"fruit", 100, quantity}}; }

bool hasReceiptOfDay28(const e2e::Shop& shop) {
    for (const std::string& name : shop.list(pos::kReceiptRecord.folder)) {
        const std::optional<std::string_view> number = pos::recordStamp(pos::kReceiptRecord, name);
        if (number && number->starts_with("20170928")) return true;
    }
    return false;
}

TEST(Stamp, EveryRecordOfACheckoutCarriesOneReadingAcrossADayChange) {
    e2e::Shop shop;
    shop.write(e2e::kTimeFile, "T");
    shop.write(e2e::kStockFile, e2e::stockFile({{"fruit", 100, "001", 1'000'000}, {"beer", 150, "010", 100}}));

    e2e::Session s = shop.start(e2e::posterm(), e2e::onClock(Clock::fast));
    s.send("1\n");
    ASSERT_TRUE(s.expect(text::menuLine));
    // The quantity of each checkout, in order. Each is followed by a stock
    // report, whose reading may fall on the other side of a midnight too.
    std::vector<int32_t> sold;
    int afterTheDayChange = -1;
    const auto deadline = std::chrono::steady_clock::now() + e2e::kWait;
    while (afterTheDayChange < kAfterTheDayChange && std::chrono::steady_clock::now() < deadline) {
        const int32_t q = quantityOf(sold.size());
        std::string input;
        for (int32_t i = 0; i < q; ++i) input += "1\n001\n";
        s.send(input + "3\n" + std::to_string(100 * q) + "\n1\n5\n1\n");
        ASSERT_TRUE(s.expect(text::backPrompt));
        ASSERT_TRUE(s.expect(text::stockTitle));
        ASSERT_TRUE(s.expect(text::menuLine));
        sold.push_back(q);
        if (afterTheDayChange >= 0 || hasReceiptOfDay28(shop)) ++afterTheDayChange;
    }
    ASSERT_EQ(afterTheDayChange, kAfterTheDayChange)
        << "no receipt of day 28 after " << sold.size() << " checkouts on the fast clock";
    EXPECT_EQ(s.finish().exitCode, 0);

    // The logs in day order hold one entry per checkout, in checkout order,
    // each stamped with its log's day.
    const std::string head = str(text::receiptNumberLabel) + str(e2e::kYearMonth);
    std::map<std::string, std::size_t> lastOfStamp;  // "DDhhmm": the last checkout stamped so
    std::size_t k = 0;
    int32_t soldOnDay27 = 0;
    std::string previous;
    for (const std::string& name : shop.list(pos::kSaleLogRecord.folder)) {
        const std::optional<std::string_view> date = pos::recordStamp(pos::kSaleLogRecord, name);
        ASSERT_TRUE(date && date->starts_with("201709")) << name;
        const std::string day(date->substr(6, 2));
        const std::string log = shop.read(pos::saleLogPathOf(std::string(*date)));
        for (std::size_t at = 0; at < log.size(); ++k) {
            ASSERT_LT(k, sold.size()) << "more log entries than checkouts, in " << name;
            ASSERT_EQ(log.compare(at, head.size(), head), 0) << "no entry header at byte " << at << " of " << name;
            const std::string dd = log.substr(at + head.size(), 2);
            const std::string hh = log.substr(at + head.size() + 3, 2);
            const std::string mm = log.substr(at + head.size() + 6, 2);
            EXPECT_EQ(dd, day) << "checkout " << k << " is stamped day " << dd << " in the log of day " << day;
            const std::string entry = e2e::saleLogEntry(fruit(sold[k]), dd, hh, mm);
            ASSERT_EQ(log.compare(at, entry.size(), entry), 0) << "checkout " << k << "'s entry in " << name;
            const std::string stamp = dd + hh + mm;
            EXPECT_LE(previous, stamp) << "checkout " << k << " is stamped before the one before it";
            previous = stamp;
            lastOfStamp[stamp] = k;
            if (day == "27") soldOnDay27 += sold[k];
            at += entry.size();
        }
    }
    EXPECT_EQ(k, sold.size()) << "checkouts without a log entry";

    // Each receipt is that of the last checkout of its minute, its name's
    // stamp in its header and date line; every logged minute has its receipt.
    std::set<std::string> receiptStamps;
    for (const std::string& name : shop.list(pos::kReceiptRecord.folder)) {
        const std::optional<std::string_view> number = pos::recordStamp(pos::kReceiptRecord, name);
        ASSERT_TRUE(number && number->starts_with("201709") && number->size() == 12) << name;
        const std::string dd(number->substr(6, 2));
        const std::string hh(number->substr(8, 2));
        const std::string mm(number->substr(10, 2));
        const auto logged = lastOfStamp.find(dd + hh + mm);
        if (logged == lastOfStamp.end()) {
            ADD_FAILURE() << name << " has no log entry of its stamp";
            continue;
        }
        EXPECT_EQ(shop.read(pos::receiptPathOf(std::string(*number))),
                  e2e::receiptFile(fruit(sold[logged->second]), dd, hh, mm))
            << name;
        receiptStamps.insert(logged->first);
    }
    EXPECT_EQ(receiptStamps.size(), lastOfStamp.size()) << "logged minutes without a receipt";

    // The last stock report of each day is dated that day.
    for (const std::string& name : shop.list(pos::kStockReportRecord.folder)) {
        const std::optional<std::string_view> date = pos::recordStamp(pos::kStockReportRecord, name);
        ASSERT_TRUE(date && date->starts_with("201709")) << name;
        const std::string dated = str(text::dateLabel) + str(e2e::kYearMonth) + std::string(date->substr(6, 2)) + ".";
        EXPECT_TRUE(shop.read(pos::stockReportPathOf(std::string(*date))).starts_with(dated)) << name;
    }
    EXPECT_TRUE(shop.exists(e2e::kStockReport));
    EXPECT_TRUE(e2e::hasStockReportAfter(shop, "20170927"));

    // Midnight settled day 27 from its whole log (there was no refund log).
    const std::string amount = std::to_string(100 * int64_t{soldOnDay27});
    EXPECT_EQ(shop.read(e2e::kSettleFile), str(text::dateLabel) + "2017.09.27\r\n" + str(text::soldSection) +
                                               "fruit, " + std::to_string(soldOnDay27) + ", 100, " + amount + "\r\n" +
                                               str(text::salesSumLabel) + amount + "\r\n" + str(text::refundedSection));
}

}  // namespace
