// The design surface on the headless display: the empty widget painted with its solid, gradient or
// no background and its solid or dashed border, the two widgets' previews, dragging and resizing
// widgets with the mouse, and the preview window with its browser stand-in.
#include "document_fixture.h"

#include "gif/gif_extensions.h"
#include "gif/gif_picture.h"
#include "platform/core/streams.h"
#include "platform/web/web_browser.h"

namespace {

class DocumentViewTest : public DocumentTest {
  protected:
    // A pixel of the document's surface as red, green, blue.
    TColorRef At(TControl *C, int X, int Y) {
        Display.ProcessMessages();
        TPoint s = C->ClientToScreen({X, Y});
        TRect wr;
        GetWindowRect(Form->Handle(), wr);
        return PixelToRGB(GetWindowSurface(Form->Handle()).Row(s.y - wr.Top)[s.x - wr.Left]);
    }
    void Snapshot(const char *Name) {
        Display.ProcessMessages();
        Display.SaveSnapshot(Form->Handle(), AnsiString(TEST_BINARY_DIR) + "/" + Name);
    }
};

TEST_F(DocumentViewTest, EmptyWidgetIsPaintedWithItsDefaults) {
    Snapshot("document_default.png");
    EXPECT_EQ(At(Doc, 100, 30), RGB(255, 255, 255));             // solid white fill
    EXPECT_EQ(At(Doc, 0, 20), RGB(0, 0, 0));                     // border, left
    EXPECT_EQ(At(Doc, 234, 39), RGB(0, 0, 0));                   // border, bottom right
    EXPECT_EQ(At(Doc->TextField(), 0, 10), RGB(153, 153, 145));  // field's outer left edge
    EXPECT_EQ(At(Doc->TextField(), 5, 0), RGB(119, 119, 111));   // field's top edge
    EXPECT_EQ(At(Doc->TextField(), 60, 10), RGB(255, 255, 255)); // field's box, no text
    EXPECT_EQ(At(Doc->Button(), 5, 4), RGB(248, 248, 248));      // button's inner box
    const TColorRef mark = At(Doc->Button(), 10, 0);             // selection mark: red or white dots
    EXPECT_TRUE(mark == RGB(255, 0, 0) || mark == RGB(255, 255, 255));
}

TEST_F(DocumentViewTest, BackgroundAndBorderFollowTheSettings) {
    Doc->SetFillColor(clBlue);
    Doc->SetGradientColor(clRed);
    Doc->SetGradientFill(true);
    Snapshot("document_gradient.png");
    const TColorRef upperLeft = At(Doc, 1, 1), lowerRight = At(Doc, 233, 38);
    EXPECT_GT(GetRValue(upperLeft), 200);  // the gradient colour at the upper left
    EXPECT_GT(GetBValue(lowerRight), 200); // the fill colour at the lower right

    Doc->SetSolidFill(true);
    Doc->SetBorderSolid(false);
    Snapshot("document_dashed.png");
    int black = 0;
    for (int x = 1; x < 60; ++x)
        black += At(Doc, x, 0) == RGB(0, 0, 0);
    EXPECT_GT(black, 10);
    EXPECT_LT(black, 50); // dotted, not solid
    EXPECT_EQ(At(Doc, 100, 30), RGB(0, 0, 255));

    Doc->SetShowBorder(false);
    EXPECT_EQ(At(Doc, 0, 20), RGB(0, 0, 255));
}

// Writes a 120 x 40 animation: a red frame, then a blue one, 12 hundredths each, looping for ever.
void WriteTwoFrameGif(const AnsiString &Path) {
    TGIFPicture gif;
    gif.GlobalColorMap().AppendColor(clRed);
    gif.GlobalColorMap().AppendColor(clBlue);
    for (int i = 0; i < 2; ++i) {
        auto frame = std::make_unique<TGIFSubImage>(&gif);
        frame->SetFrameBounds(0, 0, 120, 40);
        std::fill(frame->Data(), frame->Data() + frame->DataSize(), uint8_t(i));
        if (i == 0)
            frame->Extensions().Add(std::make_unique<TGIFAppExtNSLoop>(frame.get()));
        auto gce = std::make_unique<TGIFGraphicControlExtension>(frame.get());
        gce->SetDelay(12);
        frame->Extensions().Add(std::move(gce));
        gif.AddFrame(std::move(frame));
    }
    gif.SaveToFile(Path);
}

TEST_F(DocumentViewTest, AnimatedGifBackgroundPlaysOnTheDesignSurface) {
    RegisterGIFPicture();
    const AnsiString path = Root + "media/back.gif";
    WriteTwoFrameGif(path);
    Doc->SetImageFill(true);
    Doc->SetBackgroundImage(path);
    EXPECT_EQ(At(Doc, 100, 30), RGB(255, 0, 0));     // frame 0 at once
    EXPECT_EQ(At(Doc, 135, 36), RGB(255, 255, 255)); // the fill beside the picture
    Display.AdvanceTime(144);                        // 12 hundredths of 12 ms
    EXPECT_EQ(At(Doc, 100, 30), RGB(0, 0, 255));
    Snapshot("document_gif_background.png");
    Display.AdvanceTime(144);
    EXPECT_EQ(At(Doc, 100, 30), RGB(255, 0, 0)); // looping
    // The window goes away mid-animation: its picture's painter stops with it.
    delete Form;
    Form = nullptr;
    CurrentDocument = nullptr;
    Display.AdvanceTime(1000);
    UnregisterGIFPicture();
}

TEST_F(DocumentViewTest, DraggingAWidgetMovesSelectsAndMarksIt) {
    Doc->ClearModified();
    FflashTextField *tf = Doc->TextField();
    TPoint from = THeadlessDisplay::CenterOf(tf);
    Display.Drag(from, {from.x + 20, from.y + 6});
    Display.ProcessMessages();
    EXPECT_EQ(tf->Left(), 30);
    EXPECT_EQ(tf->Top(), 16);
    EXPECT_EQ(tf->X(), 30);
    EXPECT_EQ(tf->Y(), 16);
    EXPECT_TRUE(tf->Modified());
    EXPECT_TRUE(Doc->Modified());
    EXPECT_EQ(Doc->SelectedWidget(), tf);
    EXPECT_EQ(Doc->Controls(0), tf); // behind its sibling
    Snapshot("document_dragged.png");
}

TEST_F(DocumentViewTest, AWidgetDraggedPastTheDocumentStaysWhereItCanBeTakenAgain) {
    FflashTextField *tf = Doc->TextField(); // 135 by 20 at (10, 10)
    const int right = Doc->ClientWidth() - 1, bottom = Doc->ClientHeight() - 1;
    // Taken by its middle and dropped far below and to the left of the document: the point it was
    // taken by stops at the document's edge.
    const TPoint grab{67, 10};
    TPoint from = tf->ClientToScreen(grab);
    Display.Drag(from, {from.x - 600, from.y + 300});
    Display.ProcessMessages();
    EXPECT_EQ(tf->Left() + grab.x, 0);
    EXPECT_EQ(tf->Top() + grab.y, bottom);
    EXPECT_EQ(tf->X(), tf->Left());
    EXPECT_EQ(tf->Y(), tf->Top());
    // And it can be taken there and brought back.
    from = tf->ClientToScreen(grab);
    Display.Drag(from, {from.x + 10, from.y - 20});
    Display.ProcessMessages();
    EXPECT_EQ(tf->Left() + grab.x, 10);
    EXPECT_EQ(tf->Top() + grab.y, bottom - 20);

    // Sizing by the right edge stops at the document's right edge too.
    tf->SetBounds(10, 10, 135, 20);
    const TPoint edge = tf->ClientToScreen({133, 10});
    Display.Drag(edge, {edge.x + 500, edge.y});
    Display.ProcessMessages();
    EXPECT_EQ(tf->Left(), 10);
    EXPECT_EQ(tf->Width(), 135 + right - (10 + 133));
}

TEST_F(DocumentViewTest, BorderZonesResizeAWidget) {
    FflashTextField *tf = Doc->TextField(); // 135 by 20
    struct {
        int X, Y, Hit;
    } zones[] = {{4, 4, HTTOPLEFT},    {131, 2, HTTOPRIGHT}, {131, 16, HTBOTTOMRIGHT}, {2, 16, HTBOTTOMLEFT},
                 {2, 10, HTLEFT},      {60, 3, HTTOP},       {131, 10, HTRIGHT},       {60, 16, HTBOTTOM},
                 {130, 10, HTNOWHERE}, {60, 15, HTNOWHERE},  {5, 10, HTNOWHERE}};
    for (auto &z : zones)
        EXPECT_EQ(tf->BorderHitTest(z.X, z.Y), z.Hit) << z.X << "," << z.Y;

    Doc->ClearModified();
    TPoint edge = tf->ClientToScreen({133, 10});
    Display.Drag(edge, {edge.x + 25, edge.y});
    Display.ProcessMessages();
    EXPECT_EQ(tf->Width(), 160);
    EXPECT_EQ(tf->FieldWidth(), 160);
    EXPECT_EQ(tf->Left(), 10);
    EXPECT_TRUE(Doc->Modified());
}

} // namespace
