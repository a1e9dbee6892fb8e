// Checks on names and texts shared by the registry and the shell code.
#pragma once

#include <algorithm>
#include <string_view>

namespace sys {

// C0 controls and DEL: never part of a key name, a one-line store entry or an address to open.
inline bool HasControlCharacters(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

} // namespace sys
