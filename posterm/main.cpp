// posterm: the shop's point-of-sale terminal. Start-up only; the terminal
// itself lives in the core.
#include <iostream>

#include "mainSystem.h"

int main() {
    std::ios::sync_with_stdio(false);
    pos::catchStopSignals();
    pos::StopAwareInput input;  // standard input, interrupted by a stop signal
    std::istream in(&input);
    return pos::exitStatus(pos::runTerminal(in, std::cout, pos::SessionOptions{}));
}
