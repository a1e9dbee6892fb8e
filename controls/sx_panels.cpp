// Panels paint their two-style border with the shared frame painters and align their children inside
// it; the group box keeps the panel's machinery and draws its own frame with the caption over it.
#include "controls/sx_panels.h"

#include "controls/parent_background.h"
#include "controls/sx_panel_dock.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/std_common.h"

const TEnumInfo AlignmentVerticalInfo("TAlignmentVertical", {"avTop", "avCenter", "avBottom"});

namespace sxcontrols {
namespace {
const TEnumInfo GroupStyleInfo("TSxGroupBoxStyle", {"gsStandard", "gsCustom", "gsTopLine", "gsFlat"});
const TEnumInfo GridStyleInfo("TSxGridStyle", {"gsDots", "gsDottedLines", "gsSolidLines"});

unsigned AlignFlag(TAlignment a) { return a == taLeftJustify ? DT_LEFT : a == taRightJustify ? DT_RIGHT : DT_CENTER; }
} // namespace
} // namespace sxcontrols

// --- TSxPanel ---------------------------------------------------------------------------------------

const TMetaClass TSxPanel::StaticClass("TSxPanel", &TPanel::StaticClass, &TSxPanel::Publish,
                                       &ComponentFactory<TSxPanel>);

void TSxPanel::Publish(TPropertyTable &Table) {
    TPublisher<TSxPanel> p(Table);
    using T = TSxPanel;
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsRaised);
    p.Enumeration("BorderInner", FrameStyleInfo, &T::BorderInner, &T::SetBorderInner).Default(fsNone);
    p.Set("BorderSides", SideInfo, &T::BorderSides, &T::SetBorderSides).Default(AllSides);
    p.Integer("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clBtnFace).Idents(ColorIdentMap());
    p.Integer("BorderHighlight", &T::BorderHighlight, &T::SetBorderHighlight)
        .Default(clBtnHighlight)
        .Idents(ColorIdentMap());
    p.Integer("BorderShadow", &T::BorderShadow, &T::SetBorderShadow).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(30);
    p.Enumeration("AlignmentVertical", AlignmentVerticalInfo, &T::AlignmentVertical, &T::SetAlignmentVertical)
        .Default(avCenter);
    p.Boolean("ShowGrid", &T::ShowGrid, &T::SetShowGrid).Default(false);
    p.Integer("GridColor", &T::GridColor, &T::SetGridColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Enumeration("GridStyle", sxcontrols::GridStyleInfo, &T::GridStyle, &T::SetGridStyle).Default(gsDots);
    p.Integer("GridXSize", &T::GridXSize, &T::SetGridXSize).Default(8);
    p.Integer("GridYSize", &T::GridYSize, &T::SetGridYSize).Default(8);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    p.Boolean("ThemeAware", &T::ThemeAware, &T::SetThemeAware).Default(true);
    p.Object("FrameController", &T::FrameController, &T::SetFrameController);
    sxcontrols::SkipSet(p, "FrameSides");
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
    p.Event("OnPaint", &T::OnPaint);
    p.Boolean("FullRepaint", &T::FullRepaint, &T::SetFullRepaint).Default(true);
    p.Boolean("Locked", &T::Locked, &T::SetLocked).Default(false);
    p.Boolean("DockSite", &T::DockSite, &T::SetDockSite).Default(false);
    p.Boolean("UseDockManager", &T::UseDockManager, &T::SetUseDockManager).Default(true);
    p.Boolean("ShowDockClientCaptions", &T::ShowDockClientCaptions, &T::SetShowDockClientCaptions).Default(true);
    p.Event("OnGetSiteInfo", &T::OnGetSiteInfo);
    p.Event("OnDockOver", &T::OnDockOver);
    p.Event("OnDockDrop", &T::OnDockDrop);
    p.Event("OnUnDock", &T::OnUnDock);
}

TSxPanel::TSxPanel(TComponent *AOwner) : TPanel(AOwner) {
    FControlStyle.Exclude(csSetCaption);
    // The suite's borders replace the standard bevels.
    SetBevelOuter(bvNone);
    FParentColor = false;
    FColor = clBtnFace;
}

TSxPanel::~TSxPanel() {
    if (FFrameController)
        FFrameController->UnregisterControl(this);
    docking::ForgetSite(this);
}

// --- docking --------------------------------------------------------------------------------------

void TSxPanel::UpdateDockManager() {
    // Turning UseDockManager off takes the caption bars away with the manager.
    if (!FUseDockManager)
        FDockManager.reset();
    if (FDockSite && FUseDockManager && !FDockManager) {
        FDockManager = std::make_unique<TSxPanelDockManager>(this);
        // Caption bars over docked controls would flicker through the panel's background.
        SetDoubleBuffered(true);
    }
    if (FDockManager)
        FDockManager->ResetBounds();
    Invalidate();
}

void TSxPanel::SetDockSite(bool Value) {
    if (FDockSite == Value)
        return;
    FDockSite = Value;
    UpdateDockManager();
}

void TSxPanel::SetUseDockManager(bool Value) {
    if (FUseDockManager == Value)
        return;
    FUseDockManager = Value;
    UpdateDockManager();
}

void TSxPanel::SetShowDockClientCaptions(bool Value) { Change(FShowDockClientCaptions, Value); }

bool TSxPanel::AcceptsDock(TDragDockObject &Source, TPoint Screen) {
    return AskDock(Source, Screen);
}

void TSxPanel::DockDrop(TDragDockObject &Source, TPoint Screen) {
    TControl *client = Source.Control;
    Source.DropOnControl = this;
    client->SetAlign(alNone);
    client->SetParent(this);
    client->SetVisible(true);
    FDockClients.push_back(client);
    client->FreeNotification(this);
    // A caption bar shows whether the focus is in its control: repaint as the focus comes and goes.
    docking::FollowClient(client, [this](TMessage &Message) {
        if (Message.Msg == CM_ENTER || Message.Msg == CM_EXIT)
            Invalidate();
    });
    UpdateDockManager();
    TellDropped(Source, Screen);
}

bool TSxPanel::AllowUndock(TControl *Client, TWinControl *NewTarget) { return AskUndock(Client, NewTarget); }

void TSxPanel::RemoveDockClient(TControl *Client) {
    FDockClients.erase(std::remove(FDockClients.begin(), FDockClients.end(), Client), FDockClients.end());
    UpdateDockManager();
}

// A press on a docked control's caption bar closes it (the cross) or starts dragging it away.
void TSxPanel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && FDockManager) {
        if (TControl *client = FDockManager->ClientAtGrabber({X, Y})) {
            if (PtInRect(FDockManager->CloseRect(client), {X, Y})) {
                client->SetVisible(false);
                FDockManager->ResetBounds();
                Invalidate();
                return;
            }
            docking::BeginDrag(client, ClientToScreen({X, Y}));
            SetCapture(Handle());
            return;
        }
    }
    TPanel::MouseDown(Button, Shift, X, Y);
}

void TSxPanel::MouseMove(TShiftState Shift, int X, int Y) {
    if (docking::DragPending() && docking::HostDockSite(docking::DragClient()) == this) {
        docking::DragMove(ClientToScreen({X, Y}));
        return;
    }
    TPanel::MouseMove(Shift, X, Y);
}

void TSxPanel::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && docking::DragPending() && docking::HostDockSite(docking::DragClient()) == this) {
        ReleaseCapture();
        TControlGuard guard(this);
        docking::EndDrag(ClientToScreen({X, Y}));
        if (guard)
            Invalidate();
        return;
    }
    TPanel::MouseUp(Button, Shift, X, Y);
}

void TSxPanel::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (Key == VK_ESCAPE && docking::DragPending() && docking::HostDockSite(docking::DragClient()) == this) {
        docking::CancelDrag();
        ReleaseCapture();
        Key = 0;
        return;
    }
    TPanel::KeyDown(Key, Shift);
}

void TSxPanel::Resize() {
    TPanel::Resize();
    if (FDockManager)
        FDockManager->ResetBounds();
}

void TSxPanel::BordersChanged() {
    Realign();
    Invalidate();
}

void TSxPanel::SetBorderOuter(TFrameStyleEx Value) {
    if (!FStylingBorders)
        BorderSetByHand();
    if (FBorderOuter == Value)
        return;
    FBorderOuter = Value;
    BordersChanged();
}

void TSxPanel::SetBorderInner(TFrameStyleEx Value) {
    if (!FStylingBorders)
        BorderSetByHand();
    if (FBorderInner == Value)
        return;
    FBorderInner = Value;
    BordersChanged();
}

void TSxPanel::SetBorderSides(TSides Value) {
    if (!FStylingBorders)
        BorderSetByHand();
    if (FBorderSides == Value)
        return;
    FBorderSides = Value;
    BordersChanged();
}

void TSxPanel::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    if (Value)
        FControlStyle.Exclude(csOpaque);
    else
        FControlStyle.Include(csOpaque);
    Invalidate();
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Invalidate();
}

void TSxPanel::SetFrameController(TSxFrameController *Value) {
    sxcontrols::LinkFrameController(this, FFrameController, Value);
}

void TSxPanel::ApplyFrameController() {
    if (sxcontrols::TakeControllerBorder(FFrameController, this, FBorderOuter, FBorderSides, FFlatColor,
                                         FFlatColorAdjustment, FBorderHighlight, FBorderShadow))
        BordersChanged();
}

void TSxPanel::Notification(TComponent *AComponent, TOperation Operation) {
    TPanel::Notification(AComponent, Operation);
    if (Operation == opRemove) {
        if (AComponent == FFrameController)
            FFrameController = nullptr;
        if (auto *c = dynamic_cast<TControl *>(AComponent)) {
            FEnabledStates.erase(c);
            FDockClients.erase(std::remove(FDockClients.begin(), FDockClients.end(), c), FDockClients.end());
        }
    }
}

TSxBorderLook TSxPanel::BorderLook() const {
    TSxBorderLook look;
    look.Outer = FBorderOuter;
    look.Inner = FBorderInner;
    look.Transparent = FTransparent;
    look.ParentColor = Parent() ? Parent()->Color() : Color();
    look.Color = Color();
    look.FlatColor = FFlatColor;
    look.FlatColorAdjustment = FFlatColorAdjustment;
    look.BorderShadow = FBorderShadow;
    look.BorderHighlight = FBorderHighlight;
    look.BorderColor = FBorderColor;
    look.BevelWidth = BevelWidth();
    look.BorderWidth = BorderWidth();
    look.Sides = FBorderSides;
    return look;
}

TRect TSxPanel::AdjustRectForBorders(const TRect &Rect, bool IncludeBorderWidth) const {
    return ::AdjustRectForBorders(Rect, BorderLook(), IncludeBorderWidth);
}

void TSxPanel::AdjustClientRect(TRect &Rect) { Rect = AdjustRectForBorders(Rect, true); }

void TSxPanel::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) {
    // A bottom- or right-aligned panel keeps its outer edge when it grows.
    if (Align() == alBottom && AHeight != Height())
        ATop = Top() + Height() - AHeight;
    if (Align() == alRight && AWidth != Width())
        ALeft = Left() + Width() - AWidth;
    TPanel::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TSxPanel::CreateParams(TCreateParams &Params) {
    TPanel::CreateParams(Params);
    Params.WindowClass.style &= ~UINT(CS_HREDRAW | CS_VREDRAW);
}

// A caption may be centred anywhere, so it takes the whole panel; without one only the right and
// bottom borders moved, and the strips from just inside them to the old edges are repainted.
void TSxPanel::RepaintAfterResize() {
    const TPoint old = FLastSize;
    FLastSize = {Width(), Height()};
    if (old == FLastSize)
        return;
    if (FFullRepaint || !Caption().empty() || old.x < 0) {
        Invalidate();
        return;
    }
    if (!HandleAllocated())
        return;
    const TRect inner = AdjustRectForBorders(GetPanelRect(), true);
    const int right = Width() - inner.Right, bottom = Height() - inner.Bottom;
    if (old.x != Width()) {
        const TRect strip{std::max(0, old.x - right - 1), 0, std::max(old.x, Width()), Height()};
        InvalidateRect(Handle(), &strip, true);
    }
    if (old.y != Height()) {
        const TRect strip{0, std::max(0, old.y - bottom - 1), Width(), std::max(old.y, Height())};
        InvalidateRect(Handle(), &strip, true);
    }
}

void TSxPanel::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case WM_WINDOWPOSCHANGED:
        TPanel::WndProc(Message);
        RepaintAfterResize();
        return;
    case WM_COMMAND:
    case WM_MOUSEACTIVATE:
        // A docked control was used or clicked: its caption bar may have to show the focus.
        if (FDockManager)
            Invalidate();
        break;
    case WM_ERASEBKGND:
        if (FTransparent) {
            PaintParentBackgroundDC(this, reinterpret_cast<HDC>(Message.WParam), false);
            Message.Result = 1;
            return;
        }
        break;
    case CM_ENABLEDCHANGED:
        TPanel::WndProc(Message);
        if (!Enabled()) {
            FEnabledStates.clear();
            for (int i = 0; i < ControlCount(); ++i)
                FEnabledStates[Controls(i)] = Controls(i)->Enabled();
            for (int i = 0; i < ControlCount(); ++i)
                Controls(i)->SetEnabled(false);
        } else {
            for (int i = 0; i < ControlCount(); ++i) {
                auto it = FEnabledStates.find(Controls(i));
                Controls(i)->SetEnabled(it == FEnabledStates.end() || it->second);
            }
        }
        Invalidate();
        return;
    case CM_MOUSEENTER:
        if (!ComponentState().Contains(csDesigning) && OnMouseEnter)
            OnMouseEnter(this);
        break;
    case CM_MOUSELEAVE:
        if (OnMouseLeave)
            OnMouseLeave(this);
        break;
    default:
        break;
    }
    TPanel::WndProc(Message);
}

void TSxPanel::Paint() {
    TCanvas *c = Canvas();
    // The face goes down first and whole: the frames are drawn over it, and a first drawing that
    // covers the area spares a freshly resized window the fill it would otherwise get beforehand.
    if (!FTransparent)
        FillRect(c, GetPanelRect(), Color());
    const TRect inner = PaintInnerOuterFrames(c, GetPanelRect(), BorderLook());
    if (FShowGrid)
        PaintGrid(inner);
    c->Brush()->SetStyle(bsClear);
    PaintCaptionText(inner);
    c->Brush()->SetStyle(bsSolid);
    if (FDockManager)
        FDockManager->PaintSite(c);
    if (OnPaint)
        OnPaint(this);
}

void TSxPanel::PaintCaptionText(TRect Rect) {
    const AnsiString caption = Caption();
    if (caption.empty())
        return;
    TCanvas *c = Canvas();
    c->SetFont(Font());
    Rect.Left += 1;
    const unsigned flags = sxcontrols::AlignFlag(Alignment()) | DT_WORDBREAK | DT_EXPANDTABS | DT_VCENTER;
    TRect m = Rect;
    c->DrawText(caption, m, flags | DT_CALCRECT);
    const int h = m.Height();
    if (FAlignmentVertical == avCenter) {
        Rect.Top = (Rect.Top + Rect.Bottom - h) / 2;
        Rect.Bottom = Rect.Top + h;
    } else if (FAlignmentVertical == avBottom) {
        Rect.Top = Rect.Bottom - h - 1;
    }
    stdctrls::DrawCaption(c, caption, Rect, flags, Enabled());
}

void TSxPanel::PaintGrid(const TRect &Rect) {
    TCanvas *c = Canvas();
    const int nx = FGridXSize ? Rect.Width() / FGridXSize : 0;
    const int ny = FGridYSize ? Rect.Height() / FGridYSize : 0;
    auto dot = [&](int x, int y) { FillRect(c, {x, y, x + 1, y + 1}, FGridColor); };
    if (FGridStyle == gsDots) {
        for (int i = 1; i <= nx; ++i)
            for (int j = 1; j <= ny; ++j)
                dot(Rect.Left + i * FGridXSize - 1, Rect.Top + j * FGridYSize - 1);
        return;
    }
    const bool solid = FGridStyle == gsSolidLines;
    for (int i = 1; i <= nx; ++i) {
        const int x = Rect.Left + i * FGridXSize - 1;
        if (solid)
            FillRect(c, {x, Rect.Top, x + 1, Rect.Bottom}, FGridColor);
        else
            for (int y = Rect.Top + 1; y < Rect.Bottom; y += 2)
                dot(x, y);
    }
    for (int j = 1; j <= ny; ++j) {
        const int y = Rect.Top + j * FGridYSize - 1;
        if (solid)
            FillRect(c, {Rect.Left, y, Rect.Right, y + 1}, FGridColor);
        else
            for (int x = Rect.Left + 1; x < Rect.Right; x += 2)
                dot(x, y);
    }
}

// --- TSxGroupBox ------------------------------------------------------------------------------------

const TMetaClass TSxGroupBox::StaticClass("TSxGroupBox", &TSxPanel::StaticClass, &TSxGroupBox::Publish,
                                          &ComponentFactory<TSxGroupBox>);

void TSxGroupBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxGroupBox> p(Table);
    using T = TSxGroupBox;
    p.Enumeration("GroupStyle", sxcontrols::GroupStyleInfo, &T::GroupStyle, &T::SetGroupStyle).Default(T::gsFlat);
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsNone);
    p.Enumeration("Alignment", AlignmentInfo, &T::Alignment, &T::SetAlignment).Default(taLeftJustify);
    p.Enumeration("AlignmentVertical", AlignmentVerticalInfo, &T::AlignmentVertical, &T::SetAlignmentVertical)
        .Default(avTop);
}

TSxGroupBox::TSxGroupBox(TComponent *AOwner) : TSxPanel(AOwner) {
    SetBorderOuter(fsNone);
    SetBorderInner(fsNone);
    SetAlignment(taLeftJustify);
    SetAlignmentVertical(avTop);
    FControlStyle.Include(csSetCaption);
    FControlStyle.Include(csDoubleClicks);
    SetBounds(Left(), Top(), Width(), 105);
}

void TSxGroupBox::SetGroupStyle(TGroupStyle Value) {
    if (FGroupStyle == Value)
        return;
    FGroupStyle = Value;
    if (Value == gsCustom || Value == gsTopLine)
        SetThemeAware(false);
    Realign();
    Invalidate();
}

void TSxGroupBox::ApplyFrameController() {
    if (FGroupStyle == gsCustom)
        TSxPanel::ApplyFrameController();
}

TRect TSxGroupBox::CaptionRect() {
    const AnsiString caption = Caption();
    if (caption.empty() || FGroupStyle == gsCustom)
        return {};
    Canvas()->SetFont(Font());
    const TSize size = Canvas()->TextExtent(caption);
    const int x = FGroupStyle == gsTopLine ? 0 : 8;
    return {x, 0, x + size.cx, size.cy};
}

void TSxGroupBox::AdjustClientRect(TRect &Rect) {
    TSxPanel::AdjustClientRect(Rect);
    Canvas()->SetFont(Font());
    const int h = Canvas()->TextHeight("Yy");
    if (FGroupStyle == gsCustom) {
        Rect.Top += h;
        InflateRect(Rect, -2, -2);
        return;
    }
    Rect.Top += h / 2 - 1 < BorderWidth() ? h / 2 - 1 : h - BorderWidth();
    const int inset = FGroupStyle == gsStandard ? 2 : 1;
    InflateRect(Rect, -inset, -inset);
}

void TSxGroupBox::WndProc(TMessage &Message) {
    if (Message.Msg == CM_DIALOGCHAR && stdctrls::IsAccelerator(char32_t(Message.WParam), Caption()) && CanFocus()) {
        // The accelerator moves the focus to the first child that takes it.
        for (int i = 0; i < ControlCount(); ++i)
            if (auto *w = dynamic_cast<TWinControl *>(Controls(i)); w && w->CanFocus()) {
                w->SetFocus();
                break;
            }
        Message.Result = 1;
        return;
    }
    if (Message.Msg == CM_FONTCHANGED)
        Invalidate();
    TSxPanel::WndProc(Message);
}

void TSxGroupBox::Paint() {
    if (FGroupStyle == gsCustom) {
        TSxPanel::Paint();
        return;
    }
    TCanvas *c = Canvas();
    c->SetFont(Font());
    const int top = c->TextHeight("Pp") / 2 - 1;
    const TRect caption = CaptionRect();
    if (!Transparent())
        FillRect(c, ClientRect(), Color());
    const TRect frame{0, top, Width(), Height()};
    const TColor flat = ShiftColorLightness(FlatColor(), FlatColorAdjustment());
    const TFrameStyleEx outer = BorderOuter();
    const int saved = c->SaveState();
    if (Transparent() && !caption.IsEmpty())
        c->ExcludeClipRect(caption);
    if (FGroupStyle == gsStandard) {
        if (outer == fsNone)
            PaintFrameStyleSides(c, frame, fsGroove, AllSides);
        else if (outer == fsFlat || outer == fsFlatBold)
            PaintBevel(c, frame, flat, flat, AllSides, outer == fsFlat ? 1 : 2);
        else
            PaintFrameStyleSides(c, frame, outer, AllSides);
    } else if (FGroupStyle == gsTopLine) {
        if (outer == fsNone)
            PaintFrameStyleSides(c, frame, fsGroove, TSides{sdTop});
        else if (outer == fsFlat || outer == fsFlatBold) {
            FillRect(c, {frame.Left + 2, top, frame.Right - 2, top + 1}, flat);
            if (outer == fsFlatBold)
                FillRect(c, {frame.Left + 2, top + 1, frame.Right - 2, top + 2}, flat);
        } else
            PaintFrameStyleSides(c, frame, outer, TSides{sdTop});
    } else {
        PaintCutCornerFrame(c, frame, flat, flat);
    }
    c->RestoreState(saved);
    if (!caption.IsEmpty()) {
        if (!Transparent())
            FillRect(c, caption, Color());
        TRect r = caption;
        stdctrls::DrawCaption(c, Caption(), r, DT_SINGLELINE | DT_LEFT, Enabled());
    }
    c->Brush()->SetStyle(bsSolid);
    if (OnPaint)
        OnPaint(this);
}
