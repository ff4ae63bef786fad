// A checkout's cost in the core alone: `count` sales of one item paid through
// the checkout screen (receipt, sale-log entry, stock file) in the current
// folder, a shop, without the shell's "clear". Prints the wall and CPU time
// per checkout. Given "new-log" and the sale logs' folder as well, every
// checkout is the first of its day: the sale log is removed before it
// (untimed), so each one creates it. The folder comes from bench/run.sh
// (posterm --records), since the cores before a change may name it otherwise.
// Built by bench/run.sh against the core before and after a change, so
// both columns come from one run.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

#include "mainSystem.h"

namespace {

double cpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    const bool newLog = argc > 3 && std::string_view(argv[2]) == "new-log";
    const std::string saleLogs = newLog ? argv[3] : "";
    pos::StockList stock;
    pos::addStock(stock, pos::makeStock("fruit", "001", 1000000, 100));
    pos::addStock(stock, pos::makeStock("beer", "010", 1000000, 150));
    std::string answers;
    for (int i = 0; i < count; ++i) answers += "1\n";  // each back prompt
    std::istringstream in(answers);
    std::ostringstream out;
    pos::ConsoleScope console(in, out, false);

    double wallSeconds = 0;
    double cpu = 0;
    for (int i = 0; i < count; ++i) {
        if (newLog) {
            for (const auto& log : std::filesystem::directory_iterator(saleLogs)) std::filesystem::remove(log);
        }
        pos::SaleList sale;
        pos::initSaleList(sale);
        pos::addProduct(sale.pl, pos::makeProduct("001", 1, 100, "fruit"));
        sale.total = 100;
        sale.cash = 100;
        const auto wall = std::chrono::steady_clock::now();
        const double cpuAtStart = cpuSeconds();
        pos::calcView(sale, stock);
        cpu += cpuSeconds() - cpuAtStart;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
        out.str("");
    }
    std::printf("%.1f %.1f\n", wallSeconds * 1e6 / count, cpu * 1e6 / count);
    return 0;
}
