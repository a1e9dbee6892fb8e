#include "editor/control/gutter_images.h"

#include "platform/core/properties.h"
#include "platform/graphics/canvas.h"

#include <string>

const TMetaClass TGutterImage::StaticClass{"TGutterImage", &TEdNamedItem::StaticClass, &TGutterImage::Publish,
                                           &CollectionItemFactory<TGutterImage>};
const TMetaClass TEdGutterImages::StaticClass{"TEdGutterImages", &TCustomEdNamedItems::StaticClass};

void TGutterImage::Publish(TPropertyTable &Table) {
    TPublisher<TGutterImage> p(Table);
    p.String("Name", &TGutterImage::Name, &TGutterImage::SetName);
    p.Object("Glyph", &TGutterImage::Glyph, &TGutterImage::SetGlyph);
    p.Integer("BookmarkIndex", &TGutterImage::BookmarkIndex, &TGutterImage::SetBookmarkIndex).Default(-1);
}

TGutterImage::TGutterImage(TCollection *Collection) : TEdNamedItem(Collection), FGlyph(std::make_unique<TBitmap>()) {
    FGlyph->OnChange = [this](TObject *) { Changed(); };
}

TGutterImage::~TGutterImage() { FGlyph->OnChange = nullptr; }

void TGutterImage::SetBookmarkIndex(int Value) {
    if (Value == FBookmarkIndex)
        return;
    FBookmarkIndex = Value;
    Changed();
}

TEdGutterImages::TEdGutterImages(TPersistent *AOwner) : TEdNamedItems(AOwner, &TGutterImage::StaticClass) {}

namespace {

constexpr TColor GlyphBack = 0xFF00FF; // transparent

void NewGlyph(TBitmap &B, int W, int H) {
    B.SetSize(W, H);
    TCanvas &c = *B.Canvas();
    c.Brush()->SetColor(GlyphBack);
    c.FillRect({0, 0, W, H});
    B.SetTransparentColor(GlyphBack);
    B.SetTransparent(true);
}

// A red stop sign.
void DrawBreakPoint(TBitmap &B) {
    NewGlyph(B, 12, 12);
    TCanvas &c = *B.Canvas();
    c.Brush()->SetColor(clRed);
    c.Pen()->SetColor(clMaroon);
    c.Ellipse(1, 1, 11, 11);
}

// A bookmark tab with its digit.
void DrawBookmark(TBitmap &B, int N) {
    NewGlyph(B, 11, 14);
    TCanvas &c = *B.Canvas();
    c.Brush()->SetColor(0x80FFFF);
    c.Pen()->SetColor(clOlive);
    c.Rectangle(0, 0, 11, 14);
    TFont f;
    f.SetName("DejaVu Sans");
    f.SetHeight(-10);
    f.SetStyle({fsBold});
    f.SetColor(clBlack);
    c.SetFont(&f);
    c.Brush()->SetStyle(bsClear);
    const AnsiString digit = std::to_string(N);
    c.TextOut((11 - c.TextWidth(digit)) / 2, (14 - c.TextHeight(digit)) / 2, digit);
    c.Brush()->SetStyle(bsSolid);
}

} // namespace

void TEdGutterImages::SetDefaults() {
    BeginUpdate();
    Clear();
    auto *bp = static_cast<TGutterImage *>(Add());
    bp->SetName("BreakPoint");
    DrawBreakPoint(*bp->Glyph());
    for (int n = 0; n < 10; ++n) {
        auto *g = static_cast<TGutterImage *>(Add());
        g->SetName("Bookmark" + std::to_string(n));
        DrawBookmark(*g->Glyph(), n);
        g->SetBookmarkIndex(n);
    }
    EndUpdate();
}
