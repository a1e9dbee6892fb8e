// A noisy gradient that stands in for a photograph in the image benchmarks: smooth enough to
// compress like one, noisy enough that no coder gets it for free. The same seed gives the same
// picture in every benchmark.
#pragma once

#include "image/core/bitmap/px_bitmap.h"

#include <cstdint>

inline void Photo(TPxBitmap &b, int W, int H) {
    b.Allocate(W, H, px24RGB);
    uint32_t seed = 1;
    for (int y = 0; y < H; ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        for (int x = 0; x < W; ++x) {
            seed = seed * 1103515245 + 12345;
            const int noise = int(seed >> 28) - 8;
            row[3 * x] = uint8_t((x * 255 / W + noise) & 255);
            row[3 * x + 1] = uint8_t((y * 255 / H + noise) & 255);
            row[3 * x + 2] = uint8_t(((x + y) / 16 * 40 + noise) & 255);
        }
    }
}
