// Walking the sale lines and the stock with items(): every node once, in
// order, the sentinels never, and the node in hand free to go.
#include "listrange.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "case_name.h"
#include "salelist.h"
#include "stocklist.h"

namespace {

struct WalkCase {
    const char* name;
    int lines;
    std::vector<int> removed;  // the lines (1-based) the walk unlinks as it stands on them
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

// The names of a sale list's lines, by its links.
std::vector<std::string> lineNamesByLinks(const pos::ProductList& list) {
    std::vector<std::string> names;
    for (const pos::Product* p = list.header.next; p != &list.tailer; p = p->next) {
        EXPECT_EQ(p->next->prev, p);
        names.push_back(p->name);
    }
    EXPECT_EQ(list.header.next->prev, &list.header);
    return names;
}

std::string lineName(int n) { return "p" + std::to_string(n); }

class ItemsWalk : public testing::TestWithParam<WalkCase> {
protected:
    void SetUp() override {
        for (int n = 1; n <= GetParam().lines; ++n) {
            pos::addProduct(list_, pos::makeProduct("00" + std::to_string(n), n, 10 * n, lineName(n)));
        }
    }

    bool isRemoved(int n) const {
        for (int r : GetParam().removed) {
            if (r == n) return true;
        }
        return false;
    }

    pos::ProductList list_;
};

TEST_P(ItemsWalk, VisitsEveryLineOnceInOrder) {
    std::vector<std::string> all;
    for (int n = 1; n <= GetParam().lines; ++n) all.push_back(lineName(n));

    std::vector<std::string> seen;
    for (pos::Product& p : pos::items(list_)) seen.push_back(p.name);
    EXPECT_EQ(seen, all);
    EXPECT_EQ(pos::items(list_).empty(), all.empty());

    const pos::ProductList& readOnly = list_;
    seen.clear();
    for (const pos::Product& p : pos::items(readOnly)) seen.push_back(p.name);
    EXPECT_EQ(seen, all);
}

// The body unlinks the line it stands on and leaves it with no links at all,
// so a walk that read `next` after the body would stop at a null pointer
// rather than pass unnoticed.
TEST_P(ItemsWalk, TheLineInHandMayBeUnlinked) {
    std::vector<std::unique_ptr<pos::Product>> unlinked;
    std::vector<std::string> seen;
    std::vector<std::string> kept;
    int n = 0;
    for (pos::Product& p : pos::items(list_)) {
        seen.push_back(p.name);
        if (!isRemoved(++n)) {
            kept.push_back(p.name);
            continue;
        }
        p.prev->next = p.next;
        p.next->prev = p.prev;
        p.prev = nullptr;
        p.next = nullptr;
        unlinked.emplace_back(&p);
    }
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(GetParam().lines));
    EXPECT_EQ(lineNamesByLinks(list_), kept);
    EXPECT_EQ(unlinked.size(), GetParam().removed.size());
}

// As the checkout takes its lines off: rmProduct frees the line in hand (the
// sanitizer builds see a read of it).
TEST_P(ItemsWalk, TheLineInHandMayBeFreed) {
    std::vector<std::string> kept;
    int n = 0;
    for (pos::Product& p : pos::items(list_)) {
        if (isRemoved(++n)) {
            pos::rmProduct(&p);
        } else {
            kept.push_back(p.name);
        }
    }
    EXPECT_EQ(lineNamesByLinks(list_), kept);
    EXPECT_EQ(pos::lineCount(list_), static_cast<int32_t>(kept.size()));
}

INSTANTIATE_TEST_SUITE_P(Lists, ItemsWalk,
                         testing::ValuesIn(std::vector<WalkCase>{
                             {"Empty", 0, {}},
                             {"One", 1, {}},
                             {"Many", 5, {}},
                             {"TheOnlyLineGoes", 1, {1}},
                             {"EveryLineGoes", 5, {1, 2, 3, 4, 5}},
                             {"TheFirstGoes", 5, {1}},
                             {"TheLastGoes", 5, {5}},
                             {"EveryOtherGoes", 5, {1, 3, 5}},
                             {"NeighboursGo", 5, {2, 3}},
                         }),
                         testcommon::CaseName());

// The stock is walked the same way, through a list that is only read too.
TEST(ItemsOfStock, WalksTheEntriesInOrder) {
    pos::StockList stock;
    EXPECT_TRUE(pos::items(stock).empty());
    for (const pos::Stock& s : pos::items(stock)) ADD_FAILURE() << "an empty list has " << s.name;
    pos::addStock(stock, pos::makeStock("fruit", "001", 100, 100));
    pos::addStock(stock, pos::makeStock("beer", "010", 100, 150));
    EXPECT_FALSE(pos::items(stock).empty());
    std::vector<std::string> names;
    for (pos::Stock& s : pos::items(stock)) {
        names.push_back(s.name);
        s.quantity += 1;
    }
    EXPECT_EQ(names, (std::vector<std::string>{"fruit", "beer"}));
    const pos::StockList& readOnly = stock;
    std::vector<int32_t> quantities;
    for (const pos::Stock& s : pos::items(readOnly)) quantities.push_back(s.quantity);
    EXPECT_EQ(quantities, (std::vector<int32_t>{101, 101}));
}

}  // namespace
