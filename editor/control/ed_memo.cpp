#include "editor/control/ed_memo.h"

#include "editor/control/font_manager.h"
#include "editor/dialogs/print_dialogs.h"
#include "editor/dialogs/search_dialogs.h"
#include "editor/model/code_templates.h"
#include "platform/core/sysutils.h"
#include "platform/system/shell.h"
#include "platform/ui/display.h"
#include "platform/ui/stdctrls/menus.h"

#include "platform/core/properties.h"
#include "platform/graphics/colors.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

const TMetaClass TCustomEdMemo::StaticClass("TCustomEdMemo", &TEdCustomControl::StaticClass, &TCustomEdMemo::Publish,
                                            nullptr);
const char *const EdSuiteVersion = "1.0";

const TMetaClass TEdMemo::StaticClass("TEdMemo", &TCustomEdMemo::StaticClass, nullptr, &ComponentFactory<TEdMemo>);

const TEnumInfo
    MemoOptionInfo("TMemoOption",
                   {"moDrawMargin",         "moDrawGutter",         "moThumbTracking",         "moDblClickLine",
                    "moColorSyntax",        "moLineNumbers",        "moOverwriteCaret",        "moLeftIndent",
                    "moDisableDrag",        "moSelectOnlyText",     "moLineNumbersOnGutter",   "moNotePadCursorStyle",
                    "moBreakWordAtMargin",  "moDrawSpecialSymbols", "moDisableRightClickMove", "moColoredLineStyle",
                    "moDisableInvertedSel", "moHideInvisibleLines", "moDrawLineBookmarks",     "moShowScrollHint",
                    "moUseReadOnlyColor",   "moExtendedSel",        "moCenterOnBookmark",      "moTripleClick",
                    "moLimitLineNumbers"});

void TCustomEdMemo::Publish(TPropertyTable &Table) {
    TPublisher<TCustomEdMemo> p(Table);
    using T = TCustomEdMemo;
    // The source's settings belong to the control's form only while it uses its own source.
    const auto internalOnly = [](T *M) { return M->MemoSource() == nullptr; };
    p.Boolean("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false).Stored(internalOnly);
    p.Enumeration("BorderStyle", BorderStyleInfo, &T::BorderStyle, &T::SetBorderStyle).Default(bsSingleBorder);
    p.Boolean("WordWrap", &T::WordWrap, &T::SetWordWrap).Default(false);
    p.Integer("GutterWidth", &T::GutterWidth, &T::SetGutterWidth).Default(32);
    p.Integer("MarginPos", &T::MarginPos, &T::SetMarginPos).Default(80);
    p.Integer("LeftIndent", &T::LeftIndent, &T::SetLeftIndent).Default(0);
    static const TEnumInfo ClipboardTypeInfo("TClipboardType", {"cbNormal", "cbRtf"});
    p.Enumeration("ClipboardType", ClipboardTypeInfo, &T::ClipboardType, &T::SetClipboardType).Default(cbNormal);
    p.Boolean("PlainText", &T::PlainText, &T::SetPlainText).Default(true);
    p.Integer("DisabledColor", &T::DisabledColor, &T::SetDisabledColor).Idents(ColorIdentMap()).Default(clGrayText);
    p.Enumeration("ScrollBars", ScrollStyleInfo, &T::ScrollBars, &T::SetScrollBars).Default(ssNone);
    p.Boolean("HideScrollBars", &T::HideScrollBars, &T::SetHideScrollBars).Default(false);
    p.Integer("HorzMaxPos", &T::HorzMaxPos, &T::SetHorzMaxPos).Default(512);
    p.Set("Options", MemoOptionInfo, &T::Options, &T::SetOptions);
    p.String("KeyMapping", &T::KeyMapping, &T::SetKeyMapping);
    p.Object("LineSeparator", &T::LineSeparator, &T::SetLineSeparator);
    p.Object("LineHighlight", &T::LineHighlight, &T::SetLineHighlight);
    p.Object("SpecialSymbols", &T::SpecialSymbols, &T::SetSpecialSymbols);
    p.Object("TextStyles", &T::TextStyles, &T::SetTextStyles);
    p.Integer("ReadOnlyColor", &T::ReadOnlyColor, &T::SetReadOnlyColor).Idents(ColorIdentMap()).Default(clWindow);
    p.Boolean("UseGlobalOptions", &T::UseGlobalOptions, &T::SetUseGlobalOptions).Default(false);
    p.Boolean("UseDefaultMenu", &T::UseDefaultMenu, &T::SetUseDefaultMenu).Default(true);
    p.Integer("LineNumColor", &T::LineNumColor, &T::SetLineNumColor).Idents(ColorIdentMap()).Default(clWindowText);
    p.Integer("LineNumBackColor", &T::LineNumBackColor, &T::SetLineNumBackColor)
        .Idents(ColorIdentMap())
        .Default(clWindow);
    p.Enumeration("LineNumAlign", AlignmentInfo, &T::LineNumAlign, &T::SetLineNumAlign).Default(taRightJustify);
    p.Integer("GutterLineIndent", &T::GutterLineIndent, &T::SetGutterLineIndent).Default(0);
    p.Boolean("HideSelection", &T::HideSelection, &T::SetHideSelection).Default(false);
    p.Integer("SelColor", &T::SelTextColor, &T::SetSelTextColor).Idents(ColorIdentMap()).Default(clHighlightText);
    p.Integer("SelBackColor", &T::SelBackColor, &T::SetSelBackColor).Idents(ColorIdentMap()).Default(clHighlight);
    p.Integer("MatchColor", &T::MatchColor, &T::SetMatchColor).Idents(ColorIdentMap()).Default(clLime);
    p.Integer("MatchBackColor", &T::MatchBackColor, &T::SetMatchBackColor)
        .Idents(ColorIdentMap())
        .Default(clWindowText);
    p.Integer("GutterBackColor", &T::GutterBackColor, &T::SetGutterBackColor).Idents(ColorIdentMap());
    p.Integer("GutterLineColor", &T::GutterLineColor, &T::SetGutterLineColor).Idents(ColorIdentMap()).Default(clGray);
    p.Object("MarginPen", &T::MarginPen, &T::SetMarginPen);
    p.Object("GutterBrush", &T::GutterBrush, &T::SetGutterBrush);
    p.Object("TemplateFont", &T::TemplateFont, [](T *M, const TFont *F) { M->TemplateFont()->Assign(F); });
    // The picture behind the text and how it is laid out.
    static const TEnumInfo BkgndOptionInfo(
        "TBkgndOption", {"boNone", "boStretch", "boCenter", "boTile", "boHorzGradient", "boVertGradient"});
    p.Object(
        "Background", [](T *M) { return M->MemoBackground()->Background(); },
        [](T *M, const TBitmap *B) { M->MemoBackground()->SetBackground(B); });
    p.Enumeration(
         "BkgndOption", BkgndOptionInfo, [](T *M) { return M->MemoBackground()->BkgndOption(); },
         [](T *M, TBkgndOption V) { M->MemoBackground()->SetBkgndOption(V); })
        .Default(boNone);
    p.Integer("LineBookmarkColor", &T::LineBookmarkColor, &T::SetLineBookmarkColor)
        .Idents(ColorIdentMap())
        .Default(clRed);
    p.Boolean("HideCaret", &T::HideCaret, &T::SetHideCaret).Default(false);
    p.Boolean("UseMonoFont", &T::UseMonoFont, &T::SetUseMonoFont).Default(true);
    static const TEnumInfo WordSelectionTypeInfo("TWordSelectionType", {"wsWordOnly"});
    p.Enumeration("WordSelectionType", WordSelectionTypeInfo, &T::WordSelectionType, &T::SetWordSelectionType)
        .Default(wsWordOnly);
    p.Object("PrinterFont", &T::PrinterFont, &T::SetPrinterFont);
    p.Boolean("UsePrinterFont", &T::UsePrinterFont, &T::SetUsePrinterFont).Default(false);
    p.Integer("PrintIndent", &T::PrintIndent, &T::SetPrintIndent).Default(0);
    static const TEnumInfo PrintOptionInfo("TEdPrintOptions",
                                           {"poWrapLines", "poInColor", "poPrintSel", "poPrintHeader", "poLineNumbers",
                                            "poPrintSyntax", "poShowProgress"});
    p.Set("PrintOptions", PrintOptionInfo, &T::PrintOptions, &T::SetPrintOptions)
        .Default(TEdPrintOptions{poShowProgress});
    // The suite's version: shown, never stored.
    p.String("Version", &T::Version, [](T *, const AnsiString &) {}).Stored(false);
    p.Object("MemoSource", &T::MemoSource, &T::SetMemoSource).Stored([](T *M) { return M->MemoSource() != nullptr; });
    // The settings of the source in use.
    using S = TCustomMemoSource;
    auto source = [](auto Get) { return [Get](T *M) { return (M->Source()->*Get)(); }; };
    auto toSource = [](auto Set) { return [Set](T *M, auto V) { (M->Source()->*Set)(V); }; };
    p.Set("StringsOptions", StringsOptionInfo, &T::StringsOptions, &T::SetStringsOptions)
        .NoDefault()
        .Stored(internalOnly);
    // A parser is written by name; the control's own attribute parser is made again when needed.
    p.Object("SyntaxParser", source(&S::SyntaxParser), toSource(&S::SetSyntaxParser)).Stored([](T *M) {
        const TSimpleParser *sp = M->Source()->SyntaxParser();
        return sp && !sp->Name().empty() && sp->Owner() != M;
    });
    p.String("TabStops", source(&S::TabStops), [](T *M, const AnsiString &V) { M->Source()->SetTabStops(V); })
        .NoDefault()
        .Stored(internalOnly);
    p.String("Delimeters", source(&S::Delimeters), [](T *M, const AnsiString &V) { M->Source()->SetDelimeters(V); })
        .NoDefault()
        .Stored(internalOnly);
    p.Boolean("AllowUndo", source(&S::AllowUndo), toSource(&S::SetAllowUndo)).Default(true).Stored(internalOnly);
    p.Integer("UndoLimit", source(&S::UndoLimit), toSource(&S::SetUndoLimit)).Default(0).Stored(internalOnly);
    p.Enumeration("BlockOption", BlockOptionInfo, &T::BlockOption, &T::SetBlockOption)
        .Default(bkBoth)
        .Stored(internalOnly);
    p.Enumeration("OutFormat", OutFormatInfo, source(&S::OutFormat), toSource(&S::SetOutFormat))
        .Default(ofWindows)
        .Stored(internalOnly);
    p.Integer("BlockIndent", source(&S::BlockIndent), toSource(&S::SetBlockIndent)).NoDefault().Stored(internalOnly);
    p.Integer("SpacesInTab", source(&S::SpacesInTab), toSource(&S::SetSpacesInTab)).NoDefault().Stored(internalOnly);
    p.String("TemplatesType", &T::TemplatesType, &T::SetTemplatesType).NoDefault().Stored(internalOnly);
    p.Object("CodeTemplates", &T::CodeTemplates, &T::SetCodeTemplates).Stored(internalOnly);
    p.Boolean("HighlightUrls", source(&S::HighlightUrls), toSource(&S::SetHighlightUrls))
        .Default(false)
        .Stored(internalOnly);
    p.Strings("Lines", &T::Lines, [](T *M, const TStrings *V) { M->Lines()->Assign(V); }).Stored(internalOnly);
    p.Object("GutterImgs", &T::GutterImgs, &T::SetGutterImgs);
    static const TEnumInfo GutterImgsAlignInfo("TGutterImgsAlign", {"iaLeft", "iaRight"});
    p.Enumeration("GutterImgsAlign", GutterImgsAlignInfo, &T::GutterImgsAlign, &T::SetGutterImgsAlign).Default(iaLeft);
}

TCustomEdMemo::TCustomEdMemo(TComponent *AOwner)
    : TEdCustomControl(AOwner), FInternal(std::make_unique<TMemoSource>(nullptr)) {
    RegisterMemoKeyMaps();
    FOptions = TMemoOptions{moThumbTracking, moColorSyntax};
    SetControlStyle(ControlStyle() + TControlStyle{csOpaque});
    SetColor(clWindow);
    SetCursor(crIBeam);
    SetTabStop(true);
    SetWantTabs(true);
    SetBounds(Left(), Top(), 185, 89);
    Font()->SetName("Courier New");
    Font()->SetSize(10);
    FSelAttributes = std::make_unique<TMemoAttributes>(this);
    FLineNumColor = Font()->Color();
    FLineNumBackColor = Color();
    FTemplateFont->SetName("DejaVu Sans");
    FTemplateFont->SetSize(8);
    FBackground = std::make_unique<TControlBackground>(this);
    FGutterBackground = std::make_unique<TGutterBackground>(this);
    auto repaint = [this] { Invalidate(); };
    FLineHighlight = std::make_unique<TLineHighlight>(repaint);
    FLineHighlight->Pen()->SetColor(clGrayText);
    FLineHighlight->Brush()->SetColor(clBtnFace);
    FMarginPen->SetColor(clSilver);
    FMarginPen->OnChange = [this](TObject *) { MarginPenChanged(); };
    FGutterBrush->SetColor(Color());
    FGutterBrush->OnChange = [this](TObject *) {
        // A centred gutter picture is framed with the brush: it is made again.
        if (FGutterBackground && FGutterBackground->CanDraw())
            FGutterBackground->Render();
        Invalidate();
    };
    FLineSeparator = std::make_unique<TLineSeparator>(repaint);
    FLineSeparator->Pen()->SetColor(clGrayText);
    FSpecialSymbols = std::make_unique<TSpecialSymbols>([this] {
        if (FOptions.Contains(moDrawSpecialSymbols))
            Invalidate();
    });
    FStyles = std::make_unique<TTextStyles>(this);
    FStyles->SetDefaults();
    FStyles->OnChange = [this](TCustomEdNamedItems *) {
        // A style's font sizes its characters, and on the grid every cell.
        if (FUseMonoFont && !GridFromStyles())
            Invalidate();
        else
            LayoutChanged();
    };
    FGutterImgs = std::make_unique<TEdGutterImages>(this);
    FGutterImgs->SetDefaults();
    FGutterImgs->OnChange = [this](TCustomEdNamedItems *) { GutterImagesChanged(); };
    GutterImagesChanged();
    BindSource(FInternal.get());
    FontChanged();
    InitKeyMapping();
    GlobalOptionsList().push_back(this);
}

TCustomEdMemo::~TCustomEdMemo() {
    std::erase(GlobalOptionsList(), this);
    // The attribute parser is ours: it leaves the source while both still exist.
    if (TAttributeParser *ap = FSource ? AttributeParser() : nullptr; ap && ap->Owner() == this) {
        FSource->SetSyntaxParser(nullptr);
        delete ap;
    }
    if (FSource) {
        FSource->RemoveView(EdMethod<void(TObject *, int, int)>(this, &TCustomEdMemo::SourceChanged));
        LeaveSource();
    }
    if (FCaretCreated)
        DestroyCaret();
}

namespace {
// The control that follows each shared source's caret: the one focused last (or the first bound).
std::map<const TCustomMemoSource *, TCustomEdMemo *> &ActiveMemos() {
    static std::map<const TCustomMemoSource *, TCustomEdMemo *> Map;
    return Map;
}
} // namespace

bool TCustomEdMemo::IsActiveMemo() const {
    const auto it = ActiveMemos().find(FSource);
    return it != ActiveMemos().end() && it->second == this;
}

void TCustomEdMemo::BecomeActiveMemo() {
    TCustomEdMemo *&active = ActiveMemos()[FSource];
    const bool changed = active != this;
    active = this;
    FSource->CaretMoveHook = [this](TObject *S, int &L, int &C) { CaretMoveFilter(S, L, C); };
    // Lines are measured in the active control's fonts: a change of control measures them again.
    if (changed)
        InstallMeasureHook();
}

void TCustomEdMemo::LeaveSource() {
    if (!IsActiveMemo())
        return;
    ActiveMemos().erase(FSource);
    FSource->CaretMoveHook = nullptr;
    FSource->LineMeasureHook = nullptr;
}

// ---- source -----------------------------------------------------------------------------------

void TCustomEdMemo::BindSource(TCustomMemoSource *Value) {
    if (FSource) {
        FSource->RemoveView(EdMethod<void(TObject *, int, int)>(this, &TCustomEdMemo::SourceChanged));
        LeaveSource();
    }
    FSource = Value;
    if (!ActiveMemos().contains(FSource) || Focused())
        BecomeActiveMemo();
    FSource->AddView(EdMethod<void(TObject *, int, int)>(this, &TCustomEdMemo::SourceChanged), false);
    FTopRow = FLeftColumn = 0;
    FKnownLines = FSource->GetLineCount();
    RewrapLines(0, INT_MAX);
    if (FHideScrollBars)
        FSource->TrackLongestLine(true);
    UpdateScrollBars();
    Invalidate();
}

void TCustomEdMemo::SetMemoSource(TCustomMemoSource *Value) {
    if (Value == FExternal)
        return;
    SavePosition();
    if (FExternal)
        FExternal->RemoveFreeNotification(this);
    FExternal = Value;
    if (Value)
        Value->FreeNotification(this);
    BindSource(Value ? Value : FInternal.get());
    RestorePosition();
}

void TCustomEdMemo::Notification(TComponent *AComponent, TOperation Operation) {
    TEdCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    FPositions.erase(AComponent);
    if (AComponent == FExternal) {
        // The source goes (its members are gone already): the control falls back to its own text.
        FExternal = nullptr;
        FSource = nullptr;
        BindSource(FInternal.get());
    }
}

void TCustomEdMemo::SavePosition() {
    FPositions[static_cast<const TComponent *>(FSource)] = {FTopRow, FLeftColumn, FSource->CaretPoint()};
}

void TCustomEdMemo::RestorePosition() {
    auto it = FPositions.find(static_cast<const TComponent *>(FSource));
    if (it == FPositions.end())
        return;
    FSource->BeginUpdate(2);
    FTopRow = std::clamp(it->second.TopRow, 0, std::max(0, RowCount() - 1));
    FLeftColumn = std::max(0, it->second.LeftColumn);
    FSource->SetCaretPoint(it->second.Caret);
    FSource->EndUpdate();
    Invalidate();
    PlaceCaret();
}

AnsiString TCustomEdMemo::GetText() const { return EdToUtf8(FSource->GetText()); }

void TCustomEdMemo::SetText(const AnsiString &Value) {
    FSource->SetTextUtf8(Value);
    FTopRow = FLeftColumn = 0;
    Invalidate();
}

void TCustomEdMemo::SourceChanged(TObject *, int First, int Last) {
    const int count = FSource->GetLineCount();
    const int delta = count - FKnownLines;
    FKnownLines = count;
    if (FWordWrap) {
        // Old lines First..oldLast became First..oldLast + delta; the range is taken wide enough
        // whichever numbering Last is given in, and the lines after it only move.
        First = std::max(0, First);
        const long long wide = std::max<long long>(Last, static_cast<long long>(Last) - delta);
        const int oldLast = static_cast<int>(std::min<long long>(wide, FKnownLines - delta - 1));
        for (TWordWrapList *list : {&FWrap, &FLineInfo}) {
            if (oldLast >= First) {
                list->ReplaceLines(First, oldLast, {});
                list->ShiftLines(oldLast + 1, delta);
            }
            list->TruncateFrom(count);
        }
        RewrapLines(First, std::min(std::max(First, oldLast + delta), count - 1));
    }
    const TMemoState st = FSource->State();
    if (st.Contains(msReadOnlyChanged) && FOptions.Contains(moUseReadOnlyColor) && Color() != FReadOnlyColor)
        Invalidate();
    // Only the source's active control follows the caret; the others keep their view.
    if (IsActiveMemo() && (st.Contains(msPositionChanged) || st.Contains(msEdited))) {
        if (FSource->GoingToBookmark() && FOptions.Contains(moCenterOnBookmark))
            ShowCaretCentered();
        else
            MakeCaretVisible();
    }
    if (delta != 0 || FWordWrap || !FUseMonoFont)
        Invalidate(); // rows below may have moved
    else
        InvalidateRows(First, Last);
    if (!FInVerticalMove)
        FKeepCaretX = -1;
    PlaceCaret();
    if (st.Contains(msCountChanged) || (FHideScrollBars && st.Contains(msEdited)))
        UpdateScrollRanges();
    if (st.Contains(msCountChanged) || st.Contains(msPositionChanged))
        UpdateScrollPositions();
    if (OnStateChange && !st.Empty())
        OnStateChange(this, st);
    // The look chosen for the text typed next lasts until the caret moves or the text changes;
    // the one a line break passes to the new line survives that break itself.
    if (st.Contains(msPositionChanged) || st.Contains(msEdited)) {
        if (FSource->DefaultAttributeFromBreak)
            FSource->DefaultAttributeFromBreak = false;
        else
            FSource->DefaultAttribute = -1;
    }
    if (st.Contains(msPositionChanged) || st.Contains(msBlockChanged)) {
        FSelAttributes->UseStored = false;
        if (OnSelectionChange)
            OnSelectionChange(this);
    }
    if (st.Contains(msEdited) && OnChange)
        OnChange(this);
}

// ---- look -------------------------------------------------------------------------------------

void TCustomEdMemo::SetBorderStyle(TBorderStyle Value) {
    if (Value == FBorderStyle)
        return;
    FBorderStyle = Value;
    if (HandleAllocated())
        RecreateWnd();
    RewrapLines(0, INT_MAX);
}

void TCustomEdMemo::CreateParams(TCreateParams &Params) {
    TEdCustomControl::CreateParams(Params);
    UpdateBorderStyle(Params, FBorderStyle, true);
    if (FScrollBars == ssVertical || FScrollBars == ssBoth)
        Params.Style |= WS_VSCROLL;
    if (FScrollBars == ssHorizontal || FScrollBars == ssBoth)
        Params.Style |= WS_HSCROLL;
}

void TCustomEdMemo::SetOptions(TMemoOptions Value) {
    if (Value == FOptions)
        return;
    const int oldLeft = TextLeft();
    const bool oldBreak = FOptions.Contains(moBreakWordAtMargin);
    FOptions = Value;
    if (oldLeft != TextLeft() || Value.Contains(moBreakWordAtMargin) != oldBreak)
        RewrapLines(0, INT_MAX);
    UpdateScrollBars();
    Invalidate();
}

void TCustomEdMemo::SetReadOnlyColor(TColor Value) {
    if (Value == FReadOnlyColor)
        return;
    FReadOnlyColor = Value;
    if (ReadOnly())
        Invalidate();
}

TColor TCustomEdMemo::TextBackColor() const {
    return FOptions.Contains(moUseReadOnlyColor) && FSource->ReadOnly() ? FReadOnlyColor : Color();
}

void TCustomEdMemo::SetBlockOption(TBlockOption Value) {
    FBlockOptionChanged = false;
    FSource->SetBlockOption(Value);
}

void TCustomEdMemo::SetWordWrap(bool Value) {
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    if (Value) {
        FSavedBlockOption = FSource->BlockOption();
        const TBlockOption b = FSavedBlockOption;
        FSource->SetBlockOption(b == bkBoth ? bkStreamSel : b == bkBlockSel ? bkNone : b);
        FBlockOptionChanged = true;
    } else if (FBlockOptionChanged) {
        FSource->SetBlockOption(FSavedBlockOption);
        FBlockOptionChanged = false;
    }
    if (Value)
        FLeftColumn = 0;
    RewrapLines(0, INT_MAX);
    MakeCaretVisible();
    UpdateScrollBars();
    Invalidate();
}

void TCustomEdMemo::SetGutterWidth(int Value) {
    if (Value == FGutterWidth)
        return;
    FGutterWidth = std::max(0, Value);
    RewrapLines(0, INT_MAX);
    Invalidate();
}

void TCustomEdMemo::SetMarginPos(int Value) {
    if (Value == FMarginPos)
        return;
    FMarginPos = std::max(0, Value);
    if (FWordWrap && FOptions.Contains(moBreakWordAtMargin)) {
        RewrapLines(0, INT_MAX);
        UpdateScrollBars();
    }
    Invalidate();
}

void TCustomEdMemo::SetLeftIndent(int Value) {
    if (Value == FLeftIndent)
        return;
    FLeftIndent = std::max(0, Value);
    if (FOptions.Contains(moLeftIndent))
        RewrapLines(0, INT_MAX);
    Invalidate();
}

#define COLOR_SETTER(Name, Field)                                                                                      \
    void TCustomEdMemo::Set##Name(TColor Value) {                                                                      \
        if (Field != Value) {                                                                                          \
            Field = Value;                                                                                             \
            Invalidate();                                                                                              \
        }                                                                                                              \
    }
COLOR_SETTER(GutterBackColor, FGutterBackColor)
COLOR_SETTER(GutterLineColor, FGutterLineColor)
COLOR_SETTER(SelBackColor, FSelBackColor)
COLOR_SETTER(SelTextColor, FSelTextColor)
COLOR_SETTER(MatchColor, FMatchColor)
COLOR_SETTER(MatchBackColor, FMatchBackColor)
COLOR_SETTER(LineNumColor, FLineNumColor)
COLOR_SETTER(LineNumBackColor, FLineNumBackColor)
COLOR_SETTER(LineBookmarkColor, FLineBookmarkColor)
#undef COLOR_SETTER

void TCustomEdMemo::MarginPenChanged() {
    if (FMarginPen->Width() > 2)
        FMarginPen->SetWidth(2); // comes back here once more
    else
        Invalidate();
}

void TCustomEdMemo::SetLineNumAlign(TAlignment Value) {
    if (Value == FLineNumAlign)
        return;
    FLineNumAlign = Value;
    Invalidate();
}

void TCustomEdMemo::SetHideSelection(bool Value) {
    if (Value == FHideSelection)
        return;
    FHideSelection = Value;
    if (!Focused())
        Invalidate();
}

void TCustomEdMemo::SetHideCaret(bool Value) {
    if (Value == FHideCaret)
        return;
    FHideCaret = Value;
    if (!Focused())
        return;
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
    MakeCaret();
}

void TCustomEdMemo::SetGutterLineIndent(int Value) {
    if (Value == FGutterLineIndent)
        return;
    FGutterLineIndent = Value;
    Invalidate();
}

void TCustomEdMemo::FontChanged() {
    TFontManMetrics m;
    FCharWidth = MemoFontMetrics(m);
    // Proportional text scrolls and indents in steps of the average character.
    if (!FUseMonoFont)
        FCharWidth = std::max(1, m.AveWidth2 / 2);
    FLineHeight = std::max(1, m.Height);
    FAscent = m.Ascent;
    if (FStyles)
        FStyles->RefreshFromMemo();
    GridFromStyles();
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
        if (Focused())
            DoEnter();
    }
    LayoutChanged();
    SyncAttributeParser();
}

int TCustomEdMemo::MemoFontMetrics(TFontManMetrics &M) const {
    // From the shared width cache, so that a control without a window has its metrics too.
    const EdChar w = U'W';
    return std::max(1, FontManTextWidth(*Font(), EdStringView(&w, 1), 1, nullptr, &M));
}

bool TCustomEdMemo::GridFromStyles() {
    if (!FUseMonoFont || !FStyles)
        return false;
    // The grid fits the memo font and every style's: no style's characters are cut.
    TFontManMetrics m;
    const int cw = std::max(MemoFontMetrics(m), FStyles->MaxCharWidth());
    const int lh = std::max({1, m.Height, FStyles->MaxTextHeight()});
    if (cw == FCharWidth && lh == FLineHeight)
        return false;
    FCharWidth = cw;
    FLineHeight = lh;
    return true;
}

void TCustomEdMemo::LayoutChanged() {
    if (!FUseMonoFont)
        FSource->ForgetMeasures();
    RewrapLines(0, INT_MAX);
    UpdateScrollBars();
    Invalidate();
}

// ---- geometry ---------------------------------------------------------------------------------

int TCustomEdMemo::LineNumberDigits() const {
    int n = FSource->GetLineCount();
    if (!FOptions.Contains(moLimitLineNumbers)) {
        // Room for the numbers of rows below the text that the window shows as well.
        const int below = ScreenToTextPos({0, FTopRow + LastVisibleRow() + 1}).Line;
        n = std::max(below + 1, n);
    }
    int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    // A handler that writes numbers its own way sizes the column.
    if (OnGetLineNumber) {
        AnsiString none;
        OnGetLineNumber(const_cast<TCustomEdMemo *>(this), none, digits);
    }
    return digits;
}

AnsiString TCustomEdMemo::Version() const { return EdSuiteVersion; }

bool TCustomEdMemo::DoDrawGutter(const TRect &Rect, TDrawState DrawState) {
    bool ownerDraw = false;
    if (OnDrawGutter)
        OnDrawGutter(this, Canvas(), Rect, DrawState, ownerDraw);
    return ownerDraw;
}

int TCustomEdMemo::LineNumbersWidth() const {
    return FOptions.Contains(moLineNumbers) ? FCharWidth * (LineNumberDigits() + 1) : 0;
}

int TCustomEdMemo::EffectiveGutterWidth() const {
    if (!FOptions.Contains(moDrawGutter))
        return 0;
    if (FOptions.Contains(moLineNumbers) && FOptions.Contains(moLineNumbersOnGutter))
        return std::max(LineNumbersWidth() + 2 + 2, FGutterWidth);
    return FGutterWidth;
}

int TCustomEdMemo::TextLeft() const {
    int left = EffectiveGutterWidth();
    const bool numbersOnGutter = FOptions.Contains(moLineNumbersOnGutter) && EffectiveGutterWidth() > 0;
    if (FOptions.Contains(moLineNumbers) && !numbersOnGutter)
        left += LineNumbersWidth();
    if (FOptions.Contains(moLeftIndent))
        left += FLeftIndent;
    return left + OutlineWidth();
}

int TCustomEdMemo::RowsInHeight(int Height) const {
    if (FUseMonoFont)
        return std::max(0, Height / FLineHeight - 1);
    int top = 0;
    return std::max(0, RowAtPixelY(Height, top) - FTopRow - 1);
}

int TCustomEdMemo::VisibleColumns() const { return std::max(1, (ClientWidth() - TextLeft()) / FCharWidth); }

void TCustomEdMemo::UpdateWrapCount() {
    FWrapCount = FOptions.Contains(moBreakWordAtMargin) ? std::max(1, FMarginPos - 1) : std::max(1, VisibleColumns());
}

void TCustomEdMemo::RewrapLines(int First, int Last) {
    if (!FWordWrap || FSource->GetLineCount() == 0) {
        FWrap.Clear();
        FLineInfo.Clear();
        return;
    }
    UpdateWrapCount();
    FLeftColumn = std::min(FLeftColumn, MaxLeftColumn());
    const int count = FSource->GetLineCount();
    Last = std::min(Last, count - 1);
    if (First > Last)
        return;
    std::vector<TWrapEntry> entries, lastRows;
    std::vector<TRowSize> sizes, lastSizes;
    auto delim = [this](EdChar c) { return FSource->IsDelimiter(c); };
    if (FUseMonoFont) {
        for (int line = First; line <= Last; ++line) {
            if (FSource->DisplayLength(line) <= FWrapCount)
                continue;
            const EdString text = FSource->DisplayLine(line);
            for (int start : WrapLinePieces(text, FWrapCount, delim))
                entries.push_back({start, line});
        }
    } else {
        // A row takes what fits into the wrap width, less one character so that a hard break
        // (the delimiter-less piece is one longer) still fits.
        FWrapRoom = WrapWidth() - TextLeft();
        const int room = std::max(1, FWrapRoom);
        TLineLayout l;
        for (int line = First; line <= Last; ++line) {
            if (FSource->DisplayLength(line) == 0 || LineWidthPx(line) <= room)
                continue;
            LayoutLine(line, l);
            auto limitAt = [&](int Start) {
                const auto stop = std::upper_bound(l.X.begin() + Start, l.X.end(), l.X[size_t(Start)] + room);
                return static_cast<int>(stop - l.X.begin()) - 1 - Start - 1;
            };
            int from = 0;
            auto addRow = [&](std::vector<TWrapEntry> &To, std::vector<TRowSize> &ToSizes, int Char, int End) {
                TRowSize r{l.X[size_t(End)] - l.X[size_t(from)], 0, 0};
                l.PieceSize(from, End, r.Height, r.Ascent);
                To.push_back({Char, line});
                ToSizes.push_back(r);
                from = End;
            };
            for (int start : WrapLinePieces(l.Text, limitAt, delim))
                addRow(entries, sizes, start, start);
            if (from > 0)
                addRow(lastRows, lastSizes, 0, l.Length());
        }
    }
    const int last = Last == count - 1 ? INT32_MAX : Last;
    FWrap.ReplaceLines(First, last, entries, FUseMonoFont ? nullptr : &sizes);
    FLineInfo.ReplaceLines(First, last, lastRows, FUseMonoFont ? nullptr : &lastSizes);
}

int TCustomEdMemo::RowCount() const {
    if (FWordWrap)
        return FSource->GetLineCount() + FWrap.Count();
    if (CollapsingActive())
        return FSource->LineToVisible(FSource->GetLineCount());
    return FSource->GetLineCount();
}

int TCustomEdMemo::VisibleToRow(int Line) const { return CollapsingActive() ? FSource->LineToVisible(Line) : Line; }

TScreenPos TCustomEdMemo::TextToScreenPos(TMemoPoint P) const {
    if (!FWordWrap)
        return {P.Char, VisibleToRow(P.Line)};
    const int i = FWrap.FindByPos(P.Char, P.Line);
    TScreenPos s{P.Char, P.Line + i + 1};
    if (i >= 0 && FWrap.Item(i).WrapLine == P.Line)
        s.Column = P.Char - FWrap.Item(i).WrapChar;
    if (FUseMonoFont) {
        // A caret far beyond the end of its line's last row shows on the rows below.
        if (s.Column > FWrapCount + 1) {
            s.Row += s.Column / FWrapCount;
            s.Column = 0;
        }
        return s;
    }
    // Proportional: on a line's last row the caret may stand in the blank room up to the wrap
    // width; past that it shows at the start of the next row.
    const int next = i + 1;
    if ((next < FWrap.Count() && FWrap.Item(next).WrapLine == P.Line) || P.Line >= FSource->GetLineCount())
        return s;
    const int start = P.Char - s.Column;
    const int len = FSource->DisplayLength(P.Line);
    if (P.Char <= len)
        return s;
    const int room = WrapWidth() - TextLeft() - TextXOfPos({len, P.Line}, start);
    const int capacity = std::max(0, len - start) + std::max(0, room) / SpaceWidth(1, {len, P.Line});
    if (s.Column > capacity) {
        ++s.Row;
        s.Column = 0;
    }
    return s;
}

int TCustomEdMemo::RowToLine(int Row, int &RowStart) const {
    RowStart = 0;
    if (!FWordWrap)
        return CollapsingActive() ? FSource->VisibleToLine(Row) : Row;
    const int i = FWrap.FindByRow(Row);
    if (i < 0)
        return Row;
    const TWrapEntry &e = FWrap.Item(i);
    if (FWrap.RowOfEntry(i) == Row) {
        RowStart = e.WrapChar;
        return e.WrapLine;
    }
    return Row - i - 1;
}

TMemoPoint TCustomEdMemo::ScreenToTextPos(TScreenPos S) const {
    int start = 0;
    const int line = RowToLine(S.Row, start);
    return {S.Column + start, line};
}

int TCustomEdMemo::RowLength(int Row) const {
    int start = 0;
    const int line = RowToLine(Row, start);
    if (line < 0 || line >= FSource->GetLineCount())
        return 0;
    int end = FSource->DisplayLength(line);
    if (FWordWrap) {
        const int i = FWrap.FindByPos(start, line) + 1;
        if (i < FWrap.Count() && FWrap.Item(i).WrapLine == line)
            end = FWrap.Item(i).WrapChar;
    }
    return std::max(0, end - start);
}

TPoint TCustomEdMemo::TextPosToPixel(TMemoPoint P) const {
    const TScreenPos s = TextToScreenPos(P);
    if (FUseMonoFont)
        return {TextLeft() + (s.Column - FLeftColumn) * FCharWidth, (s.Row - FTopRow) * FLineHeight};
    return {TextLeft() - FLeftColumn * FCharWidth + TextXOfPos(P, P.Char - s.Column), RowTopY(s.Row)};
}

TMemoPoint TCustomEdMemo::PosAtPixel(int X, int Y, bool Clamp) const {
    int rowTop = 0;
    int row = FUseMonoFont ? (Y >= 0 ? Y / FLineHeight : (Y - FLineHeight + 1) / FLineHeight) + FTopRow
                           : RowAtPixelY(Y, rowTop);
    const bool beyondEnd = FSource->HasOption(soBeyondFileEnd);
    if (Clamp && !beyondEnd)
        row = std::min(row, std::max(0, RowCount() - 1));
    row = std::max(0, row);
    int wrapWidth = ClientWidth();
    if (FWordWrap && FOptions.Contains(moBreakWordAtMargin))
        wrapWidth = TextLeft() + FMarginPos * FCharWidth;
    const bool beyond = X >= wrapWidth;
    if (FWordWrap)
        X = std::min(X, wrapWidth);
    if (!FUseMonoFont)
        return PosAtRowX(row, X - TextLeft() + FLeftColumn * FCharWidth, beyond);
    const int x = X - TextLeft();
    int col = (x >= 0 ? x / FCharWidth : (x - FCharWidth + 1) / FCharWidth) + FLeftColumn;
    const int inCell = ((x % FCharWidth) + FCharWidth) % FCharWidth;
    const bool nextHalf = !beyond && FCharWidth < 2 * inCell;
    if (nextHalf)
        ++col;
    col = std::max(0, col);
    int start = 0;
    const int line = RowToLine(row, start);
    if (FWordWrap && line < FSource->GetLineCount()) {
        // Right of a wrapped row's end: the row's last character, not the next row's first.
        const int len = RowLength(row);
        int i = FWrap.FindByPos(start, line) + 1;
        const bool lastRow = !(i < FWrap.Count() && FWrap.Item(i).WrapLine == line);
        if (!lastRow && col >= len)
            col = std::max(0, len - 1);
    }
    return {col + start, line};
}

void TCustomEdMemo::SetTopRow(int Value) {
    const int maxTop = std::max(0, RowCount() - 1);
    Value = std::clamp(Value, 0, maxTop);
    if (Value == FTopRow)
        return;
    FTopRow = Value;
    Invalidate();
    PlaceCaret();
    UpdateScrollPositions();
}

int TCustomEdMemo::MaxLeftColumn() const {
    return FWordWrap ? std::max(0, FWrapCount + 1 - VisibleColumns()) : INT_MAX;
}

void TCustomEdMemo::SetLeftColumn(int Value) {
    Value = std::clamp(Value, 0, MaxLeftColumn());
    if (Value == FLeftColumn)
        return;
    FLeftColumn = Value;
    Invalidate();
    PlaceCaret();
    UpdateScrollPositions();
}

void TCustomEdMemo::MakePosVisible(TMemoPoint P) {
    const TScreenPos s = TextToScreenPos(P);
    if (!FUseMonoFont) {
        // Rows differ in height: the top row is moved until the position's row fits (a few passes
        // at most, each measuring with the new top row).
        int top = FTopRow, left = FLeftColumn;
        if (s.Row < top)
            top = s.Row;
        const int savedTop = FTopRow;
        for (int pass = 0; pass < 10 && s.Row > top; ++pass) {
            FTopRow = top;
            const int n = LastVisibleRow();
            if (s.Row <= top + n)
                break;
            top = s.Row - n;
        }
        FTopRow = savedTop;
        const int x = TextLeft() - FLeftColumn * FCharWidth + TextXOfPos(P, P.Char - s.Column);
        if (x < TextLeft())
            left -= (TextLeft() + FCharWidth - x - 1) / FCharWidth;
        else if (x + 2 > ClientWidth())
            left += (x + 2 - ClientWidth()) / FCharWidth + 1;
        left = std::max(0, std::min(left, MaxLeftColumn()));
        if (top != FTopRow || left != FLeftColumn) {
            FTopRow = std::max(0, top);
            FLeftColumn = left;
            Invalidate();
            UpdateScrollPositions();
        }
        PlaceCaret();
        return;
    }
    const int rows = LastVisibleRow() + 1; // rows wholly in view
    int top = FTopRow;
    if (s.Row < top)
        top = s.Row;
    else if (s.Row >= top + rows)
        top = s.Row - rows + 1;
    int left = FLeftColumn;
    const int cols = VisibleColumns();
    if (s.Column < left)
        left = s.Column;
    else if (s.Column >= left + cols)
        left = s.Column - cols + 1;
    left = std::min(left, MaxLeftColumn());
    if (top != FTopRow || left != FLeftColumn) {
        FTopRow = std::max(0, top);
        FLeftColumn = std::max(0, left);
        Invalidate();
        UpdateScrollPositions();
    }
    PlaceCaret();
}

void TCustomEdMemo::PlaceCaret() {
    if (!FCaretCreated || !HandleAllocated())
        return;
    if (!FUseMonoFont) {
        // The caret takes the size of the font it stands in.
        TSize size;
        int ascent = 0;
        ComputeCaretSize(size, ascent);
        if (size.cx != FCaretSize.cx || size.cy != FCaretSize.cy) {
            DestroyCaret();
            FCaretCreated = CreateCaret(Handle(), size.cx, size.cy);
            FCaretSize = size;
            if (!FCaretCreated)
                return;
            ShowCaret(Handle());
        }
        FCaretAscent = ascent;
    }
    TPoint p = CaretPixel();
    if (p.x < TextLeft() || p.y < 0)
        p = {-FCharWidth - 10, -10};
    else if (!FUseMonoFont)
        p.y += RowBaseline(TextToScreenPos(FSource->CaretPoint()).Row) - FCaretAscent; // on the row's baseline
    SetCaretPos(p.x, p.y);
}

void TCustomEdMemo::DoEnter() {
    TEdCustomControl::DoEnter();
    // The focused control follows the caret, and the modeless search window searches its text.
    BecomeActiveMemo();
    SetActiveMemoSource(FSource);
    MakeCaret();
    if (FHideSelection && FSource->HasSelection())
        Invalidate(); // the selection shows again
}

void TCustomEdMemo::MakeCaret() {
    if (!HandleAllocated() || FHideCaret)
        return;
    ComputeCaretSize(FCaretSize, FCaretAscent);
    FCaretCreated = CreateCaret(Handle(), FCaretSize.cx, FCaretSize.cy);
    PlaceCaret();
    ShowCaret(Handle());
}

void TCustomEdMemo::DoExit() {
    if (FHideSelection && FSource->HasSelection())
        Invalidate();
    CloseCompletionList();
    if (FCaretCreated) {
        DestroyCaret();
        FCaretCreated = false;
    }
    TEdCustomControl::DoExit();
}

void TCustomEdMemo::Resize() {
    TEdCustomControl::Resize();
    if (FBackground && FBackground->CanDraw())
        FBackground->Render();
    if (FGutterBackground && FGutterBackground->CanDraw())
        FGutterBackground->Render();
    if (FWordWrap && !FOptions.Contains(moBreakWordAtMargin)) {
        const int old = FWrapCount;
        UpdateWrapCount();
        // Proportional rows fit pixels, not whole columns.
        if (old != FWrapCount || (!FUseMonoFont && WrapWidth() - TextLeft() != FWrapRoom))
            RewrapLines(0, INT_MAX);
    }
    UpdateScrollBars();
    Invalidate();
}

// ---- caret commands ---------------------------------------------------------------------------

void TCustomEdMemo::CaretMoveFilter(TObject *, int &LineDelta, int &CharDelta) {
    // A vertical move keeps the pixel column the caret had when the vertical moves began.
    if (LineDelta == 0 || CharDelta != 0 || FWordWrap || CollapsingActive())
        return;
    const TMemoPoint c = FSource->CaretPoint();
    if (!FUseMonoFont) {
        // Proportional rows: the pixel column (in text-area pixels) is what is kept.
        if (FKeepCaretX < 0)
            FKeepCaretX = TextXOfPos(c, 0);
        int line = std::max(0, c.Line + LineDelta);
        if (!FSource->HasOption(soBeyondFileEnd))
            line = std::min(line, std::max(0, FSource->GetLineCount() - 1));
        CharDelta = PosAtRowX(line, FKeepCaretX, false).Char - c.Char;
        return;
    }
    // On the grid the column a short line cut comes back only when asked for.
    if (!FSource->HasOption(soRetainColumn))
        return;
    if (FKeepCaretX < 0)
        FKeepCaretX = c.Char;
    CharDelta = FKeepCaretX - c.Char;
}

void TCustomEdMemo::SelectFromAnchor(TMemoPoint A, TMemoPoint B) {
    if (A == B) {
        FSource->ClearSelection();
        return;
    }
    if (B.Line < A.Line || (B.Line == A.Line && B.Char < A.Char))
        std::swap(A, B);
    FSource->SetSelection(stStreamSel, A.Char, A.Line, B.Char, B.Line);
}

void TCustomEdMemo::ExtendBy(TSelectionType Type, void (TCustomEdMemo::*Movement)()) {
    // The anchor is the selection corner away from the caret, or the caret itself.
    TMemoPoint anchor = FSource->CaretPoint();
    if (FSource->HasSelection() && FSource->SelectionType() == Type) {
        const TMemoRect r = FSource->GetSelectionRect();
        const TMemoPoint tl{r.Left, r.Top}, br{r.Right, r.Bottom};
        if (Type == stBlockSel) {
            // A block's corners: the one opposite the caret in both directions.
            anchor = {anchor.Char == r.Left ? r.Right : r.Left, anchor.Line == r.Top ? r.Bottom : r.Top};
        } else if (anchor == tl)
            anchor = br;
        else if (anchor == br)
            anchor = tl;
    }
    FSource->BeginUpdate(16);
    (this->*Movement)();
    const TMemoPoint caret = FSource->CaretPoint();
    if (Type == stBlockSel)
        FSource->SetSelection(stBlockSel, std::min(anchor.Char, caret.Char), std::min(anchor.Line, caret.Line),
                              std::max(anchor.Char, caret.Char), std::max(anchor.Line, caret.Line));
    else
        SelectFromAnchor(anchor, caret);
    FSource->EndUpdate();
}

void TCustomEdMemo::CaretToWindowTop() {
    int start = 0;
    const int line = RowToLine(FTopRow, start);
    const TMemoPoint c = FSource->CaretPoint();
    FSource->MoveCaret(line - c.Line, 0);
}

void TCustomEdMemo::CaretToWindowBottom() {
    int start = 0;
    int line = RowToLine(FTopRow + LastVisibleRow(), start);
    if (!FSource->HasOption(soBeyondFileEnd))
        line = std::min(line, std::max(0, FSource->GetLineCount() - 1));
    FSource->MoveCaret(line - FSource->CaretLine(), 0);
}

void TCustomEdMemo::CaretToFirstVisibleColumn() {
    if (FWordWrap)
        return;
    if (FUseMonoFont)
        FSource->SetCaretChar(FLeftColumn);
    else
        FSource->SetCaretChar(
            PosAtRowX(TextToScreenPos(FSource->CaretPoint()).Row, FLeftColumn * FCharWidth, false).Char);
}

void TCustomEdMemo::CaretToLineEnd() {
    if (!FWordWrap)
        FSource->LineEnd();
    else {
        const TMemoPoint c = FSource->CaretPoint();
        const TScreenPos s = TextToScreenPos(c);
        int start = 0;
        RowToLine(s.Row, start);
        const int len = FSource->DisplayLength(c.Line);
        int e = start + RowLength(s.Row);
        if (e != len)
            e = std::min(e - 1, len);
        FSource->MoveCaret(0, e - c.Char);
    }
    FSource->ClearSelection();
}

void TCustomEdMemo::CaretToLineStart() {
    if (FHideCaret) {
        // Without a caret Home is a view command: back to the first column.
        FSource->BeginUpdate(2);
        try {
            CaretToRowStart();
            SetLeftColumn(0);
        } catch (...) {
            FSource->EndUpdate();
            throw;
        }
        FSource->EndUpdate();
        Invalidate();
        return;
    }
    CaretToRowStart();
}

void TCustomEdMemo::CaretToRowStart() {
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        FSource->SetCaretPoint(ScreenToTextPos({0, s.Row}));
    } else
        FSource->LineStart();
    FSource->ClearSelection();
}

void TCustomEdMemo::SelectToLineEnd() { ExtendStreamBy(&TCustomEdMemo::CaretToLineEnd); }
void TCustomEdMemo::SelectToLineStart() { ExtendStreamBy(&TCustomEdMemo::CaretToLineStart); }
void TCustomEdMemo::SelectToWindowTop() { ExtendStreamBy(&TCustomEdMemo::CaretToWindowTop); }
void TCustomEdMemo::SelectToWindowBottom() { ExtendStreamBy(&TCustomEdMemo::CaretToWindowBottom); }

int TCustomEdMemo::KeptCaretX() {
    if (FKeepCaretX < 0) {
        const TMemoPoint c = FSource->CaretPoint();
        FKeepCaretX = TextXOfPos(c, c.Char - TextToScreenPos(c).Column);
    }
    return FKeepCaretX;
}

void TCustomEdMemo::CaretUp() {
    if (FHideCaret) {
        ScrollLineUp();
        return;
    }
    FSource->ClearSelection();
    FInVerticalMove = true;
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        if (s.Row > 0)
            FSource->SetCaretPoint(FUseMonoFont ? ScreenToTextPos({std::min(s.Column, RowLength(s.Row - 1)), s.Row - 1})
                                                : PosAtRowX(s.Row - 1, KeptCaretX(), false));
    } else if (CollapsingActive()) {
        const int row = VisibleToRow(FSource->CaretLine());
        if (row > 0)
            FSource->SetCaretLine(FSource->VisibleToLine(row - 1));
    } else
        FSource->LineUp();
    FInVerticalMove = false;
}

void TCustomEdMemo::CaretDown() {
    if (FHideCaret) {
        ScrollLineDown();
        return;
    }
    FSource->ClearSelection();
    FInVerticalMove = true;
    if (FWordWrap) {
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        if (s.Row + 1 < RowCount())
            FSource->SetCaretPoint(FUseMonoFont ? ScreenToTextPos({std::min(s.Column, RowLength(s.Row + 1)), s.Row + 1})
                                                : PosAtRowX(s.Row + 1, KeptCaretX(), false));
    } else if (CollapsingActive()) {
        const int row = VisibleToRow(FSource->CaretLine());
        if (row + 1 < RowCount())
            FSource->SetCaretLine(FSource->VisibleToLine(row + 1));
    } else
        FSource->LineDown();
    FInVerticalMove = false;
}

void TCustomEdMemo::CaretLeft() {
    if (FHideCaret) {
        ScrollColumns(-1);
        return;
    }
    FSource->ClearSelection();
    CaretLeftWrap();
}

void TCustomEdMemo::CaretLeftWrap() {
    if (FSource->CaretChar() == 0 && FOptions.Contains(moNotePadCursorStyle) && FSource->CaretLine() > 0) {
        // As in a plain notepad: Left at a line's start goes to the end of the line above.
        FSource->BeginUpdate(2);
        try {
            FSource->LineUp();
            FSource->LineEnd();
        } catch (...) {
            FSource->EndUpdate();
            throw;
        }
        FSource->EndUpdate();
    } else
        FSource->CharLeft();
}

void TCustomEdMemo::CaretRight() {
    if (FHideCaret) {
        ScrollColumns(1);
        return;
    }
    FSource->ClearSelection();
    FSource->CharRight();
}

void TCustomEdMemo::SelectUp() { ExtendStreamBy(&TCustomEdMemo::CaretUp); }
void TCustomEdMemo::SelectDown() { ExtendStreamBy(&TCustomEdMemo::CaretDown); }
void TCustomEdMemo::SelectLeft() { ExtendStreamBy(&TCustomEdMemo::CaretLeftWrap); }

void TCustomEdMemo::PageMove(int Direction, bool ClearSelection) {
    if (!FUseMonoFont) {
        // Rows differ in height: a page is the window's height in pixels. The row at the bottom
        // edge (one window above) frames the new top row.
        int top = 0;
        const int r = RowAtPixelY(Direction * ClientHeight(), top);
        const int oldTop = FTopRow;
        SetTopRow(std::clamp(Direction > 0 ? r - 1 : r + 1, 0, std::max(0, RowCount() - 1)));
        if (ClearSelection)
            FSource->ClearSelection();
        const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
        const int target = std::clamp(s.Row + (FTopRow != oldTop ? FTopRow - oldTop : Direction * LastVisibleRow()), 0,
                                      std::max(0, RowCount() - 1));
        FInVerticalMove = true; // the pixel column stays for the next page
        FSource->SetCaretPoint(PosAtRowX(target, KeptCaretX(), false));
        FInVerticalMove = false;
        return;
    }
    const int rows = std::max(1, LastVisibleRow());
    const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
    const int oldTop = FTopRow;
    FTopRow = std::clamp(FTopRow + Direction * rows, 0, std::max(0, RowCount() - 1));
    const int target = std::clamp(s.Row + (FTopRow - oldTop == 0 ? Direction * rows : FTopRow - oldTop), 0,
                                  std::max(0, RowCount() - 1));
    if (ClearSelection)
        FSource->ClearSelection();
    FSource->SetCaretPoint(ScreenToTextPos({s.Column, target}));
    Invalidate();
    PlaceCaret();
}

void TCustomEdMemo::CaretPageUp() { PageMove(-1); }
void TCustomEdMemo::CaretPageDown() { PageMove(1); }
void TCustomEdMemo::PageUpKeepingBlock() { PageMove(-1, false); }
void TCustomEdMemo::PageDownKeepingBlock() { PageMove(1, false); }
void TCustomEdMemo::SelectPageUp() { ExtendStreamBy(&TCustomEdMemo::CaretPageUp); }
void TCustomEdMemo::SelectPageDown() { ExtendStreamBy(&TCustomEdMemo::CaretPageDown); }

void TCustomEdMemo::BlockSelectPageUp() { ExtendBy(stBlockSel, &TCustomEdMemo::PageUpKeepingBlock); }
void TCustomEdMemo::BlockSelectPageDown() { ExtendBy(stBlockSel, &TCustomEdMemo::PageDownKeepingBlock); }
void TCustomEdMemo::BlockSelectToWindowTop() { ExtendBy(stBlockSel, &TCustomEdMemo::CaretToWindowTop); }
void TCustomEdMemo::BlockSelectToWindowBottom() { ExtendBy(stBlockSel, &TCustomEdMemo::CaretToWindowBottom); }

void TCustomEdMemo::ScrollRows(int Delta) {
    const int old = FTopRow;
    SetTopRow(FTopRow + Delta);
    if (FTopRow != old && OnMemoScroll)
        OnMemoScroll(this, ssVertical, FTopRow - old);
}

void TCustomEdMemo::ScrollColumns(int Delta) {
    const int old = FLeftColumn;
    SetLeftColumn(FLeftColumn + Delta);
    if (FLeftColumn != old && OnMemoScroll)
        OnMemoScroll(this, ssHorizontal, FLeftColumn - old);
}

bool TCustomEdMemo::IsRowOfPosVisible(TMemoPoint P) const {
    const int row = TextToScreenPos(P).Row;
    return row >= FTopRow && row <= FTopRow + LastVisibleRow();
}

void TCustomEdMemo::ShowCaretCentered() {
    if (IsRowOfPosVisible(FSource->CaretPoint()))
        MakeCaretVisible();
    else
        CenterCaretLine();
}

void TCustomEdMemo::CenterCaretLine() {
    const TScreenPos s = TextToScreenPos(FSource->CaretPoint());
    SetTopRow(s.Row - RowsInHeight(ClientHeight()) / 2);
}

void TCustomEdMemo::ToggleCaseSensitive() {
    TSearchOptions &o = GetSearchOptions();
    o.CaseSensitive = !o.CaseSensitive;
}

void TCustomEdMemo::ToggleRegularExpr() {
    TSearchOptions &o = GetSearchOptions();
    o.RegularExpr = !o.RegularExpr;
}

void TCustomEdMemo::GoToLineDialog() {
    int line = FSource->CaretLine() + 1;
    bool ok = false;
    if (OnGoToLineQuery)
        ok = OnGoToLineQuery(line);
    else
        ok = InputNumber("Go to line Number", "&Enter new line number:", 0, line, [this](TCustomForm *Form) {
            if (OnCreateDialog)
                OnCreateDialog(this, Form);
        });
    if (ok)
        GoToLine(line - 1);
}

TMemoPrintForm *TCustomEdMemo::CreatePrintForm() {
    auto *form = CreateForm<TMemoPrintForm>(Application);
    if (OnCreateDialog)
        OnCreateDialog(this, form);
    return form;
}

TMemoPrintProgress *TCustomEdMemo::CreatePrintProgress() {
    auto *form = CreateForm<TMemoPrintProgress>(Application);
    if (OnCreateDialog)
        OnCreateDialog(this, form);
    return form;
}

void TCustomEdMemo::EscapeKey() {
    // Ends a mouse selection or drag in progress; what else Esc means is the text model's.
    StopMouseSelection();
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    FSource->DoEscape();
}

void TCustomEdMemo::GoToLine(int Line) {
    FSource->BeginUpdate(2);
    try {
        FSource->ClearSelection();
        FSource->SetCaretPos(0, std::clamp(Line, 0, std::max(0, FSource->GetLineCount() - 1)));
        CenterCaretLine();
    } catch (...) {
        FSource->EndUpdate();
        throw;
    }
    FSource->EndUpdate();
}

// ---- code templates ---------------------------------------------------------------------------

void TCustomEdMemo::SelectWordAtCaret() {
    TCustomMemoSource &s = *FSource;
    const int c = s.CaretChar();
    const EdString t = s.CaretLine() < s.GetLineCount() ? s.DisplayLine(s.CaretLine()) : EdString();
    s.ClearSelection();
    if (!s.HasOption(soPersistentBlocks)) {
        auto delim = [&](int i) {
            return i < 0 || i >= static_cast<int>(t.size()) || s.IsDelimiter(t[static_cast<size_t>(i)]);
        };
        if (!delim(c) && !delim(c - 1))
            return; // inside a word
        if (delim(c - 1)) {
            bool allDelims = true;
            for (int i = 0; i < c && allDelims; ++i)
                allDelims = delim(i);
            if (!allDelims)
                return;
        }
    }
    s.BeginUpdate(16);
    TEdPosition *caret = s.SaveCaret();
    if (c > 0)
        s.SetCaretChar(c - 1);
    s.SelectWordAtCaret();
    s.RestoreCaret(caret);
    s.EndUpdate();
}

void TCustomEdMemo::CloseCompletionList() {
    if (FPopup && FPopup->Visible())
        FPopup->CloseUp(false);
}

void TCustomEdMemo::ExpandTemplate() {
    TCustomMemoSource &s = *FSource;
    if (s.TemplatesType() == "None" || !s.CodeTemplates())
        return;
    CloseCompletionList();
    const TPoint at = CaretPixel();
    SelectWordAtCaret();
    AnsiString name;
    if (s.HasSelection()) {
        const TMemoRect r = s.GetSelectionRect();
        if (r.Top == r.Bottom) {
            name = EdToUtf8(s.SelectedText());
            name = Trim(name);
        }
    }
    FCompletion.Clear();
    const int exact = FillTemplateList(*s.CodeTemplates(), FCompletion, name);
    if (exact >= 0) {
        InsertTemplate(exact);
        return;
    }
    std::vector<AnsiString> items;
    for (int i = 0; i < FCompletion.Count(); ++i)
        items.push_back(FCompletion.Strings(i));
    FPopup = CreatePopupListBox(
        this, std::move(items), at.x, at.y + FLineHeight, {lrLeftJustify, lrLeftJustify}, FTemplateFont.get(),
        [this](TEdPopupListBox *, int Index) { InsertTemplate(Index); }, 0);
    FPopupIsHint = false;
}

void TCustomEdMemo::InsertTemplate(int Index) {
    TCustomMemoSource &s = *FSource;
    TMemoCodeTemplates *templates = s.CodeTemplates();
    TMemoCodeTemplate *t = nullptr;
    if (templates && Index >= 0 && Index < FCompletion.Count()) {
        auto *wanted = static_cast<TMemoCodeTemplate *>(FCompletion.Objects(Index));
        for (int i = 0; i < templates->Count() && !t; ++i)
            if (templates->Template(i) == wanted)
                t = wanted; // only a template that still exists
    }
    if (!t) {
        s.ClearSelection();
        return;
    }
    TStringList lines;
    lines.Assign(t->Code());
    s.BeginUpdate(5);
    try {
        if (s.HasSelection())
            s.DeleteSelection();
        if (OnTemplateInsert)
            OnTemplateInsert(this, &lines);
        const int cx = s.CaretChar(), cy = s.CaretLine();
        std::vector<EdString> text;
        TMemoPoint caret{cx, cy};
        bool marked = false;
        for (int j = 0; j < lines.Count(); ++j) {
            EdString line = Utf8ToEd(lines.Strings(j));
            if (j > 0)
                line.insert(0, static_cast<size_t>(cx), U' ');
            if (!marked) {
                const size_t bar = line.find(U'|');
                if (bar != EdString::npos) {
                    line.erase(bar, 1);
                    marked = true;
                    caret =
                        j == 0 ? TMemoPoint{cx + static_cast<int>(bar), cy} : TMemoPoint{static_cast<int>(bar), cy + j};
                }
            }
            text.push_back(std::move(line));
        }
        s.InsertLines(text, false);
        s.ClearSelection();
        s.SetCaretPoint(caret);
    } catch (...) {
        s.EndUpdate();
        throw;
    }
    s.EndUpdate();
}

// ---- hint popup -------------------------------------------------------------------------------

namespace {
// The popup hint stays while the mouse moves: only keys and the timer hide it.
class TPopupHint : public TEdHint {
  public:
    using TEdHint::TEdHint;
    bool CursorInHintArea(const TRect &, TPoint) const override { return true; }
};
} // namespace

void TCustomEdMemo::HideHint() {
    if (FPopupHint && FPopupHint->Visible())
        FPopupHint->CancelHint();
}

bool TCustomEdMemo::ShowHintPopupAt(bool AutoHide) {
    if (!OnHintPopup || FSource->CaretPoint() != FHintPos)
        return false;
    FHintList.Clear();
    bool allow = false;
    TPopupType type = ptHint;
    OnHintPopup(this, &FHintList, allow, type);
    if (!allow || FHintList.Count() == 0)
        return false;
    if (type == ptListBox)
        ShowCompletionList(FHintList);
    else {
        if (!FPopupHint)
            FPopupHint = std::make_unique<TPopupHint>(nullptr);
        const TPoint c = CaretPixel();
        const TPoint o = ClientOrigin();
        FPopupHint->AutoHide = AutoHide;
        FPopupHint->ShowHintAt({o.x + c.x, o.y + c.y + FLineHeight}, FHintList.Strings(0));
    }
    return true;
}

void TCustomEdMemo::ShowCompletionList(const TStrings &Items) {
    FHintPos = FSource->CaretPoint();
    CloseCompletionList();
    if (&Items != &FHintList)
        FHintList.Assign(&Items);
    std::vector<AnsiString> items;
    for (int i = 0; i < FHintList.Count(); ++i)
        items.push_back(FHintList.Strings(i));
    const TPoint c = CaretPixel();
    FPopup = CreatePopupListBox(
        this, std::move(items), c.x, c.y + FLineHeight, {lrLeftJustify, lrLeftJustify}, FTemplateFont.get(),
        [this](TEdPopupListBox *, int Index) {
            if (Index >= 0 && Index < FHintList.Count())
                InsertString(FHintList.Strings(Index));
        },
        0);
    FPopupIsHint = true;
}

void TCustomEdMemo::InsertString(const AnsiString &Text) {
    AnsiString text = Text;
    if (OnHintInsert)
        OnHintInsert(this, text);
    TCustomMemoSource &s = *FSource;
    s.BeginUpdate(5);
    try {
        const int c = s.CaretChar();
        s.SetCaretPoint(FHintPos);
        s.DeleteChars(c - FHintPos.Char);
        s.InsertTextKeepSelection(Utf8ToEd(text));
        s.ClearSelection();
    } catch (...) {
        s.EndUpdate();
        throw;
    }
    s.EndUpdate();
}

bool TCustomEdMemo::HintListKey(unsigned short &Key, TShiftState Shift) {
    // The list's own keys; Space picks; every other key goes on to the editor, and the list stays
    // only while the caret is on the hint's line at or after its column.
    if (Key == VK_RETURN || Key == VK_ESCAPE || Key == VK_PRIOR || Key == VK_NEXT || Key == VK_UP || Key == VK_DOWN)
        return FPopup->HandleKey(Key, Shift);
    if (Key == VK_SPACE) {
        FPopup->CloseUp(true);
        return true;
    }
    if (Key == VK_LEFT || Key == VK_RIGHT)
        FPopup->CloseUp(false);
    return false;
}

void TCustomEdMemo::HintListChar(char32_t Ch) {
    if (Ch == U'.' && FPopup && FPopup->Visible())
        FPopup->CloseUp(true);
    char32_t key = Ch;
    TEdCustomControl::KeyPress(key);
    if (!FPopup || !FPopup->Visible())
        return;
    const TMemoPoint c = FSource->CaretPoint();
    if (c.Line != FHintPos.Line || c.Char < FHintPos.Char) {
        FPopup->CloseUp(false);
        return;
    }
    // The first item that starts with what was typed since the hint started.
    const EdString line = FSource->DisplayLine(c.Line);
    const EdString typedRaw(
        EdStringView(line).substr(static_cast<size_t>(FHintPos.Char), static_cast<size_t>(c.Char - FHintPos.Char)));
    int found = -1;
    if (!DoFindStringInPopup(&FHintList, EdToUtf8(typedRaw), found)) {
        const EdString typed = EdUpperCase(typedRaw);
        found = -1;
        for (int i = 0; i < FHintList.Count() && found < 0; ++i)
            if (EdUpperCase(Utf8ToEd(FHintList.Strings(i))).compare(0, typed.size(), typed) == 0)
                found = i;
    }
    if (found >= 0)
        FPopup->SetItemIndex(found);
}

bool TCustomEdMemo::DoFindStringInPopup(TStrings *Items, const AnsiString &S, int &Index) {
    bool handled = false;
    if (OnFindStringInPopup)
        OnFindStringInPopup(this, Items, S, Index, handled);
    return handled;
}

void TCustomEdMemo::KeyDown(unsigned short &Key, TShiftState Shift) {
    HideHint();
    if (HandleAllocated())
        KillTimer(Handle(), 2);
    // An open completion list takes the keys it understands while the editor keeps the focus.
    if (FPopup && FPopup->Visible()) {
        const bool used = FPopupIsHint ? HintListKey(Key, Shift) : FPopup->HandleKey(Key, Shift);
        if (used) {
            Key = 0;
            FSuppressChar = true;
            return;
        }
    }
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) {
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    FSuppressChar = false;
    TEdCustomControl::KeyDown(Key, Shift);
    FSuppressChar = Key == 0;
    if (FPopup && FPopup->Visible() && FPopupIsHint) {
        const TMemoPoint c = FSource->CaretPoint();
        if (c.Line != FHintPos.Line || c.Char < FHintPos.Char)
            FPopup->CloseUp(false);
    }
}

void TCustomEdMemo::KeyPress(char32_t &Key) {
    if (FSuppressChar) {
        FSuppressChar = false;
        Key = 0;
        return;
    }
    const bool listOpen = FPopup && FPopup->Visible();
    if (listOpen && FPopupIsHint) {
        HintListChar(Key);
        Key = 0;
        return;
    }
    const bool startHint = Key >= 32 && OnHintPopup && !listOpen;
    TEdCustomControl::KeyPress(Key);
    if (HandleAllocated())
        KillTimer(Handle(), 2);
    if (FPopupHint && FPopupHint->AutoHide)
        HideHint();
    if (startHint && HandleAllocated()) {
        FHintPos = FSource->CaretPoint();
        SetTimer(Handle(), 2, static_cast<UINT>(std::max(1, HintPause)));
    }
}

// ---- typing -----------------------------------------------------------------------------------

bool TCustomEdMemo::HandleTypedChar(char32_t Ch) {
    // Every code point from the space up is typed (the text is Unicode); control characters and
    // DEL are not.
    if (KeyState() != 0 || Ch < 32 || Ch == 127)
        return false;
    TCustomMemoSource &s = *FSource;
    s.BeginUpdate(5);
    const int d = s.DefaultAttribute;
    const bool keepBlock = s.HasOption(soPersistentBlocks) && TCustomMemoSource::IsOverwriteMode();
    const TMemoRect rect = s.GetSelectionRect();
    try {
        s.DefaultAttribute = -1;
        s.DefaultAttribute = s.StyleAtCaret();
        if (!s.OverwriteSelection())
            s.DefaultAttribute = d;
        if (TCustomMemoSource::IsOverwriteMode())
            s.DeleteChars(1);
        const EdChar text[1] = {Ch};
        if (s.InsertText(EdStringView(text, 1)))
            s.CharRight();
        if (keepBlock)
            s.SetSelectionRect(rect);
        else if (!s.HasOption(soPersistentBlocks) && !s.HasOption(soOverwriteBlocks))
            s.ClearSelection();
    } catch (...) {
        s.DefaultAttribute = d;
        s.EndUpdate();
        throw;
    }
    s.DefaultAttribute = d;
    s.EndUpdate();
    return true;
}

// ---- mouse ------------------------------------------------------------------------------------

bool TCustomEdMemo::GetUrlAt(TMemoPoint P, AnsiString &Url, bool TestOnly) {
    if (P.Line < 0 || P.Line >= FSource->GetLineCount())
        return false;
    const std::string styles = FSource->GetDisplayStyle(P.Line);
    auto isUrl = [&](int i) {
        return i >= 0 && i < static_cast<int>(styles.size()) &&
               static_cast<unsigned char>(styles[static_cast<size_t>(i)]) == 12;
    };
    if (!isUrl(P.Char))
        return false;
    if (!TestOnly) {
        int a = P.Char, b = P.Char + 1;
        while (isUrl(a - 1))
            --a;
        while (isUrl(b))
            ++b;
        const EdString text = FSource->DisplayLine(P.Line);
        Url = EdToUtf8(EdStringView(text).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
    }
    return true;
}

bool TCustomEdMemo::IsUrlAt(int X, int Y) {
    AnsiString url;
    return FSource->HighlightUrls() && X >= TextLeft() && GetUrlAt(PosAtPixel(X, Y), url, true);
}

namespace {
AnsiString UpperAscii(AnsiString S) {
    for (char &c : S)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return S;
}

// An e-mail address: one at-sign, a letter, digit or underscore right after it, and a later dot
// that is not the last character.
bool LooksLikeEmail(const AnsiString &S) {
    const size_t at = S.find('@');
    if (at == AnsiString::npos || S.find('@', at + 1) != AnsiString::npos || at + 1 >= S.size())
        return false;
    const char c = S[at + 1];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        return false;
    const size_t dot = S.find('.', at + 1);
    return dot != AnsiString::npos && dot + 1 < S.size();
}
} // namespace

void TCustomEdMemo::JumpToUrl(const AnsiString &Url) {
    bool handled = false;
    if (OnJumpToUrl)
        OnJumpToUrl(this, Url, handled);
    if (handled)
        return;
    AnsiString target = Url;
    if (UpperAscii(target.substr(0, 4)) == "WWW.")
        target = "http://" + target;
    ShellOpen(target); // refuses anything but http, https, ftp and mailto addresses
}

void TCustomEdMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseDown(Button, Shift, X, Y);
    CloseCompletionList();
    if (CanFocus() && !Focused())
        SetFocus();
    FMouseOnGutter = X >= 0 && X < EffectiveGutterWidth();
    FMouseOnButton = Button == mbLeft ? FoldButtonAt(X, Y) : -1;
    if (Button != mbLeft && FMouseOnButton < 0) {
        // A right or middle press moves the caret too (the context menu then acts there), keeping
        // the selection, and ends a mouse selection in progress.
        if (!FOptions.Contains(moDisableRightClickMove) && X >= TextLeft())
            PlaceCaretAtMouse(X, Y);
        if (FEditState == esSelecting || FEditState == esDragging) {
            StopMouseSelection();
            if (GetCaptureControl() == this)
                SetCaptureControl(nullptr);
        }
        return;
    }
    if (FMouseOnButton >= 0)
        return;
    if (X < EffectiveGutterWidth())
        return; // the gutter: no text position
    FMouseIsHot = IsUrlAt(X, Y);
    const TMemoPoint p = PosAtPixel(X, Y);
    const std::int64_t now = CurrentDisplay() ? CurrentDisplay()->Now() : 0;
    if (!Shift.Contains(ssDouble) && FOptions.Contains(moTripleClick) && !FOptions.Contains(moDblClickLine) &&
        FDblClickTime != 0 && now - FDblClickTime < GetDoubleClickTime() && X >= TextLeft() &&
        std::abs(X - FDblClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(Y - FDblClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
        // A third click soon after a double click selects the line.
        FSource->SelectCurrentLine();
        FEditState = esLineSelected;
        FDblClickTime = 0;
        return;
    }
    if (Shift.Contains(ssDouble)) {
        FDblClickTime = now;
        FDblClickPoint = {X, Y};
        FSource->SetCaretPoint(p);
        if (FOptions.Contains(moDblClickLine))
            FSource->SelectCurrentLine();
        else
            FSource->SelectWordAtCaret();
        FEditState = FOptions.Contains(moDblClickLine) ? esLineSelected : esWordSelected;
        return;
    }
    if (Shift.Contains(ssShift)) {
        TMemoPoint anchor = FSource->CaretPoint();
        if (FSource->HasSelection()) {
            const TMemoRect r = FSource->GetSelectionRect();
            anchor = anchor == TMemoPoint{r.Left, r.Top} ? TMemoPoint{r.Right, r.Bottom} : TMemoPoint{r.Left, r.Top};
        }
        FAnchor = anchor;
        FSource->BeginUpdate(16);
        FSource->SetCaretPoint(p);
        SelectFromAnchor(FAnchor, p);
        FSource->EndUpdate();
        FEditState = esSelecting;
        SetCaptureControl(this);
        return;
    }
    if (FSource->HasSelection() && FSource->IsInSelection(p.Char, p.Line) && !FOptions.Contains(moDisableDrag)) {
        FEditState = esDragging; // decided on release: a drop elsewhere moves the text
        FAnchor = p;
        SetCaptureControl(this);
        return;
    }
    FSource->BeginUpdate(16);
    FSource->ClearSelection();
    FSource->SetCaretPoint(p);
    FSource->EndUpdate();
    FAnchor = p;
    FEditState = esSelecting;
    SetCaptureControl(this);
}

void TCustomEdMemo::MouseMove(TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseMove(Shift, X, Y);
    if (FEditState == esIdle) {
        // Over a URL the pointer becomes a hand.
        if (IsUrlAt(X, Y)) {
            if (Cursor() != crHandPoint) {
                FOldCursor = Cursor();
                SetCursor(crHandPoint);
            }
        } else if (Cursor() == crHandPoint)
            SetCursor(FOldCursor);
    }
    if (FEditState != esSelecting)
        return;
    FLastMouse = {X, Y};
    FSource->BeginUpdate(16);
    ExtendToMouse(PosAtPixel(X, Y), Shift.Contains(ssAlt));
    FSource->EndUpdate();
    // Outside the text area the view scrolls on a 30 ms timer while the button is held.
    const bool outside = Y < 0 || Y >= ClientHeight() || X < TextLeft() || X >= ClientWidth();
    if (outside && !FAutoScrolling && HandleAllocated())
        FAutoScrolling = SetTimer(Handle(), 1, 30) != 0;
}

void TCustomEdMemo::AutoScrollStep() {
    if (FEditState != esSelecting) {
        StopMouseSelection();
        return;
    }
    const TPoint m = FLastMouse;
    if (m.y < 0)
        ScrollRows(-1);
    else if (m.y >= ClientHeight())
        ScrollRows(1);
    if (!FWordWrap) {
        if (m.x < TextLeft())
            SetLeftColumn(FLeftColumn - 1);
        else if (m.x >= ClientWidth())
            SetLeftColumn(FLeftColumn + 1);
    }
    const int y = std::clamp(m.y, 0, std::max(0, ClientHeight() - 1));
    const int x = std::clamp(m.x, TextLeft(), std::max(TextLeft(), ClientWidth() - 1));
    FSource->BeginUpdate(16);
    ExtendToMouse(PosAtPixel(x, y), IsAltDown());
    FSource->EndUpdate();
}

void TCustomEdMemo::PlaceCaretAtMouse(int X, int Y) {
    if (FWordWrap)
        X = std::max(X, TextLeft());
    const TMemoPoint p = PosAtPixel(X, Y);
    // The selection stays: the move is made as with persistent blocks.
    const TStringsOptions saved = FSource->Options();
    FSource->SetOptions(saved + TStringsOptions{soPersistentBlocks});
    try {
        FSource->SetCaretPoint(p);
    } catch (...) {
        FSource->SetOptions(saved);
        throw;
    }
    FSource->SetOptions(saved);
}

void TCustomEdMemo::WordAround(TMemoPoint P, int &Start, int &End) const {
    const EdString t = P.Line < FSource->GetLineCount() ? FSource->DisplayLine(P.Line) : EdString();
    const int n = static_cast<int>(t.size());
    auto inWord = [&](int i) { return i >= 0 && i < n && !FSource->IsDelimiter(t[static_cast<size_t>(i)]); };
    Start = End = std::min(P.Char, n);
    while (inWord(Start - 1))
        --Start;
    while (inWord(End))
        ++End;
}

void TCustomEdMemo::ExtendToMouse(TMemoPoint P, bool Block) {
    if (Block) {
        // Alt held while dragging marks a rectangle.
        FSource->SetCaretPoint(P);
        FSource->SetSelection(stBlockSel, std::min(FAnchor.Char, P.Char), std::min(FAnchor.Line, P.Line),
                              std::max(FAnchor.Char, P.Char), std::max(FAnchor.Line, P.Line));
        return;
    }
    const bool forward = P.Line > FAnchor.Line || (P.Line == FAnchor.Line && P.Char >= FAnchor.Char);
    TMemoPoint caret = P, anchor = FAnchor;
    if (FOptions.Contains(moExtendedSel)) {
        // Extended selection takes whole words: the word under the mouse, away from the anchor, is
        // taken to its far end, and the word the anchor lies in is taken from its near end.
        int ws = 0, we = 0;
        WordAround(P, ws, we);
        const bool anchorInIt = P.Line == FAnchor.Line && FAnchor.Char >= ws && FAnchor.Char <= we;
        if (ws < we && !anchorInIt)
            caret.Char = forward ? we : ws;
        int as = 0, ae = 0;
        WordAround(FAnchor, as, ae);
        if (as < FAnchor.Char && FAnchor.Char < ae && !anchorInIt)
            anchor.Char = forward ? as : ae;
    }
    FSource->SetCaretPoint(caret);
    SelectFromAnchor(anchor, caret);
}

void TCustomEdMemo::StopMouseSelection() {
    if (FAutoScrolling && HandleAllocated())
        KillTimer(Handle(), 1);
    FAutoScrolling = false;
    if (FEditState == esSelecting || FEditState == esDragging)
        FEditState = esIdle;
}

void TCustomEdMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseUp(Button, Shift, X, Y);
    if (GutterMouseUp(Button, Shift, X, Y))
        return;
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    if (FAutoScrolling && HandleAllocated())
        KillTimer(Handle(), 1);
    FAutoScrolling = false;
    if (Button == mbLeft && FMouseIsHot && FEditState == esSelecting && !FSource->HasSelection()) {
        AnsiString url;
        if (GetUrlAt(PosAtPixel(X, Y), url, false)) {
            if (LooksLikeEmail(url) && UpperAscii(url).find("MAILTO:") == AnsiString::npos)
                url = "mailto:" + url;
            FMouseIsHot = false;
            FEditState = esIdle;
            JumpToUrl(url);
            return;
        }
    }
    FMouseIsHot = false;
    if (FEditState == esDragging && Button == mbLeft) {
        const TMemoPoint p = PosAtPixel(X, Y);
        if (p == FAnchor || FSource->IsInSelection(p.Char, p.Line)) {
            // A click inside the selection without a drag places the caret there.
            FSource->ClearSelection();
            FSource->SetCaretPoint(p);
        } else if (!FSource->ReadOnly()) {
            // Placing the caret drops a non-persistent selection, so it is put back for the move.
            const TMemoRect r = FSource->GetSelectionRect();
            const TSelectionType type = FSource->SelectionType();
            FSource->BeginUpdate(23);
            FSource->SetCaretPoint(p);
            FSource->SetSelection(type, r.Left, r.Top, r.Right, r.Bottom);
            DropSelection(!Shift.Contains(ssCtrl));
            FSource->EndUpdate();
        }
    }
    FEditState = esIdle;
}

bool TCustomEdMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TEdCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    FWheelAccum += WheelDelta;
    const int steps = FWheelAccum / 120;
    FWheelAccum -= steps * 120;
    if (steps != 0)
        ScrollRows(-3 * steps);
    return true;
}

int TCustomEdMemo::LineIndex(int Line) const {
    // The character index of the line's start in GetText: line lengths plus CR LF each.
    const TExternalStrings &lines = *FSource->Lines();
    int index = 0;
    for (int i = 0; i < Line && i < lines.Count(); ++i)
        index += static_cast<int>(lines.Get(i).size()) + 2;
    return index;
}

bool TCustomEdMemo::HandleEditMessage(TMessage &Message) {
    // Messages can reach the window while the control is still being built or is being torn down.
    if (!FSource)
        return false;
    TCustomMemoSource &s = *FSource;
    switch (Message.Msg) {
    case WM_CUT:
        CutToClipboard();
        return true;
    case WM_COPY:
        CopyToClipboard();
        return true;
    case WM_PASTE:
        PasteFromClipboard();
        return true;
    case WM_CLEAR:
        s.ClearText();
        return true;
    case WM_UNDO:
    case EM_UNDO:
        s.Undo();
        Message.Result = 1;
        return true;
    case EM_CANUNDO:
        Message.Result = s.CanUndo() ? 1 : 0;
        return true;
    case EM_EMPTYUNDOBUFFER:
        s.ClearUndo();
        return true;
    case EM_GETLINECOUNT:
        Message.Result = s.GetLineCount();
        return true;
    case EM_LINEINDEX: {
        const int n = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
        Message.Result = LineIndex(n == -1 ? s.CaretLine() : n);
        return true;
    }
    case EM_GETLINE: {
        // LParam: a buffer whose first 16-bit word holds its capacity in bytes.
        Message.Result = 0;
        const int n = static_cast<int>(Message.WParam);
        auto *buffer = reinterpret_cast<char *>(Message.LParam);
        if (!buffer || n < 0 || n >= s.GetLineCount())
            return true;
        std::uint16_t capacity = 0;
        std::memcpy(&capacity, buffer, sizeof capacity);
        if (capacity == 0)
            return true;
        const AnsiString line = s.Lines()->Get(n);
        const size_t count = std::min<size_t>(line.size(), capacity);
        if (count == 0)
            buffer[0] = 0;
        else
            std::memcpy(buffer, line.data(), count);
        Message.Result = static_cast<LRESULT>(count);
        return true;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = static_cast<LRESULT>(GetText().size());
        return true;
    default:
        return false;
    }
}

TComponent *TCustomEdMemo::GetDefaultMenu() {
    if (FDefaultMenu)
        return FDefaultMenu;
    auto *menu = new TPopupMenu(this);
    menu->SetAutoPopup(true);
    struct Item {
        const char *Caption;
        void (TCustomEdMemo::*Run)();
    };
    const Item items[] = {{"&Undo", &TCustomEdMemo::MenuUndo},
                          {"-", nullptr},
                          {"Cu&t", &TCustomEdMemo::MenuCut},
                          {"&Copy", &TCustomEdMemo::MenuCopy},
                          {"&Paste", &TCustomEdMemo::MenuPaste},
                          {"&Delete", &TCustomEdMemo::MenuDelete},
                          {"-", nullptr},
                          {"Se&lect All", &TCustomEdMemo::MenuSelectAll}};
    for (const Item &i : items) {
        auto *mi = new TMenuItem(menu);
        mi->SetName(UniqueName(menu, "MenuItem")); // unique up the owner chain
        mi->SetCaption(i.Caption);
        if (i.Run) {
            auto run = i.Run;
            mi->OnClick = [this, run](TObject *) { (this->*run)(); };
        } else
            mi->SetEnabled(false);
        menu->Items()->Add(mi);
    }
    FDefaultMenu = menu;
    return menu;
}

bool TCustomEdMemo::CanPaste() const {
    if (FSource->ReadOnly())
        return false;
    return (CurrentDisplay() && !CurrentDisplay()->ClipboardText().empty()) ||
           (FClipboardType == cbRtf && HasRtfOnClipboard());
}

bool TCustomEdMemo::PrepareDefaultMenu() {
    if (!FUseDefaultMenu || PopupMenu())
        return false;
    auto *menu = static_cast<TPopupMenu *>(GetDefaultMenu());
    const bool sel = FSource->HasSelection(), writable = !FSource->ReadOnly();
    const bool enabled[] = {FSource->CanUndo(), false, sel && writable, sel, CanPaste(), sel && writable, false, true};
    for (int i = 0; i < menu->Items()->Count(); ++i)
        menu->Items()->Items(i)->SetEnabled(enabled[i]);
    SetPopupMenu(menu);
    return true;
}

void TCustomEdMemo::WndProc(TMessage &Message) {
    if (HandleEditMessage(Message))
        return;
    if (Message.Msg == WM_TIMER && Message.WParam == 1) {
        AutoScrollStep();
        return;
    }
    if (Message.Msg == WM_TIMER && Message.WParam == 2) {
        KillTimer(Handle(), 2);
        HideHint();
        ShowHintPopupAt(FPopupHint ? FPopupHint->AutoHide : true);
        return;
    }
    if ((Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) && HandleAllocated()) {
        ScrollMessage(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(Message.WParam));
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_CONTEXTMENU) {
        StopMouseSelection();
        if (GetCaptureControl() == this)
            SetCaptureControl(nullptr);
        // A keyboard request opens the menu at the caret.
        if (GET_X_LPARAM(Message.LParam) < 0) {
            const TPoint c = CaretPixel();
            const TPoint o = ClientOrigin();
            Message.LParam = MAKELPARAM(o.x + c.x + 2, o.y + c.y + FLineHeight);
        }
        const bool prepared = PrepareDefaultMenu();
        TEdCustomControl::WndProc(Message);
        if (prepared)
            SetPopupMenu(nullptr);
        return;
    }
    TEdCustomControl::WndProc(Message);
    if (Message.Msg == CM_FONTCHANGED)
        FontChanged();
    else if (Message.Msg == CM_COLORCHANGED && FStyles) {
        FStyles->RefreshFromMemo();
        SyncAttributeParser();
    } else if (Message.Msg == CM_ENABLEDCHANGED) {
        // A disabled memo shows no selection and no caret, and its text in DisabledColor.
        FSource->ClearSelection();
        if (!Enabled() && FCaretCreated && HandleAllocated())
            ::HideCaret(Handle());
        Invalidate();
    }
}

void TCustomEdMemo::SetDisabledColor(TColor Value) {
    if (Value == FDisabledColor)
        return;
    FDisabledColor = Value;
    if (!Enabled())
        Invalidate();
}

// ---- painting ---------------------------------------------------------------------------------

void TCustomEdMemo::InvalidateRows(int FirstLine, int LastLine) {
    if (!HandleAllocated())
        return;
    if (!FUseMonoFont) {
        Invalidate(); // a re-measured row moves every row below it
        return;
    }
    // "To the end" comes as INT_MAX: rows are measured in 64 bits and clamped to the window.
    auto rowTop = [this](int Line) {
        const std::int64_t y = (std::int64_t(TextToScreenPos({0, Line}).Row) - FTopRow) * FLineHeight;
        return int(std::clamp<std::int64_t>(y, -1, std::int64_t(ClientHeight()) + 1));
    };
    const int last = std::max(FirstLine, LastLine);
    const int y0 = rowTop(std::max(0, FirstLine));
    const int y1 = rowTop(last == INT_MAX ? last : last + 1);
    if (y1 < 0 || y0 > ClientHeight()) {
        return;
    }
    TRect r{0, std::max(0, y0), ClientWidth(), std::min(ClientHeight(), y1)};
    if (r.Bottom <= r.Top)
        r.Bottom = std::min(ClientHeight(), r.Top + FLineHeight);
    InvalidateRect(Handle(), &r, false);
}

void TCustomEdMemo::PaintGutter(TCanvas &C, const TRect &Clip) {
    const int gw = EffectiveGutterWidth();
    const int numbersW = LineNumbersWidth();
    const bool onGutter = FOptions.Contains(moLineNumbersOnGutter) && gw > 0;
    const int indent = FOptions.Contains(moLeftIndent) ? FLeftIndent : 0;
    const bool picture = gw > 0 && FGutterBackground->CanDraw();
    if (picture && FGutterBackground->Stale())
        FGutterBackground->Render();
    const TRect gutter{0, Clip.Top, gw, Clip.Bottom};
    if (gw > 0 && DoDrawGutter(gutter, dsBeforePaint)) {
        // The handler painted the gutter itself.
    } else if (picture && !FGutterBackground->Rendered()->Empty()) {
        const TRect r{0, Clip.Top, gw, Clip.Bottom};
        C.CopyRect(r, FGutterBackground->Rendered()->Canvas(), r);
    } else if (gw > 0) {
        C.Brush()->Assign(FGutterBrush.get());
        C.FillRect({0, Clip.Top, std::max(0, gw - 2), Clip.Bottom});
        C.Brush()->SetStyle(bsSolid);
        C.Brush()->SetBitmap(nullptr);
        // The gutter's two edge lines.
        C.Pen()->SetColor(FGutterBackColor);
        C.MoveTo(gw - 2, Clip.Top);
        C.LineTo(gw - 2, Clip.Bottom + 1);
        C.Pen()->SetColor(FGutterLineColor);
        C.MoveTo(gw - 1, Clip.Top);
        C.LineTo(gw - 1, Clip.Bottom + 1);
    }
    if (indent > 0) {
        C.Brush()->SetColor(Color());
        C.FillRect({gw, Clip.Top, gw + indent, Clip.Bottom});
    }
    if (numbersW == 0)
        return;
    const bool right = FLineNumAlign != taLeftJustify;
    const int x = !onGutter ? gw + indent : right ? gw - numbersW - FGutterLineIndent : FGutterLineIndent;
    if (!onGutter) {
        C.Brush()->SetColor(FLineNumBackColor);
        C.FillRect({x, Clip.Top, x + numbersW, Clip.Bottom});
    }
    C.SetFont(Font());
    C.Font()->SetColor(FLineNumColor);
    C.Brush()->SetStyle(bsClear);
    const int digits = LineNumberDigits();
    ForEachRowIn(0, ClientHeight() + FLineHeight, [&](int Row, int Y, int H) {
        int start = 0;
        const int line = RowToLine(Row, start);
        if (start != 0)
            return true; // a wrapped continuation row has no number
        if (FOptions.Contains(moLimitLineNumbers) && line >= FSource->GetLineCount())
            return false;
        AnsiString n = std::to_string(line + 1);
        n.insert(right ? 0 : n.size(), static_cast<size_t>(std::max(0, digits - static_cast<int>(n.size()))), ' ');
        if (OnGetLineNumber) {
            int maxLen = digits;
            OnGetLineNumber(this, n, maxLen);
        }
        std::vector<int> dx(n.size(), FCharWidth);
        C.ExtTextOut(x, Y + std::max(0, (H - FLineHeight) / 2), 0, nullptr, n, dx.data());
        return true;
    });
    C.Brush()->SetStyle(bsSolid);
}

bool TCustomEdMemo::ColoringOn() const {
    return (FOptions.Contains(moColorSyntax) && FSource->SyntaxParser()) || FSource->HighlightUrls();
}

bool TCustomEdMemo::DoCustomDraw(TCanvas *Canvas, const TRect &Rect, int LinePos, int CharPos, const AnsiString &S,
                                 TDrawStates DrawState) {
    bool handled = false;
    if (OnCustomDraw)
        OnCustomDraw(this, Canvas, Rect, LinePos, CharPos, S, DrawState, handled);
    return handled;
}

bool TCustomEdMemo::IsHighlightedRow(int Row) const {
    return FLineHighlight->Visible() && Focused() && Row == TextToScreenPos(FSource->CaretPoint()).Row;
}

void TCustomEdMemo::PaintLineHighlight(TCanvas &C, const TRect &R) {
    if (FLineHighlight->Brush()->Style() != bsClear) {
        C.Brush()->SetColor(FLineHighlight->Brush()->Color());
        C.FillRect(R);
    }
    const int w = FLineHighlight->Pen()->Width();
    C.Pen()->Assign(FLineHighlight->Pen());
    auto across = [&](int y) {
        C.MoveTo(R.Left, y);
        C.LineTo(R.Right, y);
    };
    const bool both = FLineHighlight->Shape() == shDoubleLine;
    if (both)
        across(R.Top + w - 1);
    across(R.Bottom - 1);
    if (w == 2) {
        if (both)
            across(R.Top);
        across(R.Bottom - 2);
    }
    C.Pen()->SetWidth(1);
}

void TCustomEdMemo::PaintRow(TCanvas &C, int Row, int Y, int Right, int H) {
    const bool mono = FUseMonoFont;
    if (mono || H <= 0)
        H = FLineHeight;
    const int left = TextLeft();
    int start = 0;
    const int line = RowToLine(Row, start);
    const bool exists = line >= 0 && line < FSource->GetLineCount();
    // A line style (a breakpoint, an error line) paints its whole line in its look; so does a
    // disabled control, in DisabledColor. Either keeps one set of colours over the line's runs.
    const TEdTextStyle *lineLook = nullptr;
    if (exists) {
        const int ls = FSource->GetLineState(line);
        if (ls > 0 && ls < FStyles->Count())
            lineLook = FStyles->Items(ls);
    }
    const bool keep = lineLook || !Enabled();
    const TColor keptBack = lineLook && !lineLook->UseMemoColor() ? lineLook->Color() : TextBackColor();
    const TColor keptInk = lineLook ? lineLook->Font()->Color() : FDisabledColor;
    // Selected text on a line style is shown inverted, in the line style's colours swapped.
    const bool inverted = lineLook && !FOptions.Contains(moDisableInvertedSel);
    const TColor selInk = inverted ? keptBack : FSelTextColor;
    const TColor selPaper = inverted ? keptInk : FSelBackColor;
    const bool highlighted = exists && !lineLook && IsHighlightedRow(Row);
    const TRect rowRect{left, Y, Right, Y + H};
    if (lineLook) {
        C.Brush()->SetColor(keptBack);
        C.FillRect(rowRect);
    } else if (FBackground->CanDraw() && !FBackground->Rendered()->Empty())
        C.CopyRect(rowRect, FBackground->Rendered()->Canvas(), rowRect);
    else {
        C.Brush()->SetColor(TextBackColor());
        C.FillRect(rowRect);
    }
    if (highlighted)
        PaintLineHighlight(C, {left, Y, Right, Y + H});
    const bool symbols = FOptions.Contains(moDrawSpecialSymbols);
    if (!exists) {
        // The end-of-text symbol on the row after the last line.
        if (symbols && line == FSource->GetLineCount() && start == 0) {
            C.SetFont(Font());
            C.Font()->SetColor(clGrayText);
            C.Brush()->SetStyle(bsClear);
            C.TextOut(left - FLeftColumn * FCharWidth, Y, FSpecialSymbols->EOFString());
            C.Brush()->SetStyle(bsSolid);
        }
        return;
    }
    int len = RowLength(Row);
    const bool lastRowOfLine = start + len >= FSource->DisplayLength(line);
    // Only the characters that fall inside the text area are drawn.
    const int first = FLeftColumn;
    const int visible = (Right - left) / FCharWidth + 2;
    EdString text = FSource->DisplayLine(line);
    std::string styles = PaintStyles(line);
    TSimpleParser *parser = LookParser();
    if (symbols) {
        const TSpecialSymbols &sp = *FSpecialSymbols;
        if (sp.TabChar() || sp.SpaceChar())
            text = FSource->GetLineWithSymbols(line, true, sp.TabChar(), sp.SpaceChar());
        if (lastRowOfLine && line < FSource->GetLineCount() - 1) {
            const EdString eol = Utf8ToEd(sp.EOLString());
            text.resize(static_cast<size_t>(FSource->DisplayLength(line)), U' ');
            text += eol;
            if (!styles.empty())
                styles.resize(text.size(), '\0');
            len += static_cast<int>(eol.size());
        }
    }
    if (OnCustomString) {
        AnsiString s8 = EdToUtf8(text), ColorS = styles;
        OnCustomString(this, s8, ColorS);
        const EdString changed = Utf8ToEd(s8);
        len += static_cast<int>(changed.size()) - static_cast<int>(text.size());
        text = changed;
        styles = ColorS;
    }
    if (OnGetColorStyle) {
        // The handler may give any character another style, also on an uncoloured line.
        const bool had = !styles.empty();
        styles.resize(text.size(), '\0');
        for (size_t i = 0; i < text.size(); ++i) {
            int st = had ? static_cast<unsigned char>(styles[i]) : 0;
            OnGetColorStyle(this, TPoint{static_cast<int>(i) + 1, line}, st);
            styles[i] = static_cast<char>(std::clamp(st, 0, 255));
        }
    }
    int selFrom = 0, selTo = 0;
    if (FSource->HasSelection() && (!FHideSelection || Focused())) {
        FSource->SelectionRangeOnLine(line, selFrom, selTo);
        // moSelectOnlyText: a stream selection shades the text, not the room after it.
        if (FOptions.Contains(moSelectOnlyText) && FSource->SelectionType() == stStreamSel) {
            const int end = FSource->DisplayLength(line);
            selTo = std::min(selTo, end);
            selFrom = std::min(selFrom, selTo);
        }
    }
    const TMemoRect found = FSource->FoundRect();
    const bool foundHere = !found.IsEmpty() && found.Top == line && found.Bottom == line;
    // Each character's look: -2 selected, -1 found text, else its style byte.
    auto look = [&](int ch) {
        if (ch >= selFrom && ch < selTo)
            return -2;
        if (foundHere && ch >= found.Left && ch < found.Right)
            return -1;
        return ch < static_cast<int>(styles.size())
                   ? static_cast<int>(static_cast<unsigned char>(styles[static_cast<size_t>(ch)]))
                   : 0;
    };
    // Selected cells beyond the text (a selection that continues onto the next line) are shaded too.
    const int lineLen = static_cast<int>(text.size());
    // Proportional rows place characters by their measured widths (symbols drawn in the cells of
    // the characters they stand for, the end-of-line mark in the memo font after them) and break
    // runs where the font changes, also inside the selection.
    TLineLayout lay;
    int baseline = FAscent;
    if (!mono) {
        LayoutLine(line, lay);
        for (int i = lay.Length(); i < lineLen; ++i)
            lay.X.push_back(lay.X.back() +
                            FontManTextWidth(*Font(), EdStringView(&text[size_t(i)], 1), 1, nullptr, nullptr));
        baseline = RowBaseline(Row);
    }
    const int lastCol = mono ? std::min(first + visible, std::max(len, selTo - start)) : len;
    auto styleByte = [&](int ch) {
        return ch < static_cast<int>(styles.size()) ? static_cast<unsigned char>(styles[size_t(ch)]) : 0;
    };
    // Client x of a character boundary on a proportional row.
    auto xOf = [&](int ch) {
        const int c = std::clamp(ch, 0, static_cast<int>(lay.X.size()) - 1);
        return left - FLeftColumn * FCharWidth + lay.X[size_t(c)] - lay.X[size_t(std::min(start, c))];
    };
    std::vector<int> dx;
    int col = mono ? first : 0;
    while (col < lastCol) {
        const int kind = look(col + start);
        // Runs break where the look or the font changes, also inside the selection.
        const int sb = styleByte(col + start);
        int end = col + 1;
        while (end < lastCol && end - col < 512 && look(end + start) == kind && styleByte(end + start) == sb)
            ++end;
        const int x = mono ? left + (col - first) * FCharWidth : xOf(col + start);
        const TRect cell{x, Y, mono ? left + (end - first) * FCharWidth : xOf(end + start), Y + H};
        if (!mono && (cell.Right < left || x > Right)) {
            col = end;
            continue;
        }
        // A parser that gives its own look (the attribute parser) takes the text style's place.
        const TFont *parserFont = kind >= 0 && !styles.empty() && parser ? parser->GetStyleFont(kind) : nullptr;
        const TEdTextStyle *style =
            kind >= 0 && !styles.empty() && kind < FStyles->Count() && !parserFont ? FStyles->Items(kind) : nullptr;
        TColor ink = Font()->Color(), paper = clNone;
        if (kind == -2) {
            ink = selInk;
            paper = selPaper;
        } else if (kind == -1) {
            ink = FMatchColor;
            paper = FMatchBackColor;
        } else if (parserFont) {
            ink = parserFont->Color();
            const TColor back = StyleBackColor(kind);
            if (back != TextBackColor())
                paper = back;
        } else if (style) {
            ink = style->Font()->Color();
            if (!style->UseMemoColor())
                paper = style->Color();
        }
        if (keep && kind >= 0) {
            // The kept look: its background; its ink, unless moColoredLineStyle lets the syntax
            // colours show on it.
            paper = lineLook ? keptBack : clNone;
            if (!FOptions.Contains(moColoredLineStyle))
                ink = keptInk;
        }
        TDrawStates drawState;
        if (kind == -2)
            drawState.Include(dsSelection);
        if (kind == -1)
            drawState.Include(dsMarkedText);
        if (paper != clNone && !(highlighted && kind >= 0 && style && style->UseMemoColor())) {
            C.Brush()->SetColor(paper);
            C.FillRect(cell);
        }
        const int textEnd = std::min(end, len);
        if (col < textEnd && col + start < lineLen) {
            const int from = col + start;
            const int to = std::min(textEnd + start, lineLen);
            EdString piece = text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
            // The run's own font: in the fixed grid its glyphs are forced into the cells and cut
            // at the row; proportional rows place them by their measured widths on the baseline.
            bool upper = false;
            const TFont *f = RunFont(sb, !styles.empty(), upper);
            if (upper)
                piece = EdUpperCase(piece);
            if (mono)
                dx.assign(piece.size(), FCharWidth);
            else {
                dx.resize(piece.size());
                for (size_t i = 0; i < piece.size(); ++i)
                    dx[i] = lay.X[size_t(from) + i + 1] - lay.X[size_t(from) + i];
            }
            C.SetFont(f);
            C.Font()->SetColor(ink);
            const AnsiString piece8 = EdToUtf8(piece);
            if (!DoCustomDraw(&C, cell, line, from, piece8, drawState + TDrawStates{dsText, dsBeforePaint})) {
                C.Brush()->SetStyle(bsClear);
                const int ty = mono ? Y : Y + baseline - FontManMetrics(*C.Font()).Ascent;
                C.ExtTextOut(x, ty, ETO_CLIPPED, &cell, piece8, dx.data());
                C.Brush()->SetStyle(bsSolid);
                DoCustomDraw(&C, cell, line, from, piece8, drawState + TDrawStates{dsText, dsAfterPaint});
            }
        } else if (OnCustomDraw) {
            // The room after the text (selected cells of a selection running on).
            DoCustomDraw(&C, cell, line, col + start, AnsiString(), drawState + TDrawStates{dsAfterText, dsAfterPaint});
        }
        col = end;
    }
    // Proportional: a selection that runs on past the row's text is shaded after it, to the
    // window's edge when it continues on the next row or line.
    if (!mono && selTo > start + len && (selFrom < start + len || lastRowOfLine)) {
        const int end = xOf(start + len);
        const TMemoPoint at{len, line};
        int from = end, to = Right;
        if (lastRowOfLine) {
            from = end + (selFrom > start + len ? SpaceWidth(selFrom - start - len, at) : 0);
            if (selTo != INT_MAX)
                to = std::min(Right, end + SpaceWidth(selTo - start - len, at));
        }
        if (to > from) {
            C.Brush()->SetColor(selPaper);
            C.FillRect({from, Y, to, Y + H});
        }
    }
    // A small triangle under each bookmarked character of the row.
    if (FOptions.Contains(moDrawLineBookmarks)) {
        const int to = lastRowOfLine ? INT_MAX : start + RowLength(Row);
        const int h = H;
        for (const TMemoBookmark &b : FSource->Bookmarks().BookmarksInRange(line, start, to)) {
            const int x = mono ? left + (b.Char - start - FLeftColumn) * FCharWidth : TextPosToPixel({b.Char, line}).x;
            C.Brush()->SetColor(FLineBookmarkColor);
            C.Pen()->SetColor(FLineBookmarkColor);
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetMode(pmCopy);
            C.Pen()->SetWidth(1);
            const TPoint corners[] = {{x - h / 4, Y + h - 1}, {x + h / 4, Y + h - 1}, {x, Y + h - h / 4 - 1}};
            C.Polygon(corners);
        }
    }
    // The separator under the line, or under every row with the wrapped variant.
    const TSeparatorOptions so = FLineSeparator->Options();
    if (so.Contains(moDrawLineSeparator) && (so.Contains(moWrappedLineSeparator) || lastRowOfLine)) {
        C.Pen()->Assign(FLineSeparator->Pen());
        C.MoveTo(left, Y + H - 1);
        C.LineTo(Right, Y + H - 1);
        C.Pen()->SetWidth(1);
    }
}

void TCustomEdMemo::Paint() {
    TCanvas &C = *Canvas();
    TRect clip = C.ClipRect();
    if (clip.IsEmpty())
        clip = ClientRect();
    C.SetFont(Font());
    PaintGutter(C, clip);
    PaintGutterGlyphs(C, clip);
    if (const int gw = EffectiveGutterWidth(); gw > 0)
        DoDrawGutter({0, clip.Top, gw, clip.Bottom}, dsAfterPaint);
    PaintFoldButtons(C, clip);
    const int left = TextLeft();
    if (FUseMonoFont) {
        const int firstRow = std::max(0, clip.Top / FLineHeight);
        const int lastRow = (clip.Bottom + FLineHeight - 1) / FLineHeight;
        for (int r = firstRow; r < lastRow; ++r)
            PaintRow(C, FTopRow + r, r * FLineHeight, std::max(clip.Right, left));
    } else
        ForEachRowIn(clip.Top, clip.Bottom, [&](int Row, int Y, int H) {
            PaintRow(C, Row, Y, std::max(clip.Right, left), H);
            return true;
        });
    if (FOptions.Contains(moDrawMargin)) {
        const int mx = FCharWidth * (FMarginPos - FLeftColumn) + left;
        if (mx >= std::max(clip.Left, left) && mx <= clip.Right) {
            C.Pen()->Assign(FMarginPen.get());
            C.MoveTo(mx, clip.Top);
            C.LineTo(mx, clip.Bottom);
            C.Pen()->SetWidth(1);
            C.Pen()->SetStyle(psSolid);
            C.Pen()->SetMode(pmCopy);
        }
    }
}
