// Turning other pictures into frames, and shrinking an image without changing what it shows: colour
// tables sorted by use and compacted, transparent borders trimmed, pixels that repeat the frame
// beneath made transparent, needless disposal and blocks removed.
#include "gif/gif_extensions.h"
#include "gif/gif_painter.h"
#include "gif/gif_picture.h"
#include "gif/gif_quantize.h"
#include "platform/core/streams.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/icon.h"

#include <algorithm>
#include <cstring>

// --- colour tables --------------------------------------------------------------------------------

namespace {

// Partition sort by decreasing use; its order among equal counts is part of the result.
void SortUsage(TColorUsage &U, int L, int R) {
    int I, J;
    do {
        I = L;
        J = R;
        const int64_t P = U[size_t((L + R) / 2)].Count;
        do {
            while (U[size_t(I)].Count > P)
                ++I;
            while (U[size_t(J)].Count < P)
                --J;
            if (I <= J) {
                std::swap(U[size_t(I)], U[size_t(J)]);
                ++I;
                --J;
            }
        } while (I <= J);
        if (L < J)
            SortUsage(U, L, J);
        L = I;
    } while (I < R);
}

void CountPixels(TGIFSubImage *Frame, TColorUsage &Usage, int Count) {
    if (Frame->Empty())
        return;
    const uint8_t *p = Frame->Data();
    for (size_t i = 0; i < Frame->DataSize(); ++i)
        if (p[i] < Count)
            ++Usage[p[i]].Count;
}

void RemapFrame(TGIFSubImage *Frame, const std::array<uint8_t, 256> &Map) {
    if (!Frame->Empty()) {
        uint8_t *p = Frame->Data();
        for (size_t i = 0; i < Frame->DataSize(); ++i)
            p[i] = Map[p[i]];
    }
    if (auto *gce = Frame->GraphicControlExtension(); gce && Frame->Transparent())
        gce->SetTransparentColorIndex(Map[size_t(gce->TransparentColorIndex())]);
    Frame->FreeBitmap();
}

bool UsesGlobal(TGIFSubImage *Frame) { return Frame->ColorMap().Count() == 0; }

} // namespace

bool TGIFColorMap::SortAndCompact() {
    if (FCount < 2)
        return false;
    FSorted = true;
    TColorUsage usage;
    for (int i = 0; i < 256; ++i)
        usage[size_t(i)] = {0, i};
    CountColorUse(usage);
    SortUsage(usage, 0, FCount - 1);
    bool same = true;
    for (int i = 0; i < FCount; ++i)
        same &= usage[size_t(i)].Index == i;
    if (same)
        return true;
    std::array<uint8_t, 256> map{};
    for (int i = 0; i < 256; ++i)
        map[size_t(i)] = uint8_t(i);
    for (int i = 0; i < FCount; ++i)
        map[size_t(usage[size_t(i)].Index)] = uint8_t(i);
    RemapPixels(map);
    std::vector<TRGB> colors(FColors.size());
    for (int i = 0; i < FCount; ++i)
        colors[size_t(i)] = FColors[size_t(usage[size_t(i)].Index)];
    FColors = std::move(colors);
    for (int i = 0; i < FCount; ++i)
        if (usage[size_t(i)].Count == 0) {
            FCount = i;
            break;
        }
    MapChanged();
    return true;
}

void TGIFGlobalColorMap::CountColorUse(TColorUsage &Usage) {
    for (int i = 0; FImage && i < FImage->Images().Count(); ++i)
        if (UsesGlobal(FImage->Images()[i]))
            CountPixels(FImage->Images()[i], Usage, FCount);
}

void TGIFGlobalColorMap::RemapPixels(const std::array<uint8_t, 256> &Map) {
    for (int i = 0; FImage && i < FImage->Images().Count(); ++i)
        if (UsesGlobal(FImage->Images()[i]))
            RemapFrame(FImage->Images()[i], Map);
}

bool TGIFGlobalColorMap::Compact() {
    if (!FImage || FImage->Images().Count() == 0)
        return false;
    return SortAndCompact();
}

void TGIFLocalColorMap::CountColorUse(TColorUsage &Usage) { CountPixels(FFrame, Usage, FCount); }

void TGIFLocalColorMap::RemapPixels(const std::array<uint8_t, 256> &Map) { RemapFrame(FFrame, Map); }

// --- importing pictures ---------------------------------------------------------------------------

void TGIFSubImage::Assign(const TPersistent *Source) {
    if (Source == this)
        return;
    if (!Source) {
        Clear();
        return;
    }
    if (auto src = dynamic_cast<const TGIFSubImage *>(Source)) {
        Clear();
        if (src->Empty())
            return;
        FDescriptor = src->FDescriptor;
        FTransparent = src->FTransparent;
        FPixels = src->FPixels;
        FColorMap.Assign(&src->FColorMap);
        TMemoryStream s;
        const_cast<TGIFSubImage *>(src)->FExtensions.SaveItems(&s);
        s.SetPosition(0);
        FExtensions.LoadItems(&s, this);
        FTransparent = src->FTransparent;
        if (src->FBitmap) {
            FBitmap = std::make_unique<TBitmap>();
            FBitmap->Assign(src->FBitmap.get());
        }
        return;
    }
    if (auto bitmap = dynamic_cast<const TBitmap *>(Source)) {
        Clear();
        AssignFromBitmap(const_cast<TBitmap *>(bitmap));
        return;
    }
    if (auto picture = dynamic_cast<const TPicture *>(Source)) {
        Assign(picture->Graphic());
        return;
    }
    if (auto icon = dynamic_cast<const TIcon *>(Source); icon && icon->Image() && !icon->Empty()) {
        // The icon's colours, and its mask (alpha below half) as the transparent colour.
        Clear();
        TBitmap *image = icon->Image();
        const int w = image->Width(), h = image->Height();
        TBitmap colours(w, h, pf24bit), mask(w, h, pf8bit);
        TSurfaceView v = image->SurfaceView();
        for (int y = 0; y < h; ++y) {
            auto *c = static_cast<uint8_t *>(colours.ScanLine(y));
            auto *m = static_cast<uint8_t *>(mask.ScanLine(y));
            for (int x = 0; x < w; ++x) {
                const uint32_t p = v.Row(y)[x];
                c[x * 3] = uint8_t(p), c[x * 3 + 1] = uint8_t(p >> 8), c[x * 3 + 2] = uint8_t(p >> 16);
                m[x] = (p >> 24) < 128 ? 1 : 0;
            }
        }
        AssignFromBitmap(&colours);
        ImportMask(&mask);
        FreeBitmap();
        return;
    }
    if (auto graphic = dynamic_cast<const TGraphic *>(Source)) {
        Clear();
        if (graphic->Empty())
            return;
        TBitmap bitmap(graphic->Width(), graphic->Height(), pf24bit);
        try {
            bitmap.Assign(graphic);
        } catch (const Exception &) {
            const_cast<TGraphic *>(graphic)->Draw(bitmap.Canvas(), {0, 0, graphic->Width(), graphic->Height()});
        }
        AssignFromBitmap(&bitmap);
        return;
    }
    TGIFItem::Assign(Source);
}

void TGIFSubImage::AssignFromBitmap(TBitmap *Source) {
    if (Source->Empty())
        return;
    const int w = Source->Width(), h = Source->Height();
    gif::CheckPixelCount(uint64_t(w), uint64_t(h), gif::FramePixelCap, "Frame");
    SetFrameBounds(Left(), Top(), w, h);
    const TPixelFormat f = Source->PixelFormat();
    std::unique_ptr<TBitmap> work;
    if (f == pf1bit || f == pf4bit || f == pf8bit) {
        work = std::make_unique<TBitmap>();
        work->Assign(Source);
    } else {
        const TColorReduction method = FImage ? FImage->ReductionMethod() : rdColorCube;
        work = ReduceImageColors(Source, method, FImage ? FImage->DitherMethod() : dtNearest, {},
                                 FImage ? FImage->ReductionDepth() : 8);
        if (work->Empty())
            RaiseGIFError("Invalid reduction method");
    }
    NeedImage();
    if (FImage)
        FImage->Progress(psStarting, 0, false, "Converting...");
    const TPixelFormat wf = work->PixelFormat();
    const TPixelFormat readAs = (wf == pf1bit || wf == pf4bit || wf == pf8bit || wf == pf24bit) ? wf : pf24bit;
    TDIBReader reader(work.get(), readAs);
    if (readAs != pf24bit)
        FColorMap.ImportPalette(work->Palette());
    // 24 bits: the colours are collected as they come, with a small cache of recent ones.
    std::array<std::pair<uint32_t, int>, 8> cache{};
    int cacheUsed = 0, cacheLast = 0;
    for (int y = 0; y < h; ++y) {
        if (FImage && y % 32 == 0)
            FImage->Progress(psRunning, y * 100 / h, false, "Converting...");
        const uint8_t *src = reader.Scanline(y);
        uint8_t *dst = FPixels.data() + size_t(y) * size_t(w);
        switch (readAs) {
        case pf1bit:
            for (int x = 0; x < w; ++x)
                dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            break;
        case pf4bit:
            for (int x = 0; x < w; ++x)
                dst[x] = (x & 1) ? src[x >> 1] & 0x0F : src[x >> 1] >> 4;
            break;
        case pf8bit:
            std::memcpy(dst, src, size_t(w));
            break;
        default:
            for (int x = 0; x < w; ++x) {
                const uint32_t rgb =
                    uint32_t(src[x * 3 + 2]) | uint32_t(src[x * 3 + 1]) << 8 | uint32_t(src[x * 3]) << 16;
                int index = -1;
                for (int k = 0, at = cacheLast; k < cacheUsed; ++k, at = (at + 7) % 8)
                    if (cache[size_t(at)].first == rgb) {
                        index = cache[size_t(at)].second;
                        cacheLast = at;
                        break;
                    }
                if (index < 0) {
                    index = FColorMap.AppendUnique(TColor(rgb));
                    cacheLast = (cacheLast + (cacheUsed > 0 ? 1 : 0)) % 8;
                    cache[size_t(cacheLast)] = {rgb, index};
                    cacheUsed = std::min(cacheUsed + 1, 8);
                }
                dst[x] = uint8_t(index);
            }
        }
    }
    if (Source->Transparent()) {
        TBitmap mask;
        mask.Assign(Source);
        mask.Mask(Source->TransparentColor());
        ImportMask(&mask);
    }
    FreeBitmap();
    if (FImage)
        FImage->Progress(psEnding, 100, false, "Converting...");
}

void TGIFSubImage::ImportMask(TBitmap *Mask) {
    FColorMap.Compact();
    if (FColorMap.Count() == 0 || FColorMap.Count() == 256)
        return;
    const int index = FColorMap.AppendColor(clBlack);
    TDIBReader reader(Mask, pf8bit);
    bool changed = false;
    for (int y = 0; y < Height() && y < Mask->Height(); ++y) {
        const uint8_t *m = reader.Scanline(y);
        uint8_t *p = Scanline(y);
        for (int x = 0; x < Width() && x < Mask->Width(); ++x)
            if (m[x] != 0) {
                p[x] = uint8_t(index);
                changed = true;
            }
    }
    if (!changed) {
        FColorMap.DeleteColor(index);
        return;
    }
    auto gce = std::make_unique<TGIFGraphicControlExtension>(this);
    gce->SetTransparentColorIndex(index);
    gce->SetTransparent(true);
    FExtensions.Add(std::move(gce));
}

// --- frame optimisation ---------------------------------------------------------------------------

void TGIFSubImage::TrimTransparentBorder() {
    if (Empty() || !FTransparent)
        return;
    const int t = TransparentIndex();
    const int w = Width(), h = Height();
    auto opaque = [&](int x, int y) { return FPixels[size_t(y) * size_t(w) + size_t(x)] != t; };
    int left = -1, right = -1;
    for (int x = 0; x < w && left < 0; ++x)
        for (int y = 0; y < h; ++y)
            if (opaque(x, y)) {
                left = x;
                break;
            }
    if (left < 0) {
        const int keepLeft = Left(), keepTop = Top();
        FPixels.clear();
        SetFrameBounds(keepLeft, keepTop, 0, 0);
        return;
    }
    for (int x = w - 1; x >= left && right < 0; --x)
        for (int y = 0; y < h; ++y)
            if (opaque(x, y)) {
                right = x;
                break;
            }
    int top = -1, bottom = -1;
    for (int y = 0; y < h && top < 0; ++y)
        for (int x = left; x <= right; ++x)
            if (opaque(x, y)) {
                top = y;
                break;
            }
    for (int y = h - 1; y >= top && bottom < 0; --y)
        for (int x = left; x <= right; ++x)
            if (opaque(x, y)) {
                bottom = y;
                break;
            }
    const int nw = right - left + 1, nh = bottom - top + 1;
    gif::TFramePixels pixels(size_t(nw) * size_t(nh));
    for (int y = 0; y < nh; ++y)
        std::memcpy(pixels.data() + size_t(y) * size_t(nw), FPixels.data() + size_t(y + top) * size_t(w) + size_t(left),
                    size_t(nw));
    SetFrameBounds(Left() + left, Top() + top, nw, nh);
    FPixels = std::move(pixels);
    FreeBitmap();
}

void TGIFSubImage::MergeWithPrevious(TGIFSubImage *Previous) {
    if (!Previous || Empty() || Previous->Empty())
        return;
    if (auto *gce = Previous->GraphicControlExtension(); gce && gce->Disposal() >= 2 && gce->Disposal() <= 3)
        return;
    const TRect a = BoundsRect(), b = Previous->BoundsRect();
    const TRect overlap{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
                        std::min(a.Bottom, b.Bottom)};
    if (overlap.IsEmpty())
        return;
    TGIFColorMap &mine = ActiveColorMap();
    TGIFColorMap &theirs = Previous->ActiveColorMap();
    int target = FTransparent ? TransparentIndex() : -1;
    if (target < 0 && (mine.Count() < 1 || mine.Count() > 255))
        return;
    const bool wasTransparent = FTransparent;
    bool newIndex = false;
    const int prevTransparent = Previous->TransparentIndex();
    for (int y = overlap.Top; y < overlap.Bottom; ++y) {
        uint8_t *row = Scanline(y - Top());
        const uint8_t *prow = Previous->Scanline(y - Previous->Top());
        for (int x = overlap.Left; x < overlap.Right; ++x) {
            uint8_t &p = row[x - Left()];
            const uint8_t q = prow[x - Previous->Left()];
            if ((wasTransparent && p == target) || q == prevTransparent)
                continue;
            bool same;
            if (&mine == &theirs)
                same = p == q;
            else
                same = p < mine.Count() && q < theirs.Count() && mine.Data(p).Red == theirs.Data(q).Red &&
                       mine.Data(p).Green == theirs.Data(q).Green && mine.Data(p).Blue == theirs.Data(q).Blue;
            if (!same)
                continue;
            if (target < 0) {
                if (UsesGlobal(this) && FImage) {
                    for (int i = 0; i < FImage->Images().Count() && target < 0; ++i) {
                        TGIFSubImage *f = FImage->Images()[i];
                        if (f != this && f->Transparent() && UsesGlobal(f))
                            target = f->TransparentIndex();
                    }
                }
                if (target < 0)
                    target = mine.AppendColor(clBlack);
                newIndex = true;
            }
            p = uint8_t(target);
        }
    }
    if (newIndex) {
        TGIFGraphicControlExtension *gce = FGCE;
        if (!gce) {
            auto made = std::make_unique<TGIFGraphicControlExtension>(this);
            gce = made.get();
            FExtensions.Add(std::move(made));
        }
        gce->SetTransparentColorIndex(target);
        gce->SetTransparent(true);
    }
    FreeBitmap();
}

namespace {
int DisposalOf(TGIFSubImage *Frame) {
    auto *gce = Frame->GraphicControlExtension();
    return gce ? gce->Disposal() : 0;
}
} // namespace

void TGIFPicture::ApplyOptimizations(TGIFOptimizeOptions Options, TColorReduction Method, int, TDitherMode) {
    if (Empty())
        return;
    StopPainters();
    Progress(psStarting, 0, false, "Optimizing...");
    const int total = std::max(1, FImages.Count() * 6);
    int done = 0;
    auto step = [&] {
        ++done;
        Progress(psRunning, std::min(99, done * 100 / total), false, "Optimizing...");
    };
    try {
        if (Options.Contains(opSortColorTables)) {
            if (GlobalColorMap().Count() > 0)
                GlobalColorMap().Compact();
            for (int i = 0; i < FImages.Count(); ++i, step())
                if (FImages[i]->ColorMap().Count() > 0)
                    FImages[i]->ColorMap().Compact();
        }
        if (Options.Contains(opCleanup)) {
            for (int i = 0; i < FImages.Count(); ++i, step()) {
                TGIFSubImage *f = FImages[i];
                if (f->Transparent() && !f->Empty()) {
                    const int t = f->TransparentIndex();
                    if (!std::any_of(f->Data(), f->Data() + f->DataSize(), [t](uint8_t p) { return p == t; }))
                        f->GraphicControlExtension()->SetTransparent(false);
                }
            }
            for (int i = 0; i + 1 < FImages.Count(); ++i) {
                TGIFSubImage *f = FImages[i], *next = FImages[i + 1];
                const int d = DisposalOf(f);
                const TRect a = f->BoundsRect(), b = next->BoundsRect();
                if ((d == 2 || d == 3) && !next->Transparent() && b.Left <= a.Left && b.Top <= a.Top &&
                    b.Right >= a.Right && b.Bottom >= a.Bottom)
                    f->GraphicControlExtension()->SetDisposal(0);
            }
        }
        if (Options.Contains(opMergeFrames)) {
            for (int b = FImages.Count() - 1; b >= 1; --b, step()) {
                int beneath = b - 1;
                while (beneath > 0 && DisposalOf(FImages[beneath]) == 3)
                    --beneath;
                FImages[b]->MergeWithPrevious(FImages[beneath]);
            }
        }
        if (Options.Contains(opTrimFrames)) {
            for (int b = FImages.Count() - 1; b >= 0; --b, step()) {
                TGIFSubImage *f = FImages[b];
                if (f->Empty() || !f->Transparent())
                    continue;
                const int delay = f->Delay();
                f->TrimTransparentBorder();
                if (!f->Empty())
                    continue;
                if (b > 0 && FImages[b - 1]->Transparent() && FImages[b - 1]->GraphicControlExtension())
                    FImages[b - 1]->GraphicControlExtension()->SetDelay(FImages[b - 1]->Delay() + delay);
                FImages.Delete(b);
            }
        }
        if (Options.Contains(opCleanup)) {
            const int frames = FImages.Count();
            for (int i = frames - 1; i >= 0; --i, step()) {
                TGIFSubImage *f = FImages[i];
                TGIFExtensionList &ext = f->Extensions();
                for (int k = ext.Count() - 1; k >= 0; --k) {
                    TGIFExtension *e = ext[k];
                    bool drop = dynamic_cast<TGIFCommentExtension *>(e) || dynamic_cast<TGIFTextExtension *>(e) ||
                                dynamic_cast<TGIFUnknownAppExtension *>(e) || dynamic_cast<TGIFUnknownExtension *>(e);
                    if (dynamic_cast<TGIFAppExtNSLoop *>(e))
                        drop = !(i == 0 && frames > 1);
                    if (auto *gce = dynamic_cast<TGIFGraphicControlExtension *>(e))
                        drop = (gce->Delay() == 0 || frames == 1) && !gce->Transparent() && !gce->UserInput() &&
                               (gce->Disposal() < 2 || frames == 1);
                    if (drop)
                        ext.Delete(k);
                }
                if (f->Empty() && ext.Count() == 0)
                    FImages.Delete(i);
            }
        }
        if (!Options.Contains(opCleanup) && Options.Contains(opReduceColors) && Method == rdCustomPalette)
            RaiseGIFError("Invalid reduction method");
    } catch (...) {
        Progress(psEnding, 0, false, "Optimizing...");
        throw;
    }
    FreeImageBitmap();
    Progress(psEnding, 100, false, "Optimizing...");
    Changed();
}
