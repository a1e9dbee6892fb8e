// Test helpers: a minimal one-strip TIFF writer and a strip reader, so that coded rows can be handed
// to the installed TIFF tools and their output read back, plus running those tools.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace tifforacle {

struct TStripImage {
    int Width = 0, Height = 0, Bits = 1, Compression = 1, Photometric = 0, FillOrder = 1, T4Options = 0;
    int Samples = 1, Predictor = 1; // read only: Build writes one sample
    std::vector<uint8_t> Data;      // all strips, in order
};

inline void Put16(std::vector<uint8_t> &b, unsigned v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t> &b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// Little-endian TIFF with the whole image in one strip.
inline std::vector<uint8_t> Build(const TStripImage &Img) {
    std::vector<uint8_t> f = {'I', 'I', 42, 0};
    Put32(f, 8);
    const uint32_t dataAt = 8 + 2 + 12 * 11 + 4;
    struct Tag {
        unsigned Id, Type;
        uint32_t Value;
    };
    const Tag tags[] = {{256, 4, uint32_t(Img.Width)},
                        {257, 4, uint32_t(Img.Height)},
                        {258, 3, uint32_t(Img.Bits)},
                        {259, 3, uint32_t(Img.Compression)},
                        {262, 3, uint32_t(Img.Photometric)},
                        {266, 3, uint32_t(Img.FillOrder)},
                        {273, 4, dataAt},
                        {277, 3, 1},
                        {278, 4, uint32_t(Img.Height)},
                        {279, 4, uint32_t(Img.Data.size())},
                        {292, 4, uint32_t(Img.T4Options)}};
    Put16(f, 11);
    for (const Tag &t : tags) {
        Put16(f, t.Id);
        Put16(f, t.Type);
        Put32(f, 1);
        if (t.Type == 3) {
            Put16(f, t.Value);
            Put16(f, 0);
        } else {
            Put32(f, t.Value);
        }
    }
    Put32(f, 0);
    f.insert(f.end(), Img.Data.begin(), Img.Data.end());
    return f;
}

// Reads the first directory of a little-endian TIFF: sizes, compression and the strips joined.
inline bool Parse(const std::vector<uint8_t> &F, TStripImage &Img) {
    auto u16 = [&](size_t at) -> uint32_t { return at + 2 <= F.size() ? F[at] | F[at + 1] << 8 : 0; };
    auto u32 = [&](size_t at) -> uint32_t { return at + 4 <= F.size() ? u16(at) | u16(at + 2) << 16 : 0; };
    if (F.size() < 8 || F[0] != 'I')
        return false;
    size_t ifd = u32(4);
    unsigned n = u16(ifd);
    std::vector<uint32_t> offsets, counts;
    for (unsigned i = 0; i < n; ++i) {
        size_t e = ifd + 2 + 12 * i;
        unsigned id = u16(e), type = u16(e + 2);
        uint32_t count = u32(e + 4);
        size_t size = type == 3 ? 2 : 4;
        size_t at = count * size <= 4 ? e + 8 : u32(e + 8);
        std::vector<uint32_t> values;
        for (uint32_t k = 0; k < count; ++k)
            values.push_back(type == 3 ? u16(at + k * 2) : u32(at + k * 4));
        uint32_t v = values.empty() ? 0 : values[0];
        switch (id) {
        case 256:
            Img.Width = int(v);
            break;
        case 257:
            Img.Height = int(v);
            break;
        case 258:
            Img.Bits = int(v);
            break;
        case 259:
            Img.Compression = int(v);
            break;
        case 262:
            Img.Photometric = int(v);
            break;
        case 266:
            Img.FillOrder = int(v);
            break;
        case 273:
            offsets = values;
            break;
        case 279:
            counts = values;
            break;
        case 292:
            Img.T4Options = int(v);
            break;
        case 277:
            Img.Samples = int(v);
            break;
        case 317:
            Img.Predictor = int(v);
            break;
        }
    }
    if (offsets.size() != counts.size())
        return false;
    Img.Data.clear();
    for (size_t i = 0; i < offsets.size(); ++i) {
        if (size_t(offsets[i]) + counts[i] > F.size())
            return false;
        Img.Data.insert(Img.Data.end(), F.begin() + offsets[i], F.begin() + offsets[i] + counts[i]);
    }
    return true;
}

inline std::vector<uint8_t> ReadFile(const std::string &Name) {
    std::ifstream in(Name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFile(const std::string &Name, const std::vector<uint8_t> &Bytes) {
    std::ofstream(Name, std::ios::binary)
        .write(reinterpret_cast<const char *>(Bytes.data()), std::streamsize(Bytes.size()));
}

inline bool HaveTool(const char *Name) {
    return std::system((std::string("command -v ") + Name + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs "tiffcp -c Compression -r <all rows> In Out" and reads Out's strips.
inline bool TiffCopy(const std::string &Compression, const std::vector<uint8_t> &In, TStripImage &Out,
                     const std::string &Tag) {
    const std::string dir = TEST_BINARY_DIR;
    const std::string src = dir + "/oracle_" + Tag + "_in.tif", dst = dir + "/oracle_" + Tag + "_out.tif";
    WriteFile(src, In);
    std::remove(dst.c_str());
    const std::string cmd = "tiffcp -c " + Compression + " -r 1000000 '" + src + "' '" + dst + "' 2>/dev/null";
    if (std::system(cmd.c_str()) != 0)
        return false;
    return Parse(ReadFile(dst), Out);
}

// A binary PBM (P4): rows of ceil(width / 8) bytes, 1 = black.
inline bool ReadPBM(const std::string &Name, int &Width, int &Height, std::vector<uint8_t> &Rows) {
    std::vector<uint8_t> f = ReadFile(Name);
    size_t at = 0;
    auto token = [&]() {
        std::string t;
        while (at < f.size()) {
            char c = char(f[at]);
            if (c == '#')
                while (at < f.size() && f[at] != '\n')
                    ++at;
            else if (isspace(static_cast<unsigned char>(c))) {
                ++at;
                if (!t.empty())
                    return t;
            } else {
                t += c;
                ++at;
            }
        }
        return t;
    };
    if (token() != "P4")
        return false;
    Width = std::stoi(token());
    Height = std::stoi(token());
    size_t bytes = size_t((Width + 7) / 8) * size_t(Height);
    if (at + bytes > f.size())
        return false;
    Rows.assign(f.begin() + long(at), f.begin() + long(at + bytes));
    return true;
}

} // namespace tifforacle
