// The ten checks, in seven groups, against the core's sale list, stock list,
// stock file and checkout.
//
// Each check carries a fixed number (23, 24, ... 138) that its failure line
// prints where a line number would stand, beside this file's name:
// "[FAIL] <__FILE__>:<number> : (context) : message". The numbers belong to
// the report, the same in every build, and are not lines of this file; keep
// them when this file changes.
#include "test.h"

#include <iomanip>
#include <iostream>
#include <memory>
#include <string>

#include "mainSystem.h"

namespace poscheck {
namespace {

// The stock file of the first simulated day, 2017-09-27, whatever the
// calendar says.
const std::string kStockPath = pos::stockFilePathOf("20170927");
constexpr int kStockDay = 27;

// The stock file the checks read and write: the first simulated day's, or
// under the real calendar today's (which the first read carries on from the
// last day's, as a terminal's start does).
std::string stockPath() { return pos::onRealTime() ? pos::todaysStockFilePath() : kStockPath; }

std::unique_ptr<pos::StockList> loadStock() {
    return pos::onRealTime() ? pos::getTodaysStockList() : pos::getStockList(kStockPath, kStockDay);
}

struct Counts {
    int run = 0;
    int passes = 0;
    int failures = 0;
    std::string context;
};

void startGroup(Counts& counts, const std::string& name) {
    std::cout << "> " << name << "...\n";
    ++counts.run;
    counts.context = name;
}

// `line` is the check's fixed number (see the top of this file), not __LINE__.
void check(Counts& counts, bool passed, int line, const std::string& message) {
    if (passed) {
        ++counts.passes;
        return;
    }
    ++counts.failures;
    std::cout << "[FAIL] " << __FILE__ << ":" << line << " : (" << counts.context << ") : " << message << "  \n";
}

// The quantity of the entry with barcode "001", when there is one.
const int32_t* quantityOf001(const pos::StockList& list) {
    const pos::Stock* entry = pos::findBarcode(list, "001");
    return entry != nullptr ? &entry->quantity : nullptr;
}

void checkStockGroup(Counts& counts) {
    startGroup(counts, "checkStock Test");
    const auto stockList = loadStock();
    int32_t a = 0;
    std::string name;
    // A failure shows the name buffer as its context.
    const bool found001 = pos::checkStockList(*stockList, "001", a, name) != 0;
    counts.context = name;
    check(counts, found001, 23, "checkStockList(stockList, \"001\", &a, name) fails");
    bool found = pos::checkStockList(*stockList, "010", a, name) != 0;
    counts.context = name;
    check(counts, found, 24, "checkStockList(stockList, \"010\", &a, name) fails");
    found = pos::checkStockList(*stockList, "010", a, name) != 0;
    counts.context = name;
    check(counts, found, 25, "checkStockList(stockList, \"010\", &a, name) fails");
    found = pos::checkStockList(*stockList, "011", a, name) == 1;
    counts.context = name;
    check(counts, !found, 26, "checkStockList(stockList, \"011\", &a, name) is not supposed to equal 1");
}

void isOnSaleListGroup(Counts& counts) {
    startGroup(counts, "IsOnSaleList Test");
    pos::SaleList saleList;
    pos::initSaleList(saleList);
    pos::addProduct(saleList.pl, pos::makeProduct("001", 1, 100, "fruit"));
    check(counts, pos::isOnSaleList(saleList, "001") == 1, 38,
          "isOnSaleList(saleList, \"001\") is supposed to equal 1");
}

void addQuantityGroup(Counts& counts) {
    startGroup(counts, "AddQuantiy Test");
    pos::SaleList saleList;
    pos::initSaleList(saleList);
    pos::addProduct(saleList.pl, pos::makeProduct("001", 2, 100, "fruit"));
    const int32_t price = 100;
    check(counts, pos::addQuantity(saleList, price, "001") == 3, 52,
          "addQuantity(saleList, price, \"001\") is supposed to equal 3");
}

void addListGroup(Counts& counts) {
    startGroup(counts, "AddList Test");
    pos::SaleList saleList;
    pos::initSaleList(saleList);
    pos::addProduct(saleList.pl, pos::makeProduct("001", 2, 100, "fruit"));
    const std::string item = "fruit";
    pos::addSaleList(saleList, 100, item, "001");
    counts.context = item;
    check(counts, saleList.pl.tailer.prev->barcode == "001", 69,
          "barcode is supposed to equal pl->tailer->prev->barcode");
}

void saleGroup(Counts& counts) {
    startGroup(counts, "sale Test");
    pos::SaleList saleList;
    pos::initSaleList(saleList);
    pos::addProduct(saleList.pl, pos::makeProduct("001", 1, 100, "fruit"));
    pos::addProduct(saleList.pl, pos::makeProduct("010", 1, 150, "beer"));
    const auto a = loadStock();
    const auto b = loadStock();
    pos::calcControl(saleList, *a);
    const int32_t* before = quantityOf001(*b);
    const int32_t* after = quantityOf001(*a);
    check(counts, before != nullptr && after != nullptr && int64_t{*after} + 1 == *before, 91,
          "findBarcode(stockList, \"001\")->quantity+1 is supposed to equal expect");
}

void refundGroup(Counts& counts) {
    startGroup(counts, "refund Test");
    pos::StockList returned;
    pos::initStockList(returned);
    pos::addStock(returned, pos::makeStock("fruit", "", 3, 0));
    pos::addStock(returned, pos::makeStock("beer", "", 2, 0));
    const auto a = loadStock();
    const auto b = loadStock();
    pos::fixStockFile(returned, *a, stockPath());
    const int32_t* before = quantityOf001(*b);
    const int32_t* after = quantityOf001(*a);
    check(counts, before != nullptr && after != nullptr && int64_t{*after} - 3 == *before, 115,
          "findBarcode(stockList, \"001\")->quantity -3 is supposed to equal expect");
}

void nogGroup(Counts& counts) {
    startGroup(counts, "NOG Test");
    pos::StockList stockList;
    pos::initStockList(stockList);
    pos::addStock(stockList, pos::makeStock("fruit", "001", 20, 0));
    pos::SaleList saleList;
    pos::initSaleList(saleList);
    pos::addProduct(saleList.pl, pos::makeProduct("001", 1, 100, "fruit"));
    check(counts, pos::NOGControl(1, 2, saleList, stockList) == 3, 138,
          "NOGControl(1,2, saleList,stockList) is supposed to equal 3");
}

}  // namespace

int runChecks() {
    Counts counts;
    checkStockGroup(counts);
    isOnSaleListGroup(counts);
    addQuantityGroup(counts);
    addListGroup(counts);
    saleGroup(counts);
    refundGroup(counts);
    nogGroup(counts);
    std::cout << "\n--- Results ---\n"
              << "Tests run:" << std::setw(5) << counts.run << "\n"
              << "Passes:   " << std::setw(5) << counts.passes << "\n"
              << "Failures: " << std::setw(5) << counts.failures << "\n"
              << std::flush;
    return counts.failures;
}

}  // namespace poscheck
