// Korean texts between the records' CP949 and the UTF-8 of users' consoles
// and files, through iconv. Every conversion of the system goes through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pos {

// CP949 bytes as UTF-8. A byte sequence that is not CP949 is kept visible as
// "\xNN" escapes of its bytes, never dropped or guessed.
std::string fromCp949(std::string_view bytes);

// UTF-8 text as CP949 bytes; nullopt when it is not UTF-8 or holds a
// character that CP949 cannot write. ASCII comes back as it is.
std::optional<std::string> toCp949(std::string_view utf8);

}  // namespace pos
