// The print option and print progress forms of the editor. There is no print command here: the
// options form exchanges its choices as a TEdPrintOptions set, for an application that adds one.
#pragma once

#include "platform/core/set.h"
#include "platform/system/printers.h"
#include "platform/ui/forms.h"

#include <functional>
#include <vector>

class TButton;
class TCheckBox;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TProgressBar;

enum TEdPrintOption { poWrapLines, poInColor, poPrintSel, poPrintHeader, poLineNumbers, poPrintSyntax, poShowProgress };
using TEdPrintOptions = TSet<TEdPrintOption>;

class TMemoPrintForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TMemoPrintForm(TComponent *AOwner);

    TEdPrintOptions Options;
    // The printer chosen with "Setup..." (empty: the system's default).
    AnsiString PrinterName;
    // Where "Setup..." learns the printers: the system's print service.
    std::function<std::vector<TPrinterInfo>()> ListPrinters = InstalledPrinters;

    TGroupBox *gbxPrintDestination = nullptr, *gbxOptions = nullptr;
    TLabel *lblFileName = nullptr, *lblLeftMargin = nullptr;
    TCheckBox *PrintSelCheck = nullptr, *HeaderCheck = nullptr, *LineNumbersCheck = nullptr,
              *SyntaxPrintCheck = nullptr, *UseColorCheck = nullptr, *WrapLinesCheck = nullptr,
              *ShowPrintProgress = nullptr;
    TEdit *LeftMarginEdit = nullptr;
    TButton *SetupBut = nullptr, *OkBut = nullptr, *CancelBut = nullptr, *HelpBut = nullptr;

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void OkButClick(TObject *Sender);
    void SetupButClick(TObject *Sender);
    void PrintSelCheckChange(TObject *Sender);
};

class TMemoPrintProgress : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TMemoPrintProgress(TComponent *AOwner);

    TButton *btnCancel = nullptr;
    TPanel *pnlInfo = nullptr;
    TLabel *lblPrinter = nullptr, *lblFileName = nullptr, *lblProgress = nullptr;
    TProgressBar *ProgressBar = nullptr;

    void FormCreate(TObject *Sender);
};

// Lets the user pick one of Printers (the current one, else the default, preselected); true and
// Printer set on OK.
bool ExecutePrinterSetup(const std::vector<TPrinterInfo> &Printers, AnsiString &Printer);

// Shows the options form with Options ticked and the selection box as given; on OK the choices
// replace Options and true is returned.
bool ExecutePrintOptions(TEdPrintOptions &Options, bool PrintSelection);
