// What the shell views do to files: copying and moving items into a folder (by a drop or a paste),
// the clipboard's record of copied or cut items, and deleting after asking.
#pragma once

#include "controls/shell/shell_id_list.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

using TShellWarn = std::function<void(const AnsiString &Text)>;
using TShellConfirm = std::function<bool(const AnsiString &Text)>;

// Why Source cannot go into Folder (empty when it can): a folder would go into itself or below
// itself, or an entry of the same name is there (the source itself included).
AnsiString TransferFault(const AnsiString &Source, const AnsiString &Folder);
// What a transfer running on another thread tells the window that shows it, and is told by it:
// the bytes of the files to copy and those copied so far, the entry under way; Cancel stops the
// copy at its next block.
struct TTransferProgress {
    std::atomic<std::int64_t> Total{0}, Done{0};
    std::atomic<bool> Cancel{false};
    // Called on the transferring thread after each block copied.
    std::function<void()> OnBlock;
    AnsiString Current() const;
    void SetCurrent(const AnsiString &Name);

  private:
    mutable std::mutex FLock;
    AnsiString FCurrent;
};
// Copies (Move false) or moves the entries into Folder, warning about each one refused or failed;
// nothing is ever replaced, and a copy that fails or is cancelled leaves nothing behind. A move
// renames within one file system; an entry on another one is copied and the original kept, and the
// warning says so. Once cancelled, the entries left are not transferred. Returns how many arrived.
int TransferItems(const std::vector<AnsiString> &Paths, const AnsiString &Folder, bool Move, const TShellWarn &Warn,
                  TTransferProgress *Progress = nullptr);
// TransferItems on a worker thread, the window kept painting: a transfer that takes more than a
// moment shows a window with its progress and a Cancel button. Warnings come afterwards, on this
// thread.
int RunTransfer(const std::vector<AnsiString> &Paths, const AnsiString &Folder, bool Move, const TShellWarn &Warn);

// Puts the items on the clipboard: the "Shell IDList Array", the file-drop block and the preferred
// drop effect (move for a cut, copy otherwise).
void PutItemsOnClipboard(const TItemIdList &Parent, const std::vector<TItemIdList> &Children,
                         const std::vector<AnsiString> &Paths, bool Cut);
// The paths on the clipboard and whether they were cut.
struct TClipboardItems {
    std::vector<AnsiString> Paths;
    bool Cut = false;
};
TClipboardItems ClipboardItems();
// Pastes the clipboard's items into Folder: a cut is moved (and the clipboard emptied), a copy
// copied. Returns how many arrived.
int PasteClipboardInto(const AnsiString &Folder, const TShellWarn &Warn);

// Renames an entry in its folder (the name trimmed); never over another entry. Empty on success
// (also when the name is the same), else why not: a name the file system cannot take or that
// another entry has, or the system's reason.
AnsiString RenameEntry(const AnsiString &Path, const AnsiString &NewName);

// Asks (naming the items), then moves them to the trash, or removes them for good with Permanent.
// Stops at the first failure, with a warning. False when the user said no.
bool DeleteItems(const std::vector<AnsiString> &Paths, bool Permanent, const TShellConfirm &Ask,
                 const TShellWarn &Warn);
