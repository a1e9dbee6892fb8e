#include "image/core/util/pixel_helpers.h"
#include "image/core/util/row_clones.h"

#include <cmath>
#include <cstring>
#include <vector>

int GreyWeightRed = 21, GreyWeightGreen = 71, GreyWeightBlue = 8;

int PxCeil(long double X) {
    const long double t = std::trunc(X);
    return int(t) + (X - t > 0 ? 1 : 0);
}

int PxFloor(long double X) {
    const long double t = std::trunc(X);
    return int(t) - (X - t < 0 ? 1 : 0);
}

void SwapInt(int &A, int &B) { std::swap(A, B); }
void SwapByte(uint8_t &A, uint8_t &B) { std::swap(A, B); }

void OrderRect(int &X1, int &Y1, int &X2, int &Y2) {
    if (X2 < X1)
        std::swap(X1, X2);
    if (Y2 < Y1)
        std::swap(Y1, Y2);
}

int RGBToGray(uint32_t Packed) { return GrayOf(UnpackRGB(Packed)); }

TColor RGBToTColor(uint32_t Packed) {
    return TColor(((Packed & 0xFF) << 16) | (Packed & 0xFF00) | ((Packed >> 16) & 0xFF));
}

TRGB TColorToRGB(TColor Color) {
    const uint32_t v = uint32_t(ColorToRGB(Color));
    return MakeRGB(uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
}

void RGBToHSL(TRGB C, double &Hue, double &Saturation, double &Lightness) {
    const double r = C.r / 255.0, g = C.g / 255.0, b = C.b / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    Lightness = (mx + mn) / 2;
    if (mx == mn) {
        Saturation = 0;
        Hue = 0;
        return;
    }
    const double d = mx - mn;
    Saturation = Lightness < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
    if (mx == r)
        Hue = (g - b) / d;
    else if (mx == g)
        Hue = (b - r) / d + 2;
    else
        Hue = (r - g) / d + 4;
    Hue /= 6;
    if (Hue < 0)
        Hue += 1;
}

static double WrapOnce(double h) {
    if (h < 0)
        return h + 1;
    if (h > 1)
        return h - 1;
    return h;
}

double HueToChannel(double H, double M2, double M1) {
    H = WrapOnce(H);
    if (6 * H < 1)
        return M1 + (M2 - M1) * H * 6;
    if (2 * H < 1)
        return M2;
    if (3 * H < 2)
        return M1 + (M2 - M1) * (2.0 / 3 - H) * 6;
    return M1;
}

static uint8_t ChannelByte(double v) { return ClampByte(int(std::nearbyint(v * 255))); }

TRGB HSLToRGB(double Hue, double Saturation, double Lightness) {
    Hue = WrapOnce(Hue);
    Saturation = std::clamp(Saturation, 0.0, 1.0);
    Lightness = std::clamp(Lightness, 0.0, 1.0);
    if (Saturation == 0) {
        const uint8_t l = ChannelByte(Lightness);
        return MakeRGB(l, l, l);
    }
    const double m2 = Lightness > 0.5 ? Lightness + Saturation - Lightness * Saturation : Lightness * (1 + Saturation);
    const double m1 = 2 * Lightness - m2;
    return MakeRGB(ChannelByte(HueToChannel(Hue + 1.0 / 3, m2, m1)), ChannelByte(HueToChannel(Hue, m2, m1)),
                   ChannelByte(HueToChannel(Hue - 1.0 / 3, m2, m1)));
}

TRGB YCbCrToRGB(int Y, int Cb, int Cr) {
    const long double y = (Y - 16) * 1.164L;
    auto byte = [](long double v) { return ClampByte(int(std::nearbyint(double(v)))); };
    return MakeRGB(byte(y + (Cr - 128) * 1.596L), byte(y - (Cr - 128) * 0.813L - (Cb - 128) * 0.391L),
                   byte(y + (Cb - 128) * 2.018L));
}

void CopyBitRange(uint8_t *Dest, const uint8_t *Source, int64_t DestBitOffset, int64_t SourceBytes, int64_t BitCount,
                  int64_t SourceBitOffset) {
    if (BitCount < 1 || DestBitOffset < 0 || SourceBitOffset < 0)
        return;
    // Bit by bit over whole bytes where possible: the source is read only within SourceBytes of
    // its first byte, bits past that read as 0.
    const uint8_t *src = Source + (SourceBitOffset >> 3);
    int64_t sbit = SourceBitOffset & 7;
    uint8_t *dst = Dest + (DestBitOffset >> 3);
    int64_t dbit = DestBitOffset & 7;
    const int64_t srcBits = SourceBytes * 8;
    auto srcBitAt = [&](int64_t i) -> unsigned {
        if (i >= srcBits)
            return 0;
        return (src[i >> 3] >> (7 - (i & 7))) & 1;
    };
    int64_t done = 0;
    // Aligned fast path: whole destination bytes from a byte-wide window of the source.
    while (done < BitCount) {
        if (dbit == 0 && BitCount - done >= 8) {
            const int64_t si = sbit + done;
            unsigned v;
            if ((si & 7) == 0 && si + 8 <= srcBits)
                v = src[si >> 3];
            else {
                v = 0;
                for (int k = 0; k < 8; ++k)
                    v = (v << 1) | srcBitAt(si + k);
            }
            *dst++ = uint8_t(v);
            done += 8;
            continue;
        }
        const unsigned bit = srcBitAt(sbit + done);
        const uint8_t m = uint8_t(0x80 >> dbit);
        *dst = bit ? uint8_t(*dst | m) : uint8_t(*dst & ~m);
        ++done;
        if (++dbit == 8) {
            dbit = 0;
            ++dst;
        }
    }
}


void SwapRBTriples(uint8_t *Buffer, int Count) {
    for (int i = 0; i < Count; ++i, Buffer += 3)
        std::swap(Buffer[0], Buffer[2]);
}

namespace {
// One pass, which the compiler turns into byte shuffles.
PX_ROW_CLONES void CopyRGBSwappedApart(uint8_t *__restrict Dest, const uint8_t *__restrict Source, int Count) {
    for (int i = 0; i < Count; ++i) {
        Dest[3 * i] = Source[3 * i + 2];
        Dest[3 * i + 1] = Source[3 * i + 1];
        Dest[3 * i + 2] = Source[3 * i];
    }
}
} // namespace

void CopyRGBSwapped(uint8_t *Dest, const uint8_t *Source, int Count) {
    if (Count <= 0)
        return;
    const size_t bytes = size_t(Count) * 3;
    if (Dest < Source + bytes && Source < Dest + bytes) { // a row converted where it lies
        std::memmove(Dest, Source, bytes);
        SwapRBTriples(Dest, Count);
        return;
    }
    CopyRGBSwappedApart(Dest, Source, Count);
}
