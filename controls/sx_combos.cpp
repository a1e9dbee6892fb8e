#include "controls/sx_combos.h"

#include "platform/ui/forms.h"

// --- TSxComboBox ------------------------------------------------------------------------------------

const TMetaClass TSxComboBox::StaticClass("TSxComboBox", &TComboBox::StaticClass, &TSxComboBox::Publish,
                                          &ComponentFactory<TSxComboBox>);

void TSxComboBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxComboBox> p(Table);
    sxcontrols::PublishFraming(p);
    p.Event("OnMouseEnter", &TSxComboBox::OnMouseEnter);
    p.Event("OnMouseLeave", &TSxComboBox::OnMouseLeave);
}

TSxComboBox::TSxComboBox(TComponent *AOwner) : TComboBox(AOwner) {}

// --- TSxFontComboBox --------------------------------------------------------------------------------

namespace sxcontrols {
namespace {
const TEnumInfo FontDeviceInfo("TSxFontDevice", {"fdScreen", "fdPrinter"});
const TEnumInfo FontTypeInfo("TSxFontType", {"ftAll", "ftTrueType", "ftFixedPitch", "ftPrinter"});
const TEnumInfo ShowStyleInfo("TSxShowStyle", {"ssFontName", "ssFontSample", "ssFontNameAndSample", "ssFontPreview"});
} // namespace
} // namespace sxcontrols

const TMetaClass TSxFontComboBox::StaticClass("TSxFontComboBox", &TSxComboBox::StaticClass, &TSxFontComboBox::Publish,
                                              &ComponentFactory<TSxFontComboBox>);

void TSxFontComboBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxFontComboBox> p(Table);
    using T = TSxFontComboBox;
    p.String("FontName", &T::FontName, &T::SetFontName);
    p.Integer("FontSize", &T::FontSize, &T::SetFontSize).Default(8);
    p.Enumeration("FontDevice", sxcontrols::FontDeviceInfo, &T::FontDevice, &T::SetFontDevice).Default(fdScreen);
    p.Enumeration("FontType", sxcontrols::FontTypeInfo, &T::FontType, &T::SetFontType).Default(ftAll);
    p.Boolean("ShowSymbolFonts", &T::ShowSymbolFonts, &T::SetShowSymbolFonts).Default(true);
    p.Enumeration("ShowStyle", sxcontrols::ShowStyleInfo, &T::ShowStyle, &T::SetShowStyle).Default(ssFontName);
    p.Boolean("MaintainMRUFonts", &T::MaintainMRUFonts, &T::SetMaintainMRUFonts).Default(true);
}

TSxFontComboBox::TSxFontComboBox(TComponent *AOwner) : TSxComboBox(AOwner) {
    SetStyle(csDropDownList);
    SetSorted(true);
    FillFonts();
}

void TSxFontComboBox::FillFonts() {
    if (Screen)
        Items()->Assign(Screen->Fonts());
}

AnsiString TSxFontComboBox::FontName() const { return ItemIndex() >= 0 ? Items()->Strings(ItemIndex()) : FPendingName; }

void TSxFontComboBox::SetFontName(const AnsiString &Value) {
    if (ComponentState().Contains(csLoading)) {
        FPendingName = Value;
        return;
    }
    FPendingName.clear();
    if (Value.empty()) {
        SetItemIndex(-1);
        return;
    }
    int index = Items()->IndexOf(Value);
    if (index < 0)
        index = Items()->Add(Value);
    SetItemIndex(index);
}

void TSxFontComboBox::Loaded() {
    TSxComboBox::Loaded();
    if (!FPendingName.empty())
        SetFontName(AnsiString(FPendingName));
}
