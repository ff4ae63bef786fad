// What the end-to-end tests' fake `clear` prints and where it finds its gate,
// shared by the harness and the program itself (fake_clear.cpp).
#pragma once

#include <string_view>

namespace e2e {

// Printed by the fake `clear` in place of the terminal's escape codes.
inline constexpr std::string_view kClear = "<CLEAR>";

// The environment variable that names the folder of a shop's clear gate
// (Shop::holdNextClear): `hold` there makes the next clear wait on the FIFO
// `go`, with `held` present while it waits.
inline constexpr std::string_view kClearGateVariable = "E2E_CLEAR_GATE";

}  // namespace e2e
