#include "editor/dialogs/history_edit.h"
#include "editor/dialogs/search_dialogs.h"
#include "editor/model/memo_source.h"
#include "editor/tests/dialog_fixture.h"
#include "editor/tests/model_helpers.h"

#include "platform/core/exceptions.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"
#include "platform/ui/stdctrls/tab_controls.h"

namespace {

class SearchDialogs : public DialogTest {
  protected:
    void SetUp() override {
        DialogTest::SetUp();
        TSearchOptions &O = GetSearchOptions();
        O.TextToFind = EdStr("needle");
        O.ReplaceWith = EdStr("pin");
        O.CaseSensitive = true;
        O.WholeWordsOnly = false;
        O.RegularExpr = true;
        O.Direction = sdBackward;
        O.Scope = ssSelectedText;
        O.Origin = soEntireScope;
        O.PromptOnReplace = true;
    }
    // The options as the store keeps them.
    TSearchOptions &Reloaded() {
        FreeGlobalOptions();
        return GetSearchOptions();
    }
};

} // namespace

TEST_F(SearchDialogs, ReplaceDialogShowsTheOptionsAndWritesThemBack) {
    for (const bool All : {false, true}) {
        SCOPED_TRACE(All ? "Replace All" : "OK");
        std::unique_ptr<TReplDialog> D(CreateForm<TReplDialog>(Application));
        EXPECT_EQ(D->SearText->GetText(), "needle");
        EXPECT_EQ(D->ReplText->GetText(), "pin");
        EXPECT_TRUE(D->CaseSens->Checked());
        EXPECT_FALSE(D->WholeWord->Checked());
        EXPECT_TRUE(D->RegularExprBox->Checked());
        EXPECT_TRUE(D->PromptRepl->Checked());
        EXPECT_TRUE(D->dirBackward->Checked());
        EXPECT_EQ(D->ScopeGroup->ItemIndex(), 1);
        EXPECT_EQ(D->OriginGroup->ItemIndex(), 1);
        // Help hidden: the three buttons moved one place right.
        EXPECT_FALSE(D->HelpBut->Visible());
        EXPECT_EQ(D->CancelBut->Left(), 342);

        D->SearText->SetText("other");
        D->CaseSens->SetChecked(false);
        D->dirForward->SetChecked(true);
        D->ScopeGroup->SetItemIndex(0);
        D->OriginGroup->SetItemIndex(0);
        D->PromptRepl->SetChecked(false);
        if (All)
            D->ReplButClick(D->ReplBut);
        else
            D->OKButClick(D->OKBut);
        D.reset();
        TSearchOptions &O = Reloaded();
        EXPECT_EQ(EdToUtf8(O.TextToFind), "other");
        EXPECT_EQ(EdToUtf8(O.ReplaceWith), "pin");
        EXPECT_FALSE(O.CaseSensitive);
        EXPECT_TRUE(O.RegularExpr);
        EXPECT_EQ(O.Direction, sdForward);
        EXPECT_EQ(O.Scope, ssGlobal);
        EXPECT_EQ(O.Origin, soFromCursor);
        EXPECT_FALSE(O.PromptOnReplace);
        EXPECT_EQ(O.ReplaceAll, All);
        SetUp(); // back to the first options for the second round
    }
}

TEST_F(SearchDialogs, FindDialogShowsTheOptionsAndWritesThemBack) {
    std::unique_ptr<TSrchDialog> D(CreateForm<TSrchDialog>(Application));
    EXPECT_EQ(D->SearText->GetText(), "needle");
    EXPECT_TRUE(D->dirBackward->Checked());
    EXPECT_EQ(D->OriginGroup->ItemIndex(), 1);
    EXPECT_FALSE(D->HelpBut->Visible());
    EXPECT_EQ(D->OKBut->Left(), 270); // OK in Cancel's place, Cancel in Help's
    EXPECT_EQ(D->CancelBut->Left(), 350);
    D->SearText->SetText("found");
    D->WholeWord->SetChecked(true);
    D->ScopeGroup->SetItemIndex(0);
    D->OKButClick(D->OKBut);
    D.reset();
    TSearchOptions &O = Reloaded();
    EXPECT_EQ(EdToUtf8(O.TextToFind), "found");
    EXPECT_TRUE(O.WholeWordsOnly);
    EXPECT_EQ(O.Scope, ssGlobal);
    EXPECT_EQ(O.Origin, soEntireScope);
}

TEST_F(SearchDialogs, ModelessWindowFindsReplacesAndGoesToLines) {
    GetSearchOptions().Scope = ssGlobal;
    TMemoSource Source(nullptr);
    Load(Source, {"one apple", "two apples", "three"});
    SetActiveMemoSource(&Source);
    TFrmSearRepl *F = ShowSearchReplaceForm(0);
    Display.ProcessMessages();
    EXPECT_FALSE(F->ExPanel->Visible()); // opens with the options hidden
    Display.ClickControl(F->ExBtn);
    EXPECT_TRUE(F->ExPanel->Visible());
    EXPECT_EQ(F->ExBtn->Caption(), "&Less");
    F->CaseSens->SetChecked(false);
    F->dirForward->SetChecked(true);
    F->RegularExprBox->SetChecked(false);

    // Find
    F->SearText->SetText("apple");
    Display.ClickControl(F->FindBtn);
    EXPECT_EQ(Source.FoundRect(), (TMemoRect{4, 0, 9, 1}));
    EXPECT_EQ(Source.CaretPoint(), (TMemoPoint{9, 0}));
    EXPECT_EQ(F->InfoLbl->Caption(), "");
    F->SearText->SetText("pear");
    Display.ClickControl(F->FindBtn);
    for (TLabel *L : {F->InfoLbl, F->InfoLbl1, F->InfoLbl2})
        EXPECT_EQ(L->Caption(), "Search string 'pear' not found");
    EXPECT_EQ(GetSearchOptions().Origin, soFromCursor);
    EXPECT_FALSE(GetSearchOptions().PromptOnReplace);

    // Replace all on the Replace page
    Source.SetCaretPos(0, 0);
    F->ShowPage(1);
    EXPECT_TRUE(F->ReplBtn->Default());
    F->SearText1->SetText("apple");
    F->ReplText->SetText("plum");
    Display.ClickControl(F->ReplAllBtn);
    EXPECT_EQ(RawLines(Source), L({"one plum", "two plums", "three"}));
    EXPECT_EQ(F->InfoLbl1->Caption(), "2 replacements have been made");

    // Go to: the options panel closes, Go To is the default button
    F->ShowPage(2);
    EXPECT_FALSE(F->ExPanel->Visible());
    EXPECT_TRUE(F->GoToBtn->Default() && F->GoToBtn->Visible());
    EXPECT_FALSE(F->FindBtn->Enabled());
    F->LineEd->SetText("3");
    Display.ClickControl(F->GoToBtn);
    EXPECT_EQ(Source.CaretLine(), 2);
    F->GotoBox->SetItemIndex(1);
    F->LineEd->SetText("4");
    Display.ClickControl(F->GoToBtn);
    EXPECT_EQ(F->InfoLbl2->Caption(), "Bookmark 4 not found");
    F->LineEd->SetText("x");
    EXPECT_THROW(F->GoToBtnClick(F->GoToBtn), EConvertError);

    Display.SaveSnapshot(F->Handle(), TEST_BINARY_DIR "/search_replace_form.png");
    SetActiveMemoSource(nullptr);
    Display.ClickControl(F->CloseBtn);
    Display.ProcessMessages();
    EXPECT_EQ(SearchReplaceForm(), nullptr); // the window frees itself
}

TEST_F(SearchDialogs, InputNumberReadsTheNumberOnOk) {
    int Value = 7;
    Display.Enqueue([] {
        auto *F = dynamic_cast<TInputLineForm *>(Screen->ActiveForm());
        ASSERT_NE(F, nullptr);
        EXPECT_EQ(F->Caption(), "Go to line");
        EXPECT_EQ(F->PropEdit->Text(), "7");
        F->PropEdit->SetText("42");
        F->OkBut->Click();
    });
    EXPECT_TRUE(InputNumber("Go to line", "&Line:", 0, Value));
    EXPECT_EQ(Value, 42);
}

TEST_F(SearchDialogs, TheModelShowsEachDialogToItsCreateEventFirst) {
    TMemoSource Source(nullptr);
    Load(Source, {"needle"});
    std::vector<AnsiString> created;
    Source.OnCreateDialog = [&](TObject *Sender, TCustomForm *Dialog) {
        EXPECT_EQ(Sender, &Source);
        created.push_back(Dialog->ClassName());
        Dialog->SetCaption("Adjusted");
    };
    AnsiString shownCaption;
    auto cancelShown = [&] {
        TCustomForm *F = Screen->ActiveForm();
        ASSERT_NE(F, nullptr);
        shownCaption = F->Caption();
        F->SetModalResult(mrCancel);
    };
    Display.Enqueue(cancelShown);
    EXPECT_EQ(ExecuteFindDialog(Source), mrCancel);
    EXPECT_EQ(shownCaption, "Adjusted");
    Display.Enqueue(cancelShown);
    EXPECT_EQ(ExecuteReplaceDialog(Source), mrCancel);
    EXPECT_EQ(created, (std::vector<AnsiString>{"TSrchDialog", "TReplDialog"}));

    // A read-only model has nothing to replace: no dialog is made.
    Source.SetReadOnly(true);
    EXPECT_EQ(CreateReplaceDialog(Source), nullptr);
    EXPECT_EQ(ExecuteReplaceDialog(Source), mrNone);
    EXPECT_EQ(created.size(), 2u);

    // The modeless window is announced to the active model when it is first made.
    SetActiveMemoSource(&Source);
    TFrmSearRepl *F = ShowSearchReplaceForm(0);
    EXPECT_EQ(created.back(), "TFrmSearRepl");
    EXPECT_EQ(F->Caption(), "Adjusted");
    SetActiveMemoSource(nullptr);
    Display.ClickControl(F->CloseBtn);
    Display.ProcessMessages();
}

TEST_F(SearchDialogs, ExecutingTheDialogsPrefillsFindsAndSurvivesAFreedModel) {
    GetSearchOptions().RegularExpr = false;
    GetSearchOptions().Direction = sdForward;
    auto Source = std::make_unique<TMemoSource>(nullptr);
    Load(*Source, {"one apple", "two apples"});
    Source->SetOptions(Source->Options() + TStringsOptions{soFindTextAtCursor});
    Source->SetCaretPos(5, 1); // in "apples"
    AnsiString prefilled;
    Display.Enqueue([&] {
        auto *D = dynamic_cast<TSrchDialog *>(Screen->ActiveForm());
        ASSERT_NE(D, nullptr);
        prefilled = D->SearText->GetText();
        D->SearText->SetText("one");
        D->OKBut->Click();
    });
    EXPECT_EQ(ExecuteFindDialog(*Source), mrOk);
    EXPECT_EQ(prefilled, "apples");
    EXPECT_EQ(Source->CaretPoint(), (TMemoPoint{3, 0})) << "found from the top: after \"one\"";
    // The model goes away while its dialog is open: nothing is searched afterwards.
    Display.Enqueue([&] {
        TCustomForm *D = Screen->ActiveForm();
        ASSERT_NE(D, nullptr);
        Source.reset();
        D->SetModalResult(mrOk);
    });
    TMemoSource *Raw = Source.get();
    EXPECT_EQ(ExecuteFindDialog(*Raw), mrOk);
    EXPECT_EQ(Source, nullptr);
}

TEST_F(SearchDialogs, WithModalDialogsOffTheSharedWindowOpens) {
    TMemoSource Source(nullptr);
    Load(Source, {"red green", "blue"});
    EXPECT_FALSE(ShowSearchForm(Source, false)) << "modal dialogs are the default";
    SetModalSearchDialogs(false);
    Source.SetOptions(Source.Options() + TStringsOptions{soFindTextAtCursor});
    Source.SetCaretPos(6, 0);
    EXPECT_EQ(ExecuteReplaceDialog(Source), mrNone);
    TFrmSearRepl *F = SearchReplaceForm();
    ASSERT_NE(F, nullptr);
    EXPECT_EQ(F->PageControl->ActivePageIndex(), 1);
    EXPECT_EQ(F->SearText1->GetText(), "green");
    EXPECT_EQ(ActiveMemoSource(), &Source);
    SetModalSearchDialogs(true);
    SetActiveMemoSource(nullptr);
    F->Close();
    Display.ProcessMessages();
}
