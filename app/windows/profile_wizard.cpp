#include "app/windows/profile_wizard.h"

#include "app/common/helpers.h"
#include "app/publish/server_profiles.h"
#include "app/windows/proxy_window.h"
#include "app/windows/sites_window.h"
#include "app/windows/small_windows.h"
#include "app/windows/upload_window.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/graphics/canvas.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/panels.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>

const TMetaClass TwinServerWizard::StaticClass("TwinServerWizard", &TForm::StaticClass, &TwinServerWizard::Publish,
                                               &ComponentFactory<TwinServerWizard>);

void TwinServerWizard::Publish(TPropertyTable &Table) {
    TPublisher<TwinServerWizard> p(Table);
    p.Field("Page1", &TwinServerWizard::Page1);
    p.Field("Page2", &TwinServerWizard::Page2);
    p.Field("Page3", &TwinServerWizard::Page3);
    p.Field("Page4", &TwinServerWizard::Page4);
    p.Field("Page5", &TwinServerWizard::Page5);
    p.Field("eNickname", &TwinServerWizard::eNickname);
    p.Field("eUser", &TwinServerWizard::eUser);
    p.Field("ePass", &TwinServerWizard::ePass);
    p.Field("cAnon", &TwinServerWizard::cAnon);
    p.Field("cSavePass", &TwinServerWizard::cSavePass);
    p.Field("eHost", &TwinServerWizard::eHost);
    p.Field("eRemotePath", &TwinServerWizard::eRemotePath);
    p.Field("ePort", &TwinServerWizard::ePort);
    p.Field("Button4", &TwinServerWizard::Button4);
    p.Field("Button5", &TwinServerWizard::Button5);
    p.Field("Image11", &TwinServerWizard::Image11);
    p.Method("FormCreate", &TwinServerWizard::FormCreate);
    p.Method("FormShow", &TwinServerWizard::FormShow);
    p.Method("eNicknameKeyUp", &TwinServerWizard::eNicknameKeyUp);
    p.Method("eNicknameKeyDown", &TwinServerWizard::eNicknameKeyDown);
    p.Method("Button4Click", &TwinServerWizard::Button4Click);
    p.Method("Button1Click", &TwinServerWizard::Button1Click);
    p.Method("Button2Click", &TwinServerWizard::Button2Click);
    p.Method("ePassKeyDown", &TwinServerWizard::ePassKeyDown);
    p.Method("cAnonClick", &TwinServerWizard::cAnonClick);
    p.Method("eHostChange", &TwinServerWizard::eHostChange);
    p.Method("eHostKeyUp", &TwinServerWizard::eHostKeyUp);
    p.Method("eHostKeyDown", &TwinServerWizard::eHostKeyDown);
    p.Method("eRemotePathKeyDown", &TwinServerWizard::eRemotePathKeyDown);
    p.Method("Button5Click", &TwinServerWizard::Button5Click);
    p.Method("Button3Click", &TwinServerWizard::Button3Click);
    p.Method("Button6Click", &TwinServerWizard::Button6Click);
    p.Method("Button7Click", &TwinServerWizard::Button7Click);
    p.Method("Button8Click", &TwinServerWizard::Button8Click);
    p.Method("Button9Click", &TwinServerWizard::Button9Click);
    p.Method("Button10Click", &TwinServerWizard::Button10Click);
    p.Method("Button11Click", &TwinServerWizard::Button11Click);
    p.Method("Button12Click", &TwinServerWizard::Button12Click);
    p.Method("Image11Click", &TwinServerWizard::Image11Click);
}

void TwinServerWizard::ShowPage(int Number) {
    TPanel *pages[] = {Page1, Page2, Page3, Page4, Page5};
    FPage = std::clamp(Number, 1, 5);
    TPanel *page = pages[FPage - 1];
    // The focus leaves a page with it, for the new page's first control.
    TWinControl *focused = ActiveControl();
    const bool moveFocus = !focused || !page->ContainsControl(focused);
    for (int i = 0; i < 5; ++i)
        pages[i]->SetVisible(i + 1 == FPage);
    SetCaption("Server Profile Wizard (Step " + IntToStr(FPage) + " of 5)");
    if (moveFocus && Showing())
        page->SelectFirst();
}

void DrawProfileDonePicture(TCanvas *Canvas, int Size) {
    // Drawn on a 96-pixel grid and scaled, so the picture needs no file beside the program.
    auto at = [Size](int V) { return V * Size / 96; };
    Canvas->Brush()->SetStyle(bsSolid);
    Canvas->Brush()->SetColor(clWhite);
    Canvas->FillRect(TRect{0, 0, Size, Size});
    // A sky-blue disc behind a server cabinet.
    Canvas->Pen()->SetColor(TColor(RGB(0x9C, 0xC8, 0xEE)));
    Canvas->Brush()->SetColor(TColor(RGB(0xD8, 0xEA, 0xFA)));
    Canvas->Ellipse(at(4), at(4), at(92), at(92));
    Canvas->Pen()->SetColor(TColor(RGB(0x40, 0x48, 0x58)));
    Canvas->Brush()->SetColor(TColor(RGB(0x7A, 0x84, 0x96)));
    Canvas->RoundRect(at(26), at(14), at(62), at(82), at(8), at(8));
    // Three drive bays, each with a lit lamp.
    for (int bay = 0; bay < 3; ++bay) {
        const int top = 22 + bay * 16;
        Canvas->Brush()->SetColor(TColor(RGB(0x4A, 0x52, 0x62)));
        Canvas->Rectangle(at(31), at(top), at(57), at(top + 10));
        Canvas->Brush()->SetColor(TColor(RGB(0x5C, 0xE0, 0x6A)));
        Canvas->Pen()->SetColor(TColor(RGB(0x2E, 0x8A, 0x38)));
        Canvas->Ellipse(at(50), at(top + 3), at(55), at(top + 8));
        Canvas->Pen()->SetColor(TColor(RGB(0x40, 0x48, 0x58)));
    }
    // A green badge with a white tick: the profile is ready.
    Canvas->Pen()->SetColor(TColor(RGB(0x1E, 0x7A, 0x2C)));
    Canvas->Brush()->SetColor(TColor(RGB(0x2E, 0xA8, 0x40)));
    Canvas->Ellipse(at(54), at(54), at(88), at(88));
    Canvas->Pen()->SetColor(clWhite);
    Canvas->Pen()->SetWidth(std::max(2, at(5)));
    const TPoint tick[] = {{at(62), at(71)}, {at(69), at(78)}, {at(81), at(63)}};
    Canvas->Polyline(tick);
    Canvas->Pen()->SetWidth(1);
}

void TwinServerWizard::FormCreate(TObject *) {
    for (TPanel *page : {Page1, Page2, Page3, Page4, Page5})
        page->SetAlign(alClient);
    if (Image11)
        DrawProfileDonePicture(Image11->Canvas(), std::min(Image11->Width(), Image11->Height()));
    ShowPage(1);
}

void TwinServerWizard::Image11Click(TObject *) { OpenAddressOrWarn(ProfileWizardHelpAddress); }

void TwinServerWizard::FormShow(TObject *) { eNickname->SetFocus(); }

void TwinServerWizard::eNicknameKeyUp(TObject *, unsigned short &, TShiftState) {
    Button4->SetEnabled(!eNickname->Text().empty());
}

void TwinServerWizard::eNicknameKeyDown(TObject *, unsigned short &Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        Button4Click(this);
    }
}

void TwinServerWizard::Button4Click(TObject *) {
    const AnsiString name = eNickname->Text();
    if (name.empty())
        return;
    if (Sites && Sites->ProfileExists(name)) {
        ShowMessage(DuplicateProfileMessage);
        return;
    }
    const AnsiString problem = ProfileNameProblem(name);
    if (!problem.empty()) {
        ShowMessage(problem);
        return;
    }
    ShowPage(2);
    eUser->SetFocus();
}

void TwinServerWizard::Button1Click(TObject *) {
    ShowPage(3);
    eHost->SetFocus();
}

void TwinServerWizard::Button2Click(TObject *) { ShowPage(1); }

void TwinServerWizard::ePassKeyDown(TObject *, unsigned short &Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        Button1Click(this);
    }
}

void TwinServerWizard::cAnonClick(TObject *) {
    if (cAnon->Checked()) {
        eUser->SetText("anonymous");
        ePass->SetText(AnonymousPassword);
    } else {
        eUser->SetText("");
        ePass->SetText("");
    }
}

void TwinServerWizard::eHostChange(TObject *) { Button5->SetEnabled(!eHost->Text().empty()); }

void TwinServerWizard::eHostKeyUp(TObject *Sender, unsigned short &, TShiftState) { eHostChange(Sender); }

void TwinServerWizard::eHostKeyDown(TObject *, unsigned short &Key, TShiftState) {
    if (Key == VK_RETURN) {
        Key = 0;
        Button5Click(this);
    }
}

void TwinServerWizard::eRemotePathKeyDown(TObject *Sender, unsigned short &Key, TShiftState Shift) {
    eHostKeyDown(Sender, Key, Shift);
}

void TwinServerWizard::Button5Click(TObject *) {
    if (eHost->Text().empty())
        return;
    // "host:port" is what many hosting letters give: the port goes to its own box.
    const AnsiString host = Trim(eHost->Text());
    const size_t colon = host.find(':');
    if (colon != AnsiString::npos && colon > 0 && host.find(':', colon + 1) == AnsiString::npos &&
        colon + 1 < host.size() && host.find_first_not_of("0123456789", colon + 1) == AnsiString::npos) {
        eHost->SetText(host.substr(0, colon));
        ePort->SetText(host.substr(colon + 1));
    }
    int port = 0;
    if (!TryStrToInt(Trim(ePort->Text()), port) || port < 1 || port > 65535) {
        ShowMessage(BadPortMessage);
        ePort->SetFocus();
        return;
    }
    ShowPage(4);
}

void TwinServerWizard::Button3Click(TObject *) { ShowPage(2); }
void TwinServerWizard::Button6Click(TObject *) { ShowPage(3); }
void TwinServerWizard::Button7Click(TObject *) { ShowPage(5); }
void TwinServerWizard::Button8Click(TObject *) { ShowPage(5); }
void TwinServerWizard::Button9Click(TObject *) { ShowProxyWindow(); }
void TwinServerWizard::Button10Click(TObject *) { ShowPage(4); }

void TwinServerWizard::Button11Click(TObject *) {
    if (Sites)
        Sites->SetWizardProfile(eNickname->Text(), eHost->Text(), eUser->Text(), ePass->Text(), eRemotePath->Text(),
                                cAnon->Checked(), cSavePass->Checked(), StrToIntDef(Trim(ePort->Text()), 21));
    SetModalResult(mrOk);
}

void TwinServerWizard::Button12Click(TObject *) { SetModalResult(mrCancel); }
