// The attachment list of the views and the screen start-up, through a fake image view as the
// components of the library will meet it.
#include "image/core/bitmap/px_bitmap.h"
#include "image/core/util/utility.h"
#include "image/core/view_services.h"

#include <gtest/gtest.h>

namespace {

// A view as the image library sees one: an image buffer, links, resolutions and a background.
class TFakeView : public IPxView {
  public:
    ~TFakeView() override { FLinks.Notify(this, true); }
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override {
        return FLinks.Attach(std::move(Callback), Component);
    }
    void DetachComponent(TPxLinkHandle Handle) override { FLinks.Detach(Handle); }
    void NotifyAttached() override { FLinks.Notify(this, false); }
    TBitmap *GetLegacyBitmap() override { return nullptr; }
    TPxBitmap *GetImageBitmap() override { return &Image; }
    void SetDpiX(int Value) override { FDpiX = Value != 0 ? Value : FDpiX; }
    void SetDpiY(int Value) override { FDpiY = Value != 0 ? Value : FDpiY; }
    int DpiX() const override { return FDpiX; }
    int DpiY() const override { return FDpiY; }
    void ImageChange() override { ++Changes; }
    void Update() override { ++Updates; }
    void PostUpdate() override { ++Posted; }
    TColor Background() const override { return FBackground; }
    void SetBackground(TColor Value) override { FBackground = Value; }

    TPxBitmap Image;
    int Changes = 0, Updates = 0, Posted = 0;
    int Links() const { return FLinks.Count(); }

  private:
    TPxViewLinks FLinks;
    int FDpiX = 96, FDpiY = 96;
    TColor FBackground = clBtnFace;
};

struct Call {
    TObject *Component;
    IPxView *View;
    bool Destroying;
};

} // namespace

TEST(PxViewServices, LinksAreNotifiedDetachedAndDroppedOnDestruction) {
    std::vector<Call> calls;
    TObject componentA, componentB;
    auto record = [&](TObject *c, IPxView *v, bool d) { calls.push_back({c, v, d}); };
    auto view = std::make_unique<TFakeView>();
    const TPxLinkHandle a = view->AttachComponent(record, &componentA);
    const TPxLinkHandle b = view->AttachComponent(record, &componentB);
    EXPECT_NE(a, b);
    view->NotifyAttached();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Component, &componentA);
    EXPECT_EQ(calls[1].View, view.get());
    EXPECT_FALSE(calls[1].Destroying);

    view->DetachComponent(-1);
    view->DetachComponent(12345);
    EXPECT_EQ(view->Links(), 2) << "unknown handles are ignored";
    view->DetachComponent(a);
    calls.clear();
    view->NotifyAttached();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Component, &componentB);

    calls.clear();
    view.reset();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_TRUE(calls[0].Destroying);
}

TEST(PxViewServices, ACallbackMayDetachWhileNotified) {
    TObject c1, c2;
    int second = 0;
    TPxLinkHandle h1 = 0, h2 = 0;
    // The view goes first at the end of the scope: its last notice still calls the callbacks,
    // which read h2.
    TFakeView view;
    h1 = view.AttachComponent([&](TObject *, IPxView *v, bool) { v->DetachComponent(h2); }, &c1);
    h2 = view.AttachComponent([&](TObject *, IPxView *, bool) { ++second; }, &c2);
    view.NotifyAttached();
    EXPECT_EQ(second, 0) << "detached before its turn";
    EXPECT_EQ(view.Links(), 1);
    (void)h1;
}

TEST(PxViewServices, ComponentsWorkOnTheViewsBitmapAndResolution) {
    TFakeView view;
    view.SetDpi(300, 0);
    EXPECT_EQ(view.DpiX(), 300);
    EXPECT_EQ(view.DpiY(), 96) << "0 is ignored";
    TPxBitmap *b = view.GetImageBitmap();
    b->Allocate(2, 2, px24RGB);
    b->Fill(double(view.Background()));
    EXPECT_EQ(view.Image.GetPixelRGB(1, 1), TColorToRGB(clBtnFace));
}

TEST(PxViewServices, ScreenStartUpRecordsTheGlobals) {
    InitScreenMetrics(32, 120, 144);
    EXPECT_EQ(ScreenBitsPerPixel, 32);
    EXPECT_EQ(ScreenDPIX, 120);
    EXPECT_EQ(ScreenDPIY, 144);
    EXPECT_EQ(DefaultDPIX, 300);
    EXPECT_EQ(MMXAvailable, IsMMXPresent());
    EXPECT_FALSE(PreviewsDialogFactory) << "no dialog until the views register one";
}
