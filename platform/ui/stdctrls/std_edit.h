// Text editing controls: TCustomEdit holds the text as code points and does the editing (caret,
// selection by keyboard and mouse, clipboard, undo, read-only, maximum length, password character);
// TEdit is its one-line form and TMemo the multi-line one with Lines, scroll bars and word wrap.
// TRichEdit is a memo whose lines may carry their own colour, enough for a log.
#pragma once

#include "platform/ui/stdctrls/std_common.h"

#include <array>
#include <string>
#include <unordered_map>
#include <vector>

class TMemoStrings;
class TPopupMenu;

class TCustomEdit : public TCustomControl {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomEdit(TComponent *AOwner);
    ~TCustomEdit() override;

    AnsiString GetText() const override;
    void SetText(const AnsiString &Value) override;

    // Selection in characters (code points); the caret sits at SelStart + SelLength when the
    // selection was made forwards.
    int SelStart() const;
    void SetSelStart(int Value);
    int SelLength() const;
    void SetSelLength(int Value);
    AnsiString SelText() const;
    // Replaces the selection (typing, pasting); an undo step.
    void SetSelText(const AnsiString &Value);
    void SelectAll();
    void ClearSelection();
    void Clear();
    void CopyToClipboard();
    void CutToClipboard();
    void PasteFromClipboard();
    bool CanUndo() const { return !FUndo.empty(); }
    void Undo();
    void ClearUndo() {
        FUndo.clear();
        FRun = TEditRun::None;
    }

    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int Value);
    char PasswordChar() const { return FPasswordChar; }
    void SetPasswordChar(char Value);
    TEditCharCase CharCase() const { return FCharCase; }
    void SetCharCase(TEditCharCase Value);
    bool AutoSelect() const { return FAutoSelect; }
    void SetAutoSelect(bool Value) { FAutoSelect = Value; }
    bool HideSelection() const { return FHideSelection; }
    void SetHideSelection(bool Value);
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);
    // Room kept free of text at each side (the edit's text margins), for buttons drawn inside.
    void SetTextMargins(int Left, int Right);

    TNotifyEvent OnChange;

    void WndProc(TMessage &Message) override;

  protected:
    void CreateParams(TCreateParams &Params) override;
    void CreateWnd() override;
    void Paint() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void DblClick() override;
    void DoEnter() override;
    void Resize() override;
    virtual void Change();

    // One row of the layout: code-point range [Start, End) and where the next row begins.
    struct TRow {
        size_t Start, End;
    };
    bool FMultiLine = false;
    bool FWordWrap = false;
    bool FWantReturns = true;
    bool FWantTabs = false;
    TScrollStyle FScrollBars = ssNone;
    TAlignment FAlignment = taLeftJustify;
    std::u32string FBuf;
    int FLeftMargin = 0, FRightMargin = 0;
    std::vector<TRow> FRows;
    int FTopRow = 0;
    int FScrollX = 0;

    void TextChanged();
    void Relayout();
    TRect TextRect() const;
    int LineHeight();
    // How an edit joins the undo history: typing on at the caret, or Backspace or Delete repeated
    // there, joins the step before it, so one undo takes back the whole run.
    enum class TEditRun { None, Typing, Backspacing, Deleting };
    // Replaces [From, To) with Text as one undo step (or as part of the run before it), honouring
    // read-only and maximum length.
    bool ReplaceRange(size_t From, size_t To, const std::u32string &Text, bool ByUser, TEditRun Run = TEditRun::None);
    virtual void PaintRow(TCanvas *C, int Row, int Y);
    // Draws [From, To) starting at X, leaving out what lies wholly outside the view: a row may be
    // far wider than the edit.
    void DrawVisiblePart(TCanvas *C, size_t From, size_t To, int X, int Y);
    int RowOf(size_t Pos) const;
    size_t PosAt(int X, int Y);
    int XOf(size_t Pos);
    void ScrollCaretIntoView();
    void UpdateCaret();
    void UpdateScrollBars();
    void ScrollTo(int TopRow);
    // Whole rows the view holds (at least one), and the last first row that still fills the view:
    // scrolling stops with the last row at the bottom.
    int VisibleRows();
    int LastTopRow();
    void MoveCaret(size_t Pos, bool Extend);
    std::u32string Displayed(size_t From, size_t To) const;
    // How far a character moves the pen as the edit shows it (a tab as a blank, every character as
    // the password character when there is one). A text is as wide as its characters together.
    int Advance(char32_t C);
    int WidthOf(size_t From, size_t To);
    size_t FAnchor = 0; // selection end that stays put
    size_t FCaret = 0;  // selection end that moves

  private:
    // An edit as undo takes it back: [From, From + Inserted) of the text replaced Removed; Anchor
    // and Caret are the selection before it. Only what changed is kept, however long the text.
    struct TUndoStep {
        size_t From;
        std::u32string Removed;
        size_t Inserted;
        size_t Anchor, Caret;
    };
    std::vector<TUndoStep> FUndo;
    void PushUndo(TUndoStep Step);
    // The run the last undo step belongs to, and where its caret stood after it.
    TEditRun FRun = TEditRun::None;
    size_t FRunCaret = 0;
    bool FModified = false;
    bool FReadOnly = false;
    bool FHideSelection = true;
    bool FAutoSelect = true;
    bool FSelecting = false;
    int FMaxLength = 0;
    char FPasswordChar = 0;
    TEditCharCase FCharCase = ecNormal;
    TBorderStyle FBorderStyle = bsSingleBorder;
    int FLineHeight = 0;
    // The advances measured in the current font, kept for the next layout.
    std::array<int, 256> FLatinAdvances = MakeUnmeasured();
    std::unordered_map<char32_t, int> FAdvances;
    static std::array<int, 256> MakeUnmeasured() {
        std::array<int, 256> a;
        a.fill(-1);
        return a;
    }
    void ForgetAdvances();
    int FCaretX = -1; // remembered column for up and down
    bool FCaretCreated = false;
    // The edit's own menu (Undo, Cut, Copy, Paste, Delete, Select All), for a control given none.
    TPopupMenu *FEditMenu = nullptr;
    void ShowEditMenu(TPoint Screen);
};

class TEdit : public TCustomEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomEdit::TCustomEdit;
};

class TCustomMemo : public TCustomEdit {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TCustomMemo(TComponent *AOwner);
    ~TCustomMemo() override;

    TStrings *Lines() const;
    void SetLines(const TStrings *Value);
    TScrollStyle ScrollBars() const { return FScrollBars; }
    void SetScrollBars(TScrollStyle Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool WantReturns() const { return FWantReturns; }
    void SetWantReturns(bool Value) { FWantReturns = Value; }
    bool WantTabs() const { return FWantTabs; }
    void SetWantTabs(bool Value) { FWantTabs = Value; }
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment Value);
    // Caret position: x is the column, y the line (both 0-based).
    TPoint CaretPos() const;
    void SetCaretPos(TPoint Value);
    // Row of the first visible line.
    int TopRow() const { return FTopRow; }

  protected:
    void CreateParams(TCreateParams &Params) override;

  private:
    std::unique_ptr<TMemoStrings> FLines;
};

class TMemo : public TCustomMemo {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TCustomMemo::TCustomMemo;
};

// A memo whose added lines can be coloured (SelAttributes.Color before Lines->Add, as a log does).
class TTextAttributes {
  public:
    TColor Color() const { return FColor; }
    void SetColor(TColor Value) { FColor = Value; }

  private:
    TColor FColor = clWindowText;
};

class TRichEdit : public TCustomMemo {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TRichEdit(TComponent *AOwner);
    TTextAttributes *SelAttributes() { return &FSelAttributes; }
    // Colour of a line (clWindowText unless it was added in another colour).
    TColor LineColor(int Line) const;

  protected:
    void Change() override;
    void PaintRow(TCanvas *C, int Row, int Y) override;

  private:
    TTextAttributes FSelAttributes;
    std::vector<TColor> FLineColors;
    std::u32string FLastText;
};
