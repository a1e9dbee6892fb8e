// TCustomEdMemo: the windowed editor control. It owns no text: it shows and edits the lines of a
// memo source (its own internal one unless MemoSource names another) and keeps the view state
// (top row, first visible column, character metrics, wrapped rows), the look (font, colours,
// gutter, margin) and the mouse state. Text positions are (character, line) of the
// tab-expanded line, one code point per character. With UseMonoFont every character takes one cell
// of CharWidth pixels and every row LineHeight, so positions and pixels convert by arithmetic;
// without it each line is measured in the fonts of its styles (memo_layout.cpp) and rows have
// their own height and baseline.
#pragma once

#include "editor/control/background.h"
#include "editor/control/decorations.h"
#include "editor/control/ed_hint.h"
#include "editor/control/gutter_images.h"
#include "editor/control/memo_attributes.h"
#include "editor/control/popup_list.h"
#include "editor/control/text_styles.h"
#include "editor/control/word_wrap.h"
#include "editor/dialogs/print_dialogs.h"
#include "editor/foundation/key_bindings.h"
#include "editor/model/memo_source.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/std_common.h"

#include <map>
#include <memory>

class TStream;
class TMemoPrintForm;
class TMemoPrintProgress;
class TCustomForm;
struct TFontManMetrics;

enum TMemoOption {
    moDrawMargin,
    moDrawGutter,
    moThumbTracking,
    moDblClickLine,
    moColorSyntax,
    moLineNumbers,
    moOverwriteCaret,
    moLeftIndent,
    moDisableDrag,
    moSelectOnlyText,
    moLineNumbersOnGutter,
    moNotePadCursorStyle,
    moBreakWordAtMargin,
    moDrawSpecialSymbols,
    moDisableRightClickMove,
    moColoredLineStyle,
    moDisableInvertedSel,
    moHideInvisibleLines,
    moDrawLineBookmarks,
    moShowScrollHint,
    moUseReadOnlyColor,
    moExtendedSel,
    moCenterOnBookmark,
    moTripleClick,
    moLimitLineNumbers
};
using TMemoOptions = TSet<TMemoOption>;
extern const TEnumInfo MemoOptionInfo;

// Edit-control messages the control answers (beyond WM_CUT ... WM_UNDO and WM_GETTEXTLENGTH).
enum : UINT {
    EM_GETLINECOUNT = 0x00BA,
    EM_LINEINDEX = 0x00BB,
    EM_GETLINE = 0x00C4,
    EM_CANUNDO = 0x00C6,
    EM_UNDO = 0x00C7,
    EM_EMPTYUNDOBUFFER = 0x00CD,
};

enum TPopupType { ptHint, ptListBox };

// What a custom-draw call is about: before or after the control paints, text or the room after it,
// selected or found text.
enum TDrawState { dsBeforePaint, dsAfterPaint, dsText, dsAfterText, dsSelection, dsMarkedText };
using TDrawStates = TSet<TDrawState>;

// Header and footer texts of a printout.
enum TPrintType { ptHeader, ptFooter };

// cbRtf also exchanges styled text ("Rich Text Format") with the clipboard.
enum TClipboardType { cbNormal, cbRtf };

// How a double click selects a word: only the word itself.
enum TWordSelectionType { wsWordOnly };

// The mouse state machine.
enum TEditState { esIdle, esSelecting, esDragging, esWordSelected, esLineSelected };

// A position on screen: Column within the visual Row (rows count wrapped pieces and skip
// collapsed lines).
struct TScreenPos {
    int Column = 0;
    int Row = 0;
    bool operator==(const TScreenPos &) const = default;
};

class TCustomEdMemo : public TEdCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TCustomEdMemo(TComponent *AOwner);
    ~TCustomEdMemo() override;

    // ---- Source
    TCustomMemoSource *MemoSource() const { return FExternal; }
    void SetMemoSource(TCustomMemoSource *Value);
    // The source in use: the external one, else the internal one.
    TCustomMemoSource *Source() const { return FSource; }
    TExternalStrings *Lines() const { return FSource->Lines(); }

    // ---- Text transfer
    AnsiString GetText() const override;
    void SetText(const AnsiString &Value) override;
    bool ReadOnly() const { return FSource->ReadOnly(); }
    void SetReadOnly(bool Value) { FSource->SetReadOnly(Value); }
    TStringsOptions StringsOptions() const { return FSource->Options(); }
    void SetStringsOptions(TStringsOptions Value) { FSource->SetOptions(Value); }
    // With cbRtf and a selection the clipboard gets the selection's RTF besides its text.
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    // With cbRtf RTF on the clipboard is inserted with its styles, else the text.
    virtual void PasteFromClipboard();
    TClipboardType ClipboardType() const { return FClipboardType; }
    // Outside design time cbRtf brings the attribute parser into use.
    void SetClipboardType(TClipboardType Value);
    bool PlainText() const { return FClipboardType == cbNormal; }
    void SetPlainText(bool Value) { SetClipboardType(Value ? cbNormal : cbRtf); }
    static bool HasRtfOnClipboard();
    // Moves or copies the selection to the caret after a drag; False when the caret is inside it.
    bool DropSelection(bool Move);
    // Styled text as RTF: the whole text or the selection.
    void ExportToStream(TStream *Stream, bool SelectionOnly);
    // Inserts RTF (or plain lines) at the caret; RTF pieces in other fonts become attributes.
    void ImportFromStream(TStream *Stream);
    // The character index of a line's first character in GetText.
    int LineIndex(int Line) const;

    // ---- Look
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // The background of a read-only text with moUseReadOnlyColor.
    TColor ReadOnlyColor() const { return FReadOnlyColor; }
    void SetReadOnlyColor(TColor Value);
    // Color, or ReadOnlyColor for a read-only text with moUseReadOnlyColor.
    TColor TextBackColor() const;
    // Wrapped text has no block selections: the source's BlockOption is narrowed while WordWrap is
    // on and given back after, unless set in between.
    TBlockOption BlockOption() const { return FSource->BlockOption(); }
    void SetBlockOption(TBlockOption Value);
    TMemoOptions Options() const { return FOptions; }
    void SetOptions(TMemoOptions Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    int GutterWidth() const { return FGutterWidth; }
    void SetGutterWidth(int Value);
    int MarginPos() const { return FMarginPos; }
    void SetMarginPos(int Value);
    int LeftIndent() const { return FLeftIndent; }
    void SetLeftIndent(int Value);
    TColor GutterBackColor() const { return FGutterBackColor; }
    void SetGutterBackColor(TColor Value);
    TColor GutterLineColor() const { return FGutterLineColor; }
    void SetGutterLineColor(TColor Value);
    // The line numbers: text and column colours, alignment, and the room after them on the gutter.
    TColor LineNumColor() const { return FLineNumColor; }
    void SetLineNumColor(TColor Value);
    TColor LineNumBackColor() const { return FLineNumBackColor; }
    void SetLineNumBackColor(TColor Value);
    TAlignment LineNumAlign() const { return FLineNumAlign; }
    void SetLineNumAlign(TAlignment Value);
    int GutterLineIndent() const { return FGutterLineIndent; }
    void SetGutterLineIndent(int Value);
    // The marks under bookmarked characters with moDrawLineBookmarks.
    TColor LineBookmarkColor() const { return FLineBookmarkColor; }
    void SetLineBookmarkColor(TColor Value);
    // The selection is drawn only while the control has the focus.
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    // No caret is shown.
    bool HideCaret() const { return FHideCaret; }
    void SetHideCaret(bool Value);
    // The margin line; its width is held to at most 2 pixels.
    TPen *MarginPen() const { return FMarginPen.get(); }
    void SetMarginPen(const TPen *Value) { FMarginPen->Assign(Value); }
    // Fills the gutter (GutterBackColor is its inner edge line).
    TBrush *GutterBrush() const { return FGutterBrush.get(); }
    void SetGutterBrush(const TBrush *Value) { FGutterBrush->Assign(Value); }
    TColor SelBackColor() const { return FSelBackColor; }
    void SetSelBackColor(TColor Value);
    TColor SelTextColor() const { return FSelTextColor; }
    void SetSelTextColor(TColor Value);
    TColor MatchColor() const { return FMatchColor; }
    void SetMatchColor(TColor Value);
    TColor MatchBackColor() const { return FMatchBackColor; }
    void SetMatchBackColor(TColor Value);
    TTextStyles *TextStyles() const { return FStyles.get(); }
    // Whether lines are painted with their style bytes: moColorSyntax with a parser or URL marking.
    bool ColoringOn() const;
    // A picture or gradient behind the text.
    TControlBackground *MemoBackground() const { return FBackground.get(); }
    // A picture or gradient behind the gutter.
    TGutterBackground *GutterBackground() const { return FGutterBackground.get(); }
    TLineHighlight *LineHighlight() const { return FLineHighlight.get(); }
    void SetLineHighlight(const TLineHighlight *Value) { FLineHighlight->Assign(*Value); }
    TLineSeparator *LineSeparator() const { return FLineSeparator.get(); }
    void SetLineSeparator(const TLineSeparator *Value) { FLineSeparator->Assign(*Value); }
    TSpecialSymbols *SpecialSymbols() const { return FSpecialSymbols.get(); }
    void SetSpecialSymbols(const TSpecialSymbols *Value) { FSpecialSymbols->Assign(*Value); }
    void SetTextStyles(const TTextStyles *Value);

    // ---- Global options: with UseGlobalOptions the control copies the process-wide look
    // (GetMemoEnvOptions) and follows its changes.
    bool UseGlobalOptions() const { return FUseGlobalOptions; }
    virtual void SetUseGlobalOptions(bool Value);
    virtual void ApplyGlobalOptions();
    // Every live control with UseGlobalOptions applies the options again.
    static void GlobalOptionsChanged();
    // The focused control's caret row while the line highlight is visible.
    bool IsHighlightedRow(int Row) const;
    void FontChanged();
    // The attributes of the selection (or of the text typed next); setting one applies it.
    TMemoAttributes *SelAttributes() const { return FSelAttributes.get(); }
    // Installs an attribute parser when there is no parser, else refills the selection
    // attributes from the character after the selection's start (or at the caret).
    void UpdateSelAttributes();
    // The attribute parser's default entry follows the memo font and Color.
    void SyncAttributeParser();
    // While set, style looks come from TextStyles even with a parser attached.
    bool UseTextStyle = false;
    // The look of a style byte: the parser's, else the text style's, else the memo's.
    const TFont *StyleFont(int Index) const;
    TColor StyleBackColor(int Index) const;
    // Fired by each style lookup: with the memo font from StyleFont, with no font and the chosen
    // background (which the handler may change) from StyleBackColor.
    std::function<void(TObject *Sender, int Style, const TFont *Font, TColor &Color)> OnGetStyleAttributes;
    virtual void DoGetStyleAttributes(int Index, const TFont *AFont, TColor &AColor) const;

    // ---- Gutter glyphs and fold buttons
    TEdGutterImages *GutterImgs() const { return FGutterImgs.get(); }
    void SetGutterImgs(const TEdGutterImages *Value);
    TGutterImgsAlign GutterImgsAlign() const { return FGutterImgsAlign; }
    void SetGutterImgsAlign(TGutterImgsAlign Value);
    // The glyph shown for bookmark N (1..10; 10 is the digit 0 bookmark), -1 for none.
    int BookmarkGlyph(int N) const { return FBookmarkGlyphs[N % 10] - 1; }
    // The marker glyph of the line under gutter pixel X, -1 for none.
    int GutterImageAt(int Line, int X) const;
    // The strip of fold buttons left of the text while collapsing is active.
    int OutlineWidth() const { return CollapsingActive() ? FLineHeight : 0; }
    // The line whose fold button is under the pixel, -1 for none.
    int FoldButtonAt(int X, int Y) const;
    std::function<void(TObject *Sender, int LinePos, int ImageIndex, TShiftState Shift)> OnClickGutter;
    std::function<void(TObject *Sender, int LinePos, bool ACollapsed, bool &Handled)> OnCollapseStateChanging;
    std::function<void(TObject *Sender, int LinePos, bool ACollapsed)> OnCollapseStateChanged;

    // ---- Metrics and view geometry
    int CharWidth() const { return FCharWidth; }
    int LineHeight() const { return FLineHeight; }
    int EffectiveGutterWidth() const;
    int LineNumbersWidth() const;
    // Digits of the line numbers: of the line count with moLimitLineNumbers, else also of the
    // rows the window shows below the text.
    int LineNumberDigits() const;
    int TextLeft() const;
    int TopRow() const { return FTopRow; }
    void SetTopRow(int Value);
    int LeftColumn() const { return FLeftColumn; }
    void SetLeftColumn(int Value);
    int RowsInHeight(int Height) const;
    int LastVisibleRow() const { return RowsInHeight(ClientHeight()); }
    int VisibleColumns() const;
    // Characters per wrapped row (a row holds at most one more: the delimiter it breaks after).
    int WordWrapCount() const { return FWrapCount; }
    bool CollapsingActive() const { return FOptions.Contains(moHideInvisibleLines) && !FWordWrap; }

    // ---- Proportional layout: with UseMonoFont off each line is measured in its styles' fonts
    // (the width of every character from the shared width cache) and keeps its height, width and
    // baseline with the line in the source; wrapped rows keep theirs in the wrap list.
    bool UseMonoFont() const { return FUseMonoFont; }
    void SetUseMonoFont(bool Value);
    // The measured height, baseline offset and pixel width of a line (LineHeight, 0 and length x
    // CharWidth on the grid or for a line that is not there).
    int LineHeightOf(int Line) const;
    int LineBaselineOf(int Line) const;
    int LineWidthPx(int Line) const;
    // Height and baseline offset of a visual row; rows below the text are LineHeight high.
    int RowHeight(int Row) const;
    int RowBaseline(int Row) const;
    void RowMetrics(int Row, int &Height, int &Baseline) const;
    // N spaces in the font at the position (at least 1 pixel for N > 0).
    int SpaceWidth(int N, TMemoPoint P) const;
    // Top of a row relative to the top row (negative above it).
    int RowTopY(int Row) const;
    // The row under a pixel height relative to the top row; RowTop receives that row's top.
    int RowAtPixelY(int Y, int &RowTop) const;
    // The font a style byte is drawn and measured in when the layout is proportional.
    const TFont *RunFont(int Style, bool HasStyles, bool &UpperCase) const;

    // ---- Printing settings: stored with the control; this program prints nothing itself.
    TFont *PrinterFont() const { return FPrinterFont.get(); }
    void SetPrinterFont(const TFont *Value) { FPrinterFont->Assign(Value); }
    bool UsePrinterFont() const { return FUsePrinterFont; }
    void SetUsePrinterFont(bool Value) { FUsePrinterFont = Value; }
    int PrintIndent() const { return FPrintIndent; }
    void SetPrintIndent(int Value) { FPrintIndent = Value; }
    TEdPrintOptions PrintOptions() const { return FPrintOptions; }
    void SetPrintOptions(TEdPrintOptions Value) { FPrintOptions = Value; }
    // Kept for a printing application: may change a header or footer text.
    std::function<void(TObject *Sender, AnsiString &S, TPrintType AType)> OnBeforePrint;
    // The suite's version text.
    AnsiString Version() const;
    TMemoCodeTemplates *CodeTemplates() const { return FSource->CodeTemplates(); }
    void SetCodeTemplates(const TMemoCodeTemplates *Value) { FSource->SetCodeTemplates(Value); }
    TWordSelectionType WordSelectionType() const { return FWordSelectionType; }
    void SetWordSelectionType(TWordSelectionType Value) { FWordSelectionType = Value; }

    // ---- Rows and positions
    int RowCount() const;
    TScreenPos TextToScreenPos(TMemoPoint P) const;
    TMemoPoint ScreenToTextPos(TScreenPos S) const;
    // The line shown on a row and the character its row starts at.
    int RowToLine(int Row, int &RowStart) const;
    // Characters on the row (a wrapped row counts its trailing delimiter).
    int RowLength(int Row) const;
    TPoint TextPosToPixel(TMemoPoint P) const;
    // Whether a character is painted as selected (not while the selection hides without the
    // focus) or as found text (left and top inclusive, right and bottom exclusive).
    bool IsCharSelected(int Char, int Line) const;
    bool IsCharInFoundRect(int Char, int Line) const;
    TPoint CaretPixel() const { return TextPosToPixel(FSource->CaretPoint()); }
    // Right-half rule: a pixel in the right half of a cell counts for the next character; with
    // Clamp a row is limited to the last row of the text.
    TMemoPoint PosAtPixel(int X, int Y, bool Clamp = true) const;
    const TWordWrapList &WrapList() const { return FWrap; }
    // The size of the last row of each wrapped line (proportional layout only).
    const TWordWrapList &LineInfoList() const { return FLineInfo; }
    void RewrapLines(int First, int Last);

    // ---- Scroll bars (the window's standard bars)
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    // A bar whose range is not needed is hidden rather than disabled.
    bool HideScrollBars() const { return FHideScrollBars; }
    void SetHideScrollBars(bool Value);
    // The horizontal range in columns (40..9999) unless HideScrollBars sizes it to the longest line.
    int HorzMaxPos() const { return FHorzMaxPos; }
    void SetHorzMaxPos(int Value);
    // With HideScrollBars, wrapped rows wider than the window (moBreakWordAtMargin) are scrolled by
    // a bar that counts pixels: its range is the rows' width, its page the client width.
    bool HorzBarInPixels() const;
    // The last row the view can scroll to (one more for a drawn end-of-text mark).
    int ScrollRowCount() const;
    void UpdateScrollRanges();
    void UpdateScrollPositions();
    void UpdateScrollBars() {
        UpdateScrollRanges();
        UpdateScrollPositions();
    }

    // ---- Caret and view commands
    void MakePosVisible(TMemoPoint P);
    void MakeCaretVisible() { MakePosVisible(FSource->CaretPoint()); }
    // Brings a found text into view from the corner the search came from, and moves the shared
    // find window off it when that window works on this text.
    void MakeRectVisible(const TMemoRect &R, bool TopLeftFirst);
    void PlaceCaret();
    void CaretToWindowTop();
    void CaretToWindowBottom();
    void CaretToFirstVisibleColumn();
    void CaretToLineEnd();
    // With HideCaret it scrolls back to the first column as well.
    void CaretToLineStart();
    void SelectToLineEnd();
    void SelectToLineStart();
    void SelectToWindowTop();
    void SelectToWindowBottom();
    void CaretUp();
    void CaretDown();
    void CaretLeft();
    void CaretRight();
    void SelectUp();
    void SelectDown();
    void SelectLeft();
    void CaretPageUp();
    void CaretPageDown();
    void SelectPageUp();
    void SelectPageDown();
    void ScrollLineUp() { ScrollRows(-1); }
    void ScrollLineDown() { ScrollRows(1); }
    // Scroll by rows or columns (limited to the text) and tell OnMemoScroll by how much.
    void ScrollRows(int Delta);
    void ScrollColumns(int Delta);
    std::function<void(TObject *Sender, TScrollStyle ScrollStyle, int Delta)> OnMemoScroll;
    // While the vertical thumb moves with moShowScrollHint: may change the hint or switch it off.
    std::function<void(TObject *Sender, int TopLine, bool EndScroll, bool &ShowScrollHint, AnsiString &ScrollHint)>
        OnVerticalScroll;
    // The "Line n" hint shown beside the vertical bar; null until first shown.
    TEdHintWindow *ScrollHint() const { return FScrollHint.get(); }
    void BlockSelectPageUp();
    void BlockSelectPageDown();
    void BlockSelectToWindowTop();
    void BlockSelectToWindowBottom();
    // Scrolls so that the caret's row is in the middle of the window.
    void CenterCaretLine();
    // Centres the caret's row unless it is already in view.
    void ShowCaretCentered();
    bool IsRowOfPosVisible(TMemoPoint P) const;
    // The control that follows the caret of its source: the one focused last, else the first bound.
    bool IsActiveMemo() const;
    void EscapeKey();
    void GoToLine(int Line);
    // Asks for a 1-based line number and goes there; OnGoToLineQuery answers instead of the
    // dialog when assigned (False: cancelled).
    void GoToLineDialog();
    std::function<bool(int &Line)> OnGoToLineQuery;
    // The control's forms (owned by the application), each shown to OnCreateDialog when made.
    virtual TMemoPrintForm *CreatePrintForm();
    virtual TMemoPrintProgress *CreatePrintProgress();
    std::function<void(TObject *Sender, TCustomForm *Dialog)> OnCreateDialog;
    // Flip the process-wide search options.
    void ToggleCaseSensitive();
    void ToggleRegularExpr();

    // ---- Code templates
    AnsiString TemplatesType() const { return FSource->TemplatesType(); }
    void SetTemplatesType(const AnsiString &Value) { FSource->SetTemplatesType(Value); }
    // Completion (Ctrl+J): the word before the caret names the templates; one exact match is
    // inserted at once, else a popup list offers the matches.
    void ExpandTemplate();
    // Selects the word that ends at the caret, leaving the caret where it is.
    void SelectWordAtCaret();
    void InsertTemplate(int Index);
    TEdPopupListBox *PopupList() const { return FPopup.get(); }
    void CloseCompletionList();
    const TStringList &CompletionList() const { return FCompletion; }
    // Called with the template's lines before they are placed; may change them.
    std::function<void(TObject *Sender, TStrings *Lines)> OnTemplateInsert;
    TFont *TemplateFont() const { return FTemplateFont.get(); }

    // ---- URLs in the text (style 12)
    bool GetUrlAt(TMemoPoint P, AnsiString &Url, bool TestOnly);
    bool IsUrlAt(int X, int Y);
    // OnJumpToUrl may handle the address; else it opens through the desktop (http, https, ftp and
    // mailto only; "www." gets "http://").
    virtual void JumpToUrl(const AnsiString &Url);
    std::function<void(TObject *Sender, const AnsiString &Url, bool &Handled)> OnJumpToUrl;
    // Fired for every piece of an RTF export with the writer as Sender; may change the piece.
    std::function<void(TObject *Sender, AnsiString &S)> OnExportString;
    // Fired once per change of the text model with what changed.
    std::function<void(TObject *Sender, TMemoState State)> OnStateChange;
    TNotifyEvent OnSelectionChange;

    // ---- Hint popup while typing: HintPause ms after a typed character OnHintPopup may offer a
    // hint (its first line) or a list to complete the word being typed.
    std::function<void(TObject *Sender, TStrings *Items, bool &AllowPopup, TPopupType &PopupType)> OnHintPopup;
    std::function<void(TObject *Sender, AnsiString &Text)> OnHintInsert;
    // Finds the list item for what was typed since the list opened; unhandled, the first item that
    // starts with it (in any letter case) is taken.
    std::function<void(TObject *Sender, TStrings *Strings, const AnsiString &S, int &Index, bool &Handled)>
        OnFindStringInPopup;
    virtual bool DoFindStringInPopup(TStrings *Items, const AnsiString &S, int &Index);
    int HintPause = 500;
    bool ShowHintPopupAt(bool AutoHide);
    void ShowCompletionList(const TStrings &Items);
    // Replaces what was typed since the hint started with Text.
    void InsertString(const AnsiString &Text);
    void HideHint();
    TEdHint *PopupHint() const { return FPopupHint.get(); }
    TMemoPoint HintPos() const { return FHintPos; }

    // ---- Context menu: Undo, Cut, Copy, Paste, Delete, Select All, when no PopupMenu is set
    bool UseDefaultMenu() const { return FUseDefaultMenu; }
    void SetUseDefaultMenu(bool Value) { FUseDefaultMenu = Value; }
    TComponent *GetDefaultMenu();
    // Enables the items for the current state and makes the menu the PopupMenu; False when the
    // default menu is not used.
    bool PrepareDefaultMenu();
    bool CanPaste() const;
    void MenuUndo() { FSource->Undo(); }
    void MenuCut() { CutToClipboard(); }
    void MenuCopy() { CopyToClipboard(); }
    void MenuPaste() { PasteFromClipboard(); }
    void MenuDelete() { FSource->DeleteSelection(); }
    void MenuSelectAll() { FSource->SelectAll(); }

    // ---- Painting events
    // Around the gutter's painting; OwnerDraw set before painting keeps the control from filling it
    // (numbers and glyphs are still drawn).
    std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &Rect, TDrawState DrawState, bool &OwnerDraw)>
        OnDrawGutter;
    virtual bool DoDrawGutter(const TRect &Rect, TDrawState DrawState);
    // Each line number's text; called with an empty text when the column is sized, MaxLen being
    // the digits it makes room for.
    std::function<void(TObject *Sender, AnsiString &S, int &MaxLen)> OnGetLineNumber;
    // The style of each painted character (APoint: its 1-based position in the painted text, and
    // the line); the handler may give another.
    std::function<void(TObject *Sender, TPoint APoint, int &AStyle)> OnGetColorStyle;
    // Each painted row's text and style bytes, which the handler may change.
    std::function<void(TObject *Sender, AnsiString &S, AnsiString &ColorS)> OnCustomString;
    // Around each run of text and each piece after it; Handled before painting draws nothing more.
    std::function<void(TObject *Sender, TCanvas *Canvas, const TRect &Rect, int LinePos, int CharPos,
                       const AnsiString &S, TDrawStates DrawState, bool &Handled)>
        OnCustomDraw;
    virtual bool DoCustomDraw(TCanvas *Canvas, const TRect &Rect, int LinePos, int CharPos, const AnsiString &S,
                              TDrawStates DrawState);
    // Text colour while disabled.
    TColor DisabledColor() const { return FDisabledColor; }
    void SetDisabledColor(TColor Value);

    // ---- Input
    TEditState EditState() const { return FEditState; }
    TNotifyEvent OnChange;

  protected:
    void Paint() override;
    void DefaultKeyMapping() override;
    bool HandleTypedChar(char32_t Ch) override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void DoEnter() override;
    void DoExit() override;
    void Resize() override;
    void WndProc(TMessage &Message) override;
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    // The selection's columns on a line as painted: none while it hides without the focus.
    void ShownSelectionOnLine(int Line, int &From, int &To) const;
    // The view (top row, first column, caret) kept per source while another one is shown.
    struct TStoredPosition {
        int TopRow = 0, LeftColumn = 0;
        TMemoPoint Caret;
    };
    void SavePosition();
    void RestorePosition();
    std::map<const TComponent *, TStoredPosition> FPositions; // by source
    // The edit-control messages other programs send; True when handled.
    bool HandleEditMessage(TMessage &Message);
    void SourceChanged(TObject *Sender, int First, int Last);
    void BindSource(TCustomMemoSource *Value);
    // Takes the source's caret hooks; LeaveSource gives them up when this control held them.
    void BecomeActiveMemo();
    void LeaveSource();
    void CaretMoveFilter(TObject *Sender, int &LineDelta, int &CharDelta);
    // Runs a movement and extends (or starts) a stream selection from the caret's old place.
    void ExtendStream(void (TCustomMemoSource::*Movement)());
    void ExtendStreamBy(void (TCustomEdMemo::*Movement)()) { ExtendBy(stStreamSel, Movement); }
    void ExtendBy(TSelectionType Type, void (TCustomEdMemo::*Movement)());
    void SelectFromAnchor(TMemoPoint Anchor, TMemoPoint To);
    void PageMove(int Direction, bool ClearSelection = true);
    void CaretToRowStart();
    // CharLeft, or with moNotePadCursorStyle from a line's start to the end of the line above.
    void CaretLeftWrap();
    void PageUpKeepingBlock();
    void PageDownKeepingBlock();
    void UpdateWrapCount();
    // The largest LeftColumn: wrapped rows scroll only as far as their width needs.
    int MaxLeftColumn() const;
    void RowPixelRange(int Row, int &Y0, int &Y1) const;
    void ScrollMessage(int Bar, int Code);
    void DoVerticalScroll(int Code);
    std::unique_ptr<TEdHintWindow> FScrollHint;
    // Creates and shows the caret of the focused control, unless HideCaret.
    void MakeCaret();
    TScrollStyle FScrollBars = ssNone;
    bool FHideScrollBars = false;
    int FHorzMaxPos = 512;
    bool FInScrollUpdate = false;
    // Calls Fn(row, top, height) for each row that meets the pixel band Top..Bottom, top to bottom,
    // until it answers false.
    void ForEachRowIn(int Top, int Bottom, const std::function<bool(int Row, int Y, int H)> &Fn) const;
    // One line in proportional layout: its display text, the style bytes it is drawn with, and
    // the pixel start of every character (X[i]; X[length] is the width).
    struct TLineLayout {
        EdString Text;
        std::string Styles;
        std::vector<int> X;
        std::vector<short> Ascent, Descent; // per character, of its font
        int Height = 0, Baseline = 0;
        int Width() const { return X.back(); }
        int Length() const { return static_cast<int>(Text.size()); }
        // Size of the characters From..To-1 (the line's own size when empty).
        void PieceSize(int From, int To, int &H, int &A) const;
    };
    void LayoutLine(int Line, TLineLayout &L, const std::string *RawStyle = nullptr) const;
    // The style bytes a line is painted with: none while colouring is off; URL marking alone keeps
    // only the URL bytes.
    std::string PaintStyles(int Line, const std::string *RawStyle = nullptr) const;
    // The parser whose fonts and colours style bytes take, null when text styles give them.
    TSimpleParser *LookParser() const;
    void MeasureLine(TObject *Sender, int Line, TStringItem *Item);
    void InstallMeasureHook();
    // Text-area x (0 at TextLeft with LeftColumn 0) of a position on a row starting at RowStart.
    int TextXOfPos(TMemoPoint P, int RowStart) const;
    // The position under text-area x on a row (proportional layout); Beyond: x lies at or past
    // the wrap width, so a half character does not count up.
    TMemoPoint PosAtRowX(int Row, int X, bool Beyond) const;
    int WrapWidth() const;
    // Fonts or styles changed: measures are dropped, rows re-wrapped, the view repainted.
    void LayoutChanged();
    // On the grid: cells as wide and rows as high as the widest and tallest of the memo's and the
    // styles' fonts; true when that changed them.
    bool GridFromStyles();
    // The memo font's metrics; answers the width of "W".
    int MemoFontMetrics(TFontManMetrics &M) const;
    void ComputeCaretSize(TSize &Size, int &Ascent) const;
    // The pixel column a vertical move of proportional text keeps, taken at its first step.
    int KeptCaretX();
    void PaintRow(TCanvas &C, int Row, int Y, int Right, int H = 0);
    void PaintLineHighlight(TCanvas &C, const TRect &R);
    void PaintGutter(TCanvas &C, const TRect &Clip);
    void PaintGutterGlyphs(TCanvas &C, const TRect &Clip);
    void PaintFoldButtons(TCanvas &C, const TRect &Clip);
    void GutterImagesChanged();
    bool GutterMouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    std::unique_ptr<TEdGutterImages> FGutterImgs;
    TGutterImgsAlign FGutterImgsAlign = iaLeft;
    int FBookmarkGlyphs[10] = {};
    bool FMouseOnGutter = false;
    int FMouseOnButton = -1; // the line whose fold button the press went down on
    void InvalidateRows(int FirstLine, int LastLine);
    int VisibleToRow(int Line) const;

    std::unique_ptr<TMemoSource> FInternal;
    TCustomMemoSource *FExternal = nullptr;
    TCustomMemoSource *FSource = nullptr;
    TMemoOptions FOptions;
    TBorderStyle FBorderStyle = bsSingleBorder;
    TColor FReadOnlyColor = clWindow;
    TColor FDisabledColor = clGrayText;
    TBlockOption FSavedBlockOption = bkBoth;
    bool FBlockOptionChanged = false;
    bool FWordWrap = false;
    int FGutterWidth = 32;
    int FMarginPos = 80;
    int FLeftIndent = 0;
    TColor FGutterBackColor = clWindow;
    TColor FGutterLineColor = clGray;
    std::unique_ptr<TPen> FMarginPen = std::make_unique<TPen>();
    std::unique_ptr<TBrush> FGutterBrush = std::make_unique<TBrush>();
    void MarginPenChanged();
    TColor FLineNumColor = clWindowText;
    TColor FLineNumBackColor = clWindow;
    TAlignment FLineNumAlign = taRightJustify;
    int FGutterLineIndent = 0;
    bool FHideSelection = false;
    TColor FLineBookmarkColor = clRed;
    bool FHideCaret = false;
    TColor FSelBackColor = clHighlight;
    TColor FSelTextColor = clHighlightText;
    std::unique_ptr<TControlBackground> FBackground;
    std::unique_ptr<TGutterBackground> FGutterBackground;
    std::unique_ptr<TLineHighlight> FLineHighlight;
    std::unique_ptr<TLineSeparator> FLineSeparator;
    std::unique_ptr<TSpecialSymbols> FSpecialSymbols;
    TColor FMatchColor = clLime;
    TColor FMatchBackColor = clBlack;
    std::unique_ptr<TTextStyles> FStyles;
    int FCharWidth = 8;
    int FLineHeight = 16;
    int FAscent = 12;
    int FTopRow = 0;
    int FLeftColumn = 0;
    int FWrapCount = 1;
    int FKnownLines = 0;
    TWordWrapList FWrap;
    TWordWrapList FLineInfo;
    int FWrapRoom = 0; // the pixel width proportional rows were last wrapped to
    bool FUseMonoFont = true;
    TSize FCaretSize; // of the caret made last
    int FCaretAscent = 0;
    std::unique_ptr<TFont> FPrinterFont = std::make_unique<TFont>();
    bool FUsePrinterFont = false;
    int FPrintIndent = 0;
    TEdPrintOptions FPrintOptions{poShowProgress};
    TWordSelectionType FWordSelectionType = wsWordOnly;
    // Mouse
    TEditState FEditState = esIdle;
    TMemoPoint FAnchor;
    // Word extension of a mouse selection: the last mouse position, whether the mouse last moved
    // forward, whether the caret was taken to a word's end, and whether the anchor was widened.
    TMemoPoint FLastMouseChar;
    bool FSelForward = true, FNeedUpdateSel = false, FSelUpdated = false;
    bool FMouseIsHot = false;
    TPoint FLastMouse;           // client point of the last move while selecting
    bool FAutoScrolling = false; // timer 1 runs
    std::int64_t FDblClickTime = 0;
    TPoint FDblClickPoint;
    void AutoScrollStep();
    void StopMouseSelection();
    // Moves the caret to the pixel and keeps the selection.
    void PlaceCaretAtMouse(int X, int Y);
    // The mouse selection from the anchor to P: a block with Alt held, else a stream (whole words
    // with moExtendedSel).
    void ExtendToMouse(TMemoPoint P, bool Block);
    void StartWordExtension(TMemoPoint P);
    // The word around P on its line (Start = End when P is not in a word).
    void WordAround(TMemoPoint P, int &Start, int &End) const;
    TCursor FOldCursor = crIBeam;
    // The pixel column a vertical caret move keeps.
    int FKeepCaretX = -1;
    bool FInVerticalMove = false;
    int FWheelAccum = 0;
    bool FCaretCreated = false;
    std::unique_ptr<TEdPopupListBox> FPopup;
    bool FPopupIsHint = false; // the open list completes a hint, not a template
    TStringList FHintList;
    TMemoPoint FHintPos;
    std::unique_ptr<TEdHint> FPopupHint;
    bool HintListKey(unsigned short &Key, TShiftState Shift);
    void HintListChar(char32_t Ch);
    bool FUseDefaultMenu = true;
    TComponent *FDefaultMenu = nullptr; // owned as a component of the control
    TStringList FCompletion;
    std::unique_ptr<TFont> FTemplateFont = std::make_unique<TFont>();
    std::unique_ptr<TMemoAttributes> FSelAttributes;
    // The live controls that global option changes reach.
    static std::vector<TCustomEdMemo *> &GlobalOptionsList();
    TClipboardType FClipboardType = cbNormal;
    bool FUseGlobalOptions = false;
    TAttributeParser *AttributeParser() const;
    // The key just pressed ran a binding: the character it would type is dropped.
    bool FSuppressChar = false;
};

extern const char *const EdSuiteVersion;

class TEdMemo : public TCustomEdMemo {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TCustomEdMemo::TCustomEdMemo;
};

// Key maps of the control; each appends its bindings to the control's key list.
void DefaultKeyMap(TEdCustomControl *Control);
void ClassicKeyMap(TEdCustomControl *Control);
void BriefKeyMap(TEdCustomControl *Control);
void EpsilonKeyMap(TEdCustomControl *Control);
void VisualStudioKeyMap(TEdCustomControl *Control);
// Registers the maps above under their names for TCustomEdMemo (once per process).
void RegisterMemoKeyMaps();
