// Regions as y-bands of x-spans. Every operation works band by band: the y breakpoints of both
// operands split the plane into rows of constant span lists, each row's spans are combined as 1-D
// interval sets, and equal neighbouring bands are merged again.
#include "platform/graphics/region.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TSpan = TRegion::TSpan;
using TSpans = std::vector<TSpan>;

const TSpans NoSpans;

// The spans of the band of R covering row y.
const TSpans &SpansAt(const std::vector<TRegion::TBand> &bands, int y) {
    auto it =
        std::upper_bound(bands.begin(), bands.end(), y, [](int v, const TRegion::TBand &b) { return v < b.Bottom; });
    if (it != bands.end() && it->Top <= y)
        return it->Spans;
    return NoSpans;
}

// A boolean operation on two sorted, disjoint interval lists.
TSpans CombineSpans(const TSpans &a, const TSpans &b, TRegionCombine op) {
    std::vector<int> xs;
    xs.reserve((a.size() + b.size()) * 2);
    for (const auto &s : a) {
        xs.push_back(s.Left);
        xs.push_back(s.Right);
    }
    for (const auto &s : b) {
        xs.push_back(s.Left);
        xs.push_back(s.Right);
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
    TSpans out;
    size_t ia = 0, ib = 0;
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        int x0 = xs[i], x1 = xs[i + 1];
        while (ia < a.size() && a[ia].Right <= x0)
            ++ia;
        while (ib < b.size() && b[ib].Right <= x0)
            ++ib;
        bool inA = ia < a.size() && a[ia].Left <= x0;
        bool inB = ib < b.size() && b[ib].Left <= x0;
        bool in = false;
        switch (op) {
        case RGN_AND:
            in = inA && inB;
            break;
        case RGN_OR:
            in = inA || inB;
            break;
        case RGN_XOR:
            in = inA != inB;
            break;
        case RGN_DIFF:
            in = inA && !inB;
            break;
        case RGN_COPY:
            in = inA;
            break;
        }
        if (!in)
            continue;
        if (!out.empty() && out.back().Right == x0)
            out.back().Right = x1;
        else
            out.push_back({x0, x1});
    }
    return out;
}

} // namespace

TRegion::TRegion(const TRect &R) {
    if (!R.IsEmpty())
        FBands.push_back({R.Top, R.Bottom, {{R.Left, R.Right}}});
}

void TRegion::Coalesce() {
    std::vector<TBand> out;
    for (auto &b : FBands) {
        if (b.Spans.empty() || b.Top >= b.Bottom)
            continue;
        if (!out.empty() && out.back().Bottom == b.Top && out.back().Spans == b.Spans)
            out.back().Bottom = b.Bottom;
        else
            out.push_back(std::move(b));
    }
    FBands = std::move(out);
}

TRegion TRegion::FromRows(int Top, const std::vector<std::vector<TSpan>> &Rows) {
    TRegion r;
    for (size_t i = 0; i < Rows.size(); ++i)
        r.FBands.push_back({Top + int(i), Top + int(i) + 1, Rows[i]});
    r.Coalesce();
    return r;
}

TRegion TRegion::FromPolygon(std::span<const TPoint> Points, TPolyFillMode Mode) {
    if (Points.size() < 3)
        return {};
    int top = std::numeric_limits<int>::max(), bottom = std::numeric_limits<int>::min();
    for (const auto &p : Points) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Pixel (x, y) is inside when its centre (x + 0.5, y + 0.5) is; crossings are sampled at the centre.
    std::vector<std::vector<TSpan>> rows(size_t(bottom - top));
    struct TCross {
        double x;
        int dir;
    };
    std::vector<TCross> cross;
    const size_t n = Points.size();
    for (int y = top; y < bottom; ++y) {
        const double sy = y + 0.5;
        cross.clear();
        for (size_t i = 0; i < n; ++i) {
            TPoint a = Points[i], b = Points[(i + 1) % n];
            if (a.y == b.y)
                continue;
            int dir = a.y < b.y ? 1 : -1;
            if (dir < 0)
                std::swap(a, b);
            if (sy < a.y || sy >= b.y)
                continue;
            double x = a.x + (sy - a.y) * double(b.x - a.x) / double(b.y - a.y);
            cross.push_back({x, dir});
        }
        std::sort(cross.begin(), cross.end(), [](const TCross &p, const TCross &q) { return p.x < q.x; });
        auto &row = rows[size_t(y - top)];
        auto addSpan = [&row](double from, double to) {
            // Pixels whose centres lie in [from, to).
            int x0 = int(std::ceil(from - 0.5)), x1 = int(std::ceil(to - 0.5));
            if (x1 <= x0)
                return;
            if (!row.empty() && row.back().Right >= x0)
                row.back().Right = std::max(row.back().Right, x1);
            else
                row.push_back({x0, x1});
        };
        if (Mode == ALTERNATE) {
            for (size_t i = 0; i + 1 < cross.size(); i += 2)
                addSpan(cross[i].x, cross[i + 1].x);
        } else {
            int winding = 0;
            for (size_t i = 0; i + 1 < cross.size(); ++i) {
                winding += cross[i].dir;
                if (winding != 0)
                    addSpan(cross[i].x, cross[i + 1].x);
            }
        }
    }
    return FromRows(top, rows);
}

TRegion TRegion::FromEllipse(const TRect &B) {
    if (B.IsEmpty())
        return {};
    const double cx = (B.Left + B.Right) / 2.0, cy = (B.Top + B.Bottom) / 2.0;
    const double rx = B.Width() / 2.0, ry = B.Height() / 2.0;
    std::vector<std::vector<TSpan>> rows(size_t(B.Height()));
    for (int y = B.Top; y < B.Bottom; ++y) {
        double dy = (y + 0.5 - cy) / ry;
        double t = 1.0 - dy * dy;
        if (t <= 0)
            continue;
        double half = rx * std::sqrt(t);
        int x0 = int(std::ceil(cx - half - 0.5)), x1 = int(std::ceil(cx + half - 0.5));
        if (x1 > x0)
            rows[size_t(y - B.Top)].push_back({x0, x1});
    }
    return FromRows(B.Top, rows);
}

TRegionKind TRegion::Combine(TRegion &Dest, const TRegion &A, const TRegion &B, TRegionCombine Op) {
    if (Op == RGN_COPY) {
        Dest = A;
        return Dest.Kind();
    }
    std::vector<int> ys;
    for (const auto *r : {&A, &B})
        for (const auto &b : r->FBands) {
            ys.push_back(b.Top);
            ys.push_back(b.Bottom);
        }
    std::sort(ys.begin(), ys.end());
    ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
    TRegion out;
    for (size_t i = 0; i + 1 < ys.size(); ++i) {
        TSpans spans = CombineSpans(SpansAt(A.FBands, ys[i]), SpansAt(B.FBands, ys[i]), Op);
        if (!spans.empty())
            out.FBands.push_back({ys[i], ys[i + 1], std::move(spans)});
    }
    out.Coalesce();
    Dest = std::move(out);
    return Dest.Kind();
}

TRegionKind TRegion::Kind() const {
    if (FBands.empty())
        return NULLREGION;
    if (FBands.size() == 1 && FBands[0].Spans.size() == 1)
        return SIMPLEREGION;
    return COMPLEXREGION;
}

void TRegion::Offset(int dx, int dy) {
    for (auto &b : FBands) {
        b.Top += dy;
        b.Bottom += dy;
        for (auto &s : b.Spans) {
            s.Left += dx;
            s.Right += dx;
        }
    }
}

void TRegion::FlipRows(int Height) {
    std::reverse(FBands.begin(), FBands.end());
    for (auto &b : FBands) {
        const int top = b.Top;
        b.Top = Height - b.Bottom;
        b.Bottom = Height - top;
    }
}

bool TRegion::Contains(TPoint p) const {
    for (const auto &s : SpansAt(FBands, p.y))
        if (p.x >= s.Left && p.x < s.Right)
            return true;
    return false;
}

TRect TRegion::BoundingBox() const {
    if (FBands.empty())
        return {};
    TRect r{std::numeric_limits<int>::max(), FBands.front().Top, std::numeric_limits<int>::min(), FBands.back().Bottom};
    for (const auto &b : FBands) {
        r.Left = std::min(r.Left, b.Spans.front().Left);
        r.Right = std::max(r.Right, b.Spans.back().Right);
    }
    return r;
}

std::vector<TRect> TRegion::Rects() const {
    std::vector<TRect> out;
    for (const auto &b : FBands)
        for (const auto &s : b.Spans)
            out.push_back({s.Left, b.Top, s.Right, b.Bottom});
    return out;
}

bool operator==(const TRegion &A, const TRegion &B) {
    if (A.FBands.size() != B.FBands.size())
        return false;
    for (size_t i = 0; i < A.FBands.size(); ++i) {
        const auto &a = A.FBands[i], &b = B.FBands[i];
        if (a.Top != b.Top || a.Bottom != b.Bottom || a.Spans != b.Spans)
            return false;
    }
    return true;
}
