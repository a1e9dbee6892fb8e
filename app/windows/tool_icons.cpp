// Each picture is laid out on a 48-unit grid and scaled to the size asked for. The top rows stay
// clear: a 60-pixel button with a caption under a 48-pixel picture starts the picture just above
// its inner edge.
#include "app/windows/tool_icons.h"

#include "platform/graphics/canvas.h"

#include <cmath>
#include <vector>

namespace {

class TIconPen {
  public:
    TIconPen(TCanvas *Canvas, int Size) : C(Canvas), Scale(Size / 48.0) {}
    int S(double v) const { return int(std::lround(v * Scale)); }
    TPoint P(double x, double y) const { return {S(x), S(y)}; }

    void Shape(TColor Fill, TColor Line, int Width = 1) {
        C->Brush()->SetStyle(bsSolid);
        C->Brush()->SetColor(Fill);
        C->Pen()->SetStyle(Line == clNone ? psClear : psSolid);
        C->Pen()->SetColor(Line == clNone ? clBlack : Line);
        C->Pen()->SetWidth(std::max(1, S(Width)));
    }
    void Polygon(std::initializer_list<std::pair<double, double>> Points, TColor Fill, TColor Line) {
        std::vector<TPoint> p;
        for (auto [x, y] : Points)
            p.push_back(P(x, y));
        Shape(Fill, Line);
        C->Polygon(p);
    }
    void Box(double L, double T, double R, double B, TColor Fill, TColor Line) {
        Shape(Fill, Line);
        C->Rectangle(S(L), S(T), S(R), S(B));
    }
    void Round(double L, double T, double R, double B, double Corner, TColor Fill, TColor Line) {
        Shape(Fill, Line);
        C->RoundRect(S(L), S(T), S(R), S(B), S(Corner), S(Corner));
    }
    void Disc(double Cx, double Cy, double R, TColor Fill, TColor Line, int Width = 1) {
        Shape(Fill, Line, Width);
        C->Ellipse(S(Cx - R), S(Cy - R), S(Cx + R), S(Cy + R));
    }
    void Line(double X1, double Y1, double X2, double Y2, TColor Colour, int Width) {
        Shape(Colour, Colour, Width);
        C->MoveTo(S(X1), S(Y1));
        C->LineTo(S(X2), S(Y2));
    }
    void Lines(double L, double R, double T, int Count, double Step, TColor Colour) {
        for (int i = 0; i < Count; ++i)
            Box(L, T + i * Step, R, T + i * Step + 2, Colour, clNone);
    }

  private:
    TCanvas *C;
    double Scale;
};

const TColor Outline = TColor(0x404040);
const TColor Paper = clWhite;

void Page(TIconPen &p) {
    p.Polygon({{10, 6}, {30, 6}, {38, 14}, {38, 44}, {10, 44}}, Paper, Outline);
    p.Polygon({{30, 6}, {30, 14}, {38, 14}}, TColor(0xD0D0D0), Outline);
}

} // namespace

void DrawToolIcon(TCanvas *Canvas, TToolIcon Icon, int Size) {
    TIconPen p(Canvas, Size);
    FillRect(Canvas, {0, 0, Size, Size}, ToolIconMask);
    switch (Icon) {
    case TToolIcon::New:
        Page(p);
        p.Lines(15, 33, 20, 5, 5, TColor(0xC0C0C0));
        // A bright burst: this page is new.
        p.Polygon({{10, 3}, {12, 9}, {18, 10}, {12, 12}, {10, 18}, {8, 12}, {2, 10}, {8, 9}}, TColor(0x00D0FF),
                  TColor(0x0080C0));
        break;
    case TToolIcon::Open:
        p.Polygon({{4, 12}, {18, 12}, {22, 16}, {40, 16}, {40, 40}, {4, 40}}, TColor(0x2090D0), TColor(0x104870));
        p.Polygon({{10, 22}, {46, 22}, {40, 40}, {4, 40}}, TColor(0x60D0F8), TColor(0x104870));
        break;
    case TToolIcon::SaveAs:
        p.Round(6, 6, 42, 43, 6, TColor(0x9A4A1E), TColor(0x502008));
        p.Box(14, 6, 34, 19, TColor(0xD8D8D8), TColor(0x502008));
        p.Box(27, 8, 31, 17, TColor(0x505050), clNone);
        p.Box(11, 25, 37, 43, Paper, TColor(0x502008));
        p.Lines(14, 34, 29, 3, 5, TColor(0xC08040));
        break;
    case TToolIcon::BuildSearch:
        // A magnifier over the lines of a page.
        p.Box(22, 24, 44, 45, Paper, Outline);
        p.Lines(25, 41, 28, 4, 4, TColor(0xC0C0C0));
        p.Line(28, 28, 41, 41, TColor(0x204060), 7);
        p.Disc(19, 19, 13, TColor(0xF8E0B0), TColor(0x303030), 4);
        p.Polygon({{12, 12}, {18, 9}, {14, 16}}, Paper, clNone);
        break;
    case TToolIcon::HtmlSettings:
        Page(p);
        // "</>" across the page.
        p.Line(20, 19, 14, 25, TColor(0x0070E0), 3);
        p.Line(14, 25, 20, 31, TColor(0x0070E0), 3);
        p.Line(28, 19, 34, 25, TColor(0x0070E0), 3);
        p.Line(34, 25, 28, 31, TColor(0x0070E0), 3);
        p.Line(26, 17, 22, 33, TColor(0x505050), 2);
        p.Lines(14, 34, 36, 2, 4, TColor(0xC0C0C0));
        break;
    case TToolIcon::Advertising:
        // A loudspeaker calling out.
        p.Polygon({{8, 18}, {14, 18}, {30, 8}, {30, 40}, {14, 30}, {8, 30}}, TColor(0x2830D0), TColor(0x101060));
        p.Box(14, 30, 20, 40, TColor(0x2830D0), TColor(0x101060));
        p.Line(35, 18, 42, 14, TColor(0x2830D0), 3);
        p.Line(36, 24, 44, 24, TColor(0x2830D0), 3);
        p.Line(35, 30, 42, 34, TColor(0x2830D0), 3);
        break;
    case TToolIcon::Preview:
        p.Round(4, 7, 44, 35, 4, TColor(0x505050), TColor(0x202020));
        p.Box(8, 11, 40, 31, TColor(0xF0D8A0), clNone);
        p.Polygon({{20, 14}, {31, 21}, {20, 28}}, TColor(0x20A020), TColor(0x106010));
        p.Box(20, 35, 28, 40, TColor(0x505050), clNone);
        p.Round(12, 40, 36, 45, 3, TColor(0x707070), TColor(0x202020));
        break;
    case TToolIcon::Upload:
        p.Polygon({{24, 4}, {41, 21}, {31, 21}, {31, 34}, {17, 34}, {17, 21}, {7, 21}}, TColor(0x30B030),
                  TColor(0x106010));
        p.Round(5, 37, 43, 45, 3, TColor(0x909090), TColor(0x404040));
        break;
    case TToolIcon::Advanced: {
        // A gear: eight teeth around a hub.
        std::vector<std::pair<double, double>> teeth;
        for (int i = 0; i < 16; ++i) {
            const double a = i * M_PI / 8 + M_PI / 16;
            for (double da : {-0.14, 0.14}) {
                const double r = i % 2 == 0 ? 20 : 14;
                teeth.push_back({24 + r * std::cos(a + da), 25 + r * std::sin(a + da)});
            }
        }
        std::vector<TPoint> gear;
        for (auto [x, y] : teeth)
            gear.push_back(p.P(x, y));
        p.Shape(TColor(0x808080), TColor(0x303030));
        Canvas->Polygon(gear);
        p.Disc(24, 25, 6, Paper, TColor(0x303030), 2);
        break;
    }
    }
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Pen()->SetStyle(psSolid);
    Canvas->Pen()->SetWidth(1);
}
