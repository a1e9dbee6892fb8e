// Helpers of the format tests: files as bytes, a scratch folder, running an independent tool and
// reading the PNM pictures such tools write.
#pragma once

#include "image/core/view_services.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fmt_test {

inline std::string Fixture(const std::string &Name) { return std::string(TEST_DATA_DIR) + "/" + Name; }

inline std::vector<uint8_t> ReadBytes(const std::string &Path) {
    std::ifstream f(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string &Path, const std::vector<uint8_t> &Bytes) {
    std::ofstream f(Path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
}

using ScratchDir = testsupport::TScratchFolder;

// Standard output of a command (no shell metacharacters come from outside: the tests build it).
inline std::vector<uint8_t> RunTool(const std::string &Command, int *ExitCode = nullptr) {
    std::vector<uint8_t> out;
    FILE *p = ::popen((Command + " 2>/dev/null").c_str(), "r");
    if (!p)
        return out;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        out.insert(out.end(), buf, buf + n);
    const int rc = ::pclose(p);
    if (ExitCode)
        *ExitCode = rc;
    return out;
}

// A PNM picture (P4, P5, P6): 1 sample per pixel for grey, 3 for colour, each with Maxval as written
// (a tool may lower it to the significant bits a file declares).
struct Pnm {
    int Width = 0, Height = 0, Channels = 0, Maxval = 255;
    std::vector<uint16_t> Samples;
};

// Whether an 8-bit sample equals the tool's sample at the tool's precision: a 16-bit one keeps its high
// byte, a 3-bit one is compared with the top 3 bits.
inline bool SameSample(uint8_t Ours, uint16_t Theirs, int Maxval) {
    int bits = 0;
    while ((1 << bits) <= Maxval)
        ++bits;
    return bits <= 8 ? (Ours >> (8 - bits)) == Theirs : Ours == (Theirs >> (bits - 8));
}

inline Pnm ParsePnm(const std::vector<uint8_t> &b) {
    Pnm p;
    size_t i = 0;
    auto token = [&]() {
        while (i < b.size() && (std::isspace(b[i]) || b[i] == '#')) {
            if (b[i] == '#')
                while (i < b.size() && b[i] != '\n')
                    ++i;
            else
                ++i;
        }
        std::string t;
        while (i < b.size() && !std::isspace(b[i]))
            t += char(b[i++]);
        return t;
    };
    const std::string magic = token();
    p.Width = std::stoi(token());
    p.Height = std::stoi(token());
    const int maxval = magic == "P4" ? 255 : std::stoi(token());
    p.Maxval = maxval;
    ++i;
    const size_t n = size_t(p.Width) * p.Height;
    if (magic == "P4") {
        p.Channels = 1;
        const size_t rowBytes = (size_t(p.Width) + 7) / 8;
        for (int y = 0; y < p.Height; ++y)
            for (int x = 0; x < p.Width; ++x)
                p.Samples.push_back((b[i + y * rowBytes + x / 8] >> (7 - x % 8)) & 1 ? 0 : 255);
        return p;
    }
    p.Channels = magic == "P6" ? 3 : 1;
    for (size_t k = 0; k < n * p.Channels; ++k) {
        p.Samples.push_back(maxval > 255 ? uint16_t(b[i + 2 * k] << 8 | b[i + 2 * k + 1]) : b[i + k]);
    }
    return p;
}

// A view with no picture of its own, as the component tests need one: links, DPI 96, update count.
template <class View> class StubView : public View {
  public:
    TPxViewLinks Links;
    int Updates = 0;
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return Links.Attach(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { Links.Detach(Handle); }
    void NotifyAttached() override { Links.Notify(this, false); }
    TBitmap *GetLegacyBitmap() override { return nullptr; }
    TPxBitmap *GetImageBitmap() override { return nullptr; }
    void SetDpiX(int) override {}
    void SetDpiY(int) override {}
    int DpiX() const override { return 96; }
    int DpiY() const override { return 96; }
    void ImageChange() override {}
    void Update() override { ++Updates; }
    void PostUpdate() override {}
    TColor Background() const override { return 0; }
    void SetBackground(TColor) override {}
};

// A one-stream AVI at 10 frames a second: the format's size, bit count, compression and palette
// (blue, green, red, reserved per entry), then the movi list's chunks as they are given.
inline std::vector<uint8_t> TinyAVI(int Width, int Height, int BitCount, uint32_t Compression,
                                    const std::vector<uint8_t> &Palette,
                                    const std::vector<std::pair<std::string, std::vector<uint8_t>>> &Chunks) {
    auto le32 = [](std::vector<uint8_t> &B, uint32_t V) {
        for (int i = 0; i < 4; ++i)
            B.push_back(uint8_t(V >> (8 * i)));
    };
    auto chunk = [&](const char *Id, const std::vector<uint8_t> &Data) {
        std::vector<uint8_t> c(Id, Id + 4);
        le32(c, uint32_t(Data.size()));
        c.insert(c.end(), Data.begin(), Data.end());
        if (Data.size() & 1)
            c.push_back(0);
        return c;
    };
    auto list = [&](const char *Type, const std::vector<uint8_t> &Body) {
        std::vector<uint8_t> d(Type, Type + 4);
        d.insert(d.end(), Body.begin(), Body.end());
        return chunk("LIST", d);
    };
    std::vector<uint8_t> strh = {'v', 'i', 'd', 's', 0, 0, 0, 0};
    strh.resize(56, 0);
    strh[20] = 1;  // scale
    strh[24] = 10; // rate
    std::vector<uint8_t> strf;
    for (uint32_t v : {40u, uint32_t(Width), uint32_t(Height)})
        le32(strf, v);
    strf.insert(strf.end(), {1, 0, uint8_t(BitCount), 0}); // planes, bit count
    for (uint32_t v : {Compression, 0u, 0u, 0u, uint32_t(Palette.size() / 4), 0u})
        le32(strf, v); // compression, image size, resolution, colours used, important
    strf.insert(strf.end(), Palette.begin(), Palette.end());
    std::vector<uint8_t> strl = chunk("strh", strh), f = chunk("strf", strf);
    strl.insert(strl.end(), f.begin(), f.end());
    std::vector<uint8_t> hdrl = chunk("avih", std::vector<uint8_t>(56, 0)), s = list("strl", strl);
    hdrl.insert(hdrl.end(), s.begin(), s.end());
    std::vector<uint8_t> movi;
    for (const auto &[id, data] : Chunks) {
        const std::vector<uint8_t> c = chunk(id.c_str(), data);
        movi.insert(movi.end(), c.begin(), c.end());
    }
    std::vector<uint8_t> body = {'A', 'V', 'I', ' '};
    for (const auto &part : {list("hdrl", hdrl), list("movi", movi)})
        body.insert(body.end(), part.begin(), part.end());
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    le32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A two-frame, 2 x 1, 8-bit uncompressed AVI whose palette (0 blue, 1 red) changes between its
// frames: an "00pc" chunk sets entry 0 to green. Both frames hold the indexes 0, 1.
inline std::vector<uint8_t> PaletteChangeAVI() {
    return TinyAVI(2, 1, 8, 0, {255, 0, 0, 0, 0, 0, 255, 0},
                   {{"00db", {0, 1, 0, 0}},
                    {"00pc", {0, 1, 0, 0, 0, 255, 0, 0}}, // entry 0: red 0, green 255
                    {"00db", {0, 1, 0, 0}}});
}

} // namespace fmt_test
