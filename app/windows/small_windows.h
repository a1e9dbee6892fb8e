// The small windows: "Quick Tips" at start-up (TwinTips), the information window that explains
// how the program works (TwinStupid), the about window (TwinAbout) and the one-line text prompt
// the scan window uses (TwinFilePrompt).
#pragma once

#include "platform/ui/forms.h"

#include <memory>

class TButton;
class TImage;
class TCheckBox;
class TLabel;
class TMenuItem;
class TPAppSettings;
class TPFormSettings;
class TStringList;
class TSxButton;
class TSxCheckBox;
class TSxEdit;
class TSxLabel;

class TwinTips : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    explicit TwinTips(TComponent *AOwner);
    ~TwinTips() override;

    TLabel *lblTip = nullptr;
    TSxCheckBox *CheckBox1 = nullptr;
    TSxButton *btnPrevious = nullptr;
    TSxButton *btnNext = nullptr;
    TSxButton *btnClose = nullptr;

    // Reads every line of the file; a read error raises EInOutError.
    void LoadTips(const AnsiString &Path);
    TStringList *Tips() const { return FTips.get(); }
    int TipIndex() const { return FIndex; }
    // Shows the tip at Index (kept inside the list).
    void ShowTip(int Index);
    TMenuItem *MenuItem() const { return FMenuItem; }
    void SetMenuItem(TMenuItem *Value) { FMenuItem = Value; }

    void NextClick(TObject *Sender);
    void PreviousClick(TObject *Sender);
    void CloseClick(TObject *Sender);
    void CheckBox1Click(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);

  private:
    std::unique_ptr<TStringList> FTips;
    int FIndex = 0;
    AnsiString FPath;
    TMenuItem *FMenuItem = nullptr;
};

class TwinStupid : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TImage *Image1 = nullptr;
    TSxCheckBox *CheckBox1 = nullptr;
    TSxButton *btnClose = nullptr;
    TPFormSettings *PFormSettings1 = nullptr;

    void Loaded() override;
    void CloseClick(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
};

class TwinAbout : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TLabel *lblProduct = nullptr;
    TLabel *lblWeb = nullptr;
    TSxButton *btnClose = nullptr;

    void FormCreate(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void WebClick(TObject *Sender);
};

class TwinFilePrompt : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;
    ~TwinFilePrompt() override;

    TLabel *Label1 = nullptr;
    TSxEdit *SxEdit1 = nullptr;
    TSxButton *btnOk = nullptr;
    TSxButton *btnCancel = nullptr;
    bool OkPressed = false;

    void OkClick(TObject *Sender);
    void CancelClick(TObject *Sender);
};

// The maker's web site, opened by the about window.
inline constexpr const char *MakerWebSite = "https://www.quillvane.com/";

// At the main window's first show: the tips window when "TIPS.TXT" (any case) is in the program's
// folder, otherwise the menu item is unchecked. MenuItem may be nullptr.
void ShowTips(TMenuItem *MenuItem);
// The menu command: flips the check and renames the tips file between "tips.txt" and
// "tips2.txt"; a rename that fails is ignored.
void ToggleTipsOnStartup(TMenuItem *MenuItem);
// The information window, unless its "Don't show this again" box was checked before. Its box is
// kept through AppSettings, the main window's settings store (nullptr: not kept).
void ShowInformationWindow(TPAppSettings *AppSettings);
void ShowAbout();
// The prompt window with Question; the typed text when "Ok" closed it, else empty text.
AnsiString PromptForText(const AnsiString &Question);
// For a window without a Cancel button: Escape (Alt not held) that no control took closes Form,
// through its close query. True when Message was that key and is answered.
bool CloseOnEscape(TForm &Form, TMessage &Message);
// Opens a web or mail address with the desktop's program; when that fails, a warning says why and
// shows the address, so that it can be typed into a browser by hand.
void OpenAddressOrWarn(const AnsiString &Address);

extern TwinTips *winTips;
extern TwinFilePrompt *winFilePrompt;
