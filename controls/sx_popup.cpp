#include "controls/sx_popup.h"

#include "controls/sx_common.h"
#include "platform/ui/forms.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

// --- TSxCustomPopup ---------------------------------------------------------------------------------

TSxCustomPopup::TSxCustomPopup(TComponent *AOwner) : TSxPanel(AOwner) {
    SetBorderWidth(2);
    SetBorderOuter(fsPopup);
    SetFlatColorAdjustment(0);
    SetVisible(false);
}

// --- TSxPopupPanel ----------------------------------------------------------------------------------

// The panel is a holder, not a framed panel: a form names only what the pop-up uses.
const TMetaClass TSxPopupPanel::StaticClass("TSxPopupPanel", &TCustomControl::StaticClass, &TSxPopupPanel::Publish,
                                            &ComponentFactory<TSxPopupPanel>);

void TSxPopupPanel::Publish(TPropertyTable &Table) {
    TPublisher<TSxPopupPanel> p(Table);
    using T = TSxPopupPanel;
    p.Enumeration("Alignment", AlignmentInfo, &T::Alignment, &T::SetAlignment).Default(taRightJustify);
    p.Boolean("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true);
    p.Integer("Color", &T::Color, &T::SetColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap())
        .Stored([](T *c) { return !c->ParentColor(); });
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    p.Event("OnPopup", &T::OnPopup);
    p.Event("OnClose", &T::OnClose);
}

TSxPopupPanel::TSxPopupPanel(TComponent *AOwner) : TSxCustomPopup(AOwner) {
    SetAlignment(taRightJustify);
    SetBounds(0, 0, 100, 100);
    FParentColor = false;
    SetColor(clBtnFace);
    FControlStyle.Include(csAcceptsControls);
}

TSxPopupPanel::~TSxPopupPanel() { ClosePopup(); }

void TSxPopupPanel::ClosePopup() {
    if (!FPopup)
        return;
    FPopup->SetCancelled(false);
    if (FPopup->HandleAllocated())
        PostMessage(FPopup->Handle(), CM_CLOSEPOPUP);
}

namespace sxcontrols {
namespace {
// The panel's size around its children: their extent plus the panel's border insets, with the
// children moved inside the border.
void FitToChildren(TSxPopupPanel *Panel) {
    if (Panel->ControlCount() == 0)
        return;
    const TRect inner = Panel->AdjustRectForBorders({0, 0, Panel->Width(), Panel->Height()}, true);
    int right = 0, bottom = 0;
    for (int i = 0; i < Panel->ControlCount(); ++i) {
        TControl *c = Panel->Controls(i);
        if (c->Left() < inner.Left || c->Top() < inner.Top)
            c->SetBounds(std::max(c->Left(), int(inner.Left)), std::max(c->Top(), int(inner.Top)), c->Width(),
                         c->Height());
        right = std::max(right, c->Left() + c->Width());
        bottom = std::max(bottom, c->Top() + c->Height());
    }
    Panel->SetBounds(Panel->Left(), Panel->Top(), right + (Panel->Width() - inner.Right),
                     bottom + (Panel->Height() - inner.Bottom));
}
} // namespace
} // namespace sxcontrols

bool TSxPopupPanel::PopupBelow(TControl *Control) {
    if (FPopup)
        return false;
    FPopupControl = Control;
    HWND focus = GetFocus();
    struct TForget {
        TSxPopupPanel *Self;
        ~TForget() {
            Self->FPopupControl = nullptr;
            Self->FPopup = nullptr;
        }
    } forget{this};
    if (OnPopup)
        OnPopup(this);
    if (FAutoSize)
        sxcontrols::FitToChildren(this);
    // Freed here, after its loop has returned and the panel has forgotten it.
    std::unique_ptr<TSxPopup> popup(new TSxPopup(this));
    FPopup = popup.get();
    bool result = popup->Popup(Control, Alignment());
    FPopup = nullptr;
    popup.reset();
    if (OnClose)
        OnClose(this);
    if (focus && IsWindow(focus) && GetFocus() != focus)
        ::SetFocus(focus);
    return result;
}

// --- TSxPopup ---------------------------------------------------------------------------------------

TSxPopup::TSxPopup(TSxPopupPanel *Panel) : TSxCustomPopup(nullptr), FPanel(Panel) {
    SetColor(Panel->Color());
    Font()->Assign(Panel->Font());
    SetBorderWidth(Panel->BorderWidth());
    SetBorderOuter(Panel->BorderOuter());
    SetBorderInner(Panel->BorderInner());
    SetHint(Panel->Hint());
    SetShowHint(Panel->ShowHint());
}

TSxPopup::~TSxPopup() {
    // A close request still queued for this window has nobody to go to any more.
    if (HandleAllocated()) {
        MSG m;
        while (PeekMessage(m, Handle(), CM_CLOSEPOPUP, CM_CLOSEPOPUP, PM_REMOVE)) {
        }
    }
}

void TSxPopup::CreateParams(TCreateParams &Params) {
    TSxCustomPopup::CreateParams(Params);
    Params.Style = WS_POPUP;
    Params.ExStyle |= WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
}

TPoint TSxPopup::PlaceOrigin(const TRect &Control, TSize Size, TAlignment Alignment) {
    int left = Control.Left;
    if (Alignment == taRightJustify)
        left = Control.Right - Size.cx;
    else if (Alignment == taCenter)
        left = (Control.Left + Control.Right) / 2 - Size.cx / 2;
    return {left, Control.Bottom};
}

TRect TSxPopup::PlaceAt(const TRect &Control, TSize Size, TAlignment Alignment, const TRect &WorkArea) {
    auto [left, top] = PlaceOrigin(Control, Size, Alignment);
    if (left + Size.cx > WorkArea.Right)
        left = WorkArea.Right - Size.cx;
    if (top + Size.cy > WorkArea.Bottom)
        top = Control.Top - Size.cy;
    left = std::max(left, int(WorkArea.Left));
    top = std::max(top, int(WorkArea.Top));
    return {left, top, left + Size.cx, top + Size.cy};
}

void TSxPopup::MoveChildren(TWinControl *From, TWinControl *To) {
    std::vector<TControl *> children;
    for (int i = 0; i < From->ControlCount(); ++i)
        children.push_back(From->Controls(i));
    for (TControl *c : children)
        c->SetParent(To);
}

bool TSxPopup::Popup(TControl *Control, TAlignment Alignment) {
    TRect at;
    if (auto *w = dynamic_cast<TWinControl *>(Control); w && w->HandleAllocated())
        GetWindowRect(w->Handle(), at);
    else if (Control->Parent()) {
        TPoint p = Control->Parent()->ClientToScreen({Control->Left(), Control->Top()});
        at = {p.x, p.y, p.x + Control->Width(), p.y + Control->Height()};
    }
    MoveChildren(FPanel, this);
    struct TRestore {
        TSxPopup *Self;
        ~TRestore() {
            Self->SetVisible(false);
            Self->MoveChildren(Self, Self->FPanel);
        }
    } restore{this};
    FTarget = nullptr;
    for (int i = 0; i < ControlCount() && !FTarget; ++i)
        if (auto *w = dynamic_cast<TWinControl *>(Controls(i)); w && w->Enabled() && w->Visible())
            FTarget = w;
    const TSize size{FPanel->Width(), FPanel->Height()};
    // The monitor the pop-up would open on, not the one it was last shown on.
    const TRect work = MonitorWorkAreaRect(Screen->MonitorFromPoint(PlaceOrigin(at, size, Alignment), mdNearest));
    TRect r = PlaceAt(at, size, Alignment, work);
    SetBounds(r.Left, r.Top, r.Width(), r.Height());
    FCancel = true;
    FClosed = false;
    // The press that opened us must not keep the mouse: the next press belongs to the pop-up.
    SetCaptureControl(nullptr);
    SetVisible(true);
    UpdateWindow(Handle());
    RunLoop();
    return !FCancel;
}

namespace sxcontrols {
namespace {
bool IsButtonPress(UINT Msg) {
    switch (Msg) {
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
        return true;
    default:
        return false;
    }
}
} // namespace
} // namespace sxcontrols

void TSxPopup::RunLoop() {
    HWND self = Handle();
    // The filter sees the messages whichever loop handles them (a nested one included).
    // A modal window opened from the pop-up (the colour dialog) gets its messages untouched.
    const int modalLevel = Application->ModalLevel();
    const int filter = AddMessageFilter([this, self, modalLevel](MSG &M) {
        if (Application->ModalLevel() > modalLevel)
            return false;
        if (M.message == WM_KILLFOCUS || M.message == WM_ACTIVATEAPP || M.message == CM_DEACTIVATE) {
            FClosed = true;
            return false;
        }
        if (sxcontrols::IsButtonPress(M.message) && M.hwnd != self && !IsChild(self, M.hwnd)) {
            FClosed = true; // the click is eaten
            return true;
        }
        if (M.message >= WM_KEYFIRST && M.message <= WM_KEYLAST && IsWindow(self)) {
            SendMessage(self, M.message, M.wParam, M.lParam);
            return true;
        }
        return false;
    });
    struct TRemove {
        int Id;
        ~TRemove() { RemoveMessageFilter(Id); }
    } remove{filter};
    while (!FClosed && !Application->Terminated())
        Application->HandleMessage();
}

void TSxPopup::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    case WM_NCACTIVATE:
        Message.Result = 0;
        return;
    case WM_SYSCOMMAND:
        PostMessage(Handle(), CM_CLOSEPOPUP);
        return;
    case CM_CLOSEPOPUP:
        // Marked only: the panel frees the pop-up once the loop has returned.
        FClosed = true;
        return;
    default:
        break;
    }
    if (Message.Msg >= WM_KEYFIRST && Message.Msg <= WM_KEYLAST) {
        if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE)
            PostMessage(Handle(), CM_CLOSEPOPUP);
        if (FTarget && FTarget->HandleAllocated()) {
            Message.Result = SendMessage(FTarget->Handle(), Message.Msg, Message.WParam, Message.LParam);
            return;
        }
    }
    TSxCustomPopup::WndProc(Message);
}
