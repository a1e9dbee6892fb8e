#include "image/formats/tiff_rows.h"

#include "image/core/meta/tiff_tags.h"
#include "image/core/util/image_limits.h"
#include "image/formats/fax_coding.h"

#include <algorithm>
#include <cstring>

TTIFFStripDecoder::TTIFFStripDecoder(const TTIFFVars &Vars, const uint8_t *Data, int64_t Length)
    : FVars(Vars), FData(Data), FLength(Data ? std::max<int64_t>(Length, 0) : 0) {
    const int64_t bitsPerPixel = int64_t(Vars.SamplesPerPixel) * Vars.BitsPerSample;
    if (Vars.Width < 0 || Vars.SamplesPerPixel < 1 || Vars.BitsPerSample < 1 || Vars.BitsPerSample > 32)
        throw EPxImageLimit("TIFF row layout out of range");
    pximage::CheckImageSize(Vars.Width, 1, bitsPerPixel);
    FStored = pximage::RowBytes64(Vars.Width, bitsPerPixel, 8);
    const int64_t samples = int64_t(Vars.Width) * Vars.SamplesPerPixel;
    // Room for the unpacked row: two bytes per stored byte for 4 bits, one per sample below 8 bits.
    FRow.assign(size_t(std::max({FStored * 2, samples, FStored}) + 8), 0);
    // Group 3 2-D and Group 4 strips keep their reference row in the decoder, from row to row.
    const TFaxFillOrder order = Vars.FillOrder == 2 ? foLsbFirst : foMsbFirst;
    if (Vars.Compression == tcCCITTFax3 && (Vars.T4Options & 1))
        FFax2D = std::make_unique<TFaxDecoder2D>(FData, FLength, fmGroup3, order, Vars.Width);
    else if (Vars.Compression == tcCCITTFax4)
        FFax2D = std::make_unique<TFaxDecoder2D>(FData, FLength, Vars.T4Options & 4 ? fmGroup3 : fmGroup4, order,
                                                 Vars.Width);
}

TTIFFStripDecoder::~TTIFFStripDecoder() = default;

const uint8_t *TTIFFStripDecoder::DecompressTIFFRow() {
    const int width = FVars.Width;
    const TFaxFillOrder order = FVars.FillOrder == 2 ? foLsbFirst : foMsbFirst;
    uint8_t *row = FRow.data();
    switch (FVars.Compression) {
    case tcNone: {
        const int64_t have = std::clamp<int64_t>(FLength - FPosition, 0, FStored);
        if (have > 0)
            std::memcpy(row, FData + FPosition, size_t(have));
        std::memset(row + have, 0, size_t(FStored - have));
        FPosition += FStored;
        break;
    }
    case tcCCITTRLE: {
        const int64_t at = std::min(FPosition, FLength);
        FPosition = at + CCITTDecodeRowMH(row, FData + at, FLength - at, order, width);
        break;
    }
    case tcCCITTFax3:
    case tcCCITTFax4:
        if (FFax2D)
            FFax2D->DecodeRow(row);
        else
            FPosition = CCITTDecodeRow1D(row, FData, FLength, order, FPosition, width);
        break;
    case tcLZW: {
        if (!FVars.LZWDecoder || FStored > INT32_MAX)
            return nullptr;
        const uint8_t *decoded = FVars.LZWDecoder(FData ? FData : row, FLength, int(FStored), FLZW);
        if (!decoded)
            return nullptr;
        std::memcpy(row, decoded, size_t(FStored));
        break;
    }
    case tcPackBits: {
        std::memset(row, 0, size_t(FStored));
        const int64_t at = std::min(FPosition, FLength);
        FPosition = at + PackBitsDecode(FData + at, FLength - at, row, FStored);
        break;
    }
    default:
        return nullptr;
    }

    const int bits = FVars.BitsPerSample;
    const int64_t samples = int64_t(width) * FVars.SamplesPerPixel;
    if (bits == 4) {
        for (int64_t i = FStored - 1; i >= 0; --i) { // backwards: the row grows in place
            const uint8_t b = row[i];
            row[2 * i] = uint8_t(b >> 4);
            row[2 * i + 1] = uint8_t(b & 15);
        }
    } else if (bits >= 2 && bits <= 7 && (FVars.Compression < tcCCITTRLE || FVars.Compression > tcCCITTFax4)) {
        std::vector<uint8_t> packed(row, row + FStored);
        for (int64_t i = 0; i < samples; ++i) {
            const int64_t bit = i * bits;
            const uint32_t two = uint32_t(packed[size_t(bit >> 3)]) << 8 |
                                 (size_t((bit >> 3) + 1) < packed.size() ? packed[size_t((bit >> 3) + 1)] : 0);
            row[i] = uint8_t((two >> (16 - (bit & 7) - bits)) & ((1u << bits) - 1));
        }
    }
    if (FVars.Predictor == 2 && FVars.Compression == tcLZW) {
        const int spp = FVars.SamplesPerPixel;
        if (bits == 8 && spp == 3) {
            // The three running sums stay in registers: the common RGB case at full speed.
            uint8_t r = row[0], g = row[1], b = row[2];
            for (int64_t i = 3; i + 2 < samples; i += 3) {
                row[i] = r = uint8_t(r + row[i]);
                row[i + 1] = g = uint8_t(g + row[i + 1]);
                row[i + 2] = b = uint8_t(b + row[i + 2]);
            }
        } else if (bits == 8 && spp >= 1 && spp <= 4) {
            for (int64_t i = spp; i < samples; ++i)
                row[i] = uint8_t(row[i] + row[i - spp]);
        } else if (bits == 16 && spp == 3) {
            for (int64_t i = 3; i < samples; ++i) {
                uint16_t v, left;
                std::memcpy(&v, row + 2 * i, 2);
                std::memcpy(&left, row + 2 * (i - 3), 2);
                v = uint16_t(v + left);
                std::memcpy(row + 2 * i, &v, 2);
            }
        }
    }
    if (bits == 4 && (FVars.Photometric == 0 || FVars.Photometric == 1))
        for (int64_t i = 0; i < FStored * 2; ++i)
            row[i] = uint8_t(row[i] << 4);
    return row;
}
