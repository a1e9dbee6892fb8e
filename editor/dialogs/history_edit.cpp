#include "editor/dialogs/history_edit.h"

#include "editor/foundation/options.h"
#include "platform/core/properties.h"
#include "platform/core/sysutils.h"
#include "platform/system/registry.h"
#include "platform/ui/messages.h"
#include "platform/ui/stdctrls/std_edit.h"

const TMetaClass TEdHistoryEditor::StaticClass("TEdHistoryEditor", &TComboBox::StaticClass, &TEdHistoryEditor::Publish,
                                               &ComponentFactory<TEdHistoryEditor>);

void TEdHistoryEditor::Publish(TPropertyTable &Table) {
    TPublisher<TEdHistoryEditor> p(Table);
    p.String("RegName", &TEdHistoryEditor::RegName, &TEdHistoryEditor::SetRegName);
}

TEdHistoryEditor::TEdHistoryEditor(TComponent *AOwner) : TComboBox(AOwner) { HookHistoryEdit(); }

TEdHistoryEditor::~TEdHistoryEditor() {
    SaveHistory();
    FDestroying = true;
}

// Keys, leaving and the dialog's Enter query reach the edit part, not the combo box.
void TEdHistoryEditor::HookHistoryEdit() {
    TEdit *Edit = EditControl();
    if (!Edit)
        return;
    auto Inherited = Edit->OnKeyDown;
    Edit->OnKeyDown = [this, Inherited](TObject *Sender, unsigned short &Key, TShiftState Shift) {
        if (Key == VK_RETURN) {
            if (DroppedDown())
                SetDroppedDown(false);
            else
                AddToHistory();
            Key = 0;
            return;
        }
        if (Key == VK_ESCAPE && !DroppedDown()) {
            Key = 0;
            return;
        }
        if (Inherited)
            Inherited(Sender, Key, Shift);
    };
    auto InheritedExit = Edit->OnExit;
    Edit->OnExit = [this, InheritedExit](TObject *Sender) {
        AddToHistory();
        if (InheritedExit)
            InheritedExit(Sender);
    };
    auto Proc = Edit->WindowProc();
    Edit->SetWindowProc([this, Proc](TMessage &Message) {
        // Enter on a dialog's default button records the text first.
        if (Message.Msg == CM_WANTSPECIALKEY && Message.WParam == VK_RETURN && !DroppedDown())
            AddToHistory();
        Proc(Message);
    });
}

AnsiString TEdHistoryEditor::HistoryName() const {
    if (!FRegName.empty())
        return FRegName;
    AnsiString Path;
    for (const TComponent *O = Owner(); O; O = O->Owner())
        Path = O->Name() + Path;
    Path += Name();
    return Path.empty() ? AnsiString("Default") : Path;
}

void TEdHistoryEditor::Location(AnsiString &Key, AnsiString &Value) const {
    const AnsiString Full = AnsiString(EditorRootKey) + "EditHistory\\" + HistoryName();
    const auto Slash = Full.rfind('\\');
    Key = Full.substr(0, Slash);
    Value = Full.substr(Slash + 1);
}

void TEdHistoryEditor::AddToHistory() {
    const AnsiString Text = GetText();
    TStrings *List = Items();
    for (int I = List->Count() - 1; I >= 0; --I)
        if (AnsiSameText(List->Get(I), Text))
            List->Delete(I);
    if (!Text.empty())
        List->Insert(0, Text);
    while (List->Count() > MaxHistoryItems)
        List->Delete(List->Count() - 1);
    SetText(Text);
}

void TEdHistoryEditor::SaveHistory() {
    if (FDestroying || !HandleAllocated())
        return;
    AnsiString Key, Value;
    Location(Key, Value);
    AnsiString Joined;
    for (int I = 0; I < Items()->Count(); ++I)
        Joined += (I ? "\r\n" : "") + Items()->Get(I);
    TRegistry Reg;
    if (Reg.OpenKey(Key, true))
        Reg.WriteString(Value, Joined);
}

void TEdHistoryEditor::LoadHistory() {
    AnsiString Key, Value;
    Location(Key, Value);
    AnsiString Joined;
    TRegistry Reg(KEY_READ);
    if (Reg.OpenKeyReadOnly(Key))
        Joined = Reg.ReadString(Value);
    const AnsiString Text = GetText();
    Items()->SetText(Joined);
    while (Items()->Count() > MaxHistoryItems)
        Items()->Delete(Items()->Count() - 1);
    SetText(Text);
}

void TEdHistoryEditor::Loaded() {
    TComboBox::Loaded();
    LoadHistory();
}

void TEdHistoryEditor::CreateWnd() {
    TComboBox::CreateWnd();
    LoadHistory();
}

void TEdHistoryEditor::DestroyWnd() {
    SaveHistory();
    TComboBox::DestroyWnd();
}
