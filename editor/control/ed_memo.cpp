// The editor control's life: its published properties, construction and teardown, the shared
// source it shows (and which of a source's controls follows its caret), and the setters of its look.
// Input, view, caret commands, completion, the edit messages and painting live in the memo_*.cpp files.
#include "editor/control/ed_memo.h"

#include "editor/control/font_manager.h"
#include "editor/model/code_templates.h"
#include "platform/core/properties.h"
#include "platform/graphics/colors.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <climits>
#include <map>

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
    p.Boolean("WantTabs", &T::WantTabs, &T::SetWantTabs).Default(false);
    p.Boolean("WantReturns", &T::WantReturns, &T::SetWantReturns).Default(true);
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
        if (st.Contains(msFoundRectChanged) && !FSource->FoundRect().IsEmpty())
            MakeRectVisible(FSource->FoundRect(), GetSearchOptions().Direction == sdForward);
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

// Text given before the window existed has not set the bars' ranges yet.
void TCustomEdMemo::CreateWnd() {
    TEdCustomControl::CreateWnd();
    UpdateScrollBars();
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


AnsiString TCustomEdMemo::Version() const { return EdSuiteVersion; }

void TCustomEdMemo::SetDisabledColor(TColor Value) {
    if (Value == FDisabledColor)
        return;
    FDisabledColor = Value;
    if (!Enabled())
        Invalidate();
}
