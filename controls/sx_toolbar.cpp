// The tool bar tells its buttons about size, layout and caption changes by messages, so a button
// that was set by hand can keep its own value. It lays its buttons out in rows, keeps their stored
// order, and paints its background behind them.
#include "controls/sx_toolbar.h"

#include "controls/bitmap_routines.h"
#include "platform/core/scope_guard.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>

namespace sxcontrols {
namespace {
const TEnumInfo TextOptionsInfo("TSxToolbarTextOptions",
                                {"ttoNoTextLabels", "ttoShowTextLabels", "ttoSelectiveTextOnRight", "ttoCustom"});
} // namespace
} // namespace sxcontrols

// --- TSxCustomizeCaptions ---------------------------------------------------------------------------

const TMetaClass TSxCustomizeCaptions::StaticClass("TSxCustomizeCaptions", &TPersistent::StaticClass,
                                                   &TSxCustomizeCaptions::Publish, [](TPersistent *) -> TPersistent * {
                                                       return new TSxCustomizeCaptions;
                                                   });

void TSxCustomizeCaptions::Publish(TPropertyTable &Table) {
    TPublisher<TSxCustomizeCaptions> p(Table);
    using T = TSxCustomizeCaptions;
    static const char *const names[ccCount] = {"Title",        "Hint",           "Close",
                                               "MoveUp",       "MoveDown",       "TextOptions",
                                               "NoTextLabels", "ShowTextLabels", "SelectiveTextOnRight"};
    for (int i = 0; i < ccCount; ++i)
        p.String(
             names[i], [i](T *Self) { return Self->Text(TIndex(i)); },
             [i](T *Self, const AnsiString &V) { Self->SetText(TIndex(i), V); })
            .Stored(&T::Changed);
}

TSxCustomizeCaptions::TSxCustomizeCaptions()
    : FTexts{"Customize Toolbar",
             "Uncheck to hide control",
             "Close",
             "Move Up",
             "Move Down",
             "Text Options",
             "No text labels",
             "Show text labels",
             "Selective text on right"} {}

void TSxCustomizeCaptions::SetText(TIndex Index, const AnsiString &Value) {
    FTexts[Index] = Value;
    FChanged = true;
}

void TSxCustomizeCaptions::Assign(const TPersistent *Source) {
    auto *other = dynamic_cast<const TSxCustomizeCaptions *>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    for (int i = 0; i < ccCount; ++i)
        FTexts[i] = other->FTexts[i];
    FChanged = other->FChanged;
}

// --- TSxToolbar -------------------------------------------------------------------------------------

const TMetaClass TSxToolbar::StaticClass("TSxToolbar", &TSxPanel::StaticClass, &TSxToolbar::Publish,
                                         &ComponentFactory<TSxToolbar>);

void TSxToolbar::Publish(TPropertyTable &Table) {
    TPublisher<TSxToolbar> p(Table);
    using T = TSxToolbar;
    p.Enumeration("Align", AlignInfo, &T::Align, &T::SetAlign).Default(alTop);
    p.Boolean("AutoResize", &T::AutoResize, &T::SetAutoResize).Default(true);
    p.Boolean("AutoStyle", &T::AutoStyle, &T::SetAutoStyle).Default(true);
    p.Object("Background", &T::Background, &T::SetBackground);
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
    p.Enumeration("Orientation", OrientationInfo, &T::Orientation, &T::SetOrientation).Default(orHorizontal);
    p.Boolean("WrapControls", &T::WrapControls, &T::SetWrapControls).Default(true);
    p.Boolean("ShowDivider", &T::ShowDivider, &T::SetShowDivider).Default(true);
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsGroove);
    p.Set("BorderSides", SideInfo, &T::BorderSides, &T::SetBorderSides).Default(TSides{sdTop});
    p.Object("CustomizeCaptions", &T::CustomizeCaptions, &T::SetCustomizeCaptions);
    p.Object("RegIniFile", &T::RegIniFile, &T::SetRegIniFile);
    p.Event("OnVisibleChanged", &T::OnVisibleChanged);
}

TSxToolbar::TSxToolbar(TComponent *AOwner)
    : TSxPanel(AOwner), FBackground(std::make_unique<TBitmap>()),
      FCustomizeCaptions(std::make_unique<TSxCustomizeCaptions>()) {
    FStylingBorders = true;
    TControl::SetAlign(alTop);
    AdjustBordersForAlign(alTop);
    FStylingBorders = false;
    TSxPanel::SetBounds(Left(), Top(), 32, 32);
}

TSxToolbar::~TSxToolbar() = default;

void TSxToolbar::AdjustBordersForAlign(TAlign Value) {
    FStylingBorders = true;
    SetBorderInner(fsNone);
    SetBorderOuter(FShowDivider ? fsGroove : fsNone);
    SetBorderSides(Value == alBottom  ? TSides{sdBottom}
                   : Value == alLeft  ? TSides{sdLeft}
                   : Value == alRight ? TSides{sdRight}
                                      : TSides{sdTop});
    FStylingBorders = false;
    Invalidate();
}

void TSxToolbar::SetShowDivider(bool Value) {
    if (FShowDivider == Value)
        return;
    FShowDivider = Value;
    FStylingBorders = true;
    SetBorderOuter(Value ? fsGroove : fsNone);
    FStylingBorders = false;
}

void TSxToolbar::SetAlign(TAlign Value) {
    if (FAutoStyle)
        AdjustBordersForAlign(Value);
    TControl::SetAlign(Value);
    if (FAutoResize) {
        if (Value == alLeft || Value == alRight)
            SetWidth(32);
        else
            SetHeight(32);
    }
    ArrangeControls();
}

bool TSxToolbar::VetoHostParent(bool Flag) const {
    if (Flag && Parent()) {
        const AnsiString host = Parent()->ClassName();
        if (host == "TPageScroller" || host == "TToolbar")
            return false;
    }
    return Flag;
}

void TSxToolbar::SetAutoResize(bool Value) {
    Value = VetoHostParent(Value);
    if (FAutoResize == Value)
        return;
    FAutoResize = Value;
    ArrangeControls();
}

void TSxToolbar::SetBackground(const TBitmap *Value) {
    FBackground->Assign(Value);
    Invalidate();
}

void TSxToolbar::Notify(unsigned Message) {
    if (ComponentState().Contains(csLoading))
        return;
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->Perform(Message);
    ArrangeControls();
}

void TSxToolbar::SetButtonWidth(int Value) {
    if (FButtonWidth == Value)
        return;
    FButtonWidth = Value;
    Notify(CM_SXTOOLBARSIZE);
    if (!FChangingTextOptions)
        FTextOptions = ttoCustom;
}

void TSxToolbar::SetButtonHeight(int Value) {
    if (FButtonHeight == Value)
        return;
    FButtonHeight = Value;
    Notify(CM_SXTOOLBARSIZE);
    if (!FChangingTextOptions)
        FTextOptions = ttoCustom;
}

void TSxToolbar::SetButtonLayout(TButtonLayout Value) {
    if (FButtonLayout == Value)
        return;
    FButtonLayout = Value;
    Notify(CM_SXTOOLBARLAYOUT);
    if (!FChangingTextOptions)
        FTextOptions = ttoCustom;
}

void TSxToolbar::SetShowButtonCaptions(bool Value) {
    if (FShowButtonCaptions == Value)
        return;
    FShowButtonCaptions = Value;
    Notify(CM_SXTOOLBARCAPTIONS);
    // A caption changes what size a button wants.
    Notify(CM_SXTOOLBARSIZE);
    if (!FChangingTextOptions)
        FTextOptions = ttoCustom;
}

void TSxToolbar::ApplyButtonLayout(int Width, int Height, bool ShowCaptions) {
    SetShowButtonCaptions(ShowCaptions);
    SetButtonWidth(Width);
    SetButtonHeight(Height);
    SetRowHeight(FOrientation == orVertical ? Width : Height);
}

void TSxToolbar::SetTextOptions(TSxToolbarTextOptions Value) {
    if (FTextOptions == Value)
        return;
    FTextOptions = Value;
    if (Value == ttoCustom)
        return;
    FChangingTextOptions = true;
    TScopeExit done([this] { FChangingTextOptions = false; });
    SetButtonLayout(Value == ttoShowTextLabels ? blGlyphTop : blGlyphLeft);
    const int w = Value == ttoNoTextLabels ? 25 : 60;
    const int h = Value == ttoShowTextLabels ? 40 : 25;
    ApplyButtonLayout(w, h, Value != ttoNoTextLabels);
}

void TSxToolbar::SetImages(TCustomImageList *Value) {
    if (sxcontrols::SetWatchedReference(this, FImages, Value)) {
        Notify(CM_SXTOOLBARSIZE);
        Repaint();
    }
}

void TSxToolbar::Notification(TComponent *AComponent, TOperation Operation) {
    TSxPanel::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FRegIniFile)
        FRegIniFile = nullptr;
    auto it = std::find(FOrder.begin(), FOrder.end(), AComponent);
    if (it != FOrder.end()) {
        FOrder.erase(it);
        if (!ComponentState().Contains(csDestroying))
            ArrangeControls();
    }
}

void TSxToolbar::DefineProperties(TFiler *Filer) {
    TSxPanel::DefineProperties(Filer);
    Filer->DefineProperty(
        "ToolbarControls",
        [this](TReader *Reader) {
            FStoredNames.emplace();
            Reader->ReadListBegin();
            while (!Reader->EndOfList()) {
                const AnsiString name = Reader->ReadIdent();
                if (std::none_of(FStoredNames->begin(), FStoredNames->end(),
                                 [&](const AnsiString &n) { return SameText(n, name); }))
                    FStoredNames->push_back(name);
            }
            Reader->ReadListEnd();
        },
        [this](TWriter *Writer) {
            PruneOrder();
            Writer->WriteListBegin();
            for (TControl *c : FOrder)
                Writer->WriteIdent(c->Name());
            Writer->WriteListEnd();
        },
        !FOrder.empty());
}

// Children leave the bar without telling it: the list keeps only the bar's current children (the
// pointers of gone ones are compared, never followed).
void TSxToolbar::PruneOrder() {
    std::vector<TControl *> children;
    for (int i = 0; i < ControlCount(); ++i)
        children.push_back(Controls(i));
    std::erase_if(FOrder,
                  [&](TControl *c) { return std::find(children.begin(), children.end(), c) == children.end(); });
}

// The stored order names the owner's components: controls of this bar keep their place, other
// components are skipped, and a name now on another parent lets the bar's unlisted children follow.
void TSxToolbar::ResolveStoredOrder() {
    if (!FStoredNames) {
        for (int i = 0; i < ControlCount(); ++i)
            if (std::find(FOrder.begin(), FOrder.end(), Controls(i)) == FOrder.end())
                FOrder.push_back(Controls(i));
        return;
    }
    // The stored order replaces the reading order the children came in.
    FOrder.clear();
    bool elsewhere = false;
    for (const AnsiString &name : *FStoredNames) {
        TComponent *found = Owner() ? Owner()->FindComponent(name) : nullptr;
        auto *control = dynamic_cast<TControl *>(found);
        if (!control)
            continue;
        if (control->Parent() != this) {
            elsewhere = true;
            continue;
        }
        if (std::find(FOrder.begin(), FOrder.end(), control) == FOrder.end())
            FOrder.push_back(control);
    }
    if (elsewhere)
        for (int i = 0; i < ControlCount(); ++i)
            if (std::find(FOrder.begin(), FOrder.end(), Controls(i)) == FOrder.end())
                FOrder.push_back(Controls(i));
    FStoredNames.reset();
}

void TSxToolbar::Loaded() {
    TSxPanel::Loaded();
    ResolveStoredOrder();
    for (int i = 0; i < ControlCount(); ++i)
        if (auto *b = dynamic_cast<TSxToolButton *>(Controls(i)))
            b->SyncWithToolbar();
    ArrangeControls();
    if (FAutoStyle)
        AdjustBordersForAlign(Align());
}

void TSxToolbar::Resize() {
    TSxPanel::Resize();
    ArrangeControls();
}

void TSxToolbar::AlignControls(TControl *AControl, TRect &Rect) {
    TSxPanel::AlignControls(AControl, Rect);
    ArrangeControls();
}

void TSxToolbar::WndProc(TMessage &Message) {
    if (Message.Msg == CM_VISIBLECHANGED) {
        TSxPanel::WndProc(Message);
        if (OnVisibleChanged)
            OnVisibleChanged(this);
        return;
    }
    TSxPanel::WndProc(Message);
}

void TSxToolbar::PaintCaptionText(TRect) {}

void TSxToolbar::Paint() {
    TSxPanel::Paint();
    if (FBackground->Width() > 0 && FBackground->Height() > 0) {
        const TRect inside = AdjustRectForBorders(GetPanelRect(), true);
        const int saved = Canvas()->SaveState();
        Canvas()->IntersectClipRect(inside);
        TileBitmap(Canvas(), FBackground.get(),
                   {inside.Left, inside.Top, inside.Left + ClientWidth(), inside.Top + ClientHeight()});
        Canvas()->RestoreState(saved);
    }
}

void TSxToolbar::ArrangeControls() {
    if (FArranging || ComponentState().Contains(csLoading))
        return;
    FArranging = true;
    struct TDone {
        bool &Flag;
        ~TDone() { Flag = false; }
    } done{FArranging};
    const bool vertical = FOrientation == orVertical;
    const bool designing = ComponentState().Contains(csDesigning);
    PruneOrder();
    // A control that came to align inside the bar joins the list at its end.
    for (int i = 0; i < ControlCount(); ++i)
        if (std::find(FOrder.begin(), FOrder.end(), Controls(i)) == FOrder.end())
            FOrder.push_back(Controls(i));
    int position = FMargin, row = 1, widest = 0;
    int pitch = FRowHeight;
    bool first = true;
    for (TControl *c : std::vector<TControl *>(FOrder)) {
        if (c->Parent() != this)
            continue;
        if ((!c->Visible() && !designing) || c->ComponentState().Contains(csDestroying))
            continue;
        const int along = vertical ? c->Height() : c->Width();
        const int limit = (vertical ? Height() : Width()) - FMargin;
        if (FWrapControls && !first && limit < position + along) {
            widest = std::max(widest, position);
            position = FMargin;
            ++row;
            pitch = FRowHeight;
        }
        first = false;
        if (vertical) {
            c->SetBounds((row - 1) * pitch + FMargin + FRowHeight / 2 - c->Width() / 2, position, c->Width(),
                         c->Height());
        } else {
            // Controls here always read left to right.
            c->SetBounds(position, (row - 1) * pitch + FTopMargin + FRowHeight / 2 - c->Height() / 2, c->Width(),
                         c->Height());
        }
        position += along;
    }
    if (!FAutoResize)
        return;
    const int w = Width(), h = Height();
    const TAlign a = Align();
    int newW = w, newH = h;
    if (!vertical) {
        if ((a == alLeft || a == alRight) && widest != 0)
            newW = FMargin + widest;
        else if (a == alTop || a == alBottom)
            newH = FRowHeight * row + 2 * FTopMargin;
    } else {
        if (a == alLeft || a == alRight)
            newW = FRowHeight * row + FTopMargin + 2;
        else if ((a == alTop || a == alBottom) && widest != 0)
            newH = FMargin + widest;
    }
    if (newW == w && newH == h)
        return;
    SetBounds(Left(), Top(), newW, newH);
    Invalidate();
    if (TWinControl *parent = Parent(); parent && parent->HandleAllocated()) {
        auto *form = dynamic_cast<TCustomForm *>(parent);
        const WPARAM state = form && form->WindowState() == wsMaximized   ? SIZE_MAXIMIZED
                             : form && form->WindowState() == wsMinimized ? SIZE_MINIMIZED
                                                                          : SIZE_RESTORED;
        PostMessage(parent->Handle(), WM_SIZE, state, MAKELPARAM(parent->ClientWidth(), parent->ClientHeight()));
    }
}
