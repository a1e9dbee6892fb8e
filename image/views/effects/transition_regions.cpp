#include "image/views/effects/transition_regions.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

void AddRect(TRegion &Into, int Left, int Top, int Right, int Bottom) {
    if (Right <= Left || Bottom <= Top)
        return;
    TRegion::Combine(Into, Into, TRegion(TRect{Left, Top, Right, Bottom}), RGN_OR);
}

// Collects pieces and unites them once: uniting thousands of small bands one by one into a growing
// region costs quadratic time.
class TRectUnion {
  public:
    void Add(int Left, int Top, int Right, int Bottom) {
        if (Right > Left && Bottom > Top)
            FRects.push_back({Left, Top, Right, Bottom});
    }
    TRegion Region() const {
        // Pairwise merging keeps every combine between regions of similar size.
        std::vector<TRegion> parts;
        parts.reserve(FRects.size());
        for (const TRect &r : FRects)
            parts.emplace_back(r);
        while (parts.size() > 1) {
            std::vector<TRegion> next;
            next.reserve(parts.size() / 2 + 1);
            for (size_t i = 0; i + 1 < parts.size(); i += 2) {
                TRegion u;
                TRegion::Combine(u, parts[i], parts[i + 1], RGN_OR);
                next.push_back(std::move(u));
            }
            if (parts.size() % 2)
                next.push_back(std::move(parts.back()));
            parts = std::move(next);
        }
        return parts.empty() ? TRegion() : std::move(parts.front());
    }

  private:
    std::vector<TRect> FRects;
};

} // namespace

int TransitionRandom(TTransitionRandom &Random, int Count) {
    if (Count < 1)
        return 0;
    return std::uniform_int_distribution<int>(0, Count - 1)(Random);
}

TRegion RoundRectRegion(int Left, int Top, int Right, int Bottom, int EllipseWidth, int EllipseHeight) {
    if (Right <= Left || Bottom <= Top)
        return {};
    const int ew = std::min(std::abs(EllipseWidth), Right - Left);
    const int eh = std::min(std::abs(EllipseHeight), Bottom - Top);
    TRegion r;
    if (ew < 2 || eh < 2) {
        AddRect(r, Left, Top, Right, Bottom);
        return r;
    }
    AddRect(r, Left + ew / 2, Top, Right - ew / 2, Bottom);
    AddRect(r, Left, Top + eh / 2, Right, Bottom - eh / 2);
    for (TRect corner : {TRect{Left, Top, Left + ew, Top + eh}, TRect{Right - ew, Top, Right, Top + eh},
                         TRect{Left, Bottom - eh, Left + ew, Bottom}, TRect{Right - ew, Bottom - eh, Right, Bottom}})
        TRegion::Combine(r, r, TRegion::FromEllipse(corner), RGN_OR);
    return r;
}

TRegion TriangleRegion(TPoint A, TPoint B, TPoint C) {
    const TPoint pts[3] = {A, B, C};
    return TRegion::FromPolygon(pts, WINDING);
}

TRegion SectorRegion(TPoint Centre, int Radius, int Count, double EndAngle, double StartAngle) {
    if (Count < 1)
        return {};
    std::vector<TPoint> pts;
    pts.reserve(size_t(Count) + 1);
    pts.push_back(Centre);
    const double step = (EndAngle - StartAngle) / Count;
    for (int k = 0; k < Count; ++k) {
        const double a = StartAngle + k * step;
        pts.push_back(
            {Centre.x + int(std::lround(std::cos(a) * Radius)), Centre.y + int(std::lround(std::sin(a) * Radius))});
    }
    return TRegion::FromPolygon(pts, WINDING);
}

void RotatePoints(std::span<TPoint> Points, int CentreX, double Angle, int CentreY) {
    const double c = std::cos(Angle), s = std::sin(Angle);
    for (TPoint &p : Points) {
        const double dx = p.x - CentreX, dy = p.y - CentreY;
        p = {CentreX + int(std::lround(c * dx - s * dy)), CentreY + int(std::lround(s * dx + c * dy))};
    }
}

TRegion BandRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int Unit, int H) {
    TRectUnion u;
    if (HorizontalKind != 0) {
        int a = ReachX;
        const bool second = a > W;
        if (!second && W < Unit + a)
            a = W; // the bands complete within a unit of the end
        for (int i = second ? 5 : 0; i < H + 5; i += 10) {
            if (!second) {
                switch (HorizontalKind) {
                case 1:
                case 5:
                    u.Add(W - a, i, W, i + 5);
                    break;
                case 2:
                case 4:
                    u.Add(0, i, a, i + 5);
                    break;
                case 3:
                    u.Add(0, i + 5, a, i + 10);
                    u.Add(W - a, i, W, i + 5);
                    break;
                }
            } else {
                u.Add(0, i - 5, W, i);
                if (HorizontalKind == 1 || HorizontalKind == 4)
                    u.Add(2 * W - a, i, W, i + 5);
                else if (HorizontalKind == 2 || HorizontalKind == 5)
                    u.Add(0, i, a - W, i + 5);
            }
        }
    }
    if (VerticalKind != 0) {
        int b = ReachY;
        const bool second = b > H;
        if (!second && H < Unit + b)
            b = H;
        for (int j = second ? 5 : 0; j < W + 5; j += 10) {
            if (!second) {
                switch (VerticalKind) {
                case 1:
                case 5:
                    u.Add(j, H - b, j + 5, H);
                    break;
                case 2:
                case 4:
                    u.Add(j, 0, j + 5, b);
                    break;
                case 3:
                    u.Add(j + 5, 0, j + 10, b);
                    u.Add(j, H - b, j + 5, H);
                    break;
                }
            } else {
                u.Add(j - 5, 0, j, H);
                if (VerticalKind == 1 || VerticalKind == 4)
                    u.Add(j, 2 * H - b, j + 5, H);
                else if (VerticalKind == 2 || VerticalKind == 5)
                    u.Add(j, 0, j + 5, b - H);
            }
        }
    }
    return u.Region();
}

namespace {

// One ragged band along an axis of length Length reached to Reach; Add takes (from, to) along the
// axis. Kinds as in ShreddedRegion.
template <class TAdd> void ShredBand(int Kind, int Reach, int Length, int Ragged, TTransitionRandom &Rnd, TAdd Add) {
    auto jitter = [&] { return TransitionRandom(Rnd, Ragged) - TransitionRandom(Rnd, Ragged); };
    switch (Kind) {
    case 1:
        Add(Length - Reach + jitter(), Length);
        break;
    case 2:
        Add(0, Reach + jitter());
        break;
    case 3:
        Add((Length - Reach + jitter()) / 2, Length / 2);
        Add(Length / 2, (Reach + Length + jitter()) / 2);
        break;
    case 4: {
        const int g = Reach + jitter();
        Add(Length - g / 2, Length);
        Add(0, (Reach + jitter()) / 2);
        break;
    }
    }
}

} // namespace

TRegion ShreddedRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int H,
                       TTransitionRandom &Random) {
    TRectUnion u;
    if (HorizontalKind != 0) {
        const int c = ReachX < W ? W / 7 : 0; // no raggedness once complete
        for (int i = 0; i < H; i += 5) {
            const int bottom = i + H % 5 + 5;
            ShredBand(HorizontalKind, ReachX, W, c, Random, [&](int l, int r) { u.Add(l, i, r, bottom); });
        }
    }
    if (VerticalKind != 0) {
        const int c = ReachY < H ? H / 7 : 0;
        for (int j = 0; j < W; j += 5) {
            const int right = j + W % 5 + 5;
            ShredBand(VerticalKind, ReachY, H, c, Random, [&](int t, int b) { u.Add(j, t, right, b); });
        }
    }
    return u.Region();
}

TRegion SpeckledRegion(int ReachX, int ReachY, int W, int VerticalKind, int HorizontalKind, int H,
                       TTransitionRandom &Random) {
    TRectUnion u;
    // Add(along, across, alongEnd, acrossEnd) in the axis's own terms: along = the wipe's direction.
    auto pattern = [&](int Kind, int Reach, int Length, int Across, auto Add) {
        const int e = Reach < Length ? Length / 10 : 0;
        const int f = std::max(e / 20, 2); // speck size
        const int near = (3 * e / f) / 4;
        for (int s = 0; s < Across; s += f / 2) {
            if (Kind == 1)
                Add(Length - Reach, s, Length, s + f);
            else
                Add(0, s, Reach, s + f);
            for (int i = e / f; i >= 1; --i) {
                if ((near >= i ? 1 : 0) < TransitionRandom(Random, i))
                    continue;
                const int x = Kind == 1 ? Length - Reach - f * i : Reach + f * i - f;
                Add(x, s, x + f, s + f);
            }
        }
    };
    if (HorizontalKind != 0)
        pattern(HorizontalKind, ReachX, W, H, [&](int l, int t, int r, int b) { u.Add(l, t, r, b); });
    if (VerticalKind != 0)
        pattern(VerticalKind, ReachY, H, W, [&](int t, int l, int b, int r) { u.Add(l, t, r, b); });
    return u.Region();
}
