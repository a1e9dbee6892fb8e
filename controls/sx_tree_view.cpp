#include "controls/sx_tree_view.h"

#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/timer.h"

const TMetaClass TSxTreeView::StaticClass("TSxTreeView", &TTreeView::StaticClass, &TSxTreeView::Publish,
                                          &ComponentFactory<TSxTreeView>);

void TSxTreeView::Publish(TPropertyTable &Table) {
    TPublisher<TSxTreeView> p(Table);
    using T = TSxTreeView;
    sxcontrols::PublishFraming(p);
    p.Boolean("AutoSelect", &T::AutoSelect, &T::SetAutoSelect).Default(false);
    p.Boolean("AutoExpand", &T::AutoExpand, &T::SetAutoExpand).Default(false);
    p.Enumeration("DragKind", DragKindInfo, &T::DragKind, &T::SetDragKind).Default(dkDrag);
    p.Event("OnStartDock", &T::OnStartDock);
    p.Event("OnEndDock", &T::OnEndDock);
    sxcontrols::PublishAutoDrag(p);
    p.Event("OnNodeContextMenu", &T::OnNodeContextMenu);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxTreeView::TSxTreeView(TComponent *AOwner)
    : TSxFramed<TTreeView>(AOwner), TSxAutoDrag(this, true), FSelectionPen(new TPen) {
    FSelectionPen->SetColor(clBtnShadow);
    FSelectionPen->OnChange = [this](TObject *) { Invalidate(); };
    SetTabStop(true);
}

TSxTreeView::~TSxTreeView() = default;

void TSxTreeView::SetAutoSelect(bool Value) {
    FAutoSelect = Value;
    if (Value)
        TTreeView::SetAutoExpand(false);
}

void TSxTreeView::SetAutoExpand(bool Value) {
    TTreeView::SetAutoExpand(Value);
    if (Value)
        FAutoSelect = false;
}

TTreeNode *TSxTreeView::GetSelected() const {
    if (!HandleAllocated())
        return nullptr;
    if (RightClickSelect() && FRightClicked)
        return FRightClicked;
    return Selected();
}

void TSxTreeView::Expand(TTreeNode *Node) {
    TSxFramed<TTreeView>::Expand(Node);
    if (FAutoSelect && Node)
        SetSelected(Node);
}

void TSxTreeView::Collapse(TTreeNode *Node) {
    TSxFramed<TTreeView>::Collapse(Node);
    if (FAutoSelect && Node)
        SetSelected(Node);
}

void TSxTreeView::Paint() {
    TSxFramed<TTreeView>::Paint();
    // Without the focus the selection would be hard to see: a frame shows where it is.
    TTreeNode *node = Selected();
    if (Focused() || !node || !HideSelection())
        return;
    TRect r = node->DisplayRect(true);
    if (r.Right <= r.Left)
        return;
    TCanvas *c = Canvas();
    c->Pen()->Assign(FSelectionPen.get());
    c->Brush()->SetStyle(bsClear);
    c->Rectangle(r);
    c->Brush()->SetStyle(bsSolid);
}

void TSxTreeView::DoNodeContextMenu(TTreeNode *Node, TPoint &Pos, TPopupMenu *&Menu) {
    if (OnNodeContextMenu)
        OnNodeContextMenu(this, Node, Pos, Menu);
}

void TSxTreeView::ShowNodeContextMenu(TTreeNode *Node, TPoint Screen) {
    TPopupMenu *menu = dynamic_cast<TPopupMenu *>(PopupMenu());
    DoNodeContextMenu(Node, Screen, menu);
    if (!menu)
        return;
    menu->SetPopupComponent(this);
    menu->Popup(Screen.x, Screen.y);
}

bool TSxTreeView::ClickNodeContextMenu(TPoint Pos) {
    FRightClicked = GetNodeAt(Pos.x, Pos.y);
    TControlGuard alive(this);
    ShowNodeContextMenu(FRightClicked, ClientToScreen(Pos));
    if (!alive)
        return false;
    // The click had its menu (or none, as the event chose): the context-menu message after it
    // must not bring the tree's own menu.
    FMenuShown = true;
    FRightClicked = nullptr;
    return true;
}

void TSxTreeView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    FTip.Hide();
    if (Button == mbRight && !ClickNodeContextMenu({X, Y}))
        return;
    TSxFramed<TTreeView>::MouseDown(Button, Shift, X, Y);
}

void TSxTreeView::KeyDown(unsigned short &Key, TShiftState Shift) {
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    const bool shiftOnly = Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if ((Key == VK_APPS && plain) || (Key == VK_F10 && shiftOnly)) {
        Key = 0;
        // Never the echo of a click: a menu a click opened may have eaten its context message.
        FMenuShown = false;
        Perform(WM_CONTEXTMENU, WPARAM(Handle()), LPARAM(-1));
        return;
    }
    TSxFramed<TTreeView>::KeyDown(Key, Shift);
}

void TSxTreeView::WndProc(TMessage &Message) {
    // A dmAutomatic tree drags itself once a press has moved.
    if (AutoDragMessage(Message))
        return;
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        // A right click was handled already; the keyboard's menu key comes here alone.
        if (FMenuShown) {
            FMenuShown = false;
            return;
        }
        if (LPARAM(Message.LParam) == -1) {
            TTreeNode *node = Selected();
            TRect r = node ? node->DisplayRect(true) : TRect{};
            ShowNodeContextMenu(node, ClientToScreen({r.Left, r.Bottom}));
            FMenuShown = false;
            return;
        }
        break;
    default:
        break;
    }
    TSxFramed<TTreeView>::WndProc(Message);
    if (Message.Msg == CM_MOUSELEAVE || Message.Msg == WM_DESTROY)
        FTip.Hide();
}

// --- node tips --------------------------------------------------------------------------------------

// With ToolTips, the node under the pointer shows whole over its label when the tree cuts it off.
void TSxTreeView::UpdateNodeTip(TPoint Pos) {
    TTreeNode *node = GetNodeAt(Pos.x, Pos.y);
    const TRect label = node ? node->DisplayRect(true) : TRect{};
    if (!node || !ToolTips() || IsEditing() || ComponentState().Contains(csDesigning) || !PtInRect(label, Pos) ||
        label.Right <= ClientWidth()) {
        FTip.Hide();
        return;
    }
    Canvas()->SetFont(Font());
    FTip.Show(this, reinterpret_cast<intptr_t>(node), label, node->Text(), Canvas()->TextWidth(node->Text()));
}

void TSxTreeView::MouseMove(TShiftState Shift, int X, int Y) {
    TSxFramed<TTreeView>::MouseMove(Shift, X, Y);
    UpdateNodeTip({X, Y});
}

void TSxTreeView::Scrolling() {
    TSxFramed<TTreeView>::Scrolling();
    FTip.Hide();
}

// --- delayed change ---------------------------------------------------------------------------------

// With a ChangeDelay, OnChange waits until the selection has rested that long: arrowing through a
// long tree reports only where it stops.
void TSxTreeView::Change(TTreeNode *Node) {
    if (ChangeDelay() <= 0 || ComponentState().Contains(csDestroying)) {
        TSxFramed<TTreeView>::Change(Node);
        return;
    }
    if (!FChangeTimer) {
        FChangeTimer = std::make_unique<TTimer>(nullptr);
        FChangeTimer->SetEnabled(false);
        FChangeTimer->OnTimer = [this](TObject *) {
            FChangeTimer->SetEnabled(false);
            TSxFramed<TTreeView>::Change(Selected());
        };
    }
    FChangeTimer->SetEnabled(false);
    FChangeTimer->SetInterval(unsigned(ChangeDelay()));
    FChangeTimer->SetEnabled(true);
}
