// The suite's combo boxes as the program's windows use them: the framed combo box and the font
// combo box, which lists the installed font families and names the chosen one.
#pragma once

#include "controls/sx_framed.h"
#include "controls/sx_incremental_search.h"
#include "platform/graphics/fonts.h"
#include "platform/graphics/graphics_objects.h"
#include "platform/ui/stdctrls/combo_box.h"

#include <memory>
#include <vector>

class TCustomEdit;
class TFont;

using TSxDeleteComboItemEvent = std::function<void(TObject *Sender, TObject *Item)>;

// A fixed list searches as the user types (letters typed within 1500 ms of each other add up);
// a list with an edit part completes the typed text from the first item it starts.
class TSxComboBox : public TSxFramed<TComboBox> {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxComboBox(TComponent *AOwner);
    ~TSxComboBox() override;

    // A flat drop-down button, raised in FlatButtonColor while the box is hot or focused.
    bool FlatButtons() const { return FFlatButtons; }
    void SetFlatButtons(bool Value);
    TColor FlatButtonColor() const { return FFlatButtonColor; }
    void SetFlatButtonColor(TColor Value);
    bool AllowEdit() const { return FAllowEdit; }
    void SetAllowEdit(bool Value) { FAllowEdit = Value; }
    bool AutoComplete() const { return FAutoComplete; }
    void SetAutoComplete(bool Value) { FAutoComplete = Value; }
    bool BeepOnInvalidKey() const { return FBeepOnInvalidKey; }
    void SetBeepOnInvalidKey(bool Value) { FBeepOnInvalidKey = Value; }
    bool KeepSearchCase() const { return FKeepSearchCase; }
    void SetKeepSearchCase(bool Value) { FKeepSearchCase = Value; }
    // The style setter of the combo box, followed by hooking a new edit part.
    void SetStyle(TComboBoxStyle Value);
    // The letters typed so far.
    const AnsiString &SearchText() const { return FEditPart ? FSearchText : FSearch.Text(); }
    // The first item starting with Text, case ignored (-1 when none).
    int FindItemPrefix(const AnsiString &Text) const;
    // The item whose text is Text (Items.IndexOf).
    virtual int IndexOfItem(const AnsiString &Text) const { return Items()->IndexOf(Text); }
    // Sets the text when it differs, without completing it from the items.
    virtual void AssignText(const AnsiString &Text);
    void ClearItems() { Items()->Clear(); }
    int ItemCount() const { return Items()->Count(); }
    // Width of the dropped list, 0 for the control's width.
    int DropDownWidth() const { return DroppedWidth(); }
    void SetDropDownWidth(int Value) { SetDroppedWidth(Value); }
    // No change by keyboard or mouse; the drop-down button is not shown.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool Value);
    // Typing opens the list.
    bool AutoDropDown() const { return FAutoDropDown; }
    void SetAutoDropDown(bool Value) { FAutoDropDown = Value; }
    // A dotted frame around the selected owner-drawn item.
    bool ShowFocus() const { return FShowFocus; }
    void SetShowFocus(bool Value) { FShowFocus = Value; }

    TNotifyEvent OnMatch;
    // Focus left a box with an edit part whose text is no item.
    TNotifyEvent OnNotInList;
    // The open list closed with a choice, or without one.
    TNotifyEvent OnSelEndOk;
    TNotifyEvent OnSelEndCancel;
    // Published so that forms may name them; the combo's own wheel rule leaves them unfired.
    std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)> OnMouseWheelDown;
    std::function<void(TObject *Sender, TShiftState Shift, TPoint MousePos, bool &Handled)> OnMouseWheelUp;
    // An item carrying an object is deleted (the object is no longer in the list).
    TSxDeleteComboItemEvent OnDeleteItem;

  protected:
    void DeletingItem(TObject *Item) override { FireDeleteItem(Item); }
    virtual void FireDeleteItem(TObject *Item) {
        if (OnDeleteItem)
            OnDeleteItem(this, Item);
    }
    void SetHotState(bool MouseOver, bool Value) override;
    void WndProc(TMessage &Message) override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void SelEnd(bool Ok) override;
    void Loaded() override;
    void KeyDown(unsigned short &Key, TShiftState Shift) override;
    void KeyPress(char32_t &Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void Paint() override;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    virtual void InvalidKeyBeep();
    virtual bool SelectMatch(const AnsiString &Text);
    virtual bool AutoCompleteText(const AnsiString &Text);

  private:
    void HookEditPart();
    void EditKeyPress(char32_t &Key);
    void EditKeyDown(unsigned short &Key, TShiftState Shift);
    void PaintFlatButton();
    void AutoDropDownAfter(char32_t Key);
    void SelectIndex(int Index);
    TSxIncrementalSearch FSearch; // the fixed list's
    AnsiString FSearchText;       // the edit part's typed prefix
    TEdit *FHookedEdit = nullptr;
    bool FEditPart = false;
    bool FAllowEdit = true, FAutoComplete = true, FBeepOnInvalidKey = true, FKeepSearchCase = false;
    bool FReadOnly = false, FAutoDropDown = false, FShowFocus = true;
    bool FFlatButtons = false;
    TColor FFlatButtonColor = clBtnFace;
};

enum TSxFontDevice { fdScreen, fdPrinter };
enum TSxFontType { ftAll, ftTrueType, ftFixedPitch, ftPrinter };
enum TSxShowStyle { ssFontName, ssFontSample, ssFontNameAndSample, ssFontPreview };

class TSxFontComboBox;

// The large sample of the highlighted font shown beside the open list of a font combo box.
class TSxPreviewFontPanel : public TCustomControl {
  public:
    explicit TSxPreviewFontPanel(TSxFontComboBox *Combo);
    bool LeftAligned() const { return FLeftAligned; }
    void SetLeftAligned(bool Value);

  protected:
    void CreateParams(TCreateParams &Params) override;
    void Paint() override;
    void WndProc(TMessage &Message) override;

  private:
    TSxFontComboBox *FCombo;
    bool FLeftAligned = false;
};

// An owner-drawn fixed list of the screen's font families, each marked with a glyph of its kind
// and drawn by its name, in its own face or both. FontName selects the family of that name (case
// ignored); a name that is not installed is added, so a project's font is never lost. Fonts
// chosen from the list gather at its top; a preview panel may show the highlighted font large.
class TSxFontComboBox : public TSxComboBox {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSxFontComboBox(TComponent *AOwner);
    ~TSxFontComboBox() override;

    AnsiString FontName() const;
    void SetFontName(const AnsiString &Value);
    int FontSize() const { return FFontSize; }
    void SetFontSize(int Value) { FFontSize = Value; }
    TFontStyles FontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles Value) { FFontStyle = Value; }
    // The chosen family at FontSize and FontStyle; nullptr without a choice.
    TFont *GetSelectedFont();
    TSxFontDevice FontDevice() const { return FFontDevice; }
    void SetFontDevice(TSxFontDevice Value) { Refill(FFontDevice, Value); }
    TSxFontType FontType() const { return FFontType; }
    void SetFontType(TSxFontType Value) { Refill(FFontType, Value); }
    bool ShowSymbolFonts() const { return FShowSymbolFonts; }
    void SetShowSymbolFonts(bool Value) { Refill(FShowSymbolFonts, Value); }
    TSxShowStyle ShowStyle() const { return FShowStyle; }
    void SetShowStyle(TSxShowStyle Value);
    bool MaintainMRUFonts() const { return FMaintainMRUFonts; }
    void SetMaintainMRUFonts(bool Value) { FMaintainMRUFonts = Value; }
    // The last index of the recently chosen fonts at the top (-1: none).
    int RecentCount() const { return FRecentCount; }
    TCustomEdit *PreviewEdit() const { return FPreviewEdit; }
    void SetPreviewEdit(TCustomEdit *Value);
    const AnsiString &PreviewText() const { return FPreviewText; }
    void SetPreviewText(const AnsiString &Value) { FPreviewText = Value; }
    int PreviewFontSize() const;
    void SetPreviewFontSize(int Value);
    int PreviewWidth() const;
    void SetPreviewWidth(int Value);
    int PreviewHeight() const;
    void SetPreviewHeight(int Value);
    TSxPreviewFontPanel *PreviewPanel() const { return FPreview.get(); }
    void ShowPreview();
    void HidePreview();
    // The panel's text: PreviewText, the preview edit's selection (or first 10 characters), or
    // a sample of letters.
    void UpdatePreviewText();

  protected:
    void Loaded() override;
    void DropDown() override;
    void CloseUp() override;
    void DrawItem(int Index, TRect Rect, TOwnerDrawState State) override;
    void Notification(TComponent *AComponent, TOperation Operation) override;

  private:
    template <class V> void Refill(V &Field, V Value) {
        if (Field == Value)
            return;
        Field = Value;
        FillFonts();
    }
    void FillFonts();
    void DrawTypeGlyph(TCanvas *Canvas, const AnsiString &Family, int X, int Y);
    void RememberRecentFont();
    int FFontSize = 8;
    TFontStyles FFontStyle;
    TSxFontDevice FFontDevice = fdScreen;
    TSxFontType FFontType = ftAll;
    bool FShowSymbolFonts = true;
    TSxShowStyle FShowStyle = ssFontName;
    bool FMaintainMRUFonts = true;
    int FRecentCount = -1;
    AnsiString FPendingName; // a name set while the form is read
    AnsiString FPreviewText;
    TCustomEdit *FPreviewEdit = nullptr;
    std::unique_ptr<TSxPreviewFontPanel> FPreview;
    std::unique_ptr<TFont> FSelectedFont;
    // The kind of each listed family, for its glyph.
    std::vector<TFontFamilyInfo> FFamilies;
};
