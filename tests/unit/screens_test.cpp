// The cashier and customer screens, byte for byte.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "salelist.h"
#include "screens.h"
#include "shop_fixture.h"

namespace {

using postest::kRule;

// Rows are drawn between this heading and kCasherEnd, so an expected screen is the two joined
// around its rows.
const std::string kCasherTop =
    "\n" + kRule + "      Casher View \n" + kRule + " number\t  |name\t  |price\t  |quantity\t  |totalprice\t  |\n";
const std::string kCasherEnd = " " + std::string(79, '-') + "\n\n";

// Amounts come in as texts, so the expected digits are spelled out by the test.
std::string customer(const std::string& total, const std::string& cash, const std::string& change) {
    return "\n" + kRule + " Customer View \n" + kRule + " Total Buy : " + total + "\t    \n Cash : " + cash +
           "\t    \n Change : " + change + "\t    \n" + kRule;
}

// takePrinted hands over the output and starts afresh, so one test can check several drawings
// separately.
class Screens : public testing::Test {
protected:
    // What was drawn since the last call.
    std::string drawn() { return console_.takePrinted(); }

    postest::Dialogue console_;
};

TEST_F(Screens, EmptySale) {
    pos::SaleList sale;
    pos::initSaleList(sale);
    // A stale count: drawing sets it to the number of rows drawn, here 0.
    sale.pl.count = 5;
    pos::saleListView(sale);
    pos::custView(sale);
    EXPECT_EQ(drawn(), kCasherTop + kCasherEnd + customer("0", "0", "0"));
    EXPECT_EQ(sale.pl.count, 0);
}

TEST_F(Screens, FruitThenBeer) {
    pos::SaleList sale;
    pos::initSaleList(sale);
    pos::addProduct(sale.pl, pos::makeProduct("001", 1, 100, "fruit"));
    pos::addProduct(sale.pl, pos::makeProduct("010", 2, 150, "beer"));
    // Set by hand, as addProduct only links a line in. The customer screen shows the stored total,
    // here 100 * 1 + 150 * 2.
    sale.total = 400;
    EXPECT_EQ(sale.pl.count, 0) << "adding lines does not count them";
    pos::saleListView(sale);
    pos::custView(sale);
    EXPECT_EQ(drawn(), kCasherTop + " 1\t  fruit\t  100\t\t  1\t\t  100\n" + " 2\t  beer\t  150\t\t  2\t\t  300\n" +
                           kCasherEnd + customer("400", "0", "0"));
    EXPECT_EQ(sale.pl.count, 2);

    // count keeps the drawn number until the next drawing.
    pos::rmProduct(sale.pl.header.next);
    EXPECT_EQ(sale.pl.count, 2);
    pos::saleListView(sale);
    EXPECT_EQ(drawn(), kCasherTop + " 1\t  beer\t  150\t\t  2\t\t  300\n" + kCasherEnd);
    EXPECT_EQ(sale.pl.count, 1);
}

TEST_F(Screens, CustomerShowsTotalCashAndChange) {
    pos::SaleList sale;
    sale.total = 400;
    sale.cash = 1000;
    sale.change = 600;
    pos::custView(sale);
    EXPECT_EQ(drawn(), customer("400", "1000", "600"));
    // These three do not add up, which shows that custView prints the stored fields and works
    // nothing out.
    sale.total = INT32_MIN;
    sale.cash = INT32_MAX;
    sale.change = -1;
    pos::custView(sale);
    EXPECT_EQ(drawn(), customer("-2147483648", "2147483647", "-1"));
    EXPECT_EQ(sale.total, INT32_MIN);
}

TEST_F(Screens, RowsOfKoreanNamesAndLargeAmounts) {
    pos::SaleList sale;
    // makeProduct takes the quantity before the price, while the screen shows price first.
    // 2147483647 * 2 = 4294967294 needs more than 32 bits.
    pos::addProduct(sale.pl, pos::makeProduct("002", INT32_MAX, 2, "\xBB\xE7\xB0\xFA"));
    pos::addProduct(sale.pl, pos::makeProduct("003", 3, -4, "neg"));
    pos::saleListView(sale);
    // The line amount is worked out without overflowing.
    EXPECT_EQ(drawn(), kCasherTop + " 1\t  \xBB\xE7\xB0\xFA\t  2\t\t  2147483647\t\t  4294967294\n" +
                           " 2\t  neg\t  -4\t\t  3\t\t  -12\n" + kCasherEnd);
}

// Going past 9 shows that two-digit numbers keep the same tabs, with no padding.
TEST_F(Screens, ManyRowsNumberedFromOne) {
    pos::SaleList sale;
    std::string rows;
    for (int i = 1; i <= 12; ++i) {
        pos::addProduct(sale.pl, pos::makeProduct("001", i, 10, "x"));
        rows += " " + std::to_string(i) + "\t  x\t  10\t\t  " + std::to_string(i) + "\t\t  " + std::to_string(10 * i) +
                "\n";
    }
    pos::saleListView(sale);
    EXPECT_EQ(drawn(), kCasherTop + rows + kCasherEnd);
    EXPECT_EQ(sale.pl.count, 12);
}

// An empty list prints nothing, not even a heading, and unlike saleListView this leaves count
// alone.
TEST_F(Screens, DisplayPLPrintsEachNameWithABar) {
    pos::ProductList list;
    pos::displayPL(list);
    EXPECT_EQ(drawn(), "");
    pos::addProduct(list, pos::makeProduct("001", 1, 100, "fruit"));
    pos::addProduct(list, pos::makeProduct("010", 2, 150, "beer"));
    pos::displayPL(list);
    EXPECT_EQ(drawn(), "fruit\xA4\xD3\nbeer\xA4\xD3\n");
    EXPECT_EQ(list.count, 0);
}

}  // namespace
