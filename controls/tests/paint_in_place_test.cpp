// Controls that paint in place rather than through an area-sized bitmap: the background's layers
// land inside its frame as they did from the bitmap, and a partial repaint (a clipped paint) gives
// the same pixels as a full one.
#include "controls/gradient.h"
#include "controls/sx_background.h"
#include "controls/sx_pages.h"
#include "form_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/graphic.h"

namespace {

class PaintInPlaceTest : public StyledFormTest {
  protected:
    // The form's pixels, in its client coordinates.
    struct TShot {
        TSurface Surface;
        TPoint Client;
        uint32_t At(int X, int Y) const { return Surface.Pixel(Client.x + X, Client.y + Y); }
    };
    TShot Shot() {
        Display.ProcessMessages();
        TRect window;
        GetWindowRect(Form->Handle(), window);
        const TPoint client = Form->ClientToScreen({0, 0});
        return {Display.Snapshot(Form->Handle()), {client.x - window.Left, client.y - window.Top}};
    }
    // Paints over an area of the form without asking for a repaint, then has a part of it repainted.
    void SpoilAndRepaint(HWND Wnd, const TRect &Spoilt, const TRect &Repainted) {
        HDC dc = GetDC(Wnd);
        FillRect(dc, Spoilt, TColor(RGB(1, 2, 3)));
        ReleaseDC(Wnd, dc);
        InvalidateRect(Wnd, &Repainted, false);
        Display.ProcessMessages();
    }
};

TEST_F(PaintInPlaceTest, BackgroundLayersShowFromInsideTheFrameAndRepaintAlike) {
    TBitmap red(9, 7, pfDevice);
    FillRect(red.Canvas(), {0, 0, 9, 7}, clRed);
    TPicture picture;
    picture.Assign(&red);
    const int w = 61, h = 47;
    for (TFrameStyle frame : {fsNone, fsFlat, fsGroove})
        for (TGradientDirection d : {gdHorizontalEnd, gdBigSquareBox, gdDiagonalUp})
            for (bool image : {false, true}) {
                auto *b = Make<TSxBackground>();
                b->SetBounds(13, 11, w, h);
                b->SetColor(clWhite);
                b->SetGradientColorStart(clCream);
                b->SetGradientColorStop(clNavy);
                b->SetGradientDirection(d);
                b->SetFrameStyle(frame);
                b->SetImage(&picture);
                b->SetShowImage(image);
                const TShot shown = Shot();
                // What the layers make of the whole area, shown from (f, f) up to the frame.
                TBitmap layers(w, h, pfDevice);
                FillRect(layers.Canvas(), {0, 0, w, h}, clWhite);
                FillGradientArea(layers.Canvas(), {0, 0, w, h}, d, clNavy, clCream, 0);
                if (image)
                    layers.Canvas()->Draw((w - 9) / 2, (h - 7) / 2, &red);
                const int f = frame == fsNone ? 0 : frame == fsFlat ? 1 : 2;
                for (int y = 0; y < h - 2 * f; ++y)
                    for (int x = 0; x < w - 2 * f; ++x)
                        ASSERT_EQ(PixelToRGB(shown.At(13 + f + x, 11 + f + y)), ColorToRGB(layers.Canvas()->Pixels(x, y)))
                            << "frame " << frame << " direction " << d << " image " << image << " at " << x << "," << y;
                // Part of it spoilt and repainted: the same pixels as before.
                SpoilAndRepaint(Form->Handle(), {13, 11, 13 + w, 11 + h}, {30, 20, 60, 45});
                const TShot again = Shot();
                for (int y = 20; y < 45; ++y)
                    for (int x = 30; x < 60; ++x)
                        ASSERT_EQ(again.At(x, y), shown.At(x, y)) << "frame " << frame << " at " << x << "," << y;
                delete b;
            }
}

TEST_F(PaintInPlaceTest, TabsRepaintedInPartShowWhatAFullPaintShows) {
    auto *pc = Make<TSxPageControl>();
    pc->SetBounds(10, 10, 260, 150);
    for (int i = 0; i < 4; ++i) {
        auto *sheet = new TSxTabSheet(Form);
        sheet->SetCaption("Page " + std::to_string(i + 1));
        sheet->SetPageControl(pc);
    }
    pc->SetActivePageIndex(1);
    Display.ProcessMessages();
    const TSurface full = Display.Snapshot(pc->Handle());
    // Areas across tabs, the current tab's edge and the card's corner.
    for (TRect part : {TRect{0, 0, 260, 30}, TRect{40, 5, 90, 40}, TRect{200, 10, 260, 60}, TRect{3, 17, 11, 25}}) {
        SpoilAndRepaint(pc->Handle(), {0, 0, 260, 150}, part);
        const TSurface again = Display.Snapshot(pc->Handle());
        for (int y = part.Top; y < part.Bottom; ++y)
            for (int x = part.Left; x < part.Right; ++x)
                ASSERT_EQ(again.Pixel(x, y), full.Pixel(x, y)) << "part " << part.Left << "," << part.Top << " at " << x
                                                               << "," << y;
    }
    // The whole strip again: no spoilt pixel left anywhere.
    SpoilAndRepaint(pc->Handle(), {0, 0, 260, 150}, {0, 0, 260, 150});
    const TSurface whole = Display.Snapshot(pc->Handle());
    EXPECT_TRUE(std::equal(whole.Pixels(), whole.Pixels() + 260 * 150, full.Pixels()));
}

} // namespace
