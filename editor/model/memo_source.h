// TCustomMemoSource: the document behind one or more editor controls. It owns the lines, the
// caret, the selection, the undo history, bookmarks, hidden lines, highlighting state, search
// state and options, and it tells its views what changed.
//
// Every change goes through one update protocol: an operation opens an update level with a kind
// code, changes fields and closes the level; when the outermost level closes, the source compares
// the state before and after, builds a TMemoState set and notifies every subscribed view once with
// the range of changed lines. Four primitives (InsertText, DeleteChars, BreakLine,
// JoinWithNextLine) change text; every other edit, undo included, is built from them, so they
// alone keep styles, bookmarks, hidden lines, tracked positions and the undo list consistent.
//
// Positions are (character, line), both 0-based; the character is a display column of the
// tab-expanded line and one code point is one character.
#pragma once

#include "editor/foundation/notifiers.h"
#include "editor/foundation/options.h"
#include "editor/foundation/sorted_lists.h"
#include "editor/foundation/text_search.h"
#include "editor/model/line_store.h"
#include "editor/model/memo_lists.h"
#include "platform/core/collection.h"
#include "platform/core/set.h"
#include "platform/core/string_list.h"

#include <climits>
#include <functional>
#include <memory>
#include <vector>

class TCustomMemoSource;
class TCustomForm;
class TSimpleParser;
class TMemoCodeTemplates;

enum TSelectionType { stNotSelected, stStreamSel, stBlockSel };
enum TBlockOption { bkStreamSel, bkBlockSel, bkNone, bkBoth };
enum TOutFormatType { ofWindows, ofMac, ofUnix };

enum TStringsOption {
    soBackUnindents,
    soGroupUndo,
    soBeyondFileEnd,
    soForceCutCopy,
    soAutoIndent,
    soSmartTab,
    soFindTextAtCursor,
    soCreateBackups,
    soPersistentBlocks,
    soOverwriteBlocks,
    soLimitEOL,
    soUseTabCharacter,
    soCursorOnTabs,
    soOptimalFill,
    soSelectFoundText,
    soExcludeReadOnlyLines,
    soCursorAlwaysOnTabs,
    soUsePrevIndent,
    soRetainColumn
};
using TStringsOptions = TSet<TStringsOption>;
extern const TStringsOptions DefaultStringsOptions;
// Names of the options, selection modes and line-break formats in forms and settings.
class TEnumInfo;
extern const TEnumInfo StringsOptionInfo, BlockOptionInfo, OutFormatInfo;

enum TMemoStateItem {
    msPositionChanged,
    msUndo,
    msBlockChanged,
    msInsState,
    msCountChanged,
    msModifiedChanged,
    msObjNameChanged,
    msParserChanged,
    msEdited,
    msFoundRectChanged,
    msReadOnlyChanged
};
using TMemoState = TSet<TMemoStateItem>;

struct TMemoRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool IsEmpty() const { return Right <= Left && Bottom <= Top; }
    bool operator==(const TMemoRect &) const = default;
};

struct TMemoPoint {
    int Char = 0;
    int Line = 0;
    bool operator==(const TMemoPoint &) const = default;
};

enum TPositionTrack { ptNone, ptCorner, ptCopy };

struct TEdPosition {
    int CharPos = 0;
    int LinePos = 0;
    TPositionTrack Track = ptNone;
    bool SameAs(const TEdPosition &O) const { return CharPos == O.CharPos && LinePos == O.LinePos; }
    void SetPos(int C, int L) {
        CharPos = C;
        LinePos = L;
    }
};

enum TUndoOperation : std::uint8_t { uoCaretMove, uoInsert, uoLineBreak, uoJoin, uoDelete, uoStyleChange };

// One elementary change; a value type, owned by the undo list.
struct TUndoRecord {
    TUndoOperation Operation = uoCaretMove;
    std::int32_t First = 0;  // caret move: line delta; insert: count; style change: line
    std::int32_t Second = 0; // caret move: character delta; style change: first character (1-based)
    EdString Text;           // delete: the deleted stored text
    std::string Style;       // delete: its style bytes; style change: the bytes replaced
    bool FirstOfGroup = false;
    std::uint8_t Kind = 0;
    bool InBlock = false;
    TLineBreak Break = lbFollow; // join: the first line's own break, which undo gives back
    bool ChangesText() const { return Operation != uoCaretMove && Operation != uoStyleChange; }
};
using TUndoList = TRecordList<TUndoRecord>;

// The Lines view: the text as UTF-8 lines. Changes through it run in an update of the source and
// wipe the undo history.
class TExternalStrings : public TStrings {
  public:
    explicit TExternalStrings(TCustomMemoSource *Source) : FSource(Source) {}
    int GetCount() const override;
    AnsiString Get(int Index) const override;
    void Put(int Index, const AnsiString &S) override;
    TObject *GetObject(int Index) const override;
    void PutObject(int Index, TObject *AObject) override;
    void Clear() override;
    void Delete(int Index) override;
    void Insert(int Index, const AnsiString &S) override;
    void Exchange(int, int) override {}
    AnsiString Text() const override;
    void SetText(const AnsiString &Value) override;
    void LoadFromStream(TStream *Stream) override;
    void SaveToStream(TStream *Stream) const override;
    void LoadFromFile(const AnsiString &FileName) override;
    void SaveToFile(const AnsiString &FileName) const override;
    void Assign(const TPersistent *Source) override;
    // The bytes SaveToStream writes.
    std::string FileBytes() const;

  protected:
    void SetUpdateState(bool Updating) override;

  private:
    enum TLoadMode { lmText, lmFile };
    // A file's bytes may be handed over in Owned (Text then views them) instead of copied.
    void LoadText(std::string_view Text, TLoadMode Mode, std::string *Owned = nullptr);
    TCustomMemoSource *FSource;
};

// The bytes from the stream's position to its end: in place for a memory or string stream (a
// large load holds no second copy), else read into Owned.
std::string_view StreamBytes(TStream *Stream, std::string &Owned);

// What the last file load found, for the caller to tell the user.
struct TTextFileInfo {
    bool Bom = false;
    std::int64_t InvalidBytes = 0;  // not UTF-8: kept as they are and saved unchanged
    std::int64_t FirstInvalid = -1; // file offset of the first one
    std::int64_t Nuls = 0;
    bool MixedBreaks = false;
};

// The selected text as lines.
class TSelectionStrings : public TStrings, public TSearchLines {
  public:
    explicit TSelectionStrings(TCustomMemoSource *Source) : FSource(Source) {}
    int GetCount() const override;
    AnsiString Get(int Index) const override { return EdToUtf8(Line(Index)); }
    void Clear() override;
    void Delete(int) override {}
    void Insert(int, const AnsiString &) override {}
    void Exchange(int, int) override {}
    EdString Line(int Index) const;
    std::string LineStyle(int Index) const;
    // TSearchLines
    int Count() const override { return GetCount(); }
    EdStringView Line(int Index, EdString &Scratch) const override {
        Scratch = Line(Index);
        return Scratch;
    }

  private:
    TCustomMemoSource *FSource;
};

using TViewMethod = TNotifierMethod; // (source, first changed line, last changed line)
using TCaretMoveHook = std::function<void(TObject *Sender, int &LineDelta, int &CharDelta)>;
using TLineMeasureHook = std::function<void(TObject *Sender, int Line, TStringItem *Item)>;

class TCustomMemoSource : public TComponent {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomMemoSource(TComponent *AOwner);
    ~TCustomMemoSource() override;

    // ---- Text and views
    TInternalStrings &Strings() { return FStore; }
    const TInternalStrings &Strings() const { return FStore; }
    TExternalStrings *Lines() { return FLines.get(); }
    TSelectionStrings *SelectionStrings() { return FSelection.get(); }
    void SetLines(const TStrings *Value) { FLines->Assign(Value); }
    int GetLineCount() const { return FStore.Count(); }
    TStringItem *GetLineItem(int Line) const { return FStore.Item(Line); }
    EdString DisplayLine(int Line) const { return FStore.Get(Line); }
    int DisplayLength(int Line) const;
    // Replaces the whole text (lines split at CR, LF or CR LF; a NUL is a character); no undo.
    void SetText(EdStringView Text);
    void SetTextUtf8(std::string_view Text);
    EdString GetText() const;
    // A file or stream load keeps every byte: NULs, a UTF-8 byte-order mark, each line's own break
    // and bytes that are not UTF-8 come back unchanged on save, and so do tabs and trailing blanks
    // (soUseTabCharacter and KeepTrailingBlanks rule typing). A text with bad bytes fires OnLoadWarning.
    virtual void LoadFromFile(const AnsiString &FileName);
    virtual void SaveToFile(const AnsiString &FileName);
    void LoadFromStream(TStream *Stream);
    const TTextFileInfo &LastLoadInfo() const { return FLoadInfo; }
    bool Utf8Bom() const { return FUtf8Bom; }
    void SetUtf8Bom(bool Value) { FUtf8Bom = Value; }
    std::function<void(TObject *Sender, const AnsiString &Message)> OnLoadWarning;

    // ---- Hooks the editor control calls
    virtual bool FilterViewMessage(TObject *, unsigned) { return true; }
    virtual void DoEscape() {}
    virtual int ReservedQuery() { return 0; }
    virtual void AttributesChanged() {}
    // The attached parser is the plain syntax parser class (every character counts for brackets).
    bool IsSyntaxParserClass() const;
    // Set while styled text is imported: line breaks then keep no default attribute.
    void SetImporting(bool Value) { FInImport = Value; }

    // ---- Names and loading
    // Reports msObjNameChanged when the name differs.
    virtual bool ChangeObjectName(const AnsiString &Value);
    const AnsiString &ObjectName() const { return FObjectName; }
    const AnsiString &OldObjectName() const { return FOldObjectName; }
    void Loaded() override;

    // ---- Update protocol and views
    void BeginUpdate(int Kind);
    void BeginSafeUpdate(int Kind);
    virtual void EndUpdate();
    void RefreshSafeState();
    int UpdateCount() const { return FUpdateCount; }
    void AddView(const TViewMethod &View, bool NotifyNow);
    void RemoveView(const TViewMethod &View);
    TMemoState State() const { return FState; }
    int ChangeKind() const { return FChangeKind; }
    void MarkChanged(int First, int Last);
    void MarkEdited(int First, int Last);
    void InvalidateLine(int Line);
    TMemoRect FoundRect() const { return FFoundRect; }
    TMemoRect OldFoundRect() const { return FOldFoundRect; }
    int ChangedLine() const { return FChangedLine; }

    // ---- Queries
    bool IsLineReadOnly(int Line) const;
    bool IsCaretLineReadOnly() const;
    bool IsNextLineReadOnly() const;
    bool CaretBeyondEnd() const { return CaretLine() >= GetLineCount(); }
    virtual bool GetReadOnly() const { return FReadOnly; }
    bool HasLineMarker(int Line, int Marker) const;
    void SetLineReadOnly(int Line, bool Value);

    // ---- Caret and selection
    int CaretChar() const { return FCaret->CharPos; }
    int CaretLine() const { return FCaret->LinePos; }
    TMemoPoint CaretPoint() const { return {CaretChar(), CaretLine()}; }
    void SetCaretPos(int Char, int Line);
    void SetCaretPoint(TMemoPoint P) { SetCaretPos(P.Char, P.Line); }
    void SetCaretChar(int Char) { SetCaretPos(Char, CaretLine()); }
    void SetCaretLine(int Line) { SetCaretPos(CaretChar(), Line); }
    virtual void MoveCaret(int LineDelta, int CharDelta);
    void LineUp() { MoveCaret(-1, 0); }
    void LineDown() { MoveCaret(1, 0); }
    void CharLeft();
    void CharRight();
    void TabLeft();
    void TabRight();
    void LineStart();
    void LineEnd();
    void FileStart();
    void FileEnd();
    void WordLeft();
    void WordRight();
    TEdPosition *SaveCaret();
    void RestoreCaret(TEdPosition *Saved);
    // Forgets a saved copy without moving the caret.
    void DropPosition(TEdPosition *Saved);

    TSelectionType SelectionType() const { return FSelType; }
    TMemoRect GetSelectionRect() const;
    void SetSelection(TSelectionType Type, int L, int T, int R, int B);
    void SetSelectionRect(const TMemoRect &Rect);
    void SetSelectionType(TSelectionType Type);
    void ClearSelection() { SetSelectionType(stNotSelected); }
    bool HasSelection() const { return FSelType != stNotSelected; }
    bool IsSelectionEmpty(TSelectionType Type) const;
    bool IsAtSelectionCorner(int Char, int Line) const;
    bool IsInSelection(int Char, int Line) const;
    void SelectionRangeOnLine(int Line, int &From, int &To) const;
    void ExtendSelection(TSelectionType Type, void (TCustomMemoSource::*Movement)());
    void SelectCharLeft() { ExtendSelection(stStreamSel, &TCustomMemoSource::CharLeft); }
    void SelectCharRight() { ExtendSelection(stStreamSel, &TCustomMemoSource::CharRight); }
    void SelectLineUp() { ExtendSelection(stStreamSel, &TCustomMemoSource::LineUp); }
    void SelectLineDown() { ExtendSelection(stStreamSel, &TCustomMemoSource::LineDown); }
    void SelectToLineEnd() { ExtendSelection(stStreamSel, &TCustomMemoSource::LineEnd); }
    void SelectToLineStart() { ExtendSelection(stStreamSel, &TCustomMemoSource::LineStart); }
    void SelectToFileStart() { ExtendSelection(stStreamSel, &TCustomMemoSource::FileStart); }
    void SelectToFileEnd() { ExtendSelection(stStreamSel, &TCustomMemoSource::FileEnd); }
    void SelectWordRight() { ExtendSelection(stStreamSel, &TCustomMemoSource::WordRight); }
    void SelectWordLeft() { ExtendSelection(stStreamSel, &TCustomMemoSource::WordLeft); }
    void StartStreamSelection() { ExtendSelection(stStreamSel, nullptr); }
    void BlockSelectCharLeft() { ExtendSelection(stBlockSel, &TCustomMemoSource::CharLeft); }
    void BlockSelectCharRight() { ExtendSelection(stBlockSel, &TCustomMemoSource::CharRight); }
    void BlockSelectLineUp() { ExtendSelection(stBlockSel, &TCustomMemoSource::LineUp); }
    void BlockSelectLineDown() { ExtendSelection(stBlockSel, &TCustomMemoSource::LineDown); }
    void BlockSelectToLineEnd() { ExtendSelection(stBlockSel, &TCustomMemoSource::LineEnd); }
    void BlockSelectToLineStart() { ExtendSelection(stBlockSel, &TCustomMemoSource::LineStart); }
    void BlockSelectToFileStart() { ExtendSelection(stBlockSel, &TCustomMemoSource::FileStart); }
    void BlockSelectToFileEnd() { ExtendSelection(stBlockSel, &TCustomMemoSource::FileEnd); }
    void BlockSelectWordRight() { ExtendSelection(stBlockSel, &TCustomMemoSource::WordRight); }
    void BlockSelectWordLeft() { ExtendSelection(stBlockSel, &TCustomMemoSource::WordLeft); }
    void StartBlockSelection() { ExtendSelection(stBlockSel, nullptr); }
    void MarkBlockBegin();
    void MarkBlockEnd();
    void SelectAll();
    void SelectCurrentLine();
    void SelectWordAtCaret();
    void SelectToWordEnd();
    void GotoSelectionStart();
    void GotoSelectionEnd();
    // 1-based inclusive bounds, both 0 when nothing is found; Mode 1 adds one following space,
    // Mode 2 the whole following run of delimiters.
    void GetWordBounds(int Char, int Line, int Mode, int &Start, int &End) const;
    EdString GetWordAt(int Char, int Line) const;
    EdString GetWordAtCaret() const { return GetWordAt(CaretChar(), CaretLine()); }
    bool IsDelimiter(EdChar C) const { return FDelimiterSet.Contains(C) || C <= 32; }
    TMemoPoint ToSelectionRelative(TMemoPoint P) const;
    TMemoPoint FromSelectionRelative(TMemoPoint P) const;
    EdString SelectedText() const;

    // ---- Editing primitives (none moves the caret)
    virtual bool InsertText(EdStringView Text);
    int InsertTextWithStyle(EdStringView Text, const std::string &Style);
    int InsertedLen() const { return FInsertedLen; }
    virtual void DeleteChars(int Count);
    void DeleteToLineEnd() { DeleteChars(INT_MAX); }
    virtual void BreakLine();
    void SplitLine() { BreakLine(); }
    virtual void JoinWithNextLine();
    void TrimCaretLine(bool ByDeletion);
    bool OverwriteSelection();
    std::uint8_t StyleAtCaret() const;
    // The style a character typed at the position takes from the text before it (URLs skipped).
    std::uint8_t StyleTypedAt(int Char, int Line) const;
    // Tab columns.
    void ExpandLineTabs(EdString &Text) const;
    int RawIndex(EdStringView Stored, int Column) const;
    // Display columns taken by the first StoredLen stored characters.
    int DisplayWidthOfPrefix(EdStringView Stored, int StoredLen) const;
    // The same walked on from where the last call stopped, for increasing lengths along one line.
    struct TDisplayWalk {
        int Index = 0, Column = 0, Stop = 0;
    };
    void AdvanceDisplay(EdStringView Stored, int StoredLen, TDisplayWalk &W) const;
    bool TabSpanAt(int Column, int Line, int &Distance, bool Forward) const;
    void SnapToTab(int Line, int Column, int &Delta) const;
    int TabStopPos(int N) const;
    int TabStopStep() const;
    EdString GetLineWithSymbols(int Line, bool Show, EdChar TabMarker, EdChar SpaceMarker) const;
    void MoveLineAttributes(int From, int To);
    void MergeLineAttributes(int From, int To);
    // Longest line.
    void TrackLongestLine(bool Flag);
    void UpdateLongestLine();
    int GetLineExtent(int Line);
    int LongestLineLength() const { return FLongestLength; }
    int LongestLineIndex() const { return FLongestIndex; }

    // ---- Commands
    void Backspace();
    void DeleteForward();
    void DeleteCurrentLine();
    void DeleteToLineStart();
    void DeleteWordRight();
    void DeleteToWordEnd();
    void DeleteWordLeft();
    void DeleteSelection();
    void ClearText();
    virtual void NewLine();
    void TabKey();
    void ShiftTabKey();
    void IndentSelection();
    void UnindentSelection();
    void UpperCaseSelection();
    void LowerCaseSelection();
    void ToggleCaseSelection();
    void CapitalizeSelection();
    void QuoteSelection();
    void UpperCaseWord();
    void LowerCaseWord();
    void CapitalizeWord();
    virtual void CopyToClipboard();
    virtual void CutToClipboard();
    virtual void PasteFromClipboard();
    void CopyBlockToCaret();
    void CopyBlock() { TransferSelection(false); }
    void MoveBlock() { TransferSelection(true); }
    bool TransferSelection(bool Move);
    void InsertGuid();
    void InsertTextKeepSelection(EdStringView Text);
    void InsertLines(const std::vector<EdString> &Lines, bool AsBlock,
                     const std::vector<std::string> *Styles = nullptr);
    void InsertLinesConverted(std::vector<EdString> Lines, bool AsBlock);
    // The stream's lines inserted at the caret (as a block when asked); the selection's lines
    // written to a stream with line breaks (nothing without a selection).
    void InsertFromStream(TStream *Stream, bool AsBlock);
    void SaveSelectionToStream(TStream *Stream);
    void MatchBracket();
    void MatchBracketForward();
    void MatchBracketBackward();
    void ToggleOverwriteMode();
    static bool IsOverwriteMode();
    void SetOverwriteMode(bool Value);

    // ---- Undo
    void Undo();
    void Redo();
    bool CanUndo() const { return FUndoList.Count() > 0; }
    bool CanRedo() const { return FRedoList.Count() > 0; }
    void ClearUndo();
    void ClearRedo();
    void BeginUndoBlock() { ++FUndoBlock; }
    void EndUndoBlock();
    const TUndoList &UndoList() const { return FUndoList; }
    const TUndoList &RedoList() const { return FRedoList; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value);
    void SetSaveModified(bool Value);
    bool ComputeModified() const;
    void ReplaceStyleRange(const std::string &NewStyle, std::string &Style, int FirstChar, int Line);
    bool AllowUndo() const { return FAllowUndo; }
    void SetAllowUndo(bool Value);
    int UndoLimit() const { return FUndoLimit; }
    void SetUndoLimit(int Value);

    // ---- Bookmarks and hidden lines
    void ToggleBookmark(int N);
    void SetBookmark(int N);
    void ClearBookmark(int N);
    void GotoBookmark(int N);
    // Set while GotoBookmark moves the caret, so that views can centre the bookmark.
    bool GoingToBookmark() const { return FGotoBookmarkFlag; }
    bool GetBookmark(int N, int &Char, int &Line) const;
    int BookmarkAtLine(int Line) const;
    TMemoBookMarkList &Bookmarks() { return FBookmarks; }
    TVisibleLinesList &HiddenLines() { return FHidden; }
    bool SetLineFlag(int Line, std::uint8_t Bit, bool Value);
    void SetLineHidden(int Line, bool Shown);
    void SetRangeState(int Line, int State);
    int GetRangeState(int Line) const;
    bool IsLineVisible(int Line) const { return !FHidden.Contains(Line); }
    int LineToVisible(int Line) const { return FHidden.LineToVisible(Line); }
    int VisibleToLine(int Index) const { return FHidden.VisibleToLine(Index); }
    void RevealLine(int Line);

    // ---- Search and replace (on the process-wide search options)
    void DoFind();
    void DoReplace();
    void SearchAgain();
    bool FindText(int &FoundLength);
    bool ReplaceAll();
    int ReplacedCount() const { return FReplacedCount; }
    // Returns True when handled; unhandled messages raise (block errors) or are shown.
    virtual bool DoSearchException(const AnsiString &Message);
    // Before a search dialog opens: with soFindTextAtCursor the word at the caret is the text to
    // find; the scope is the selection when the caret is in it or on one of its corners.
    void PrefillSearchOptions();
    std::function<void(TObject *Sender, const AnsiString &Error, bool &Handled)> OnSearchException;
    // Receives each search dialog the model creates, before it is shown, so that an application can
    // adjust it.
    std::function<void(TObject *Sender, TCustomForm *Dialog)> OnCreateDialog;
    // Answers a replace prompt: 'y'es, 'n'o, 'c'ancel or 'a'll. Default: a message box.
    std::function<char(const AnsiString &Question)> OnReplacePrompt;
    std::function<void(TObject *Sender, bool Replace)> OnBeforeFindReplace;
    int SkipClearSelection = 0;

    // ---- Highlighting
    TSimpleParser *SyntaxParser() const { return FParser; }
    void SetSyntaxParser(TSimpleParser *Value);
    bool ParserStoresStyles() const;
    int ParseLines(int First, int Last, bool Force);
    int ParseUpTo(int Line, bool Force);
    std::string GetLineStyle(int Line);
    std::string GetDisplayStyle(int Line);
    // A line's stored style bytes widened over its expanded tabs (no parsing).
    std::string DisplayStyleOf(int Line, const std::string &Style) const;
    // The line's item with its measured size, measured first (through LineMeasureHook) when the
    // line is not parsed; null out of range.
    const TStringItem *MeasuredItem(int Line);
    // Every line is measured again when next asked for (the fonts changed).
    void ForgetMeasures();
    bool ReparseLine(int Line);
    void ReparseAll();
    bool HighlightUrls() const { return FHighlightUrls; }
    void SetHighlightUrls(bool Value);
    void MarkUrls(int Line, EdStringView Text, std::string &Style);
    void SetTempHighlight(int Line, int State);
    void ClearTempHighlight();
    int GetLineState(int Line) const;
    void SetLineState(int Line, int State);
    int NotParsedLine() const { return FNotParsedLine; }
    std::function<void(TObject *Sender, int Line, EdString &Text, std::string &Style)> OnAfterParse;
    int DefaultAttribute = -1;
    bool DefaultAttributeFromBreak = false;

    // ---- Options and properties
    TStringsOptions Options() const { return FOptions; }
    void SetOptions(TStringsOptions Value);
    bool HasOption(TStringsOption O) const { return FOptions.Contains(O); }
    // Stored lines may hold tab characters, shown expanded to the tab stops.
    bool StoresTabs() const { return FStoreExpands; }
    AnsiString TabStops() const { return FTabStopsText; }
    void SetTabStops(const AnsiString &Value);
    AnsiString Delimeters() const { return FDelimitersText; }
    void SetDelimeters(const AnsiString &Value);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int BlockIndent() const { return FBlockIndent; }
    void SetBlockIndent(int Value) { FBlockIndent = std::max(0, Value); }
    int SpacesInTab() const { return FSpacesInTab; }
    void SetSpacesInTab(int Value) { FSpacesInTab = (Value <= 0 || Value > 10) ? 8 : Value; }
    TBlockOption BlockOption() const { return FBlockOption; }
    void SetBlockOption(TBlockOption Value);
    TOutFormatType OutFormat() const { return FOutFormat; }
    // Setting a format, even the same one, drops the breaks a file load recorded: the whole text
    // is then saved with the format's break.
    void SetOutFormat(TOutFormatType Value);
    bool UseGlobalOptions() const { return FUseGlobalOptions; }
    void SetUseGlobalOptions(bool Value);
    void ApplyGlobalOptions();
    bool KeepTrailingBlanks() const { return FKeepTrailingBlanks; }
    void SetKeepTrailingBlanks(bool Value) { FKeepTrailingBlanks = Value; }
    TMemoCodeTemplates *CodeTemplates() const { return FTemplates.get(); }
    void SetCodeTemplates(const TMemoCodeTemplates *Value);
    AnsiString TemplatesType() const { return FTemplatesType; }
    void SetTemplatesType(const AnsiString &Value);
    AnsiString GetBackupName(const AnsiString &FileName) const;
    std::function<void(TObject *Sender, const AnsiString &FileName, AnsiString &BackFileName)> OnGetBackupName;
    std::function<void(TObject *Sender, TSelectionType &SelType)> OnGetSelectionType;
    std::function<void(TObject *Sender, std::vector<EdString> &Lines)> OnPasteFromClipboard;

    // ---- Hooks the editor control sets
    TCaretMoveHook CaretMoveHook;
    // Set while NewLine in overwrite mode asks the hook for the indent of the line it moved to.
    bool GetHookIndent() const { return FIndentRequest; }
    TLineMeasureHook LineMeasureHook;

    // Every live source of the process.
    static const std::vector<TCustomMemoSource *> &MemoSourceList();

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override;
    virtual void AdjustSelectionType(TSelectionType &Type);
    void ParserChanged(TObject *Sender, int, int);

  private:
    friend class TExternalStrings;
    friend class TSelectionStrings;

    // Update helpers
    void NotifyViews(int First, int Last);
    void ReportBlockChange();
    void AdjustPositions(int Operation, int Count);
    bool CornersFollow() const { return FSelType != stBlockSel; }
    int ClampLineDelta(int Delta) const;
    void SetCaretPosKind(int Char, int Line);
    void ResetPositions();

    // Undo helpers
    TUndoRecord *NewUndoRecord(TUndoOperation Op);
    void TrimUndo();
    void UndoRecord(const TUndoRecord &R);
    int LastModifyingRecord(int Limit) const;
    void AddStyleUndo(const std::string &OldStyle, int Line, int FirstChar);

    // Editing helpers
    // Inserts at display column Pos (1-based) of the stored text; returns the characters stored
    // (split-tab spaces and the text) and, in StoredAt, where they went.
    int InsertAtColumn(EdStringView Text, const std::string *Style, int Pos, std::string &StoredStyle,
                       EdString &Stored, int *StoredAt = nullptr);
    void DropLoneEmptyLine();
    void StoreTabs();
    int StoredIndex(int Line, int Column) const { return RawIndex(FStore.GetRawLine(Line), Column); }
    void FitStyleLength(int Line);
    void RunKeepingSelection(int Kind, bool RestoreCaret, const std::function<void()> &Movement,
                             const std::function<void()> &Action);
    void TransformSelection(int Kind, bool RestoreCaret, const std::function<void(EdString &)> &Fn);
    int Indentation(int Line) const;
    int SmartTabTarget(int K, int B, int L);
    EdChar BracketAtCaret(TMemoPoint &At);
    bool FindBracket(TMemoPoint From, EdChar Open, EdChar Close, bool Forward, TMemoPoint &Found);
    std::uint8_t StyleAt(int Line, int Column);
    bool ReplaceOnce();
    void ReplaceRemaining();
    bool SearchStrings(const TSearchLines &Lines, int Flags, TSearchPos &Pos, int &Length);
    void SetFoundRect(const TMemoRect &R) { FFoundRect = R; }

    TInternalStrings FStore;
    std::unique_ptr<TExternalStrings> FLines;
    std::unique_ptr<TSelectionStrings> FSelection;

    std::vector<std::unique_ptr<TEdPosition>> FPositions; // caret, top-left, bottom-right, saved copies
    TEdPosition *FCaret, *FTopLeft, *FBottomRight;
    TEdPosition FOldTopLeft, FOldBottomRight;
    TSelectionType FSelType = stNotSelected, FOldSelType = stNotSelected;
    int FOldCaretChar = 0, FOldCaretLine = 0;
    // Safe-update copies
    bool FSafe = false;
    TSelectionType FSafeSelType = stNotSelected;
    TEdPosition *FSafeTopLeft = nullptr, *FSafeBottomRight = nullptr, *FSafeCaret = nullptr;

    int FUpdateCount = 0;
    int FChangeKind = 0;
    TMemoState FState;
    int FFirstChanged = INT_MAX, FLastChanged = -INT_MAX;
    int FOldLineCount = 0;
    bool FOldModified = false;
    TMemoRect FFoundRect, FOldFoundRect;
    int FChangedLine = -1;
    bool FManualPosition = false;
    bool FGotoBookmarkFlag = false;
    bool FQuickLoad = false;
    bool FInBlockOperation = false;
    bool FDeferredLongest = false;
    bool FFirstRecord = true;

    bool FModified = false, FSaveModified = false;
    int FSaveModifiedIndex = -1;
    bool FReadOnly = false;

    TStringsOptions FOptions;
    int FSpacesInTab = 8;
    AnsiString FTabStopsText;
    std::vector<int> FTabStops;
    AnsiString FDelimitersText;
    TCharSet FDelimiterSet;
    int FBlockIndent = 1;
    TBlockOption FBlockOption = bkBoth;
    TOutFormatType FOutFormat = ofWindows;
    bool FFileBreaks = false;         // the lines carry the breaks of the file they came from
    TLineBreak FFileBreak = lbFollow; // the file's first break, for lines the program adds
    bool FUtf8Bom = false;
    TTextFileInfo FLoadInfo;
    bool FHighlightUrls = false;
    bool FUseGlobalOptions = false;
    bool FKeepTrailingBlanks = false;
    std::unique_ptr<TMemoCodeTemplates> FTemplates;
    AnsiString FTemplatesType = "None";

    TUndoList FUndoList, FRedoList;
    bool FAllowUndo = true;
    int FUndoLimit = 0;
    int FUndoBlock = 0;
    bool FUndoing = false;
    int FReplaying = 0; // undo or redo replaying records

    TMemoBookMarkList FBookmarks;
    TVisibleLinesList FHidden;

    TSimpleParser *FParser = nullptr;
    int FNotParsedLine = 0;
    int FDefaultParserState = 0;
    bool FInColorUpdate = false;
    bool FInImport = false;
    int FTempHighlight = 0; // line + 1
    int FSavedLineState = 0;

    bool FTrackLongest = false;
    int FLongestLength = 0, FLongestIndex = -1;
    int FInsertedLen = 0;
    void WarnInvalidBytes(const AnsiString &FileName);
    int FReplacedCount = 0;
    EdString FTabString;
    bool FIndentRequest = false;

    TNotifierList FViews;
    bool FStoreExpands = false;
    AnsiString FObjectName, FOldObjectName;
};

// Publishes the model's settings; adds no operations.
class TMemoSource : public TCustomMemoSource {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomMemoSource::TCustomMemoSource;
};

// Holds the editing options every source with UseGlobalOptions follows.
class TMemoSourceOptions : public TOptionExt {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    AnsiString GetRegistryKey() const override { return "CodeEdit\\MemoSource\\"; }
    void InitGlobal() override;
    void Changed() override;

    bool KeepTrailingBlanks() const { return FKeep; }
    void SetKeepTrailingBlanks(bool V) { Set(FKeep, V); }
    TStringsOptions Options() const { return FOptions; }
    void SetOptions(TStringsOptions V) { Set(FOptions, V); }
    AnsiString TabStops() const { return FTabStops; }
    void SetTabStops(AnsiString V) { Set(FTabStops, std::move(V)); }
    AnsiString Delimeters() const { return FDelimeters; }
    void SetDelimeters(AnsiString V) { Set(FDelimeters, std::move(V)); }
    int BlockIndent() const { return FBlockIndent; }
    void SetBlockIndent(int V) { Set(FBlockIndent, std::max(0, V)); }

  private:
    template <class T> void Set(T &Field, T Value) {
        if (Field == Value)
            return;
        Field = std::move(Value);
        if (!ChangesSuppressed())
            Changed();
    }
    bool FKeep = false;
    TStringsOptions FOptions;
    AnsiString FTabStops;
    AnsiString FDelimeters;
    int FBlockIndent = 0;
};
TMemoSourceOptions &GetMemoSourceOptions();

// Process-wide search options.
enum TSearchDirection { sdForward, sdBackward };
enum TSearchScope { ssGlobal, ssSelectedText };
enum TSearchOrigin { soFromCursor, soEntireScope };
enum TSearchWhere { swProjectFiles, swOpenFiles, swDirectories, swOther };

class TSearchOptions : public TOptionExt {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    AnsiString GetRegistryKey() const override { return "SearchOptions\\"; }

    bool CaseSensitive = false;
    bool WholeWordsOnly = false;
    bool RegularExpr = false;
    TSearchDirection Direction = sdForward;
    TSearchScope Scope = ssGlobal;
    TSearchOrigin Origin = soEntireScope;
    bool PromptOnReplace = false;
    EdString TextToFind;
    EdString ReplaceWith;
    bool FirstSearch = false;
    bool InReplace = false;
    bool ReplaceAll = false;
    bool ShowNotFound = false;
    TSearchWhere Where = swDirectories;
    AnsiString FileMask;
    bool IncludeSubDirs = false;
};
TSearchOptions &GetSearchOptions();
