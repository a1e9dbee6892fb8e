#include "platform/ui/stdctrls/image_list.h"

#include "platform/core/properties.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/surface.h"

#include <algorithm>

const TMetaClass TCustomImageList::StaticClass("TCustomImageList", &TComponent::StaticClass);
const TMetaClass TImageList::StaticClass("TImageList", &TCustomImageList::StaticClass, &TImageList::Publish,
                                         &ComponentFactory<TImageList>);

void TImageList::Publish(TPropertyTable &Table) {
    TPublisher<TCustomImageList> p(Table);
    p.Integer("Width", &TCustomImageList::Width, &TCustomImageList::SetWidth).Default(16);
    p.Integer("Height", &TCustomImageList::Height, &TCustomImageList::SetHeight).Default(16);
    p.Event("OnChange", &TCustomImageList::OnChange);
}

TCustomImageList::TCustomImageList(TComponent *AOwner) : TComponent(AOwner) {}
TCustomImageList::~TCustomImageList() {
    for (TChangeLink *link : FLinks)
        link->FSender = nullptr;
}

void TCustomImageList::RegisterChanges(TChangeLink *Link) {
    if (!Link || std::find(FLinks.begin(), FLinks.end(), Link) != FLinks.end())
        return;
    if (Link->FSender && Link->FSender != this)
        Link->FSender->UnRegisterChanges(Link);
    Link->FSender = this;
    FLinks.push_back(Link);
}

void TCustomImageList::UnRegisterChanges(TChangeLink *Link) {
    auto it = std::find(FLinks.begin(), FLinks.end(), Link);
    if (it == FLinks.end())
        return;
    FLinks.erase(it);
    Link->FSender = nullptr;
}

TChangeLink::~TChangeLink() { SetSender(nullptr); }

void TChangeLink::SetSender(TCustomImageList *Value) {
    if (FSender == Value)
        return;
    if (FSender)
        FSender->UnRegisterChanges(this);
    if (Value)
        Value->RegisterChanges(this);
}

void TChangeLink::Change() {
    if (OnChange)
        OnChange(FSender);
}

void TCustomImageList::SetWidth(int Value) {
    Value = std::max(1, Value);
    if (FWidth == Value)
        return;
    FWidth = Value;
    FImages.clear(); // changing the size empties the list, as the classic one does
    Changed();
}

void TCustomImageList::SetHeight(int Value) {
    Value = std::max(1, Value);
    if (FHeight == Value)
        return;
    FHeight = Value;
    FImages.clear();
    Changed();
}

void TCustomImageList::Changed() {
    // A copy: a follower may leave the list while it is told.
    const std::vector<TChangeLink *> links = FLinks;
    for (TChangeLink *link : links)
        if (std::find(FLinks.begin(), FLinks.end(), link) != FLinks.end())
            link->Change();
    if (OnChange)
        OnChange(this);
}

int TCustomImageList::AddMasked(const TBitmap *Image, TColor MaskColor) {
    if (!Image || Image->Empty())
        return -1;
    int first = Count();
    auto *src = const_cast<TBitmap *>(Image);
    int pieces = std::max(1, Image->Width() / FWidth);
    for (int i = 0; i < pieces; ++i) {
        auto bmp = std::make_unique<TBitmap>(FWidth, FHeight);
        bmp->Canvas()->CopyRect(Bounds(0, 0, FWidth, FHeight), src->Canvas(), Bounds(i * FWidth, 0, FWidth, FHeight));
        // The picture's pixels are read out once here rather than at every draw.
        TSurface picture(FWidth, FHeight);
        TCanvas onPicture(picture.View());
        BitBlt(&onPicture, 0, 0, FWidth, FHeight, bmp->Canvas(), 0, 0, SRCCOPY);
        std::vector<uint32_t> pixels(picture.Pixels(), picture.Pixels() + size_t(FWidth) * size_t(FHeight));
        FImages.push_back({std::move(bmp), MaskColor, {}, std::move(pixels)});
    }
    Changed();
    return first;
}

int TCustomImageList::AddAlpha(const TSurface &Image) {
    if (Image.Width() != FWidth || Image.Height() != FHeight)
        return -1;
    auto bmp = std::make_unique<TBitmap>(FWidth, FHeight);
    TEntry e{
        nullptr, clNone, std::vector<uint32_t>(Image.Pixels(), Image.Pixels() + size_t(FWidth) * size_t(FHeight)), {}};
    // The bitmap copy (for GetBitmap) shows the picture over white.
    for (int y = 0; y < FHeight; ++y)
        for (int x = 0; x < FWidth; ++x) {
            const uint32_t p = e.Alpha[size_t(y) * size_t(FWidth) + size_t(x)];
            const unsigned a = p >> 24;
            auto mix = [a](unsigned C) { return uint8_t((C * a + 255 * (255 - a) + 127) / 255); };
            bmp->Canvas()->SetPixels(x, y, RGB(mix((p >> 16) & 0xFF), mix((p >> 8) & 0xFF), mix(p & 0xFF)));
        }
    e.Bitmap = std::move(bmp);
    FImages.push_back(std::move(e));
    Changed();
    return Count() - 1;
}

int TCustomImageList::Add(const TBitmap *Image, const TBitmap *) { return AddMasked(Image, clNone); }

void TCustomImageList::Delete(int Index) {
    if (Index < 0 || Index >= Count())
        return;
    FImages.erase(FImages.begin() + Index);
    Changed();
}

void TCustomImageList::Clear() {
    if (FImages.empty())
        return;
    FImages.clear();
    Changed();
}

void TCustomImageList::Draw(TCanvas *Canvas, int X, int Y, int Index, bool Enabled) const {
    if (Index < 0 || Index >= Count())
        return;
    const TEntry &e = FImages[size_t(Index)];
    const size_t n = size_t(FWidth) * size_t(FHeight);
    // What lies beneath is worked on in one piece and copied back through the canvas's clip: a
    // canvas call per pixel cost more than all the rest of a toolbar's paint.
    TSurface work(FWidth, FHeight);
    TCanvas onWork(work.View());
    BitBlt(&onWork, 0, 0, FWidth, FHeight, Canvas, X, Y, SRCCOPY);
    uint32_t *out = work.Pixels();
    if (!e.Alpha.empty()) {
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = e.Alpha[i];
            unsigned a = p >> 24;
            if (a == 0)
                continue;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (!Enabled) {
                // Greyed and half seen through, so that the picture reads as unavailable.
                r = g = b = 128 + (r * 3 + g * 6 + b) / 20;
                a /= 2;
            }
            if (a < 255) {
                const TColorRef under = PixelToRGB(out[i]);
                auto mix = [a](unsigned C, unsigned U) { return (C * a + U * (255 - a) + 127) / 255; };
                r = mix(r, GetRValue(under));
                g = mix(g, GetGValue(under));
                b = mix(b, GetBValue(under));
            }
            out[i] = RGBToPixel(RGB(uint8_t(r), uint8_t(g), uint8_t(b)));
        }
    } else {
        const uint32_t *picture = e.Pixels.data();
        // The colour key compared as a pixel; none matches when the picture has no key.
        const uint32_t key = e.Transparent != clNone ? RGBToPixel(ColorToRGB(e.Transparent)) & 0xFFFFFFu : 0xFFFFFFFFu;
        for (size_t i = 0; i < n; ++i) {
            const uint32_t p = picture[i] & 0xFFFFFFu;
            if (p == key)
                continue;
            if (Enabled) {
                out[i] = 0xFF000000u | p;
                continue;
            }
            const TColorRef c = PixelToRGB(p);
            int lum = (GetRValue(c) * 3 + GetGValue(c) * 6 + GetBValue(c)) / 10;
            // Greyed images are lightened so that they read as unavailable.
            lum = 128 + lum / 2;
            out[i] = RGBToPixel(RGB(uint8_t(lum), uint8_t(lum), uint8_t(lum)));
        }
    }
    BitBlt(Canvas, X, Y, FWidth, FHeight, &onWork, 0, 0, SRCCOPY);
}

bool TCustomImageList::GetBitmap(int Index, TBitmap *Image) const {
    if (Index < 0 || Index >= Count() || !Image)
        return false;
    Image->Assign(FImages[size_t(Index)].Bitmap.get());
    return true;
}
