#include "shopday.h"

#include <gtest/gtest.h>

#include <vector>

#include "texts.h"

namespace e2e {
namespace {

namespace text = pos::text;

// Whether the newest stock report is dated after 00:10 on day 27, when the
// frozen clock's sales were made.
bool pastTheFrozenMinute(const Shop& shop) {
    const std::vector<std::string> reports = shop.list(pos::kStockReportFolder);
    if (reports.empty()) return false;
    const std::string header = shop.read(testcommon::inFolder(pos::kStockReportFolder) + reports.back()).substr(0, 40);
    return header.find("2017.09.27.00.10\r\n") == std::string::npos;
}

}  // namespace

std::string shopDayStock() {
    return stockFile({{"fruit", 100, "001", 100},
                      {"beer", 150, "010", 100},
                      {"\xB6\xF3\xB8\xE9", 900, "020", 30},     // 라면
                      {"\xBF\xEC\xC0\xAF", 1200, "030", 9},     // 우유
                      {"\xB1\xE8\xB9\xE4", 2500, "040", 20}});  // 김밥
}

bool runShopDay(const Shop& shop) {
    shop.write(kTimeFile, "T");
    shop.write(kStockFile, shopDayStock());
    // The frozen clock, 00:10 on day 27: two sales in that minute (the second
    // receipt replaces the first), then a refund of that receipt.
    const RunResult morning = shop.run(posterm(),
                                       "1\n"
                                       "1\n001\n1\n001\n1\n010\n1\n020\n3\n2000\n1\n"  // fruit 2, beer 1, 라면 1: 1250
                                       "1\n001\n1\n030\n3\n1300\n1\n"                  // fruit 1, 우유 1: 1300
                                       "4\n201709270010\n1\n",                         // refunds the second
                                       onClock(Clock::frozen));
    EXPECT_EQ(morning.exitCode, 0) << morning.err;

    // The clock run fast: a sale once the minute has moved on, then, on a
    // later day, a sale there and the refund of the earlier day's sale.
    Session s = shop.start(posterm(), onClock(Clock::fast));
    s.send("1\n");
    if (!s.expect(text::menuLine)) return false;
    if (!reportStockUntil(
            s, [&] { return pastTheFrozenMinute(shop); }, "the simulated minute after 00:10")) {
        return false;
    }
    s.send("1\n010\n1\n010\n1\n020\n3\n1200\n1\n");  // beer 2, 라면 1: 1200
    if (!s.expect(text::backPrompt) || !s.expect(text::menuLine)) return false;
    std::string earlier;
    for (const std::string& name : shop.list(pos::kSaleFolder)) {
        if (name != pos::recordName(pos::kReceiptRecord, "201709270010")) earlier = name.substr(5, 12);
    }
    EXPECT_EQ(earlier.size(), 12u) << "the fast clock's first sale has no receipt";
    if (earlier.size() != 12) return false;
    const std::string earlierDay = earlier.substr(0, 8);
    if (!reportStockUntil(
            s, [&] { return hasStockReportAfter(shop, earlierDay); }, "a day after the sale")) {
        return false;
    }
    s.send("1\n001\n1\n001\n1\n001\n3\n300\n1\n");  // fruit 3: 300
    if (!s.expect(text::backPrompt) || !s.expect(text::menuLine)) return false;
    s.send("4\n" + earlier + "\n1\n");
    if (!s.expect(text::refundConfirm) || !s.expect(text::menuLine)) return false;
    const RunResult later = s.finish();
    EXPECT_EQ(later.exitCode, 0) << later.err;

    // Back on the frozen clock: the settlement of day 27, then one more sale.
    const RunResult evening = shop.run(posterm(), "1\n7\n1\n010\n1\n040\n3\n3000\n1\n",  // beer 1, 김밥 1: 2650
                                       onClock(Clock::frozen));
    EXPECT_EQ(evening.exitCode, 0) << evening.err;
    return morning.exitCode == 0 && later.exitCode == 0 && evening.exitCode == 0;
}

const std::string& posreport() {
    static const std::string path = programPath("posreport");
    return path;
}

}  // namespace e2e
