#include "controls/sx_dialogs.h"

#include "platform/core/properties.h"
#include "platform/core/scope_guard.h"
#include "platform/core/streams.h"

#include <array>

const TMetaClass TSxOpenDialog::StaticClass("TSxOpenDialog", &TOpenDialog::StaticClass, &TSxOpenDialog::Publish,
                                            &ComponentFactory<TSxOpenDialog>);
const TMetaClass TSxSaveDialog::StaticClass("TSxSaveDialog", &TSaveDialog::StaticClass, &TSxSaveDialog::Publish,
                                            &ComponentFactory<TSxSaveDialog>);

namespace sxcontrols {
namespace {
// What both file dialogs add to the platform dialog's published properties.
template <class T> void PublishFileDialogExtras(TPropertyTable &Table) {
    TPublisher<T> p(Table);
    // The base's, again with the setters that reach an open window.
    p.Set("Options", OpenOptionInfo, &T::Options, &T::SetOptions).Default(TOpenOptions{ofHideReadOnly, ofEnableSizing});
    p.String("Filter", &T::Filter, &T::SetFilter);
    p.Integer("FilterIndex", &T::FilterIndex, &T::SetFilterIndex).Default(1);
    p.Integer("FormWidth", &T::FormWidth, &T::SetFormWidth).Default(-1);
    p.Integer("FormHeight", &T::FormHeight, &T::SetFormHeight).Default(-1);
    p.Enumeration("FormWindowState", WindowStateInfo, &T::FormWindowState, &T::SetFormWindowState).Default(wsNormal);
    p.Integer("FormSplitterPos", &T::FormSplitterPos, &T::SetFormSplitterPos).Default(-1);
    p.Event("OnAddListItem", &T::OnAddListItem, &T::SetOnAddListItem);
    p.Event("OnAddTreeItem", &T::OnAddTreeItem, &T::SetOnAddTreeItem);
    p.Event("OnFormShow", &T::OnFormShow);
    p.Event("OnFormClose", &T::OnFormClose);
    p.Event("OnFolderChanged", &T::OnFolderChanged);
    p.Event("OnSelectionChanged", &T::OnSelectionChanged);
    p.Event("OnTypeChanged", &T::OnTypeChanged);
    p.Event("OnAddComboItem", &T::OnAddComboItem);
    p.Event("OnInitialized", &T::OnInitialized);
}
} // namespace
} // namespace sxcontrols

namespace sxcontrols {
namespace {
// Writes that a running window takes at once.
template <class T> void SetOptionsOf(T *Dialog, TOpenOptions Value) {
    Dialog->TOpenDialog::SetOptions(Value);
    if (Dialog->RunningWindow)
        Dialog->RunningWindow->TakeOptions(Value);
}
template <class T> void SetFilterOf(T *Dialog, const AnsiString &Value) {
    Dialog->TOpenDialog::SetFilter(Value);
    if (Dialog->RunningWindow)
        Dialog->RunningWindow->TakeFilter(Value);
}
template <class T> int FilterIndexOf(const T *Dialog) {
    return Dialog->RunningWindow ? Dialog->RunningWindow->FilterIndex() : Dialog->TOpenDialog::FilterIndex();
}
template <class T> void SetFilterIndexOf(T *Dialog, int Value) {
    Dialog->TOpenDialog::SetFilterIndex(Value);
    if (Dialog->RunningWindow)
        Dialog->RunningWindow->TakeFilterIndex(Value);
}
} // namespace
} // namespace sxcontrols

void TSxOpenDialog::Publish(TPropertyTable &Table) { sxcontrols::PublishFileDialogExtras<TSxOpenDialog>(Table); }
void TSxSaveDialog::Publish(TPropertyTable &Table) { sxcontrols::PublishFileDialogExtras<TSxSaveDialog>(Table); }

namespace sxcontrols {
namespace {
TSxFileDialogWindow &FileDialogWindow() {
    static TSxFileDialogWindow window;
    return window;
}
} // namespace
} // namespace sxcontrols

void SetSxFileDialogWindow(TSxFileDialogWindow Window) { sxcontrols::FileDialogWindow() = std::move(Window); }

namespace sxcontrols {
namespace {
constexpr int ShellStateBytes = 4 + 4 + 1, FileStateBytes = 1 + 4;
// Larger than any screen: a stored size beyond it is damage, not a window.
constexpr int MaxFormExtent = 32767;

void PutInt(std::uint8_t *At, int Value) {
    for (int i = 0; i < 4; ++i)
        At[i] = std::uint8_t(std::uint32_t(Value) >> (8 * i));
}

int GetInt(const std::uint8_t *At) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= std::uint32_t(At[i]) << (8 * i);
    return int(v);
}

bool SaneExtent(int Value) { return Value >= -1 && Value <= MaxFormExtent; }
} // namespace
} // namespace sxcontrols

void TSxShellDialogFormState::WriteFormState(TStream *Stream) const {
    using namespace sxcontrols;
    std::array<std::uint8_t, ShellStateBytes> bytes{};
    PutInt(&bytes[0], FormWidth);
    PutInt(&bytes[4], FormHeight);
    bytes[8] = std::uint8_t(FormWindowState);
    Stream->WriteBuffer(bytes.data(), ShellStateBytes);
}

bool TSxShellDialogFormState::ReadFormState(TStream *Stream) {
    using namespace sxcontrols;
    std::array<std::uint8_t, ShellStateBytes> bytes{};
    TSxShellDialogFormState read;
    bool sound = Stream->Read(bytes.data(), ShellStateBytes) == ShellStateBytes;
    if (sound) {
        read.FormWidth = GetInt(&bytes[0]);
        read.FormHeight = GetInt(&bytes[4]);
        read.FormWindowState = TWindowState(std::min<int>(bytes[8], wsMaximized));
        sound = bytes[8] <= wsMaximized && SaneExtent(read.FormWidth) && SaneExtent(read.FormHeight);
    }
    *this = sound ? read : TSxShellDialogFormState{};
    return sound;
}

void TSxFileDialogFormState::WriteFormState(TStream *Stream) const {
    using namespace sxcontrols;
    TSxShellDialogFormState::WriteFormState(Stream);
    std::array<std::uint8_t, FileStateBytes> bytes{};
    bytes[0] = ShowTree ? 1 : 0;
    PutInt(&bytes[1], FormSplitterPos);
    Stream->WriteBuffer(bytes.data(), FileStateBytes);
}

bool TSxFileDialogFormState::ReadFormState(TStream *Stream) {
    using namespace sxcontrols;
    TSxFileDialogFormState read;
    std::array<std::uint8_t, FileStateBytes> bytes{};
    bool sound = read.TSxShellDialogFormState::ReadFormState(Stream) &&
                 Stream->Read(bytes.data(), FileStateBytes) == FileStateBytes;
    if (sound) {
        read.ShowTree = bytes[0] != 0;
        read.FormSplitterPos = GetInt(&bytes[1]);
        sound = SaneExtent(read.FormSplitterPos);
    }
    *this = sound ? read : TSxFileDialogFormState{};
    return sound;
}

void TakeFormState(TSxShellDialogFormState &State, const TCustomForm *Form) {
    State.FormWindowState = Form->WindowState();
    if (Form->WindowState() == wsNormal) {
        State.FormWidth = Form->Width();
        State.FormHeight = Form->Height();
    }
}

void ApplyFormState(const TSxShellDialogFormState &State, TCustomForm *Form) {
    if (State.FormWidth > 0)
        Form->SetWidth(State.FormWidth);
    if (State.FormHeight > 0)
        Form->SetHeight(State.FormHeight);
    Form->SetWindowState(State.FormWindowState);
}

void TSxFileDialogExtras::SetOnAddListItem(TSxShListAddItemEvent Value) {
    FOnAddListItem = std::move(Value);
    if (RunningWindow)
        RunningWindow->TakeAddItemFilters();
}

void TSxFileDialogExtras::SetOnAddTreeItem(TSxShTreeAddItemEvent Value) {
    FOnAddTreeItem = std::move(Value);
    if (RunningWindow)
        RunningWindow->TakeAddItemFilters();
}

void TSxFileDialogExtras::SetFormSplitterPos(int Value) {
    FFormState.FormSplitterPos = Value;
    if (RunningWindow)
        RunningWindow->TakeSplitterPos(Value);
}

void TSxFileDialogExtras::SetHistoryList(const TStrings *Value) {
    if (Value)
        FHistoryList.Assign(Value);
    else
        FHistoryList.Clear();
}

bool TSxFileDialogExtras::RunGuarded(TOpenDialog *Dialog, bool Save, const std::function<bool()> &Platform) {
    if (FExecuting)
        throw Exception(Dialog->ClassName() + " already executing");
    FExecuting = true;
    TScopeExit lower([this] { FExecuting = false; });
    if (const TSxFileDialogWindow &window = sxcontrols::FileDialogWindow())
        return window(Dialog, Save);
    return Platform();
}

bool TSxOpenDialog::Execute() {
    // A subclass that saves (the picture save dialog) runs the window in save mode.
    return RunGuarded(this, IsSaveDialog(), [this] { return TOpenDialog::Execute(); });
}

bool TSxSaveDialog::Execute() {
    return RunGuarded(this, true, [this] { return TSaveDialog::Execute(); });
}

void TSxOpenDialog::SetOptions(TOpenOptions Value) { sxcontrols::SetOptionsOf(this, Value); }
void TSxOpenDialog::SetFilter(const AnsiString &Value) { sxcontrols::SetFilterOf(this, Value); }
int TSxOpenDialog::FilterIndex() const { return sxcontrols::FilterIndexOf(this); }
void TSxOpenDialog::SetFilterIndex(int Value) { sxcontrols::SetFilterIndexOf(this, Value); }
void TSxSaveDialog::SetOptions(TOpenOptions Value) { sxcontrols::SetOptionsOf(this, Value); }
void TSxSaveDialog::SetFilter(const AnsiString &Value) { sxcontrols::SetFilterOf(this, Value); }
int TSxSaveDialog::FilterIndex() const { return sxcontrols::FilterIndexOf(this); }
void TSxSaveDialog::SetFilterIndex(int Value) { sxcontrols::SetFilterIndexOf(this, Value); }
