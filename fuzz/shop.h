// The shop folder every fuzz target works in, and a console that discards.
//
// Each process makes one temporary shop (the record folders under a
// private parent in $TMPDIR) and works inside it. A run starts with
// freshShop() and ends with checkShop(), which aborts, so the fuzzer keeps
// the input, when a file appeared outside the record folders or a temporary
// was left behind.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace posfuzz {

// Enters the shop (made on first use) and empties its record folders.
void freshShop();

// Aborts unless everything written since freshShop() lies in the record
// folders and no temporary file is left there.
void checkShop();

// Writes `bytes` to `path`, a path inside the shop.
void putFile(const std::string& path, std::string_view bytes);

// The fuzz input as a text.
std::string_view bytesOf(const uint8_t* data, std::size_t size);

// A stream that accepts and drops everything.
std::ostream& nullOut();

// Reports a broken property and aborts, so the fuzzer keeps the input.
[[noreturn]] void fail(const char* what);

}  // namespace posfuzz
