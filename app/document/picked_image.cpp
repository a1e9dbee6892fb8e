#include "app/document/picked_image.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"

namespace {

// Every pixel becomes its colour laid over white by its alpha; the alpha channel goes.
void LayOverWhite(TPxBitmap &Picture) {
    if (!Picture.HasAlphaChannel())
        return;
    if (Picture.PixelFormat() != px24RGB)
        Picture.ConvertTo(px24RGB);
    TPxBitmap *alpha = Picture.AlphaChannel();
    for (int y = 0; y < Picture.Height(); ++y) {
        auto *row = static_cast<TRGB *>(Picture.ScanLine(y));
        const auto *a = static_cast<const uint8_t *>(alpha->ScanLine(y));
        for (int x = 0; x < Picture.Width(); ++x) {
            const int k = a[x];
            auto over = [k](uint8_t c) { return uint8_t((c * k + 255 * (255 - k) + 127) / 255); };
            row[x] = {over(row[x].b), over(row[x].g), over(row[x].r)};
        }
    }
    Picture.RemoveAlphaChannel();
}

} // namespace

bool PickedImageServesAsItIs(const TIOParamsVals &Params) {
    return Params.FileType == ioJPEG && !Params.JPEGProgressive &&
           (Params.JPEGColorSpace == 1 || Params.JPEGColorSpace == 2);
}

bool ConvertPickedImage(TPxImageIO &IO, const AnsiString &Source, const AnsiString &Target, AnsiString &Error) {
    IO.LoadFromFileByContent(Source);
    TPxBitmap *picture = IO.PxBitmap();
    if (IO.Aborting || !picture || picture->Width() < 1 || picture->Height() < 1) {
        Error = "The picture \"" + Source + "\" could not be read, so it was not converted.";
        return false;
    }
    LayOverWhite(*picture);
    if (picture->PixelFormat() != px24RGB && picture->PixelFormat() != px8g)
        picture->ConvertTo(px24RGB);
    TIOParamsVals &p = IO.Params();
    p.JPEGProgressive = false;
    p.JPEGQuality = 80;
    p.JPEGColorSpace = picture->PixelFormat() == px8g ? 1 : 2;
    IO.SaveToFileJPEG(Target);
    if (IO.Aborting) {
        Error = "The converted picture could not be written to \"" + Target + "\".";
        return false;
    }
    return true;
}
