#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/core/view_services.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "image/formats/metafile.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

#include <algorithm>

namespace {
// The picture drawn over a plain ground, 24-bit.
void RenderMetafile(const TMetafilePicture &Picture, TBitmap &Target, int W, int H, TColor Ground) {
    Target.SetPixelFormat(pf24bit);
    Target.SetSize(W, H);
    TCanvas *c = Target.Canvas();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Ground);
    c->FillRect(TRect(0, 0, W, H));
    PlayMetafile(Picture, *c, W, H);
}
} // namespace

void TPxImageIO::ImportMetafile(const AnsiString &FileName, int Width, int Height, bool WithAlpha) {
    if (Gate([this, FileName, Width, Height, WithAlpha] { ImportMetafile(FileName, Width, Height, WithAlpha); }))
        return;
    StartOperation(false);
    FinishAfter([&] {
        if (Width == 0 || Height == 0 || !PrepareBitmap())
            return;
        FParams->ResetInfo();
        TMetafilePicture picture;
        if (!LoadMetafileFile(FileName, picture)) {
            Aborting = true;
            return;
        }
        int w = Width, h = Height;
        if (w < 0 && h < 0) {
            w = picture.Width;
            h = picture.Height;
        } else if (w < 0) {
            w = int(int64_t(h) * picture.Width / picture.Height);
        } else if (h < 0) {
            h = int(int64_t(w) * picture.Height / picture.Width);
        }
        if (w <= 0 || h <= 0) {
            Aborting = true;
            return;
        }
        if (w > 16000 || h > 16000) {
            if (w >= h) {
                h = int(int64_t(h) * 16000 / w);
                w = 16000;
            } else {
                w = int(int64_t(w) * 16000 / h);
                h = 16000;
            }
            if (w <= 0 || h <= 0) {
                Aborting = true;
                return;
            }
        }
        TBitmap drawn;
        RenderMetafile(picture, drawn, w, h, Background());
        FPxBitmap->LoadFromTBitmap(&drawn);
        FPxBitmap->RemoveAlphaChannel();
        FParams->FileName = FileName;
        FParams->FileType = picture.Enhanced ? ioEMF : ioWMF;
        FParams->BitsPerSample = 8;
        FParams->SamplesPerPixel = 3;
        FParams->Width = w;
        FParams->Height = h;
        FParams->SetDPIX(DefaultDPIX);
        FParams->SetDPIY(DefaultDPIY);
        FParams->ColorMap.clear();
        FParams->ColorMapCount = 0;
        if (FAttachedPxImage && !InIOThread())
            FAttachedPxImage->SetDpi(FParams->DpiX, FParams->DpiY);
        if (WithAlpha) {
            // What the picture leaves of an unlikely ground colour is transparent.
            const TColor key = TColor(RGB(3, 2, 1));
            TBitmap keyed;
            RenderMetafile(picture, keyed, w, h, key);
            TPxBitmap *alpha = FPxBitmap->AlphaChannel();
            for (int y = 0; y < h; ++y) {
                const auto *bgr = static_cast<const uint8_t *>(keyed.ScanLine(y));
                auto *a = static_cast<uint8_t *>(alpha->ScanLine(y));
                for (int x = 0; x < w; ++x, bgr += 3)
                    a[x] = bgr[0] == 1 && bgr[1] == 2 && bgr[2] == 3 ? 0 : 255;
            }
            alpha->UpdateOpaqueFlag();
        }
        UpdateView();
    });
}
