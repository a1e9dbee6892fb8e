// The code window ("HTML"): shows the object/embed snippet the owner pastes into the site's pages
// in a read-only editor, with a button that copies it to the clipboard. Each opening makes a
// fresh window; closing releases it.
#pragma once

#include "platform/ui/forms.h"

class FflashMovie;
class TEdMemo;
class TGroupBox;
class TLabel;
class TPanel;
class TSxButton;

class ThtmlWindow : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    explicit ThtmlWindow(TComponent *AOwner);

    TPanel *Panel1 = nullptr;
    TLabel *Label1 = nullptr;
    TGroupBox *GroupBox1 = nullptr;
    TLabel *Label2 = nullptr;
    TEdMemo *EdMemo1 = nullptr;
    TSxButton *btnCopy = nullptr;
    TSxButton *btnClose = nullptr;

    // Copies the whole snippet, however the memo is scrolled or sized, and selects it.
    void CopyClick(TObject *Sender);
    void CloseClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

// Asks the document for its snippet and shows it in a new code window (not modal); no window
// when there is no snippet. Returns the window shown, or nullptr.
ThtmlWindow *ShowHtmlWindow(FflashMovie *Document);
