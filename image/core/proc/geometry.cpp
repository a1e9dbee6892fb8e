#include "image/core/proc/geometry.h"

#include "image/core/util/pixel_helpers.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

inline double Round(double v) { return std::nearbyint(v); } // halves to even

void Report(TObject *Sender, const TPxProgressEvent &Progress, int Percent) {
    if (Progress)
        Progress(Sender, Percent);
}

// Bytes per pixel; 0 for px1g, whose unit is a bit.
int UnitBytes(TPxPixelFormat f) { return f == px1g ? 0 : PxFormatBits(f) / 8; }

inline void CopyUnit(uint8_t *d, int64_t dx, const uint8_t *s, int64_t sx, int unit) {
    if (unit == 0)
        SetBit(d, dx, GetBit(s, sx));
    else
        std::memcpy(d + dx * unit, s + sx * unit, size_t(unit));
}

// One picture's 24-bit pixels in plain memory, row r at r x W.
struct TPlane {
    int W = 0, H = 0;
    std::vector<TRGB> P;
    TPlane(int w, int h, TRGB fill) : W(w), H(h), P(size_t(int64_t(w) * h), fill) {}
    TRGB &At(int x, int y) { return P[size_t(int64_t(y) * W + x)]; }
};

inline TRGB Blend(TRGB prev, TRGB cur, int K, int L) {
    auto ch = [&](int a, int b) { return ClampByte(int(Round((a * K + b * L + 2048) / 4096.0))); };
    return {ch(prev.b, cur.b), ch(prev.g, cur.g), ch(prev.r, cur.r)};
}

// Writes a run of Count pixels (Get(i)) shifted by Offset into a line of Length pixels (Put(k, c)),
// blending each with the previous one by K / 4096 when antialiasing; with K > 0 the pixel after the
// run is the last one blended with the background.
template <typename G, typename P>
void ShearLine(int Count, int Offset, int Length, int K, bool Antialias, TRGB Back, G &&Get, P &&Put) {
    const int L = 4096 - K;
    TRGB prev = Back;
    for (int i = 0; i < Count; ++i) {
        const int k = i + Offset;
        if (k < 0 || k >= Length)
            continue;
        const TRGB cur = Get(i);
        Put(k, Antialias ? Blend(prev, cur, K, L) : cur);
        prev = cur;
    }
    if (Antialias && K > 0 && Offset + Count >= 0 && Offset + Count < Length)
        Put(Offset + Count, Blend(prev, Back, K, L));
}

void ShearRotate(TPxBitmap &Q, TPxBitmap &Out, double c, bool Antialias, TRGB Back, TObject *Sender,
                 const TPxProgressEvent &Progress) {
    const double theta = c * M_PI / 180;
    const double alpha = std::fabs(std::sin(theta / 2) / std::cos(theta / 2)), beta = std::fabs(std::sin(theta));
    const int W = Q.Width(), H = Q.Height();
    const int W1 = int(Round(H * alpha + W + 1));
    const int h = int(Round((W1 - W) * beta));
    int H2 = int(Round(W1 * beta + H + 1));
    const int t = int(Round((H2 - H - h) * alpha));
    H2 -= 2 * h;
    const int W3 = int(Round(H2 * alpha + W1 + 1 - 2 * t));
    const double step = 100.0 / (H + W1 + H2);

    TPlane A(W1, H, Back);
    {
        TPxRowAccessScope access(Q, pxaRead);
        for (int r = 0; r < H; ++r) {
            const auto *src = static_cast<const TRGB *>(Q.ScanLine(r));
            const double d = theta > 0 ? r * alpha : (H - r) * alpha;
            const int n = int(Round(d));
            const int K = int(std::trunc((d - n) * 4096));
            ShearLine(
                W, n, W1, K, Antialias, Back, [&](int i) { return src[i]; }, [&](int k, TRGB v) { A.At(k, r) = v; });
            Report(Sender, Progress, int(r * step));
        }
    }
    TPlane B(W1, H2, Back);
    for (int j = 0; j < W1; ++j) {
        const double d = theta > 0 ? (W1 - j) * beta : j * beta;
        const int n = int(Round(d));
        const int K = int(Round((d - n) * 4096));
        ShearLine(
            H, n - h, H2, K, Antialias, Back, [&](int i) { return A.At(j, i); },
            [&](int k, TRGB v) { B.At(j, k) = v; });
        Report(Sender, Progress, int((H + j) * step));
    }
    Out.Allocate(W3, H2, px24RGB);
    TPxRowAccessScope access(Out, pxaWrite);
    std::vector<TRGB> line(static_cast<size_t>(W3));
    for (int r = 0; r < H2; ++r) {
        const double d = theta > 0 ? r * alpha : (H2 - r) * alpha;
        const int n = int(Round(d));
        const int K = int(Round((d - n) * 4096));
        std::fill(line.begin(), line.end(), Back);
        ShearLine(
            W1, n - t, W3, K, Antialias, Back, [&](int i) { return B.At(i, r); },
            [&](int k, TRGB v) { line[size_t(k)] = v; });
        std::memcpy(Out.ScanLine(r), line.data(), line.size() * 3);
        Report(Sender, Progress, int((H + W1 + r) * step));
    }
    Out.UnmapAllRows();
}

// Target pixel (x, y) = source pixel Map(x, y); the target is allocated W x H in the source's format
// and takes the source's palette.
template <typename M> void Remap(TPxBitmap &Source, TPxBitmap &Target, int W, int H, M &&Map) {
    const TPxPixelFormat f = Source.PixelFormat();
    const int unit = UnitBytes(f);
    Target.Allocate(W, H, f);
    if (f == px8p)
        std::memcpy(Target.Palette(), Source.Palette(), 256 * sizeof(TRGB));
    // Whole source in memory: the mapping reads it in any order, even when it is file-held.
    std::vector<std::vector<uint8_t>> rows(size_t(Source.Height()));
    {
        TPxRowAccessScope access(Source, pxaRead);
        for (int y = 0; y < Source.Height(); ++y) {
            const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
            rows[size_t(y)].assign(s, s + Source.RowLength());
        }
    }
    TPxRowAccessScope access(Target, pxaWrite);
    for (int y = 0; y < H; ++y) {
        auto *d = static_cast<uint8_t *>(Target.ScanLine(y));
        std::memset(d, 0, size_t(Target.RowLength()));
        for (int x = 0; x < W; ++x) {
            const auto [sx, sy] = Map(x, y);
            CopyUnit(d, x, rows[size_t(sy)].data(), sx, unit);
        }
    }
    Target.UnmapAllRows();
}

// The bitmap takes Result's pixels; an alpha channel is rebuilt by the same operation.
void TakeResult(TPxBitmap &Bitmap, TPxBitmap &Result, std::unique_ptr<TPxBitmap> Alpha) {
    Bitmap.RemoveAlphaChannel();
    Bitmap.AssignImage(Result);
    if (Alpha) {
        TPxBitmap *a = Bitmap.AlphaChannel();
        a->AssignImage(*Alpha);
    }
}

std::unique_ptr<TPxBitmap> CopyOfAlpha(TPxBitmap &Bitmap) {
    if (!Bitmap.HasAlphaChannel())
        return nullptr;
    auto a = std::make_unique<TPxBitmap>();
    a->Assign(Bitmap.AlphaChannel());
    return a;
}

void FillOutside(TPxBitmap &b, bool White) {
    const TPxPixelFormat f = b.PixelFormat();
    if (!White)
        b.Fill(0);
    else if (f == px32f)
        b.Fill(1.0);
    else {
        TPxRowAccessScope access(b, pxaWrite);
        for (int y = 0; y < b.Height(); ++y)
            std::memset(b.ScanLine(y), 255, size_t(b.RowLength()));
        b.UnmapAllRows();
    }
}

// Rotation by inverse mapping into Result, any format (the unit of px1g is a bit).
void RotateMapped(TPxBitmap &Bitmap, TPxBitmap &Result, bool OutsideWhite, TObject *Sender,
                  const TPxProgressEvent &Progress, double Angle) {
    const int W = Bitmap.Width(), H = Bitmap.Height();
    if (Angle == 90) {
        Remap(Bitmap, Result, H, W, [&](int x, int y) { return std::pair{W - 1 - y, x}; });
        return;
    }
    if (Angle == -90 || Angle == 270) {
        Remap(Bitmap, Result, H, W, [&](int x, int y) { return std::pair{y, H - 1 - x}; });
        return;
    }
    if (Angle == 180 || Angle == -180) {
        Remap(Bitmap, Result, W, H, [&](int x, int y) { return std::pair{W - 1 - x, H - 1 - y}; });
        return;
    }
    const double r = -Angle / 57.29577951308232;
    const double cs = std::trunc(std::cos(r) * 10000) / 10000, sn = std::trunc(std::sin(r) * 10000) / 10000;
    const int m = int(std::trunc(std::fabs(W * cs) + std::fabs(H * sn)));
    const int o = int(std::trunc(std::fabs(W * sn) + std::fabs(cs * H)));
    std::vector<int> dx(size_t(std::max(m, 0))), dy(size_t(std::max(m, 0)));
    for (int x = 0; x < m; ++x) {
        const double tx = x - (m / 2.0 - 0.5);
        dx[size_t(x)] = int(std::trunc(cs * tx));
        dy[size_t(x)] = int(std::trunc(-sn * tx));
    }
    // The outside first, then every target pixel whose source lies inside.
    TPxBitmap frame;
    frame.Allocate(std::max(m, 0), std::max(o, 0), Bitmap.PixelFormat());
    FillOutside(frame, OutsideWhite);
    const int unit = UnitBytes(Bitmap.PixelFormat());
    std::vector<std::vector<uint8_t>> rows(static_cast<size_t>(H));
    {
        TPxRowAccessScope access(Bitmap, pxaRead);
        for (int y = 0; y < H; ++y) {
            const auto *s = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
            rows[size_t(y)].assign(s, s + Bitmap.RowLength());
        }
    }
    {
        TPxRowAccessScope access(frame, pxaReadWrite);
        for (int y = 0; y < o; ++y) {
            const double ty = y - (o / 2.0 - 0.5);
            const int sx0 = int(std::trunc((W / 2.0 - 0.5) + sn * ty));
            const int sy0 = int(std::trunc((H / 2.0 - 0.5) + cs * ty));
            auto *d = static_cast<uint8_t *>(frame.ScanLine(y));
            for (int x = 0; x < m; ++x) {
                const int sx = sx0 + dx[size_t(x)], sy = sy0 + dy[size_t(x)];
                if (sx >= 0 && sx < W && sy >= 0 && sy < H)
                    CopyUnit(d, x, rows[size_t(sy)].data(), sx, unit);
            }
            Report(Sender, Progress, int(int64_t(y) * 100 / o));
        }
        frame.UnmapAllRows();
    }
    if (Bitmap.PixelFormat() == px8p)
        std::memcpy(frame.Palette(), Bitmap.Palette(), 256 * sizeof(TRGB));
    frame.MoveContentTo(Result);
}

} // namespace

void Rotate90Clockwise24(TPxBitmap &Source, TPxBitmap &Target) {
    const int H = Source.Height();
    Remap(Source, Target, H, Source.Width(), [&](int x, int y) { return std::pair{y, H - 1 - x}; });
}

void Rotate90CounterClockwise24(TPxBitmap &Source, TPxBitmap &Target) {
    const int W = Source.Width();
    Remap(Source, Target, Source.Height(), W, [&](int x, int y) { return std::pair{W - 1 - y, x}; });
}

void RotateArbitrary(TPxBitmap &Bitmap, bool OutsideWhite, TObject *Sender, const TPxProgressEvent &Progress,
                     double Angle) {
    if (Bitmap.IsEmpty())
        return;
    auto alpha = CopyOfAlpha(Bitmap);
    TPxBitmap result;
    RotateMapped(Bitmap, result, OutsideWhite, Sender, Progress, Angle);
    if (alpha) {
        TPxBitmap turned;
        RotateMapped(*alpha, turned, false, nullptr, nullptr, Angle);
        turned.MoveContentTo(*alpha);
    }
    TakeResult(Bitmap, result, std::move(alpha));
}

void RotateBitmap(TPxBitmap &Bitmap, bool Antialias, TObject *Sender, const TPxProgressEvent &Progress,
                  uint32_t Background, double Angle) {
    if (Angle == 0 || Bitmap.IsEmpty())
        return;
    if (Bitmap.PixelFormat() != px24RGB) {
        const bool white = (Background & 0xFF) != 0 && (Background & 0xFF00) != 0 && (Background & 0xFF0000) != 0;
        RotateArbitrary(Bitmap, white, Sender, Progress, Angle);
        return;
    }
    const auto a = int64_t(std::trunc(Angle * 1000)) % 360000;
    const double c = double(a) / 1000;
    const TRGB back = UnpackRGB(Background);
    auto alpha = CopyOfAlpha(Bitmap);
    // The alpha channel goes through the same steps as a grey 24-bit picture on a clear background.
    std::unique_ptr<TPxBitmap> alpha24;
    if (alpha) {
        alpha24 = std::make_unique<TPxBitmap>();
        alpha24->Assign(alpha.get());
        alpha24->SetPixelFormat(px24RGB);
    }
    auto turn = [&](TPxBitmap &b, double angle, TRGB fill, TObject *sender, const TPxProgressEvent &progress,
                    TPxBitmap &out) {
        TPxBitmap q;
        if (angle >= -45 && angle <= 45)
            q.Assign(&b);
        while (angle > 45) {
            Rotate90CounterClockwise24(b, q);
            angle -= 90;
            if (angle > 45)
                b.AssignImage(q);
        }
        while (angle < -45) {
            Rotate90Clockwise24(b, q);
            angle += 90;
            if (angle < -45)
                b.AssignImage(q);
        }
        if (angle == 0)
            q.MoveContentTo(out);
        else
            ShearRotate(q, out, angle, Antialias, fill, sender, progress);
    };
    TPxBitmap result;
    turn(Bitmap, c, back, Sender, Progress, result);
    if (alpha24) {
        TPxBitmap turned;
        turn(*alpha24, c, TRGB{}, nullptr, nullptr, turned);
        turned.SetPixelFormat(px8g);
        turned.MoveContentTo(*alpha);
    }
    TakeResult(Bitmap, result, std::move(alpha));
}

void FlipBitmap(TPxBitmap &Bitmap, int Direction) {
    if (Bitmap.IsEmpty())
        return;
    const int W = Bitmap.Width(), H = Bitmap.Height();
    auto flip = [&](TPxBitmap &b, TPxBitmap &out) {
        if (Direction == 1)
            Remap(b, out, W, H, [&](int x, int y) { return std::pair{x, H - 1 - y}; });
        else
            Remap(b, out, W, H, [&](int x, int y) { return std::pair{W - 1 - x, y}; });
    };
    auto alpha = CopyOfAlpha(Bitmap);
    TPxBitmap result;
    flip(Bitmap, result);
    if (alpha) {
        TPxBitmap turned;
        flip(*alpha, turned);
        turned.MoveContentTo(*alpha);
    }
    TakeResult(Bitmap, result, std::move(alpha));
}

TPxBitmap &StretchNearest(TPxBitmap &Source, TPxBitmap &Target, int Width, int Height, TObject *Sender,
                          const TPxProgressEvent &Progress) {
    const TPxPixelFormat f = Source.PixelFormat();
    const int unit = UnitBytes(f);
    Target.Allocate(Width, Height, f);
    if (Width <= 0 || Height <= 0 || Source.IsEmpty())
        return Target;
    const double xr = double(Source.Width()) / Width, yr = double(Source.Height()) / Height;
    std::vector<int> columns(static_cast<size_t>(Width));
    for (int i = 0; i < Width; ++i)
        columns[size_t(i)] = int(std::trunc(xr * i));
    const double step = 100 / (Height + 0.5);
    TPxRowAccessScope readSource(Source, pxaRead);
    TPxRowAccessScope writeTarget(Target, pxaWrite);
    std::vector<uint8_t> row(size_t(Source.RowLength()));
    int loaded = -1;
    for (int k = 0; k < Height; ++k) {
        const int sy = int(std::trunc(yr * k));
        if (sy != loaded) {
            std::memcpy(row.data(), Source.ScanLine(sy), row.size());
            loaded = sy;
        }
        auto *d = static_cast<uint8_t *>(Target.ScanLine(k));
        std::memset(d, 0, size_t(Target.RowLength()));
        for (int x = 0; x < Width; ++x)
            CopyUnit(d, x, row.data(), columns[size_t(x)], unit);
        Report(Sender, Progress, int(k * step));
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
    return Target;
}
