// The colour ramp gradients are made of: the colours move in 16.16 fixed point per channel, and
// consecutive steps merge into bands of at least a minimum length (longer while the colour stays).
// Shared by the painter and its tests.
#pragma once

#include "platform/graphics/colors.h"

#include <algorithm>
#include <cstdint>

namespace controls::gradient_ramp {

enum class TRampKind { Linear, Box };

inline int MinimumBand(uint8_t factor, TRampKind kind) {
    if (factor <= 8)
        return std::max<int>(1, factor);
    return (kind == TRampKind::Box ? 256 : 255) / factor + 1;
}

// One colour ramp over a number of steps, in 16.16 fixed point per channel.
class TRamp {
  public:
    TRamp(TColorRef from, TColorRef to, int steps) {
        const int n = std::max(1, steps);
        const int start[3] = {GetRValue(from), GetGValue(from), GetBValue(from)};
        const int target[3] = {GetRValue(to), GetGValue(to), GetBValue(to)};
        for (int i = 0; i < 3; ++i) {
            FValue[i] = start[i] << 16;
            FDelta[i] = ((target[i] << 16) - (start[i] << 16)) / n;
        }
    }
    TColor Color() const {
        return TColor(RGB(uint8_t(FValue[0] >> 16), uint8_t(FValue[1] >> 16), uint8_t(FValue[2] >> 16)));
    }
    void Step() {
        for (int i = 0; i < 3; ++i)
            FValue[i] += FDelta[i];
    }

  private:
    int FValue[3];
    int FDelta[3];
};

// Walks Steps steps of a ramp and calls Fill(firstStep, endStep, colour) once per band.
template <class FillBand> void ForEachBand(TRamp ramp, int steps, int minimum, FillBand &&fill) {
    int k = 0;
    while (k < steps) {
        const int first = k;
        const TColor colour = ramp.Color();
        do {
            ramp.Step();
            ++k;
        } while (k < steps && (k - first < minimum || ramp.Color() == colour));
        fill(first, k, colour);
    }
}

} // namespace controls::gradient_ramp
