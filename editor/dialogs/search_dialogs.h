// The search dialogs over the shared search options: the modal replace and find dialogs, the
// modeless find / replace / go-to window that searches the active text model itself, and the
// one-number prompt used for "go to line". Each dialog fills its controls from a private copy of
// the options and, when confirmed, writes the copy back to the global options, which store it.
#pragma once

#include "platform/ui/forms.h"

#include <memory>

class TBitBtn;
class TBitmap;
class TButton;
class TCheckBox;
class TComboBox;
class TEdHistoryEditor;
class TEdit;
class TGroupBox;
class TLabel;
class TPageControl;
class TPanel;
class TRadioButton;
class TRadioGroup;
class TSearchOptions;
class TCustomMemoSource;

constexpr TModalResult mrReplaceAll = 8;

class TReplDialog : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TReplDialog(TComponent *AOwner);
    ~TReplDialog() override;

    TLabel *LTexttFind = nullptr, *LReplWith = nullptr;
    TEdHistoryEditor *SearText = nullptr, *ReplText = nullptr;
    TGroupBox *OptionsGroup = nullptr, *DirectionGroup = nullptr;
    TCheckBox *CaseSens = nullptr, *WholeWord = nullptr, *RegularExprBox = nullptr, *PromptRepl = nullptr;
    TRadioButton *dirForward = nullptr, *dirBackward = nullptr;
    TRadioGroup *ScopeGroup = nullptr, *OriginGroup = nullptr;
    TButton *OKBut = nullptr, *ReplBut = nullptr, *CancelBut = nullptr, *HelpBut = nullptr;

    void FormCreate(TObject *Sender);
    void OKButClick(TObject *Sender);
    void ReplButClick(TObject *Sender);
    void ReadOptions(bool ReplaceAll);

  private:
    std::unique_ptr<TSearchOptions> FOptions;
};

class TSrchDialog : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TSrchDialog(TComponent *AOwner);
    ~TSrchDialog() override;

    TPageControl *PageControl = nullptr;
    TLabel *LTexttFind = nullptr;
    TEdHistoryEditor *SearText = nullptr;
    TCheckBox *CaseSens = nullptr, *WholeWord = nullptr, *RegularExprBox = nullptr;
    TRadioButton *dirForward = nullptr, *dirBackward = nullptr;
    TRadioGroup *ScopeGroup = nullptr, *OriginGroup = nullptr;
    TButton *OKBut = nullptr, *CancelBut = nullptr, *HelpBut = nullptr;

    void FormCreate(TObject *Sender);
    void OKButClick(TObject *Sender);

  private:
    std::unique_ptr<TSearchOptions> FOptions;
};

class TFrmSearRepl : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TFrmSearRepl(TComponent *AOwner);
    ~TFrmSearRepl() override;

    TPageControl *PageControl = nullptr;
    TLabel *LTexttFind = nullptr, *Label1 = nullptr, *LReplWith = nullptr, *InputLabel = nullptr;
    TLabel *InfoLbl = nullptr, *InfoLbl1 = nullptr, *InfoLbl2 = nullptr;
    TEdHistoryEditor *SearText = nullptr, *SearText1 = nullptr, *ReplText = nullptr;
    TEdit *LineEd = nullptr;
    TComboBox *GotoBox = nullptr;
    TPanel *ExPanel = nullptr;
    TCheckBox *CaseSens = nullptr, *WholeWord = nullptr, *RegularExprBox = nullptr;
    TRadioButton *dirForward = nullptr, *dirBackward = nullptr, *ScopeGlobal = nullptr, *ScopeSelected = nullptr;
    TBitBtn *ExBtn = nullptr;
    TButton *FindBtn = nullptr, *ReplBtn = nullptr, *ReplAllBtn = nullptr, *CloseBtn = nullptr, *GoToBtn = nullptr;

    void FormCreate(TObject *Sender);
    void FormDestroy(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void ExBtnClick(TObject *Sender);
    void FindBtnClick(TObject *Sender);
    void ReplBtnClick(TObject *Sender);
    void CloseBtnClick(TObject *Sender);
    void GoToBtnClick(TObject *Sender);
    void PageControlChange(TObject *Sender);
    void SetInfo(const AnsiString &Text);
    // The search text and scope from the global options (after the model prefilled them).
    void TakeSearchText();
    void ReadOptions();
    void ShowPage(int Page);
    // Moves the window off a screen rectangle it covers (found text).
    void AvoidRect(const TRect &R);

  private:
    int FPanelHeight = 0;
    std::unique_ptr<TBitmap> FGlyphs;
    std::unique_ptr<TSearchOptions> FOptions;
};

class TInputLineForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TInputLineForm(TComponent *AOwner);

    TLabel *InputLabel = nullptr;
    TEdit *PropEdit = nullptr;
    TButton *OkBut = nullptr, *CancelBut = nullptr, *HelpBut = nullptr;
    int HelpContext = 0; // kept only: no help is shown

    void FormCreate(TObject *Sender);
};

TInputLineForm *CreateInputLineForm(const AnsiString &Caption, const AnsiString &LabelText, int HelpContext);

// ---- What the text model does with the dialogs

// The dialogs of a model, owned by the application; the model's OnCreateDialog sees each one first.
TSrchDialog *CreateFindDialog(TCustomMemoSource &Source);
// Nil for a read-only model: there is nothing to replace in it.
TReplDialog *CreateReplaceDialog(TCustomMemoSource &Source);
TFrmSearRepl *CreateSearchReplaceDialog(TCustomMemoSource *Source);

// Modal find and replace dialogs (the default); off, the keys open the shared modeless window.
void SetModalSearchDialogs(bool Value);
bool ModalSearchDialogs();
// With modal dialogs off: prefills the options from Source, shows the modeless window on its find or
// replace page for Source, and answers true; false (nothing done) while modal dialogs are on.
bool ShowSearchForm(TCustomMemoSource &Source, bool Replace);
// Both prefill the options from the caret and selection (soFindTextAtCursor), then show the modal
// dialog, or the modeless window when modal dialogs are off (mrNone then).
// The replace dialog replaces on OK and on Replace All; mrNone for a read-only model.
TModalResult ExecuteReplaceDialog(TCustomMemoSource &Source);
// The find dialog finds on OK. A model freed while its dialog is open is not searched.
TModalResult ExecuteFindDialog(TCustomMemoSource &Source);
// The text model whose editor was active last; the modeless window acts on it.
void SetActiveMemoSource(TCustomMemoSource *Source);
TCustomMemoSource *ActiveMemoSource();
// The modeless window, created on first use, on page 0 find, 1 replace, 2 go to (the caret's line
// number filled in).
TFrmSearRepl *ShowSearchReplaceForm(int Page);
TFrmSearRepl *SearchReplaceForm();
// Asks for a number: true and Value set on OK; EConvertError when the text is not a number. Created
// is shown the form before it opens (an owner's create-dialog event).
bool InputNumber(const AnsiString &Caption, const AnsiString &LabelText, int HelpContext, int &Value,
                 const std::function<void(TCustomForm *)> &Created = nullptr);
