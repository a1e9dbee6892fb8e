#include "image/views/effects/preset_images.h"

#include "image/core/bitmap/px_bitmap.h"
#include "image/formats/format_registry.h"
#include "image/formats/image_io.h"
#include "platform/system/clipboard_formats.h"

#include <gtest/gtest.h>

namespace {

TEST(PresetImages, FourFramesDecodeToTheirSizesAndFormatsWithAFlatInnerArea) {
    struct {
        int W, H, Samples;
        bool Palette, Alpha;
        TRect Inner;
    } expected[] = {
        {162, 159, 4, false, true, {18, 29, 140, 119}},
        {112, 100, 3, false, false, {13, 1, 95, 98}},
        {163, 108, 1, true, true, {30, 14, 147, 92}},
        {150, 150, 1, true, false, {17, 17, 131, 131}},
    };
    const auto &list = PxPresetImages();
    ASSERT_EQ(list.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i + 1);
        const TPxPresetImage &p = *list[i];
        const auto &e = expected[i];
        EXPECT_EQ(p.Format, ioPNG);
        EXPECT_EQ(p.Inner, e.Inner);
        TPxImageIO io;
        io.LoadFromBuffer(p.Stream, p.Size, ioPNG);
        EXPECT_EQ(io.PxBitmap()->Width(), e.W);
        EXPECT_EQ(io.PxBitmap()->Height(), e.H);
        EXPECT_EQ(io.Params().BitsPerSample, 8);
        EXPECT_EQ(io.Params().SamplesPerPixel, e.Samples);
        EXPECT_EQ(io.Params().ColorMapCount > 0, e.Palette);
        EXPECT_EQ(io.PxBitmap()->HasAlphaChannel(), e.Alpha);

        // The picture area is one colour, the frame around it another.
        TPxBitmap *b = io.PxBitmap();
        const TRect r = e.Inner;
        const TRGB inner = b->GetPixelRGB(r.Left, r.Top);
        for (TPoint q : {TPoint{r.Right - 1, r.Top}, TPoint{r.Left, r.Bottom - 1}, TPoint{r.Right - 1, r.Bottom - 1},
                         TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2}})
            EXPECT_TRUE(b->GetPixelRGB(q.x, q.y) == inner) << q.x << ", " << q.y;
        EXPECT_FALSE(b->GetPixelRGB(r.Left - 1, (r.Top + r.Bottom) / 2) == inner);
        EXPECT_FALSE(b->GetPixelRGB(r.Right, (r.Top + r.Bottom) / 2) == inner);
    }
}

TEST(PresetImages, NestedStartsBuildTheListOnceAndTheLastEndFreesIt) {
    // The library's own start-up holds one start already.
    ASSERT_EQ(PxPresetImages().size(), 4u);
    const uint8_t *first = PxPresetImages()[0]->Stream;
    PresetImagesInitialize();
    EXPECT_EQ(PxPresetImages().size(), 4u);
    PresetImagesFinalize();
    EXPECT_EQ(PxPresetImages().size(), 4u);
    PresetImagesFinalize();
    EXPECT_TRUE(PxPresetImages().empty());
    PresetImagesFinalize(); // an unmatched end changes nothing
    PresetImagesInitialize();
    ASSERT_EQ(PxPresetImages().size(), 4u);
    EXPECT_EQ(PxPresetImages()[0]->Stream, first);
}

TEST(TextMemoClipboardFormat, IsTheRegisteredNumberOfItsName) {
    const unsigned format = PxTextMemoClipboardFormat();
    EXPECT_GE(format, 0xC000u); // a registered format, not a standard one
    EXPECT_EQ(RegisterClipboardFormat("PXIMAGE TEXTMEMO"), format);
    EXPECT_NE(RegisterClipboardFormat("PXIMAGE TEXTMEMO 2"), format);
}

} // namespace
