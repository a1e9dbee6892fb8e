// The "Files to Upload" window: after a save, the snippet the owner pastes into the site's pages
// and the project's files that must go onto the server, listed from the project folder itself,
// with "Upload Now" (the sites window with those files) and "Copy to Clipboard".
#pragma once

#include "platform/ui/forms.h"

class FflashMovie;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TSxBitBtn;
class TSxButton;
class TSxShellList;
class TSxShellTree;

class TwinReqFiles : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit TwinReqFiles(TComponent *AOwner);

    TPanel *Panel1 = nullptr;
    TLabel *Label1 = nullptr;
    TLabel *Label3 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TLabel *Label2 = nullptr;
    TMemo *Memo1 = nullptr;
    TGroupBox *GroupBox2 = nullptr;
    TLabel *Label4 = nullptr;
    TSxShellList *SxShellList1 = nullptr;
    TSxShellTree *SxShellTree1 = nullptr; // hidden: linked, it keeps folders out of the list
    TSxButton *SxButton3 = nullptr;
    TSxBitBtn *SxBitBtn2 = nullptr;

    // The document whose files are shown (nullptr: none).
    FflashMovie *Document = nullptr;

    void FormShow(TObject *Sender);
    void SxButton3Click(TObject *Sender);
    void SxBitBtn2Click(TObject *Sender);

  protected:
    void WndProc(TMessage &Message) override;
};

// Shows the window modally for the document: its snippet and its files.
void ShowRequiredFiles(FflashMovie *Document);
