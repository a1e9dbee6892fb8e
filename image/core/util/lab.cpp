#include "image/core/util/lab.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double Xn = 0.95047, Yn = 1.0, Zn = 1.08883;
constexpr double Epsilon = 216.0 / 24389, Kappa = 24389.0 / 27;

double Linear(uint8_t v) {
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
uint8_t Companded(double c) {
    c = std::clamp(c, 0.0, 1.0);
    const double v = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return uint8_t(std::nearbyint(v * 255));
}
double F(double t) { return t > Epsilon ? std::cbrt(t) : (Kappa * t + 16) / 116; }
double FInverse(double f) {
    const double t = f * f * f;
    return t > Epsilon ? t : (116 * f - 16) / Kappa;
}
int8_t SignedByte(double v) { return int8_t(std::clamp(std::nearbyint(v), -128.0, 127.0)); }

} // namespace

TLabValues RGBToLabValues(TRGB Colour) {
    const double r = Linear(Colour.r), g = Linear(Colour.g), b = Linear(Colour.b);
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = F(x / Xn), fy = F(y / Yn), fz = F(z / Zn);
    return {116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz)};
}

TRGB LabValuesToRGB(const TLabValues &Lab) {
    const double fy = (Lab.L + 16) / 116, fx = fy + Lab.A / 500, fz = fy - Lab.B / 200;
    const double y = Lab.L > Kappa * Epsilon ? fy * fy * fy : Lab.L / Kappa;
    const double x = FInverse(fx) * Xn, z = FInverse(fz) * Zn;
    const double r = 3.2404542 * x - 1.5371385 * y - 0.4985314 * z;
    const double g = -0.9692660 * x + 1.8760108 * y + 0.0415560 * z;
    const double b = 0.0556434 * x - 0.2040259 * y + 1.0572252 * z;
    return MakeRGB(Companded(r), Companded(g), Companded(b));
}

void RGBToCIELab(TRGB Colour, uint8_t Lab[3]) {
    const TLabValues v = RGBToLabValues(Colour);
    Lab[0] = uint8_t(std::clamp(std::nearbyint(v.L * 255 / 100), 0.0, 255.0));
    Lab[1] = uint8_t(SignedByte(v.A));
    Lab[2] = uint8_t(SignedByte(v.B));
}

TRGB CIELabToRGB(const uint8_t Lab[3]) {
    return LabValuesToRGB({Lab[0] * 100.0 / 255, double(int8_t(Lab[1])), double(int8_t(Lab[2]))});
}
