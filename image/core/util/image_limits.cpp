#include "image/core/util/image_limits.h"

#include "platform/core/sysutils.h"

namespace pximage {

int64_t RowBytes64(int64_t Width, int64_t BitsPerPixel, int64_t AlignmentBits) {
    if (AlignmentBits <= 0)
        AlignmentBits = 32;
    return ((Width * BitsPerPixel + AlignmentBits - 1) / AlignmentBits) * (AlignmentBits / 8);
}

int64_t CheckImageSize(int64_t Width, int64_t Height, int64_t BitsPerPixel) {
    if (Width < 0 || Height < 0)
        throw EPxImageLimit("Invalid image size " + IntToStr(Width) + " x " + IntToStr(Height) +
                            ": negative dimension");
    if (BitsPerPixel < 0 || BitsPerPixel > 64)
        throw EPxImageLimit("Invalid image depth: " + IntToStr(BitsPerPixel) + " bits per pixel");
    if (Width > MaxImageSide || Height > MaxImageSide)
        throw EPxImageLimit("Image too large: " + IntToStr(Width) + " x " + IntToStr(Height) +
                            " exceeds the largest side of " + IntToStr(MaxImageSide) + " pixels");
    if (Width * Height > MaxImagePixels)
        throw EPxImageLimit("Image too large: " + IntToStr(Width) + " x " + IntToStr(Height) + " exceeds " +
                            IntToStr(MaxImagePixels) + " pixels");
    if (Width * BitsPerPixel > MaxRowBits)
        throw EPxImageLimit("Image row too long: " + IntToStr(Width) + " pixels of " + IntToStr(BitsPerPixel) +
                            " bits exceed 32 bits");
    const int64_t bytes = RowBytes64(Width, BitsPerPixel) * Height;
    if (bytes > MaxImageBytes)
        throw EPxImageLimit("Image too large: " + IntToStr(bytes) + " bytes exceed the limit of " +
                            IntToStr(MaxImageBytes));
    return bytes;
}

int64_t CheckBlockSize(int64_t Bytes, int64_t Limit) {
    if (Bytes < 0)
        throw EPxImageLimit("Invalid block size: " + IntToStr(Bytes) + " bytes");
    if (Bytes > Limit)
        throw EPxImageLimit("Block too large: " + IntToStr(Bytes) + " bytes exceed the limit of " + IntToStr(Limit));
    return Bytes;
}

int64_t CheckedProduct(int64_t Count, int64_t ItemSize, int64_t Limit) {
    if (Count < 0 || ItemSize < 0)
        throw EPxImageLimit("Invalid block size: " + IntToStr(Count) + " items of " + IntToStr(ItemSize) + " bytes");
    if (ItemSize != 0 && Count > Limit / ItemSize)
        throw EPxImageLimit("Block too large: " + IntToStr(Count) + " items of " + IntToStr(ItemSize) +
                            " bytes exceed the limit of " + IntToStr(Limit));
    return Count * ItemSize;
}

} // namespace pximage
