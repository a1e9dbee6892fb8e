// The rows of a plain PNG without libpng's row code: 8-bit RGB or RGBA, not interlaced. Only a file
// that is well formed from its first picture chunk to its end is read here; anything unusual (a bad
// checksum, a chunk out of place, a stream that ends early or runs on) is declined untouched so the
// library road reads it afresh and refuses or accepts it as it always did.
#pragma once

#include <cstdint>

class TStream;
class TPxBitmap;
struct TProgressRecord;

// Bytes the library is allowed for one ancillary chunk (text, ICC profile...): far above real files.
constexpr uint32_t PNGMaxChunkBytes = 8u << 20;

enum class TPNGFastRows { Read, Declined, Stopped };

// Stream stands just past the first IDAT chunk's header, where the library leaves it after the
// header chunks. Channels is 3 or 4; with 4, Alpha receives the alpha samples. Bitmap is allocated
// at Width x Height, 24-bit, and receives the rows in its own blue-green-red order. Stopped means the
// abort flag was raised while rows were delivered.
TPNGFastRows ReadPNGRowsFast(TStream &Stream, TPxBitmap &Bitmap, TPxBitmap *Alpha, int Width, int Height, int Channels,
                             TProgressRecord &Progress);
