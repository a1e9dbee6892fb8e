// TPxView: the base of the image views. A windowed control with its own canvas that adds a
// background colour, a border (client edge with Ctl3D, a plain line without), mouse enter/leave
// events, a resolution that travels with the shown picture, and the list of components attached
// to the view (told when the view's content changes and once when the view goes away).
#pragma once

#include "image/core/view_services.h"
#include "platform/ui/controls.h"

class TPxView : public TCustomControl, public IPxView {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPxView(TComponent *AOwner);
    ~TPxView() override;

    // --- attached components ---
    TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component) override;
    void DetachComponent(TPxLinkHandle Handle) override;
    void NotifyAttached() override;
    int AttachedCount() const { return FLinks.Count(); }

    TBitmap *GetLegacyBitmap() override { return nullptr; }
    TPxBitmap *GetImageBitmap() override { return nullptr; }

    void SetDpiX(int Value) override;
    void SetDpiY(int Value) override;
    int DpiX() const override { return FDpiX; }
    int DpiY() const override { return FDpiY; }
    void ImageChange() override {}
    void Update() override { TCustomControl::Update(); }
    void PostUpdate() override;

    TColor Background() const override { return FBackground; }
    void SetBackground(TColor Value) override { FBackground = Value; }

    // bsSingle draws a client edge (2 px) with Ctl3D, a 1 px line without; bsNone nothing.
    bool SingleBorder() const { return FSingleBorder; }
    void SetSingleBorder(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    void SetCtl3D(bool Value);
    // Number of times the border changed the window (for the tests of the "no change" rule).
    int BorderChanges() const { return FBorderChanges; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Posted by other threads; runs Update on the view's thread.
    static constexpr UINT PXM_UPDATE = 8024;

  protected:
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;
    // Called first thing in the destructor of the most derived view, while the view is whole.
    void NotifyDestroying();

    TColor FBackground;
    int FDpiX = 0, FDpiY = 0;

  private:
    TPxViewLinks FLinks;
    bool FSingleBorder = true;
    bool FCtl3D = true;
    bool FDestroyNotified = false;
    int FBorderChanges = 0;
};
