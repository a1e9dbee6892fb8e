// L*a*b*: values against ImageMagick 6 (-colorspace Lab, its cielab() text, D65) within 0.03, the
// packed bytes, and the way back.
#include "image/core/util/lab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

TEST(PxLab, ValuesMatchImageMagick) {
    struct Case {
        TRGB Colour;
        double L, A, B;
    } cases[] = {
        {MakeRGB(255, 255, 255), 100, 0, 0},
        {MakeRGB(0, 0, 0), 0, 0, 0},
        {MakeRGB(1, 1, 1), 0.274662, 0, 0},
        {MakeRGB(255, 0, 0), 53.2403, 80.0953, 67.2004},
        {MakeRGB(0, 255, 0), 87.7348, -86.1809, 83.177},
        {MakeRGB(0, 0, 255), 32.2972, 79.1887, -107.866},
        {MakeRGB(128, 64, 200), 41.886, 53.5233, -60.3638},
        {MakeRGB(10, 20, 30), 5.94797, -0.667315, -8.13813},
        {MakeRGB(200, 150, 100), 65.7603, 12.7607, 33.5584},
        {MakeRGB(255, 255, 0), 97.1389, -21.5506, 94.4767},
        {MakeRGB(90, 200, 120), 72.784, -48.9708, 30.7179},
    };
    for (const Case &c : cases) {
        const TLabValues v = RGBToLabValues(c.Colour);
        EXPECT_NEAR(c.L, v.L, 0.03) << int(c.Colour.r) << ',' << int(c.Colour.g) << ',' << int(c.Colour.b);
        EXPECT_NEAR(c.A, v.A, 0.03) << int(c.Colour.r) << ',' << int(c.Colour.g) << ',' << int(c.Colour.b);
        EXPECT_NEAR(c.B, v.B, 0.03) << int(c.Colour.r) << ',' << int(c.Colour.g) << ',' << int(c.Colour.b);
    }
}

TEST(PxLab, PackedBytesAndTheWayBack) {
    uint8_t lab[3];
    RGBToCIELab(MakeRGB(255, 0, 0), lab); // 53.24 -> 136, a 80, b 67
    EXPECT_EQ(136, lab[0]);
    EXPECT_EQ(80, int8_t(lab[1]));
    EXPECT_EQ(67, int8_t(lab[2]));
    RGBToCIELab(MakeRGB(0, 0, 255), lab); // b -107.9 -> -108
    EXPECT_EQ(-108, int8_t(lab[2]));
    RGBToCIELab(MakeRGB(0, 255, 0), lab); // a -86.2 -> -86
    EXPECT_EQ(-86, int8_t(lab[1]));
    // Exact values come back exactly. Through the bytes, one step of a* or b* moves a colour near the
    // edge of the gamut by many levels where the transfer curve is steep near 0: over a grid the
    // mean difference is 0.65 levels per channel and the largest 17 (bounds 1.0 and 20).
    double sum = 0;
    int n = 0, largest = 0;
    for (int r = 0; r < 256; r += 17)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 17) {
                const TRGB c = MakeRGB(uint8_t(r), uint8_t(g), uint8_t(b));
                EXPECT_TRUE(LabValuesToRGB(RGBToLabValues(c)) == c) << r << ' ' << g << ' ' << b;
                RGBToCIELab(c, lab);
                const TRGB back = CIELabToRGB(lab);
                for (int d : {back.r - r, back.g - g, back.b - b}) {
                    sum += std::abs(d);
                    largest = std::max(largest, std::abs(d));
                    ++n;
                }
            }
    EXPECT_LT(sum / n, 1.0);
    EXPECT_LE(largest, 20);
    // A grey stays grey.
    RGBToCIELab(MakeRGB(119, 119, 119), lab);
    EXPECT_EQ(0, lab[1]);
    EXPECT_EQ(0, lab[2]);
    EXPECT_TRUE(CIELabToRGB(lab) == MakeRGB(119, 119, 119));
}
