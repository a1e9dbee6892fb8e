#include "controls/sx_combos.h"

#include "controls/sx_common.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/canvas.h"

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
    p.Boolean("FlatButtons", &T::FlatButtons, &T::SetFlatButtons).Default(false);
    p.Integer("FlatButtonColor", &T::FlatButtonColor, &T::SetFlatButtonColor)
        .Default(clBtnFace)
        .Idents(ColorIdentMap());
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
    p.Event("OnMatch", &T::OnMatch);
    p.Event("OnNotInList", &T::OnNotInList);
    p.Event("OnSelEndOk", &T::OnSelEndOk);
    p.Event("OnSelEndCancel", &T::OnSelEndCancel);
    p.Event("OnDeleteItem", &T::OnDeleteItem);
    p.Event("OnMouseWheelDown", &T::OnMouseWheelDown);
    p.Event("OnMouseWheelUp", &T::OnMouseWheelUp);
}

namespace sxcontrols {
namespace {
int CodePointCount(const AnsiString &Text) { return int(stdctrls::ToCodePoints(Text).size()); }
} // namespace
} // namespace sxcontrols

TSxComboBox::TSxComboBox(TComponent *AOwner) : TSxFramed<TComboBox>(AOwner) {
    FSearch.Match = [this](const AnsiString &Text) { return SelectMatch(Text); };
    FSearch.SelectFirst = [this] { SelectIndex(0); };
    FSearch.InvalidKey = [this] { InvalidKeyBeep(); };
    HookEditPart();
}

TSxComboBox::~TSxComboBox() {
    // The items go with the control: each that carries an object is announced, as a deletion
    // would announce it, so that the handler can free the object. The image combo has announced
    // and freed its own items already.
    TStrings *items = Items();
    for (int i = 0; i < items->Count(); ++i)
        if (TObject *object = items->Objects(i)) {
            items->SetObjects(i, nullptr);
            FireDeleteItem(object);
        }
}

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
    } else if (FFlatButtons) {
        Canvas()->Brush()->SetStyle(bsSolid);
        PaintFlatDropButton(Canvas(), ButtonRect(), Color(), FFlatButtonColor, InControlFlag() || MouseOverFlag(),
                            DroppedDown(), Enabled());
    }
}

void TSxComboBox::SetFlatButtons(bool Value) {
    if (FFlatButtons == Value)
        return;
    FFlatButtons = Value;
    Invalidate();
}

void TSxComboBox::SetFlatButtonColor(TColor Value) {
    if (FFlatButtonColor == Value)
        return;
    FFlatButtonColor = Value;
    Invalidate();
}

void TSxComboBox::SetHotState(bool MouseOver, bool Value) {
    TSxFramed<TComboBox>::SetHotState(MouseOver, Value);
    // The flat button and a hot frame show the new state at once.
    if ((FFlatButtons || Framing().FrameHotTrack) && !DroppedDown())
        Invalidate();
}

void TSxComboBox::WndProc(TMessage &Message) {
    if (Message.Msg == CM_EXIT) {
        TControlGuard alive(this);
        TSxFramed<TComboBox>::WndProc(Message);
        FSearch.Clear();
        if (alive && Style() == csDropDown && !Text().empty() && Items()->IndexOf(Text()) < 0 && OnNotInList)
            OnNotInList(this);
        return;
    }
    TSxFramed<TComboBox>::WndProc(Message);
}

void TSxComboBox::SelEnd(bool Ok) {
    TSxFramed<TComboBox>::SelEnd(Ok);
    TNotifyEvent &event = Ok ? OnSelEndOk : OnSelEndCancel;
    if (event)
        event(this);
}

// The wheel walks the closed list one item a step, stopping at either end without a notice; an open
// list scrolls.
bool TSxComboBox::DoMouseWheel(TShiftState, int WheelDelta, TPoint) {
    if (WheelDelta == 0 || FReadOnly)
        return true;
    if (DroppedDown() && DropList()) {
        TCustomListBox *list = DropList();
        const int step = 3;
        list->SetTopIndex(std::max(0, list->TopIndex() + (WheelDelta < 0 ? step : -step)));
        return true;
    }
    const int index = ItemIndex(), count = Items()->Count();
    if (count == 0)
        return true;
    if (WheelDelta < 0) {
        if (index < count - 1)
            SelectIndex(index + 1);
    } else if (index > 0) {
        SelectIndex(index - 1);
    } else if (index < 0) {
        SetItemIndex(0);
    }
    return true;
}

// Without AllowEdit the edit part takes no paste, cut or partial delete.
void TSxComboBox::EditKeyDown(unsigned short &Key, TShiftState Shift) {
    if (FAllowEdit)
        return;
    const bool ctrl = Shift.Contains(ssCtrl), shift = Shift.Contains(ssShift);
    TEdit *edit = EditControl();
    const bool all = edit && edit->SelLength() == int(stdctrls::ToCodePoints(edit->Text()).size());
    if ((ctrl && (Key == 'V' || Key == 'X')) || (shift && Key == VK_INSERT) || (shift && Key == VK_DELETE) ||
        (Key == VK_DELETE && !all))
        Key = 0;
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
    TSxFramed<TComboBox>::Loaded();
    HookEditPart();
}

void TSxComboBox::HookEditPart() {
    TEdit *edit = EditControl();
    FEditPart = edit != nullptr;
    if (!edit || edit == FHookedEdit)
        return;
    FHookedEdit = edit;
    edit->OnKeyPress = [this](TObject *, char32_t &Key) { EditKeyPress(Key); };
    // In front of the box's own key handling of its edit part.
    edit->OnKeyDown = [this, inner = std::move(edit->OnKeyDown)](TObject *Sender, unsigned short &Key,
                                                                 TShiftState Shift) {
        EditKeyDown(Key, Shift);
        if (Key && inner)
            inner(Sender, Key, Shift);
    };
    FEditPart = true;
}

void TSxComboBox::AssignText(const AnsiString &Text) {
    if (Text == GetText())
        return;
    const bool complete = FAutoComplete;
    FAutoComplete = false;
    struct TRestore {
        bool &Field;
        bool Value;
        ~TRestore() { Field = Value; }
    } restore{FAutoComplete, complete};
    SetText(Text);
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

// --- TSxPreviewFontPanel ---------------------------------------------------------------------------

namespace sxcontrols {
namespace {
constexpr int GlyphSize = 12;   // the type glyphs
constexpr int GlyphColumn = 24; // room at the left of a font item for its glyph
constexpr int PreviewWidthDefault = 260, PreviewHeightDefault = 65, PreviewFontSizeDefault = 36;
const char *const SampleText = "AaBbYyZz";
const char *const ShortSampleText = "AaBbYy";
} // namespace
} // namespace sxcontrols

TSxPreviewFontPanel::TSxPreviewFontPanel(TSxFontComboBox *Combo) : TCustomControl(nullptr), FCombo(Combo) {
    FColor = clWindow;
    FTabStop = false;
    FVisible = false;
    SetBounds(0, 0, sxcontrols::PreviewWidthDefault, sxcontrols::PreviewHeightDefault);
    Font()->SetSize(sxcontrols::PreviewFontSizeDefault);
    SetText(sxcontrols::SampleText);
}

void TSxPreviewFontPanel::SetLeftAligned(bool Value) {
    if (FLeftAligned == Value)
        return;
    FLeftAligned = Value;
    Invalidate();
}

void TSxPreviewFontPanel::CreateParams(TCreateParams &Params) {
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST;
    Params.WndParent = nullptr;
}

void TSxPreviewFontPanel::WndProc(TMessage &Message) {
    if (Message.Msg == WM_MOUSEACTIVATE) {
        Message.Result = MA_NOACTIVATE;
        return;
    }
    TCustomControl::WndProc(Message);
}

void TSxPreviewFontPanel::Paint() {
    TCanvas *c = Canvas();
    TRect r = ClientRect();
    c->Brush()->SetColor(Color());
    c->FillRect(r);
    c->SetFont(Font());
    c->Brush()->SetStyle(bsClear);
    TRect t = r;
    InflateRect(t, -4, 0);
    c->DrawText(Text(), t,
                DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | (FLeftAligned ? DT_LEFT : DT_CENTER));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clWindowText);
    c->FrameRect(r);
}

// --- TSxFontComboBox --------------------------------------------------------------------------------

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
    p.String("PreviewText", &T::PreviewText, &T::SetPreviewText);
    p.Integer("PreviewFontSize", &T::PreviewFontSize, &T::SetPreviewFontSize)
        .Default(sxcontrols::PreviewFontSizeDefault);
    p.Integer("PreviewWidth", &T::PreviewWidth, &T::SetPreviewWidth).Default(sxcontrols::PreviewWidthDefault);
    p.Integer("PreviewHeight", &T::PreviewHeight, &T::SetPreviewHeight).Default(sxcontrols::PreviewHeightDefault);
}

TSxFontComboBox::TSxFontComboBox(TComponent *AOwner)
    : TSxComboBox(AOwner), FPreview(std::make_unique<TSxPreviewFontPanel>(this)) {
    SetStyle(csOwnerDrawFixed);
    SetDropDownCount(14);
    FillFonts();
}

TSxFontComboBox::~TSxFontComboBox() = default;

// The families whose kind the font type asks for, in name order; symbol fonts only when shown.
// Names are kept whole. Printing here renders through fontconfig as the screen does, so the printer
// has the same families; its "printer fonts" are those it can scale, the outline ones.
void TSxFontComboBox::FillFonts() {
    const AnsiString keep = FontName();
    FFamilies.clear();
    for (const TFontFamilyInfo &f : ScreenFontFamilies()) {
        if (f.Symbol && !FShowSymbolFonts)
            continue;
        if (((FFontType == ftTrueType || FFontType == ftPrinter) && !f.TrueType) ||
            (FFontType == ftFixedPitch && !f.FixedPitch))
            continue;
        FFamilies.push_back(f);
    }
    std::stable_sort(FFamilies.begin(), FFamilies.end(), [](const TFontFamilyInfo &A, const TFontFamilyInfo &B) {
        return AnsiCompareText(A.Name, B.Name) < 0;
    });
    // The list is kept in order here rather than by the strings: recent fonts go on top.
    Items()->BeginUpdate();
    Items()->Clear();
    for (const TFontFamilyInfo &f : FFamilies)
        Items()->Add(f.Name);
    Items()->EndUpdate();
    FRecentCount = -1;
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
    int index = -1;
    for (int i = 0; i < Items()->Count() && index < 0; ++i)
        if (AnsiCompareText(Items()->Strings(i), Value) == 0)
            index = i;
    if (index < 0)
        index = Items()->Add(Value);
    SetItemIndex(index);
}

TFont *TSxFontComboBox::GetSelectedFont() {
    if (ItemIndex() < 0)
        return nullptr;
    if (!FSelectedFont)
        FSelectedFont = std::make_unique<TFont>();
    FSelectedFont->SetName(FontName());
    FSelectedFont->SetSize(FFontSize);
    FSelectedFont->SetStyle(FFontStyle);
    return FSelectedFont.get();
}

void TSxFontComboBox::Loaded() {
    TSxComboBox::Loaded();
    if (!FPendingName.empty())
        SetFontName(AnsiString(FPendingName));
}

void TSxFontComboBox::SetShowStyle(TSxShowStyle Value) {
    if (FShowStyle == Value)
        return;
    FShowStyle = Value;
    Invalidate();
}

void TSxFontComboBox::SetPreviewEdit(TCustomEdit *Value) {
    if (FPreviewEdit == Value)
        return;
    if (FPreviewEdit)
        FPreviewEdit->RemoveFreeNotification(this);
    FPreviewEdit = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxFontComboBox::Notification(TComponent *AComponent, TOperation Operation) {
    TSxComboBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FPreviewEdit)
        FPreviewEdit = nullptr;
}

int TSxFontComboBox::PreviewFontSize() const { return FPreview->Font()->Size(); }
void TSxFontComboBox::SetPreviewFontSize(int Value) { FPreview->Font()->SetSize(Value); }
int TSxFontComboBox::PreviewWidth() const { return FPreview->Width(); }
void TSxFontComboBox::SetPreviewWidth(int Value) { FPreview->SetWidth(Value); }
int TSxFontComboBox::PreviewHeight() const { return FPreview->Height(); }
void TSxFontComboBox::SetPreviewHeight(int Value) { FPreview->SetHeight(Value); }

void TSxFontComboBox::UpdatePreviewText() {
    AnsiString text = FPreviewText.empty() ? AnsiString(sxcontrols::SampleText) : FPreviewText;
    FPreview->SetLeftAligned(FPreviewEdit != nullptr);
    if (FPreviewEdit) {
        text = FPreviewEdit->SelLength() > 0
                   ? FPreviewEdit->SelText()
                   : stdctrls::ToUtf8(stdctrls::ToCodePoints(FPreviewEdit->Text()).substr(0, 10));
    } else if (!FPreviewText.empty()) {
        TCanvas m;
        m.SetFont(FPreview->Font());
        if (m.TextWidth(text) >= FPreview->Width())
            text = sxcontrols::ShortSampleText;
    }
    FPreview->SetText(text);
    FPreview->Invalidate();
}

void TSxFontComboBox::ShowPreview() {
    if (Items()->Count() == 0)
        return;
    const int across = DropDownWidth() > 0 ? DropDownWidth() : Width();
    const TPoint at = ClientToScreen({across - 1, 0});
    FPreview->HandleNeeded();
    SetWindowPos(FPreview->Handle(), HWND_TOP, at.x, at.y, FPreview->Width(), FPreview->Height(),
                 SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void TSxFontComboBox::HidePreview() {
    if (FPreview->HandleAllocated() && IsWindowVisible(FPreview->Handle()))
        ShowWindow(FPreview->Handle(), SW_HIDE);
}

void TSxFontComboBox::DropDown() {
    UpdatePreviewText();
    TSxComboBox::DropDown();
    if (FShowStyle == ssFontPreview)
        ShowPreview();
}

void TSxFontComboBox::CloseUp() {
    TSxComboBox::CloseUp();
    if (FShowStyle == ssFontPreview)
        HidePreview();
    RememberRecentFont();
}

// A font chosen from the main list gets a copy at the top (or its copy moves there).
void TSxFontComboBox::RememberRecentFont() {
    const int chosen = ItemIndex();
    if (!FMaintainMRUFonts || chosen <= 0)
        return;
    const AnsiString name = Items()->Strings(chosen);
    int found = -1;
    for (int i = 0; i <= FRecentCount && found < 0; ++i)
        if (Items()->Strings(i) == name)
            found = i;
    if (found >= 0) {
        Items()->Move(found, 0);
    } else {
        Items()->InsertObject(0, name, Items()->Objects(chosen));
        ++FRecentCount;
    }
    SetItemIndex(0);
}

// Small pictures of a family's kind, drawn on a face of the control's colour.
void TSxFontComboBox::DrawTypeGlyph(TCanvas *C, const AnsiString &Family, int X, int Y) {
    const auto it =
        std::find_if(FFamilies.begin(), FFamilies.end(), [&](const TFontFamilyInfo &F) { return F.Name == Family; });
    const bool trueType = it != FFamilies.end() && it->TrueType;
    const bool fixed = it != FFamilies.end() && it->FixedPitch;
    const TRect box = Bounds(X, Y, sxcontrols::GlyphSize, sxcontrols::GlyphSize);
    C->Brush()->SetColor(Color());
    C->FillRect(box);
    auto letterT = [&](int Left, int Top, TColor Colour) {
        C->Brush()->SetColor(Colour);
        C->FillRect({Left, Top, Left + 7, Top + 2});
        C->FillRect({Left + 2, Top, Left + 5, Top + 8});
    };
    auto bars = [&](TColor Colour) {
        C->Brush()->SetColor(Colour);
        for (int i = 0; i < 3; ++i)
            C->FillRect({X + 1 + 4 * i, Y + 9, X + 3 + 4 * i, Y + 12});
    };
    if (trueType) {
        letterT(X, Y, clGray);
        letterT(X + 4, Y + 2, clBlack);
        if (fixed)
            bars(clNavy);
    } else if (fixed) {
        bars(clNavy);
        letterT(X + 2, Y, clNavy);
    } else if (FontDevice() == fdPrinter) {
        // A printer's own font: a small printer, a sheet going in and coming out.
        C->Brush()->SetColor(clBlack);
        C->FrameRect({X + 3, Y, X + 9, Y + 4});
        C->FrameRect({X, Y + 4, X + 12, Y + 9});
        C->FillRect({X + 3, Y + 9, X + 9, Y + 12});
    } else {
        // A screen's device font: a small monitor.
        C->Brush()->SetColor(clBlack);
        C->FrameRect({X + 1, Y + 1, X + 11, Y + 8});
        C->FillRect({X + 4, Y + 9, X + 8, Y + 11});
    }
}

void TSxFontComboBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    if (Index < 0 || Index >= Items()->Count()) {
        TSxComboBox::DrawItem(Index, Rect, State);
        return;
    }
    TCanvas *c = ItemCanvas();
    const TColor highlight = c->Brush()->Color();
    const TColor ink = c->Font()->Color();
    const AnsiString name = Items()->Strings(Index);
    const bool editPart = State.Contains(odComboBoxEdit);
    c->Brush()->SetColor(Color());
    c->FillRect({Rect.Left, Rect.Top, Rect.Left + sxcontrols::GlyphColumn, Rect.Bottom});
    DrawTypeGlyph(c, name, Rect.Left + sxcontrols::GlyphColumn - 20,
                  Rect.Top + (Rect.Height() - sxcontrols::GlyphSize) / 2);
    TRect r = Rect;
    r.Left += sxcontrols::GlyphColumn;
    c->Brush()->SetColor(highlight);
    c->FillRect(r);
    c->Font()->SetColor(State.Contains(odDisabled) ? TColor(clBtnShadow) : ink);
    c->Brush()->SetStyle(bsClear);
    const int dy = (r.Height() - c->TextHeight("Yy")) / 2;
    TSxShowStyle style = FShowStyle;
    if (editPart && style == ssFontNameAndSample)
        style = ssFontName;
    auto inFace = [&](TRect Where) {
        TFont face;
        face.Assign(Font());
        face.SetName(name);
        face.SetColor(c->Font()->Color());
        c->SetFont(&face);
        c->DrawText(name, Where, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        face.SetName(Font()->Name());
        c->Font()->SetName(Font()->Name());
    };
    switch (style) {
    case ssFontName:
    case ssFontPreview:
        c->TextOut(r.Left + 2, r.Top + dy, name);
        break;
    case ssFontSample:
        inFace({r.Left + 2, r.Top, r.Right, r.Bottom});
        break;
    case ssFontNameAndSample: {
        const int middle = (r.Left + r.Right) / 2;
        TRect left{r.Left + 2, r.Top, middle - 4, r.Bottom};
        c->DrawText(name, left, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        c->Pen()->SetColor(State.Contains(odDisabled) ? clBtnShadow : clWindowText);
        c->MoveTo(middle - 2, r.Top);
        c->LineTo(middle - 2, r.Bottom);
        inFace({middle + 2, r.Top, r.Right, r.Bottom});
        break;
    }
    }
    c->Brush()->SetStyle(bsSolid);
    // The highlighted font of the open list shows in the preview.
    if (FShowStyle == ssFontPreview && !editPart && State.Contains(odSelected) && FPreview->Font()->Name() != name) {
        FPreview->Font()->SetName(name);
        UpdatePreviewText();
    }
    if (FMaintainMRUFonts && !editPart && Index == FRecentCount) {
        c->Pen()->SetColor(clWindowText);
        c->MoveTo(0, Rect.Bottom - 1);
        c->LineTo(Rect.Right, Rect.Bottom - 1);
    }
    if (State.Contains(odSelected) && ShowFocus())
        PaintDottedFocusFrame(c, r);
}
