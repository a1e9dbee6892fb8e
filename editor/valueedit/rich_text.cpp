#include "editor/valueedit/rich_text.h"

#include "platform/graphics/canvas.h"

#include <algorithm>
#include <utility>

TRichText ParseRichText(const AnsiString &Text) {
    TRichText r;
    const size_t a = Text.find('~');
    if (a == AnsiString::npos) {
        r.Before = Text;
        return r;
    }
    r.Before = Text.substr(0, a);
    const size_t b = Text.find('~', a + 1);
    if (b == AnsiString::npos) {
        r.Bold = Text.substr(a + 1);
        return r;
    }
    r.Bold = Text.substr(a + 1, b - a - 1);
    r.After = Text.substr(b + 1);
    return r;
}

TSize MeasureRichText(TCanvas &C, const TFont &Normal, const TFont &Bold, const AnsiString &Text) {
    const TRichText t = ParseRichText(Text);
    C.SetFont(&Normal);
    TSize a = C.TextExtent(t.Before), c = C.TextExtent(t.After);
    C.SetFont(&Bold);
    TSize b = t.Bold.empty() ? TSize{0, 0} : C.TextExtent(t.Bold);
    return {a.cx + b.cx + (t.After.empty() ? 0 : c.cx), std::max({a.cy, b.cy, c.cy})};
}

void DrawRichText(TCanvas &C, const TFont &Normal, const TFont &Bold, bool RightAligned, const TRichText &Text,
                  TRect R) {
    const std::pair<const AnsiString *, const TFont *> pieces[] = {
        {&Text.Before, &Normal}, {&Text.Bold, &Bold}, {&Text.After, &Normal}};
    const unsigned flags = DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX | (RightAligned ? DT_RIGHT : DT_LEFT);
    const TColor ink = C.Font()->Color();
    auto draw = [&](const std::pair<const AnsiString *, const TFont *> &p) {
        if (p.first->empty())
            return;
        C.SetFont(p.second);
        C.Font()->SetColor(ink);
        TRect r = R;
        C.DrawText(*p.first, r, flags);
        const int w = C.TextWidth(*p.first);
        if (RightAligned)
            R.Right -= w;
        else
            R.Left += w;
    };
    if (RightAligned)
        for (int i = 2; i >= 0; --i)
            draw(pieces[i]);
    else
        for (const auto &p : pieces)
            draw(p);
}
