#include "image/core/proc/resample.h"

#include "image/core/util/pixel_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

double HermiteFilter(double X) {
    const double a = std::fabs(X);
    return a < 1 ? (2 * a - 3) * a * a + 1 : 0;
}
double TriangleFilter(double X) {
    const double a = std::fabs(X);
    return a < 1 ? 1 - a : 0;
}
double BellFilter(double X) {
    const double a = std::fabs(X);
    if (a < 0.5)
        return 0.75 - a * a;
    if (a < 1.5)
        return 0.5 * (a - 1.5) * (a - 1.5);
    return 0;
}
double BSplineFilter(double X) {
    const double a = std::fabs(X);
    if (a < 1)
        return 0.5 * a * a * a - a * a + 2.0 / 3;
    if (a < 2)
        return (2 - a) * (2 - a) * (2 - a) / 6;
    return 0;
}
double SincValue(double X) {
    if (X == 0)
        return 1;
    const double p = M_PI * X;
    return std::sin(p) / p;
}
double Lanczos3Filter(double X) { return std::fabs(X) < 3 ? SincValue(X) * SincValue(X / 3) : 0; }
double MitchellFilter(double X) {
    const double a = std::fabs(X);
    if (a < 1)
        return (7 * a * a * a - 12 * a * a + 16.0 / 3) / 6;
    if (a < 2)
        return (-7.0 / 3 * a * a * a + 12 * a * a - 20 * a + 32.0 / 3) / 6;
    return 0;
}
double BoxFilter(double X) { return X > -0.5 && X <= 0.5 ? 1 : 0; }
double LinearFilter(double X) { return X >= -1 && X < 1 ? 1 - std::fabs(X) : 0; }

namespace {

inline double Round(double v) { return std::nearbyint(v); }

void Report(TObject *Sender, const TPxProgressEvent &Progress, int Percent) {
    if (Progress)
        Progress(Sender, Percent);
}

struct TFilterRow {
    double (*Kernel)(double);
    double Support;
};
constexpr TFilterRow FilterTable[9] = {{nullptr, 0},        {TriangleFilter, 1}, {HermiteFilter, 1},
                                       {BellFilter, 1.5},   {BSplineFilter, 2},  {Lanczos3Filter, 3},
                                       {MitchellFilter, 2}, {BoxFilter, 1},      {LinearFilter, 1}};

struct TContributor {
    int Index, Weight;
};
using TContributors = std::vector<std::vector<TContributor>>;

// Weights scaled by 256 for each of Dst target positions; indices reflected at the edges.
TContributors MakeContributors(int Src, int Dst, double Scale, const TFilterRow &F) {
    TContributors list(static_cast<size_t>(Dst));
    const bool enlarge = Scale >= 1;
    const double width = enlarge ? F.Support : F.Support / Scale, fscale = 1 / Scale;
    for (int i = 0; i < Dst; ++i) {
        const double center = i / Scale;
        auto &entries = list[size_t(i)];
        entries.reserve(size_t(std::trunc(2 * width + 1)) + 1);
        for (int j = int(std::floor(center - width)); j <= int(std::ceil(center + width)); ++j) {
            const int w = enlarge ? int(Round(F.Kernel(center - j) * 256))
                                  : int(Round(F.Kernel((center - j) / fscale) * 256 / fscale));
            if (w == 0)
                continue;
            const int n = j < 0 ? -j : (j >= Src ? 2 * Src - 1 - j : j);
            entries.push_back({std::clamp(n, 0, Src - 1), w});
        }
    }
    return list;
}

inline uint8_t Weighted(int Sum, int WeightSum) {
    return WeightSum != 0 ? ClampByte(Sum / WeightSum) : ClampByte(int(std::min<uint32_t>(uint32_t(Sum) >> 8, 256)));
}

double ScaleOf(int Dst, int Src) { return Src == 1 || Dst == 1 ? double(Dst) / Src : double(Dst - 1) / (Src - 1); }

// The two passes on C interleaved channels. Read(y) gives source row y as sw x C samples; Write(k,
// row) takes target row k as dw x C samples.
template <int C, typename R, typename W>
void TwoPass(int sw, int sh, int dw, int dh, TResampleFilter Filter, R &&Read, W &&Write, TObject *Sender,
             const TPxProgressEvent &Progress) {
    if (sw == 0 || sh == 0 || (sw < 2 && sh < 2) || dw <= 0 || dh <= 0)
        return;
    const TFilterRow &f = FilterTable[Filter >= rfTriangle && Filter <= rfLinear ? Filter : rfTriangle];
    const double step = 100 / (sh + dw + 0.5);
    std::vector<uint8_t> work(size_t(dw) * size_t(sh) * C);
    {
        const TContributors cols = MakeContributors(sw, dw, ScaleOf(dw, sw), f);
        for (int r = 0; r < sh; ++r) {
            const uint8_t *s = Read(r);
            uint8_t *d = &work[size_t(r) * size_t(dw) * C];
            for (int i = 0; i < dw; ++i) {
                int sum[C] = {}, wsum = 0;
                for (const TContributor &e : cols[size_t(i)]) {
                    const uint8_t *p = s + size_t(e.Index) * C;
                    for (int c = 0; c < C; ++c)
                        sum[c] += e.Weight * p[c];
                    wsum += e.Weight;
                }
                for (int c = 0; c < C; ++c)
                    d[i * C + c] = Weighted(sum[c], wsum);
            }
            Report(Sender, Progress, int((r + 1) * step));
        }
    }
    const TContributors rows = MakeContributors(sh, dh, ScaleOf(dh, sh), f);
    std::vector<int> sum(size_t(dw) * C);
    std::vector<uint8_t> out(size_t(dw) * C);
    for (int k = 0; k < dh; ++k) {
        std::fill(sum.begin(), sum.end(), 0);
        int wsum = 0;
        for (const TContributor &e : rows[size_t(k)]) {
            const uint8_t *w = &work[size_t(e.Index) * size_t(dw) * C];
            for (size_t x = 0; x < sum.size(); ++x)
                sum[x] += e.Weight * w[x];
            wsum += e.Weight;
        }
        for (size_t x = 0; x < sum.size(); ++x)
            out[x] = Weighted(sum[x], wsum);
        Write(k, out.data());
        Report(Sender, Progress, int((sh + (int64_t(k) + 1) * dw / dh) * step));
    }
}

// The fixed-point linear resampler on C channels (17-bit fractions).
template <int C, typename R, typename W>
void FastLinear(int sw, int sh, int dw, int dh, R &&Read, W &&Write, TObject *Sender,
                const TPxProgressEvent &Progress) {
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const double xr = double(dw) / sw, yr = double(dh) / sh;
    std::vector<int> pos(static_cast<size_t>(dw)), frac(static_cast<size_t>(dw)), last(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j) {
        pos[size_t(j)] = int(std::trunc(j / xr));
        frac[size_t(j)] = int(std::trunc((j / xr - pos[size_t(j)]) * 131072));
        last[size_t(j)] = std::min(int(std::trunc(std::min(j + 1, dw - 1) / xr + 1e-10)), sw - 1);
    }
    const double step = 100 / (sh + dh + 0.5);
    auto lerp = [](int a, int b, int f) { return uint8_t(a + (((b - a) * int64_t(f)) >> 17)); };
    std::vector<uint8_t> work(size_t(dw) * size_t(sh) * C);
    for (int r = 0; r < sh; ++r) {
        const uint8_t *s = Read(r);
        uint8_t *d = &work[size_t(r) * size_t(dw) * C];
        for (int j = 0; j < dw; ++j) {
            const int p = pos[size_t(j)];
            for (int c = 0; c < C; ++c) {
                if (xr > 1) {
                    d[j * C + c] = lerp(s[p * C + c], s[std::min(p + 1, sw - 1) * C + c], frac[size_t(j)]);
                } else {
                    int sum = 0;
                    for (int x = p; x <= last[size_t(j)]; ++x)
                        sum += s[x * C + c];
                    d[j * C + c] = uint8_t(sum / (last[size_t(j)] - p + 1));
                }
            }
        }
        Report(Sender, Progress, int(r * step));
    }
    std::vector<uint8_t> out(size_t(dw) * C);
    for (int k = 0; k < dh; ++k) {
        if (yr > 1) {
            const int l = int(std::trunc(k / yr)), f = int(std::trunc((k / yr - l) * 131072));
            const uint8_t *a = &work[size_t(l) * size_t(dw) * C];
            const uint8_t *b = &work[size_t(l + 1 < sh ? l + 1 : l) * size_t(dw) * C];
            for (size_t x = 0; x < out.size(); ++x)
                out[x] = lerp(a[x], b[x], f);
        } else {
            const int top = int(std::trunc(k / yr));
            const int bottom = std::min(int(std::trunc(std::min(k + 1, dh - 1) / yr)), sh - 1);
            for (size_t x = 0; x < out.size(); ++x) {
                int sum = 0;
                for (int y = top; y <= bottom; ++y)
                    sum += work[size_t(y) * size_t(dw) * C + x];
                out[x] = uint8_t(sum / (bottom - top + 1));
            }
        }
        Write(k, out.data());
        Report(Sender, Progress, int((sh + k) * step));
    }
}

// Row accessors of the three sample layouts.
struct TRows {
    TPxBitmap &B;
    std::vector<uint8_t> Grey;
    explicit TRows(TPxBitmap &b) : B(b), Grey(static_cast<size_t>(std::max(b.Width(), 0))) {}
    const uint8_t *Bytes(int y) { return static_cast<const uint8_t *>(B.ScanLine(y)); }
    const uint8_t *Bits(int y) { // 1-bit row as 0 / 255 samples
        const auto *s = Bytes(y);
        for (int x = 0; x < B.Width(); ++x)
            Grey[size_t(x)] = GetBit(s, x) ? 255 : 0;
        return Grey.data();
    }
};

void WriteRow(TPxBitmap &Target, int k, const uint8_t *Samples) {
    std::memcpy(Target.ScanLine(k), Samples, size_t(Target.Width()) * (Target.PixelFormat() == px24RGB ? 3 : 1));
}
void WriteGreyAs24(TPxBitmap &Target, int k, const uint8_t *Samples) {
    auto *d = static_cast<uint8_t *>(Target.ScanLine(k));
    for (int x = 0; x < Target.Width(); ++x)
        std::memset(d + 3 * x, Samples[x], 3);
}

void CopyInto(TPxBitmap &Source, TPxBitmap &Target) { Target.Assign(&Source); }

} // namespace

namespace {

// The four cubic convolution weights of a position, computed once and applied to many samples.
struct TCubic {
    double K[4];
    explicit TCubic(double X) {
        auto k1 = [](double t) { return t * t * t - 2 * t * t + 1; };
        auto k2 = [](double t) { return -t * t * t + 5 * t * t - 8 * t + 4; };
        K[0] = k2(std::fabs(X + 1));
        K[1] = k1(std::fabs(X));
        K[2] = k1(std::fabs(X - 1));
        K[3] = k2(std::fabs(X - 2));
    }
    double operator()(int Sm1, int S0, int S1, int S2) const {
        return std::clamp(Sm1 * K[0] + S0 * K[1] + S1 * K[2] + S2 * K[3], 0.0, 255.0);
    }
};

// One horizontal piece of the overlaid grids: its width, sample position, source column and
// neighbours, target column, and whether it ends at a target boundary.
struct TPiece {
    double Width, L;
    int C, Left, Right, Right2, T;
    bool ColEnds;
    TCubic Cubic;
};

} // namespace

double BicubicWeight(int Sm1, int S0, int S1, int S2, double X) { return TCubic(X)(Sm1, S0, S1, S2); }

void ResampleBilinearBicubic24(TPxBitmap &Source, TPxBitmap &Target, bool Bicubic, TObject *Sender,
                               const TPxProgressEvent &Progress) {
    const int sw = Source.Width(), sh = Source.Height(), dw = Target.Width(), dh = Target.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    constexpr double Tol = 0.0001;
    const double sx = double(sw) / dw, sy = double(sh) / dh;
    const bool horiz = sx < 1, vert = sy < 1;
    std::vector<double> widths(static_cast<size_t>(sw) + size_t(dw));
    {
        double cur = 0, T = 0;
        int s = 0;
        for (double &w : widths) {
            if (s + 1 + Tol >= T + sx) {
                T += sx;
                w = T - cur;
            } else {
                w = s + 1 - cur;
                ++s;
            }
            cur += w;
        }
    }
    // The horizontal walk is the same for every vertical piece: made once.
    std::vector<TPiece> pieces;
    pieces.reserve(widths.size());
    {
        size_t k = 0;
        int c = 0, t = 0;
        double H = 0;
        while (t < dw && k < widths.size()) {
            double L = 1;
            const bool colEnds = c + 1 + Tol >= H + sx;
            if (colEnds) {
                L = H + sx - c;
                H += sx;
            }
            const int cc = std::min(c, sw - 1);
            const int left = cc <= 0 ? cc : cc - 1, right = cc >= sw - 1 ? cc : cc + 1;
            const int right2 = cc + 1 >= sw - 1 ? right : cc + 2;
            pieces.push_back({widths[k], L, cc, left, right, right2, t, colEnds, TCubic(L)});
            ++k;
            if (colEnds)
                ++t;
            else
                ++c;
        }
    }
    TPxRowAccessScope readSource(Source, pxaRead);
    TPxRowAccessScope writeTarget(Target, pxaWrite);
    std::vector<std::vector<uint8_t>> buf(4, std::vector<uint8_t>(size_t(sw) * 3));
    // Bicubic in both directions: the horizontal cubic of each piece depends only on the row, so it
    // is computed once per source row, when the row enters the window.
    const bool cached = Bicubic && horiz && vert;
    std::vector<std::vector<int>> hcache(4, std::vector<int>(cached ? pieces.size() * 3 : 0));
    // Bilinear: a sample is linear in the vertical position, so each piece's contribution splits into
    // (1 - G) x the current row's part plus G x the next row's. The horizontal part of a row, summed
    // per target column and weighted by the piece widths, is made once when the row enters the window;
    // each vertical piece then costs one pass over the target row.
    // A shrink in both directions takes the source pixels themselves whatever the filter: the same sums.
    const bool sums = !Bicubic || (!horiz && !vert);
    std::vector<std::vector<double>> hsum(4, std::vector<double>(sums ? size_t(dw) * 3 : 0));
    auto load = [&](int y, size_t into) {
        std::memcpy(buf[into].data(), Source.ScanLine(y), buf[into].size());
        const uint8_t *row = buf[into].data();
        if (sums) {
            double *h = hsum[into].data();
            std::fill(hsum[into].begin(), hsum[into].end(), 0.0);
            for (const TPiece &p : pieces) {
                const uint8_t *a = row + p.C * 3;
                double *o = h + size_t(p.T) * 3;
                if (horiz) {
                    const uint8_t *b = row + p.Right * 3;
                    const double wa = p.Width * (1 - p.L), wb = p.Width * p.L;
                    o[0] += wa * a[0] + wb * b[0];
                    o[1] += wa * a[1] + wb * b[1];
                    o[2] += wa * a[2] + wb * b[2];
                } else {
                    o[0] += p.Width * a[0];
                    o[1] += p.Width * a[1];
                    o[2] += p.Width * a[2];
                }
            }
            return;
        }
        if (!cached)
            return;
        int *h = hcache[into].data();
        for (size_t k = 0; k < pieces.size(); ++k) {
            const TPiece &p = pieces[k];
            for (int ch = 0; ch < 3; ++ch)
                h[3 * k + size_t(ch)] = int(std::trunc(
                    p.Cubic(row[p.Left * 3 + ch], row[p.C * 3 + ch], row[p.Right * 3 + ch], row[p.Right2 * 3 + ch])));
        }
    };
    int iPrev = 3, iCur = 0, iNext = 1, iNext2 = 2;
    load(0, 0);
    if (sh >= 2)
        load(1, 1);
    if (sh >= 3)
        load(2, 2);
    std::vector<double> acc(size_t(dw) * 3, 0.0);
    std::vector<uint8_t> out(size_t(dw) * 3);
    const double inv = 1 / (sx * sy);
    int j = 0, r = 0;
    double pos = 0, V = 0;
    while (r < dh) {
        double G, I;
        const bool rowEnds = j + 1 + Tol >= V + sy;
        if (rowEnds) {
            G = V + sy - j;
            I = V + sy - pos;
            V += sy;
        } else {
            G = 1;
            I = j + 1 - pos;
        }
        pos += I;
        const uint8_t *cur = buf[size_t(iCur)].data();
        const uint8_t *prev = j <= 0 ? cur : buf[size_t(iPrev)].data();
        const uint8_t *next = j < sh - 1 ? buf[size_t(iNext)].data() : cur;
        const uint8_t *next2 = j + 1 < sh - 1 ? buf[size_t(iNext2)].data() : next;
        const int *hCur = hcache[size_t(iCur)].data();
        const int *hPrev = j <= 0 ? hCur : hcache[size_t(iPrev)].data();
        const int *hNext = j < sh - 1 ? hcache[size_t(iNext)].data() : hCur;
        const int *hNext2 = j + 1 < sh - 1 ? hcache[size_t(iNext2)].data() : hNext;
        const TCubic vCubic(G);
        if (sums) {
            const double *sCur = hsum[size_t(iCur)].data();
            const double *sNext = j < sh - 1 ? hsum[size_t(iNext)].data() : sCur;
            if (vert) {
                const double wc = I * (1 - G), wn = I * G;
                for (size_t x = 0; x < acc.size(); ++x)
                    acc[x] += wc * sCur[x] + wn * sNext[x];
            } else {
                for (size_t x = 0; x < acc.size(); ++x)
                    acc[x] += I * sCur[x];
            }
        } else if (cached) {
            for (size_t k = 0; k < pieces.size(); ++k) {
                const double M = pieces[k].Width * I;
                double *a = &acc[size_t(pieces[k].T) * 3];
                for (size_t ch = 0; ch < 3; ++ch)
                    a[ch] += M * vCubic(hPrev[3 * k + ch], hCur[3 * k + ch], hNext[3 * k + ch], hNext2[3 * k + ch]);
            }
        } else
            for (const TPiece &p : pieces) {
                const double M = p.Width * I;
                const int cc = p.C, left = p.Left, right = p.Right, right2 = p.Right2;
                double *a = &acc[size_t(p.T) * 3];
                for (int ch = 0; ch < 3; ++ch) {
                    auto at = [&](const uint8_t *row, int x) { return int(row[x * 3 + ch]); };
                    double value;
                    if (horiz && vert) {
                        auto h = [&](const uint8_t *row) {
                            return int(
                                std::trunc(p.Cubic(at(row, left), at(row, cc), at(row, right), at(row, right2))));
                        };
                        value = vCubic(h(prev), h(cur), h(next), h(next2));
                    } else if (horiz) {
                        value = p.Cubic(at(cur, left), at(cur, cc), at(cur, right), at(cur, right2));
                    } else if (vert) {
                        value = vCubic(at(prev, cc), at(cur, cc), at(next, cc), at(next2, cc));
                    } else {
                        value = at(cur, cc);
                    }
                    a[ch] += M * value;
                }
            }
        if (rowEnds) {
            for (size_t x = 0; x < acc.size(); ++x)
                out[x] = uint8_t(std::clamp(int(std::trunc(acc[x] * inv)), 0, 255));
            std::fill(acc.begin(), acc.end(), 0.0);
            std::memcpy(Target.ScanLine(r), out.data(), out.size());
            ++r;
            Report(Sender, Progress, int(std::trunc(double(r) / dh * 100)));
        } else {
            const int freed = iPrev;
            if (j + 2 < sh - 1)
                load(j + 3, size_t(freed));
            iPrev = iCur;
            iCur = iNext;
            iNext = iNext2;
            iNext2 = freed;
            ++j;
        }
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

void Resample8bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter) {
    if (Filter >= rfFastLinear) {
        ResampleFastLinear8bit(Source, Target, nullptr, nullptr);
        return;
    }
    TRows rows(Source);
    TPxRowAccessScope readSource(Source, pxaRead);
    TwoPass<1>(
        Source.Width(), Source.Height(), Target.Width(), Target.Height(), Filter, [&](int y) { return rows.Bytes(y); },
        [&](int k, const uint8_t *s) { WriteRow(Target, k, s); }, nullptr, nullptr);
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

void Resample1bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter) {
    if (Filter == rfProjectBW || Filter == rfProjectWB) {
        Project1bitTo24(Source, Target, Filter == rfProjectWB, nullptr, nullptr);
        return;
    }
    if (Filter >= rfFastLinear) {
        ResampleFastLinear1bit(Source, Target, nullptr, nullptr);
        return;
    }
    TRows rows(Source);
    TPxRowAccessScope readSource(Source, pxaRead);
    TwoPass<1>(
        Source.Width(), Source.Height(), Target.Width(), Target.Height(), Filter, [&](int y) { return rows.Bits(y); },
        [&](int k, const uint8_t *s) { WriteGreyAs24(Target, k, s); }, nullptr, nullptr);
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

void Resample24bit(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter, TObject *Sender,
                   const TPxProgressEvent &Progress) {
    if (Source.PixelFormat() != px24RGB)
        return;
    switch (Filter) {
    case rfFastLinear:
        ResampleFastLinear24(Source, Target, Sender, Progress);
        return;
    case rfBilinear:
    case rfBicubic:
        ResampleBilinearBicubic24(Source, Target, Filter == rfBicubic, Sender, Progress);
        return;
    case rfProjectBW:
    case rfProjectWB:
        Project24bit(Source, Target, Filter == rfProjectWB, Sender, Progress);
        return;
    default:
        break;
    }
    TRows rows(Source);
    TPxRowAccessScope readSource(Source, pxaRead);
    TwoPass<3>(
        Source.Width(), Source.Height(), Target.Width(), Target.Height(), Filter, [&](int y) { return rows.Bytes(y); },
        [&](int k, const uint8_t *s) { WriteRow(Target, k, s); }, Sender, Progress);
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

namespace {
template <int C>
void FastLinearOf(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress) {
    if (Source.Width() == Target.Width() && Source.Height() == Target.Height()) {
        CopyInto(Source, Target);
        return;
    }
    TRows rows(Source);
    TPxRowAccessScope readSource(Source, pxaRead);
    FastLinear<C>(
        Source.Width(), Source.Height(), Target.Width(), Target.Height(), [&](int y) { return rows.Bytes(y); },
        [&](int k, const uint8_t *s) { WriteRow(Target, k, s); }, Sender, Progress);
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}
} // namespace

void ResampleFastLinear24(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress) {
    FastLinearOf<3>(Source, Target, Sender, Progress);
}

void ResampleFastLinear8bit(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress) {
    FastLinearOf<1>(Source, Target, Sender, Progress);
}

void ResampleFastLinear1bit(TPxBitmap &Source, TPxBitmap &Target, TObject *Sender, const TPxProgressEvent &Progress) {
    const int sw = Source.Width(), sh = Source.Height(), dw = Target.Width(), dh = Target.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    if (sw == dw && sh == dh) {
        CopyInto(Source, Target);
        return;
    }
    if (dw < sw && dh < sh) {
        Shrink1bitAveraged(Source, 0, 0, sw - 1, sh - 1, Target);
        return;
    }
    const double xr = double(dw) / sw, yr = double(dh) / sh;
    std::vector<int> pos(static_cast<size_t>(dw)), frac(static_cast<size_t>(dw));
    for (int j = 0; j < dw; ++j) {
        pos[size_t(j)] = int(std::trunc(j / xr));
        frac[size_t(j)] = int(std::trunc((j / xr - pos[size_t(j)]) * 131072));
    }
    auto lerp = [](int a, int b, int f) { return uint8_t(a + (((b - a) * int64_t(f)) >> 17)); };
    const double step = 100 / (sh + dh + 0.5);
    std::vector<uint8_t> work(size_t(dw) * size_t(sh));
    {
        TPxRowAccessScope readSource(Source, pxaRead);
        for (int r = 0; r < sh; ++r) {
            const auto *s = static_cast<const uint8_t *>(Source.ScanLine(r));
            for (int j = 0; j < dw; ++j) {
                const int p = pos[size_t(j)];
                work[size_t(r) * size_t(dw) + size_t(j)] =
                    lerp(GetBit(s, p) ? 255 : 0, GetBit(s, std::min(p + 1, sw - 1)) ? 255 : 0, frac[size_t(j)]);
            }
            Report(Sender, Progress, int(r * step));
        }
        Source.UnmapAllRows();
    }
    TPxRowAccessScope writeTarget(Target, pxaWrite);
    std::vector<uint8_t> out(static_cast<size_t>(dw));
    for (int k = 0; k < dh; ++k) {
        const int l = std::min(int(std::trunc(k / yr)), sh - 1), f = int(std::trunc((k / yr - l) * 131072));
        const uint8_t *a = &work[size_t(l) * size_t(dw)];
        const uint8_t *b = &work[size_t(l + 1 < sh ? l + 1 : l) * size_t(dw)];
        for (int x = 0; x < dw; ++x)
            out[size_t(x)] = lerp(a[x], b[x], f);
        WriteGreyAs24(Target, k, out.data());
        Report(Sender, Progress, int((sh + k) * step));
    }
    Target.UnmapAllRows();
}

void Shrink1bitAveraged(TPxBitmap &Source, int X1, int Y1, int X2, int Y2, TPxBitmap &Target) {
    const int sw = Source.Width(), sh = Source.Height(), dw = Target.Width(), dh = Target.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    const double xr = double(X2 - X1 + 1) / dw, yr = double(Y2 - Y1 + 1) / dh;
    std::vector<int> left(static_cast<size_t>(dw)), right(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i) {
        left[size_t(i)] = std::clamp(X1 + int(std::trunc(i * xr - xr / 2)), 0, sw - 1);
        right[size_t(i)] = std::clamp(X1 + int(std::trunc(xr / 2 + i * xr)), 0, sw - 1);
    }
    // Set bits per column prefix of the rows of one target row.
    std::vector<int> count(static_cast<size_t>(sw));
    std::vector<uint8_t> out(static_cast<size_t>(dw));
    TPxRowAccessScope readSource(Source, pxaRead);
    TPxRowAccessScope writeTarget(Target, pxaWrite);
    for (int k = 0; k < dh; ++k) {
        const int top = std::clamp(int(std::trunc(k * yr - yr / 2)), 0, sh - 1);
        const int bottom = std::clamp(int(std::trunc(std::trunc(yr) / 2 + k * yr)), 0, sh - 1);
        const int y0 = std::clamp(Y1 + top, 0, sh - 1), y1 = std::clamp(Y1 + bottom, 0, sh - 1);
        std::fill(count.begin(), count.end(), 0);
        for (int y = y0; y <= y1; ++y) {
            const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
            for (int x = 0; x < sw; ++x)
                count[size_t(x)] += GetBit(s, x) ? 1 : 0;
        }
        for (int i = 0; i < dw; ++i) {
            int set = 0;
            for (int x = left[size_t(i)]; x <= right[size_t(i)]; ++x)
                set += count[size_t(x)];
            const int area = (right[size_t(i)] - left[size_t(i)] + 1) * (y1 - y0 + 1);
            out[size_t(i)] = uint8_t(255 * set / area);
        }
        WriteGreyAs24(Target, k, out.data());
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

namespace {

// The projection shrink; Marked(row, x) tells whether source pixel x counts (black for keep
// black, white for keep white).
template <typename F>
void Project(TPxBitmap &Source, TPxBitmap &Target, bool KeepWhite, TObject *Sender, const TPxProgressEvent &Progress,
             F &&Marked) {
    const int sw = Source.Width(), sh = Source.Height(), dw = Target.Width(), dh = Target.Height();
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;
    std::vector<int> col(static_cast<size_t>(dw));
    for (int i = 0; i < dw; ++i)
        col[size_t(i)] = std::min(int(std::trunc(double(sw) / dw * i)), sw - 1);
    const double ry = double(sh) / dh, step = 100 / (dh + 0.5);
    const uint8_t fill = KeepWhite ? 0 : 255, mark = KeepWhite ? 255 : 0;
    std::vector<uint8_t> hit(static_cast<size_t>(sw));
    TPxRowAccessScope readSource(Source, pxaRead);
    TPxRowAccessScope writeTarget(Target, pxaWrite);
    for (int k = 0; k < dh; ++k) {
        const int y0 = k == 0 ? 0 : std::min(int(std::trunc(ry * (k - 1))), sh - 1);
        const int y1 = k == 0 ? 0 : std::min(int(std::trunc(ry * k)), sh - 1);
        std::fill(hit.begin(), hit.end(), 0);
        for (int y = y0; y <= y1; ++y) {
            const auto *s = static_cast<const uint8_t *>(Source.ScanLine(y));
            for (int x = 0; x < sw; ++x)
                hit[size_t(x)] |= Marked(s, x) ? 1 : 0;
        }
        auto *d = static_cast<uint8_t *>(Target.ScanLine(k));
        std::memset(d, fill, size_t(dw) * 3);
        for (int i = 0; i < dw; ++i) {
            const int x0 = i == 0 ? 0 : col[size_t(i - 1)], x1 = col[size_t(i)];
            for (int x = x0; x <= x1; ++x)
                if (hit[size_t(x)]) {
                    std::memset(d + 3 * i, mark, 3);
                    break;
                }
        }
        Report(Sender, Progress, int(k * step));
    }
    Source.UnmapAllRows();
    Target.UnmapAllRows();
}

} // namespace

void Project1bitTo24(TPxBitmap &Source, TPxBitmap &Target, bool KeepWhite, TObject *Sender,
                     const TPxProgressEvent &Progress) {
    Project(Source, Target, KeepWhite, Sender, Progress,
            [&](const uint8_t *s, int x) { return GetBit(s, x) == KeepWhite; });
}

void Project24bit(TPxBitmap &Source, TPxBitmap &Target, bool KeepWhite, TObject *Sender,
                  const TPxProgressEvent &Progress) {
    Project(Source, Target, KeepWhite, Sender, Progress, [&](const uint8_t *s, int x) {
        const uint8_t *p = s + 3 * x;
        return KeepWhite ? (p[0] > 128 && p[1] > 128 && p[2] > 128) : (p[0] < 128 && p[1] < 128 && p[2] < 128);
    });
}

void FillTransparentPixels(TPxBitmap &Bitmap, TRGB Colour) {
    if (Bitmap.PixelFormat() != px24RGB || !Bitmap.HasAlphaChannel())
        return;
    TPxBitmap &alpha = *Bitmap.AlphaChannel();
    for (int y = 0; y < Bitmap.Height(); ++y) {
        std::vector<uint8_t> a(static_cast<const uint8_t *>(alpha.ScanLine(y)),
                               static_cast<const uint8_t *>(alpha.ScanLine(y)) + Bitmap.Width());
        auto *row = static_cast<TRGB *>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x)
            if (a[size_t(x)] == 0)
                row[x] = Colour;
    }
    Bitmap.UnmapAllRows();
    alpha.UnmapAllRows();
}

void ResampleWithAlpha(TPxBitmap &Source, TPxBitmap &Target, TResampleFilter Filter, TObject *Sender,
                       const TPxProgressEvent &Progress) {
    const bool hasAlpha = Source.HasAlphaChannel();
    if (hasAlpha)
        FillTransparentPixels(Source, MakeRGB(128, 128, 128));
    const TPxPixelFormat f = Source.PixelFormat();
    if (Filter == rfNone) {
        StretchNearest(Source, Target, Target.Width(), Target.Height(), Sender, Progress);
        if (f == px8p)
            std::memcpy(Target.Palette(), Source.Palette(), 256 * sizeof(TRGB));
    } else if (f == px1g) {
        Target.Allocate(Target.Width(), Target.Height(), px24RGB);
        Resample1bit(Source, Target, Filter);
    } else if (f == px8g) {
        Target.Allocate(Target.Width(), Target.Height(), px8g);
        Resample8bit(Source, Target, Filter);
    } else if (f == px24RGB) {
        Target.Allocate(Target.Width(), Target.Height(), px24RGB);
        Resample24bit(Source, Target, Filter, Sender, Progress);
    } else {
        // Other formats are filtered as 24-bit colour; the caller's picture is not changed.
        TPxBitmap colour;
        colour.Assign(&Source);
        colour.RemoveAlphaChannel();
        colour.SetPixelFormat(px24RGB);
        Target.Allocate(Target.Width(), Target.Height(), px24RGB);
        Resample24bit(colour, Target, Filter, Sender, Progress);
    }
    if (hasAlpha) {
        TPxBitmap *from = Source.AlphaChannel();
        TPxBitmap *to = Target.AlphaChannel();
        to->Allocate(Target.Width(), Target.Height(), px8g);
        if (Filter == rfNone)
            StretchNearest(*from, *to, Target.Width(), Target.Height(), nullptr, nullptr);
        else
            Resample8bit(*from, *to, Filter);
        to->SetOpaque(from->Opaque());
    }
}
