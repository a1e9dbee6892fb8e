// Copies between class-library bitmaps for the image buffer: a plain copy of the pixel block, and
// the expansion of a 1-bit bitmap to 24 bits through a table of eight ready-made triples per byte.
#pragma once

#include "image/core/util/utility.h"

#include <memory>

class TBitmap;

// Target becomes a copy of Source (size, pixel format, pixels and palette). An empty source leaves
// the target 1 x 1 in the source's format.
void CopyTBitmap(TBitmap &Source, TBitmap &Target);
std::unique_ptr<TBitmap> CloneTBitmap(TBitmap &Source);
// Target becomes the 24-bit picture of the 1-bit Source: a set bit white, a clear bit black.
// Progress (when assigned) hears of each row.
void Expand1bitTBitmapTo24(TBitmap &Source, TBitmap &Target, TObject *Sender = nullptr,
                           const TPxProgressEvent &Progress = {});
