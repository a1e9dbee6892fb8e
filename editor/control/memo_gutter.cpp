// The gutter's glyphs (line markers and bookmarks) and the fold buttons of collapsible blocks.
#include "editor/control/ed_memo.h"
#include "editor/model/line_store.h"

#include <algorithm>

TGutterBackground::TGutterBackground(TCustomEdMemo *Owner) : TControlBackground(Owner), FMemo(Owner) {}

const TBrush *TGutterBackground::GetBrush() const { return FMemo->GutterBrush(); }

TRect TGutterBackground::GetArea() const {
    if (!FMemo->HandleAllocated())
        return {};
    return {0, 0, FMemo->EffectiveGutterWidth(), FMemo->ClientHeight() + 1};
}

void TGutterBackground::Render() {
    TControlBackground::Render();
    if (!CanDraw() || Rendered()->Empty())
        return;
    TCanvas &c = *Rendered()->Canvas();
    const int w = Rendered()->Width(), h = Rendered()->Height();
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(1);
    FEdgeBack = FMemo->GutterBackColor();
    FEdgeLine = FMemo->GutterLineColor();
    c.Pen()->SetColor(FEdgeBack);
    c.MoveTo(w - 2, 0);
    c.LineTo(w - 2, h + 1);
    c.Pen()->SetColor(FEdgeLine);
    c.MoveTo(w - 1, 0);
    c.LineTo(w - 1, h + 1);
}

bool TGutterBackground::Stale() const {
    const TRect a = GetArea();
    return Rendered()->Width() != a.Width() || Rendered()->Height() != a.Height() ||
           FEdgeBack != FMemo->GutterBackColor() || FEdgeLine != FMemo->GutterLineColor();
}

void TCustomEdMemo::SetGutterImgs(const TEdGutterImages *Value) {
    FGutterImgs->Assign(Value);
    GutterImagesChanged();
}

void TCustomEdMemo::SetGutterImgsAlign(TGutterImgsAlign Value) {
    if (Value == FGutterImgsAlign)
        return;
    FGutterImgsAlign = Value;
    Invalidate();
}

void TCustomEdMemo::GutterImagesChanged() {
    std::fill(std::begin(FBookmarkGlyphs), std::end(FBookmarkGlyphs), 0);
    // A later glyph for the same bookmark wins.
    for (int i = 0; i < FGutterImgs->Count(); ++i) {
        // An item announces itself to the list while it is still being made, before it is a glyph:
        // it is counted once it is complete (its bookmark is set afterwards, which announces it again).
        const auto *glyph = dynamic_cast<const TGutterImage *>(FGutterImgs->TCollection::Items(i));
        const int b = glyph ? glyph->BookmarkIndex() : -1;
        if (b >= 0 && b <= 9)
            FBookmarkGlyphs[b] = i + 1;
    }
    Invalidate();
}

namespace {

// A glyph no taller than the row leaves a pixel; the width keeps the ratio.
TSize GlyphSize(TBitmap *G, int LineHeight) {
    const int w = G->Width(), h = G->Height();
    if (h <= 0 || w <= 0)
        return {0, 0};
    const int fit = std::min(h, LineHeight - 1);
    return {fit == h ? w : std::max(1, w * fit / h), std::max(0, fit)};
}

} // namespace

int TCustomEdMemo::GutterImageAt(int Line, int X) const {
    const bool left = FGutterImgsAlign == iaLeft;
    int x0 = left ? 1 : EffectiveGutterWidth() - 4;
    const int n = std::min(16, FGutterImgs->Count());
    for (int i = 0; i < n; ++i) {
        if (!FSource->HasLineMarker(Line, i))
            continue;
        const int w = GlyphSize(FGutterImgs->Items(i)->Glyph(), FLineHeight).cx;
        if (left ? (x0 <= X && X < x0 + w + 1) : (x0 - w - 1 < X && X <= x0))
            return i;
        x0 += left ? w + 1 : -(w + 1);
    }
    return -1;
}

void TCustomEdMemo::PaintGutterGlyphs(TCanvas &C, const TRect &Clip) {
    const int gw = EffectiveGutterWidth();
    if (gw <= 0 || FGutterImgs->Count() == 0 || Clip.Left >= gw)
        return;
    const int x0 = gw - 3;
    const bool left = FGutterImgsAlign == iaLeft;
    ForEachRowIn(Clip.Top, Clip.Bottom, [&](int Row, int Y, int H) {
        int start = 0;
        const int line = RowToLine(Row, start);
        if (line < 0 || line >= FSource->GetLineCount())
            return false;
        if (start != 0)
            return true; // the line's glyphs stand on its first row
        int x = left ? 1 : x0 - 1;
        // Draws glyph i; false when it does not fit into the gutter.
        auto draw = [&](int i) {
            if (i < 0 || i >= FGutterImgs->Count())
                return true;
            TBitmap *g = FGutterImgs->Items(i)->Glyph();
            const TSize sz = GlyphSize(g, FLineHeight);
            if (sz.cx == 0 || sz.cy == 0)
                return true;
            if (left ? x + sz.cx + 1 > x0 : x - sz.cx + 1 < 0)
                return false;
            if (!left)
                x -= sz.cx + 1;
            const int y = Y + (H - sz.cy) / 2;
            C.StretchDraw({x, y, x + sz.cx, y + sz.cy}, g);
            if (left)
                x += sz.cx + 1;
            return true;
        };
        for (int i = 0; i < std::min(16, FGutterImgs->Count()); ++i)
            if (FSource->HasLineMarker(line, i) && !draw(i))
                break;
        if (const int b = FSource->BookmarkAtLine(line); b > 0)
            draw(BookmarkGlyph(b));
        return true;
    });
}

namespace {
int FoldInset(int H) { return H < 17 ? H / 8 : std::max((H - 16) / 2, H / 8); }
} // namespace

void TCustomEdMemo::PaintFoldButtons(TCanvas &C, const TRect &Clip) {
    const int h = FLineHeight;
    if (!CollapsingActive() || h <= 0)
        return;
    const int x = TextLeft() - h;
    if (Clip.Right <= x || Clip.Left >= x + h)
        return;
    C.Brush()->SetColor(Color());
    C.FillRect({x, Clip.Top, x + h, Clip.Bottom});
    ForEachRowIn(Clip.Top, Clip.Bottom, [&](int Row, int Y, int RowH) {
        int start = 0;
        const int line = RowToLine(Row, start);
        if (line < 0 || line >= FSource->GetLineCount())
            return false;
        const int state = FSource->GetRangeState(line);
        if (start == 0 && state != 2)
            DrawFoldButton(C, x, Y + std::max(0, (RowH - h) / 2), state == 1, FoldInset(h), h);
        return true;
    });
}

int TCustomEdMemo::FoldButtonAt(int X, int Y) const {
    const int h = FLineHeight;
    if (!CollapsingActive() || h <= 0 || Y < 0)
        return -1;
    const int d = FoldInset(h);
    const int right = TextLeft();
    if (!(right - h + d < X && X < right - d))
        return -1;
    int start = 0, top = 0;
    const int line = RowToLine(RowAtPixelY(Y, top), start);
    if (start != 0 || line < 0 || line >= FSource->GetLineCount() || FSource->GetRangeState(line) == 2)
        return -1;
    return line;
}

bool TCustomEdMemo::GutterMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FMouseOnButton >= 0) {
        const int line = FMouseOnButton;
        FMouseOnButton = -1;
        if (Button == mbLeft && FoldButtonAt(X, Y) == line && !FSource->HasSelection()) {
            const bool collapse = FSource->GetRangeState(line) == 1;
            bool handled = true;
            if (OnCollapseStateChanging)
                OnCollapseStateChanging(this, line, collapse, handled);
            if (handled) {
                FSource->SetRangeState(line, collapse ? 0 : 1);
                if (OnCollapseStateChanged)
                    OnCollapseStateChanged(this, line, collapse);
                FSource->SetCaretPoint(PosAtPixel(TextLeft(), Y));
            }
        }
        return true;
    }
    if (FMouseOnGutter) {
        FMouseOnGutter = false;
        if (X >= 0 && X < EffectiveGutterWidth()) {
            Shift << (Button == mbLeft ? ssLeft : Button == mbRight ? ssRight : ssMiddle);
            const int line = PosAtPixel(TextLeft(), Y).Line;
            if (OnClickGutter)
                OnClickGutter(this, line, GutterImageAt(line, X), Shift);
        }
        return true;
    }
    return false;
}
