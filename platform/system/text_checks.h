// Checks on names and texts shared by the registry, the shell, the FTP control and the program.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace sys {

// C0 controls and DEL: never part of a key name, a one-line store entry or an address to open.
inline bool HasControlCharacters(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The longest name one folder entry (or registry key) may have, in bytes.
inline constexpr std::size_t MaxBareNameBytes = 255;

// A name of one entry inside a folder, which cannot reach anywhere else: not empty, not "." or
// "..", no "/" or "\", no NUL or other control character, at most MaxBareNameBytes.
inline bool IsBareName(std::string_view s) {
    return !s.empty() && s != "." && s != ".." && s.size() <= MaxBareNameBytes &&
           s.find_first_of(std::string_view("/\\", 2)) == std::string_view::npos && !HasControlCharacters(s);
}

} // namespace sys
