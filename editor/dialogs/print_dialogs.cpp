#include "editor/dialogs/print_dialogs.h"

#include "editor/dialogs/dialog_setup.h"
#include "platform/core/properties.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/list_box.h"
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

void TMemoPrintForm::SetupButClick(TObject *) {
    const std::vector<TPrinterInfo> printers = ListPrinters ? ListPrinters() : std::vector<TPrinterInfo>{};
    if (printers.empty()) {
        ShowMessage("No printer is installed.");
        return;
    }
    ExecutePrinterSetup(printers, PrinterName);
}

bool ExecutePrinterSetup(const std::vector<TPrinterInfo> &Printers, AnsiString &Printer) {
    auto F = std::make_unique<TForm>(Application);
    F->SetCaption("Print Setup");
    F->SetBorderStyle(bsDialog);
    F->SetPosition(poScreenCenter);
    F->SetClientWidth(320);
    F->SetClientHeight(200);
    auto *label = new TLabel(F.get());
    label->SetParent(F.get());
    label->SetName("PrinterLabel");
    label->SetBounds(8, 8, 300, 16);
    label->SetCaption("&Printer:");
    auto *list = new TListBox(F.get());
    list->SetParent(F.get());
    list->SetName("PrinterList");
    list->SetBounds(8, 28, 304, 128);
    label->SetFocusControl(list);
    int chosen = -1;
    for (size_t i = 0; i < Printers.size(); ++i) {
        const TPrinterInfo &p = Printers[i];
        AnsiString line = p.Name;
        if (!p.Description.empty() && p.Description != p.Name)
            line += " - " + p.Description;
        if (p.IsDefault)
            line += " (default)";
        list->Items()->Add(line);
        if (p.Name == Printer || (chosen < 0 && Printer.empty() && p.IsDefault))
            chosen = static_cast<int>(i);
    }
    list->SetItemIndex(chosen < 0 ? 0 : chosen);
    const auto button = [&](const char *Name, int Left, const char *Caption, TModalResult Result) {
        auto *b = new TButton(F.get());
        b->SetParent(F.get());
        b->SetName(Name);
        b->SetBounds(Left, 166, 75, 25);
        b->SetCaption(Caption);
        b->SetModalResult(Result);
        return b;
    };
    button("OkBut", 152, "OK", mrOk)->SetDefault(true);
    button("CancelBut", 236, "Cancel", mrCancel)->SetCancel(true);
    if (F->ShowModal() != mrOk || list->ItemIndex() < 0)
        return false;
    Printer = Printers[static_cast<size_t>(list->ItemIndex())].Name;
    return true;
}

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
