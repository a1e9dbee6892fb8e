// The "Proxy Server" window: edits the proxy settings kept in the registry. It is made each time it
// is opened and freed when it closes.
#pragma once

#include "platform/ui/forms.h"

class TButton;
class TComboBox;
class TEdit;
class TSxSpinEdit;

class TwindowProxy : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TEdit *Edit1 = nullptr;
    TEdit *Edit2 = nullptr;
    TEdit *Edit3 = nullptr;
    // The port, 0 to 30000.
    TSxSpinEdit *SpinEdit1 = nullptr;
    TComboBox *ComboBox1 = nullptr;
    TButton *Button1 = nullptr;
    TButton *Button2 = nullptr;

    // Both report a failure of the store in a message box; false then.
    bool LoadProxySettings();
    bool SaveProxySettings();

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

// Makes the window, shows it modally and frees it.
void ShowProxyWindow();
