// The character-width cache: for the 32 most recently used fonts, their metrics and the widths of
// characters 0..255 measured once, with the widths of other code points kept in a map as they are
// met. Fonts are keyed by their description (name, height, style, pitch): this platform has no
// font handles.
#pragma once

#include "editor/foundation/ed_text.h"
#include "platform/graphics/graphics_objects.h"

#include <array>
#include <memory>
#include <unordered_map>

class TCanvas;

struct TFontManMetrics {
    int Overhang = 0;
    int Ascent = 0;
    int Descent = 0;
    int AveWidth2 = 0; // twice the average character width
    int Height = 0;
};

class TFontManager {
  public:
    static constexpr int SlotCount = 32;
    struct TSlot {
        AnsiString Key; // empty: unused
        std::unique_ptr<TFont> Font;
        TFontManMetrics Metrics;
        std::array<int, 256> Widths{};
        std::unordered_map<EdChar, int> Wide; // code points beyond 255
    };

    TFontManager();
    // The slot of the font, measured on first use; the slot moves to the front of the order.
    TSlot &FindFont(const TFont &Font);
    int CharWidth(TSlot &Slot, EdChar C);
    // How many fonts were measured so far (a re-measured evicted font counts again).
    int MeasureCount() const { return FMeasures; }
    int IndexOf(const TFont &Font) const; // position in the order, -1 when not resident

  private:
    void MeasureFont(TSlot &Slot, const TFont &Font);
    std::array<std::unique_ptr<TSlot>, SlotCount> FOrder; // most recently used first
    int FMeasures = 0;
};

TFontManager &FontManager();
// The one off-screen canvas the editor measures text on.
TCanvas &MeasureCanvas();

// Sum of the widths of the first Count characters; each character's own width goes to Widths when
// given; the font's metrics to Metrics when given.
int FontManTextWidth(const TFont &Font, EdStringView Text, int Count, int *Widths, TFontManMetrics *Metrics);
// The character at pixel X of the run (from its first or, FromRight, its last character): the one
// whose cell holds X; unless Exact, a pixel past the middle of a cell counts for the next one.
// Offset receives the pixel start of the answer.
int FontManCharAtX(const TFont &Font, EdStringView Text, int Count, int &Offset, bool Exact, bool FromRight, int X);
TFontManMetrics FontManMetrics(const TFont &Font);
// CharAtX over a width table (one entry per character in walking order).
int CharAtXOfWidths(const int *Widths, int Count, int &Offset, bool Exact, int X);
