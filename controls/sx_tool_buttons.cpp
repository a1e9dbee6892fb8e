// Tool buttons keep a small state machine (up, down, exclusive in a group, dropped while the menu
// opens) and paint a flat classic frame only while hot or pressed. Pop-up menus here return at once;
// the drop-down button therefore runs its mouse-up right after opening the menu, as it would after a
// modal menu closed. Control buttons are the small arrow buttons that repeat while held.
#include "controls/sx_toolbar.h"

#include "controls/bitmap_routines.h"
#include "controls/sx_common.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/display.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

namespace sxcontrols {
namespace {
const TEnumInfo ToolStyleInfo("TSxToolStyle", {"tsButton", "tsDropDown"});
const TEnumInfo ControlButtonStyleInfo("TSxControlButtonStyle",
                                       {"cbsNone", "cbsLeft", "cbsUp", "cbsRight", "cbsDown", "cbsDropDown"});

std::int64_t Ticks() { return CurrentDisplay() ? CurrentDisplay()->Now() : 0; }

bool Inside(const TControl *c, int x, int y) {
    return x >= 0 && y >= 0 && x < c->ClientWidth() && y < c->ClientHeight();
}

// A checkerboard of two colours, the brush of an exclusive (down in a group) button.
void FillChecker(TCanvas *c, const TRect &r, TColor a, TColor b) {
    TBitmap pattern(8, 8, pfDevice);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            pattern.Canvas()->SetPixels(x, y, (x + y) % 2 ? b : a);
    TileBitmap(c, &pattern, r);
}

// The caption text without its accelerator marks, measured as it is drawn.
TSize CaptionExtent(TCanvas *c, const AnsiString &caption, int width, unsigned flags) {
    TRect r{0, 0, std::max(width, 1), 0};
    c->DrawText(caption, r, flags | DT_CALCRECT);
    return {r.Width(), r.Height()};
}
} // namespace
} // namespace sxcontrols

// --- TSxToolButton ----------------------------------------------------------------------------------

const TMetaClass TSxToolButton::StaticClass("TSxToolButton", &TGraphicControl::StaticClass, &TSxToolButton::Publish,
                                            &ComponentFactory<TSxToolButton>);

void TSxToolButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxToolButton> p(Table);
    using T = TSxToolButton;
    // A size that follows the bar is the bar's to store, unless the caption made the button wider.
    p.Integer("Width", &T::Width, &T::SetWidth).NoDefault().Stored([](T *Self) {
        const TSxToolbar *bar = Self->Toolbar();
        return !(Self->UseToolbarButtonSize() && bar && Self->Width() == bar->ButtonWidth());
    });
    p.Integer("Height", &T::Height, &T::SetHeight).NoDefault().Stored([](T *Self) {
        const TSxToolbar *bar = Self->Toolbar();
        return !(Self->UseToolbarButtonSize() && bar && Self->Height() == bar->ButtonHeight());
    });
    p.Object("Action", &T::Action, &T::SetAction);
    p.Object("Images", &T::Images, &T::SetImages);
    // What a linked action supplies is the action's to store.
    p.Integer("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1).Stored([](T *Self) {
        return !Self->IsImageIndexLinked();
    });
    p.Integer("HotIndex", &T::HotIndex, &T::SetHotIndex).Default(-1);
    p.Integer("DownIndex", &T::DownIndex, &T::SetDownIndex).Default(-1);
    p.Integer("DisabledIndex", &T::DisabledIndex, &T::SetDisabledIndex).Default(-1);
    p.Enumeration("Layout", ButtonLayoutInfo, &T::Layout, &T::SetLayout).Default(blGlyphLeft);
    p.Boolean("ShowCaption", &T::ShowCaption, &T::SetShowCaption).Default(false).Stored([](T *Self) {
        return !Self->UseToolbarShowCaption();
    });
    p.Boolean("UseToolbarButtonSize", &T::UseToolbarButtonSize, &T::SetUseToolbarButtonSize).Default(true);
    p.Boolean("UseToolbarButtonLayout", &T::UseToolbarButtonLayout, &T::SetUseToolbarButtonLayout).Default(true);
    p.Boolean("UseToolbarShowCaption", &T::UseToolbarShowCaption, &T::SetUseToolbarShowCaption).Default(true);
    p.Boolean("Flat", &T::Flat, &T::SetFlat).Default(true);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(true);
    p.Enumeration("ToolStyle", sxcontrols::ToolStyleInfo, &T::ToolStyle, &T::SetToolStyle).Default(tsButton);
    p.Object("DropDownMenu", &T::DropDownMenu, &T::SetDropDownMenu);
    p.Boolean("Down", &T::Down, &T::SetDown).Default(false).Stored([](T *Self) { return !Self->IsCheckedLinked(); });
    p.Integer("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0);
    p.Boolean("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false);
    p.Event("OnDropDown", &T::OnDropDown);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxToolButton::TSxToolButton(TComponent *AOwner)
    : TGraphicControl(AOwner),
      FActionLink(std::make_unique<stdctrls::TActionLink>(this, [this](TCustomAction *A) { ActionChanged(A); })) {
    // Clicks come from the button's own mouse-up rules.
    FControlStyle = TControlStyle{csCaptureMouse};
    FColor = clBtnFace;
    FImageChangeLink.OnChange = [this](TObject *) {
        FitToImages();
        Invalidate();
    };
    TGraphicControl::SetBounds(Left(), Top(), 25, 25);
}

TSxToolButton::~TSxToolButton() = default;

TBasicAction *TSxToolButton::Action() const { return FActionLink->Action(); }

void TSxToolButton::SetAction(TBasicAction *Value) {
    // The link applies the action as it is assigned.
    FActionLink->SetAction(Value);
}

void TSxToolButton::ActionChanged(TCustomAction *A) {
    SetCaption(A->Caption());
    SetHint(A->Hint());
    SetEnabled(A->Enabled());
    SetVisible(A->Visible());
    // Assigning an action keeps a button already down and an image already chosen; later changes
    // of the action are taken as they come.
    const bool assigning = FActionLink->Assigning();
    if (!(assigning && FImageIndex != -1))
        SetImageIndex(A->ImageIndex());
    if (!(assigning && Down()))
        SetDown(A->Checked());
    SyncWithToolbar();
    Invalidate();
}

void TSxToolButton::AssignTo(TPersistent *Dest) const {
    if (auto *a = dynamic_cast<TCustomAction *>(Dest)) {
        a->SetChecked(FDown);
        a->SetImageIndex(FImageIndex);
        return;
    }
    TGraphicControl::AssignTo(Dest);
}

bool TSxToolButton::IsCheckedLinked() const {
    auto *a = dynamic_cast<TCustomAction *>(Action());
    return a && a->Checked() == Down();
}

bool TSxToolButton::IsImageIndexLinked() const {
    auto *a = dynamic_cast<TCustomAction *>(Action());
    return a && a->ImageIndex() == FImageIndex;
}

TSxToolbar *TSxToolButton::Toolbar() const { return dynamic_cast<TSxToolbar *>(Parent()); }

TCustomImageList *TSxToolButton::ShownImages() const {
    if (FImages)
        return FImages;
    TSxToolbar *bar = Toolbar();
    return bar ? bar->Images() : nullptr;
}

TSize TSxToolButton::GetImageSize() const {
    TCustomImageList *images = ShownImages();
    return images ? TSize{images->Width(), images->Height()} : TSize{0, 0};
}

void TSxToolButton::SetImages(TCustomImageList *Value) {
    if (!sxcontrols::SetWatchedReference(this, FImages, Value))
        return;
    FImageChangeLink.SetSender(FImages);
    FitToImages();
    Invalidate();
}

// The button is at least as large as an image of its own list.
void TSxToolButton::FitToImages() {
    if (FImages)
        SetBounds(Left(), Top(), std::max(Width(), FImages->Width()), std::max(Height(), FImages->Height()));
}

void TSxToolButton::SetLayout(TButtonLayout Value) {
    if (!FSyncing)
        FUseToolbarButtonLayout = false;
    if (FLayout == Value)
        return;
    FLayout = Value;
    if (!FSyncing)
        SyncWithToolbar();
    Invalidate();
}

void TSxToolButton::SetShowCaption(bool Value) {
    if (!FSyncing)
        FUseToolbarShowCaption = false;
    Change(FShowCaption, Value);
}

void TSxToolButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    if (!FSyncing && !ComponentState().Contains(csLoading)) {
        if (AWidth != Width())
            FUseToolbarButtonSize = false;
        if (AHeight != Height())
            FUseToolbarButtonSize = false;
    }
    TGraphicControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TSxToolButton::SetUseToolbarButtonSize(bool Value) {
    if (FUseToolbarButtonSize == Value)
        return;
    FUseToolbarButtonSize = Value;
    if (Parent() && !ComponentState().Contains(csReading))
        Perform(CM_SXTOOLBARSIZE);
    Invalidate();
}

void TSxToolButton::SetUseToolbarButtonLayout(bool Value) {
    if (FUseToolbarButtonLayout == Value)
        return;
    FUseToolbarButtonLayout = Value;
    if (Parent() && !ComponentState().Contains(csReading))
        Perform(CM_SXTOOLBARLAYOUT);
    Invalidate();
}

void TSxToolButton::SetUseToolbarShowCaption(bool Value) {
    if (FUseToolbarShowCaption == Value)
        return;
    FUseToolbarShowCaption = Value;
    if (Parent() && !ComponentState().Contains(csReading))
        Perform(CM_SXTOOLBARCAPTIONS);
    Invalidate();
}

void TSxToolButton::SetToolStyle(TSxToolStyle Value) {
    if (FToolStyle == Value)
        return;
    FToolStyle = Value;
    FGroupIndex = 0;
    if (!ComponentState().Contains(csLoading)) {
        // Widening keeps the button following the bar's size.
        const bool follow = FUseToolbarButtonSize;
        TGraphicControl::SetBounds(Left(), Top(),
                                   Width() + (Value == tsDropDown ? DropDownPartWidth : -DropDownPartWidth), Height());
        FUseToolbarButtonSize = follow;
    }
    Invalidate();
}

void TSxToolButton::SetDropDownMenu(TComponent *Value) { sxcontrols::SetWatchedReference(this, FDropDownMenu, Value); }

void TSxToolButton::SetDown(bool Value) {
    if (FGroupIndex == 0)
        Value = false;
    if (Value == FDown)
        return;
    if (FDown && FGroupIndex != 0 && !FAllowAllUp)
        return;
    FDown = Value;
    if (Value) {
        const bool wasUp = FState == tbsUp;
        FState = tbsExclusive;
        if (wasUp)
            Invalidate();
        sxcontrols::NotifyGroup(this, CM_BUTTONPRESSED, FGroupIndex);
    } else {
        FState = tbsUp;
        Invalidate();
        Update();
    }
}

void TSxToolButton::SetGroupIndex(int Value) {
    if (FToolStyle == tsDropDown)
        Value = 0;
    if (FGroupIndex == Value)
        return;
    FGroupIndex = Value;
    if (FDown)
        sxcontrols::NotifyGroup(this, CM_BUTTONPRESSED, FGroupIndex);
}

void TSxToolButton::SetAllowAllUp(bool Value) {
    if (FAllowAllUp == Value)
        return;
    FAllowAllUp = Value;
    sxcontrols::NotifyGroup(this, CM_BUTTONPRESSED, FGroupIndex);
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

void TSxToolButton::SetParent(TWinControl *AParent) {
    TGraphicControl::SetParent(AParent);
    if (AParent && !ComponentState().Contains(csLoading))
        SyncWithToolbar();
}

void TSxToolButton::Loaded() {
    TGraphicControl::Loaded();
    SyncWithToolbar();
}

void TSxToolButton::SyncWithToolbar() {
    if (!Parent())
        return;
    Perform(CM_SXTOOLBARCAPTIONS);
    Perform(CM_SXTOOLBARLAYOUT);
    Perform(CM_SXTOOLBARSIZE);
}

void TSxToolButton::ShowDropDownMenu() {
    auto *menu = dynamic_cast<TPopupMenu *>(FDropDownMenu);
    if (!menu)
        return;
    if (OnDropDown)
        OnDropDown(menu);
    TPoint at = ClientToScreen({0, Height()});
    // The menu's width: its widest caption in the menu font and room for marks and shortcuts.
    TCanvas probe;
    const TFont menuFont; // menus draw in the default UI font
    probe.SetFont(&menuFont);
    int widest = 0;
    for (int i = 0; i < menu->Items()->Count(); ++i)
        widest = std::max(widest, probe.TextWidth(menu->Items()->Items(i)->Caption()));
    const int menuWidth = widest + 56;
    const TMonitor *monitor = Screen->MonitorFromPoint(at, mdNull);
    const int limit =
        monitor ? MonitorWorkAreaRect(monitor).Right : ActiveWorkAreaWidth(Parent() ? Parent()->Handle() : nullptr);
    if (at.x + menuWidth > limit)
        at.x += Width() - menuWidth;
    menu->SetPopupComponent(this);
    menu->Popup(at.x, at.y);
    if (FGroupIndex > 0 && !FDown)
        Click();
}

void TSxToolButton::Click() {
    if (FToolStyle == tsDropDown && !FPlainClick)
        return;
    if (FActionLink->Action() && !OnClick) {
        FActionLink->Execute();
        return;
    }
    TGraphicControl::Click();
}

void TSxToolButton::CheckMouseOver() {
    if (!(FFlat) || !Enabled())
        return;
    TPoint p;
    GetCursorPos(p);
    const bool over = FindDragTarget(p, true) == this;
    if (over != FMouseOver)
        Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE);
}

void TSxToolButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled())
        return;
    auto plainPress = [&] {
        if (!FDown || FState == tbsExclusive) {
            FState = tbsDown;
            Invalidate();
        }
        FDragging = true;
    };
    if (FToolStyle == tsButton) {
        plainPress();
        return;
    }
    auto *menu = dynamic_cast<TPopupMenu *>(FDropDownMenu);
    const bool onPart = X >= Width() - DropDownPartWidth;
    if (!menu || Shift != TShiftState{ssLeft} || (!onPart && OnClick)) {
        if (FPlainClick)
            plainPress();
        else
            FPlainClick = true;
        return;
    }
    if (menu->Items()->Count() == 0)
        return;
    // The press that closes the menu does not open it again.
    if (FLastDrop && sxcontrols::Ticks() - *FLastDrop < 100) {
        FPlainClick = true;
        FLastDrop.reset();
        SetCaptureControl(nullptr);
        return;
    }
    FState = tbsDropped;
    Invalidate();
    Update();
    TControlGuard guard(this);
    ShowDropDownMenu();
    if (!guard)
        return;
    FPlainClick = false;
    FLastDrop = sxcontrols::Ticks();
    SetCaptureControl(nullptr);
    ButtonUp(X, Y);
}

void TSxToolButton::MouseMove(TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseMove(Shift, X, Y);
    if (FDragging) {
        const bool inside = sxcontrols::Inside(this, X, Y);
        const TState want = inside ? (FDown ? tbsExclusive : tbsDown) : (FDown ? tbsExclusive : tbsUp);
        if (want != FState) {
            FState = want;
            Invalidate();
        }
    } else if (!FMouseOver) {
        CheckMouseOver();
    }
}

void TSxToolButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (Button == mbLeft)
        ButtonUp(X, Y);
}

void TSxToolButton::ButtonUp(int X, int Y) {
    TControlGuard guard(this);
    const bool inside = sxcontrols::Inside(this, X, Y);
    if (FDragging) {
        FDragging = false;
        bool click = inside;
        if (FGroupIndex == 0) {
            FState = tbsUp;
            FMouseOver = false;
            if (inside)
                Repaint();
        } else if (inside) {
            const bool was = FDown;
            SetDown(!FDown);
            click = was != FDown;
            if (FDown) {
                FState = tbsExclusive;
                Repaint();
            }
        } else {
            FState = FDown ? tbsExclusive : tbsUp;
            Repaint();
        }
        if (click)
            Click();
        if (!guard)
            return;
        CheckMouseOver();
    }
    if (FToolStyle == tsDropDown) {
        if (!inside)
            FPlainClick = true;
        FState = FDown ? tbsExclusive : tbsUp;
        Repaint();
        CheckMouseOver();
    }
}

void TSxToolButton::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_MOUSEENTER:
        if (!ComponentState().Contains(csDesigning) && !FMouseOver) {
            FMouseOver = true;
            if (OnMouseEnter)
                OnMouseEnter(this);
            if (FFlat)
                Repaint();
        }
        break;
    case CM_MOUSELEAVE:
        if (FMouseOver) {
            FMouseOver = false;
            if (OnMouseLeave)
                OnMouseLeave(this);
            if (FFlat)
                Repaint();
        }
        break;
    case CM_BUTTONPRESSED:
        if (sxcontrols::ReceiveGroupNotice(this, Message.WParam, Message.LParam, FGroupIndex, FDown, FAllowAllUp)) {
            FState = tbsUp;
            Invalidate();
        }
        return;
    case CM_DIALOGCHAR:
        if (Enabled() && Visible() && Parent() && Parent()->Showing() &&
            stdctrls::IsAccelerator(char32_t(Message.WParam), Caption())) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_TEXTCHANGED:
        TGraphicControl::WndProc(Message);
        SyncWithToolbar();
        Invalidate();
        return;
    case CM_SXTOOLBARCAPTIONS:
        if (TSxToolbar *bar = Toolbar(); bar && FUseToolbarShowCaption) {
            FSyncing = true;
            SetShowCaption(bar->ShowButtonCaptions());
            FSyncing = false;
        }
        return;
    case CM_SXTOOLBARLAYOUT:
        if (TSxToolbar *bar = Toolbar(); bar && FUseToolbarButtonLayout) {
            FSyncing = true;
            SetLayout(bar->ButtonLayout());
            FSyncing = false;
        }
        return;
    case CM_SXTOOLBARSIZE:
        if (TSxToolbar *bar = Toolbar(); bar && FUseToolbarButtonSize) {
            int w = bar->ButtonWidth();
            if (FShowCaption) {
                TCanvas probe;
                probe.SetFont(Font());
                const int caption = sxcontrols::CaptionExtent(&probe, Caption(), 1, DT_SINGLELINE).cx;
                if (FLayout == blGlyphLeft || FLayout == blGlyphRight)
                    w = std::max(w, GetImageSize().cx + caption + 12);
                else
                    w = std::max(w, caption + 8);
            }
            FSyncing = true;
            SetBounds(Left(), Top(), w + (FToolStyle == tsDropDown ? DropDownPartWidth : 0), bar->ButtonHeight());
            FSyncing = false;
        }
        return;
    case CM_ENABLEDCHANGED:
        Invalidate();
        break;
    default:
        break;
    }
    TGraphicControl::WndProc(Message);
}

TRect TSxToolButton::ContentRect() const {
    TRect r = ClientRect();
    if (FToolStyle == tsDropDown)
        r.Right -= DropDownPartWidth;
    InflateRect(r, -2, -2);
    return r;
}

void TSxToolButton::ShiftWhenDown(TRect &R) const {
    if (FState == tbsDown || FState == tbsExclusive || (FState == tbsDropped && !OnClick))
        OffsetRect(R, 1, 1);
}

TRect TSxToolButton::GetCaptionRect() {
    TRect r = ContentRect();
    if (FImageIndex != -1) {
        const TSize image = GetImageSize();
        const int t = CaptionHeight(r.Width(), DT_WORDBREAK | DT_CENTER);
        const int c = (Height() - (t + image.cy + 4)) / 2;
        switch (FLayout) {
        case blGlyphLeft:
            r.Left += image.cx + 4;
            break;
        case blGlyphRight:
            r.Right -= image.cx + 4;
            break;
        case blGlyphTop:
            r.Top += c + image.cy;
            r.Bottom = r.Top + t;
            break;
        case blGlyphBottom:
            r.Top += c;
            r.Bottom = r.Top + t;
            break;
        }
    }
    ShiftWhenDown(r);
    return r;
}

TRect TSxToolButton::GetImageRect() {
    TRect r = ContentRect();
    const TSize image = GetImageSize();
    const int t = FShowCaption ? CaptionHeight(r.Width(), DT_WORDBREAK | DT_CENTER) : 0;
    const int c = (Height() - (t + image.cy + 4)) / 2;
    switch (FLayout) {
    case blGlyphLeft:
        r.Left += 2;
        break;
    case blGlyphRight:
        r.Left = r.Right - image.cx - 2;
        break;
    case blGlyphTop:
        r.Top = c;
        break;
    case blGlyphBottom:
        r.Top += t + c;
        break;
    }
    if (FLayout == blGlyphTop || FLayout == blGlyphBottom)
        r.Left += (r.Width() - image.cx) / 2;
    else
        r.Top += (r.Height() - image.cy) / 2;
    r.Right = r.Left + image.cx;
    r.Bottom = r.Top + image.cy;
    ShiftWhenDown(r);
    return r;
}

void TSxToolButton::PaintFrame(TRect &R) {
    const bool pressed = FState == tbsDown || FState == tbsExclusive;
    const bool designing = ComponentState().Contains(csDesigning);
    if (FFlat) {
        if (pressed)
            R = PaintFrameStyle(Canvas(), R, fsStatus);
        else if ((FMouseOver && FState != tbsDisabled) || designing)
            R = PaintFrameStyle(Canvas(), R, fsPopup);
    } else {
        R = PaintFrameStyle(Canvas(), R, pressed ? fsLowered : fsButtonUp);
    }
}

void TSxToolButton::PaintDropDownPart() {
    TCanvas *c = Canvas();
    const int w = Width(), h = Height();
    const bool down = FState == tbsDown;
    if (FState == tbsDropped) {
        TRect part = OnClick ? TRect{w - DropDownPartWidth, 0, w, h} : ClientRect();
        if (OnClick)
            FillRect(c, {w - 15, 0, w - 14, h}, clBtnShadow);
        PaintFrameStyle(c, part, fsStatus);
    } else if ((FFlat && FMouseOver && Enabled()) || (!FFlat && Enabled())) {
        const int x = w - DropDownPartWidth + (down ? 1 : 0);
        if (OnClick) {
            if (!down)
                FillRect(c, {x, 0, x + 1, h}, clBtnHighlight);
            FillRect(c, {x - 1, 0, x, h}, clBtnShadow);
        }
    }
    // A filled triangle: tip 8 pixels from the right edge, 2 below the middle; base 2 higher.
    int tipX = w - 8, tipY = h / 2 + 2;
    if (down || FState == tbsDropped)
        ++tipX, ++tipY;
    const TColor colour = Enabled() ? clWindowText : clBtnShadow;
    for (int row = 0; row < 3; ++row)
        FillRect(c, {tipX - row, tipY - row, tipX + row + 1, tipY - row + 1}, colour);
}

void TSxToolButton::PaintImage(const TRect &R) {
    TCustomImageList *images = ShownImages();
    if (!images || FImageIndex == -1)
        return;
    TCanvas *c = Canvas();
    const bool down = FState == tbsDown || FState == tbsExclusive || (FState == tbsDropped && !OnClick);
    if (down && FDownIndex != -1) {
        images->Draw(c, R.Left, R.Top, FDownIndex, true);
        return;
    }
    const int normal = FHotIndex != -1 && FMouseOver && Enabled() ? FHotIndex : FImageIndex;
    if (FDisabledIndex == -1)
        images->Draw(c, R.Left, R.Top, normal, Enabled());
    else
        images->Draw(c, R.Left, R.Top, Enabled() ? normal : FDisabledIndex, true);
}

int TSxToolButton::CaptionHeight(int Width, unsigned Flags) {
    // Tabs are all the expansion changes.
    if (Caption().find('\t') == AnsiString::npos)
        Flags &= ~unsigned(DT_EXPANDTABS);
    TCaptionMeasure &m = FCaptionMeasure;
    if (m.Painting && m.Width == Width && m.Flags == Flags)
        return m.Height;
    TCanvas *c = Canvas();
    const TColor colour = c->Font()->Color();
    c->SetFont(Font());
    c->Font()->SetColor(colour);
    const int height = sxcontrols::CaptionExtent(c, Caption(), Width, Flags).cy;
    if (m.Painting)
        m = {true, Width, Flags, height};
    return height;
}

void TSxToolButton::PaintCaption(const TRect &R) {
    if (!FShowCaption)
        return;
    TCanvas *c = Canvas();
    c->SetFont(Font());
    c->Brush()->SetStyle(bsClear);
    if (FState == tbsDown)
        c->Font()->SetColor(clHighlightText);
    const unsigned flags = DT_CENTER | DT_WORDBREAK | DT_EXPANDTABS;
    TRect text = R;
    const int h = CaptionHeight(R.Width(), flags);
    text.Top = (R.Top + R.Bottom - h) / 2;
    text.Bottom = text.Top + h;
    if (!Enabled())
        c->Font()->SetColor(clBtnShadow);
    c->DrawText(Caption(), text, flags);
    c->Brush()->SetStyle(bsSolid);
}

void TSxToolButton::Paint() {
    if (!Enabled()) {
        FState = tbsDisabled;
        FDragging = false;
    } else if (FState == tbsDisabled) {
        FState = FDown && FGroupIndex != 0 ? tbsExclusive : tbsUp;
    }
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    if (!FTransparent)
        FillRect(c, r, Color());
    PaintFrame(r);
    if (FState == tbsExclusive && !(FFlat && FMouseOver)) {
        if (FTransparent)
            sxcontrols::FillChecker(c, r, clBtnFace, clBtnHighlight);
        else
            sxcontrols::FillChecker(c, r, Color(), LightenColor(Color(), 20));
    }
    if (FToolStyle == tsDropDown)
        PaintDropDownPart();
    struct TMeasuring {
        TCaptionMeasure &M;
        ~TMeasuring() { M = {}; }
    } measuring{FCaptionMeasure = {true}};
    PaintImage(GetImageRect());
    PaintCaption(GetCaptionRect());
}

// --- TSxControlButton -------------------------------------------------------------------------------

const TMetaClass TSxControlButton::StaticClass("TSxControlButton", &TGraphicControl::StaticClass,
                                               &TSxControlButton::Publish, &ComponentFactory<TSxControlButton>);

void TSxControlButton::Publish(TPropertyTable &Table) {
    TPublisher<TSxControlButton> p(Table);
    using T = TSxControlButton;
    p.Enumeration("Style", sxcontrols::ControlButtonStyleInfo, &T::Style, &T::SetStyle).Default(cbsNone);
    p.Boolean("Flat", &T::Flat, &T::SetFlat).Default(false);
    p.Object("Glyph", &T::Glyph, &T::SetGlyph);
    p.Integer("NumGlyphs", &T::NumGlyphs, &T::SetNumGlyphs).Default(1);
    p.Boolean("RepeatClicks", &T::RepeatClicks, &T::SetRepeatClicks).Default(false);
    p.Integer("InitialDelay", &T::InitialDelay, &T::SetInitialDelay).Default(400);
    p.Integer("Delay", &T::Delay, &T::SetDelay).Default(100);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxControlButton::TSxControlButton(TComponent *AOwner) : TGraphicControl(AOwner), FGlyph(std::make_unique<TBitmap>()) {
    FControlStyle = TControlStyle{csCaptureMouse};
    FColor = clBtnFace;
    SetBounds(Left(), Top(), 17, 21);
    // A picture changed in place (a form's glyph data) counts as a new glyph.
    FGlyph->OnChange = [this](TObject *) { GlyphChanged(); };
}

TSxControlButton::~TSxControlButton() = default;

void TSxControlButton::SetStyle(TSxControlButtonStyle Value) {
    if (FStyle == Value)
        return;
    FStyle = Value;
    Invalidate();
}

void TSxControlButton::SetFlat(bool Value) {
    if (FFlat == Value)
        return;
    FFlat = Value;
    Invalidate();
}

void TSxControlButton::SetGlyph(const TBitmap *Value) {
    FGlyph->Assign(Value);
    GlyphChanged();
}

void TSxControlButton::GlyphChanged() {
    // A strip of square cells tells its own cell count.
    const int w = FGlyph->Width(), h = FGlyph->Height();
    if (h != 0 && w % h == 0)
        FNumGlyphs = w / h >= 1 && w / h <= 4 ? w / h : 1;
    Invalidate();
}

void TSxControlButton::SetNumGlyphs(int Value) {
    FNumGlyphs = std::clamp(Value, 1, 4);
    Invalidate();
}

void TSxControlButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button == mbLeft && Enabled()) {
        if (!FDown) {
            FDown = true;
            Invalidate();
        }
        FDragging = true;
    }
    if (FRepeatClicks) {
        if (!FRepeatTimer) {
            FRepeatTimer = std::make_unique<TTimer>(nullptr);
            FRepeatTimer->SetOnTimer([this](TObject *) { RepeatTick(); });
        }
        FRepeatTimer->SetEnabled(false);
        FRepeatTimer->SetInterval(FInitialDelay);
        FRepeatTimer->SetEnabled(true);
    }
}

void TSxControlButton::RepeatTick() {
    FRepeatTimer->SetInterval(FDelay);
    if (FDown && GetCaptureControl() == this) {
        try {
            Click();
        } catch (...) {
            FRepeatTimer->SetEnabled(false);
            throw;
        }
    }
}

void TSxControlButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TControlGuard guard(this);
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (!guard)
        return;
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    if (FDragging) {
        FDragging = false;
        FDown = false;
        FMouseOver = false;
        Repaint();
        if (sxcontrols::Inside(this, X, Y))
            Click();
    }
}

void TSxControlButton::WndProc(TMessage &Message) {
    if (Message.Msg == CM_MOUSEENTER || Message.Msg == CM_MOUSELEAVE) {
        const bool enter = Message.Msg == CM_MOUSEENTER;
        if (!(enter && ComponentState().Contains(csDesigning))) {
            FMouseOver = enter;
            if (enter ? bool(OnMouseEnter) : bool(OnMouseLeave))
                (enter ? OnMouseEnter : OnMouseLeave)(this);
            if (FFlat)
                Repaint();
        }
    }
    TGraphicControl::WndProc(Message);
}

TRect TSxControlButton::PaintFace(TRect R) {
    TCanvas *c = Canvas();
    if (FFlat) {
        if (FDown || (FMouseOver && Enabled()) || ComponentState().Contains(csDesigning))
            R = PaintFrameStyle(c, R, FDown ? fsStatus : fsPopup);
        FillRect(c, R, Color());
    } else {
        R = FDown ? PaintSides(c, R, clBtnShadow, clBtnShadow, AllSides) : PaintFrameStyle(c, R, fsButtonUp);
        FillRect(c, R, clBtnFace);
    }
    return R;
}

void TSxControlButton::Paint() {
    TRect r = PaintFace(ClientRect());
    TCanvas *c = Canvas();
    switch (FStyle) {
    case cbsNone:
        if (!FGlyph->Empty()) {
            InflateRect(r, -1, -1);
            const int gw = FGlyph->Width() / FNumGlyphs, gh = FGlyph->Height();
            TRect g = CenteredRect(r, gw, gh);
            if (FDown)
                OffsetRect(g, 1, 1);
            const int cell = !Enabled() && FNumGlyphs >= 2 ? 1 : 0;
            DrawTransparentBitmapRect(c, FGlyph.get(), g, FGlyph->Canvas()->Pixels(0, gh - 1),
                                      {cell * gw, 0, (cell + 1) * gw, gh});
        }
        break;
    case cbsLeft:
    case cbsUp:
    case cbsRight:
    case cbsDown: {
        static const int direction[] = {0, 2, 0, 3, 1};
        PaintDirectionArrow(c, r, false, direction[FStyle], FDown, Enabled());
        break;
    }
    case cbsDropDown:
        PaintDropDownArrow(c, r, false, FDown, Enabled());
        break;
    }
}
