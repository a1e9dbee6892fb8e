// Text on the canvas: TextOut and friends lay glyphs out along the baseline with integer advances
// (or the caller's advance array), fill the cell with the brush unless it is clear, and draw glyph
// coverage in the font colour. DrawText adds line breaking, alignment, ellipses and "&" prefixes.
#include "platform/graphics/canvas.h"

#include "platform/graphics/canvas_internal.h"
#include "platform/graphics/font_engine.h"

#include <algorithm>
#include <cmath>

using namespace graphics;

namespace {

struct TTextRun {
    std::u32string Chars;
    int Underline = -1; // index of the "&"-marked character
};

int RunWidth(TFontFace &face, const std::u32string &s, const int *dx = nullptr) {
    int w = 0;
    for (size_t i = 0; i < s.size(); ++i)
        w += dx ? dx[i] : face.Glyph(s[i]).AdvanceX;
    return w;
}

uint32_t Blend(uint32_t dst, uint32_t src, unsigned a) {
    auto ch = [&](int shift) {
        unsigned d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
        return ((s * a + d * (255 - a) + 127) / 255) << shift;
    };
    return 0xFF000000u | ch(16) | ch(8) | ch(0);
}

// Draws a run with its cell's top-left at device (x, y). Clip, when given, narrows the canvas clip.
// Returns the advance.
int DrawRun(TCanvas &C, int x, int y, const TTextRun &run, const TRect *clip, bool opaqueCell, const int *dx) {
    TFontFace &face = RealizeFont(*C.Font());
    const TTextMetric &m = face.Metrics();
    TDrawing d(C);
    TRegion narrowed;
    const TRegion *region = &TCanvasInternals::Clip(C);
    if (clip) {
        TRegion::Combine(narrowed, *region, *clip, RGN_AND);
        region = &narrowed;
    }
    TRaster raster(C.Surface(), *region);
    const int width = RunWidth(face, run.Chars, dx);
    const int orientation = C.Font()->Orientation() % 3600;
    const double angle = orientation / 10.0 * M_PI / 180.0;
    const double ca = std::cos(angle), sa = std::sin(angle);
    // Baseline origin: the cell's top-left moved down by the ascent, turned with the text.
    const double bx = x + m.tmAscent * sa, by = y + m.tmAscent * ca;
    if (opaqueCell) {
        auto brush = MakeBrushPaint(*C.Brush(), C.BrushOrigin());
        if (!brush.Empty) {
            if (orientation == 0) {
                raster.Rect({x, y, x + width, y + m.tmHeight}, brush.Paint);
            } else {
                auto at = [&](double u, double v) {
                    return TPoint{int(std::lround(x + u * ca + v * sa)), int(std::lround(y - u * sa + v * ca))};
                };
                TPoint quad[4] = {at(0, 0), at(width, 0), at(width, m.tmHeight), at(0, m.tmHeight)};
                raster.Region(TRegion::FromPolygon(quad), brush.Paint);
            }
        }
    }
    const uint32_t ink = ColorToPixel(C.Font()->Color());
    const TSurfaceView &surf = C.Surface();
    double pen = 0;
    int underlineFrom = 0, underlineTo = 0;
    for (size_t i = 0; i < run.Chars.size(); ++i) {
        const TGlyph &g = face.Glyph(run.Chars[i]);
        const int ox = int(std::lround(bx + pen * ca)), oy = int(std::lround(by - pen * sa));
        for (int gy = 0; gy < g.Height; ++gy) {
            const int py = oy - g.Top + gy;
            const uint8_t *cov = g.Coverage.data() + size_t(gy) * size_t(g.Width);
            int gx = 0;
            while (gx < g.Width) {
                while (gx < g.Width && cov[gx] == 0)
                    ++gx;
                int start = gx;
                while (gx < g.Width && cov[gx] != 0)
                    ++gx;
                if (gx == start)
                    continue;
                raster.ForEachVisible(py, ox + g.Left + start, ox + g.Left + gx, [&](int yy, int a, int b) {
                    uint32_t *row = surf.Row(yy);
                    for (int px = a; px < b; ++px) {
                        uint8_t c = cov[px - ox - g.Left];
                        row[px] = c == 255 ? ink : Blend(row[px], ink, c);
                    }
                });
            }
        }
        const int adv = dx ? dx[i] : g.AdvanceX;
        if (int(i) == run.Underline) {
            underlineFrom = int(pen);
            underlineTo = int(pen) + adv;
        }
        pen += adv;
    }
    // Underline, strike-out and the prefix underline are straight bars along the baseline.
    auto bar = [&](int from, int to, int offsetBelow, int thickness) {
        if (to <= from)
            return;
        TPaint p;
        p.Pixel = ink;
        if (orientation == 0) {
            int top = int(std::lround(by)) + offsetBelow;
            raster.Rect({x + from, top, x + to, top + thickness}, p);
            return;
        }
        auto at = [&](double u, double v) {
            return TPoint{int(std::lround(bx + u * ca + v * sa)), int(std::lround(by - u * sa + v * ca))};
        };
        TPoint quad[4] = {at(from, offsetBelow), at(to, offsetBelow), at(to, offsetBelow + thickness),
                          at(from, offsetBelow + thickness)};
        raster.Region(TRegion::FromPolygon(quad), p);
    };
    const int thick = face.UnderlineThickness();
    if (C.Font()->Style().Contains(fsUnderline))
        bar(0, width, face.UnderlinePosition(), thick);
    if (C.Font()->Style().Contains(fsStrikeOut))
        bar(0, width, -face.StrikeoutPosition(), thick);
    if (run.Underline >= 0)
        bar(underlineFrom, underlineTo, face.UnderlinePosition(), thick);
    return width;
}

bool BrushIsOpaque(TCanvas &C) { return C.Brush()->Style() != bsClear && C.Brush()->Color() != clNone; }

} // namespace

void TCanvas::TextOut(int X, int Y, const AnsiString &Text) {
    TTextRun run{DecodeUtf8(Text)};
    int w = DrawRun(*this, X + FOrigin.x, Y + FOrigin.y, run, nullptr, BrushIsOpaque(*this), nullptr);
    // The pen moves to the end of the text, as the class library's TextOut leaves it.
    FPenPos = {X + w, Y};
}

void TCanvas::TextRect(const TRect &R, int X, int Y, const AnsiString &Text) {
    ExtTextOut(X, Y, ETO_CLIPPED | (BrushIsOpaque(*this) ? ETO_OPAQUE : 0u), &R, Text);
}

void TCanvas::ExtTextOut(int X, int Y, unsigned Options, const TRect *R, const AnsiString &Text, const int *Dx) {
    TRect dev{};
    if (R) {
        dev = *R;
        OffsetRect(dev, FOrigin.x, FOrigin.y);
        if (Options & ETO_OPAQUE) {
            TDrawing d(*this);
            auto brush = MakeBrushPaint(*FBrush, FBrushOrigin);
            if (!brush.Empty)
                d.Raster().Rect(dev, brush.Paint);
        }
    }
    TTextRun run{DecodeUtf8(Text)};
    const bool clipped = R && (Options & ETO_CLIPPED);
    // With an opaque rectangle the cell is already filled; otherwise the brush decides.
    bool cell = !(R && (Options & ETO_OPAQUE)) && BrushIsOpaque(*this);
    DrawRun(*this, X + FOrigin.x, Y + FOrigin.y, run, clipped ? &dev : nullptr, cell, Dx);
}

TSize TCanvas::TextExtent(const AnsiString &Text) {
    TFontFace &face = RealizeFont(*FFont);
    return {RunWidth(face, DecodeUtf8(Text)), face.Metrics().tmHeight};
}

int TCanvas::TextWidth(const AnsiString &Text) { return TextExtent(Text).cx; }
int TCanvas::TextHeight(const AnsiString &Text) { return TextExtent(Text).cy; }

void TCanvas::GetTextMetrics(TTextMetric &Metric) { Metric = RealizeFont(*FFont).Metrics(); }

bool GetTextMetrics(HDC Dest, TTextMetric &Metric) {
    if (!Dest)
        return false;
    Dest->GetTextMetrics(Metric);
    return true;
}

// ---------------------------------------------------------------------------------------------------
// DrawText

namespace {

constexpr char32_t Ellipsis[] = U"...";

// Removes "&" prefixes: "&&" is a literal "&", "&x" underlines x (unless hidden).
TTextRun StripPrefixes(const std::u32string &s, unsigned format) {
    TTextRun run;
    if (format & DT_NOPREFIX) {
        run.Chars = s;
        return run;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'&' && i + 1 < s.size()) {
            ++i;
            if (s[i] != U'&' && !(format & DT_HIDEPREFIX) && run.Underline < 0)
                run.Underline = int(run.Chars.size());
        } else if (s[i] == U'&') {
            continue; // a trailing "&" shows nothing
        }
        run.Chars.push_back(s[i]);
    }
    return run;
}

std::u32string ExpandTabs(const std::u32string &s, TFontFace &face, unsigned format) {
    std::u32string out;
    const int stop = 8 * std::max(1, face.Metrics().tmAveCharWidth);
    int x = 0;
    for (char32_t c : s) {
        if (c == U'\t' && (format & DT_EXPANDTABS)) {
            // Spaces up to the next stop; a space's width decides how many.
            int spaceW = std::max(1, face.Glyph(U' ').AdvanceX);
            int next = (x / stop + 1) * stop;
            while (x < next) {
                out.push_back(U' ');
                x += spaceW;
            }
            continue;
        }
        out.push_back(c);
        x += face.Glyph(c).AdvanceX;
    }
    return out;
}

// Cuts a line that is too wide and marks the cut with "...".
void ApplyEllipsis(TTextRun &run, TFontFace &face, int maxWidth, unsigned format) {
    if (RunWidth(face, run.Chars) <= maxWidth)
        return;
    const std::u32string dots(Ellipsis);
    const int dotsW = RunWidth(face, dots);
    if (format & DT_PATH_ELLIPSIS) {
        // Keep the last path component whole and as much of the start as fits before it.
        size_t slash = run.Chars.find_last_of(U"/\\");
        if (slash != std::u32string::npos && slash > 0) {
            std::u32string tail = run.Chars.substr(slash);
            std::u32string head = run.Chars.substr(0, slash);
            while (!head.empty() && RunWidth(face, head) + dotsW + RunWidth(face, tail) > maxWidth)
                head.pop_back();
            if (!head.empty() || RunWidth(face, dots + tail) <= maxWidth) {
                run.Chars = head + dots + tail;
                if (run.Underline >= int(head.size()))
                    run.Underline = -1;
                return;
            }
            run.Chars = dots + tail; // even the last component does not fit: cut at its end
        }
    }
    std::u32string s = run.Chars;
    if (format & DT_WORD_ELLIPSIS) {
        // Whole words while any fits; a first word too long for the line is cut like any text.
        std::u32string words = s;
        while (!words.empty() && RunWidth(face, words) + dotsW > maxWidth) {
            size_t sp = words.find_last_of(U' ');
            words.resize(sp == std::u32string::npos ? 0 : sp);
        }
        if (!words.empty())
            s = words;
    }
    while (!s.empty() && RunWidth(face, s) + dotsW > maxWidth)
        s.pop_back();
    if (run.Underline >= int(s.size()))
        run.Underline = -1;
    run.Chars = s + dots;
}

// Breaks text into lines: at line breaks (unless single-line), and at blanks to fit the width.
std::vector<std::u32string> BreakLines(const std::u32string &text, TFontFace &face, int width, unsigned format) {
    std::vector<std::u32string> paragraphs;
    if (format & DT_SINGLELINE) {
        std::u32string one;
        for (char32_t c : text)
            if (c != U'\r' && c != U'\n')
                one.push_back(c);
        paragraphs.push_back(one);
    } else {
        std::u32string cur;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == U'\r' || text[i] == U'\n') {
                if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n')
                    ++i;
                paragraphs.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(text[i]);
            }
        }
        paragraphs.push_back(cur);
    }
    if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE))
        return paragraphs;
    std::vector<std::u32string> lines;
    for (const auto &p : paragraphs) {
        size_t start = 0;
        if (p.empty()) {
            lines.push_back({});
            continue;
        }
        while (start < p.size()) {
            // Take words while they fit; a single word wider than the line stays whole (or is cut
            // by characters for edit controls).
            size_t end = start, lastBreak = std::u32string::npos;
            while (end < p.size()) {
                if (p[end] == U' ')
                    lastBreak = end;
                // Measured as drawn: accelerator marks take no room.
                if (RunWidth(face, StripPrefixes(p.substr(start, end - start + 1), format).Chars) > width &&
                    end > start)
                    break;
                ++end;
            }
            if (end < p.size()) {
                if (lastBreak != std::u32string::npos && lastBreak > start)
                    end = lastBreak;
                else if (!(format & DT_EDITCONTROL)) {
                    while (end < p.size() && p[end] != U' ')
                        ++end;
                }
            }
            std::u32string line = p.substr(start, end - start);
            while (!line.empty() && line.back() == U' ')
                line.pop_back();
            lines.push_back(line);
            start = end;
            while (start < p.size() && p[start] == U' ')
                ++start;
        }
    }
    return lines;
}

} // namespace

int TCanvas::DrawText(const AnsiString &Text, TRect &R, unsigned Format) {
    TFontFace &face = RealizeFont(*FFont);
    const TTextMetric &m = face.Metrics();
    const int lineHeight = m.tmHeight + ((Format & DT_EXTERNALLEADING) ? m.tmExternalLeading : 0);
    const std::u32string text = ExpandTabs(DecodeUtf8(Text), face, Format);
    std::vector<TTextRun> runs;
    for (const auto &line : BreakLines(text, face, R.Width(), Format)) {
        TTextRun run = StripPrefixes(line, Format);
        if (Format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
            ApplyEllipsis(run, face, R.Width(), Format);
        runs.push_back(std::move(run));
    }
    const int total = lineHeight * int(runs.size());
    if (Format & DT_CALCRECT) {
        int widest = 0;
        for (const auto &run : runs)
            widest = std::max(widest, RunWidth(face, run.Chars));
        if (!(Format & DT_WORDBREAK) || widest > R.Width() || (Format & DT_SINGLELINE))
            R.Right = R.Left + widest;
        R.Bottom = R.Top + total;
        return total;
    }
    int y = R.Top;
    if (Format & DT_SINGLELINE) {
        if (Format & DT_VCENTER)
            y = R.Top + (R.Height() - lineHeight) / 2;
        else if (Format & DT_BOTTOM)
            y = R.Bottom - lineHeight;
    }
    TRect dev = R;
    OffsetRect(dev, FOrigin.x, FOrigin.y);
    const bool opaque = BrushIsOpaque(*this);
    for (const auto &run : runs) {
        int w = RunWidth(face, run.Chars);
        int x = R.Left;
        if (Format & DT_CENTER)
            x = R.Left + (R.Width() - w) / 2;
        else if (Format & DT_RIGHT)
            x = R.Right - w;
        DrawRun(*this, x + FOrigin.x, y + FOrigin.y, run, (Format & DT_NOCLIP) ? nullptr : &dev, opaque, nullptr);
        y += lineHeight;
    }
    return (Format & DT_SINGLELINE) ? y - R.Top : total;
}

int DrawText(HDC Dest, const AnsiString &Text, TRect &R, unsigned Format) {
    return Dest ? Dest->DrawText(Text, R, Format) : 0;
}
