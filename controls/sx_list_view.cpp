#include "controls/sx_list_view.h"

#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"

#include <algorithm>

const TEnumInfo SxLVHeaderSortDisplayModeInfo("TSxLVHeaderSortDisplayMode",
                                              {"hsdmNone", "hsdmLeftAlign", "hsdmRightOfText", "hsdmRightAlign"});

const TMetaClass TSxCustomListView::StaticClass("TSxCustomListView", &TCustomListView::StaticClass);

namespace {
constexpr int WheelScrollLines = 3;
constexpr int ArrowGap = 5;      // between the header text and the sort arrow
constexpr int MinLastColumn = 5; // a stretched last column never vanishes
} // namespace

void TSxCustomListView::Publish(TPropertyTable &Table) {
    TListView::Publish(Table);
    TPublisher<TSxCustomListView> p(Table);
    using T = TSxCustomListView;
    sxcontrols::PublishFraming(p);
    p.Enumeration("HeaderSortDisplayMode", SxLVHeaderSortDisplayModeInfo, &T::HeaderSortDisplayMode,
                  &T::SetHeaderSortDisplayMode)
        .Default(hsdmRightOfText);
    p.Boolean("FillLastColumn", &T::FillLastColumn, &T::SetFillLastColumn).Default(true);
    p.Event("OnItemContextMenu", &T::OnItemContextMenu);
    p.Event("OnItemCheckChanging", &T::OnItemCheckChanging);
    p.Event("OnItemCheckChanged", &T::OnItemCheckChanged);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxCustomListView::TSxCustomListView(TComponent *AOwner) : TSxFramed<TCustomListView>(AOwner) {}

void TSxCustomListView::SetHeaderSortDisplayMode(TSxLVHeaderSortDisplayMode Value) {
    if (FHeaderSortDisplayMode == Value)
        return;
    FHeaderSortDisplayMode = Value;
    Invalidate();
}

void TSxCustomListView::InvalidateSection(int Index) {
    TRect r = HeaderSectionRect(Index);
    if (HandleAllocated() && !r.IsEmpty())
        InvalidateRect(Handle(), &r, false);
}

void TSxCustomListView::SetSortColumn(int Index) {
    if (FSortColumn == Index)
        return;
    InvalidateSection(FSortColumn);
    FSortColumn = Index;
    InvalidateSection(FSortColumn);
}

void TSxCustomListView::SetSortDescending(bool Value) {
    if (FSortDescending == Value)
        return;
    FSortDescending = Value;
    InvalidateSection(FSortColumn);
}

void TSxCustomListView::SetFillLastColumn(bool Value) {
    if (FFillLastColumn == Value)
        return;
    FFillLastColumn = Value;
    StretchLastColumn();
}

void TSxCustomListView::SetViewStyle(TViewStyle Value) {
    TSxFramed<TCustomListView>::SetViewStyle(Value);
    StretchLastColumn();
}

void TSxCustomListView::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    const bool resized = AWidth != Width() || AHeight != Height();
    TSxFramed<TCustomListView>::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (resized)
        StretchLastColumn();
}

void TSxCustomListView::Loaded() {
    TSxFramed<TCustomListView>::Loaded();
    StretchLastColumn();
}

void TSxCustomListView::ColumnResized() {
    TSxFramed<TCustomListView>::ColumnResized();
    StretchLastColumn();
}

void TSxCustomListView::StretchLastColumn() {
    const int count = Columns()->Count();
    if (!FFillLastColumn || ViewStyle() != vsReport || count == 0 || FStretching ||
        ComponentState().Contains(csDestroying))
        return;
    // Setting the width notifies the columns, which may come back here.
    struct TGuard {
        bool &Flag;
        explicit TGuard(bool &f) : Flag(f) { Flag = true; }
        ~TGuard() { Flag = false; }
    } guard(FStretching);
    int others = 0;
    for (int i = 0; i + 1 < count; ++i)
        others += Columns()->Items(i)->Width();
    int client = ClientWidth();
    // An empty list (or one still loading) will get its scroll bar once filled: leave room for it.
    if (Items()->Count() == 0 || ComponentState().Contains(csLoading))
        client -= GetSystemMetrics(SM_CXVSCROLL);
    if (others < client)
        Columns()->Items(count - 1)->SetWidth(client - others > 4 ? client - others : MinLastColumn);
}

// --- check boxes ------------------------------------------------------------------------------------

bool TSxCustomListView::ItemCheckChanging(TListItem *Item, bool Checked) { return DoItemCheckChanging(Item, Checked); }

void TSxCustomListView::ItemCheckChanged(TListItem *Item) { DoItemCheckChanged(Item); }

bool TSxCustomListView::DoItemCheckChanging(TListItem *Item, bool Checked) {
    bool allow = true;
    if (OnItemCheckChanging)
        OnItemCheckChanging(this, Item, Checked, allow);
    return allow;
}

void TSxCustomListView::DoItemCheckChanged(TListItem *Item) {
    if (OnItemCheckChanged)
        OnItemCheckChanged(this, Item);
}

// --- disabled items ---------------------------------------------------------------------------------

bool TSxCustomListView::IsCustomDrawn() const {
    if (!Enabled() && !ComponentState().Contains(csDesigning))
        return true;
    return TSxFramed<TCustomListView>::IsCustomDrawn();
}

bool TSxCustomListView::CustomDrawItem(TListItem *Item, TOwnerDrawState State) {
    const bool drawDefault = TSxFramed<TCustomListView>::CustomDrawItem(Item, State);
    if (!Enabled() && !ComponentState().Contains(csDesigning)) {
        Canvas()->Brush()->SetColor(Framing().DisabledColor);
        Canvas()->FillRect(Item->DisplayRect());
    }
    return drawDefault;
}

// --- header -----------------------------------------------------------------------------------------

TRect TSxCustomListView::SortArrowBox(const TRect &R) {
    const int size = (R.Top + R.Bottom) / 2 - 1;
    TRect box;
    box.Left = R.Left;
    box.Right = R.Left + size + 1;
    box.Top = (R.Top + R.Bottom - size) / 2 - 1;
    box.Bottom = box.Top + size;
    return box;
}

void TSxCustomListView::DrawSortArrow(TCanvas *C, const TRect &Box) const {
    const int h = Box.Height() * 3 / 4;
    if (h <= 0)
        return;
    const int w = 2 * h - 1;
    const int left = Box.Left + (Box.Width() - w) / 2;
    const int bottom = Box.Bottom - 1, top = Box.Bottom - h;
    const int centre = left + (w - 1) / 2;
    TPoint points[3];
    if (FSortDescending) {
        points[0] = {left, top};
        points[1] = {left + w - 1, top};
        points[2] = {centre, bottom};
    } else {
        points[0] = {left, bottom};
        points[1] = {left + w - 1, bottom};
        points[2] = {centre, top};
    }
    C->Pen()->SetColor(clBtnShadow);
    C->Pen()->SetStyle(psSolid);
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBtnShadow);
    C->Polygon(points);
}

TColor TSxCustomListView::HotHeaderColor() { return LightenColor(ColorToRGB(clBtnFace), 24); }

HWND TSxCustomListView::GetHeaderHandle() {
    // The header is drawn in the list's own window rather than in a child of its own.
    if (!HandleAllocated() || ViewStyle() != vsReport || !ShowColumnHeaders())
        return nullptr;
    return Handle();
}

void TSxCustomListView::DrawHeaderSection(TCanvas *C, TListColumn *Column, TRect R, bool Pressed) {
    if (FHeaderSortDisplayMode == hsdmNone) {
        TSxFramed<TCustomListView>::DrawHeaderSection(C, Column, R, Pressed);
        return;
    }
    const TRect section = R;
    C->SetFont(Font());
    // The section under the mouse is lit (pressed wins while the button is down).
    const bool hot = !Pressed && Column->Index() == HotHeaderSection();
    C->Brush()->SetColor(hot ? HotHeaderColor() : clBtnFace);
    C->FillRect(R);
    TRect edge = R;
    DrawEdge(C, edge, Pressed ? BDR_SUNKENOUTER : EDGE_RAISED, BF_RECT | (Pressed ? 0u : unsigned(BF_SOFT)));
    InflateRect(R, -2, -2);
    TRect text = R;
    text.Left += 4;
    text.Right -= 4;
    if (text.Right <= text.Left)
        return;
    const int index = Column->Index();
    TCustomImageList *images = SmallImages();
    const int image = Column->ImageIndex();
    if (images && image >= 0) {
        images->Draw(C, text.Left, text.Top, image, Enabled());
        text.Left += images->Width() + 4;
    }
    const bool sorted = index == FSortColumn;
    const TAlignment align = Column->Alignment();
    const unsigned format = DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX |
                            (align == taRightJustify ? DT_RIGHT
                             : align == taCenter     ? DT_CENTER
                                                     : DT_LEFT);
    // The arrow only where the column is wide enough to show it beside some text.
    const TRect probe = SortArrowBox(text);
    const bool arrow = sorted && section.Width() > 2 * probe.Width();
    TRect box{};
    switch (FHeaderSortDisplayMode) {
    case hsdmLeftAlign:
        if (sorted && section.Width() > 15) {
            box = probe;
            text.Left = box.Right + ArrowGap;
        }
        break;
    case hsdmRightOfText:
        if (align == taLeftJustify) {
            const int extent = C->TextWidth(Column->Caption());
            TRect after = text;
            after.Left = std::min(text.Left + extent, text.Right) + ArrowGap;
            box = SortArrowBox(after);
        } else if (sorted) {
            box = probe;
            OffsetRect(box, text.Right - ArrowGap - box.Right, 0);
            if (align == taRightJustify)
                text.Right = box.Left - ArrowGap;
            else
                InflateRect(text, -(box.Width() + ArrowGap), 0);
        }
        break;
    case hsdmRightAlign:
        box = probe;
        OffsetRect(box, text.Right - ArrowGap - box.Right, 0);
        if (sorted)
            text.Right = box.Left - ArrowGap;
        break;
    case hsdmNone:
        break;
    }
    const int saved = C->SaveState();
    C->IntersectClipRect(section);
    C->Brush()->SetStyle(bsClear);
    C->Font()->SetColor(clBtnText);
    if (text.Right > text.Left)
        C->DrawText(Column->Caption(), text, format);
    if (arrow && !box.IsEmpty())
        DrawSortArrow(C, box);
    C->RestoreState(saved);
}

// --- context menus ----------------------------------------------------------------------------------

void TSxCustomListView::DoItemContextMenu(TListItem *Item, TPoint &Pos, TPopupMenu *&Menu) {
    if (OnItemContextMenu)
        OnItemContextMenu(this, Item, Pos, Menu);
}

void TSxCustomListView::ShowItemContextMenu(TPoint Pos) {
    TPopupMenu *menu = dynamic_cast<TPopupMenu *>(PopupMenu());
    DoItemContextMenu(ItemFocused(), Pos, menu);
    // Shown or suppressed by the event: the context-menu message after the click brings nothing more.
    FMenuShown = true;
    if (!menu)
        return;
    menu->SetPopupComponent(this);
    const TPoint screen = ClientToScreen(Pos);
    menu->Popup(screen.x, screen.y);
}

void TSxCustomListView::ShowContextMenu(TPoint Pos, bool FromMouse) {
    auto centre = [](TListItem *Item) {
        const TRect r = Item->DisplayRect();
        return TPoint{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    };
    auto plain = [&] {
        if (auto *menu = dynamic_cast<TPopupMenu *>(PopupMenu())) {
            menu->SetPopupComponent(this);
            const TPoint screen = ClientToScreen(Pos);
            menu->Popup(screen.x, screen.y);
            FMenuShown = true;
        }
    };
    TListItem *focused = ItemFocused();
    if (!focused || FromMouse) {
        if (FromMouse)
            ShowItemContextMenu(Pos);
        else
            plain();
    } else if (focused->Selected()) {
        ShowItemContextMenu(centre(focused));
    } else if (TListItem *selected = Selected()) {
        ShowItemContextMenu(centre(selected));
    } else {
        plain();
    }
}

void TSxCustomListView::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard alive(this);
    TSxFramed<TCustomListView>::MouseDown(Button, Shift, X, Y);
    if (!alive || Button != mbRight || ComponentState().Contains(csDesigning))
        return;
    // The press has selected and focused the item under it; its menu comes now.
    ShowContextMenu({X, Y}, true);
}

void TSxCustomListView::KeyDown(unsigned short &Key, TShiftState Shift) {
    const bool plain = !Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    const bool shiftOnly = Shift.Contains(ssShift) && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt);
    if ((Key == VK_APPS && plain) || (Key == VK_F10 && shiftOnly)) {
        Key = 0;
        TControlGuard alive(this);
        ShowContextMenu({0, 0}, false);
        if (!alive)
            return;
        FMenuShown = false;
        return;
    }
    TSxFramed<TCustomListView>::KeyDown(Key, Shift);
}

void TSxCustomListView::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_CONTEXTMENU:
        if (FMenuShown || ComponentState().Contains(csDesigning)) {
            FMenuShown = false;
            Message.Result = 1;
            return;
        }
        break;
    case WM_MOUSEWHEEL: {
        const int step = ViewStyle() == vsIcon ? 32 : 16;
        Scroll(0, -WheelScrollLines * step * GET_WHEEL_DELTA_WPARAM(Message.WParam) / WHEEL_DELTA);
        Message.Result = 1;
        return;
    }
    case CM_SYSCOLORCHANGE:
        TSxFramed<TCustomListView>::WndProc(Message);
        if (Color() < 0)
            Perform(CM_COLORCHANGED);
        return;
    default:
        break;
    }
    TSxFramed<TCustomListView>::WndProc(Message);
}
