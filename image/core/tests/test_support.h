// Helpers shared by the image-core tests: a deterministic pattern for any pixel format, row
// comparison across bitmaps, and a scope that forces the memory threshold and the temporary folder.
#pragma once

#include "image/core/bitmap/px_bitmap.h"
#include "platform/testing/scratch_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace testimg {

// The bytes of the pixels of a row (padding excluded).
inline int PixelBytes(TPxBitmap &b) { return (b.Width() * PxFormatBits(b.PixelFormat()) + 7) / 8; }

// Fills every row with a pattern that differs by row, column and format; 1-bit rows get whole bytes.
inline void FillPattern(TPxBitmap &b, int Seed = 0) {
    TPxRowAccessScope access(b, pxaWrite);
    const int n = PixelBytes(b);
    for (int y = 0; y < b.Height(); ++y) {
        auto *row = static_cast<uint8_t *>(b.ScanLine(y));
        std::fill_n(row, b.RowLength(), 0);
        for (int i = 0; i < n; ++i)
            row[i] = uint8_t(i * 7 + y * 13 + Seed * 31 + 1);
    }
    b.UnmapAllRows();
}

inline std::vector<uint8_t> Rows(TPxBitmap &b) {
    std::vector<uint8_t> out;
    TPxRowAccessScope access(b, pxaRead);
    const int n = PixelBytes(b);
    for (int y = 0; y < b.Height(); ++y) {
        auto *row = static_cast<const uint8_t *>(b.ScanLine(y));
        out.insert(out.end(), row, row + n);
    }
    b.UnmapAllRows();
    return out;
}

// A binary PPM (P6, maxval 255, no comments) from tests/data as a px24RGB picture.
inline void LoadPPM(const std::string &Name, TPxBitmap &b) {
    std::ifstream in(std::string(TEST_DATA_DIR) + "/" + Name, std::ios::binary);
    std::string magic;
    int w = 0, h = 0, maxval = 0;
    in >> magic >> w >> h >> maxval;
    in.get();
    if (!in || magic != "P6" || maxval != 255)
        throw std::runtime_error("not a test photo: " + Name);
    b.Allocate(w, h, px24RGB);
    std::vector<char> rgb(size_t(w) * 3);
    for (int y = 0; y < h; ++y) {
        in.read(rgb.data(), std::streamsize(rgb.size()));
        auto *row = static_cast<TRGB *>(b.ScanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] =
                MakeRGB(uint8_t(rgb[size_t(3 * x)]), uint8_t(rgb[size_t(3 * x + 1)]), uint8_t(rgb[size_t(3 * x + 2)]));
    }
    if (!in)
        throw std::runtime_error("short test photo: " + Name);
}

// Forces DefaultMemoryThreshold and ImageTempFolder for a test; restores both.
class TStorageScope {
    testsupport::TScratchFolder FScratch{"pximage-test"};

  public:
    explicit TStorageScope(int64_t Threshold) : FOldThreshold(DefaultMemoryThreshold), FOldFolder(ImageTempFolder) {
        DefaultMemoryThreshold = Threshold;
        ImageTempFolder = Folder;
    }
    ~TStorageScope() {
        DefaultMemoryThreshold = FOldThreshold;
        ImageTempFolder = FOldFolder;
    }
    // Files left in the folder.
    int FileCount() const {
        int n = 0;
        for ([[maybe_unused]] const auto &e : std::filesystem::directory_iterator(Folder))
            ++n;
        return n;
    }
    const std::string Folder = FScratch.Path().string();

  private:
    int64_t FOldThreshold;
    AnsiString FOldFolder;
};

} // namespace testimg
