// The "Add Page" window: the owner enters a page by hand (title, address, text); "Ok" stores it in
// the current document's page database as a page added by hand.
#pragma once

#include "platform/ui/forms.h"

class TSxButton;
class TSxEdit;

class TaddPagewin : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TSxEdit *SxEdit1 = nullptr; // "Page Title:"
    TSxEdit *SxEdit2 = nullptr; // "Page URL:"
    TSxEdit *SxEdit3 = nullptr; // "Page Text:"
    TSxButton *SxButton1 = nullptr;
    TSxButton *SxButton2 = nullptr;

    // Empties the three boxes and shows the window modally.
    void ShowAddPage();
    void SxButton1Click(TObject *Sender);
    void SxButton2Click(TObject *Sender);
};

// The one Add Page window, made at start-up.
extern TaddPagewin *addPagewin;
