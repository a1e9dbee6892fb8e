// The suite's open and save dialogs. Execute shows the window the shell layer installs (the suite's
// open/save window, see RegisterShellControls); until one is installed, the platform's file dialog.
#pragma once

#include "platform/core/string_list.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/common_dialogs.h"

#include <functional>

class TStream;
struct TItemIdList;
class TSxShellListData;

// Whether the shell list and the shell tree show an item: the handler clears AllowAdd to leave it
// out. The views live in the shell layer; the dialogs hand the filters to them.
using TSxShListAddItemEvent = std::function<void(TObject *Sender, const TSxShellListData &Data, bool &AllowAdd)>;
using TSxShTreeAddItemEvent = std::function<void(TObject *Sender, const TItemIdList &ParentAbsIdList,
                                                 const TItemIdList &ItemRelIdList, bool &AllowAdd)>;
// The folder combo lists folders as the tree does, so its filter has the tree's form.
using TSxShAddItemEvent = TSxShTreeAddItemEvent;

// The command of a help request for a help context.
constexpr unsigned short HELP_CONTEXT = 1;
// A help request passed on from the window: answers whether it was handled.
using TSxHelpEvent = std::function<bool(unsigned short Command, intptr_t Data, bool &CallHelp)>;

// What a shell dialog keeps of its window between runs: the outer size (0 or less: the window's
// own) and the window state.
struct TSxShellDialogFormState {
    int FormWidth = -1;
    int FormHeight = -1;
    TWindowState FormWindowState = wsNormal;
    bool operator==(const TSxShellDialogFormState &) const = default;

    // Little-endian: width and height (32 bits each), then the state (one byte).
    void WriteFormState(TStream *Stream) const;
    // A stream that is short or holds values no window can take leaves the defaults and answers
    // false.
    bool ReadFormState(TStream *Stream);
};

// A file dialog also keeps whether the folder tree shows and the splitter's position (-1: the
// window's own); the stream appends a byte and 32 bits for them.
struct TSxFileDialogFormState : TSxShellDialogFormState {
    bool ShowTree = false;
    int FormSplitterPos = -1;
    bool operator==(const TSxFileDialogFormState &) const = default;

    void WriteFormState(TStream *Stream) const;
    bool ReadFormState(TStream *Stream);
};

// Sizes taken from a window: its normal outer size, unless it is minimized or maximized.
void TakeFormState(TSxShellDialogFormState &State, const TCustomForm *Form);
// A stored size (when above 0) and state given to a window before it shows.
void ApplyFormState(const TSxShellDialogFormState &State, TCustomForm *Form);

// The window of a running file dialog: what the dialog passes on to it at once when written.
class TSxRunningFileWindow {
  public:
    virtual ~TSxRunningFileWindow() = default;
    virtual void TakeOptions(TOpenOptions Value) = 0;
    virtual void TakeFilter(const AnsiString &Value) = 0;
    // 1-based; 0 when the window lists no types.
    virtual int FilterIndex() const = 0;
    virtual void TakeFilterIndex(int Value) = 0;
    virtual void TakeSplitterPos(int Value) = 0;
    // The list's and tree's item filters changed.
    virtual void TakeAddItemFilters() = 0;
};

// The state, the help hook and the window's help context that both file dialogs share.
class TSxFileDialogExtras {
  public:
    TSxFileDialogFormState &FormState() { return FFormState; }
    const TSxFileDialogFormState &FormState() const { return FFormState; }
    TSxHelpEvent OnHelp;
    // Raised while Execute runs; a second Execute then raises "<class> already executing".
    bool Executing() const { return FExecuting; }
    // Item filters for the window's shell list and tree; a change reaches a running window at once.
    const TSxShListAddItemEvent &OnAddListItem() const { return FOnAddListItem; }
    void SetOnAddListItem(TSxShListAddItemEvent Value);
    const TSxShTreeAddItemEvent &OnAddTreeItem() const { return FOnAddTreeItem; }
    void SetOnAddTreeItem(TSxShTreeAddItemEvent Value);
    // Set while the window runs.
    TSxRunningFileWindow *RunningWindow = nullptr;
    int FormWidth() const { return FFormState.FormWidth; }
    void SetFormWidth(int Value) { FFormState.FormWidth = Value; }
    int FormHeight() const { return FFormState.FormHeight; }
    void SetFormHeight(int Value) { FFormState.FormHeight = Value; }
    TWindowState FormWindowState() const { return FFormState.FormWindowState; }
    void SetFormWindowState(TWindowState Value) { FFormState.FormWindowState = Value; }
    int FormSplitterPos() const { return FFormState.FormSplitterPos; }
    void SetFormSplitterPos(int Value);
    // Handed to the window, which fires them (Sender: the window).
    TNotifyEvent OnFormShow;
    TNotifyEvent OnFormClose;
    TNotifyEvent OnFolderChanged;
    TNotifyEvent OnSelectionChanged;
    TNotifyEvent OnTypeChanged;
    // Kept for the caller and for forms; the window's folder combo takes no filter, so it never
    // reaches the window.
    TSxShAddItemEvent OnAddComboItem;
    // Kept for the caller (the setter copies); the window does not use it, nor is it stored.
    TStrings *HistoryList() { return &FHistoryList; }
    void SetHistoryList(const TStrings *Value);
    // Fired after the window is made and prepared, before it shows (Sender: the dialog).
    TNotifyEvent OnInitialized;

  protected:
    // Runs the installed window (else Platform) with the executing flag raised.
    bool RunGuarded(TOpenDialog *Dialog, bool Save, const std::function<bool()> &Platform);

  private:
    TSxFileDialogFormState FFormState;
    bool FExecuting = false;
    TSxShListAddItemEvent FOnAddListItem;
    TSxShTreeAddItemEvent FOnAddTreeItem;
    TStringList FHistoryList;
};

// Runs one open (Save false) or save dialog in a window; true when the user accepted a name.
using TSxFileDialogWindow = std::function<bool(TOpenDialog *Dialog, bool Save)>;
void SetSxFileDialogWindow(TSxFileDialogWindow Window);

class TSxOpenDialog : public TOpenDialog, public TSxFileDialogExtras {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TOpenDialog::TOpenDialog;
    bool Execute() override;
    // These also reach an open window at once.
    void SetOptions(TOpenOptions Value);
    void SetFilter(const AnsiString &Value);
    // An open window's file type.
    int FilterIndex() const;
    void SetFilterIndex(int Value);
};

class TSxSaveDialog : public TSaveDialog, public TSxFileDialogExtras {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    static void Publish(TPropertyTable &Table);
    using TSaveDialog::TSaveDialog;
    bool Execute() override;
    // These also reach an open window at once.
    void SetOptions(TOpenOptions Value);
    void SetFilter(const AnsiString &Value);
    // An open window's file type.
    int FilterIndex() const;
    void SetFilterIndex(int Value);
};
