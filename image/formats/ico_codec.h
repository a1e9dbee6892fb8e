// Windows icon and cursor files: the image an index names, its AND mask as transparency, and icon
// files written with one image per requested size and depth.
#pragma once

#include <vector>

class TStream;
class TPxBitmap;
struct TIOParamsVals;
struct TProgressRecord;
struct TIconSize;

int CountICOImages(TStream &Stream);
// Transparent pixels get alpha 0 (unless IgnoreAlpha) and the background colour of the record.
// Images stored as PNG inside the icon are decoded as PNG.
void ReadICOStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, bool IgnoreAlpha);
void ReadCURStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, bool ParamsOnly,
                   TProgressRecord &Progress, bool IgnoreAlpha);
// One image per entry of Sizes, at the depth of the same entry of BitCounts (1, 4, 8, 24, 32; 0: from
// the record's bits and samples).
void WriteICOStream(TStream &Stream, TPxBitmap &Bitmap, TIOParamsVals &Params, const std::vector<int> &BitCounts,
                    const std::vector<TIconSize> &Sizes, TProgressRecord &Progress);
