#include "platform/ui/stdctrls/tool_bar.h"

#include "platform/core/properties.h"
#include "platform/ui/stdctrls/actions.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"

#include <algorithm>

const TEnumInfo ToolButtonStyleInfo("TToolButtonStyle",
                                    {"tbsButton", "tbsCheck", "tbsDropDown", "tbsSeparator", "tbsDivider"});

namespace {
constexpr int ArrowWidth = 13; // the drop-down part of a drop-down button
constexpr int SeparatorWidth = 8;

// The buttons of a bar in their order along it.
std::vector<TToolButton *> OrderedButtons(const TToolBar *Bar) {
    std::vector<TToolButton *> out;
    for (int i = 0; i < Bar->ControlCount(); ++i)
        if (auto *b = dynamic_cast<TToolButton *>(Bar->Controls(i)))
            out.push_back(b);
    std::stable_sort(out.begin(), out.end(), [](TToolButton *A, TToolButton *B) { return A->Left() < B->Left(); });
    return out;
}
} // namespace

// --- TToolButton ------------------------------------------------------------------------------------

const TMetaClass TToolButton::StaticClass("TToolButton", &TGraphicControl::StaticClass, &TToolButton::Publish,
                                          &ComponentFactory<TToolButton>);

void TToolButton::Publish(TPropertyTable &Table) {
    TPublisher<TToolButton> p(Table);
    p.Object("Action", &TToolButton::Action, &TToolButton::SetAction);
    p.Boolean("AllowAllUp", &TToolButton::AllowAllUp, &TToolButton::SetAllowAllUp).Default(false);
    p.Boolean("Down", &TToolButton::Down, &TToolButton::SetDown).Default(false);
    p.Object("DropdownMenu", &TToolButton::DropdownMenu, &TToolButton::SetDropdownMenu);
    p.Boolean("Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped).Default(false);
    p.Integer("ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex).Default(-1);
    p.Enumeration("Style", ToolButtonStyleInfo, &TToolButton::Style, &TToolButton::SetStyle).Default(tbsButton);
}

TToolButton::TToolButton(TComponent *AOwner)
    : TGraphicControl(AOwner),
      FActionLink(std::make_unique<stdctrls::TActionLink>(this, [this](TCustomAction *A) { ActionChanged(A); })) {
    FWidth = 23;
    FHeight = 22;
    FControlStyle.Include(csCaptureMouse);
}

TToolButton::~TToolButton() = default;

TToolBar *TToolButton::ToolBar() const { return dynamic_cast<TToolBar *>(Parent()); }

void TToolButton::SetParent(TWinControl *AParent) {
    TGraphicControl::SetParent(AParent);
    if (TToolBar *bar = ToolBar())
        bar->ArrangeButtons();
}

void TToolButton::SetStyle(TToolButtonStyle Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    if (TToolBar *bar = ToolBar())
        bar->ArrangeButtons();
    Invalidate();
}

void TToolButton::SetImageIndex(int Value) {
    if (FImageIndex == Value)
        return;
    FImageIndex = Value;
    Invalidate();
}

void TToolButton::SetDown(bool Value) {
    if (FDown == Value)
        return;
    FDown = Value;
    if (Value && FGrouped)
        UpdateGroup();
    Invalidate();
}

// The run of grouped check buttons around this one: the others come up.
void TToolButton::UpdateGroup() {
    TToolBar *bar = ToolBar();
    if (!bar)
        return;
    auto buttons = OrderedButtons(bar);
    auto self = std::find(buttons.begin(), buttons.end(), this) - buttons.begin();
    auto inGroup = [](TToolButton *B) { return B->FGrouped && B->FStyle == tbsCheck; };
    for (auto step : {-1, 1})
        for (auto i = self + step; i >= 0 && i < std::ptrdiff_t(buttons.size()) && inGroup(buttons[size_t(i)]);
             i += step)
            if (buttons[size_t(i)]->FDown) {
                buttons[size_t(i)]->FDown = false;
                buttons[size_t(i)]->Invalidate();
            }
}

void TToolButton::SetDropdownMenu(TPopupMenu *Value) { stdctrls::SetReference(this, FDropdownMenu, Value); }

TBasicAction *TToolButton::Action() const { return FActionLink ? FActionLink->Action() : nullptr; }
void TToolButton::SetAction(TBasicAction *Value) { FActionLink->SetAction(Value); }

void TToolButton::ActionChanged(TCustomAction *A) {
    SetCaption(A->Caption());
    SetHint(A->Hint());
    SetEnabled(A->Enabled());
    SetVisible(A->Visible());
    SetImageIndex(A->ImageIndex());
    if (FStyle == tbsCheck)
        SetDown(A->Checked());
}

void TToolButton::Notification(TComponent *AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FDropdownMenu)
        FDropdownMenu = nullptr;
    if (FActionLink)
        FActionLink->Removed(AComponent);
}

TRect TToolButton::ArrowRect() const {
    if (FStyle != tbsDropDown)
        return {};
    return {FWidth - ArrowWidth, 0, FWidth, FHeight};
}

bool TToolButton::CheckMenuDropdown() {
    if (!FDropdownMenu)
        return false;
    TPoint p = ClientToScreen({0, FHeight});
    FDropdownMenu->SetPopupComponent(this);
    FDropdownMenu->Popup(p.x, p.y);
    return true;
}

void TToolButton::Click() {
    if (FStyle == tbsCheck) {
        if (!FDown)
            SetDown(true);
        else if (!FGrouped || FAllowAllUp)
            SetDown(false);
    }
    if (Action() && !OnClick) {
        FActionLink->Execute();
        return;
    }
    TGraphicControl::Click();
}

void TToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && Enabled() && FStyle != tbsSeparator && FStyle != tbsDivider) {
        // The arrow of a drop-down button, or a button whose only job is its menu, opens the menu.
        bool arrow = PtInRect(ArrowRect(), {X, Y});
        if (FDropdownMenu && (arrow || (!OnClick && !Action() && FStyle != tbsCheck))) {
            TGraphicControl::MouseDown(Button, Shift, X, Y);
            CheckMenuDropdown();
            return;
        }
        FPressed = true;
        Invalidate();
    }
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    bool inside = PtInRect(ClientRect(), {X, Y});
    if (inside != FHot) {
        FHot = inside;
        Invalidate();
    }
    TGraphicControl::MouseMove(Shift, X, Y);
}

void TToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // The framework clicks a press released inside.
    FPressed = false;
    Invalidate();
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TToolButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSELEAVE:
        FHot = false;
        Invalidate();
        break;
    case CM_TEXTCHANGED:
        if (TToolBar *bar = ToolBar())
            bar->ArrangeButtons();
        break;
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    }
    TGraphicControl::WndProc(Message);
}

void TToolButton::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    TToolBar *bar = ToolBar();
    if (FStyle == tbsSeparator || FStyle == tbsDivider) {
        if (FStyle == tbsDivider) {
            TRect line{r.Width() / 2 - 1, r.Top + 2, r.Width() / 2 + 1, r.Bottom - 2};
            DrawEdge(c, line, EDGE_ETCHED, BF_LEFT);
        }
        return;
    }
    bool flat = !bar || bar->Flat();
    bool sunken = FPressed || FDown;
    if (FDown && !FPressed) {
        // A checked button shows a light dither, as the classic bars do.
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y)
            for (int x = r.Left + 1 + (y & 1); x < r.Right - 1; x += 2)
                c->SetPixels(x, y, clBtnHighlight);
    }
    if (sunken)
        DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT);
    else if (!flat || (FHot && Enabled()))
        DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT);
    TRect content = r;
    if (FStyle == tbsDropDown) {
        content.Right -= ArrowWidth;
        TRect arrow = ArrowRect();
        if (FHot && !sunken)
            DrawEdge(c, arrow, BDR_RAISEDINNER, BF_LEFT);
        int cx = (arrow.Left + arrow.Right) / 2, cy = (arrow.Top + arrow.Bottom) / 2;
        c->Pen()->SetColor(Enabled() ? clBtnText : clGrayText);
        for (int d = 0; d < 3; ++d) {
            c->MoveTo(cx - 2 + d, cy - 1 + d);
            c->LineTo(cx + 3 - d, cy - 1 + d);
        }
    }
    int shift = sunken ? 1 : 0;
    TCustomImageList *images = bar ? bar->Images() : nullptr;
    bool captions = bar && bar->ShowCaptions();
    int imageH = images && FImageIndex >= 0 ? images->Height() : 0;
    if (imageH) {
        int x = content.Left + (content.Width() - images->Width()) / 2 + shift;
        int y = captions ? content.Top + 3 + shift : content.Top + (content.Height() - imageH) / 2 + shift;
        images->Draw(c, x, y, FImageIndex, Enabled());
    }
    if (captions || !imageH) {
        c->SetFont(Font());
        TRect text = content;
        if (imageH)
            text.Top += imageH + 3;
        OffsetRect(text, shift, shift);
        stdctrls::DrawCaption(c, Caption(), text, DT_SINGLELINE | DT_CENTER | (imageH ? DT_TOP : DT_VCENTER),
                              Enabled());
    }
}

// --- TToolBar ---------------------------------------------------------------------------------------

const TMetaClass TToolBar::StaticClass("TToolBar", &TCustomControl::StaticClass, &TToolBar::Publish,
                                       &ComponentFactory<TToolBar>);

void TToolBar::Publish(TPropertyTable &Table) {
    TPublisher<TToolBar> p(Table);
    p.Integer("ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight).Default(22);
    p.Integer("ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth).Default(23);
    p.Boolean("Flat", &TToolBar::Flat, &TToolBar::SetFlat).Default(true);
    p.Object("Images", &TToolBar::Images, &TToolBar::SetImages);
    p.Boolean("ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions).Default(false);
}

TToolBar::TToolBar(TComponent *AOwner) : TCustomControl(AOwner) {
    FWidth = 150;
    FHeight = 29;
    FAlign = alTop;
    FParentColor = true;
    FColor = clBtnFace;
    FControlStyle.Include(csAcceptsControls);
}

TToolBar::~TToolBar() = default;

void TToolBar::SetImages(TCustomImageList *Value) {
    if (stdctrls::SetReference(this, FImages, Value))
        ArrangeButtons();
}

void TToolBar::Notification(TComponent *AComponent, TOperation Operation) {
    TCustomControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

#define TOOLBAR_SETTER(Type, Name)                                                                                     \
    void TToolBar::Set##Name(Type Value) {                                                                             \
        if (F##Name == Value)                                                                                          \
            return;                                                                                                    \
        F##Name = Value;                                                                                               \
        ArrangeButtons();                                                                                              \
    }
TOOLBAR_SETTER(int, ButtonWidth)
TOOLBAR_SETTER(int, ButtonHeight)
TOOLBAR_SETTER(bool, ShowCaptions)
TOOLBAR_SETTER(bool, Flat)
#undef TOOLBAR_SETTER

int TToolBar::ButtonCount() const { return int(OrderedButtons(this).size()); }
TToolButton *TToolBar::Buttons(int Index) const { return OrderedButtons(this).at(size_t(Index)); }

void TToolBar::Loaded() {
    TCustomControl::Loaded();
    ArrangeButtons();
}

void TToolBar::ArrangeButtons() {
    if (FArranging || ComponentState().Contains(csLoading))
        return;
    FArranging = true;
    TCanvas &m = *Canvas();
    m.SetFont(Font());
    int height = FButtonHeight;
    if (FShowCaptions)
        height = std::max(height, (FImages ? FImages->Height() + 6 : 4) + m.TextHeight("Ag") + 4);
    int x = 0;
    for (TToolButton *b : OrderedButtons(this)) {
        if (!b->Visible())
            continue;
        int w = FButtonWidth;
        if (b->Style() == tbsSeparator || b->Style() == tbsDivider)
            w = SeparatorWidth;
        else {
            if (FShowCaptions || !FImages || b->ImageIndex() < 0)
                w = std::max(w, m.TextWidth(stdctrls::StripAccelerator(b->Caption())) + 10);
            if (b->Style() == tbsDropDown)
                w += ArrowWidth;
        }
        b->SetBounds(x, 2, w, height);
        x += w;
    }
    FArranging = false;
    if (FAlign == alTop || FAlign == alBottom)
        SetHeight(height + 7);
    Invalidate();
}

void TToolBar::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    stdctrls::FillBackground(c, r, Color());
    // An etched line above separates the bar from the menu bar.
    TRect top{r.Left, r.Top, r.Right, r.Top + 2};
    DrawEdge(c, top, EDGE_ETCHED, BF_TOP);
}
