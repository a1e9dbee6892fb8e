#include "controls/sx_color_picker.h"

#include "controls/sx_popup.h"
#include "platform/core/sysutils.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/hint_window.h"
#include "platform/ui/window_manager.h"

#include <cstdio>
#include <cstdlib>

const TEnumInfo ColorDialogOptionInfo("TColorDialogOption",
                                      {"cdFullOpen", "cdPreventFullOpen", "cdShowHelp", "cdSolidColor", "cdAnyColor"});

// --- TSxBorder --------------------------------------------------------------------------------------

const TMetaClass TSxBorder::StaticClass("TSxBorder", &TGraphicControl::StaticClass, &TSxBorder::Publish,
                                        &ComponentFactory<TSxBorder>);

void TSxBorder::Publish(TPropertyTable &Table) {
    TPublisher<TSxBorder> p(Table);
    using T = TSxBorder;
    p.Integer("BevelWidth", &T::BevelWidth, &T::SetBevelWidth).Default(1);
    p.Integer("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(0);
    p.Integer("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clBtnFace).Idents(ColorIdentMap());
    p.Integer("BorderHighlight", &T::BorderHighlight, &T::SetBorderHighlight)
        .Default(clBtnHighlight)
        .Idents(ColorIdentMap());
    p.Integer("BorderShadow", &T::BorderShadow, &T::SetBorderShadow).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Enumeration("BorderInner", FrameStyleInfo, &T::BorderInner, &T::SetBorderInner).Default(fsNone);
    p.Enumeration("BorderOuter", FrameStyleInfo, &T::BorderOuter, &T::SetBorderOuter).Default(fsGroove);
    p.Set("BorderSides", SideInfo, &T::BorderSides, &T::SetBorderSides).Default(AllSides);
    p.Integer("FlatColor", &T::FlatColor, &T::SetFlatColor).Default(clBtnShadow).Idents(ColorIdentMap());
    p.Integer("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(30);
    p.Event("OnMouseEnter", &T::OnMouseEnter);
    p.Event("OnMouseLeave", &T::OnMouseLeave);
}

TSxBorder::TSxBorder(TComponent *AOwner) : TGraphicControl(AOwner) {
    FLook.Outer = fsGroove;
    FLook.Inner = fsNone;
    SetBounds(0, 0, 50, 50);
}

TRect TSxBorder::GetInteriorRect(const TRect &Rect) const {
    TRect r = AdjustRectForBorders(Rect, FLook, true);
    if (r.Right < r.Left || r.Bottom < r.Top)
        return {r.Left, r.Top, r.Left, r.Top};
    return r;
}

TRect TSxBorder::ClientRect() const { return GetInteriorRect(TGraphicControl::ClientRect()); }

void TSxBorder::Paint() {
    TSxBorderLook look = FLook;
    look.Transparent = !FControlStyle.Contains(csOpaque);
    look.ParentColor = Parent() ? Parent()->Color() : clBtnFace;
    look.Color = GetControlColor();
    PaintInnerOuterFrames(Canvas(), {0, 0, Width(), Height()}, look);
}

void TSxBorder::WndProc(TMessage &Message) {
    if (Message.Msg == CM_MOUSEENTER && OnMouseEnter && !ComponentState().Contains(csDesigning))
        OnMouseEnter(this);
    else if (Message.Msg == CM_MOUSELEAVE && OnMouseLeave)
        OnMouseLeave(this);
    TGraphicControl::WndProc(Message);
}

// --- TSxCustomColors --------------------------------------------------------------------------------

const TMetaClass TSxCustomColors::StaticClass("TSxCustomColors", &TComponent::StaticClass, &TSxCustomColors::Publish,
                                              &ComponentFactory<TSxCustomColors>);

void TSxCustomColors::Publish(TPropertyTable &Table) {
    TPublisher<TSxCustomColors> p(Table);
    using T = TSxCustomColors;
    p.Object("Colors", &T::Colors, &T::SetColors);
    p.Object("RegIniFile", &T::RegIniFile, &T::SetRegIniFile);
}

void TSxCustomColors::Notification(TComponent *AComponent, TOperation Operation) {
    TComponent::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FRegIniFile)
        FRegIniFile = nullptr;
}

void TSxCustomColors::Loaded() {
    TComponent::Loaded();
    NormalizeValues();
}

TSxCustomColors::TSxCustomColors(TComponent *AOwner) : TComponent(AOwner), FColors(new TStringList) { LoadDefaults(); }

TSxCustomColors::~TSxCustomColors() = default;

void TSxCustomColors::LoadDefaults() {
    FColors->Clear();
    for (char c = 'A'; c <= 'P'; ++c)
        FColors->Add(AnsiString("Color") + c + "=FFFFFF");
}

void TSxCustomColors::SetColors(const TStrings *Value) {
    FColors->Assign(Value);
    NormalizeValues();
}

void TSxCustomColors::NormalizeValues() {
    for (int i = 0; i < FColors->Count(); ++i) {
        AnsiString line = FColors->Strings(i);
        const size_t eq = line.find('=');
        if (eq == AnsiString::npos)
            continue;
        const long long value = StrToInt64Def("$" + Trim(line.substr(eq + 1)), 0);
        char hex[8];
        std::snprintf(hex, sizeof hex, "%.6llx", value & 0xFFFFFF);
        FColors->SetStrings(i, line.substr(0, eq + 1) + hex);
    }
}

// --- TSxColorPicker: the table -------------------------------------------------------------------------

namespace sxcontrols {
namespace {
struct TNamedColor {
    TColor Color;
    const char *Name;
};

const TNamedColor ColorTable[TSxColorPicker::ColorCount] = {
    {0x000000, "Black"},
    {0x003399, "Brown"},
    {0x003333, "Olive Green"},
    {0x003300, "Dark Green"},
    {0x663300, "Dark Teal"},
    {0x800000, "Dark Blue"},
    {0x993333, "Indigo"},
    {0x333333, "Gray 80%"},
    {0x000080, "Dark Red"},
    {0x0066FF, "Orange"},
    {0x008080, "Dark Yellow"},
    {0x008000, "Green"},
    {0x808000, "Teal"},
    {0xFF0000, "Blue"},
    {0x996666, "Blue Gray"},
    {0x808080, "Gray 50%"},
    {0x0000FF, "Red"},
    {0x0099FF, "Light Orange"},
    {0x00CC99, "Lime"},
    {0x669933, "Sea Green"},
    {0x999933, "Aqua"},
    {0xFF6633, "Light Blue"},
    {0x800080, "Violet"},
    {0x999999, "Gray 40%"},
    {0xFF00FF, "Pink"},
    {0x00CCFF, "Gold"},
    {0x00FFFF, "Yellow"},
    {0x00FF00, "Bright Green"},
    {0xFFFF00, "Turquoise"},
    {0xFFCC00, "Sky Blue"},
    {0x663399, "Plum"},
    {0xC0C0C0, "Gray 25%"},
    {0xCC99FF, "Rose"},
    {0x99CCFF, "Tan"},
    {0x99FFFF, "Light Yellow"},
    {0xCCFFCC, "Light Green"},
    {0xFFFFCC, "Light Turquoise"},
    {0xFFCC99, "Pale Blue"},
    {0xFF99CC, "Lavender"},
    {0xFFFFFF, "White"},
    // System colours 0..30 without 25.
    {TColor(clSystemColor | 0), "Scroll Bar"},
    {TColor(clSystemColor | 1), "Background"},
    {TColor(clSystemColor | 2), "Active Caption"},
    {TColor(clSystemColor | 3), "Inactive Caption"},
    {TColor(clSystemColor | 4), "Menu"},
    {TColor(clSystemColor | 5), "Window"},
    {TColor(clSystemColor | 6), "Window Frame"},
    {TColor(clSystemColor | 7), "Menu Text"},
    {TColor(clSystemColor | 8), "Window Text"},
    {TColor(clSystemColor | 9), "Caption Text"},
    {TColor(clSystemColor | 10), "Active Border"},
    {TColor(clSystemColor | 11), "Inactive Border"},
    {TColor(clSystemColor | 12), "App WorkSpace"},
    {TColor(clSystemColor | 13), "Highlight"},
    {TColor(clSystemColor | 14), "Highlight Text"},
    {TColor(clSystemColor | 15), "Button Face"},
    {TColor(clSystemColor | 16), "Button Shadow"},
    {TColor(clSystemColor | 17), "Gray Text"},
    {TColor(clSystemColor | 18), "Button Text"},
    {TColor(clSystemColor | 19), "Inactive Caption Text"},
    {TColor(clSystemColor | 20), "Button Highlight"},
    {TColor(clSystemColor | 21), "3D Dark Shadow"},
    {TColor(clSystemColor | 22), "3D Light"},
    {TColor(clSystemColor | 23), "Info Text"},
    {TColor(clSystemColor | 24), "Info Background"},
    {TColor(clSystemColor | 26), "Hot Light"},
    {TColor(clSystemColor | 27), "Gradient Active Caption"},
    {TColor(clSystemColor | 28), "Gradient Inactive Caption"},
    {TColor(clSystemColor | 29), "Menu Highlight"},
    {TColor(clSystemColor | 30), "Menu Bar"},
};

constexpr int GapHeight = 8; // between the named and the system colours
} // namespace
} // namespace sxcontrols

TColor TSxColorPicker::TableColor(int Index) { return sxcontrols::ColorTable[Index].Color; }
AnsiString TSxColorPicker::TableName(int Index) { return sxcontrols::ColorTable[Index].Name; }

// --- TSxColorPicker: layout ----------------------------------------------------------------------------

// Where the rows and the grid lie, in control coordinates.
struct TSxColorPicker::TLayout {
    TRect Interior;
    int RowH = 0;
    TRect NoColorRow, DefaultRow, MoreRow; // empty when not shown
    int GridTop = 0;
    int CellW = 0, CellH = 0;
};

TSxColorPicker::TLayout TSxColorPicker::Layout() const {
    TLayout l;
    l.Interior = ClientRect();
    l.RowH = CaptionRowHeight();
    int top = l.Interior.Top;
    int bottom = l.Interior.Bottom;
    if (FShowNoColor) {
        l.NoColorRow = {l.Interior.Left, top, l.Interior.Right, top + l.RowH};
        top += l.RowH + 1;
    }
    if (FShowDefaultColor) {
        l.DefaultRow = {l.Interior.Left, top, l.Interior.Right, top + l.RowH};
        top += l.RowH + 1;
    }
    if (FShowCustomColor) {
        l.MoreRow = {l.Interior.Left, bottom - l.RowH, l.Interior.Right, bottom};
        bottom -= l.RowH;
    }
    l.GridTop = top;
    const int r = std::max(0, bottom - top);
    l.CellW = l.Interior.Width() / 8;
    l.CellH = FShowSystemColors ? std::max(0, r - sxcontrols::GapHeight) / 9 : r / 5;
    return l;
}

int TSxColorPicker::CaptionRowHeight() const { return std::abs(Font()->Height()) + 12; }

TRect TSxColorPicker::GetCellRect(int Index) const {
    const TLayout l = Layout();
    if (Index < 0 || Index >= ColorCount)
        return {};
    const int col = Index % 8, row = Index / 8;
    const int x = l.Interior.Left + col * l.CellW;
    const int y = l.GridTop + row * l.CellH + (Index >= NamedColorCount ? sxcontrols::GapHeight : 0);
    return {x, y, x + l.CellW, y + l.CellH};
}

int TSxColorPicker::HitTest(TPoint P) const {
    const TLayout l = Layout();
    if (!PtInRect(l.Interior, P))
        return pcNothing;
    if (FShowNoColor && P.y < l.NoColorRow.Bottom + 1)
        return pcNoColor;
    if (FShowDefaultColor && P.y < l.DefaultRow.Bottom + 1)
        return pcDefaultColor;
    if (FShowCustomColor && P.y >= l.MoreRow.Top)
        return P.x < l.Interior.Right - l.RowH ? pcMoreColors : pcCustomColor;
    if (l.CellW <= 0 || l.CellH <= 0)
        return pcNothing;
    const int col = (P.x - l.Interior.Left) / l.CellW;
    int y = P.y - l.GridTop;
    if (col >= 8)
        return pcNothing;
    if (y < 5 * l.CellH)
        return (y / l.CellH) * 8 + col;
    if (!FShowSystemColors)
        return pcNothing;
    y -= 5 * l.CellH;
    if (y < sxcontrols::GapHeight)
        return pcNothing;
    y -= sxcontrols::GapHeight;
    const int row = y / l.CellH;
    const int index = NamedColorCount + row * 8 + col;
    return row < 4 && index < ColorCount ? index : pcNothing;
}

TSize TSxColorPicker::AutoSizeExtent() const {
    const TRect outer{0, 0, 200, 200};
    const TRect in = GetInteriorRect(outer);
    const int rowH = CaptionRowHeight();
    int h = 2 * in.Top + 90;
    if (FShowSystemColors)
        h += 80;
    if (FShowNoColor)
        h += rowH + 1;
    if (FShowDefaultColor)
        h += rowH + 1;
    if (FShowCustomColor)
        h += rowH;
    return {2 * in.Left + 144, h};
}

void TSxColorPicker::AdjustToContents() {
    if (!FAutoSize)
        return;
    const TSize s = AutoSizeExtent();
    SetBounds(Left(), Top(), s.cx, s.cy);
}

// --- TSxColorPicker: state -----------------------------------------------------------------------------

const TMetaClass TSxColorPicker::StaticClass("TSxColorPicker", &TSxBorder::StaticClass, &TSxColorPicker::Publish,
                                             &ComponentFactory<TSxColorPicker>);

void TSxColorPicker::Publish(TPropertyTable &Table) {
    TPublisher<TSxColorPicker> p(Table);
    using T = TSxColorPicker;
    p.Integer("SelectedColor", &T::SelectedColor, &T::SetSelectedColor).Default(clNone).Idents(ColorIdentMap());
    p.Integer("CustomColor", &T::CustomColor, &T::SetCustomColor).Default(0xFFFFFF).Idents(ColorIdentMap());
    p.Integer("DefaultColor", &T::DefaultColor, &T::SetDefaultColor).Default(clHighlight).Idents(ColorIdentMap());
    p.Object("CustomColors", &T::CustomColors, &T::SetCustomColors);
    p.Set("ColorDlgOptions", ColorDialogOptionInfo, &T::ColorDlgOptions, &T::SetColorDlgOptions)
        .Default(TColorDialogOptions{cdFullOpen});
    p.Boolean("ShowNoColor", &T::ShowNoColor, &T::SetShowNoColor).Default(false);
    p.Boolean("ShowDefaultColor", &T::ShowDefaultColor, &T::SetShowDefaultColor).Default(false);
    p.Boolean("ShowCustomColor", &T::ShowCustomColor, &T::SetShowCustomColor).Default(false);
    p.Boolean("ShowSystemColors", &T::ShowSystemColors, &T::SetShowSystemColors).Default(false);
    p.Boolean("ShowColorHints", &T::ShowColorHints, &T::SetShowColorHints).Default(true);
    p.String("NoColorCaption", &T::NoColorCaption, &T::SetNoColorCaption);
    p.String("DefaultColorCaption", &T::DefaultColorCaption, &T::SetDefaultColorCaption);
    p.String("CustomColorCaption", &T::CustomColorCaption, &T::SetCustomColorCaption);
    p.Boolean("AutoSize", &T::AutoSize, &T::SetAutoSize).Default(true);
    p.Integer("BorderWidth", &T::BorderWidth, &T::SetBorderWidth).Default(2);
    p.Integer("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clWindow).Idents(ColorIdentMap());
    p.Integer("Color", &T::Color, &T::SetColor)
        .Default(clWindow)
        .Idents(ColorIdentMap())
        .Stored([](T *c) { return !c->ParentColor(); });
    p.Integer("FlatColorAdjustment", &T::FlatColorAdjustment, &T::SetFlatColorAdjustment).Default(0);
    p.Boolean("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false);
    p.Event("OnChange", &T::OnChange);
}

void TSxColorPicker::LookChanged() {
    AdjustToContents();
    Invalidate();
}

TSxColorPicker::TSxColorPicker(TComponent *AOwner) : TSxBorder(AOwner) {
    FControlStyle.Include(csOpaque);
    FControlStyle.Include(csCaptureMouse);
    FControlStyle.Include(csClickEvents);
    FLook.BorderWidth = 2;
    FLook.BorderColor = clWindow;
    FLook.FlatColorAdjustment = 0;
    FLook.Outer = fsLowered;
    FParentColor = false;
    SetColor(clWindow);
    AdjustToContents();
}

TSxColorPicker::~TSxColorPicker() {
    if (FCustomColors)
        FCustomColors->RemoveFreeNotification(this);
}

void TSxColorPicker::Notification(TComponent *AComponent, TOperation Operation) {
    TSxBorder::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FCustomColors)
        FCustomColors = nullptr;
}

void TSxColorPicker::SetCustomColors(TSxCustomColors *Value) {
    if (FCustomColors)
        FCustomColors->RemoveFreeNotification(this);
    FCustomColors = Value;
    if (Value)
        Value->FreeNotification(this);
}

void TSxColorPicker::SetShow(bool &Field, bool Value) {
    if (Field == Value)
        return;
    Field = Value;
    AdjustToContents();
    Invalidate();
}

void TSxColorPicker::SetCaptionText(AnsiString &Field, const AnsiString &Value) {
    if (Field == Value)
        return;
    Field = Value;
    Invalidate();
}

void TSxColorPicker::SetAutoSize(bool Value) {
    FAutoSize = Value;
    AdjustToContents();
}

void TSxColorPicker::SetCustomColor(TColor Value) {
    FCustomColor = Value;
    if (FShowCustomColor)
        Invalidate();
}

void TSxColorPicker::SetDefaultColor(TColor Value) {
    FDefaultColor = Value;
    if (FShowDefaultColor)
        Invalidate();
}

void TSxColorPicker::SetSelColorIndex(int Index) {
    if (Index == FSelIndex && Index != pcCustomColor)
        return;
    FSelIndex = Index;
    Invalidate();
    if (OnChange)
        OnChange(this);
    if (Index == pcCustomColor)
        Click();
}

void TSxColorPicker::SetHighlightIndex(int Index) {
    if (Index == FHotIndex)
        return;
    FHotIndex = Index;
    Invalidate();
}

TColor TSxColorPicker::GetSelectedColor() const {
    switch (FSelIndex) {
    case pcNoColor:
    case pcNothing:
        return clNone;
    case pcDefaultColor:
        return FDefaultColor;
    case pcCustomColor:
    case pcMoreColors:
        return FCustomColor;
    default:
        return FSelIndex >= 0 && FSelIndex < ColorCount ? TableColor(FSelIndex) : clNone;
    }
}

void TSxColorPicker::SetSelectedColor(TColor Value) {
    int index = pcNoColor;
    if (Value != clNone) {
        const TColorRef rgb = ColorToRGB(Value);
        index = pcCustomColor;
        if (FShowDefaultColor && rgb == ColorToRGB(FDefaultColor))
            index = pcDefaultColor;
        for (int i = NamedColorCount; index == pcCustomColor && FShowSystemColors && i < ColorCount; ++i)
            if (TableColor(i) == Value)
                index = i;
        for (int i = 0; index == pcCustomColor && i < NamedColorCount; ++i)
            if (ColorToRGB(TableColor(i)) == rgb)
                index = i;
        if (index == pcCustomColor) {
            FCustomColor = TColor(rgb);
            // Selecting the custom square by colour is no choice from the dialog: no click.
            FSelIndex = pcCustomColor;
            Invalidate();
            if (OnChange)
                OnChange(this);
            return;
        }
    }
    SetSelColorIndex(index);
}

bool TSxColorPicker::ShowColorDialog() {
    std::unique_ptr<TColorDialog> dialog(new TColorDialog(this));
    dialog->SetColor(FCustomColor);
    if (FCustomColors)
        dialog->SetCustomColors(FCustomColors->Colors());
    dialog->SetOptions(FColorDlgOptions);
    FDialog = dialog.get();
    struct TForget {
        TColorDialog *&Dialog;
        ~TForget() { Dialog = nullptr; }
    } forget{FDialog};
    if (!dialog->Execute())
        return false;
    if (FCustomColors)
        FCustomColors->SetColors(dialog->CustomColors());
    FCustomColor = TColor(ColorToRGB(dialog->Color()));
    SetSelColorIndex(pcCustomColor);
    return true;
}

// --- TSxColorPicker: mouse and hints -------------------------------------------------------------------

void TSxColorPicker::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TSxBorder::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const int index = HitTest({X, Y});
    if (index == pcNothing)
        return;
    if (index == pcMoreColors) {
        SetHighlightIndex(pcNoHighlight);
        HideCellHint();
        // A dialog over an open drop-down would leave the drop-down standing behind it: the
        // drop-down goes first, unaccepted, and its opener offers the dialog.
        if (auto *popup = dynamic_cast<TSxPopup *>(Parent()); popup && popup->HandleAllocated()) {
            FMoreColorsAsked = true;
            PostMessage(popup->Handle(), CM_CLOSEPOPUP);
            return;
        }
        ShowColorDialog();
        return;
    }
    SetSelColorIndex(index);
}

void TSxColorPicker::MouseMove(TShiftState Shift, int X, int Y) {
    TSxBorder::MouseMove(Shift, X, Y);
    if (FShowColorHints)
        ShowCellHint({X, Y});
    const int index = HitTest({X, Y});
    if (Shift.Contains(ssLeft)) {
        if (index != pcMoreColors && index != pcNothing)
            SetSelColorIndex(index);
    } else
        SetHighlightIndex(index);
}

void TSxColorPicker::WndProc(TMessage &Message) {
    if (Message.Msg == CM_MOUSELEAVE) {
        SetHighlightIndex(pcNoHighlight);
        HideCellHint();
    }
    TSxBorder::WndProc(Message);
}

void TSxColorPicker::ShowCellHint(TPoint P) {
    const int index = HitTest(P);
    if (index < 0 || ComponentState().Contains(csDesigning)) {
        HideCellHint();
        return;
    }
    if (!FHint) {
        FHint = std::make_unique<THintWindow>();
        FHint->SetColor(Application->HintColor());
    }
    const AnsiString name = TableName(index);
    const TRect cell = GetCellRect(index);
    TRect r = FHint->CalcHintRect(GetSystemMetrics(SM_CXSCREEN), name);
    const TPoint at = Parent() ? Parent()->ClientToScreen({Left() + cell.Left + 4, Top() + cell.Bottom + 12})
                               : TPoint{cell.Left + 4, cell.Bottom + 12};
    r = {at.x, at.y, at.x + r.Width(), at.y + r.Height()};
    TRect shown;
    if (!FHint->Showing() || FHint->Caption() != name || (GetWindowRect(FHint->Handle(), shown) && shown != r))
        FHint->ActivateHint(r, name);
}

void TSxColorPicker::HideCellHint() {
    if (FHint && FHint->Showing())
        FHint->ReleaseHandle();
}

// --- TSxColorPicker: painting ----------------------------------------------------------------------------

void TSxColorPicker::PaintCell(TCanvas *C, const TRect &Cell, TColor Color, int Index) {
    if (Index == FSelIndex) {
        C->Brush()->SetColor(clWindow);
        C->FillRect(Cell);
        C->Brush()->SetColor(clHighlight);
        C->FrameRect(Cell);
    } else if (Index == FHotIndex) {
        TRect e = Cell;
        DrawEdge(C->Handle(), e, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
    }
    if (Color == clNone)
        return;
    TRect swatch{Cell.Left + 4, Cell.Top + 4, Cell.Right - 4, Cell.Bottom - 4};
    if (swatch.Right <= swatch.Left || swatch.Bottom <= swatch.Top)
        return;
    C->Brush()->SetColor(Color);
    C->FillRect(swatch);
    DrawEdge(C->Handle(), swatch, BDR_RAISEDOUTER, BF_RECT | BF_FLAT);
}

// A caption row, with a swatch at its right end when Swatch is a colour.
void TSxColorPicker::PaintCaptionRow(TCanvas *C, TRect Row, const AnsiString &Caption, int CaptionIndex,
                                     int SwatchIndex, TColor Swatch) {
    TRect text = Row;
    if (Swatch != clNone) {
        TRect square{Row.Right - Row.Height(), Row.Top, Row.Right, Row.Bottom};
        text.Right = square.Left;
        PaintCell(C, square, Swatch, SwatchIndex);
    }
    const bool whole = Swatch == clNone || CaptionIndex == pcDefaultColor;
    if (whole && FHotIndex == CaptionIndex && FSelIndex != CaptionIndex) {
        TRect e = whole && Swatch != clNone ? Row : text;
        DrawEdge(C->Handle(), e, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
    } else
        PaintCell(C, text, clNone, CaptionIndex);
    TRect frame{text.Left + 3, text.Top + 3, text.Right - 3, text.Bottom - 3};
    if (frame.Right > frame.Left && frame.Bottom > frame.Top) {
        C->Brush()->SetColor(clBtnFace);
        DrawEdge(C->Handle(), frame, BDR_RAISEDOUTER, BF_RECT | BF_FLAT | BF_MIDDLE);
    }
    C->Brush()->SetStyle(bsClear);
    C->Font()->Assign(Font());
    const int tw = C->TextWidth(Caption), th = C->TextHeight(Caption);
    C->TextOut(text.Left + (text.Width() - tw) / 2, text.Top + (text.Height() - th) / 2, Caption);
    C->Brush()->SetStyle(bsSolid);
}

void TSxColorPicker::Paint() {
    TSxBorder::Paint();
    TCanvas *c = Canvas();
    const TLayout l = Layout();
    c->Brush()->SetColor(Color());
    c->FillRect(l.Interior);
    if (FShowNoColor)
        PaintCaptionRow(c, l.NoColorRow, FNoColorCaption.empty() ? "None" : FNoColorCaption, pcNoColor, pcNoColor,
                        clNone);
    if (FShowDefaultColor)
        PaintCaptionRow(c, l.DefaultRow, FDefaultColorCaption.empty() ? "Default" : FDefaultColorCaption,
                        pcDefaultColor, pcDefaultColor, FDefaultColor);
    if (FShowCustomColor)
        PaintCaptionRow(c, l.MoreRow, FCustomColorCaption.empty() ? "More Colors..." : FCustomColorCaption,
                        pcMoreColors, pcCustomColor, FCustomColor);
    const int count = FShowSystemColors ? ColorCount : NamedColorCount;
    for (int i = 0; i < count; ++i)
        PaintCell(c, GetCellRect(i), TableColor(i), i);
    if (FShowSystemColors) {
        const int y = l.GridTop + 5 * l.CellH + 4;
        c->Pen()->SetColor(clBtnShadow);
        c->MoveTo(l.Interior.Left + 3, y);
        c->LineTo(l.Interior.Right - 3, y);
    }
}
