#include "editor/dialogs/print_dialogs.h"
#include "editor/tests/dialog_fixture.h"
#include "editor/valueedit/popup_list_box.h"

#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/list_box.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

namespace {

class PrintDialogs : public DialogTest {
  protected:
    // Runs the options form; Script acts on it while it is shown.
    bool Run(TEdPrintOptions &Options, bool Selection, std::function<void(TMemoPrintForm *)> Script) {
        Display.Enqueue([Script] {
            auto *F = dynamic_cast<TMemoPrintForm *>(Screen->ActiveForm());
            ASSERT_NE(F, nullptr);
            Script(F);
        });
        return ExecutePrintOptions(Options, Selection);
    }
};

} // namespace

TEST_F(PrintDialogs, OptionsShowAndComeBackAsASet) {
    TEdPrintOptions Options = TEdPrintOptions() << poShowProgress;
    EXPECT_TRUE(Run(Options, false, [](TMemoPrintForm *F) {
        for (TCheckBox *B : {F->HeaderCheck, F->LineNumbersCheck, F->SyntaxPrintCheck, F->UseColorCheck,
                             F->WrapLinesCheck, F->PrintSelCheck})
            EXPECT_FALSE(B->Checked()) << B->Name();
        EXPECT_TRUE(F->ShowPrintProgress->Checked());
        F->OkBut->Click();
    }));
    EXPECT_EQ(Options, TEdPrintOptions() << poShowProgress);

    EXPECT_TRUE(Run(Options, true, [](TMemoPrintForm *F) {
        EXPECT_TRUE(F->PrintSelCheck->Checked());
        F->ShowPrintProgress->SetChecked(false);
        for (TCheckBox *B :
             {F->HeaderCheck, F->LineNumbersCheck, F->SyntaxPrintCheck, F->UseColorCheck, F->WrapLinesCheck})
            B->SetChecked(true);
        F->OkBut->Click();
    }));
    EXPECT_EQ(Options, TEdPrintOptions() << poPrintSel << poPrintHeader << poLineNumbers << poPrintSyntax << poInColor
                                         << poWrapLines);

    const TEdPrintOptions Before = Options;
    EXPECT_FALSE(Run(Options, false, [](TMemoPrintForm *F) {
        F->HeaderCheck->SetChecked(false);
        F->CancelBut->Click();
    }));
    EXPECT_EQ(Options, Before);
}

TEST_F(PrintDialogs, HiddenHelpMovesTheButtonsAndSelectionRenamesTheForm) {
    std::unique_ptr<TMemoPrintForm> F(CreateForm<TMemoPrintForm>(Application));
    EXPECT_FALSE(F->HelpBut->Visible());
    EXPECT_EQ(F->OkBut->Left(), 264);
    EXPECT_EQ(F->CancelBut->Left(), 344);
    EXPECT_EQ(F->SetupBut->Left(), 184);
    EXPECT_EQ(F->OkBut->Caption(), "OK");
    EXPECT_EQ(F->ShowPrintProgress->Caption(), "Show &print progress");
    F->PrintSelCheck->SetChecked(true);
    F->PrintSelCheckChange(F->PrintSelCheck);
    EXPECT_EQ(F->Caption(), "Print Selection");
    F->PrintSelCheck->SetChecked(false);
    F->PrintSelCheckChange(F->PrintSelCheck);
    EXPECT_EQ(F->Caption(), "Print");
}

TEST_F(PrintDialogs, ProgressFormStacksItsLabels) {
    std::unique_ptr<TMemoPrintProgress> F(CreateForm<TMemoPrintProgress>(Application));
    F->Show();
    Display.ProcessMessages();
    EXPECT_EQ(F->Caption(), "Printing Status");
    EXPECT_LT(F->lblPrinter->Top(), F->lblFileName->Top());
    EXPECT_LT(F->lblFileName->Top(), F->lblProgress->Top());
    EXPECT_EQ(F->ProgressBar->Max(), 100);
    Display.SaveSnapshot(F->Handle(), TEST_BINARY_DIR "/print_progress.png");
}

TEST_F(PrintDialogs, EveryCheckBoxAndTheMarginEditCarryAHiddenPopupList) {
    std::unique_ptr<TMemoPrintForm> F(CreateForm<TMemoPrintForm>(Application));
    int lists = 0;
    for (TWinControl *C : std::initializer_list<TWinControl *>{F->PrintSelCheck, F->HeaderCheck, F->LineNumbersCheck,
                                                               F->SyntaxPrintCheck, F->UseColorCheck, F->WrapLinesCheck,
                                                               F->ShowPrintProgress, F->LeftMarginEdit}) {
        SCOPED_TRACE(C->Name());
        ASSERT_EQ(C->ControlCount(), 1);
        auto *P = dynamic_cast<TPopupListBox *>(C->Controls(0));
        ASSERT_NE(P, nullptr);
        EXPECT_FALSE(P->Visible());
        EXPECT_FALSE(P->TabStop());
        EXPECT_EQ(P->Width(), 121);
        EXPECT_EQ(P->Height(), 80);
        EXPECT_EQ(P->ItemHeight(), 13);
        ++lists;
    }
    EXPECT_EQ(lists, 8);
}

TEST_F(PrintDialogs, SetupListsThePrintServicesPrintersOrSaysThereIsNone) {
    std::unique_ptr<TMemoPrintForm> F(CreateForm<TMemoPrintForm>(Application));
    // No printer: said so, nothing chosen.
    F->ListPrinters = [] { return std::vector<TPrinterInfo>{}; };
    AnsiString said;
    Display.Enqueue([&] {
        TCustomForm *box = Screen->ActiveForm();
        ASSERT_NE(box, nullptr);
        auto *message = dynamic_cast<TControl *>(box->FindComponent("Message"));
        ASSERT_NE(message, nullptr);
        said = message->Caption();
        box->SetModalResult(mrOk);
    });
    F->SetupBut->Click();
    EXPECT_EQ(said, "No printer is installed.");
    EXPECT_EQ(F->PrinterName, "");
    // Two printers: both listed, the default preselected; the one picked is kept.
    F->ListPrinters = [] {
        return std::vector<TPrinterInfo>{{"office", "Office laser", false}, {"lab", "", true}};
    };
    std::vector<AnsiString> listed;
    int preselected = -1;
    Display.Enqueue([&] {
        TCustomForm *dlg = Screen->ActiveForm();
        ASSERT_NE(dlg, nullptr);
        EXPECT_EQ(dlg->Caption(), "Print Setup");
        auto *list = dynamic_cast<TListBox *>(dlg->FindComponent("PrinterList"));
        ASSERT_NE(list, nullptr);
        for (int i = 0; i < list->Items()->Count(); ++i)
            listed.push_back(list->Items()->Strings(i));
        preselected = list->ItemIndex();
        list->SetItemIndex(0);
        dynamic_cast<TButton *>(dlg->FindComponent("OkBut"))->Click();
    });
    F->SetupBut->Click();
    EXPECT_EQ(listed, (std::vector<AnsiString>{"office - Office laser", "lab (default)"}));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(F->PrinterName, "office");
    // The machine's own print service answers without failing (its list is whatever it holds).
    EXPECT_NO_THROW(InstalledPrinters());
}
