// Painting: the gutter with its numbers, the rows of text in their styles with line states,
// selection and matched brackets, custom-draw events, and the margin line.
#include "editor/control/ed_memo.h"

#include "editor/control/font_manager.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/colors.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <climits>

// ---- painting ---------------------------------------------------------------------------------

void TCustomEdMemo::InvalidateRows(int FirstLine, int LastLine) {
    if (!HandleAllocated())
        return;
    if (!FUseMonoFont) {
        Invalidate(); // a re-measured row moves every row below it
        return;
    }
    // "To the end" comes as INT_MAX: rows are measured in 64 bits and clamped to the window.
    auto rowTop = [this](int Line) {
        const std::int64_t y = (std::int64_t(TextToScreenPos({0, Line}).Row) - FTopRow) * FLineHeight;
        return int(std::clamp<std::int64_t>(y, -1, std::int64_t(ClientHeight()) + 1));
    };
    const int last = std::max(FirstLine, LastLine);
    const int y0 = rowTop(std::max(0, FirstLine));
    const int y1 = rowTop(last == INT_MAX ? last : last + 1);
    if (y1 < 0 || y0 > ClientHeight()) {
        return;
    }
    TRect r{0, std::max(0, y0), ClientWidth(), std::min(ClientHeight(), y1)};
    if (r.Bottom <= r.Top)
        r.Bottom = std::min(ClientHeight(), r.Top + FLineHeight);
    InvalidateRect(Handle(), &r, false);
}

void TCustomEdMemo::PaintGutter(TCanvas &C, const TRect &Clip) {
    const int gw = EffectiveGutterWidth();
    const int numbersW = LineNumbersWidth();
    const bool onGutter = FOptions.Contains(moLineNumbersOnGutter) && gw > 0;
    const int indent = FOptions.Contains(moLeftIndent) ? FLeftIndent : 0;
    const bool picture = gw > 0 && FGutterBackground->CanDraw();
    if (picture && FGutterBackground->Stale())
        FGutterBackground->Render();
    const TRect gutter{0, Clip.Top, gw, Clip.Bottom};
    if (gw > 0 && DoDrawGutter(gutter, dsBeforePaint)) {
        // The handler painted the gutter itself.
    } else if (picture && !FGutterBackground->Rendered()->Empty()) {
        const TRect r{0, Clip.Top, gw, Clip.Bottom};
        C.CopyRect(r, FGutterBackground->Rendered()->Canvas(), r);
    } else if (gw > 0) {
        C.Brush()->Assign(FGutterBrush.get());
        C.FillRect({0, Clip.Top, std::max(0, gw - 2), Clip.Bottom});
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetBitmap(nullptr);
        // The gutter's two edge lines.
        C.Pen()->SetColor(FGutterBackColor);
        C.MoveTo(gw - 2, Clip.Top);
        C.LineTo(gw - 2, Clip.Bottom + 1);
        C.Pen()->SetColor(FGutterLineColor);
        C.MoveTo(gw - 1, Clip.Top);
        C.LineTo(gw - 1, Clip.Bottom + 1);
    }
    if (indent > 0) {
        C.Brush()->SetColor(Color());
        C.FillRect({gw, Clip.Top, gw + indent, Clip.Bottom});
    }
    if (numbersW == 0)
        return;
    const bool right = FLineNumAlign != taLeftJustify;
    const int x = !onGutter ? gw + indent : right ? gw - numbersW - FGutterLineIndent : FGutterLineIndent;
    if (!onGutter) {
        C.Brush()->SetColor(FLineNumBackColor);
        C.FillRect({x, Clip.Top, x + numbersW, Clip.Bottom});
    }
    C.SetFont(Font());
    C.Font()->SetColor(FLineNumColor);
    C.Brush()->SetStyle(bsClear);
    const int digits = LineNumberDigits();
    ForEachRowIn(0, ClientHeight() + FLineHeight, [&](int Row, int Y, int H) {
        int start = 0;
        const int line = RowToLine(Row, start);
        if (start != 0)
            return true; // a wrapped continuation row has no number
        if (FOptions.Contains(moLimitLineNumbers) && line >= FSource->GetLineCount())
            return false;
        AnsiString n = std::to_string(line + 1);
        n.insert(right ? 0 : n.size(), static_cast<size_t>(std::max(0, digits - static_cast<int>(n.size()))), ' ');
        if (OnGetLineNumber) {
            int maxLen = digits;
            OnGetLineNumber(this, n, maxLen);
        }
        std::vector<int> dx(n.size(), FCharWidth);
        C.ExtTextOut(x, Y + std::max(0, (H - FLineHeight) / 2), 0, nullptr, n, dx.data());
        return true;
    });
    C.Brush()->SetStyle(bsSolid);
}

bool TCustomEdMemo::ColoringOn() const {
    return (FOptions.Contains(moColorSyntax) && FSource->SyntaxParser()) || FSource->HighlightUrls();
}

bool TCustomEdMemo::DoCustomDraw(TCanvas *Canvas, const TRect &Rect, int LinePos, int CharPos, const AnsiString &S,
                                 TDrawStates DrawState) {
    bool handled = false;
    if (OnCustomDraw)
        OnCustomDraw(this, Canvas, Rect, LinePos, CharPos, S, DrawState, handled);
    return handled;
}

void TCustomEdMemo::ShownSelectionOnLine(int Line, int &From, int &To) const {
    From = To = 0;
    if (!FSource->HasSelection() || (FHideSelection && !Focused()))
        return;
    FSource->SelectionRangeOnLine(Line, From, To);
    // moSelectOnlyText: a stream selection shades the text, not the room after it.
    if (FOptions.Contains(moSelectOnlyText) && FSource->SelectionType() == stStreamSel) {
        To = std::min(To, FSource->DisplayLength(Line));
        From = std::min(From, To);
    }
}

bool TCustomEdMemo::IsCharSelected(int Char, int Line) const {
    int from = 0, to = 0;
    ShownSelectionOnLine(Line, from, to);
    return Char >= from && Char < to;
}

bool TCustomEdMemo::IsCharInFoundRect(int Char, int Line) const {
    const TMemoRect r = FSource->FoundRect();
    return !r.IsEmpty() && Char >= r.Left && Char < r.Right && Line >= r.Top && Line < r.Bottom;
}

bool TCustomEdMemo::IsHighlightedRow(int Row) const {
    return FLineHighlight->Visible() && Focused() && Row == TextToScreenPos(FSource->CaretPoint()).Row;
}

void TCustomEdMemo::PaintLineHighlight(TCanvas &C, const TRect &R) {
    if (FLineHighlight->Brush()->Style() != bsClear) {
        C.Brush()->SetColor(FLineHighlight->Brush()->Color());
        C.FillRect(R);
    }
    const int w = FLineHighlight->Pen()->Width();
    C.Pen()->Assign(FLineHighlight->Pen());
    auto across = [&](int y) {
        C.MoveTo(R.Left, y);
        C.LineTo(R.Right, y);
    };
    const bool both = FLineHighlight->Shape() == shDoubleLine;
    if (both)
        across(R.Top + w - 1);
    across(R.Bottom - 1);
    if (w == 2) {
        if (both)
            across(R.Top);
        across(R.Bottom - 2);
    }
    C.Pen()->SetWidth(1);
}

void TCustomEdMemo::PaintRow(TCanvas &C, int Row, int Y, int Right, int H) {
    const bool mono = FUseMonoFont;
    if (mono || H <= 0)
        H = FLineHeight;
    const int left = TextLeft();
    int start = 0;
    const int line = RowToLine(Row, start);
    const bool exists = line >= 0 && line < FSource->GetLineCount();
    // A line style (a breakpoint, an error line) paints its whole line in its look; so does a
    // disabled control, in DisabledColor. Either keeps one set of colours over the line's runs.
    const TEdTextStyle *lineLook = nullptr;
    if (exists) {
        const int ls = FSource->GetLineState(line);
        if (ls > 0 && ls < FStyles->Count())
            lineLook = FStyles->Items(ls);
    }
    const bool keep = lineLook || !Enabled();
    const TColor keptBack = lineLook && !lineLook->UseMemoColor() ? lineLook->Color() : TextBackColor();
    const TColor keptInk = lineLook ? lineLook->Font()->Color() : FDisabledColor;
    // Selected text on a line style is shown inverted, in the line style's colours swapped.
    const bool inverted = lineLook && !FOptions.Contains(moDisableInvertedSel);
    const TColor selInk = inverted ? keptBack : FSelTextColor;
    const TColor selPaper = inverted ? keptInk : FSelBackColor;
    const bool highlighted = exists && !lineLook && IsHighlightedRow(Row);
    const TRect rowRect{left, Y, Right, Y + H};
    if (lineLook) {
        C.Brush()->SetColor(keptBack);
        C.FillRect(rowRect);
    } else if (FBackground->CanDraw() && !FBackground->Rendered()->Empty())
        C.CopyRect(rowRect, FBackground->Rendered()->Canvas(), rowRect);
    else {
        C.Brush()->SetColor(TextBackColor());
        C.FillRect(rowRect);
    }
    if (highlighted)
        PaintLineHighlight(C, {left, Y, Right, Y + H});
    const bool symbols = FOptions.Contains(moDrawSpecialSymbols);
    if (!exists) {
        // The end-of-text symbol on the row after the last line.
        if (symbols && line == FSource->GetLineCount() && start == 0) {
            C.SetFont(Font());
            C.Font()->SetColor(clGrayText);
            C.Brush()->SetStyle(bsClear);
            C.TextOut(left - FLeftColumn * FCharWidth, Y, FSpecialSymbols->EOFString());
            C.Brush()->SetStyle(bsSolid);
        }
        return;
    }
    int len = RowLength(Row);
    const bool lastRowOfLine = start + len >= FSource->DisplayLength(line);
    // Only the characters that fall inside the text area are drawn.
    const int first = FLeftColumn;
    const int visible = (Right - left) / FCharWidth + 2;
    EdString text = FSource->DisplayLine(line);
    std::string styles = PaintStyles(line);
    TSimpleParser *parser = LookParser();
    if (symbols) {
        const TSpecialSymbols &sp = *FSpecialSymbols;
        if (sp.TabChar() || sp.SpaceChar())
            text = FSource->GetLineWithSymbols(line, true, sp.TabChar(), sp.SpaceChar());
        if (lastRowOfLine && line < FSource->GetLineCount() - 1) {
            const EdString eol = Utf8ToEd(sp.EOLString());
            text.resize(static_cast<size_t>(FSource->DisplayLength(line)), U' ');
            text += eol;
            if (!styles.empty())
                styles.resize(text.size(), '\0');
            len += static_cast<int>(eol.size());
        }
    }
    if (OnCustomString) {
        AnsiString s8 = EdToUtf8(text), ColorS = styles;
        OnCustomString(this, s8, ColorS);
        const EdString changed = Utf8ToEd(s8);
        len += static_cast<int>(changed.size()) - static_cast<int>(text.size());
        text = changed;
        styles = ColorS;
    }
    if (OnGetColorStyle) {
        // The handler may give any character another style, also on an uncoloured line.
        const bool had = !styles.empty();
        styles.resize(text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            int st = had ? static_cast<unsigned char>(styles[i]) : 0;
            OnGetColorStyle(this, TPoint{static_cast<int>(i) + 1, line}, st);
            styles[i] = static_cast<char>(std::clamp(st, 0, 255));
        }
    }
    int selFrom = 0, selTo = 0;
    ShownSelectionOnLine(line, selFrom, selTo);
    // Each character's look: -2 selected, -1 found text, else its style byte.
    auto look = [&](int ch) {
        if (ch >= selFrom && ch < selTo)
            return -2;
        if (IsCharInFoundRect(ch, line))
            return -1;
        return ch < static_cast<int>(styles.size())
                   ? static_cast<int>(static_cast<unsigned char>(styles[static_cast<size_t>(ch)]))
                   : 0;
    };
    // Selected cells beyond the text (a selection that continues onto the next line) are shaded too.
    const int lineLen = static_cast<int>(text.size());
    // Proportional rows place characters by their measured widths (symbols drawn in the cells of
    // the characters they stand for, the end-of-line mark in the memo font after them) and break
    // runs where the font changes, also inside the selection.
    TLineLayout lay;
    int baseline = FAscent;
    if (!mono) {
        LayoutLine(line, lay);
        for (int i = lay.Length(); i < lineLen; ++i)
            lay.X.push_back(lay.X.back() +
                            FontManTextWidth(*Font(), EdStringView(&text[size_t(i)], 1), 1, nullptr, nullptr));
        baseline = RowBaseline(Row);
    }
    const int lastCol = mono ? std::min(first + visible, std::max(len, selTo - start)) : len;
    auto styleByte = [&](int ch) {
        return ch < static_cast<int>(styles.size()) ? static_cast<unsigned char>(styles[size_t(ch)]) : 0;
    };
    // Client x of a character boundary on a proportional row.
    auto xOf = [&](int ch) {
        const int c = std::clamp(ch, 0, static_cast<int>(lay.X.size()) - 1);
        return left - FLeftColumn * FCharWidth + lay.X[size_t(c)] - lay.X[size_t(std::min(start, c))];
    };
    std::vector<int> dx;
    int col = mono ? first : 0;
    while (col < lastCol) {
        const int kind = look(col + start);
        // Runs break where the look or the font changes, also inside the selection.
        const int sb = styleByte(col + start);
        int end = col + 1;
        while (end < lastCol && end - col < 512 && look(end + start) == kind && styleByte(end + start) == sb)
            ++end;
        const int x = mono ? left + (col - first) * FCharWidth : xOf(col + start);
        const TRect cell{x, Y, mono ? left + (end - first) * FCharWidth : xOf(end + start), Y + H};
        if (!mono && (cell.Right < left || x > Right)) {
            col = end;
            continue;
        }
        // A parser that gives its own look (the attribute parser) takes the text style's place.
        const TFont *parserFont = kind >= 0 && !styles.empty() && parser ? parser->GetStyleFont(kind) : nullptr;
        const TEdTextStyle *style =
            kind >= 0 && !styles.empty() && kind < FStyles->Count() && !parserFont ? FStyles->Items(kind) : nullptr;
        TColor ink = Font()->Color(), paper = clNone;
        if (kind == -2) {
            ink = selInk;
            paper = selPaper;
        } else if (kind == -1) {
            ink = FMatchColor;
            paper = FMatchBackColor;
        } else if (parserFont) {
            ink = parserFont->Color();
            const TColor back = StyleBackColor(kind);
            if (back != TextBackColor())
                paper = back;
        } else if (style) {
            ink = style->Font()->Color();
            if (!style->UseMemoColor())
                paper = style->Color();
        }
        if (keep && kind >= 0) {
            // The kept look: its background; its ink, unless moColoredLineStyle lets the syntax
            // colours show on it.
            paper = lineLook ? keptBack : clNone;
            if (!FOptions.Contains(moColoredLineStyle))
                ink = keptInk;
        }
        TDrawStates drawState;
        if (kind == -2)
            drawState.Include(dsSelection);
        if (kind == -1)
            drawState.Include(dsMarkedText);
        if (paper != clNone && !(highlighted && kind >= 0 && style && style->UseMemoColor())) {
            C.Brush()->SetColor(paper);
            C.FillRect(cell);
        }
        const int textEnd = std::min(end, len);
        if (col < textEnd && col + start < lineLen) {
            const int from = col + start;
            const int to = std::min(textEnd + start, lineLen);
            EdString piece = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            // The run's own font: in the fixed grid its glyphs are forced into the cells and cut
            // at the row; proportional rows place them by their measured widths on the baseline.
            bool upper = false;
            const TFont *f = RunFont(sb, !styles.empty(), upper);
            if (upper)
                piece = EdUpperCase(piece);
            if (mono)
                dx.assign(piece.size(), FCharWidth);
            else {
                dx.resize(piece.size());
                for (size_t i = 0; i < piece.size(); ++i)
                    dx[i] = lay.X[size_t(from) + i + 1] - lay.X[size_t(from) + i];
            }
            C.SetFont(f);
            C.Font()->SetColor(ink);
            const AnsiString piece8 = EdToUtf8(piece);
            if (!DoCustomDraw(&C, cell, line, from, piece8, drawState + TDrawStates{dsText, dsBeforePaint})) {
                C.Brush()->SetStyle(bsClear);
                const int ty = mono ? Y : Y + baseline - FontManMetrics(*C.Font()).Ascent;
                C.ExtTextOut(x, ty, ETO_CLIPPED, &cell, piece8, dx.data());
                C.Brush()->SetStyle(bsSolid);
                DoCustomDraw(&C, cell, line, from, piece8, drawState + TDrawStates{dsText, dsAfterPaint});
            }
        } else if (OnCustomDraw) {
            // The room after the text (selected cells of a selection running on).
            DoCustomDraw(&C, cell, line, col + start, AnsiString(), drawState + TDrawStates{dsAfterText, dsAfterPaint});
        }
        col = end;
    }
    // Proportional: a selection that runs on past the row's text is shaded after it, to the
    // window's edge when it continues on the next row or line.
    if (!mono && selTo > start + len && (selFrom < start + len || lastRowOfLine)) {
        const int end = xOf(start + len);
        const TMemoPoint at{len, line};
        int from = end, to = Right;
        if (lastRowOfLine) {
            from = end + (selFrom > start + len ? SpaceWidth(selFrom - start - len, at) : 0);
            if (selTo != INT_MAX)
                to = std::min(Right, end + SpaceWidth(selTo - start - len, at));
        }
        if (to > from) {
            C.Brush()->SetColor(selPaper);
            C.FillRect({from, Y, to, Y + H});
        }
    }
    // A small triangle under each bookmarked character of the row.
    if (FOptions.Contains(moDrawLineBookmarks)) {
        const int to = lastRowOfLine ? INT_MAX : start + RowLength(Row);
        const int h = H;
        for (const TMemoBookmark &b : FSource->Bookmarks().BookmarksInRange(line, start, to)) {
            const int x = mono ? left + (b.Char - start - FLeftColumn) * FCharWidth : TextPosToPixel({b.Char, line}).x;
            C.Brush()->SetColor(FLineBookmarkColor);
            C.Pen()->SetColor(FLineBookmarkColor);
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetMode(pmCopy);
            C.Pen()->SetWidth(1);
            const TPoint corners[] = {{x - h / 4, Y + h - 1}, {x + h / 4, Y + h - 1}, {x, Y + h - h / 4 - 1}};
            C.Polygon(corners);
        }
    }
    // The separator under the line, or under every row with the wrapped variant.
    const TSeparatorOptions so = FLineSeparator->Options();
    if (so.Contains(moDrawLineSeparator) && (so.Contains(moWrappedLineSeparator) || lastRowOfLine)) {
        C.Pen()->Assign(FLineSeparator->Pen());
        C.MoveTo(left, Y + H - 1);
        C.LineTo(Right, Y + H - 1);
        C.Pen()->SetWidth(1);
    }
}

void TCustomEdMemo::Paint() {
    TCanvas &C = *Canvas();
    TRect clip = C.ClipRect();
    if (clip.IsEmpty())
        clip = ClientRect();
    C.SetFont(Font());
    PaintGutter(C, clip);
    PaintGutterGlyphs(C, clip);
    if (const int gw = EffectiveGutterWidth(); gw > 0)
        DoDrawGutter({0, clip.Top, gw, clip.Bottom}, dsAfterPaint);
    PaintFoldButtons(C, clip);
    const int left = TextLeft();
    if (FUseMonoFont) {
        const int firstRow = std::max(0, clip.Top / FLineHeight);
        const int lastRow = (clip.Bottom + FLineHeight - 1) / FLineHeight;
        for (int r = firstRow; r < lastRow; ++r)
            PaintRow(C, FTopRow + r, r * FLineHeight, std::max(clip.Right, left));
    } else
        ForEachRowIn(clip.Top, clip.Bottom, [&](int Row, int Y, int H) {
            PaintRow(C, Row, Y, std::max(clip.Right, left), H);
            return true;
        });
    if (FOptions.Contains(moDrawMargin)) {
        const int mx = FCharWidth * (FMarginPos - FLeftColumn) + left;
        if (mx >= std::max(clip.Left, left) && mx <= clip.Right) {
            C.Pen()->Assign(FMarginPen.get());
            C.MoveTo(mx, clip.Top);
            C.LineTo(mx, clip.Bottom);
            C.Pen()->SetWidth(1);
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetMode(pmCopy);
        }
    }
}
