#include "editor/valueedit/value_editors.h"

#include "editor/foundation/class_registries.h"
#include "platform/core/exceptions.h"
#include "platform/core/properties.h"
#include "platform/core/text_form.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <mutex>

const char *const PenStyleNames[7] = {"psSolid",      "psDash",  "psDot",        "psDashDot",
                                      "psDashDotDot", "psClear", "psInsideFrame"};
const char *const BrushStyleNames[8] = {"Solid",     "Clear",     "Horizontal", "Vertical",
                                        "FDiagonal", "BDiagonal", "Cross",      "DiagCross"};

namespace {

// The 42 colours of the colour list: 16 standard, the 25 system colours, clNone.
std::vector<TColor> ListColors() {
    std::vector<TColor> C = {clBlack,  clMaroon, clGreen, clOlive,  clNavy, clPurple,  clTeal, clGray,
                             clSilver, clRed,    clLime,  clYellow, clBlue, clFuchsia, clAqua, clWhite};
    for (int I = 0; I <= 24; ++I)
        C.push_back(clSystemColor | I);
    C.push_back(clNone);
    return C;
}

AnsiString ColorName(TColor C) {
    AnsiString Name;
    return ColorToIdent(C, Name) ? Name : ColorToString(C);
}

// Sample box: outlined in black, filled with the colour inside a one-pixel margin.
void DrawColorBox(TCanvas *C, const TRect &Box, TColor Color) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBlack);
    C->FrameRect(Box);
    C->Brush()->SetColor(Color);
    C->FillRect(TRect{Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1});
}

// Brush sample: Clear as a solid box in the info-background colour, others black hatching on it.
void DrawBrushBox(TCanvas *C, const TRect &Box, TBrushStyle Style) {
    C->Brush()->SetStyle(bsSolid);
    C->Brush()->SetColor(clBlack);
    C->FrameRect(Box);
    const TRect Inner{Box.Left + 1, Box.Top + 1, Box.Right - 1, Box.Bottom - 1};
    C->Brush()->SetColor(clInfoBk);
    C->FillRect(Inner);
    if (Style != bsClear) {
        C->Brush()->SetColor(clBlack);
        C->Brush()->SetStyle(Style);
        C->FillRect(Inner);
        C->Brush()->SetStyle(bsSolid);
    }
}

void DrawPenLine(TCanvas *C, int Left, int Right, int Y, TPenStyle Style) {
    C->Pen()->SetColor(clBlack);
    C->Pen()->SetStyle(Style);
    C->MoveTo(Left, Y);
    C->LineTo(Right, Y);
    C->Pen()->SetStyle(psSolid);
}

void DrawName(TCanvas *C, const TRect &R, int X, const AnsiString &Text) {
    C->Brush()->SetStyle(bsClear);
    C->TextRect(R, X, R.Top + (R.Height() - C->TextHeight(Text)) / 2, Text);
    C->Brush()->SetStyle(bsSolid);
}

// The host's paint request: the canvas in WParam, the point packed in LParam.
template <class Paint> void AnswerPaintValue(TMessage &Message, Paint &&Fn) {
    Fn(reinterpret_cast<TCanvas *>(Message.WParam), static_cast<std::int16_t>(LOWORD(Message.LParam)),
       static_cast<std::int16_t>(HIWORD(Message.LParam)));
    Message.Result = 1;
}

} // namespace

int GetCheckBoxSize() {
    // There is no system check-box bitmap to measure: this is the side the platform's
    // DrawFrameControl check boxes (and the standard check box control) are drawn at.
    constexpr int PlatformCheckBoxSide = 13;
    return PlatformCheckBoxSide;
}

// ---- TEdSimpleEdit

const TMetaClass TEdSimpleEdit::StaticClass("TEdSimpleEdit", &TCustomEdit::StaticClass, &TEdSimpleEdit::Publish,
                                            &ComponentFactory<TEdSimpleEdit>);

void TEdSimpleEdit::Publish(TPropertyTable &Table) {
    TPublisher<TEdSimpleEdit> p(Table);
    using T = TEdSimpleEdit;
    p.Enumeration("CharCase", EditCharCaseInfo, &T::CharCase, &T::SetCharCase).Default(ecNormal);
    p.Integer("Color", &T::Color, &T::SetColor).Idents(ColorIdentMap()).Default(clWindow);
    p.Object("Font", &T::Font, &T::SetFont);
    p.Integer("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0);
    p.Boolean("OEMConvert", &T::OEMConvert, &T::SetOEMConvert).Default(false);
}

const TMetaClass TDummyEditSource::StaticClass("TDummyEditSource", &TEditSource::StaticClass, nullptr,
                                               &ComponentFactory<TDummyEditSource>);
const TMetaClass TDummyPopup::StaticClass("TDummyPopup", &TWinControl::StaticClass, nullptr,
                                          &ComponentFactory<TDummyPopup>);

TEdSimpleEdit::TEdSimpleEdit(TComponent *AOwner) : TCustomEdit(AOwner) { SetBorderStyle(bsNoBorder); }

namespace {

// Focus by keyboard selects the whole text; a click places the caret instead.
void SelectAllUnlessClicked(TCustomEdit &Edit) {
    if (GetKeyState(VK_LBUTTON) >= 0)
        Edit.SelectAll();
}

} // namespace

void TEdSimpleEdit::DoEnter() {
    TCustomEdit::DoEnter();
    SelectAllUnlessClicked(*this);
}

// ---- TEdMaskEdit

const TMetaClass TEdMaskEdit::StaticClass("TEdMaskEdit", &TCustomMaskEdit::StaticClass, &TEdMaskEdit::Publish,
                                          &ComponentFactory<TEdMaskEdit>);

void TEdMaskEdit::Publish(TPropertyTable &Table) {
    TPublisher<TCustomMaskEdit> p(Table);
    p.String("EditMask", &TCustomMaskEdit::EditMask, &TCustomMaskEdit::SetEditMask);
}

TEdMaskEdit::TEdMaskEdit(TComponent *AOwner) : TCustomMaskEdit(AOwner) { SetBorderStyle(bsNoBorder); }

void TEdMaskEdit::DoEnter() {
    TCustomMaskEdit::DoEnter();
    SelectAllUnlessClicked(*this);
}

// ---- Popup lists

TPopupValueBox::TPopupValueBox(TComponent *AOwner) : TPopupListBox(AOwner) {
    SetStyle(lbOwnerDrawFixed);
    SetItemHeight(16);
}

void TPopupValueBox::SetDisplayNames(bool Value) {
    if (FDisplayNames == Value)
        return;
    FDisplayNames = Value;
    Invalidate();
}

void TPopupValueBox::Select(const AnsiString &HostText) {
    for (int I = 0; I < Items()->Count(); ++I)
        if (HostMatchText(I) == HostText) {
            SetItemIndex(I);
            return;
        }
}

void TPopupValueBox::SetText(const AnsiString &) {
    if (Items()->Count() == 0)
        FillItems();
    int W = 42;
    if (FDisplayNames) {
        TBitmap Measure(1, 1);
        Measure.Canvas()->Font()->Assign(Font());
        W += Measure.Canvas()->TextWidth(WidthSample());
    }
    SetWidth(W);
    if (Host)
        Select(Host->ValueText());
}

void TPopupValueBox::Picked() {
    TakeSelection();
    TPopupListBox::Picked();
}

void TPopupValueBox::DrawItem(int Index, TRect Rect, TOwnerDrawState State) {
    TCanvas *C = Canvas();
    C->Brush()->SetColor(State.Contains(odSelected) ? clHighlight : Color());
    C->FillRect(Rect);
    const TRect Box{Rect.Left + 2, Rect.Top + 2, FDisplayNames ? Rect.Left + 24 : Rect.Right - 3, Rect.Bottom - 2};
    DrawSample(C, Index, Box);
    if (FDisplayNames) {
        C->Font()->SetColor(State.Contains(odSelected) ? clHighlightText : Font()->Color());
        DrawName(C, Rect, Rect.Left + 28, Items()->Get(Index));
    }
}

const TMetaClass TPopupColorBox::StaticClass("TPopupColorBox", &TPopupListBox::StaticClass, nullptr,
                                             &ComponentFactory<TPopupColorBox>);

TPopupColorBox::TPopupColorBox(TComponent *AOwner) : TPopupValueBox(AOwner) {}

void TPopupColorBox::FillItems() {
    Items()->Clear();
    for (TColor C : ListColors())
        Items()->AddObject(ColorName(C), reinterpret_cast<TObject *>(static_cast<std::intptr_t>(C)));
}

void TPopupColorBox::SetColorValue(TColor Value) {
    if (ItemIndex() >= 0 && Value == FValue)
        return;
    const auto Colors = ListColors();
    const auto It = std::find(Colors.begin(), Colors.end(), Value);
    if (It == Colors.end())
        return;
    FValue = Value;
    SetItemIndex(static_cast<int>(It - Colors.begin()));
}

void TPopupColorBox::SetText(const AnsiString &Value) {
    if (Items()->Count() == 0)
        FillItems();
    SetColorValue(FValue);
    TPopupValueBox::SetText(Value);
}

void TPopupColorBox::DrawSample(TCanvas *C, int Index, const TRect &Box) {
    DrawColorBox(C, Box, ListColors()[static_cast<std::size_t>(Index)]);
}

void TPopupColorBox::TakeSelection() {
    if (ItemIndex() >= 0)
        FValue = ListColors()[static_cast<std::size_t>(ItemIndex())];
}

const TMetaClass TPopupPenBox::StaticClass("TPopupPenBox", &TPopupListBox::StaticClass, nullptr,
                                           &ComponentFactory<TPopupPenBox>);

TPopupPenBox::TPopupPenBox(TComponent *AOwner) : TPopupValueBox(AOwner) { FDisplayNames = false; }

void TPopupPenBox::FillItems() {
    Items()->Clear();
    for (const char *N : PenStyleNames)
        Items()->Add(N);
}

void TPopupPenBox::DrawSample(TCanvas *C, int Index, const TRect &Box) {
    DrawPenLine(C, Box.Left, Box.Right, (Box.Top + Box.Bottom) / 2, static_cast<TPenStyle>(Index));
}

void TPopupPenBox::TakeSelection() {
    if (ItemIndex() >= 0)
        FValue = static_cast<TPenStyle>(ItemIndex());
}

const TMetaClass TPopupBrushBox::StaticClass("TPopupBrushBox", &TPopupListBox::StaticClass, nullptr,
                                             &ComponentFactory<TPopupBrushBox>);

TPopupBrushBox::TPopupBrushBox(TComponent *AOwner) : TPopupValueBox(AOwner) {}

void TPopupBrushBox::FillItems() {
    Items()->Clear();
    for (const char *N : BrushStyleNames)
        Items()->Add(N);
}

AnsiString TPopupBrushBox::GetText() const {
    const AnsiString Name = TPopupValueBox::GetText();
    return Name.empty() ? Name : "bs" + Name;
}

void TPopupBrushBox::DrawSample(TCanvas *C, int Index, const TRect &Box) {
    DrawBrushBox(C, Box, static_cast<TBrushStyle>(Index));
}

void TPopupBrushBox::TakeSelection() {
    if (ItemIndex() >= 0)
        FValue = static_cast<TBrushStyle>(ItemIndex());
}

// ---- Graphic edits

TGraphicEdit::TGraphicEdit(TComponent *AOwner) : TCustomControl(AOwner) { SetColor(clWindow); }

void TGraphicEdit::SetText(const AnsiString &Value) {
    SetValueText(Value);
    if (Host)
        Host->Changed();
    Invalidate();
}

bool TGraphicEdit::HostFocused() const { return Host && Host->Active() && Focused(); }

void TGraphicEdit::Paint() { PaintValue(Canvas(), 0, 0); }

void TGraphicEdit::WndProc(TMessage &Message) {
    if (Message.Msg == CM_PAINTVALUE)
        return AnswerPaintValue(Message, [this](TCanvas *C, int X, int Y) { PaintValue(C, X, Y); });
    if (Message.Msg == CM_ENABLEDCHANGED)
        Invalidate();
    TCustomControl::WndProc(Message);
}

const TMetaClass TColorEdit::StaticClass("TColorEdit", &TCustomControl::StaticClass, nullptr,
                                         &ComponentFactory<TColorEdit>);

TColorEdit::TColorEdit(TComponent *AOwner) : TGraphicEdit(AOwner) { FValue = "clBlack"; }

void TColorEdit::SetValueText(const AnsiString &Text) {
    StringToColor(Text); // raises for a text that is not a colour
    FValue = Text;
}

void TColorEdit::PaintValue(TCanvas *Canvas, int X, int Y) {
    const TRect R = ClientRect();
    TBitmap Bmp(R.Width(), R.Height());
    TCanvas *C = Bmp.Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    DrawColorBox(C, TRect{R.Left + 2, R.Top + 2, R.Left + 24, R.Bottom - 2}, StringToColor(FValue));
    C->Font()->Assign(Font());
    C->Font()->SetColor(Enabled() ? Canvas->Font()->Color() : clGrayText);
    DrawName(C, R, R.Left + 28, FValue.size() > 2 ? FValue.substr(2) : AnsiString());
    if (HostFocused())
        C->DrawFocusRect(R);
    Canvas->Draw(X, Y, &Bmp);
}

const TMetaClass TPenStyleEdit::StaticClass("TPenStyleEdit", &TCustomControl::StaticClass, nullptr,
                                            &ComponentFactory<TPenStyleEdit>);

TPenStyleEdit::TPenStyleEdit(TComponent *AOwner) : TGraphicEdit(AOwner) { FValue = "psSolid"; }

void TPenStyleEdit::PaintValue(TCanvas *Canvas, int X, int Y) {
    TRect R = ClientRect();
    OffsetRect(R, X, Y);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(R);
    const auto It = std::find(std::begin(PenStyleNames), std::end(PenStyleNames), FValue);
    const TPenStyle Style = It == std::end(PenStyleNames) ? psSolid : static_cast<TPenStyle>(It - PenStyleNames);
    DrawPenLine(Canvas, R.Left + 2, R.Right - 2, (R.Top + R.Bottom) / 2, Style);
}

const TMetaClass TBrushStyleEdit::StaticClass("TBrushStyleEdit", &TCustomControl::StaticClass, nullptr,
                                              &ComponentFactory<TBrushStyleEdit>);

TBrushStyleEdit::TBrushStyleEdit(TComponent *AOwner) : TGraphicEdit(AOwner) { FValue = "bsSolid"; }

void TBrushStyleEdit::PaintValue(TCanvas *Canvas, int X, int Y) {
    TRect R = ClientRect();
    OffsetRect(R, X, Y);
    Canvas->Brush()->SetColor(Color());
    Canvas->FillRect(R);
    const AnsiString Name = FValue.size() > 2 ? FValue.substr(2) : AnsiString();
    const auto It = std::find(std::begin(BrushStyleNames), std::end(BrushStyleNames), Name);
    const TBrushStyle Style =
        It == std::end(BrushStyleNames) ? bsSolid : static_cast<TBrushStyle>(It - BrushStyleNames);
    DrawBrushBox(Canvas, TRect{R.Left + 2, R.Top + 2, R.Left + 24, R.Bottom - 2}, Style);
    Canvas->Font()->Assign(Font());
    if (!Enabled())
        Canvas->Font()->SetColor(clGrayText);
    DrawName(Canvas, R, R.Left + 28, Name);
}

// ---- TCheckEdit

const TMetaClass TCheckEdit::StaticClass("TCheckEdit", &TCustomControl::StaticClass, nullptr,
                                         &ComponentFactory<TCheckEdit>);

TCheckEdit::TCheckEdit(TComponent *AOwner) : TCustomControl(AOwner) {
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
}

void TCheckEdit::SetText(const AnsiString &Value) {
    const char First = Value.empty() ? '\0' : Value[0];
    const bool Now = First == 'T' || First == 't' || First == 'Y' || First == 'y';
    if (Now != FChecked) {
        FChecked = Now;
        Invalidate();
    }
    FModified = false;
}

void TCheckEdit::Toggle() {
    if (Host && Host->RefuseChange())
        return;
    FChecked = !FChecked;
    if (Host)
        Host->Changed();
    Invalidate();
    FModified = true;
    if (Host && std::uncaught_exceptions() == 0)
        Host->Apply();
}

void TCheckEdit::KeyDown(unsigned short &Key, TShiftState Shift) {
    if (Key == VK_SPACE)
        Toggle();
    TCustomControl::KeyDown(Key, Shift);
}

void TCheckEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (CanFocus())
        SetFocus();
    if (Button == mbLeft && X >= 0 && Y >= 0 && X < Height() + 2 && Y < Height() + 2)
        Toggle();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TCheckEdit::Paint() { PaintValue(Canvas(), 0, 0); }

void TCheckEdit::PaintValue(TCanvas *Canvas, int X, int Y) {
    const TRect R = ClientRect();
    TBitmap Bmp(R.Width(), R.Height());
    TCanvas *C = Bmp.Canvas();
    C->Brush()->SetColor(Color());
    C->FillRect(R);
    const int Size = std::min(R.Height(), GetCheckBoxSize());
    const int Left = Host ? Host->LeftMargin() : 2;
    TRect Box{Left, (R.Height() - Size) / 2, Left + Size, (R.Height() - Size) / 2 + Size};
    unsigned State = DFCS_BUTTONCHECK | GetFrameState();
    if (FChecked)
        State |= DFCS_CHECKED;
    if (!Enabled())
        State |= DFCS_INACTIVE;
    DrawFrameControl(C->Handle(), Box, DFC_BUTTON, State);
    if (Host && !Host->Caption().empty()) {
        C->Font()->Assign(Font());
        const AnsiString Cap = Host->Caption();
        const int TX = Box.Right + 7, TY = (R.Height() - C->TextHeight(Cap)) / 2;
        C->Brush()->SetStyle(bsClear);
        if (!Enabled()) {
            C->Font()->SetColor(clBtnHighlight);
            C->TextOut(TX + 1, TY + 1, Cap);
            C->Font()->SetColor(clGrayText);
        }
        C->TextOut(TX, TY, Cap);
        C->Brush()->SetStyle(bsSolid);
        if (Host->Active() && Focused())
            C->DrawFocusRect(TRect{TX - 2, TY, TX + C->TextWidth(Cap) + 2, TY + C->TextHeight(Cap)});
    }
    Canvas->Draw(X, Y, &Bmp);
}

void TCheckEdit::WndProc(TMessage &Message) {
    switch (Message.Msg) {
    case CM_PAINTVALUE:
        return AnswerPaintValue(Message, [this](TCanvas *C, int X, int Y) { PaintValue(C, X, Y); });
    case EM_GETMODIFY:
        Message.Result = FModified ? 1 : 0;
        return;
    case WM_GETTEXTLENGTH:
        Message.Result = FChecked ? 4 : 5;
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

void RegisterValueEditors() {
    static std::once_flag Once;
    std::call_once(Once, [] {
        RegisterPopupClass("String", 0, AnsiString(), &TPopupListBox::StaticClass);
        RegisterEditClass("String", 0, AnsiString(), &TEdSimpleEdit::StaticClass, true);
        RegisterEditClass("String", 0, " ", &TEdMaskEdit::StaticClass, true);
        RegisterPopupClass("TColor", 0, AnsiString(), &TPopupColorBox::StaticClass);
        RegisterEditClass("TColor", 0, AnsiString(), &TColorEdit::StaticClass);
        RegisterPopupClass("TPenStyle", 0, AnsiString(), &TPopupPenBox::StaticClass);
        RegisterEditClass("TPenStyle", 0, AnsiString(), &TPenStyleEdit::StaticClass);
        RegisterPopupClass("TBrushStyle", 0, AnsiString(), &TPopupBrushBox::StaticClass);
        RegisterEditClass("TBrushStyle", 0, AnsiString(), &TBrushStyleEdit::StaticClass);
        RegisterEditClass("Boolean", 0, AnsiString(), &TCheckEdit::StaticClass);
        RegisterClasses({&TEdSimpleEdit::StaticClass, &TDummyEditSource::StaticClass, &TDummyPopup::StaticClass});
    });
}
