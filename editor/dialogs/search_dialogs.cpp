#include "editor/dialogs/search_dialogs.h"

#include "editor/dialogs/dialog_setup.h"
#include "editor/dialogs/history_edit.h"
#include "editor/model/memo_source.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

#include <algorithm>
#include <array>
#include <initializer_list>

// Texts of the dialogs, set at creation so that they can be translated in one place.
namespace edres {
const char *const TextToFind = "&Text to find:";
const char *const ReplaceWith = "&Replace with:";
const char *const CaseSensitive = "&Case sensitive";
const char *const WholeWords = "&Whole words only";
const char *const RegularExpressions = "Regular e&xpressions";
const char *const PromptOnReplace = "&Prompt on replace";
const char *const Forward = "Forwar&d";
const char *const Backward = "&Backward";
const char *const More = "&More";
const char *const Less = "&Less";
const char *const NotFound = "Search string '%s' not found";
const char *const Replacements = "%d replacements have been made";
const char *const BookmarkNotFound = "Bookmark %d not found";
const char *const NewLineNumber = "&Enter new line number:";
const char *const GotoCaption = "Go to line Number";
} // namespace edres

namespace {

// Options controls shared by the three search forms.
struct OptionControls {
    TCheckBox *Case, *Whole, *Regex;
    TRadioButton *Forward, *Backward;
};

void SetOptionTexts(const OptionControls &C) {
    C.Case->SetCaption(edres::CaseSensitive);
    C.Whole->SetCaption(edres::WholeWords);
    C.Regex->SetCaption(edres::RegularExpressions);
    C.Forward->SetCaption(edres::Forward);
    C.Backward->SetCaption(edres::Backward);
}

void FillOptionControls(const OptionControls &C, const TSearchOptions &O) {
    C.Case->SetChecked(O.CaseSensitive);
    C.Whole->SetChecked(O.WholeWordsOnly);
    C.Regex->SetChecked(O.RegularExpr);
    if (O.Direction == sdBackward)
        C.Backward->SetChecked(true);
    else
        C.Forward->SetChecked(true);
}

void ReadOptionControls(const OptionControls &C, TSearchOptions &O) {
    O.CaseSensitive = C.Case->Checked();
    O.WholeWordsOnly = C.Whole->Checked();
    O.RegularExpr = C.Regex->Checked();
    O.Direction = C.Backward->Checked() ? sdBackward : sdForward;
}

std::unique_ptr<TSearchOptions> CopyOfGlobalOptions() {
    auto O = std::make_unique<TSearchOptions>();
    O->Assign(&GetSearchOptions());
    return O;
}

// The global options take the copy and store it.
void StoreOptions(const TSearchOptions &Copy) {
    TSearchOptions &G = GetSearchOptions();
    G.Assign(&Copy);
    G.Save();
}

AnsiString Utf8Of(const EdString &S) { return EdToUtf8(S); }

TCustomMemoSource *GActiveSource = nullptr;
TFrmSearRepl *GSearchForm = nullptr;

// Holds a text model by reference, cleared when the model is freed; the modeless window acts on
// one (and closes with it), a modal dialog on another.
class TSourceWatch : public TComponent {
  public:
    TSourceWatch(TCustomMemoSource *&Ref, bool ClosesForm) : TComponent(nullptr), FRef(Ref), FClosesForm(ClosesForm) {}
    void Watch(TCustomMemoSource *S) {
        if (FRef)
            FRef->RemoveFreeNotification(this);
        FRef = S;
        if (S)
            S->FreeNotification(this);
    }

  protected:
    void Notification(TComponent *AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        if (Operation == opRemove && AComponent == FRef) {
            FRef = nullptr;
            if (FClosesForm && GSearchForm)
                GSearchForm->Close();
        }
    }

  private:
    TCustomMemoSource *&FRef;
    bool FClosesForm;
};

TSourceWatch &Watcher() {
    static TSourceWatch W(GActiveSource, true);
    return W;
}

// The model whose modal dialog is open: a model freed meanwhile is not searched.
TCustomMemoSource *GDialogSource = nullptr;

TSourceWatch &DialogWatcher() {
    static TSourceWatch W(GDialogSource, false);
    return W;
}

bool GModalSearchDialogs = true;

} // namespace

// ---- TReplDialog

const TMetaClass TReplDialog::StaticClass("TReplDialog", &TForm::StaticClass, &TReplDialog::Publish,
                                          &ComponentFactory<TReplDialog>);

void TReplDialog::Publish(TPropertyTable &Table) {
    TPublisher<TReplDialog> p(Table);
    using T = TReplDialog;
    p.Field("LTexttFind", &T::LTexttFind);
    p.Field("LReplWith", &T::LReplWith);
    p.Field("SearText", &T::SearText);
    p.Field("ReplText", &T::ReplText);
    p.Field("OptionsGroup", &T::OptionsGroup);
    p.Field("DirectionGroup", &T::DirectionGroup);
    p.Field("CaseSens", &T::CaseSens);
    p.Field("WholeWord", &T::WholeWord);
    p.Field("RegularExprBox", &T::RegularExprBox);
    p.Field("PromptRepl", &T::PromptRepl);
    p.Field("dirForward", &T::dirForward);
    p.Field("dirBackward", &T::dirBackward);
    p.Field("ScopeGroup", &T::ScopeGroup);
    p.Field("OriginGroup", &T::OriginGroup);
    p.Field("OKBut", &T::OKBut);
    p.Field("ReplBut", &T::ReplBut);
    p.Field("CancelBut", &T::CancelBut);
    p.Field("HelpBut", &T::HelpBut);
    p.Method("FormCreate", &T::FormCreate);
    p.Method("OKButClick", &T::OKButClick);
    p.Method("ReplButClick", &T::ReplButClick);
}

TReplDialog::TReplDialog(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }
TReplDialog::~TReplDialog() = default;

void TReplDialog::FormCreate(TObject *) {
    ApplyMainFormFont(this);
    FOptions = CopyOfGlobalOptions();
    SetCaption("Replace Text");
    LTexttFind->SetCaption(edres::TextToFind);
    LReplWith->SetCaption(edres::ReplaceWith);
    const OptionControls C{CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward};
    SetOptionTexts(C);
    PromptRepl->SetCaption(edres::PromptOnReplace);
    HelpBut->SetVisible(EdShowHelpButtons);
    if (!EdShowHelpButtons)
        for (TButton *B : {OKBut, ReplBut, CancelBut})
            B->SetLeft(B->Left() + 80);
    SearText->SetText(Utf8Of(FOptions->TextToFind));
    ReplText->SetText(Utf8Of(FOptions->ReplaceWith));
    FillOptionControls(C, *FOptions);
    PromptRepl->SetChecked(FOptions->PromptOnReplace);
    ScopeGroup->SetItemIndex(FOptions->Scope == ssSelectedText ? 1 : 0);
    OriginGroup->SetItemIndex(FOptions->Origin == soEntireScope ? 1 : 0);
}

void TReplDialog::ReadOptions(bool ReplaceAll) {
    FOptions->TextToFind = Utf8ToEd(SearText->GetText());
    FOptions->ReplaceWith = Utf8ToEd(ReplText->GetText());
    ReadOptionControls({CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward}, *FOptions);
    FOptions->PromptOnReplace = PromptRepl->Checked();
    FOptions->Scope = ScopeGroup->ItemIndex() == 1 ? ssSelectedText : ssGlobal;
    FOptions->Origin = OriginGroup->ItemIndex() == 1 ? soEntireScope : soFromCursor;
    FOptions->ReplaceAll = ReplaceAll;
    StoreOptions(*FOptions);
}

void TReplDialog::OKButClick(TObject *) {
    ReadOptions(false);
    SearText->SaveHistory();
    ReplText->SaveHistory();
}

void TReplDialog::ReplButClick(TObject *) { ReadOptions(true); }

// ---- TSrchDialog

const TMetaClass TSrchDialog::StaticClass("TSrchDialog", &TForm::StaticClass, &TSrchDialog::Publish,
                                          &ComponentFactory<TSrchDialog>);

void TSrchDialog::Publish(TPropertyTable &Table) {
    TPublisher<TSrchDialog> p(Table);
    using T = TSrchDialog;
    p.Field("PageControl", &T::PageControl);
    p.Field("LTexttFind", &T::LTexttFind);
    p.Field("SearText", &T::SearText);
    p.Field("CaseSens", &T::CaseSens);
    p.Field("WholeWord", &T::WholeWord);
    p.Field("RegularExprBox", &T::RegularExprBox);
    p.Field("dirForward", &T::dirForward);
    p.Field("dirBackward", &T::dirBackward);
    p.Field("ScopeGroup", &T::ScopeGroup);
    p.Field("OriginGroup", &T::OriginGroup);
    p.Field("OKBut", &T::OKBut);
    p.Field("CancelBut", &T::CancelBut);
    p.Field("HelpBut", &T::HelpBut);
    p.Method("FormCreate", &T::FormCreate);
    p.Method("OKButClick", &T::OKButClick);
}

TSrchDialog::TSrchDialog(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }
TSrchDialog::~TSrchDialog() = default;

void TSrchDialog::FormCreate(TObject *) {
    ApplyMainFormFont(this);
    FOptions = CopyOfGlobalOptions();
    SetCaption("Find Text");
    LTexttFind->SetCaption(edres::TextToFind);
    const OptionControls C{CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward};
    SetOptionTexts(C);
    SetupDialogButtons(OKBut, CancelBut, HelpBut);
    SearText->SetText(Utf8Of(FOptions->TextToFind));
    FillOptionControls(C, *FOptions);
    ScopeGroup->SetItemIndex(FOptions->Scope == ssSelectedText ? 1 : 0);
    OriginGroup->SetItemIndex(FOptions->Origin == soEntireScope ? 1 : 0);
}

void TSrchDialog::OKButClick(TObject *) {
    FOptions->TextToFind = Utf8ToEd(SearText->GetText());
    ReadOptionControls({CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward}, *FOptions);
    FOptions->Scope = ScopeGroup->ItemIndex() == 1 ? ssSelectedText : ssGlobal;
    FOptions->Origin = OriginGroup->ItemIndex() == 1 ? soEntireScope : soFromCursor;
    StoreOptions(*FOptions);
    SearText->SaveHistory();
}

// ---- TFrmSearRepl

const TMetaClass TFrmSearRepl::StaticClass("TFrmSearRepl", &TForm::StaticClass, &TFrmSearRepl::Publish,
                                           &ComponentFactory<TFrmSearRepl>);

void TFrmSearRepl::Publish(TPropertyTable &Table) {
    TPublisher<TFrmSearRepl> p(Table);
    using T = TFrmSearRepl;
    p.Field("PageControl", &T::PageControl);
    p.Field("LTexttFind", &T::LTexttFind);
    p.Field("Label1", &T::Label1);
    p.Field("LReplWith", &T::LReplWith);
    p.Field("InputLabel", &T::InputLabel);
    p.Field("InfoLbl", &T::InfoLbl);
    p.Field("InfoLbl1", &T::InfoLbl1);
    p.Field("InfoLbl2", &T::InfoLbl2);
    p.Field("SearText", &T::SearText);
    p.Field("SearText1", &T::SearText1);
    p.Field("ReplText", &T::ReplText);
    p.Field("LineEd", &T::LineEd);
    p.Field("GotoBox", &T::GotoBox);
    p.Field("ExPanel", &T::ExPanel);
    p.Field("CaseSens", &T::CaseSens);
    p.Field("WholeWord", &T::WholeWord);
    p.Field("RegularExprBox", &T::RegularExprBox);
    p.Field("dirForward", &T::dirForward);
    p.Field("dirBackward", &T::dirBackward);
    p.Field("ScopeGlobal", &T::ScopeGlobal);
    p.Field("ScopeSelected", &T::ScopeSelected);
    p.Field("ExBtn", &T::ExBtn);
    p.Field("FindBtn", &T::FindBtn);
    p.Field("ReplBtn", &T::ReplBtn);
    p.Field("ReplAllBtn", &T::ReplAllBtn);
    p.Field("CloseBtn", &T::CloseBtn);
    p.Field("GoToBtn", &T::GoToBtn);
    p.Method("FormCreate", &T::FormCreate);
    p.Method("FormDestroy", &T::FormDestroy);
    p.Method("FormClose", &T::FormClose);
    p.Method("ExBtnClick", &T::ExBtnClick);
    p.Method("FindBtnClick", &T::FindBtnClick);
    p.Method("ReplBtnClick", &T::ReplBtnClick);
    p.Method("CloseBtnClick", &T::CloseBtnClick);
    p.Method("GoToBtnClick", &T::GoToBtnClick);
    p.Method("PageControlChange", &T::PageControlChange);
}

TFrmSearRepl::TFrmSearRepl(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }
TFrmSearRepl::~TFrmSearRepl() = default;

void TFrmSearRepl::FormCreate(TObject *) {
    ApplyMainFormFont(this);
    FOptions = CopyOfGlobalOptions();
    FPanelHeight = ExPanel->Height();
    // Two arrow glyphs side by side: down (open the options) and up (close them).
    FGlyphs = std::make_unique<TBitmap>(22, 11);
    TCanvas *C = FGlyphs->Canvas();
    C->Brush()->SetColor(clBtnFace);
    C->FillRect(TRect{0, 0, 22, 11});
    C->Brush()->SetColor(clBlack);
    C->Pen()->SetColor(clBlack);
    const std::array<TPoint, 3> Down{TPoint{1, 3}, TPoint{9, 3}, TPoint{5, 7}};
    const std::array<TPoint, 3> Up{TPoint{12, 7}, TPoint{20, 7}, TPoint{16, 3}};
    C->Polygon(Down);
    C->Polygon(Up);
    SetCaption("Find and Replace");
    LTexttFind->SetCaption(edres::TextToFind);
    Label1->SetCaption(edres::TextToFind);
    LReplWith->SetCaption(edres::ReplaceWith);
    InputLabel->SetCaption(edres::NewLineNumber);
    const OptionControls Opt{CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward};
    SetOptionTexts(Opt);
    SetInfo(AnsiString());
    SearText->SetText(Utf8Of(FOptions->TextToFind));
    SearText1->SetText(Utf8Of(FOptions->TextToFind));
    ReplText->SetText(Utf8Of(FOptions->ReplaceWith));
    FillOptionControls(Opt, *FOptions);
    (FOptions->Scope == ssSelectedText ? ScopeSelected : ScopeGlobal)->SetChecked(true);
    ExBtnClick(nullptr); // opens with the options hidden
}

// Runs from the base destructor: only the global reference is touched here; the options copy
// and the glyphs are freed with the form.
void TFrmSearRepl::FormDestroy(TObject *) {
    if (GSearchForm == this)
        GSearchForm = nullptr;
}

void TFrmSearRepl::FormClose(TObject *, TCloseAction &Action) { Action = caFree; }

void TFrmSearRepl::ExBtnClick(TObject *) {
    const bool Show = !ExPanel->Visible();
    ExPanel->SetVisible(Show);
    TBitmap Half(11, 11);
    Half.Canvas()->CopyRect(TRect{0, 0, 11, 11}, FGlyphs->Canvas(), Show ? TRect{11, 0, 22, 11} : TRect{0, 0, 11, 11});
    ExBtn->SetGlyph(&Half);
    ExBtn->SetCaption(Show ? edres::Less : edres::More);
    SetClientHeight(ClientHeight() + (Show ? FPanelHeight : -FPanelHeight));
    // The button row sits under the panel when it shows.
    for (TButton *B : {static_cast<TButton *>(ExBtn), FindBtn, ReplBtn, ReplAllBtn, GoToBtn, CloseBtn})
        B->SetTop(B->Top() + (Show ? FPanelHeight : -FPanelHeight));
}

void TFrmSearRepl::TakeSearchText() {
    const TSearchOptions &O = GetSearchOptions();
    FOptions->Assign(&O);
    SearText->SetText(Utf8Of(O.TextToFind));
    SearText1->SetText(Utf8Of(O.TextToFind));
    (O.Scope == ssSelectedText ? ScopeSelected : ScopeGlobal)->SetChecked(true);
}

void TFrmSearRepl::SetInfo(const AnsiString &Text) {
    for (TLabel *L : {InfoLbl, InfoLbl1, InfoLbl2})
        L->SetCaption(Text);
}

void TFrmSearRepl::ReadOptions() {
    const bool ReplacePage = PageControl->ActivePageIndex() == 1;
    FOptions->TextToFind = Utf8ToEd((ReplacePage ? SearText1 : SearText)->GetText());
    FOptions->ReplaceWith = Utf8ToEd(ReplText->GetText());
    ReadOptionControls({CaseSens, WholeWord, RegularExprBox, dirForward, dirBackward}, *FOptions);
    FOptions->Scope = ScopeSelected->Checked() ? ssSelectedText : ssGlobal;
    FOptions->Origin = soFromCursor;
    FOptions->PromptOnReplace = false;
    StoreOptions(*FOptions);
}

void TFrmSearRepl::FindBtnClick(TObject *) {
    TCustomMemoSource *S = GActiveSource;
    if (!S)
        return;
    ReadOptions();
    TSearchOptions &O = GetSearchOptions();
    O.FirstSearch = true;
    O.InReplace = false;
    O.ShowNotFound = false;
    int Len = 0;
    if (S->FindText(Len))
        SetInfo(AnsiString());
    else
        SetInfo(Format(edres::NotFound, {Utf8Of(O.TextToFind)}));
}

void TFrmSearRepl::ReplBtnClick(TObject *Sender) {
    TCustomMemoSource *S = GActiveSource;
    if (!S)
        return;
    FOptions->ReplaceAll = Sender == ReplAllBtn;
    ReadOptions();
    TSearchOptions &O = GetSearchOptions();
    O.FirstSearch = true;
    O.InReplace = true;
    O.ShowNotFound = false;
    const bool Replaced = S->ReplaceAll();
    if (!Replaced || S->ReplacedCount() == 0)
        SetInfo(Format(edres::NotFound, {Utf8Of(O.TextToFind)}));
    else if (O.ReplaceAll)
        SetInfo(Format(edres::Replacements, {S->ReplacedCount()}));
    else
        SetInfo(AnsiString());
}

void TFrmSearRepl::CloseBtnClick(TObject *) {
    ReadOptions();
    Close();
}

void TFrmSearRepl::GoToBtnClick(TObject *) {
    TCustomMemoSource *S = GActiveSource;
    if (!S)
        return;
    const int N = StrToInt(LineEd->Text());
    if (GotoBox->ItemIndex() != 1) {
        S->SetCaretPos(S->CaretChar(), std::max(N, 1) - 1);
        SetInfo(AnsiString());
        return;
    }
    int Char = 0, Line = 0;
    if (S->GetBookmark(N, Char, Line)) {
        S->SetCaretPos(Char, Line);
        SetInfo(AnsiString());
    } else {
        SetInfo(Format(edres::BookmarkNotFound, {N}));
    }
}

void TFrmSearRepl::PageControlChange(TObject *) {
    const int Page = PageControl->ActivePageIndex();
    const bool Goto = Page == 2;
    ExBtn->SetEnabled(!Goto);
    FindBtn->SetEnabled(!Goto);
    ReplAllBtn->SetVisible(!Goto);
    ReplBtn->SetEnabled(Page == 1);
    ReplAllBtn->SetEnabled(Page == 1);
    GoToBtn->SetVisible(Goto);
    FindBtn->SetDefault(Page == 0);
    ReplBtn->SetDefault(Page == 1);
    GoToBtn->SetDefault(Goto);
    if (Goto && ExPanel->Visible())
        ExBtnClick(nullptr);
    SetInfo(AnsiString());
}

void TFrmSearRepl::ShowPage(int Page) {
    PageControl->SetActivePageIndex(Page);
    TWinControl *Focus = Page == 2 ? static_cast<TWinControl *>(LineEd) : Page == 1 ? SearText1 : SearText;
    if (Visible() && Focus->CanFocus())
        Focus->SetFocus();
    PageControlChange(PageControl);
}

void TFrmSearRepl::AvoidRect(const TRect &R) {
    const TRect Mine{Left(), Top(), Left() + Width(), Top() + Height()};
    TRect Common;
    if (!IntersectRect(Common, Mine, R))
        return;
    int NewTop = R.Bottom;
    if (Screen && NewTop + Height() > Screen->Height())
        NewTop = R.Top - Height();
    SetTop(NewTop);
}

// ---- TInputLineForm

const TMetaClass TInputLineForm::StaticClass("TInputLineForm", &TForm::StaticClass, &TInputLineForm::Publish,
                                             &ComponentFactory<TInputLineForm>);

void TInputLineForm::Publish(TPropertyTable &Table) {
    TPublisher<TInputLineForm> p(Table);
    using T = TInputLineForm;
    p.Field("InputLabel", &T::InputLabel);
    p.Field("PropEdit", &T::PropEdit);
    p.Field("OkBut", &T::OkBut);
    p.Field("CancelBut", &T::CancelBut);
    p.Field("HelpBut", &T::HelpBut);
    p.Method("FormCreate", &T::FormCreate);
}

TInputLineForm::TInputLineForm(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }

void TInputLineForm::FormCreate(TObject *) {
    ApplyMainFormFont(this);
    SetCaption(edres::GotoCaption);
    InputLabel->SetCaption(edres::NewLineNumber);
    SetupDialogButtons(OkBut, CancelBut, HelpBut);
}

TInputLineForm *CreateInputLineForm(const AnsiString &Caption, const AnsiString &LabelText, int HelpContext) {
    auto *F = CreateForm<TInputLineForm>(Application);
    F->SetCaption(Caption);
    F->InputLabel->SetCaption(LabelText);
    F->HelpContext = HelpContext;
    return F;
}

// ---- The text model's use of the dialogs

namespace {

template <typename F> F *Announced(F *Dialog, TCustomMemoSource *Source) {
    if (Source != nullptr && Source->OnCreateDialog)
        Source->OnCreateDialog(Source, Dialog);
    return Dialog;
}

} // namespace

TSrchDialog *CreateFindDialog(TCustomMemoSource &Source) {
    return Announced(CreateForm<TSrchDialog>(Application), &Source);
}

TReplDialog *CreateReplaceDialog(TCustomMemoSource &Source) {
    if (Source.GetReadOnly())
        return nullptr;
    return Announced(CreateForm<TReplDialog>(Application), &Source);
}

TFrmSearRepl *CreateSearchReplaceDialog(TCustomMemoSource *Source) {
    return Announced(CreateForm<TFrmSearRepl>(Application), Source);
}

void SetModalSearchDialogs(bool Value) { GModalSearchDialogs = Value; }
bool ModalSearchDialogs() { return GModalSearchDialogs; }

bool ShowSearchForm(TCustomMemoSource &Source, bool Replace) {
    if (GModalSearchDialogs)
        return false;
    SetActiveMemoSource(&Source);
    Source.PrefillSearchOptions();
    TFrmSearRepl *F = ShowSearchReplaceForm(Replace ? 1 : 0);
    F->TakeSearchText();
    return true;
}

namespace {

// Shows a search dialog for Source; true when it came back with one of Accept and Source lives.
template <typename D> bool RunDialog(D *Dialog, TCustomMemoSource &Source, std::initializer_list<TModalResult> Accept,
                                     TModalResult &Result) {
    std::unique_ptr<D> Owned(Dialog);
    DialogWatcher().Watch(&Source);
    try {
        Result = Owned->ShowModal();
    } catch (...) {
        DialogWatcher().Watch(nullptr);
        throw;
    }
    Owned.reset();
    const bool Alive = GDialogSource == &Source;
    DialogWatcher().Watch(nullptr);
    return Alive && std::find(Accept.begin(), Accept.end(), Result) != Accept.end();
}

} // namespace

TModalResult ExecuteReplaceDialog(TCustomMemoSource &Source) {
    if (ShowSearchForm(Source, true))
        return mrNone;
    Source.PrefillSearchOptions();
    TReplDialog *D = CreateReplaceDialog(Source);
    if (!D)
        return mrNone;
    TModalResult R = mrNone;
    if (RunDialog(D, Source, {mrOk, mrReplaceAll}, R))
        Source.DoReplace();
    return R;
}

TModalResult ExecuteFindDialog(TCustomMemoSource &Source) {
    if (ShowSearchForm(Source, false))
        return mrNone;
    Source.PrefillSearchOptions();
    TModalResult R = mrNone;
    if (RunDialog(CreateFindDialog(Source), Source, {mrOk}, R))
        Source.DoFind();
    return R;
}

void SetActiveMemoSource(TCustomMemoSource *Source) { Watcher().Watch(Source); }
TCustomMemoSource *ActiveMemoSource() { return GActiveSource; }
TFrmSearRepl *SearchReplaceForm() { return GSearchForm; }

TFrmSearRepl *ShowSearchReplaceForm(int Page) {
    if (!GSearchForm)
        GSearchForm = CreateSearchReplaceDialog(GActiveSource);
    if (GActiveSource)
        GSearchForm->LineEd->SetText(IntToStr(GActiveSource->CaretLine() + 1));
    GSearchForm->Show();
    GSearchForm->ShowPage(Page);
    return GSearchForm;
}

bool InputNumber(const AnsiString &Caption, const AnsiString &LabelText, int HelpContext, int &Value,
                 const std::function<void(TCustomForm *)> &Created) {
    std::unique_ptr<TInputLineForm> F(CreateInputLineForm(Caption, LabelText, HelpContext));
    F->PropEdit->SetText(IntToStr(Value));
    if (Created)
        Created(F.get());
    if (F->ShowModal() != mrOk)
        return false;
    Value = StrToInt(F->PropEdit->Text());
    return true;
}
