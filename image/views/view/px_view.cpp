#include "image/views/view/px_view.h"

#include "image/core/util/utility.h"
#include "platform/ui/window_manager.h"

const TMetaClass TPxView::StaticClass("TPxView", &TCustomControl::StaticClass);

TPxView::TPxView(TComponent *AOwner) : TCustomControl(AOwner), FBackground(clBtnFace) {
    SetControlStyle(ControlStyle() + TControlStyle{csAcceptsControls, csOpaque, csReplicatable});
}

TPxView::~TPxView() { NotifyDestroying(FSelf); }

void TPxView::NotifyDestroying(IPxView *Self) {
    if (FDestroyNotified)
        return;
    FDestroyNotified = true;
    FLinks.Notify(Self, true);
}

TPxLinkHandle TPxView::AttachComponent(TPxViewCallback Callback, TObject *Component) {
    return FLinks.Attach(std::move(Callback), Component);
}

void TPxView::DetachComponent(TPxLinkHandle Handle) { FLinks.Detach(Handle); }

void TPxView::NotifyAttached() { FLinks.Notify(FSelf, false); }

void TPxView::SetDpiX(int Value) {
    if (Value != 0)
        FDpiX = Value;
}

void TPxView::SetDpiY(int Value) {
    if (Value != 0)
        FDpiY = Value;
}

void TPxView::PostUpdate() {
    // A view without a window has nobody to post to; its owner updates it directly.
    if (HandleAllocated())
        PostMessage(FHandle, PXM_UPDATE);
}

void TPxView::SetSingleBorder(bool Value) {
    if (Value == FSingleBorder)
        return;
    FSingleBorder = Value;
    ++FBorderChanges;
    if (HandleAllocated())
        RecreateWnd();
}

void TPxView::SetCtl3D(bool Value) {
    FParentCtl3D = false;
    ApplyCtl3D(Value);
}

void TPxView::SetParentCtl3D(bool Value) {
    if (Value == FParentCtl3D)
        return;
    FParentCtl3D = Value;
    if (Value)
        Perform(CM_PARENTCTL3DCHANGED);
}

void TPxView::ApplyCtl3D(bool Value) {
    if (Value == FCtl3D)
        return;
    FCtl3D = Value;
    ++FBorderChanges;
    if (HandleAllocated())
        RecreateWnd();
    // Views inside this one that follow it.
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(CM_PARENTCTL3DCHANGED);
}

void TPxView::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    if (FSingleBorder) {
        if (FCtl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
    // A resize repaints only what it uncovers.
    Params.WindowClass.style &= ~(CS_HREDRAW | CS_VREDRAW);
}

void TPxView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        TCustomControl::WndProc(Message);
        if (OnMouseEnter)
            OnMouseEnter(this);
        return;
    case CM_MOUSELEAVE:
        TCustomControl::WndProc(Message);
        if (OnMouseLeave)
            OnMouseLeave(this);
        return;
    case PXM_UPDATE:
        Update();
        return;
    case CM_PARENTCTL3DCHANGED:
        if (FParentCtl3D) {
            auto *parent = dynamic_cast<TPxView *>(Parent());
            ApplyCtl3D(parent ? parent->Ctl3D() : true);
        }
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

void TPxView::ResetFlatScrollBars() {
    if (!HandleAllocated())
        return;
    for (int bar : {SB_HORZ, SB_VERT}) {
        SetScrollRangeEx(Handle(), bar, 0, 65535, false, true);
        ShowScrollBarEx(Handle(), bar, false, true);
    }
}
