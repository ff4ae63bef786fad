// A whole terminal session on any console input, without the clock thread and
// without the shell's "clear".
#include <cstddef>
#include <cstdint>
#include <sstream>

#include "shop.h"
#include "terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    posfuzz::freshShop();
    std::istringstream in{std::string(posfuzz::bytesOf(data, size))};
    pos::runTerminal(in, posfuzz::nullOut(), pos::SessionOptions{/*startClock=*/false, /*runClear=*/false});
    posfuzz::checkShop();
    return 0;
}
