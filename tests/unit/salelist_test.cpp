// The sale list: its nodes, sentinels and the few sums over it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "salelist.h"

namespace {

// The lines as "barcode name quantity price", checking every link on the way.
std::vector<std::string> linesOf(const pos::ProductList& list) {
    std::vector<std::string> lines;
    // These are EXPECT checks because the ASSERT macros return without a value and do not compile
    // in a function that returns one.
    EXPECT_EQ(list.header.prev, nullptr);
    EXPECT_EQ(list.tailer.next, nullptr);
    // The end is recognised by the address of the list's own tailer, not by a null pointer, so the
    // list has to be taken by reference: a copy's sentinels would have other addresses.
    for (const pos::Product* p = list.header.next; p != &list.tailer; p = p->next) {
        // On the last line p->next is the tailer, so this also covers the tailer's back link.
        EXPECT_EQ(p->next->prev, p);
        lines.push_back(p->barcode + " " + p->name + " " + std::to_string(p->quantity) + " " +
                        std::to_string(p->price));
    }
    // The loop never looks at the first node's back link. On an empty list this compares the
    // tailer's prev with the header.
    EXPECT_EQ(list.header.next->prev, &list.header);
    return lines;
}

void addLines(pos::ProductList& list, int n) {
    for (int i = 1; i <= n; ++i) {
        pos::addProduct(list, pos::makeProduct("00" + std::to_string(i), i, 10 * i, "p" + std::to_string(i)));
    }
}

TEST(SaleListProduct, MakeProductTakesBarcodeQuantityPriceName) {
    // Quantity and price are neighbouring integers, so they are given different values to expose a
    // swap.
    const auto p = pos::makeProduct("001", 1, 100, "fruit");
    EXPECT_EQ(p->barcode, "001");
    EXPECT_EQ(p->name, "fruit");
    EXPECT_EQ(p->quantity, 1);
    EXPECT_EQ(p->price, 100);
    EXPECT_EQ(p->prev, nullptr);
    EXPECT_EQ(p->next, nullptr);
}

TEST(SaleListProduct, NewListIsEmptyBetweenItsSentinels) {
    pos::ProductList list;
    EXPECT_EQ(list.header.next, &list.tailer);
    EXPECT_EQ(list.tailer.prev, &list.header);
    EXPECT_EQ(list.count, 0);
    for (const pos::Product* s : {&list.header, &list.tailer}) {
        EXPECT_EQ(s->barcode, "");
        EXPECT_EQ(s->name, "");
        EXPECT_EQ(s->quantity, 0);
        EXPECT_EQ(s->price, 0);
    }
    EXPECT_TRUE(linesOf(list).empty());
}

TEST(SaleListProduct, AddProductAppendsInOrderAndLeavesCount) {
    pos::ProductList list;
    // The count starts at a value that fits no number of lines used here, so any change by
    // addProduct would show. lineCount must answer 3 from the links, not 7 from this field.
    list.count = 7;
    pos::addProduct(list, pos::makeProduct("001", 1, 100, "fruit"));
    pos::addProduct(list, pos::makeProduct("010", 2, 150, "beer"));
    pos::addProduct(list, pos::makeProduct("001", 1, 100, "fruit"));  // no merging here
    EXPECT_EQ(linesOf(list), (std::vector<std::string>{"001 fruit 1 100", "010 beer 2 150", "001 fruit 1 100"}));
    EXPECT_EQ(list.count, 7);
    EXPECT_EQ(pos::lineCount(list), 3);
}

TEST(SaleListProduct, LinkProductInsertsBeforeTheNode) {
    pos::ProductList list;
    addLines(list, 2);
    // header.next->next is the second line, so "009" lands between the two. The next call passes
    // the first line, which makes the new node the head of the list.
    pos::linkProduct(list.header.next->next, pos::makeProduct("009", 9, 90, "mid"));
    pos::linkProduct(list.header.next, pos::makeProduct("000", 0, 0, "first"));
    EXPECT_EQ(linesOf(list), (std::vector<std::string>{"000 first 0 0", "001 p1 1 10", "009 mid 9 90", "002 p2 2 20"}));
}

// Adding a line and removing it again leaves every link as it was.
class AddThenRemove : public testing::TestWithParam<int> {};

TEST_P(AddThenRemove, LeavesTheListAsItWas) {
    pos::ProductList list;
    addLines(list, GetParam());
    list.count = GetParam();
    const std::vector<std::string> before = linesOf(list);
    // With no lines this is the header sentinel, so the checks below also cover removing the only
    // line of a list.
    pos::Product* const last = list.tailer.prev;
    pos::addProduct(list, pos::makeProduct("777", 7, 70, "extra"));
    EXPECT_EQ(list.count, GetParam());
    pos::rmProduct(list.tailer.prev);
    EXPECT_EQ(list.tailer.prev, last);
    EXPECT_EQ(last->next, &list.tailer);
    EXPECT_EQ(linesOf(list), before);
    EXPECT_EQ(list.count, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Lines, AddThenRemove, testing::Values(0, 1, 3));

class RemoveAt : public testing::TestWithParam<int> {};

TEST_P(RemoveAt, UnlinksOnlyThatLineAndKeepsCount) {
    pos::ProductList list;
    addLines(list, 3);
    list.count = 3;
    std::vector<std::string> expected = linesOf(list);
    // Positions count from 1 and vector indexes from 0, hence the subtraction.
    expected.erase(expected.begin() + (GetParam() - 1));
    pos::rmProduct(pos::lineAt(list, GetParam()));
    EXPECT_EQ(linesOf(list), expected);
    EXPECT_EQ(list.count, 3);
}

// First, middle and last: the outer two have a sentinel as neighbour, the middle one has lines on
// both sides.
INSTANTIATE_TEST_SUITE_P(Position, RemoveAt, testing::Values(1, 2, 3));

TEST(SaleListProduct, InitProductListEmptiesAndResetsCount) {
    pos::ProductList list;
    addLines(list, 4);
    list.count = 4;
    pos::initProductList(list);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(linesOf(list).empty());
    EXPECT_EQ(list.header.next, &list.tailer);
    // Adding after the reset proves the sentinels were linked to each other again, not merely that
    // the lines are gone.
    addLines(list, 1);  // usable again
    EXPECT_EQ(linesOf(list), std::vector<std::string>{"001 p1 1 10"});
}

TEST(SaleListSale, InitSaleListEmptiesTheSale) {
    pos::SaleList sale;
    addLines(sale.pl, 2);
    sale.pl.count = 2;
    // Matches the two lines, 1 * 10 + 2 * 20 = 50, so every field starts out non-zero and a
    // forgotten reset would be seen.
    sale.total = 50;
    sale.cash = 100;
    sale.change = 50;
    pos::initSaleList(sale);
    EXPECT_EQ(sale.total, 0);
    EXPECT_EQ(sale.cash, 0);
    EXPECT_EQ(sale.change, 0);
    EXPECT_EQ(sale.pl.count, 0);
    EXPECT_TRUE(linesOf(sale.pl).empty());
}

struct ChangeDueCase {
    int32_t cash, total, change;
};

void PrintTo(const ChangeDueCase& c, std::ostream* os) { *os << "cash " << c.cash << ", total " << c.total; }

class SetChange : public testing::TestWithParam<ChangeDueCase> {};

TEST_P(SetChange, IsCashMinusTotalHeldInRange) {
    pos::SaleList sale;
    sale.cash = GetParam().cash;
    sale.total = GetParam().total;
    pos::setChange(sale);
    EXPECT_EQ(sale.change, GetParam().change);
    // setChange may write only the change; cash and total must come through as they were.
    EXPECT_EQ(sale.cash, GetParam().cash);
    EXPECT_EQ(sale.total, GetParam().total);
}

// Too little cash gives a negative change, 400 - 500 = -100, not zero. Differences that do not fit
// are held at the limit: INT32_MAX - (-1) is 2^31, one too many, and stays INT32_MAX where 32-bit
// arithmetic would overflow.
INSTANTIATE_TEST_SUITE_P(Table, SetChange,
                         testing::ValuesIn(std::vector<ChangeDueCase>{
                             {500, 400, 100},
                             {400, 400, 0},
                             {400, 500, -100},
                             {0, 0, 0},
                             {INT32_MAX, -1, INT32_MAX},
                             {INT32_MIN, INT32_MAX, INT32_MIN},
                             {INT32_MAX, INT32_MIN, INT32_MAX},
                         }));

TEST(SaleListSale, LineAtCountsFromOne) {
    pos::ProductList list;
    // A position outside the list gives nullptr, and on an empty list even 1 is outside. The INT32
    // limits check that no arithmetic on the position overflows.
    EXPECT_EQ(pos::lineAt(list, 1), nullptr);
    addLines(list, 3);
    EXPECT_EQ(pos::lineAt(list, 0), nullptr);
    EXPECT_EQ(pos::lineAt(list, -1), nullptr);
    EXPECT_EQ(pos::lineAt(list, INT32_MIN), nullptr);
    EXPECT_EQ(pos::lineAt(list, 1)->name, "p1");
    EXPECT_EQ(pos::lineAt(list, 3)->name, "p3");
    EXPECT_EQ(pos::lineAt(list, 4), nullptr);
    EXPECT_EQ(pos::lineAt(list, INT32_MAX), nullptr);
}

TEST(SaleListSale, SumOfLinesDoesNotOverflow) {
    pos::ProductList list;
    EXPECT_EQ(pos::sumOfLines(list), 0);
    pos::addProduct(list, pos::makeProduct("001", INT32_MAX, INT32_MAX, "a"));
    pos::addProduct(list, pos::makeProduct("002", 2, -5, "b"));
    // The cast comes first so that this product is also computed in 64 bits: (2^31 - 1)^2 =
    // 4611686014132420609, less 2 * 5 for the line with the negative price.
    EXPECT_EQ(pos::sumOfLines(list), int64_t{INT32_MAX} * INT32_MAX - 10);
    EXPECT_EQ(pos::lineCount(list), 2);
}

}  // namespace
