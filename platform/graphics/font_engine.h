// Realised fonts: a TFont's name, height, style and orientation matched through fontconfig to an
// installed face and rendered by FreeType. Faces and glyph images are cached for the process; the
// cache is guarded by a lock because text may be measured off the UI thread.
#pragma once

#include "platform/graphics/canvas.h"
#include "platform/graphics/graphics_objects.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace graphics {

// One rendered glyph: Coverage is Width x Height bytes (0 or 255 without anti-aliasing), placed with
// its top-left at (pen x + Left, baseline y - Top); the pen then moves by (AdvanceX, AdvanceY).
struct TGlyph {
    int Width = 0, Height = 0;
    int Left = 0, Top = 0;
    int AdvanceX = 0, AdvanceY = 0;
    std::vector<uint8_t> Coverage;
};

class TFontFace {
  public:
    virtual ~TFontFace() = default;
    virtual const TTextMetric &Metrics() const = 0;
    // Thread-safe; the reference stays valid for the life of the process.
    virtual const TGlyph &Glyph(char32_t Ch) = 0;
    virtual int UnderlinePosition() const = 0; // pixels below the baseline
    virtual int UnderlineThickness() const = 0;
    virtual int StrikeoutPosition() const = 0; // pixels above the baseline
};

// The face for a font; never null (falls back to a default family).
TFontFace &RealizeFont(const TFont &Font);

// Decodes UTF-8 into code points (malformed bytes give U+FFFD).
std::u32string DecodeUtf8(const AnsiString &Text);

} // namespace graphics
