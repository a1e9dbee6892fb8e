// TPxView: the base of the image views. A windowed control with its own canvas that adds a
// background colour, a border (client edge with Ctl3D, a plain line without), mouse enter/leave
// events, a resolution that travels with the shown picture, and the list of components attached
// to the view (told when the view's content changes and once when the view goes away).
#pragma once

#include "image/core/view_services.h"
#include "platform/ui/controls.h"

class TPxView : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TPxView(TComponent *AOwner);
    ~TPxView() override;

    // --- attached components ---
    virtual TPxLinkHandle AttachComponent(TPxViewCallback Callback, TObject *Component);
    virtual void DetachComponent(TPxLinkHandle Handle);
    virtual void NotifyAttached();
    int AttachedCount() const { return FLinks.Count(); }

    virtual TBitmap *GetLegacyBitmap() { return nullptr; }
    virtual TPxBitmap *GetImageBitmap() { return nullptr; }

    virtual void SetDpiX(int Value);
    virtual void SetDpiY(int Value);
    void SetDpi(int X, int Y) {
        SetDpiX(X);
        SetDpiY(Y);
    }
    virtual int DpiX() const { return FDpiX; }
    virtual int DpiY() const { return FDpiY; }
    virtual void ImageChange() {}
    void Update() override { TCustomControl::Update(); }
    virtual void PostUpdate();

    virtual TColor Background() const { return FBackground; }
    virtual void SetBackground(TColor Value) { FBackground = Value; }

    // bsSingle draws a client edge (2 px) with Ctl3D, a 1 px line without; bsNone nothing.
    bool SingleBorder() const { return FSingleBorder; }
    void SetSingleBorder(bool Value);
    bool Ctl3D() const { return FCtl3D; }
    // Setting Ctl3D stops following the parent.
    void SetCtl3D(bool Value);
    // True: Ctl3D is the parent's, when the parent is a view; other parents are three-dimensional.
    bool ParentCtl3D() const { return FParentCtl3D; }
    void SetParentCtl3D(bool Value);
    // Number of times the border changed the window (for the tests of the "no change" rule).
    int BorderChanges() const { return FBorderChanges; }

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

    // Posted by other threads; runs Update on the view's thread.
    static constexpr UINT PXM_UPDATE = 8024;

  protected:
    // Switching flat scroll bars on: both bars start over at the full range, hidden until the next
    // update shows what is needed.
    void ResetFlatScrollBars();
    void CreateParams(TCreateParams &Params) override;
    void WndProc(TMessage &Message) override;
    // Called first thing in the destructor of the most derived view, while the view is whole; the
    // components are told with the view's interface.
    void NotifyDestroying(IPxView *Self);
    void SetSelf(IPxView *Self) { FSelf = Self; }

    TColor FBackground;
    int FDpiX = 0, FDpiY = 0;

  private:
    TPxViewLinks FLinks;
    IPxView *FSelf = nullptr;
    bool FSingleBorder = true;
    bool FCtl3D = true;
    bool FParentCtl3D = true;
    void ApplyCtl3D(bool Value);
    bool FDestroyNotified = false;
    int FBorderChanges = 0;
};
