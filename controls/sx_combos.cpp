#include "controls/sx_combos.h"

#include "controls/sx_common.h"

#include "platform/graphics/fonts.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/timer.h"
#include "platform/ui/window_manager.h"

#include <algorithm>

// --- TSxComboBox ------------------------------------------------------------------------------------

const TMetaClass TSxComboBox::StaticClass("TSxComboBox", &TComboBox::StaticClass, &TSxComboBox::Publish,
                                          &ComponentFactory<TSxComboBox>);

void TSxComboBox::Publish(TPropertyTable &Table) {
    TPublisher<TSxComboBox> p(Table);
    using T = TSxComboBox;
    sxcontrols::PublishFraming(p);
    p.Boolean("AllowEdit", &T::AllowEdit, &T::SetAllowEdit).Default(true);
    p.Boolean("AutoComplete", &T::AutoComplete, &T::SetAutoComplete).Default(true);
    p.Boolean("BeepOnInvalidKey", &T::BeepOnInvalidKey, &T::SetBeepOnInvalidKey).Default(true);
    p.Boolean("KeepSearchCase", &T::KeepSearchCase, &T::SetKeepSearchCase).Default(false);
    p.Boolean("AutoDropDown", &T::AutoDropDown, &T::SetAutoDropDown).Default(false);
    p.Integer("DropDownWidth", &T::DropDownWidth, &T::SetDropDownWidth).Default(0);
    p.Boolean("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
    p.Event("OnMatch", &T::OnMatch);
}

namespace sxcontrols {
namespace {
int CodePointCount(const AnsiString &Text) { return int(stdctrls::ToCodePoints(Text).size()); }
} // namespace
} // namespace sxcontrols

TSxComboBox::TSxComboBox(TComponent *AOwner) : TComboBox(AOwner) {
    FSearch.Match = [this](const AnsiString &Text) { return SelectMatch(Text); };
    FSearch.SelectFirst = [this] { SelectIndex(0); };
    FSearch.InvalidKey = [this] { InvalidKeyBeep(); };
    HookEditPart();
}

TSxComboBox::~TSxComboBox() = default;

void TSxComboBox::SetStyle(TComboBoxStyle Value) {
    TComboBox::SetStyle(Value);
    HookEditPart();
}

void TSxComboBox::SetReadOnly(bool Value) {
    if (FReadOnly == Value)
        return;
    FReadOnly = Value;
    if (EditControl())
        EditControl()->SetReadOnly(Value);
    Invalidate();
}

void TSxComboBox::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (FReadOnly && Button == mbLeft) {
        if (CanFocus() && !Focused())
            SetFocus();
        return;
    }
    TComboBox::MouseDown(Button, Shift, X, Y);
}

void TSxComboBox::Paint() {
    TComboBox::Paint();
    // A read-only box offers no list: its button goes.
    if (FReadOnly) {
        Canvas()->Brush()->SetStyle(bsSolid);
        Canvas()->Brush()->SetColor(Color());
        Canvas()->FillRect(ButtonRect());
    }
}

void TSxComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas *c = ItemCanvas();
    const bool valid = Index >= 0 && Index < Items()->Count();
    if (!valid) {
        if (State.Contains(odSelected))
            PaintDottedFocusFrame(c, Rect);
        else
            c->FillRect(Rect);
        return;
    }
    TComboBox::DrawItem(Index, Rect, State);
    if (State.Contains(odSelected) && FShowFocus)
        PaintDottedFocusFrame(c, Rect);
}

void TSxComboBox::Loaded() {
    TComboBox::Loaded();
    HookEditPart();
}

void TSxComboBox::HookEditPart() {
    TEdit *edit = EditControl();
    FEditPart = edit != nullptr;
    if (!edit || edit == FHookedEdit)
        return;
    FHookedEdit = edit;
    edit->OnKeyPress = [this](TObject *, char32_t &Key) { EditKeyPress(Key); };
    FEditPart = true;
}

int TSxComboBox::FindItemPrefix(const AnsiString &Text) const {
    return TSxIncrementalSearch::FindItemPrefix(Items(), Text);
}

void TSxComboBox::InvalidKeyBeep() {
    if (FBeepOnInvalidKey)
        MessageBeep(0);
}

// ItemIndex with the notices a user's choice gives.
void TSxComboBox::SelectIndex(int Index) {
    SetItemIndex(Index);
    if (DroppedDown() && DropList())
        DropList()->SetItemIndex(Index);
    TControlGuard alive(this);
    Click();
    if (alive && OnChange)
        OnChange(this);
}

bool TSxComboBox::SelectMatch(const AnsiString &Text) {
    const int index = FindItemPrefix(Text);
    if (index < 0)
        return false;
    SelectIndex(index);
    return true;
}

bool TSxComboBox::AutoCompleteText(const AnsiString &Text) {
    const int index = FindItemPrefix(Text);
    if (index < 0 || !EditControl())
        return false;
    const AnsiString item = Items()->Strings(index);
    TEdit *edit = EditControl();
    const int typed = sxcontrols::CodePointCount(Text);
    if (FKeepSearchCase) {
        std::u32string tail = stdctrls::ToCodePoints(item).substr(size_t(typed));
        edit->SetText(Text + stdctrls::ToUtf8(tail));
    } else
        SetItemIndex(index);
    TControlGuard alive(this);
    Click();
    if (alive && OnChange)
        OnChange(this);
    if (!alive)
        return true;
    edit->SetSelStart(typed);
    edit->SetSelLength(sxcontrols::CodePointCount(edit->Text()) - typed);
    if (OnMatch)
        OnMatch(this);
    return true;
}

void TSxComboBox::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (FReadOnly && (Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN || Key == VK_F4 ||
                      Key == VK_HOME || Key == VK_END)) {
        Key = 0;
        return;
    }
    if (TSxIncrementalSearch::ResetsSearch(Key)) {
        FSearch.Clear();
        FSearchText.clear();
    }
    TComboBox::KeyDown(Key, Shift);
}

// The fixed list's search: the letters typed within 1500 ms of each other select the first item
// they start.
void TSxComboBox::KeyPress(char32_t &Key) {
    if (FReadOnly && Key != 3) { // Ctrl+C still copies
        Key = 0;
        return;
    }
    if (EditControl())
        TComboBox::KeyPress(Key);
    else if (FSearch.HandleChar(Key))
        Key = 0;
    else
        TComboBox::KeyPress(Key);
    AutoDropDownAfter(Key);
}

// Typing opens the list; Tab closes it again.
void TSxComboBox::AutoDropDownAfter(char32_t Key) {
    if (!FAutoDropDown || Key == 8 || Key == 27)
        return;
    if (Key == 9) {
        if (DroppedDown())
            SetDroppedDown(false);
    } else if (!DroppedDown()) {
        SetDroppedDown(true);
    }
}

// The edit part's completion: a typed letter extends the typed prefix, which takes the first
// item it starts and leaves that item's tail selected.
void TSxComboBox::EditKeyPress(char32_t &Key) {
    if (OnKeyPress)
        OnKeyPress(this, Key);
    if (FReadOnly && Key != 3) {
        Key = 0;
        return;
    }
    if (Key >= 32)
        AutoDropDownAfter(Key);
    if (!FAutoComplete || Key == 0)
        return;
    TEdit *edit = EditControl();
    std::u32string text = stdctrls::ToCodePoints(edit->Text());
    const size_t start = std::min(size_t(std::max(0, edit->SelStart())), text.size());
    if (Key == 8) {
        if (text.empty()) {
            InvalidKeyBeep();
            return;
        }
        // A completed tail goes with the last typed letter.
        std::u32string work = text.substr(0, start);
        if (!work.empty() && (edit->SelLength() > 0 || start >= text.size()))
            work.pop_back();
        else
            return; // an ordinary backspace inside the text
        if (work.empty()) {
            FSearchText.clear();
            if (FAllowEdit)
                return;
            SetItemIndex(-1);
            Key = 0;
            return;
        }
        FSearchText = stdctrls::ToUtf8(work);
        if (AutoCompleteText(FSearchText))
            Key = 0;
        return;
    }
    if (Key < 32)
        return;
    const AnsiString old = FSearchText;
    FSearchText = stdctrls::ToUtf8(text.substr(0, start)) + stdctrls::ToUtf8(Key);
    if (AutoCompleteText(FSearchText)) {
        Key = 0;
        return;
    }
    if (!FAllowEdit) {
        InvalidKeyBeep();
        FSearchText = old;
        Key = 0;
    }
}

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

// The screen's families whose kind the font type asks for; symbol fonts only when shown. Names
// are kept whole. The printer lists nothing here.
void TSxFontComboBox::FillFonts() {
    const AnsiString keep = FontName();
    Items()->BeginUpdate();
    Items()->Clear();
    if (FFontDevice == fdScreen && FFontType != ftPrinter)
        for (const TFontFamilyInfo &f : ScreenFontFamilies()) {
            if (f.Symbol && !FShowSymbolFonts)
                continue;
            if ((FFontType == ftTrueType && !f.TrueType) || (FFontType == ftFixedPitch && !f.FixedPitch))
                continue;
            Items()->Add(f.Name);
        }
    Items()->EndUpdate();
    if (!keep.empty() && !ComponentState().Contains(csLoading))
        SetFontName(keep);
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
