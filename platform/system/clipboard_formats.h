// Clipboard formats beyond plain text: formats are registered by name and get a number (the same name
// gives the same number), and the program's own clipboard holds one block of bytes per format. The
// display's text clipboard is separate (display.h).
#pragma once

#include "platform/core/strings.h"

#include <cstdint>
#include <optional>
#include <vector>

// The standard bitmap format (a BMP file image without its 14-byte file header is what the system
// would hold; here the block is a whole BMP file).
constexpr unsigned CF_BITMAP = 2;

unsigned RegisterClipboardFormat(const AnsiString &Name);
// Empties the clipboard, then holds Data under Format.
void SetClipboardData(unsigned Format, std::vector<uint8_t> Data);
// Adds Data under Format without emptying the others (several formats of one copy).
void AddClipboardData(unsigned Format, std::vector<uint8_t> Data);
std::optional<std::vector<uint8_t>> GetClipboardData(unsigned Format);
bool IsClipboardFormatAvailable(unsigned Format);
void EmptyClipboard();
