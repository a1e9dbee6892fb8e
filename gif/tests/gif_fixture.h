// Helpers of the GIF tests: pictures from bytes and to bytes, frames built from pixel values, the
// warnings a picture gave, and the independent decoders used as oracles.
#pragma once

#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using TBytes = std::vector<uint8_t>;

inline void LoadBytes(TGIFPicture &Pic, const TBytes &Bytes) {
    TMemoryStream s;
    s.WriteBuffer(Bytes.data(), int64_t(Bytes.size()));
    s.SetPosition(0);
    Pic.LoadFromStream(&s);
}

inline TBytes SaveBytes(TGIFPicture &Pic) {
    TMemoryStream s;
    Pic.SaveToStream(&s);
    const auto *p = static_cast<const uint8_t *>(s.Memory());
    return TBytes(p, p + s.Size());
}

// A picture that records its warnings.
struct TWarnedPicture : TGIFPicture {
    std::vector<std::string> Warnings;
    TWarnedPicture() {
        OnWarn = [this](TObject *, int, const AnsiString &M) { Warnings.push_back(M); };
    }
};

// Appends a frame of the given pixel values at (Left, Top).
inline TGIFSubImage *AddPixels(TGIFPicture &Pic, int Left, int Top, int Width, int Height, const TBytes &Pixels,
                               int Delay = -1, int Disposal = -1, int Transparent = -1) {
    auto frame = std::make_unique<TGIFSubImage>(&Pic);
    frame->SetFrameBounds(Left, Top, Width, Height);
    std::copy(Pixels.begin(), Pixels.end(), frame->Data());
    if (Delay >= 0 || Disposal >= 0 || Transparent >= 0) {
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame.get());
        gce->SetDelay(std::max(Delay, 0));
        gce->SetDisposal(std::max(Disposal, 0));
        if (Transparent >= 0) {
            gce->SetTransparentColorIndex(Transparent);
            gce->SetTransparent(true);
        }
        frame->Extensions().Add(std::move(gce));
    }
    TGIFSubImage *raw = frame.get();
    Pic.AddFrame(std::move(frame));
    return raw;
}

inline void SetGlobalColors(TGIFPicture &Pic, int Count) {
    Pic.GlobalColorMap().Clear();
    for (int i = 0; i < Count; ++i)
        Pic.GlobalColorMap().AppendColor(TColor(RGB(uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11))));
}

inline TBytes RandomPixels(size_t N, int Colors, unsigned Seed) {
    std::mt19937 rng(Seed);
    TBytes p(N);
    for (auto &v : p)
        v = uint8_t(rng() % unsigned(Colors));
    return p;
}

inline std::string ScratchFile(const std::string &Name) { return std::string(TEST_BINARY_DIR) + "/" + Name; }

inline void WriteFile(const std::string &Path, const TBytes &Bytes) {
    std::ofstream(Path, std::ios::binary).write(reinterpret_cast<const char *>(Bytes.data()), long(Bytes.size()));
}

inline TBytes ReadFileBytes(const std::string &Path) {
    std::ifstream in(Path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs a command of the test's own (fixed program, scratch paths); its exit status.
inline int RunTool(const std::string &Command) { return std::system((Command + " 2>/dev/null").c_str()); }

inline bool HaveTool(const char *Path) { return std::ifstream(Path).good(); }
