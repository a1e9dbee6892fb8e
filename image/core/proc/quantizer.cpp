#include "image/core/proc/quantizer.h"

#include "image/core/bitmap/px_bitmap.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace {

struct TBox {
    double Score = 0;
    double Mean[3] = {};
    int64_t Count = 0;
    int64_t Hist[3][32] = {};
    int Lower[3] = {0, 0, 0};
    int Upper[3] = {32, 32, 32};
};

inline int Cell(int r5, int g5, int b5) { return (r5 << 10) | (g5 << 5) | b5; }

} // namespace

struct TPxQuantizer::TBoxes {
    std::vector<int64_t> Histogram = std::vector<int64_t>(32768);
    std::vector<uint8_t> Table = std::vector<uint8_t>(32768);
    std::vector<TBox> Boxes;
    int64_t Pixels = 0;

    void Stats(TBox &b) const {
        b.Score = 0;
        if (b.Count == 0)
            return;
        for (int c = 0; c < 3; ++c) {
            double sum = 0, sq = 0;
            for (int j = b.Lower[c]; j < b.Upper[c]; ++j) {
                sum += double(j) * b.Hist[c][j];
                sq += double(j) * j * b.Hist[c][j];
            }
            b.Mean[c] = sum / b.Count;
            b.Score += sq - b.Mean[c] * b.Mean[c] * b.Count;
        }
        b.Score /= double(Pixels);
    }

    // Channel histograms and bounds of a box from the 3-D histogram.
    void Recount(TBox &b) const {
        std::memset(b.Hist, 0, sizeof b.Hist);
        b.Count = 0;
        for (int r = b.Lower[0]; r < b.Upper[0]; ++r)
            for (int g = b.Lower[1]; g < b.Upper[1]; ++g)
                for (int bl = b.Lower[2]; bl < b.Upper[2]; ++bl) {
                    const int64_t n = Histogram[size_t(Cell(r, g, bl))];
                    if (n == 0)
                        continue;
                    b.Hist[0][r] += n;
                    b.Hist[1][g] += n;
                    b.Hist[2][bl] += n;
                    b.Count += n;
                }
        for (int c = 0; c < 3; ++c) {
            int lo = b.Lower[c], hi = b.Upper[c];
            while (lo < hi && b.Hist[c][lo] == 0)
                ++lo;
            while (hi > lo && b.Hist[c][hi - 1] == 0)
                --hi;
            if (lo < hi) {
                b.Lower[c] = lo;
                b.Upper[c] = hi;
            }
        }
        Stats(b);
    }

    bool Split(const TBox &b, int c, TBox &first, TBox &second) const {
        if (b.Upper[c] - b.Lower[c] <= 1)
            return false;
        const int from = int(std::nearbyint((b.Lower[c] + b.Mean[c]) * 0.5));
        const int to = int(std::nearbyint((b.Upper[c] + b.Mean[c]) * 0.5));
        int64_t cum = 0;
        for (int j = b.Lower[c]; j < from; ++j)
            cum += b.Hist[c][j];
        double s = 0, best = -1;
        int at = -1;
        for (int e = from; e <= to && e < 32; ++e) {
            cum += b.Hist[c][e];
            s += double(b.Hist[c][e]) * e / double(b.Count);
            if (cum >= b.Count)
                break;
            const double value = double(cum) / double(b.Count - cum) * (b.Mean[c] - s) * (b.Mean[c] - s);
            if (value > best) {
                best = value;
                at = e;
            }
        }
        if (at < 0)
            return false;
        first = b;
        second = b;
        first.Upper[c] = at + 1;
        second.Lower[c] = at + 1;
        Recount(first);
        Recount(second);
        return first.Count > 0 && second.Count > 0;
    }

    // Splits box i along its best channel; false (score 0) when it cannot be split.
    bool SplitBest(size_t i) {
        constexpr double Failed = 17523.6;
        TBox &b = Boxes[i];
        if (b.Score == 0 || b.Count == 0) {
            b.Score = 0;
            return false;
        }
        double best = Failed;
        TBox bf, bs;
        bool found = false;
        for (int c = 0; c < 3; ++c) {
            TBox f, s;
            const double score = Split(b, c, f, s) ? f.Score + s.Score : Failed;
            if (score < best) {
                best = score;
                bf = f;
                bs = s;
                found = true;
            }
        }
        if (!found) {
            b.Score = 0;
            return false;
        }
        Boxes[i] = bf;
        Boxes.push_back(bs);
        return true;
    }
};

// The self-organising network: neurons of blue, green, red (16 x the byte value) and palette index,
// trained on a prime-stepped sample of the pixels.
struct TPxQuantizer::TNetwork {
    struct TNeuron {
        int B, G, R, Index;
    };
    std::vector<TNeuron> Neurons;
    std::vector<int> Bias, Freq, RadPower;
    int GreenIndex[256] = {};

    int Contest(int b, int g, int r) {
        int bestD = INT32_MAX, bestBiasD = INT32_MAX, bestPos = 0, bestBiasPos = 0;
        for (size_t i = 0; i < Neurons.size(); ++i) {
            const TNeuron &n = Neurons[i];
            const int dist = std::abs(n.B - b) + std::abs(n.G - g) + std::abs(n.R - r);
            if (dist < bestD) {
                bestD = dist;
                bestPos = int(i);
            }
            const int biased = dist - (Bias[i] >> 12); // arithmetic shift: rounds towards minus infinity
            if (biased < bestBiasD) {
                bestBiasD = biased;
                bestBiasPos = int(i);
            }
            const int beta = Freq[i] >> 10;
            Freq[i] -= beta;
            Bias[i] += beta << 10;
        }
        Freq[size_t(bestPos)] += 64;
        Bias[size_t(bestPos)] -= 65536;
        return bestBiasPos;
    }

    static void Move(TNeuron &n, int b, int g, int r, int64_t factor, int64_t scale) {
        n.B -= int((n.B - b) * factor / scale);
        n.G -= int((n.G - g) * factor / scale);
        n.R -= int((n.R - r) * factor / scale);
    }

    void SetRadPower(int rad, int alpha) {
        for (int k = 0; k < rad; ++k)
            RadPower[size_t(k)] = alpha * (((rad * rad - k * k) * 256) / (rad * rad));
    }

    void Learn(TPxBitmap &Bitmap) {
        const int64_t w = Bitmap.Width(), h = Bitmap.Height(), pixels = w * h, bytes = pixels * 3;
        const int factor = NetSamplingFactor(pixels);
        const int n = int(Neurons.size());
        const int alphaDec = 30 + (factor - 1) / 3;
        const int64_t samples = bytes / (3 * int64_t(factor));
        const int64_t delta = std::max<int64_t>(samples / 100, 1);
        int alpha = 1024, radius = (n / 8) * 64;
        auto radOf = [](int radius) { return radius >= 128 ? radius >> 6 : 0; };
        int rad = radOf(radius);
        SetRadPower(rad, alpha);
        int64_t step = 503;
        for (int prime : {499, 491, 487})
            if (bytes % prime != 0) {
                step = prime;
                break;
            }
        TPxRowAccessScope access(Bitmap, pxaRead);
        int64_t p = 0;
        for (int64_t i = 0; i < samples;) {
            const auto *row = static_cast<const TRGB *>(Bitmap.ScanLine(int(p / w)));
            const TRGB c = row[p % w];
            const int b = c.b << 4, g = c.g << 4, r = c.r << 4;
            const int j = Contest(b, g, r);
            Move(Neurons[size_t(j)], b, g, r, alpha, 1024);
            for (int k = 1, up = j + 1, down = j - 1; k < rad && (up < n || down >= 0); ++k, ++up, --down) {
                if (up < n)
                    Move(Neurons[size_t(up)], b, g, r, RadPower[size_t(k)], 262144);
                if (down >= 0)
                    Move(Neurons[size_t(down)], b, g, r, RadPower[size_t(k)], 262144);
            }
            p += step;
            if (p >= pixels)
                p -= pixels;
            if (++i % delta == 0) {
                alpha -= alpha / alphaDec;
                radius -= radius / 30;
                rad = radOf(radius);
                SetRadPower(rad, alpha);
            }
        }
    }

    void BuildIndex() {
        const int n = int(Neurons.size());
        std::vector<TNeuron> sorted = Neurons;
        int previous = 0, start = 0;
        for (int i = 0; i < n; ++i) {
            int smallest = i;
            for (int j = i + 1; j < n; ++j)
                if (sorted[size_t(j)].G < sorted[size_t(smallest)].G)
                    smallest = j;
            std::swap(sorted[size_t(i)], sorted[size_t(smallest)]);
            const int g = sorted[size_t(i)].G;
            if (g != previous) {
                GreenIndex[previous] = (start + i) / 2;
                for (int v = previous + 1; v < g; ++v)
                    GreenIndex[v] = i;
                previous = g;
                start = i;
            }
        }
        GreenIndex[previous] = (start + n - 1) / 2;
        for (int v = previous + 1; v < 256; ++v)
            GreenIndex[v] = n - 1;
        Neurons = std::move(sorted);
    }

    int Lookup(int r, int g, int b) const {
        const int n = int(Neurons.size());
        int best = 1000, bestIndex = 0;
        int i = GreenIndex[g], j = i - 1;
        // Sum of absolute differences, green first, abandoned once it reaches the best.
        auto visit = [&](const TNeuron &p) {
            int dist = std::abs(p.G - g);
            if (dist >= best)
                return;
            dist += std::abs(p.B - b);
            if (dist >= best)
                return;
            dist += std::abs(p.R - r);
            if (dist < best) {
                best = dist;
                bestIndex = p.Index;
            }
        };
        while (i < n || j >= 0) {
            if (i < n) {
                const TNeuron &p = Neurons[size_t(i)];
                if (p.G - g >= best)
                    i = n;
                else {
                    ++i;
                    visit(p);
                }
            }
            if (j >= 0) {
                const TNeuron &p = Neurons[size_t(j)];
                if (g - p.G >= best)
                    j = -1;
                else {
                    --j;
                    visit(p);
                }
            }
        }
        return bestIndex;
    }
};

int NetSamplingFactor(int64_t Pixels) {
    if (Pixels < 2000)
        return 1;
    const double f = std::nearbyint(double(Pixels * 13 - 26000) / 148000 + 2);
    return int(std::clamp(f, 1.0, 30.0));
}

std::vector<uint32_t> ExactPalette(TPxBitmap &Bitmap, int N, TRGB *Palette) {
    std::vector<uint32_t> list;
    if (Bitmap.PixelFormat() != px24RGB)
        return list;
    std::unordered_map<uint32_t, int> seen;
    TPxRowAccessScope access(Bitmap, pxaRead);
    for (int y = 0; y < Bitmap.Height(); ++y) {
        const auto *row = static_cast<const TRGB *>(Bitmap.ScanLine(y));
        for (int x = 0; x < Bitmap.Width(); ++x) {
            const uint32_t c = PackRGB(row[x]);
            if (seen.emplace(c, int(list.size())).second) {
                if (int(list.size()) >= N)
                    return {};
                list.push_back(c);
            }
        }
    }
    for (size_t i = 0; i < list.size(); ++i)
        Palette[i] = UnpackRGB(list[i]);
    return list;
}

TPxQuantizer::TPxQuantizer(TPxBitmap &Bitmap, TRGB *Palette, int N) : FBitmap(Bitmap), FCount(N) {
    FGrey = Bitmap.AllGray();
    const TPxPixelFormat f = Bitmap.PixelFormat();
    if (f == px24RGB && !FGrey) {
        FExact = ExactPalette(Bitmap, N, Palette);
        if (!FExact.empty()) {
            for (size_t i = 0; i < FExact.size(); ++i)
                FExactIndex.emplace(FExact[i], int(i));
            return;
        }
        if (N >= 128) {
            auto net = std::make_unique<TNetwork>();
            const int n = std::min(N, 256);
            net->Neurons.resize(size_t(n));
            net->Bias.assign(size_t(n), 0);
            net->Freq.assign(size_t(n), 65536 / n);
            net->RadPower.assign(size_t(n / 8 + 1), 0);
            for (int i = 0; i < n; ++i) {
                const int v = i * 4096 / n;
                net->Neurons[size_t(i)] = {v, v, v, i};
            }
            net->Learn(Bitmap);
            for (int i = 0; i < n; ++i) {
                auto &nn = net->Neurons[size_t(i)];
                nn.B = std::clamp(nn.B / 16, 0, 255);
                nn.G = std::clamp(nn.G / 16, 0, 255);
                nn.R = std::clamp(nn.R / 16, 0, 255);
                Palette[i] = MakeRGB(uint8_t(nn.R), uint8_t(nn.G), uint8_t(nn.B));
            }
            net->BuildIndex();
            FNetwork = std::move(net);
            return;
        }
        auto q = std::make_unique<TBoxes>();
        TBox first;
        {
            TPxRowAccessScope access(Bitmap, pxaRead);
            for (int y = 0; y < Bitmap.Height(); ++y) {
                const auto *row = static_cast<const TRGB *>(Bitmap.ScanLine(y));
                for (int x = 0; x < Bitmap.Width(); ++x) {
                    const int r5 = row[x].r >> 3, g5 = row[x].g >> 3, b5 = row[x].b >> 3;
                    ++q->Histogram[size_t(Cell(r5, g5, b5))];
                    ++first.Hist[0][r5];
                    ++first.Hist[1][g5];
                    ++first.Hist[2][b5];
                    ++first.Count;
                }
            }
        }
        q->Pixels = std::max<int64_t>(first.Count, 1);
        q->Stats(first);
        q->Boxes.push_back(first);
        while (int(q->Boxes.size()) < std::min(N, 256)) {
            size_t best = 0;
            for (size_t i = 1; i < q->Boxes.size(); ++i)
                if (q->Boxes[i].Score > q->Boxes[best].Score)
                    best = i;
            if (q->Boxes[best].Score <= 0)
                break;
            q->SplitBest(best);
        }
        for (size_t i = 0; i < q->Boxes.size(); ++i) {
            const TBox &b = q->Boxes[i];
            auto ch = [&](int c) { return uint8_t(std::min(255, int(std::nearbyint(b.Mean[c])) << 3)); };
            Palette[i] = MakeRGB(ch(0), ch(1), ch(2));
            for (int r = b.Lower[0]; r < b.Upper[0]; ++r)
                for (int g = b.Lower[1]; g < b.Upper[1]; ++g)
                    for (int bl = b.Lower[2]; bl < b.Upper[2]; ++bl)
                        q->Table[size_t(Cell(r, g, bl))] = uint8_t(i);
        }
        FBoxes = std::move(q);
    } else if (f == px8p) {
        for (int i = 0; i < N && i < Bitmap.PaletteCount(); ++i)
            Palette[i] = Bitmap.Palette()[i];
    } else if (FGrey) {
        for (int i = 0; i < N; ++i) {
            const auto v = uint8_t(int(256.0 / N * i));
            Palette[i] = MakeRGB(v, v, v);
        }
    }
}

TPxQuantizer::~TPxQuantizer() = default;

int TPxQuantizer::RGBToIndex(uint32_t Colour) const {
    if (!FExact.empty()) {
        const auto it = FExactIndex.find(Colour & 0xFFFFFF);
        return it == FExactIndex.end() ? -1 : it->second;
    }
    const TRGB c = UnpackRGB(Colour);
    if (FGrey)
        return c.r * FCount / 256;
    if (FNetwork)
        return FNetwork->Lookup(c.r, c.g, c.b);
    if (FBoxes)
        return FBoxes->Table[size_t(Cell(c.r >> 3, c.g >> 3, c.b >> 3))];
    if (FBitmap.PixelFormat() == px8p) {
        for (int i = 0; i < FBitmap.PaletteCount(); ++i)
            if (FBitmap.Palette()[i] == c)
                return i;
        return FBitmap.PaletteCount();
    }
    return 0;
}
