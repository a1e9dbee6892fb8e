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

bool In(bool inA, bool inB, TRegionCombine op) {
    switch (op) {
    case RGN_AND:
        return inA && inB;
    case RGN_OR:
        return inA || inB;
    case RGN_XOR:
        return inA != inB;
    case RGN_DIFF:
        return inA && !inB;
    case RGN_COPY:
        return inA;
    }
    return false;
}

// A boolean operation on two sorted, disjoint interval lists, written to Out: one walk over both
// lists' edges, no sorting and no memory beyond Out's.
void CombineSpans(const TSpans &a, const TSpans &b, TRegionCombine op, TSpans &Out) {
    Out.clear();
    const size_t na = a.size() * 2, nb = b.size() * 2;
    auto edge = [](const TSpans &s, size_t k) { return k & 1 ? s[k / 2].Right : s[k / 2].Left; };
    size_t i = 0, j = 0;
    bool inA = false, inB = false, in = false;
    int start = 0;
    while (i < na || j < nb) {
        const int x = std::min(i < na ? edge(a, i) : std::numeric_limits<int>::max(),
                               j < nb ? edge(b, j) : std::numeric_limits<int>::max());
        // Touching spans of one list toggle twice at the same edge and stay inside.
        for (; i < na && edge(a, i) == x; ++i)
            inA = !inA;
        for (; j < nb && edge(b, j) == x; ++j)
            inB = !inB;
        const bool now = In(inA, inB, op);
        if (now == in)
            continue;
        if (now)
            start = x;
        else
            Out.push_back({start, x});
        in = now;
    }
}

bool IsRect(const std::vector<TRegion::TBand> &Bands) { return Bands.size() == 1 && Bands[0].Spans.size() == 1; }

bool Inside(const TRect &Inner, const TRect &Outer) {
    return Inner.Left >= Outer.Left && Inner.Top >= Outer.Top && Inner.Right <= Outer.Right &&
           Inner.Bottom <= Outer.Bottom;
}

bool Overlap(const TRect &A, const TRect &B) {
    return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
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

void TRegion::SetRect(const TRect &R) {
    if (R.IsEmpty()) {
        FBands.clear();
        return;
    }
    // The storage of a region that was one rectangle is kept.
    FBands.resize(1);
    FBands[0].Top = R.Top;
    FBands[0].Bottom = R.Bottom;
    FBands[0].Spans.assign(1, {R.Left, R.Right});
}

// Most clips are rectangles cut by rectangles: the cases whose answer is one operand, nothing or
// one rectangle are settled without walking bands and, where Dest is that operand, without a copy.
// B is given by its bounding box, whether it is that rectangle, and the region itself when there is one.
bool TRegion::CombineAtOnce(TRegion &Dest, const TRegion &A, const TRect &b, bool BIsRect, const TRegion *B,
                            TRegionCombine Op) {
    auto assignA = [&] {
        if (&Dest != &A)
            Dest.FBands = A.FBands;
    };
    auto assignB = [&] {
        if (!B)
            Dest.SetRect(b);
        else if (&Dest != B)
            Dest.FBands = B->FBands;
    };
    if (Op == RGN_COPY) {
        assignA();
        return true;
    }
    if (A.Empty() || b.IsEmpty()) {
        if (Op == RGN_AND)
            Dest.FBands.clear();
        else if (b.IsEmpty())
            assignA();
        else if (Op == RGN_DIFF)
            Dest.FBands.clear();
        else
            assignB();
        return true;
    }
    const TRect a = A.BoundingBox();
    const bool aIsRect = IsRect(A.FBands);
    switch (Op) {
    case RGN_AND:
        if (!Overlap(a, b))
            Dest.FBands.clear();
        else if (BIsRect && Inside(a, b))
            assignA();
        else if (aIsRect && Inside(b, a))
            assignB();
        else if (aIsRect && BIsRect)
            Dest.SetRect({std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                          std::min(a.Bottom, b.Bottom)});
        else
            return false;
        return true;
    case RGN_DIFF:
        if (!Overlap(a, b))
            assignA();
        else if (BIsRect && Inside(a, b))
            Dest.FBands.clear();
        else
            return false;
        return true;
    case RGN_OR:
        if (aIsRect && Inside(b, a))
            assignA();
        else if (BIsRect && Inside(a, b))
            assignB();
        else
            return false;
        return true;
    default:
        return false;
    }
}

TRegionKind TRegion::Combine(TRegion &Dest, const TRegion &A, const TRect &B, TRegionCombine Op) {
    if (CombineAtOnce(Dest, A, B, true, nullptr, Op))
        return Dest.Kind();
    return Combine(Dest, A, TRegion(B), Op);
}

TRegionKind TRegion::Combine(TRegion &Dest, const TRegion &A, const TRegion &B, TRegionCombine Op) {
    if (CombineAtOnce(Dest, A, B.BoundingBox(), IsRect(B.FBands), &B, Op))
        return Dest.Kind();
    // Both operands have bands here. Rows that only one of them reaches keep that one's bands as they
    // are (or lose them), so only the rows both reach are swept: a window's large clip cut by a
    // control's rectangle costs the bands beside the rectangle, not all of them. Where Dest is an
    // operand, its bands outside those rows move into the answer rather than being copied.
    thread_local TSpans spans;
    const std::vector<TBand> &ba = A.FBands, &bb = B.FBands;
    std::vector<TBand> *own = &Dest == &A ? &Dest.FBands : &Dest == &B ? &Dest.FBands : nullptr;
    const int top = std::max(ba.front().Top, bb.front().Top), bottom = std::min(ba.back().Bottom, bb.back().Bottom);
    const bool keepA = Op == RGN_OR || Op == RGN_XOR || Op == RGN_DIFF, keepB = Op == RGN_OR || Op == RGN_XOR;
    std::vector<TBand> out;
    out.reserve(Op == RGN_AND ? std::min(ba.size(), bb.size()) : ba.size() + bb.size());
    auto push = [&](int from, int to, const TSpans &s) {
        if (!out.empty() && out.back().Bottom == from && out.back().Spans == s)
            out.back().Bottom = to;
        else
            out.push_back({from, to, s});
    };
    // The bands of one operand in rows [From, To) that the other does not reach.
    auto alone = [&](const std::vector<TBand> &bands, bool keep, int From, int To) {
        if (!keep || From >= To)
            return;
        auto it = std::upper_bound(bands.begin(), bands.end(), From,
                                   [](int v, const TBand &b) { return v < b.Bottom; });
        for (; it != bands.end() && it->Top < To; ++it) {
            const int from = std::max(it->Top, From), to = std::min(it->Bottom, To);
            if (own == &bands && from == it->Top && to == it->Bottom &&
                !(!out.empty() && out.back().Bottom == from && out.back().Spans == it->Spans))
                out.push_back(std::move((*own)[size_t(it - bands.begin())]));
            else
                push(from, to, it->Spans);
        }
    };
    alone(ba, keepA, ba.front().Top, top);
    alone(bb, keepB, bb.front().Top, top);
    // One sweep down both band lists over the shared rows: each stretch of rows where neither changes
    // becomes a band, joined to the band above when their spans are the same.
    auto first = [&](const std::vector<TBand> &bands) {
        return size_t(std::upper_bound(bands.begin(), bands.end(), top,
                                       [](int v, const TBand &b) { return v < b.Bottom; }) -
                      bands.begin());
    };
    size_t ia = first(ba), ib = first(bb);
    for (int y = top; y < bottom;) {
        const bool inA = ia < ba.size() && ba[ia].Top <= y, inB = ib < bb.size() && bb[ib].Top <= y;
        int next = bottom;
        if (ia < ba.size())
            next = std::min(next, inA ? ba[ia].Bottom : ba[ia].Top);
        if (ib < bb.size())
            next = std::min(next, inB ? bb[ib].Bottom : bb[ib].Top);
        if (inA || inB) {
            CombineSpans(inA ? ba[ia].Spans : NoSpans, inB ? bb[ib].Spans : NoSpans, Op, spans);
            if (!spans.empty())
                push(y, next, spans);
        }
        y = next;
        if (ia < ba.size() && ba[ia].Bottom <= y)
            ++ia;
        if (ib < bb.size() && bb[ib].Bottom <= y)
            ++ib;
    }
    alone(ba, keepA, bottom, ba.back().Bottom);
    alone(bb, keepB, bottom, bb.back().Bottom);
    Dest.FBands = std::move(out);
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
