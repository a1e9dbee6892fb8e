// RTF of arbitrary bytes imported into the text model, as paste and drop do: lines or our
// Exception, never a crash, an overrun or a hang. The attribute hook selects each styled piece,
// as the control's does.
#include "editor/model/memo_source.h"
#include "editor/rtf/memo_rtf.h"
#include "platform/core/streams.h"
#include "platform/graphics/graphics_objects.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size) {
    std::string In = "{\\rtf1";
    In.append(reinterpret_cast<const char *>(Data), Size);
    TMemoSource Source(nullptr);
    if (Size > 0 && Data[0] & 1)
        Source.SetOptions(Source.Options() << soUseTabCharacter);
    TFont Font;
    std::size_t Selected = 0;
    TMemoRtfImport Opt;
    Opt.MemoFont = &Font;
    Opt.ApplyAttributes = [&Source, &Selected](const TFont &, TColor) { Selected += Source.SelectedText().size(); };
    TStringStream Stream(In);
    try {
        ImportFromStream(Source, &Stream, Opt);
    } catch (const Exception &) {
    }
    volatile std::size_t Sink = Selected + static_cast<std::size_t>(Source.GetLineCount());
    (void)Sink;
    return 0;
}
