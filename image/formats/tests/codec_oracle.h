// Helpers of the codec tests: a small colourful source picture, loading with our I/O component, and
// the pixels an independent tool reads from the same file.
#pragma once

#include "format_test_support.h"
#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/image_io.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace codec_test {

using namespace fmt_test;

inline const std::string IM = "convert-im6.q16";

// A W x H picture whose channels vary independently, so that row order, mirroring and channel
// order all show.
inline void WriteSourcePPM(const std::string &Path, int W = 23, int H = 13) {
    std::string d = "P6\n" + std::to_string(W) + " " + std::to_string(H) + "\n255\n";
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            d += char(x * 11 % 256);
            d += char(y * 19 % 256);
            d += char(x * y * 7 % 256);
        }
    WriteBytes(Path, {d.begin(), d.end()});
}

inline int Shell(const std::string &Command) { return std::system((Command + " >/dev/null 2>&1").c_str()); }

// Whether the tool cannot be run here: its tests skip.
inline bool ToolMissing() { return Shell(IM + " -version") != 0; }

// The tool's reading of File as 8-bit RGB (Alpha: its alpha plane as grey), turned to the orientation
// the file states (the tool keeps a bottom-up TGA as stored unless asked).
inline Pnm ToolPixels(const std::string &File, bool Alpha = false) {
    return ParsePnm(RunTool(IM + " '" + File + "'" +
                            (Alpha ? " -auto-orient -alpha extract" : " -auto-orient -alpha off") + " -depth 8 " +
                            (Alpha ? "pgm:-" : "ppm:-")));
}

// Our pixels as RGB triples, whatever the pixel format.
inline std::vector<uint8_t> OurRGB(TPxBitmap &B) {
    std::vector<uint8_t> out;
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x) {
            const TRGB c = B.GetPixelRGB(x, y);
            out.insert(out.end(), {c.r, c.g, c.b});
        }
    return out;
}

// Every channel of every pixel within Tolerance of the tool's; reports the first difference.
inline ::testing::AssertionResult SamePixels(TPxBitmap &B, const Pnm &Tool, int Tolerance = 0) {
    if (B.Width() != Tool.Width || B.Height() != Tool.Height)
        return ::testing::AssertionFailure()
               << "size " << B.Width() << "x" << B.Height() << " vs " << Tool.Width << "x" << Tool.Height;
    const std::vector<uint8_t> ours = OurRGB(B);
    for (size_t i = 0; i < ours.size(); ++i) {
        const int theirs = Tool.Channels == 3 ? Tool.Samples[i] : Tool.Samples[i / 3];
        if (std::abs(ours[i] - theirs) > Tolerance)
            return ::testing::AssertionFailure() << "pixel " << i / 3 % B.Width() << "," << i / 3 / B.Width()
                                                 << " channel " << i % 3 << ": " << int(ours[i]) << " vs " << theirs;
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult SameAlpha(TPxBitmap &B, const Pnm &Tool) {
    if (!B.HasAlphaChannel())
        return ::testing::AssertionFailure() << "no alpha channel";
    for (int y = 0; y < B.Height(); ++y)
        for (int x = 0; x < B.Width(); ++x)
            if (B.GetAlpha(x, y) != Tool.Samples[size_t(y) * B.Width() + x])
                return ::testing::AssertionFailure() << "alpha at " << x << "," << y << ": " << int(B.GetAlpha(x, y))
                                                     << " vs " << Tool.Samples[size_t(y) * B.Width() + x];
    return ::testing::AssertionSuccess();
}

// Loads a file through the component's road for Code; the component keeps the result.
inline void LoadAs(TPxImageIO &IO, const std::string &File, int Code) { IO.LoadFromFileOfType(File, Code); }

} // namespace codec_test
