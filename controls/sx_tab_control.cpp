// The tab control over its tab list: the colour sets, the tab data, the region cache, the published
// properties and the selection rules. Where the tabs go and how they look is in sx_tab_strip.cpp,
// what the mouse does on them in sx_tab_mouse.cpp.
#include "controls/sx_tab_control.h"

#include "controls/gradient.h"
#include "controls/parent_background.h"
#include "controls/sx_common.h"
#include "controls/sx_label.h"
#include "controls/sx_tab_geometry.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/stdctrls/image_list.h"

#include <algorithm>
#include <cstdlib>

namespace sxcontrols {
namespace {
const TEnumInfo TabStyleInfo("TSxTabStyle", {"tsSingleSlant", "tsDoubleSlant", "tsCutCorner", "tsRoundCorners"});
const TEnumInfo TabOrientationInfo("TSxTabOrientation", {"toTop", "toLeft", "toBottom", "toRight"});
const TEnumInfo TextOrientationInfo("TOrientation", {"orHorizontal", "orVertical"});
const TEnumInfo TabSequenceInfo("TSxTabSequence", {"tsStandard", "tsReverse"});
const TEnumInfo HotTrackStyleInfo("TSxHotTrackStyle", {"htsTab", "htsText"});
const TEnumInfo HorizontalAlignmentInfo("TSxHorizontalAlignment", {"haLeft", "haCenter", "haRight"});
const TEnumInfo VerticalAlignmentInfo("TSxVerticalAlignment", {"vaTop", "vaCenter", "vaBottom"});
const TEnumInfo ImagePositionInfo("TSxImagePosition", {"ipLeft", "ipTop", "ipRight", "ipBottom", "ipBack", "ipStretch"});
} // namespace
} // namespace sxcontrols
// --- colour sets ------------------------------------------------------------------------------------

void TSxTabColorSet::Set(size_t Index, TColor Value) {
    if (FColors[Index] == Value)
        return;
    FColors[Index] = Value;
    if (OnChange)
        OnChange();
}

void TSxTabColorSet::Assign(const TPersistent *Source) {
    const auto *other = dynamic_cast<const TSxTabColorSet *>(Source);
    if (!other || other->ClassType() != ClassType()) {
        TPersistent::Assign(Source);
        return;
    }
    if (FColors == other->FColors)
        return;
    FColors = other->FColors;
    if (OnChange)
        OnChange();
}

const TMetaClass TSxTabColors::StaticClass("TSxTabColors", &TPersistent::StaticClass, &TSxTabColors::Publish,
                                           [](TPersistent *) -> TPersistent * { return new TSxTabColors; });

void TSxTabColors::Publish(TPropertyTable &Table) {
    TPublisher<TSxTabColors> p(Table);
    using T = TSxTabColors;
    p.Integer("HighlightBar", &T::HighlightBar, &T::SetHighlightBar).Default(clHighlight).Idents(ColorIdentMap());
    p.Integer("Shadow", &T::Shadow, &T::SetShadow).Default(clBtnFace).Idents(ColorIdentMap());
    p.Integer("Unselected", &T::Unselected, &T::SetUnselected).Default(clWindow).Idents(ColorIdentMap());
}

const TMetaClass TSxTextColors::StaticClass("TSxTextColors", &TPersistent::StaticClass, &TSxTextColors::Publish,
                                            [](TPersistent *) -> TPersistent * { return new TSxTextColors; });

void TSxTextColors::Publish(TPropertyTable &Table) {
    TPublisher<TSxTextColors> p(Table);
    using T = TSxTextColors;
    p.Integer("DisabledHighlight", &T::DisabledHighlight, &T::SetDisabledHighlight)
        .Default(clBtnHighlight)
        .Idents(ColorIdentMap());
    p.Integer("DisabledShadow", &T::DisabledShadow, &T::SetDisabledShadow).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("Selected", &T::Selected, &T::SetSelected).Default(clBtnText).Idents(ColorIdentMap());
    p.Integer("Unselected", &T::Unselected, &T::SetUnselected).Default(clBtnText).Idents(ColorIdentMap());
}

// --- tab data ---------------------------------------------------------------------------------------

const TMetaClass TSxTabData::StaticClass("TSxTabData", &TPersistent::StaticClass);

void TSxTabData::Assign(const TPersistent *Source) {
    const auto *other = dynamic_cast<const TSxTabData *>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    Caption = other->Caption;
    DisabledIndex = other->DisabledIndex;
    ImageIndex = other->ImageIndex;
    Color = other->Color;
    Enabled = other->Enabled;
    Visible = other->Visible;
    Hint = other->Hint;
}

const TMetaClass TSxTabDataList::StaticClass("TSxTabDataList", &TPersistent::StaticClass);

void TSxTabDataList::SetItems(int Index, std::unique_ptr<TSxTabData> Value) { FItems.at(size_t(Index)) = std::move(Value); }

TSxTabData *TSxTabDataList::Add() { return FItems.emplace_back(std::make_unique<TSxTabData>()).get(); }

void TSxTabDataList::Assign(const TPersistent *Source) {
    const auto *other = dynamic_cast<const TSxTabDataList *>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    if (other == this)
        return;
    FItems.clear();
    for (const auto &item : other->FItems) {
        TSxTabData *copy = Add();
        copy->Assign(item.get());
        copy->Rect = item->Rect;
        copy->Row = item->Row;
    }
}

// --- region cache -----------------------------------------------------------------------------------

void TSxTabRegionCache::SetCapacity(int Value) {
    if (Value == 0 || Value < -1)
        throw Exception("Capacity must be -1 (to cache all regions) or > 0");
    if (Value == FCapacity)
        return;
    FCapacity = Value;
    Trim();
}

void TSxTabRegionCache::Trim() {
    if (FCapacity != -1 && int(FItems.size()) > FCapacity)
        FItems.resize(size_t(FCapacity));
}

void TSxTabRegionCache::TouchOrAdd(const TRect &Rect, TRegion Region) {
    auto it = std::find_if(FItems.begin(), FItems.end(), [&](const auto &I) { return I->Rect == Rect; });
    if (it != FItems.end()) {
        std::rotate(FItems.begin(), it, it + 1);
        return;
    }
    auto item = std::make_unique<TItem>();
    item->Rect = Rect;
    item->Region = std::move(Region);
    FItems.insert(FItems.begin(), std::move(item));
    Trim();
}

const TRegion *TSxTabRegionCache::FindRegion(const TRect &Rect) const {
    for (const auto &item : FItems)
        if (item->Rect == Rect)
            return &item->Region;
    return nullptr;
}


// --- the control ------------------------------------------------------------------------------------

const TMetaClass TSxCustomTabControl::StaticClass("TSxCustomTabControl", &TCustomTabControl::StaticClass);

void TSxCustomTabControl::Publish(TPropertyTable &Table) {
    TPublisher<TSxCustomTabControl> p(Table);
    using T = TSxCustomTabControl;
    p.Integer("TabIndex", &T::TabIndex, &T::SetTabIndex).Default(-1);
    p.Enumeration("TabStyle", sxcontrols::TabStyleInfo, &T::TabStyle, &T::SetTabStyle).Default(tsSingleSlant);
    p.Enumeration("TabOrientation", sxcontrols::TabOrientationInfo, &T::TabOrientation, &T::SetTabOrientation)
        .Default(toTop);
    p.Enumeration("TabSequence", sxcontrols::TabSequenceInfo, &T::TabSequence, &T::SetTabSequence).Default(tsStandard);
    p.Integer("CutCornerSize", &T::CutCornerSize, &T::SetCutCornerSize).Default(6);
    p.Integer("Margin", &T::Margin, &T::SetMargin).Default(0);
    p.Integer("RowIndent", &T::RowIndent, &T::SetRowIndent).Default(5);
    p.Integer("RowOverlap", &T::RowOverlap, &T::SetRowOverlap).Default(5);
    p.Boolean("AlignTabs", &T::AlignTabs, &T::SetAlignTabs).Default(false);
    p.Boolean("BoldCurrentTab", &T::BoldCurrentTab, &T::SetBoldCurrentTab).Default(false);
    p.Boolean("TabHints", &T::TabHints, &T::SetTabHints).Default(false);
    p.Boolean("UseGradients", &T::UseGradients, &T::SetUseGradients).Default(true);
    p.Enumeration("TextOrientation", sxcontrols::TextOrientationInfo, &T::TextOrientation, &T::SetTextOrientation)
        .Default(orHorizontal);
    p.Enumeration("TextAlignment", sxcontrols::HorizontalAlignmentInfo, &T::TextAlignment, &T::SetTextAlignment)
        .Default(haCenter);
    p.Enumeration("TextAlignmentVertical", sxcontrols::VerticalAlignmentInfo, &T::TextAlignmentVertical,
                  &T::SetTextAlignmentVertical)
        .Default(vaCenter);
    p.Object("Images", &T::Images, &T::SetImages);
    p.Enumeration("ImagePosition", sxcontrols::ImagePositionInfo, &T::ImagePosition, &T::SetImagePosition)
        .Default(ipLeft);
    p.Enumeration("ImageAlignment", sxcontrols::HorizontalAlignmentInfo, &T::ImageAlignment, &T::SetImageAlignment)
        .Default(haCenter);
    p.Enumeration("ImageAlignmentVertical", sxcontrols::VerticalAlignmentInfo, &T::ImageAlignmentVertical,
                  &T::SetImageAlignmentVertical)
        .Default(vaCenter);
    p.Integer("ImageMargin", &T::ImageMargin, &T::SetImageMargin).Default(2);
    p.Boolean("HotTrack", &T::HotTrack, &T::SetHotTrack).Default(true);
    p.Integer("HotTrackColor", &T::HotTrackColor, &T::SetHotTrackColor).Default(clHighlight).Idents(ColorIdentMap());
    p.Enumeration("HotTrackColorType", HotTrackColorTypeInfo, &T::HotTrackColorType, &T::SetHotTrackColorType)
        .Default(htctComplement);
    p.Enumeration("HotTrackStyle", sxcontrols::HotTrackStyleInfo, &T::HotTrackStyle, &T::SetHotTrackStyle)
        .Default(htsTab);
    p.Boolean("ShowCloseButton", &T::ShowCloseButton, &T::SetShowCloseButton).Default(false);
    p.Boolean("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect).Default(true);
    p.Boolean("AllowTabDragging", &T::AllowTabDragging, &T::SetAllowTabDragging).Default(false);
    p.Boolean("ShowShadow", &T::ShowShadow, &T::SetShowShadow).Default(true);
    p.Boolean("MultiLine", &T::MultiLine, &T::SetMultiLine).Default(false);
    p.Integer("TabHeight", &T::TabHeight, &T::SetTabHeight).Default(0);
    p.Integer("TabWidth", &T::TabWidth, &T::SetTabWidth).Default(0);
    p.Object("TabColors", &T::TabColors, &T::SetTabColors);
    p.Object("TextColors", &T::TextColors, &T::SetTextColors);
    p.Boolean("UseColoredTabs", &T::UseColoredTabs, &T::SetUseColoredTabs).Default(false);
    p.Boolean("ShowFullFrame", &T::ShowFullFrame, &T::SetShowFullFrame).Default(true);
    p.Boolean("ShowCardFrame", &T::ShowCardFrame, &T::SetShowCardFrame).Default(true);
    p.Boolean("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
    p.Integer("BackgroundColor", &T::BackgroundColor, &T::SetBackgroundColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap())
        .Stored([](T *Self) { return !Self->ParentBackgroundColor(); });
    p.Boolean("ParentBackgroundColor", &T::ParentBackgroundColor, &T::SetParentBackgroundColor).Default(true);
    p.Integer("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(0);
    p.Event("OnChange", &T::OnChange);
    p.Event("OnChanging", &T::OnChanging);
    p.Event("OnClose", &T::OnClose);
    p.Event("OnTabClick", &T::OnTabClick);
    p.Event("OnGetTextColor", &T::OnGetTextColor);
    p.Event("OnPaintBackground", &T::OnPaintBackground);
    p.Event("OnPaintCardBackground", &T::OnPaintCardBackground);
    p.Event("OnPaintTabBackground", &T::OnPaintTabBackground);
}

const TMetaClass TSxTabControl::StaticClass("TSxTabControl", &TSxCustomTabControl::StaticClass,
                                            &TSxCustomTabControl::Publish, &ComponentFactory<TSxTabControl>);

void TSxTabControl::Publish(TPropertyTable &Table) { TSxCustomTabControl::Publish(Table); }

TSxCustomTabControl::TSxCustomTabControl(TComponent *AOwner)
    : TCustomTabControl(AOwner), FTabs(std::make_unique<TSxTabDataList>()),
      FTabColors(std::make_unique<TSxTabColors>()), FTextColors(std::make_unique<TSxTextColors>()) {
    SetWidth(300);
    SetHeight(100);
    FColor = clBtnFace;
    FParentColor = false;
    FTabColors->OnChange = [this] { InvalidateLayout(); };
    FTextColors->OnChange = [this] { InvalidateLayout(); };
}

TSxCustomTabControl::~TSxCustomTabControl() = default;

void TSxCustomTabControl::RequestLayout() {
    FRegionCache.Clear();
    TabsChanged();
}

void TSxCustomTabControl::InvalidateLayout() { Invalidate(); }

void TSxCustomTabControl::FireChanging(int NewIndex, bool &AllowChange) {
    if (OnChanging)
        OnChanging(this, NewIndex, AllowChange);
}

void TSxCustomTabControl::FireChange() {
    if (OnChange)
        OnChange(this);
}

void TSxCustomTabControl::FireTabClick() {
    if (OnTabClick)
        OnTabClick(this);
}

void TSxCustomTabControl::FireGetTextColor(int Index, TSxTextStyle Style, TColor &Color, bool &Handled) {
    if (OnGetTextColor)
        OnGetTextColor(this, Index, Style, Color, Handled);
}

void TSxCustomTabControl::FirePaintBackground(TCanvas *C, const TRect &R, bool &Handled) {
    if (OnPaintBackground)
        OnPaintBackground(this, C, R, Handled);
}

void TSxCustomTabControl::FirePaintCardBackground(TCanvas *C, int Row, const TRect &R, bool &Handled) {
    if (OnPaintCardBackground)
        OnPaintCardBackground(this, C, Row, R, Handled);
}

void TSxCustomTabControl::FirePaintTabBackground(TCanvas *C, int Index, const TRect &R, bool &Handled) {
    if (OnPaintTabBackground)
        OnPaintTabBackground(this, C, Index, R, Handled);
}

void TSxCustomTabControl::SetRegionCacheCapacity(int Value) {
    if (Value != -1 && Value <= 0)
        return;
    if (Value != FRegionCache.Capacity())
        FRegionCache.SetCapacity(Value);
}

// --- the tab list as the strip sees it ----------------------------------------------------------------
//
// The strip works on the shown tabs (those Visible); TabIndex and TabAtPos speak of the tab list.

int TSxCustomTabControl::TabCount() const {
    int n = 0;
    for (int i = 0; i < FTabs->Count(); ++i)
        n += FTabs->Items(i)->Visible ? 1 : 0;
    return n;
}

int TSxCustomTabControl::ListIndexOf(int Shown) const {
    if (Shown < 0)
        return -1;
    for (int i = 0; i < FTabs->Count(); ++i)
        if (FTabs->Items(i)->Visible && Shown-- == 0)
            return i;
    return -1;
}

int TSxCustomTabControl::ShownIndexOf(int ListIndex) const {
    if (ListIndex < 0 || ListIndex >= FTabs->Count() || !FTabs->Items(ListIndex)->Visible)
        return -1;
    int n = 0;
    for (int i = 0; i < ListIndex; ++i)
        n += FTabs->Items(i)->Visible ? 1 : 0;
    return n;
}

const TSxTabData *TSxCustomTabControl::ShownTab(int Index) const { return FTabs->Items(ListIndexOf(Index)); }
AnsiString TSxCustomTabControl::TabCaption(int Index) const { return ShownTab(Index)->Caption; }
int TSxCustomTabControl::TabImage(int Index) const { return ShownTab(Index)->ImageIndex; }
int TSxCustomTabControl::SelectedTab() const { return ShownIndexOf(FTabIndex); }

AnsiString TSxCustomTabControl::TabHint(int Index) const { return FTabs->Items(Index)->Hint; }

int TSxCustomTabControl::TabAtPos(int X, int Y) const { return ListIndexOf(IndexOfTabAt(X, Y)); }

bool TSxCustomTabControl::CanChangeTo(int Index) {
    if (FTabs->Count() == 0 || Index < 0 || Index >= FTabs->Count())
        return false;
    const TSxTabData *tab = FTabs->Items(Index);
    if (!tab->Visible || (!tab->Enabled && !ComponentState().Contains(csDesigning)))
        return false;
    if (Index == FTabIndex)
        return true;
    bool allow = true;
    FireChanging(Index, allow);
    return allow;
}

void TSxCustomTabControl::SetTabIndex(int Value) {
    if (ComponentState().Contains(csLoading) || ComponentState().Contains(csReading)) {
        FTabIndex = Value;
        FLoadedTabIndex = Value;
        return;
    }
    if (Value < 0 || Value >= FTabs->Count()) {
        if (FTabIndex != -1) {
            FTabIndex = -1;
            InvalidateLayout();
        }
        return;
    }
    if (Value != FTabIndex && !FSkipChangeCheck && !CanChangeTo(Value))
        return;
    const bool changed = Value != FTabIndex;
    FTabIndex = Value;
    const TGeometry g = Geometry();
    const int shown = SelectedTab();
    if (shown >= 0)
        FFirstShown = ScrollToShow(g.In, g.Out, std::min(FFirstShown, shown), shown);
    if (!changed)
        return;
    Realign();
    InvalidateLayout();
    FireChange();
}

void TSxCustomTabControl::SelectWithoutCheck(int Index) {
    const bool old = FSkipChangeCheck;
    FSkipChangeCheck = true;
    try {
        SetTabIndex(Index);
    } catch (...) {
        FSkipChangeCheck = old;
        throw;
    }
    FSkipChangeCheck = old;
}

// The base class's selection by the user: asked first, then made without a second question.
void TSxCustomTabControl::SelectTab(int Index) {
    const int i = ListIndexOf(Index);
    if (i >= 0 && CanChangeTo(i))
        SelectWithoutCheck(i);
}

void TSxCustomTabControl::Loaded() {
    TCustomTabControl::Loaded();
    if (FTextOrientation == orVertical && !FontIsTrueType(Font()))
        Font()->SetName("Verdana");
    const int index = FLoadedTabIndex;
    FTabIndex = -1;
    FLoadedTabIndex = -1;
    SetTabIndex(index);
}

void TSxCustomTabControl::DefineProperties(TFiler *Filer) {
    TCustomTabControl::DefineProperties(Filer);
    // The depth of a row is measured, not set; it is kept with the form for readers that want it.
    Filer->DefineProperty(
        "FixedDimension", [](TReader *Reader) { Reader->ReadInteger(); },
        [this](TWriter *Writer) { Writer->WriteInteger(FixedDimension()); }, false);
}

TColor TSxCustomTabControl::OutlineColor() const { return ShiftColorLightness(FFlatColor, FFlatColorAdjustment); }

void TSxCustomTabControl::SetUseColoredTabs(bool Value) {
    if (FUseColoredTabs == Value)
        return;
    FUseColoredTabs = Value;
    RequestLayout();
}

// Without the full frame the shadow has nothing to fall from, and a shadow needs the full frame.
void TSxCustomTabControl::SetShowFullFrame(bool Value) {
    if (FShowFullFrame == Value)
        return;
    FShowFullFrame = Value;
    if (!Value)
        FShowShadow = false;
    RequestLayout();
}
void TSxCustomTabControl::SetShowCardFrame(bool Value) {
    if (FShowCardFrame == Value)
        return;
    FShowCardFrame = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabStyle(TSxTabStyle Value) {
    if (FTabStyle == Value)
        return;
    FTabStyle = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabOrientation(TSxTabOrientation Value) {
    if (FTabOrientation == Value)
        return;
    FTabOrientation = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabSequence(TSxTabSequence Value) {
    if (FTabSequence == Value)
        return;
    FTabSequence = Value;
    RequestLayout();
}

// Lengths that cannot be negative: a negative value is ignored.
void TSxCustomTabControl::SetMargin(int Value) {
    if (Value < 0 || FMargin == Value)
        return;
    FMargin = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetRowIndent(int Value) {
    if (Value < 0 || FRowIndent == Value)
        return;
    FRowIndent = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetRowOverlap(int Value) {
    if (Value < 0 || FRowOverlap == Value)
        return;
    FRowOverlap = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetAlignTabs(bool Value) {
    if (FAlignTabs == Value)
        return;
    FAlignTabs = Value;
    RequestLayout();
}

// Bold captions are measured bold too, so the tabs change size.
void TSxCustomTabControl::SetBoldCurrentTab(bool Value) {
    if (FBoldCurrentTab == Value)
        return;
    FBoldCurrentTab = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabHints(bool Value) {
    if (FTabHints == Value)
        return;
    FTabHints = Value;
    if (!Value)
        ShowTabHint(-1);
}

void TSxCustomTabControl::SetUseGradients(bool Value) {
    if (FUseGradients == Value)
        return;
    FUseGradients = Value;
    InvalidateLayout();
}

// The shadow takes two pixels of the strip on top tabs.
void TSxCustomTabControl::SetShowShadow(bool Value) {
    if (FShowShadow == Value)
        return;
    FShowShadow = Value;
    if (Value)
        FShowFullFrame = true;
    RequestLayout();
}

// Only outline fonts turn; a bitmap font gives way to one that does, whichever way is chosen.
void TSxCustomTabControl::SetTextOrientation(TOrientation Value) {
    if (FTextOrientation == Value)
        return;
    FTextOrientation = Value;
    if (!ComponentState().Contains(csLoading) && !FontIsTrueType(Font()))
        Font()->SetName("Verdana");
    RequestLayout();
}

void TSxCustomTabControl::SetShowCloseButton(bool Value) {
    if (FShowCloseButton == Value)
        return;
    FShowCloseButton = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetHotTrack(bool Value) {
    if (FHotTrack == Value)
        return;
    FHotTrack = Value;
    if (!Value)
        SetHotTab(-1);
    // The current tab's bar comes and goes with hot tracking.
    Invalidate();
}

void TSxCustomTabControl::SetHotTrackColor(TColor Value) {
    if (FHotTrackColor == Value)
        return;
    FHotTrackColor = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetHotTrackColorType(TSxHotTrackColorType Value) {
    if (FHotTrackColorType == Value)
        return;
    FHotTrackColorType = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetHotTrackStyle(TSxHotTrackStyle Value) {
    if (FHotTrackStyle == Value)
        return;
    FHotTrackStyle = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetCutCornerSize(int Value) {
    if (Value < 0 || FCutCornerSize == Value)
        return;
    FCutCornerSize = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTextAlignment(TSxHorizontalAlignment Value) {
    if (FTextAlignment == Value)
        return;
    FTextAlignment = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTextAlignmentVertical(TSxVerticalAlignment Value) {
    if (FTextAlignmentVertical == Value)
        return;
    FTextAlignmentVertical = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetImagePosition(TSxImagePosition Value) {
    if (FImagePosition == Value)
        return;
    FImagePosition = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetImageAlignment(TSxHorizontalAlignment Value) {
    if (FImageAlignment == Value)
        return;
    FImageAlignment = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetImageAlignmentVertical(TSxVerticalAlignment Value) {
    if (FImageAlignmentVertical == Value)
        return;
    FImageAlignmentVertical = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetImageMargin(int Value) {
    if (Value < 0 || FImageMargin == Value)
        return;
    FImageMargin = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetShowFocusRect(bool Value) {
    if (FShowFocusRect == Value)
        return;
    FShowFocusRect = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetTransparent(bool Value) {
    if (FTransparent == Value)
        return;
    FTransparent = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetBackgroundColor(TColor Value) {
    FParentBackgroundColor = false;
    if (FBackgroundColor == Value)
        return;
    FBackgroundColor = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetParentBackgroundColor(bool Value) {
    if (FParentBackgroundColor == Value)
        return;
    FParentBackgroundColor = Value;
    if (Value)
        FollowParentColor();
    InvalidateLayout();
}

void TSxCustomTabControl::FollowParentColor() {
    if (FParentBackgroundColor && Parent() && FBackgroundColor != Parent()->Color()) {
        FBackgroundColor = Parent()->Color();
        InvalidateLayout();
    }
}

void TSxCustomTabControl::SetFlatColor(TColor Value) {
    if (FFlatColor == Value)
        return;
    FFlatColor = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetFlatColorAdjustment(int Value) {
    if (FFlatColorAdjustment == Value)
        return;
    FFlatColorAdjustment = Value;
    InvalidateLayout();
}

void TSxCustomTabControl::SetLayoutOption(bool Value) {
    if (FLayoutOption == Value)
        return;
    FLayoutOption = Value;
    RequestLayout();
}

// Geometry changes lay the tabs out again and give the pages their new room.
void TSxCustomTabControl::SetMultiLine(bool Value) {
    if (FMultiLine == Value)
        return;
    FMultiLine = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabHeight(int Value) {
    if (Value < 0 || FTabHeight == Value)
        return;
    FTabHeight = Value;
    RequestLayout();
}

void TSxCustomTabControl::SetTabWidth(int Value) {
    if (Value < 0 || FTabWidth == Value)
        return;
    FTabWidth = Value;
    RequestLayout();
}
