// The "Server Profile Wizard": five pages from a profile name to a new site profile, handed to the
// sites window on "Finish". Only the buttons move between pages.
#pragma once

#include "platform/ui/forms.h"

class TButton;
class TCheckBox;
class TEdit;
class TImage;
class TPanel;
class TwinServers;

class TwinServerWizard : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TForm::TForm;

    TPanel *Page1 = nullptr;
    TPanel *Page2 = nullptr;
    TPanel *Page3 = nullptr;
    TPanel *Page4 = nullptr;
    TPanel *Page5 = nullptr;
    TEdit *eNickname = nullptr;
    TEdit *eUser = nullptr;
    TEdit *ePass = nullptr;
    TCheckBox *cAnon = nullptr;
    TCheckBox *cSavePass = nullptr;
    TEdit *eHost = nullptr;
    TEdit *eRemotePath = nullptr;
    TEdit *ePort = nullptr;
    TButton *Button4 = nullptr;
    TButton *Button5 = nullptr;
    // The picture on the last page: our own drawing; a click opens the help on site profiles.
    TImage *Image11 = nullptr;

    // The sites window that opened the wizard: it checks the name and takes the new profile.
    TwinServers *Sites = nullptr;

    // 1 to 5.
    int PageNumber() const { return FPage; }
    void ShowPage(int Number);

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void eNicknameKeyUp(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void eNicknameKeyDown(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void Button4Click(TObject *Sender);
    void Button1Click(TObject *Sender);
    void Button2Click(TObject *Sender);
    void ePassKeyDown(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void cAnonClick(TObject *Sender);
    void eHostChange(TObject *Sender);
    void eHostKeyUp(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void eHostKeyDown(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void eRemotePathKeyDown(TObject *Sender, unsigned short &Key, TShiftState Shift);
    void Button5Click(TObject *Sender);
    void Button3Click(TObject *Sender);
    void Button6Click(TObject *Sender);
    void Button7Click(TObject *Sender);
    void Button8Click(TObject *Sender);
    void Button9Click(TObject *Sender);
    void Button10Click(TObject *Sender);
    void Button11Click(TObject *Sender);
    void Button12Click(TObject *Sender);
    void Image11Click(TObject *Sender);

  private:
    int FPage = 1;
};

// Said when the port box holds no port number.
inline constexpr const char *BadPortMessage = "The port must be a number from 1 to 65535. Most FTP servers use 21.";

// The page the wizard's picture opens.
inline constexpr const char *ProfileWizardHelpAddress = "https://www.quillvane.com/farrowdex/help/server-profiles/";

// Draws the wizard's closing picture (a server with a tick) into Canvas, Size pixels square.
void DrawProfileDonePicture(TCanvas *Canvas, int Size);
