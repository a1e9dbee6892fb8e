#include "app/windows/proxy_window.h"

#include "app/publish/proxy_settings.h"
#include "controls/sx_edits.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <algorithm>
#include <memory>

const TMetaClass TwindowProxy::StaticClass("TwindowProxy", &TForm::StaticClass, &TwindowProxy::Publish,
                                           &ComponentFactory<TwindowProxy>);

void TwindowProxy::Publish(TPropertyTable &Table) {
    TPublisher<TwindowProxy> p(Table);
    p.Field("Edit1", &TwindowProxy::Edit1);
    p.Field("Edit2", &TwindowProxy::Edit2);
    p.Field("Edit3", &TwindowProxy::Edit3);
    p.Field("SpinEdit1", &TwindowProxy::SpinEdit1);
    p.Field("ComboBox1", &TwindowProxy::ComboBox1);
    p.Field("Button1", &TwindowProxy::Button1);
    p.Field("Button2", &TwindowProxy::Button2);
    p.Method("FormCreate", &TwindowProxy::FormCreate);
    p.Method("FormShow", &TwindowProxy::FormShow);
    p.Method("Button1Click", &TwindowProxy::Button1Click);
    p.Method("Button2Click", &TwindowProxy::Button2Click);
    p.Method("FormClose", &TwindowProxy::FormClose);
}

bool TwindowProxy::LoadProxySettings() {
    try {
        const AnsiString warning = ::LoadProxySettings();
        if (!warning.empty())
            ShowMessage(warning);
        return true;
    } catch (const EProxyStore &E) {
        ShowMessage(E.Message());
        return false;
    }
}

bool TwindowProxy::SaveProxySettings() {
    try {
        ::SaveProxySettings();
        return true;
    } catch (const EProxyStore &E) {
        ShowMessage(E.Message());
        return false;
    }
}

void TwindowProxy::FormCreate(TObject *) {
    ClearProxySettings();
    LoadProxySettings();
}

void TwindowProxy::FormShow(TObject *) {
    Edit1->SetFocus();
    Edit1->SetText(FtpProxyHostname);
    Edit2->SetText(FtpProxyLogin);
    Edit3->SetText(FtpProxyPassword);
    SpinEdit1->SetIntValue(std::clamp(StrToIntDef(FtpProxyPort, 0), 0, 30000));
    const int type = ProxyTypeIndex(FtpProxyType);
    if (type >= 0)
        ComboBox1->SetItemIndex(type);
}

void TwindowProxy::Button1Click(TObject *) {
    FtpProxyHostname = Edit1->Text();
    FtpProxyLogin = Edit2->Text();
    FtpProxyPassword = Edit3->Text();
    FtpProxyPort = IntToStr(static_cast<int>(SpinEdit1->ClampValue(SpinEdit1->Value())));
    FtpProxyType = ComboBox1->Text();
    SaveProxySettings();
    SetModalResult(mrOk);
}

void TwindowProxy::Button2Click(TObject *) { SetModalResult(mrCancel); }

void TwindowProxy::FormClose(TObject *, TCloseAction &Action) { Action = caHide; }

void ShowProxyWindow() {
    std::unique_ptr<TwindowProxy> window(CreateForm<TwindowProxy>(Application));
    window->ShowModal();
}
