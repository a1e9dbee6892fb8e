#include "editor/dialogs/print_dialogs.h"

#include "editor/dialogs/dialog_setup.h"
#include "platform/core/properties.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/range_controls.h"
#include "platform/ui/stdctrls/std_edit.h"
#include "platform/ui/stdctrls/std_label.h"

#include <memory>
#include <utility>

namespace {

// Check box and option pairs; the selection box is set by the caller, not on show.
std::pair<TCheckBox *, TEdPrintOption> ShownOptions(TMemoPrintForm &F, int I) {
    const std::pair<TCheckBox *, TEdPrintOption> Table[] = {
        {F.HeaderCheck, poPrintHeader}, {F.LineNumbersCheck, poLineNumbers}, {F.SyntaxPrintCheck, poPrintSyntax},
        {F.UseColorCheck, poInColor},   {F.ShowPrintProgress, poShowProgress}, {F.WrapLinesCheck, poWrapLines}};
    return Table[I];
}
constexpr int ShownOptionCount = 6;

} // namespace

const TMetaClass TMemoPrintForm::StaticClass("TMemoPrintForm", &TForm::StaticClass, &TMemoPrintForm::Publish,
                                             &ComponentFactory<TMemoPrintForm>);

void TMemoPrintForm::Publish(TPropertyTable &Table) {
    TPublisher<TMemoPrintForm> p(Table);
    using T = TMemoPrintForm;
    p.Field("gbxPrintDestination", &T::gbxPrintDestination);
    p.Field("gbxOptions", &T::gbxOptions);
    p.Field("lblFileName", &T::lblFileName);
    p.Field("lblLeftMargin", &T::lblLeftMargin);
    p.Field("PrintSelCheck", &T::PrintSelCheck);
    p.Field("HeaderCheck", &T::HeaderCheck);
    p.Field("LineNumbersCheck", &T::LineNumbersCheck);
    p.Field("SyntaxPrintCheck", &T::SyntaxPrintCheck);
    p.Field("UseColorCheck", &T::UseColorCheck);
    p.Field("WrapLinesCheck", &T::WrapLinesCheck);
    p.Field("ShowPrintProgress", &T::ShowPrintProgress);
    p.Field("LeftMarginEdit", &T::LeftMarginEdit);
    p.Field("SetupBut", &T::SetupBut);
    p.Field("OkBut", &T::OkBut);
    p.Field("CancelBut", &T::CancelBut);
    p.Field("HelpBut", &T::HelpBut);
    p.Method("FormCreate", &T::FormCreate);
    p.Method("FormShow", &T::FormShow);
    p.Method("OkButClick", &T::OkButClick);
    p.Method("SetupButClick", &T::SetupButClick);
    p.Method("PrintSelCheckChange", &T::PrintSelCheckChange);
}

TMemoPrintForm::TMemoPrintForm(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }

void TMemoPrintForm::FormCreate(TObject *) {
    ApplyMainFormFont(this);
    SetCaption("Print");
    gbxPrintDestination->SetCaption("File To Print:");
    PrintSelCheck->SetCaption("&Print selected block");
    gbxOptions->SetCaption("Options:");
    HeaderCheck->SetCaption("Header/page &number");
    LineNumbersCheck->SetCaption("&Line numbers");
    SyntaxPrintCheck->SetCaption("&Syntax print");
    UseColorCheck->SetCaption("Use &color");
    ShowPrintProgress->SetCaption("Show &print progress");
    WrapLinesCheck->SetCaption("&Wrap lines");
    lblLeftMargin->SetCaption("Left &margin:");
    SetupBut->SetCaption("Se&tup...");
    if (!EdShowHelpButtons)
        SetupBut->SetLeft(OkBut->Left());
    SetupDialogButtons(OkBut, CancelBut, HelpBut);
}

void TMemoPrintForm::FormShow(TObject *) {
    for (int I = 0; I < ShownOptionCount; ++I) {
        const auto [Box, Option] = ShownOptions(*this, I);
        Box->SetChecked(Options.Contains(Option));
    }
}

void TMemoPrintForm::OkButClick(TObject *) {
    TEdPrintOptions Chosen;
    if (PrintSelCheck->Checked())
        Chosen.Include(poPrintSel);
    for (int I = 0; I < ShownOptionCount; ++I) {
        const auto [Box, Option] = ShownOptions(*this, I);
        if (Box->Checked())
            Chosen.Include(Option);
    }
    Options = Chosen;
}

// This platform has no printers to set up.
void TMemoPrintForm::SetupButClick(TObject *) { ShowMessage("No printer is installed."); }

void TMemoPrintForm::PrintSelCheckChange(TObject *) {
    SetCaption(PrintSelCheck->Checked() ? "Print Selection" : "Print");
}

const TMetaClass TMemoPrintProgress::StaticClass("TMemoPrintProgress", &TForm::StaticClass,
                                                 &TMemoPrintProgress::Publish, &ComponentFactory<TMemoPrintProgress>);

void TMemoPrintProgress::Publish(TPropertyTable &Table) {
    TPublisher<TMemoPrintProgress> p(Table);
    using T = TMemoPrintProgress;
    p.Field("btnCancel", &T::btnCancel);
    p.Field("pnlInfo", &T::pnlInfo);
    p.Field("lblPrinter", &T::lblPrinter);
    p.Field("lblFileName", &T::lblFileName);
    p.Field("lblProgress", &T::lblProgress);
    p.Field("ProgressBar", &T::ProgressBar);
    p.Method("FormCreate", &T::FormCreate);
}

TMemoPrintProgress::TMemoPrintProgress(TComponent *AOwner) : TForm(AOwner) { RegisterEditorDialogClasses(); }

void TMemoPrintProgress::FormCreate(TObject *) {
    if (Application && Application->MainForm() && Application->MainForm() != this)
        SetFont(Application->MainForm()->Font());
    SetCaption("Printing Status");
    lblPrinter->SetCaption("Searching printers ...");
    lblProgress->SetCaption("Printing pages:    calculation ...");
    btnCancel->SetCaption("Cancel");
}

bool ExecutePrintOptions(TEdPrintOptions &Options, bool PrintSelection) {
    std::unique_ptr<TMemoPrintForm> F(CreateForm<TMemoPrintForm>(Application));
    F->Options = Options;
    F->PrintSelCheck->SetChecked(PrintSelection);
    if (F->ShowModal() != mrOk)
        return false;
    Options = F->Options;
    return true;
}
