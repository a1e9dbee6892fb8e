// Small pixel and colour routines shared by the whole image library: clamping and rounding, RGB
// triples and class-library colours, grey values, HSL and YCbCr, MSB-first bit rows.
#pragma once

#include "platform/graphics/colors.h"

#include <cstdint>

class TPxBitmap;

// A pixel of a 24-bit row and a palette entry: blue, green, red in memory order.
struct TRGB {
    uint8_t b = 0, g = 0, r = 0;
    friend bool operator==(const TRGB &, const TRGB &) = default;
};
static_assert(sizeof(TRGB) == 3);

// Packed form: red << 16 | green << 8 | blue (the triple's three bytes as a little-endian integer).
inline uint32_t PackRGB(TRGB c) { return (uint32_t(c.r) << 16) | (uint32_t(c.g) << 8) | c.b; }
inline TRGB UnpackRGB(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16)}; }

// Grey weights in hundredths; grey = (R x 21 + G x 71 + B x 8) div 100.
extern int GreyWeightRed, GreyWeightGreen, GreyWeightBlue;

int PxCeil(long double X);
int PxFloor(long double X);
inline int PxMin(int A, int B) { return A < B ? A : B; }
inline int PxMax(int A, int B) { return A > B ? A : B; }
inline double PxMinFloat(double A, double B) { return B >= A ? A : B; }
inline double PxMaxFloat(double A, double B) { return B > A ? B : A; }
// Low wins when low >= value.
inline int PxClamp(int Value, int Low, int High) { return Low >= Value ? Low : (Value < High ? Value : High); }
inline uint8_t ClampByte(int V) { return V < 0 ? 0 : (V > 255 ? 255 : uint8_t(V)); }
void SwapInt(int &A, int &B);
void SwapByte(uint8_t &A, uint8_t &B);
void OrderRect(int &X1, int &Y1, int &X2, int &Y2);

inline TRGB MakeRGB(uint8_t R, uint8_t G, uint8_t B) { return {B, G, R}; }
inline bool SameRGB(uint32_t A, uint32_t B) { return (A & 0xFFFFFF) == (B & 0xFFFFFF); }
int RGBToGray(uint32_t Packed);
inline int GrayOf(TRGB c) { return (c.r * GreyWeightRed + c.g * GreyWeightGreen + c.b * GreyWeightBlue) / 100; }
TColor RGBToTColor(uint32_t Packed);
TRGB TColorToRGB(TColor Color);

void RGBToHSL(TRGB C, double &Hue, double &Saturation, double &Lightness);
double HueToChannel(double H, double M2, double M1);
TRGB HSLToRGB(double Hue, double Saturation, double Lightness);
TRGB YCbCrToRGB(int Y, int Cb, int Cr);

// Bit Index of an MSB-first bit row.
inline bool GetBit(const uint8_t *Buffer, int64_t Index) { return (Buffer[Index >> 3] & (0x80 >> (Index & 7))) != 0; }
inline void SetBit(uint8_t *Buffer, int64_t Index, bool Value) {
    if (Value)
        Buffer[Index >> 3] |= uint8_t(0x80 >> (Index & 7));
    else
        Buffer[Index >> 3] &= uint8_t(~(0x80 >> (Index & 7)));
}
// Copies BitCount bits from SourceBitOffset to DestBitOffset (both MSB first), reading at most
// SourceBytes bytes from the byte of the first source bit; destination bits outside the run stay.
void CopyBitRange(uint8_t *Dest, const uint8_t *Source, int64_t DestBitOffset, int64_t SourceBytes, int64_t BitCount,
                  int64_t SourceBitOffset);
void SwapRBTriples(uint8_t *Buffer, int Count);
inline void SwapRBRow(uint8_t *Buffer, int Count) { SwapRBTriples(Buffer, Count); }
void CopyRGBSwapped(uint8_t *Dest, const uint8_t *Source, int Count);
