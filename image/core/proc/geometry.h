// Geometric transforms of a TPxBitmap: quarter turns of 24-bit pictures, rotation by any angle
// (three shears for 24-bit colour, an inverse mapping for the other formats), mirroring and the
// nearest-neighbour stretch. Angles are in degrees, positive counter-clockwise.
#pragma once

#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"

// Target (allocated here, width and height swapped) = the px24RGB source turned a quarter.
void Rotate90Clockwise24(TPxBitmap &Source, TPxBitmap &Target);
void Rotate90CounterClockwise24(TPxBitmap &Source, TPxBitmap &Target);
// Rotates in place; Background is packed red << 16 | green << 8 | blue. The alpha channel, when
// there is one, turns with the picture (outside the old picture it is transparent).
void RotateBitmap(TPxBitmap &Bitmap, bool Antialias, TObject *Sender, const TPxProgressEvent &Progress,
                  uint32_t Background, double Angle);
// Inverse-mapping rotation for formats other than px24RGB (meant for px1g); outside pixels are
// white (set bits, 255 bytes, 1.0) when OutsideWhite, else black.
void RotateArbitrary(TPxBitmap &Bitmap, bool OutsideWhite, TObject *Sender, const TPxProgressEvent &Progress,
                     double Angle);
// Direction 0 mirrors left-right, 1 upside down; the alpha channel is mirrored too.
void FlipBitmap(TPxBitmap &Bitmap, int Direction);
// Target is allocated at its current size (Width x Height) in the source's format; no palette.
TPxBitmap &StretchNearest(TPxBitmap &Source, TPxBitmap &Target, int Width, int Height, TObject *Sender,
                          const TPxProgressEvent &Progress);

// Turns a decoded picture upright by its EXIF/TIFF orientation: 2 mirror left-right, 3 half turn,
// 4 mirror upside down, 5 transpose, 6 quarter turn clockwise, 7 transverse, 8 quarter turn
// counter-clockwise; 0, 1 and values above 8 change nothing. The alpha channel turns with it.
void ApplyEXIFOrientation(TPxBitmap &Bitmap, int Orientation);
