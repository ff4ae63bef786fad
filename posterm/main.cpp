// posterm: the shop's point-of-sale terminal. Start-up only; the terminal
// itself lives in the core.
#include <iostream>

#include "mainSystem.h"

int main() {
    std::ios::sync_with_stdio(false);
    if (!pos::takeShop("posterm")) return 1;
    return pos::runTerminal(std::cin, std::cout, pos::SessionOptions{});
}
