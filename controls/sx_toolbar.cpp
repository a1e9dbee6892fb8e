#include "controls/sx_toolbar.h"

#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

namespace sxcontrols {
namespace {
const TEnumInfo ToolStyleInfo("TSxToolStyle", {"tsButton", "tsDropDown"});
const TEnumInfo TextOptionsInfo("TSxToolbarTextOptions",
                                {"ttoNoTextLabels", "ttoShowTextLabels", "ttoSelectiveTextOnRight", "ttoCustom"});
// Width of the arrow part of a drop-down button.
constexpr int DropDownPartWidth = 12;
} // namespace
} // namespace sxcontrols

// --- TSxToolButton ----------------------------------------------------------------------------------

const TMetaClass TSxToolButton::StaticClass("TSxToolButton", &TGraphicControl::StaticClass, &TSxToolButton::Publish,
                                            &ComponentFactory<TSxToolButton>);

void TSxToolButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxToolButton> p(Table);
    using T = TSxToolButton;
    p.Object("Action", &T::Action, &T::SetAction);
    p.Object("Images", &T::Images, &T::SetImages);
    p.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
    p.Enumeration("Layout", ButtonLayoutInfo, &T::Layout, &T::SetLayout).Default(blGlyphLeft);
    p.Boolean("ShowCaption", &T::ShowCaption, &T::SetShowCaption).Default(false);
    p.Boolean("UseToolbarButtonSize", &T::UseToolbarButtonSize, &T::SetUseToolbarButtonSize).Default(true);
    p.Boolean("UseToolbarButtonLayout", &T::UseToolbarButtonLayout, &T::SetUseToolbarButtonLayout).Default(true);
    p.Boolean("UseToolbarShowCaption", &T::UseToolbarShowCaption, &T::SetUseToolbarShowCaption).Default(true);
    p.Boolean("Flat", &T::Flat, &T::SetFlat).Default(true);
    p.Enumeration("ToolStyle", sxcontrols::ToolStyleInfo, &T::ToolStyle, &T::SetToolStyle).Default(tsButton);
    p.Object("DropDownMenu", &T::DropDownMenu, &T::SetDropDownMenu);
    p.Boolean("Down", &T::Down, &T::SetDown).Default(false);
    p.Integer("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    p.Boolean("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false);
    p.Event("OnDropDown", &T::OnDropDown);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxToolButton::TSxToolButton(TComponent *AOwner)
    : TGraphicControl(AOwner),
      FActionLink(std::make_unique<stdctrls::TActionLink>(this, [this](TCustomAction *A) { ActionChanged(A); })) {
    // Clicks are how a tool button is used: it takes the mouse while pressed and reports clicks.
    FControlStyle = TControlStyle{csCaptureMouse, csClickEvents};
    FColor = clBtnFace;
    SetBounds(Left(), Top(), 25, 25);
}

TSxToolButton::~TSxToolButton() = default;

TBasicAction *TSxToolButton::Action() const { return FActionLink->Action(); }

void TSxToolButton::SetAction(TBasicAction *Value) {
    FActionLink->SetAction(Value);
    if (auto *a = dynamic_cast<TCustomAction *>(Value))
        ActionChanged(a);
}

void TSxToolButton::ActionChanged(TCustomAction *A) {
    SetCaption(A->Caption());
    SetHint(A->Hint());
    SetEnabled(A->Enabled());
    SetVisible(A->Visible());
    if (A->ImageIndex() >= 0)
        SetImageIndex(A->ImageIndex());
    Invalidate();
}

TSxToolbar *TSxToolButton::Toolbar() const { return dynamic_cast<TSxToolbar *>(Parent()); }

TCustomImageList *TSxToolButton::ShownImages() const {
    if (FImages)
        return FImages;
    TSxToolbar *bar = Toolbar();
    return bar ? bar->Images() : nullptr;
}

void TSxToolButton::SetImages(TCustomImageList *Value) {
    if (sxcontrols::SetWatchedReference(this, FImages, Value))
        Invalidate();
}

void TSxToolButton::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Invalidate();
}

void TSxToolButton::SetLayout(TButtonLayout Value) {
    if (FLayout == Value)
        return;
    FLayout = Value;
    Invalidate();
}

void TSxToolButton::SetShowCaption(bool Value) {
    if (FShowCaption == Value)
        return;
    FShowCaption = Value;
    Invalidate();
}

void TSxToolButton::SetFlat(bool Value) {
    if (FFlat == Value)
        return;
    FFlat = Value;
    Invalidate();
}

void TSxToolButton::SetToolStyle(TSxToolStyle Value) {
    if (FToolStyle == Value)
        return;
    FToolStyle = Value;
    Invalidate();
}

void TSxToolButton::SetDropDownMenu(TComponent *Value) { sxcontrols::SetWatchedReference(this, FDropDownMenu, Value); }

void TSxToolButton::SetDown(bool Value) {
    if (FDown == Value)
        return;
    FDown = Value;
    if (Value && FGroupIndex != 0 && Parent()) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto *other = dynamic_cast<TSxToolButton *>(Parent()->Controls(i));
            if (other && other != this && other->FGroupIndex == FGroupIndex)
                other->SetDown(false);
        }
    }
    Invalidate();
}

void TSxToolButton::Notification(TComponent *AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    FActionLink->Removed(AComponent);
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FDropDownMenu)
        FDropDownMenu = nullptr;
}

void TSxToolButton::SyncWithToolbar() {
    TSxToolbar *bar = Toolbar();
    if (!bar)
        return;
    if (FUseToolbarButtonLayout)
        FLayout = bar->ButtonLayout();
    if (FUseToolbarShowCaption)
        FShowCaption = bar->ShowButtonCaptions();
    if (FUseToolbarButtonSize)
        SetBounds(Left(), Top(), bar->ButtonWidth() + (FToolStyle == tsDropDown ? sxcontrols::DropDownPartWidth : 0),
                  bar->ButtonHeight());
    Invalidate();
}

void TSxToolButton::ShowDropDownMenu() {
    if (!FDropDownMenu)
        return;
    if (OnDropDown)
        OnDropDown(FDropDownMenu);
    // The menus show a pop-up menu for a context request; ask through that road, below the button.
    TComponent *own = PopupMenu();
    SetPopupMenu(FDropDownMenu);
    TPoint at = ClientToScreen({0, Height()});
    Perform(WM_CONTEXTMENU, 0, MAKELPARAM(at.x, at.y));
    SetPopupMenu(own);
}

void TSxToolButton::Click() {
    if (FToolStyle == tsDropDown && !FActionLink->Action() && !OnClick) {
        ShowDropDownMenu();
        return;
    }
    if (FGroupIndex != 0)
        SetDown(FAllowAllUp ? !FDown : true);
    if (FActionLink->Action() && !OnClick) {
        FActionLink->Execute();
        return;
    }
    TGraphicControl::Click();
}

void TSxToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled()) {
        if (FToolStyle == tsDropDown && X >= Width() - sxcontrols::DropDownPartWidth) {
            ShowDropDownMenu();
            return;
        }
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TSxToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    bool was = FPressed;
    FPressed = false;
    if (was)
        Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TSxToolButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        FHot = true;
        Invalidate();
        if (OnMouseEnter)
            OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        FHot = false;
        Invalidate();
        if (OnMouseLeave)
            OnMouseLeave(this);
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(Message);
}

void TSxToolButton::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    bool down = FDown || FPressed;
    stdctrls::FillBackground(c, r, Color());
    if (!FFlat || FHot || down) {
        TRect e = r;
        DrawEdge(c, e, down ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
    }
    TRect content = r;
    InflateRect(content, -2, -2);
    if (FToolStyle == tsDropDown) {
        content.Right -= sxcontrols::DropDownPartWidth;
        // A small arrow in the drop part.
        int ax = content.Right + sxcontrols::DropDownPartWidth / 2, ay = r.Top + r.Height() / 2 - 1;
        c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        for (int i = 0; i < 3; ++i) {
            c->MoveTo(ax - 2 + i, ay + i);
            c->LineTo(ax + 3 - i, ay + i);
        }
    }
    if (down)
        OffsetRect(content, 1, 1);
    c->SetFont(Font());
    TCustomImageList *images = ShownImages();
    bool hasImage = images && FImageIndex >= 0 && FImageIndex < images->Count();
    bool caption = FShowCaption && !Caption().empty();
    int textHeight = caption ? c->TextHeight("Ag") : 0;
    if (hasImage) {
        int x = content.Left + (content.Width() - images->Width()) / 2;
        // Above a caption the picture keeps to the top, so that both fit a tight button.
        int y = caption ? content.Top : content.Top + (content.Height() - images->Height()) / 2;
        if (caption && FLayout == blGlyphLeft) {
            x = content.Left + 2;
            y = content.Top + (content.Height() - images->Height()) / 2;
        }
        images->Draw(c, x, y, FImageIndex, Enabled());
        if (caption) {
            if (FLayout == blGlyphLeft)
                content.Left = x + images->Width() + 2;
            else
                content.Top = std::min(y + images->Height(), content.Bottom - textHeight);
        }
    }
    if (caption) {
        unsigned format = DT_CENTER | DT_SINGLELINE | (hasImage && FLayout != blGlyphLeft ? DT_TOP : DT_VCENTER);
        stdctrls::DrawCaption(c, Caption(), content, format, Enabled());
    }
}

// --- TSxToolbar -------------------------------------------------------------------------------------

const TMetaClass TSxToolbar::StaticClass("TSxToolbar", &TSxPanel::StaticClass, &TSxToolbar::Publish,
                                         &ComponentFactory<TSxToolbar>);

void TSxToolbar::Publish(TPropertyTable &Table) {
    TPublisher<TSxToolbar> p(Table);
    using T = TSxToolbar;
    p.Boolean("AutoResize", &T::AutoResize, &T::SetAutoResize).Default(true);
    p.Integer("ButtonWidth", &T::ButtonWidth, &T::SetButtonWidth).Default(25);
    p.Integer("ButtonHeight", &T::ButtonHeight, &T::SetButtonHeight).Default(25);
    p.Enumeration("ButtonLayout", ButtonLayoutInfo, &T::ButtonLayout, &T::SetButtonLayout).Default(blGlyphLeft);
    p.Boolean("ShowButtonCaptions", &T::ShowButtonCaptions, &T::SetShowButtonCaptions).Default(false);
    p.Enumeration("TextOptions", sxcontrols::TextOptionsInfo, &T::TextOptions, &T::SetTextOptions)
        .Default(ttoNoTextLabels);
    p.Object("Images", &T::Images, &T::SetImages);
    p.Integer("Margin", &T::Margin, &T::SetMargin).Default(4);
    p.Integer("TopMargin", &T::TopMargin, &T::SetTopMargin).Default(2);
    p.Integer("RowHeight", &T::RowHeight, &T::SetRowHeight).Default(25);
    p.Boolean("WrapControls", &T::WrapControls, &T::SetWrapControls).Default(true);
    p.Boolean("ShowDivider", &T::ShowDivider, &T::SetShowDivider).Default(true);
    p.Event("OnVisibleChanged", &T::OnVisibleChanged);
}

TSxToolbar::TSxToolbar(TComponent *AOwner) : TSxPanel(AOwner) {
    SetAlign(alTop);
    SetBorderOuter(fsGroove);
    SetBorderSides(TSides{sdTop});
    SetBounds(Left(), Top(), 32, 32);
}

void TSxToolbar::SetAutoResize(bool Value) {
    if (FAutoResize == Value)
        return;
    FAutoResize = Value;
    ArrangeControls();
}

void TSxToolbar::SetButtonWidth(int Value) {
    if (FButtonWidth == Value)
        return;
    FButtonWidth = Value;
    PushToButtons();
}

void TSxToolbar::SetButtonHeight(int Value) {
    if (FButtonHeight == Value)
        return;
    FButtonHeight = Value;
    PushToButtons();
}

void TSxToolbar::SetButtonLayout(TButtonLayout Value) {
    if (FButtonLayout == Value)
        return;
    FButtonLayout = Value;
    FTextOptions = ttoCustom;
    PushToButtons();
}

void TSxToolbar::SetShowButtonCaptions(bool Value) {
    if (FShowButtonCaptions == Value)
        return;
    FShowButtonCaptions = Value;
    FTextOptions = ttoCustom;
    PushToButtons();
}

void TSxToolbar::SetTextOptions(TSxToolbarTextOptions Value) {
    if (FTextOptions == Value)
        return;
    FTextOptions = Value;
    switch (Value) {
    case ttoNoTextLabels:
        FShowButtonCaptions = false;
        break;
    case ttoShowTextLabels:
        FShowButtonCaptions = true;
        FButtonLayout = blGlyphTop;
        break;
    case ttoSelectiveTextOnRight:
        FShowButtonCaptions = true;
        FButtonLayout = blGlyphLeft;
        break;
    case ttoCustom:
        break;
    }
    PushToButtons();
}

void TSxToolbar::SetImages(TCustomImageList *Value) {
    if (sxcontrols::SetWatchedReference(this, FImages, Value))
        PushToButtons();
}

void TSxToolbar::SetMargin(int Value) { Rearrange(FMargin, Value); }

void TSxToolbar::SetTopMargin(int Value) { Rearrange(FTopMargin, Value); }

void TSxToolbar::SetRowHeight(int Value) { Rearrange(FRowHeight, Value); }

void TSxToolbar::SetWrapControls(bool Value) { Rearrange(FWrapControls, Value); }

void TSxToolbar::Notification(TComponent *AComponent, TOperation Operation) {
    TSxPanel::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

void TSxToolbar::PushToButtons() {
    if (ComponentState().Contains(csLoading))
        return;
    for (int i = 0; i < ControlCount(); ++i)
        if (auto *b = dynamic_cast<TSxToolButton *>(Controls(i)))
            b->SyncWithToolbar();
    ArrangeControls();
}

void TSxToolbar::Loaded() {
    TSxPanel::Loaded();
    PushToButtons();
}

void TSxToolbar::Resize() {
    TSxPanel::Resize();
    ArrangeControls();
}

void TSxToolbar::AlignControls(TControl *AControl, TRect &Rect) {
    TSxPanel::AlignControls(AControl, Rect);
    ArrangeControls();
}

void TSxToolbar::ArrangeControls() {
    if (FArranging || ComponentState().Contains(csLoading))
        return;
    FArranging = true;
    struct TDone {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FArranging};
    int x = FMargin, y = FTopMargin, rowHeight = std::max(FRowHeight, FButtonHeight);
    int bottom = y;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl *c = Controls(i);
        if (!c->Visible() || c->Align() != alNone)
            continue;
        if (FWrapControls && x > FMargin && x + c->Width() > ClientWidth()) {
            x = FMargin;
            y += rowHeight;
        }
        c->SetBounds(x, y + std::max(0, (rowHeight - c->Height()) / 2), c->Width(), c->Height());
        x += c->Width();
        bottom = y + rowHeight;
    }
    if (FAutoResize && Align() != alLeft && Align() != alRight) {
        int wanted = bottom + FTopMargin;
        if (wanted != Height())
            SetHeight(wanted);
    }
}
