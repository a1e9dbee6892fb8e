// TPxQuantizer: a palette of at most N colours for a TPxBitmap and the mapping of any colour to an
// index of it. The way is chosen by the bitmap: the exact colours of a 24-bit picture when there
// are no more than N of them, otherwise a box-splitting quantizer on a 5-bit histogram below 128
// colours and a self-organising network from 128 colours; the bitmap's
// own palette for px8p; a grey ramp for grey pictures.
#pragma once

#include "image/core/util/pixel_helpers.h"

#include <memory>
#include <unordered_map>
#include <vector>

class TPxBitmap;

class TPxQuantizer {
  public:
    // Fills Palette (at least N entries) with the colours chosen.
    TPxQuantizer(TPxBitmap &Bitmap, TRGB *Palette, int N);
    ~TPxQuantizer();
    // Colour packed as red << 16 | green << 8 | blue; -1 for a colour absent from an exact list.
    int RGBToIndex(uint32_t Colour) const;

  private:
    struct TBoxes;
    struct TNetwork;
    TPxBitmap &FBitmap;
    int FCount;
    bool FGrey = false;
    std::vector<uint32_t> FExact;
    std::unordered_map<uint32_t, int> FExactIndex;
    std::unique_ptr<TBoxes> FBoxes;
    std::unique_ptr<TNetwork> FNetwork;
};

// The colours of a px24RGB picture in first-seen order, or an empty list when it has more than N.
std::vector<uint32_t> ExactPalette(TPxBitmap &Bitmap, int N, TRGB *Palette);

// Pixels sampled per pixel used by the network: 1 below 2000 pixels, up to 30 for large pictures.
int NetSamplingFactor(int64_t Pixels);
