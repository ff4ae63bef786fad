// The terminal exactly as posterm runs it, but without the shell's "clear"
// at each screen: the benchmark measures what the clearing costs.
#include <iostream>

#include "mainSystem.h"

int main() {
    std::ios::sync_with_stdio(false);
    pos::SessionOptions options;
    options.runClear = false;
    return pos::runTerminal(std::cin, std::cout, options);
}
