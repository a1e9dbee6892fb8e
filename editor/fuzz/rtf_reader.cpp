// RTF import of arbitrary bytes: pieces or our Exception, never a crash, an overrun or a hang
// (the reader is a single bounded pass; see the limits in rtf_reader.h).
#include "editor/rtf/rtf_reader.h"
#include "platform/graphics/graphics_objects.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
    std::string_view In(reinterpret_cast<const char *>(Data), Size);
    TEdRtfImporter Imp;
    std::size_t Total = 0;
    Imp.OnImportText = [&Total](TEdImporter *, const AnsiString &Text, TFont *Font, TColor) {
        Total += Text.size() + (Font->Name().empty() ? 0 : 1);
    };
    try {
        Imp.Import(In);
    } catch (const Exception &) {
    }
    volatile std::size_t Sink = Total; // keeps the pieces observed
    (void)Sink;
    return 0;

}
