#include "app/document/picked_image.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/io_params.h"

#include <cstdint>
#include <filesystem>
#include <vector>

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
    return Params.FileType == ioJPEG && !Params.JPEGProgressive && Params.JPEGBaseline &&
           (Params.JPEGColorSpace == jpegGrey || Params.JPEGColorSpace == jpegYCbCr);
}

bool ConvertPickedImage(TPxImageIO &IO, const AnsiString &Source, const AnsiString &Target, AnsiString &Error) {
    // The picture is read only to be written again: its pixels (a large picture's temporary file)
    // go once it is done, whichever way, rather than staying with the component until it ends.
    struct TDropPicture {
        TPxImageIO &IO;
        ~TDropPicture() {
            if (TPxBitmap *picture = IO.PxBitmap())
                picture->ReleaseImage(true);
        }
    } drop{IO};
    // The component raises where a file cannot be opened or written (a vanished source, a target in a
    // folder that is gone); the user gets a message either way, never an exception.
    try {
        IO.LoadFromFileByContent(Source);
    } catch (const std::exception &) {
        IO.Aborting = true;
    }
    TPxBitmap *picture = IO.PxBitmap();
    if (IO.Aborting || !picture || picture->Width() < 1 || picture->Height() < 1) {
        // The reader's own words, where it gave any, tell what about the file it could not take.
        AnsiString why = IO.LastError();
        if (!why.empty() && why.back() != '.' && why.back() != '!' && why.back() != '?')
            why += ".";
        Error = "The picture \"" + Source + "\" could not be read, so it was not converted." +
                (why.empty() ? AnsiString() : "\n" + why);
        return false;
    }
    LayOverWhite(*picture);
    if (picture->PixelFormat() != px24RGB && picture->PixelFormat() != px8g)
        picture->ConvertTo(px24RGB);
    TIOParamsVals &p = IO.Params();
    p.JPEGProgressive = false;
    p.JPEGQuality = 80;
    p.JPEGColorSpace = picture->PixelFormat() == px8g ? jpegGrey : jpegYCbCr;
    AnsiString why;
    try {
        IO.SaveToFileJPEG(Target);
    } catch (const std::exception &E) {
        IO.Aborting = true;
        why = E.what();
    }
    if (IO.Aborting) {
        Error = "The converted picture could not be written to \"" + Target + "\"." + (why.empty() ? "" : "\n" + why);
        return false;
    }
    return true;
}

AnsiString ProposedConvertedName(const AnsiString &Source) {
    namespace fs = std::filesystem;
    const fs::path source(Source);
    const fs::path folder = source.parent_path();
    const std::string stem = source.stem().string();
    fs::path name = folder / (stem + ".jpg");
    // Bounded: past that many copies the plain name is proposed and the window asks before replacing.
    for (int n = 1; n < 1000 && fs::exists(name); ++n)
        name = folder / (stem + "-" + std::to_string(n) + ".jpg");
    return fs::exists(name) ? (folder / (stem + ".jpg")).string() : name.string();
}
