#include "image/core/proc/effects.h"

#include "image/core/util/utility.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace {

void Report(TObject *Sender, const TPxProgressEvent &Progress, int Percent) {
    if (Progress)
        Progress(Sender, Percent);
}

template <int C> void BlurRow(const TGaussKernel &K, const uint8_t *S, uint8_t *T, int N) {
    const int r = K.Radius;
    for (int i = 0; i < N; ++i)
        for (int c = 0; c < C; ++c) {
            int64_t sum = 32768;
            for (int j = -r; j <= r; ++j)
                sum += int64_t(K.Fixed[100 + j]) * S[std::clamp(i + j, 0, N - 1) * C + c];
            T[i * C + c] = uint8_t(sum >> 16);
        }
}

struct TPresets {
    std::mutex Lock;
    std::vector<TFilterPreset> List;
    std::vector<std::string> Names;
    TPresets() {
        const std::pair<const char *, TFilterPreset> builtIn[] = {
            {"None", {{0, 0, 0, 0, 1, 0, 0, 0, 0}, 0}},
            {"Blur", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 9}},
            {"Edges", {{1, 1, 1, 1, -8, 1, 1, 1, 1}, 1}},
            {"Emboss", {{-1, 0, 1, -1, 1, 1, -1, 0, 1}, 1}},
            {"High Pass 1", {{0, -1, 0, -1, 5, -1, 0, -1, 0}, 1}},
            {"High Pass 2", {{-1, -1, -1, -1, 9, -1, -1, -1, -1}, 1}},
            {"High Pass 3", {{1, -2, 1, -2, 5, -2, 1, -2, 1}, 1}},
            {"Low Pass 1", {{1, 1, 1, 1, 1, 1, 1, 1, 1}, 10}},
            {"Low Pass 2", {{1, 2, 1, 2, 4, 2, 1, 2, 1}, 16}},
        };
        for (const auto &[name, preset] : builtIn) {
            List.push_back(preset);
            Names.emplace_back(name);
        }
    }
};

TPresets &Presets() {
    static TPresets p;
    return p;
}

} // namespace

void GaussKernel(TGaussKernel &Kernel, double X) {
    double sum = 0;
    for (int i = -100; i <= 100; ++i) {
        Kernel.Weights[100 + i] = std::exp(-(i / X) * (i / X) / 2);
        sum += Kernel.Weights[100 + i];
    }
    for (int i = 0; i < 201; ++i)
        Kernel.Fixed[i] = int32_t(std::nearbyint(Kernel.Weights[i] * 65536 / sum));
    Kernel.Radius = 100;
    while (Kernel.Radius > 1 && Kernel.Fixed[100 + Kernel.Radius] == 0 && Kernel.Fixed[100 - Kernel.Radius] == 0)
        --Kernel.Radius;
}

void BlurRow24(const TGaussKernel &Kernel, const uint8_t *Source, uint8_t *Target, int N) {
    BlurRow<3>(Kernel, Source, Target, N);
}
void BlurRow8(const TGaussKernel &Kernel, const uint8_t *Source, uint8_t *Target, int N) {
    BlurRow<1>(Kernel, Source, Target, N);
}

void GaussianBlur(TPxBitmap &Bitmap, TObject *Sender, const TPxProgressEvent &Progress, double Radius) {
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (Radius <= 0 || (f != px8g && f != px24RGB))
        return;
    const int w = Bitmap.Width(), h = Bitmap.Height(), c = f == px24RGB ? 3 : 1;
    if (w <= 0 || h <= 0)
        return;
    TGaussKernel k;
    GaussKernel(k, Radius);
    auto blur = c == 3 ? BlurRow24 : BlurRow8;
    const double step = 100.0 / (h + w);
    std::vector<uint8_t> in(size_t(std::max(w, h)) * size_t(c)), out(in.size());
    for (int y = 0; y < h; ++y) {
        auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        blur(k, row, out.data(), w);
        std::memcpy(row, out.data(), size_t(w) * size_t(c));
        Report(Sender, Progress, int(y * step));
    }
    // Columns a strip at a time, so that each row is visited once per strip.
    constexpr int Strip = 64;
    std::vector<uint8_t> cols(size_t(h) * Strip * size_t(c));
    for (int x0 = 0; x0 < w; x0 += Strip) {
        const int n = std::min(Strip, w - x0);
        for (int y = 0; y < h; ++y) {
            const auto *row = static_cast<const uint8_t *>(Bitmap.ScanLine(y));
            for (int i = 0; i < n; ++i)
                std::memcpy(&cols[(size_t(i) * size_t(h) + size_t(y)) * size_t(c)], row + (x0 + i) * c, size_t(c));
        }
        for (int i = 0; i < n; ++i) {
            uint8_t *col = &cols[size_t(i) * size_t(h) * size_t(c)];
            blur(k, col, out.data(), h);
            std::memcpy(col, out.data(), size_t(h) * size_t(c));
        }
        for (int y = 0; y < h; ++y) {
            auto *row = static_cast<uint8_t *>(Bitmap.ScanLine(y));
            for (int i = 0; i < n; ++i)
                std::memcpy(row + (x0 + i) * c, &cols[(size_t(i) * size_t(h) + size_t(y)) * size_t(c)], size_t(c));
        }
        Report(Sender, Progress, int((h + x0 + n - 1) * step));
    }
    Bitmap.UnmapAllRows();
}

void AddSoftShadow(TPxBitmap &Bitmap, int OffsetX, int OffsetY, TObject *Sender, const TPxProgressEvent &Progress,
                   uint32_t Shadow, bool Enlarge, double Radius) {
    if (Bitmap.IsEmpty())
        return;
    Bitmap.AlphaChannel()->SetOpaque(false);
    if (Enlarge) {
        const int grow = std::max(2 * std::max(std::abs(OffsetX), std::abs(OffsetY)) + int(std::trunc(Radius * 5)), 1);
        Bitmap.Resize(Bitmap.Width() + grow, Bitmap.Height() + grow, 0, 0, 1, 1);
    }
    TPxBitmap &alpha = *Bitmap.AlphaChannel();
    TPxBitmap saved;
    saved.Assign(&alpha);
    GaussianBlur(alpha, Sender, Progress, Radius);
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if (OffsetX != 0 || OffsetY != 0)
        alpha.MoveRect(0, 0, w - 1, h - 1, OffsetX, OffsetY, 0);
    const TRGB colour = UnpackRGB(Shadow);
    const TPxPixelFormat f = Bitmap.PixelFormat();
    for (int y = 0; y < h; ++y) {
        const std::vector<uint8_t> keep(static_cast<const uint8_t *>(saved.ScanLine(y)),
                                        static_cast<const uint8_t *>(saved.ScanLine(y)) + w);
        auto *a = static_cast<uint8_t *>(alpha.ScanLine(y));
        auto *p = static_cast<uint8_t *>(Bitmap.ScanLine(y));
        for (int x = 0; x < w; ++x) {
            if (keep[size_t(x)] != 0) {
                a[x] = keep[size_t(x)];
            } else if (a[x] != 0) {
                if (f == px24RGB)
                    reinterpret_cast<TRGB *>(p)[x] = colour;
                else if (f == px1g)
                    SetBit(p, x, false);
            }
        }
    }
    Bitmap.UnmapAllRows();
    alpha.UnmapAllRows();
}

void RoundImageCorners(TPxBitmap &Bitmap, int RadiusX, int RadiusY) {
    const int w = Bitmap.Width(), h = Bitmap.Height();
    if (w == 0 || h == 0 || RadiusX <= 0 || RadiusY <= 0)
        return;
    const int n = RadiusX + RadiusY;
    std::vector<TPoint> points(static_cast<size_t>(n));
    TPxBitmap &alpha = *Bitmap.AlphaChannel();
    auto clear = [&](int k, int j) {
        if (j >= 0 && j < h && k >= 0 && k < w) {
            static_cast<uint8_t *>(alpha.ScanLine(j))[k] = 0;
            static_cast<uint8_t *>(alpha.ScanLine(j))[w - 1 - k] = 0;
        }
    };
    BezierPoints({0, RadiusY}, {0, 0}, {RadiusX, 0}, {RadiusX, 0}, points.data(), n);
    for (const TPoint &p : points)
        for (int j = 0; j <= std::min(p.y, h - 1); ++j)
            for (int k = 0; k <= std::min(p.x, w - 1); ++k)
                clear(k, j);
    BezierPoints({w, h - RadiusY}, {w, h}, {w - RadiusX, h}, {w - RadiusX, h}, points.data(), n);
    for (const TPoint &p : points)
        for (int j = std::max(p.y, 0); j <= h - 1; ++j)
            for (int k = std::max(p.x, 0); k <= w - 1; ++k)
                clear(k, j);
    alpha.UnmapAllRows();
    alpha.UpdateOpaqueFlag();
}

const std::vector<TFilterPreset> &FilterPresets() { return Presets().List; }
const std::vector<std::string> &FilterPresetNames() { return Presets().Names; }

int RegisterFilterPreset(const TFilterPreset &Preset, const std::string &Name) {
    TPresets &p = Presets();
    std::lock_guard<std::mutex> lock(p.Lock);
    p.List.push_back(Preset);
    p.Names.push_back(Name);
    return int(p.List.size()) - 1;
}
