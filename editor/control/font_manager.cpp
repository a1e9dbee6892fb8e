#include "editor/control/font_manager.h"

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <vector>

namespace {
AnsiString FontKey(const TFont &F) {
    AnsiString k = F.Name();
    k += '|';
    k += std::to_string(F.Height());
    k += '|';
    k += std::to_string(static_cast<int>(F.Style().ToInt()));
    k += '|';
    k += std::to_string(static_cast<int>(F.Pitch()));
    return k;
}

} // namespace

TCanvas &MeasureCanvas() {
    static TBitmap bmp;
    if (bmp.Width() == 0)
        bmp.SetSize(1, 1);
    return *bmp.Canvas();
}

TFontManager::TFontManager() {
    for (auto &s : FOrder)
        s = std::make_unique<TSlot>();
}

TFontManager &FontManager() {
    static TFontManager m;
    return m;
}

void TFontManager::MeasureFont(TSlot &Slot, const TFont &Font) {
    ++FMeasures;
    TCanvas &c = MeasureCanvas();
    c.SetFont(&Font);
    for (int i = 0; i < 256; ++i)
        Slot.Widths[static_cast<size_t>(i)] =
            i < 32 ? 0 : c.TextWidth(EdToUtf8(EdStringView(std::u32string(1, char32_t(i)))));
    TTextMetric tm{};
    c.GetTextMetrics(tm);
    Slot.Metrics = {0, tm.tmAscent, tm.tmDescent, tm.tmAveCharWidth * 2, tm.tmHeight};
    Slot.Wide.clear();
    if (!Slot.Font)
        Slot.Font = std::make_unique<TFont>();
    Slot.Font->Assign(&Font);
}

int TFontManager::IndexOf(const TFont &Font) const {
    const AnsiString key = FontKey(Font);
    for (int i = 0; i < SlotCount && !FOrder[static_cast<size_t>(i)]->Key.empty(); ++i)
        if (FOrder[static_cast<size_t>(i)]->Key == key)
            return i;
    return -1;
}

TFontManager::TSlot &TFontManager::FindFont(const TFont &Font) {
    int i = IndexOf(Font);
    if (i < 0) {
        i = SlotCount - 1; // the least recently used slot is reused
        TSlot &s = *FOrder[static_cast<size_t>(i)];
        s.Key = FontKey(Font);
        MeasureFont(s, Font);
    }
    std::rotate(FOrder.begin(), FOrder.begin() + i, FOrder.begin() + i + 1);
    return *FOrder[0];
}

int TFontManager::CharWidth(TSlot &Slot, EdChar C) {
    if (C < 256)
        return Slot.Widths[C];
    auto it = Slot.Wide.find(C);
    if (it != Slot.Wide.end())
        return it->second;
    TCanvas &c = MeasureCanvas();
    c.SetFont(Slot.Font.get());
    const int w = c.TextWidth(EdToUtf8(EdStringView(&C, 1)));
    Slot.Wide.emplace(C, w);
    return w;
}

int FontManTextWidth(const TFont &Font, EdStringView Text, int Count, int *Widths, TFontManMetrics *Metrics) {
    TFontManager &m = FontManager();
    TFontManager::TSlot &s = m.FindFont(Font);
    if (Metrics)
        *Metrics = s.Metrics;
    Count = std::clamp(Count, 0, static_cast<int>(Text.size()));
    int total = 0;
    for (int i = 0; i < Count; ++i) {
        const int w = m.CharWidth(s, Text[static_cast<size_t>(i)]);
        if (Widths)
            Widths[i] = w;
        total += w;
    }
    return total;
}

int CharAtXOfWidths(const int *Widths, int Count, int &Offset, bool Exact, int X) {
    int start = 0;
    for (int i = 0; i < Count; ++i) {
        const int w = Widths[i];
        if (start + w > X) {
            Offset = start;
            if (!Exact && X - start > w / 2) {
                Offset = start + w;
                return i + 1;
            }
            return i;
        }
        start += w;
    }
    Offset = start;
    return Count;
}

int FontManCharAtX(const TFont &Font, EdStringView Text, int Count, int &Offset, bool Exact, bool FromRight, int X) {
    Count = std::clamp(Count, 0, static_cast<int>(Text.size()));
    std::vector<int> widths(static_cast<size_t>(Count));
    FontManTextWidth(Font, Text, Count, widths.data(), nullptr);
    if (FromRight)
        std::reverse(widths.begin(), widths.end());
    return CharAtXOfWidths(widths.data(), Count, Offset, Exact, X);
}

TFontManMetrics FontManMetrics(const TFont &Font) { return FontManager().FindFont(Font).Metrics; }
