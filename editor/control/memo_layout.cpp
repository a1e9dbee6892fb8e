// Proportional layout of the editor control (UseMonoFont off). A line is measured character by
// character in the fonts its style bytes select, through the shared width cache; the source keeps
// each line's height, width and baseline with the line (filled by the measure hook when the line
// is parsed), and wrapped rows keep theirs in the wrap list, the last row of a wrapped line in the
// line-info list. Rows are then stacked by their own heights, runs of smaller fonts sit on the
// row's baseline, and pixels convert to positions by walking the measured widths.
#include "editor/control/ed_memo.h"

#include "editor/control/font_manager.h"
#include "editor/parser/simple_parser.h"

#include <algorithm>
#include <climits>

void TCustomEdMemo::SetUseMonoFont(bool Value) {
    if (Value == FUseMonoFont)
        return;
    FUseMonoFont = Value;
    FKeepCaretX = -1;
    InstallMeasureHook();
    FontChanged();
}

void TCustomEdMemo::InstallMeasureHook() {
    if (FUseMonoFont)
        FSource->LineMeasureHook = nullptr;
    else
        FSource->LineMeasureHook = [this](TObject *S, int Line, TStringItem *Item) { MeasureLine(S, Line, Item); };
    FSource->ForgetMeasures();
}

TSimpleParser *TCustomEdMemo::LookParser() const {
    return FOptions.Contains(moColorSyntax) && !UseTextStyle ? FSource->SyntaxParser() : nullptr;
}

std::string TCustomEdMemo::PaintStyles(int Line, const std::string *RawStyle) const {
    if (!ColoringOn())
        return {};
    std::string styles = RawStyle ? FSource->DisplayStyleOf(Line, *RawStyle) : FSource->GetDisplayStyle(Line);
    if (!FOptions.Contains(moColorSyntax) || !FSource->SyntaxParser())
        for (char &b : styles)
            if (static_cast<unsigned char>(b) != 12)
                b = 0; // URL marking alone colours only the URLs
    return styles;
}

const TFont *TCustomEdMemo::RunFont(int Style, bool HasStyles, bool &UpperCase) const {
    UpperCase = false;
    if (!HasStyles || Style < 0)
        return Font();
    if (TSimpleParser *p = LookParser())
        if (const TFont *f = p->GetStyleFont(Style))
            return f;
    if (Style < FStyles->Count()) {
        UpperCase = FStyles->Items(Style)->UpperCase();
        return FStyles->Items(Style)->Font();
    }
    return Font();
}

void TCustomEdMemo::LayoutLine(int Line, TLineLayout &L, const std::string *RawStyle) const {
    L.Text = FSource->DisplayLine(Line);
    L.Styles = PaintStyles(Line, RawStyle);
    const int n = L.Length();
    L.X.assign(static_cast<size_t>(n) + 1, 0);
    L.Ascent.assign(static_cast<size_t>(n), 0);
    L.Descent.assign(static_cast<size_t>(n), 0);
    TFontManager &fm = FontManager();
    const bool hasStyles = !L.Styles.empty();
    int style = INT_MIN;
    bool upper = false;
    TFontManager::TSlot *slot = nullptr;
    int maxA = 0, maxD = 0;
    for (int i = 0; i < n; ++i) {
        const int s = i < static_cast<int>(L.Styles.size()) ? static_cast<unsigned char>(L.Styles[size_t(i)]) : 0;
        if (s != style || !slot) {
            style = s;
            slot = &fm.FindFont(*RunFont(s, hasStyles, upper));
        }
        EdChar c = L.Text[static_cast<size_t>(i)];
        if (upper)
            c = EdUpperCase(EdString(1, c))[0];
        L.X[size_t(i) + 1] = L.X[size_t(i)] + fm.CharWidth(*slot, c);
        L.Ascent[size_t(i)] = static_cast<short>(slot->Metrics.Ascent);
        L.Descent[size_t(i)] = static_cast<short>(slot->Metrics.Descent);
        maxA = std::max(maxA, slot->Metrics.Ascent);
        maxD = std::max(maxD, slot->Metrics.Descent);
    }
    if (n == 0) {
        // An empty line is as high as the memo font.
        L.Height = FLineHeight;
        L.Baseline = FAscent;
    } else {
        L.Height = maxA + maxD;
        L.Baseline = maxA;
    }
}

void TCustomEdMemo::TLineLayout::PieceSize(int From, int To, int &H, int &A) const {
    int a = 0, d = 0;
    for (int i = std::max(0, From); i < std::min(To, Length()); ++i) {
        a = std::max<int>(a, Ascent[size_t(i)]);
        d = std::max<int>(d, Descent[size_t(i)]);
    }
    if (a + d == 0) {
        H = Height;
        A = Baseline;
    } else {
        H = a + d;
        A = a;
    }
}

void TCustomEdMemo::MeasureLine(TObject *, int Line, TStringItem *Item) {
    TLineLayout l;
    LayoutLine(Line, l, &Item->Style);
    Item->MeasuredHeight = l.Height;
    Item->MeasuredWidth = l.Width();
    Item->MeasuredExtra = l.Baseline;
}

int TCustomEdMemo::LineHeightOf(int Line) const {
    if (FUseMonoFont)
        return FLineHeight;
    const TStringItem *item = FSource->MeasuredItem(Line);
    return item && item->MeasuredHeight > 0 ? item->MeasuredHeight : FLineHeight;
}

int TCustomEdMemo::LineBaselineOf(int Line) const {
    if (FUseMonoFont)
        return 0;
    const TStringItem *item = FSource->MeasuredItem(Line);
    return item && item->MeasuredHeight > 0 ? item->MeasuredExtra : FAscent;
}

int TCustomEdMemo::LineWidthPx(int Line) const {
    if (!FUseMonoFont)
        if (const TStringItem *item = FSource->MeasuredItem(Line); item && item->MeasuredWidth > 0)
            return item->MeasuredWidth;
    return FSource->DisplayLength(Line) * FCharWidth;
}

namespace {
// The measures of a row: the break entry that ends it, else the line-info entry of its line's last
// row; null when the line is not wrapped.
const TRowSize *WrappedRowSize(const TWordWrapList &Wrap, const TWordWrapList &Info, int Line, int Start) {
    const int i = Wrap.FindByPos(Start, Line) + 1;
    if (i < Wrap.Count() && Wrap.Item(i).WrapLine == Line)
        return Wrap.Size(i);
    const int j = Info.FindByPos(0, Line);
    if (j >= 0 && Info.Item(j).WrapLine == Line)
        return Info.Size(j);
    return nullptr;
}
} // namespace

void TCustomEdMemo::RowMetrics(int Row, int &Height, int &Baseline) const {
    Height = FLineHeight;
    Baseline = FAscent;
    if (FUseMonoFont)
        return;
    int start = 0;
    const int line = RowToLine(Row, start);
    if (line < 0 || line >= FSource->GetLineCount())
        return;
    if (FWordWrap)
        if (const TRowSize *e = WrappedRowSize(FWrap, FLineInfo, line, start); e && e->Height > 0) {
            Height = e->Height;
            Baseline = e->Ascent;
            return;
        }
    Height = LineHeightOf(line);
    Baseline = LineBaselineOf(line);
}

int TCustomEdMemo::RowHeight(int Row) const {
    if (FUseMonoFont)
        return FLineHeight;
    int h = 0, a = 0;
    RowMetrics(Row, h, a);
    return h;
}

int TCustomEdMemo::RowBaseline(int Row) const {
    int h = 0, a = 0;
    RowMetrics(Row, h, a);
    return a;
}

int TCustomEdMemo::SpaceWidth(int N, TMemoPoint P) const {
    if (N == 0)
        return 0;
    // The font of the character before the position (the line's last one beyond its end).
    const TFont *f = Font();
    bool upper = false;
    if (P.Line >= 0 && P.Line < FSource->GetLineCount()) {
        const std::string styles = PaintStyles(P.Line);
        const int at = std::min(P.Char, FSource->DisplayLength(P.Line)) - 1;
        if (at >= 0 && at < static_cast<int>(styles.size()))
            f = RunFont(static_cast<unsigned char>(styles[size_t(at)]), true, upper);
    }
    const EdChar sp = U' ';
    const int w = N * FontManTextWidth(*f, EdStringView(&sp, 1), 1, nullptr, nullptr);
    return w == 0 ? 1 : w;
}

int TCustomEdMemo::RowTopY(int Row) const {
    if (FUseMonoFont)
        return (Row - FTopRow) * FLineHeight;
    // Rows far outside the window only need to be known as outside: the walk stops there.
    const int limit = ClientHeight() + FLineHeight;
    int y = 0;
    if (Row >= FTopRow) {
        for (int r = FTopRow; r < Row && y <= limit; ++r)
            y += RowHeight(r);
    } else {
        for (int r = FTopRow - 1; r >= Row && y >= -limit; --r)
            y -= RowHeight(r);
    }
    return y;
}

int TCustomEdMemo::RowAtPixelY(int Y, int &RowTop) const {
    if (FUseMonoFont) {
        const int r = Y >= 0 ? Y / FLineHeight : (Y - FLineHeight + 1) / FLineHeight;
        RowTop = r * FLineHeight;
        return r + FTopRow;
    }
    int row = FTopRow, y = 0;
    if (Y >= 0) {
        for (int h = RowHeight(row); Y >= y + h; h = RowHeight(row)) {
            y += h;
            ++row;
        }
    } else {
        while (y > Y) {
            --row;
            y -= row >= 0 ? RowHeight(row) : FLineHeight;
        }
    }
    RowTop = y;
    return row;
}

void TCustomEdMemo::ForEachRowIn(int Top, int Bottom, const std::function<bool(int Row, int Y, int H)> &Fn) const {
    if (FUseMonoFont) {
        const int rows = ClientHeight() / FLineHeight + 1;
        for (int r = std::max(0, Top / FLineHeight); r <= rows && r * FLineHeight < Bottom; ++r)
            if (!Fn(FTopRow + r, r * FLineHeight, FLineHeight))
                return;
        return;
    }
    int y = 0;
    for (int row = FTopRow; y < Bottom && y <= ClientHeight(); ++row) {
        const int h = RowHeight(row);
        if (y + h > Top && !Fn(row, y, h))
            return;
        y += h;
    }
}

int TCustomEdMemo::WrapWidth() const {
    return FOptions.Contains(moBreakWordAtMargin) ? FCharWidth * FMarginPos + TextLeft() : ClientWidth();
}

int TCustomEdMemo::TextXOfPos(TMemoPoint P, int RowStart) const {
    if (P.Line < 0 || P.Line >= FSource->GetLineCount())
        return SpaceWidth(P.Char - RowStart, P);
    TLineLayout l;
    LayoutLine(P.Line, l);
    const int len = l.Length();
    const int from = std::clamp(RowStart, 0, len), to = std::clamp(P.Char, 0, len);
    int x = l.X[size_t(to)] - l.X[size_t(from)];
    if (P.Char > std::max(len, RowStart))
        x += SpaceWidth(P.Char - std::max(len, RowStart), {len, P.Line});
    return x;
}

TMemoPoint TCustomEdMemo::PosAtRowX(int Row, int X, bool Beyond) const {
    int start = 0;
    const int line = RowToLine(Row, start);
    const TMemoPoint end{FSource->GetLineCount() > 0 ? FSource->DisplayLength(std::max(0, line)) : 0, line};
    // Blank room counts in spaces of the font at the end of the line.
    auto spaces = [&](int Px, TMemoPoint At) {
        const int sw = SpaceWidth(1, At);
        int n = Px / sw;
        if (!Beyond && Px - n * sw > sw / 2)
            ++n;
        return n;
    };
    if (X < 0)
        return {start, line}; // left of the text: the row's first position
    if (line < 0 || line >= FSource->GetLineCount())
        return {spaces(X, {0, line}), line};
    TLineLayout l;
    LayoutLine(line, l);
    const int len = l.Length();
    int rowEnd = len;
    bool lastRow = true;
    if (FWordWrap) {
        const int i = FWrap.FindByPos(start, line) + 1;
        if (i < FWrap.Count() && FWrap.Item(i).WrapLine == line) {
            rowEnd = FWrap.Item(i).WrapChar;
            lastRow = false;
        }
    }
    const int from = std::min(start, len);
    std::vector<int> widths(static_cast<size_t>(std::max(0, rowEnd - from)));
    for (size_t i = 0; i < widths.size(); ++i)
        widths[i] = l.X[size_t(from) + i + 1] - l.X[size_t(from) + i];
    int offset = 0;
    const int k = CharAtXOfWidths(widths.data(), static_cast<int>(widths.size()), offset, Beyond, X);
    if (k < static_cast<int>(widths.size()))
        return {from + k, line};
    // Right of a wrapped row's end: the row's last character, not the next row's first.
    if (!lastRow)
        return {std::max(from, rowEnd - 1), line};
    return {std::max(start, len) + spaces(X - offset, end), line};
}

void TCustomEdMemo::ComputeCaretSize(TSize &Size, int &Ascent) const {
    const bool overwrite = TCustomMemoSource::IsOverwriteMode() && FOptions.Contains(moOverwriteCaret);
    if (FUseMonoFont) {
        Size = {overwrite ? FCharWidth : 2, FLineHeight};
        Ascent = 0;
        return;
    }
    // As high as the font of the character at the caret (the one before it at the line end).
    const TMemoPoint c = FSource->CaretPoint();
    int w = 0, h = FLineHeight;
    Ascent = FAscent;
    if (c.Line < FSource->GetLineCount()) {
        TLineLayout l;
        LayoutLine(c.Line, l);
        const int len = l.Length();
        if (len > 0) {
            const int at = std::clamp(c.Char, 0, len - 1);
            Ascent = l.Ascent[size_t(at)];
            h = Ascent + l.Descent[size_t(at)];
            w = c.Char < len ? l.X[size_t(at) + 1] - l.X[size_t(at)] : SpaceWidth(1, c);
        } else {
            h = l.Height;
            Ascent = l.Baseline;
            w = SpaceWidth(1, c);
        }
    }
    Size = {overwrite ? std::max(1, w) : 2, h};
}
