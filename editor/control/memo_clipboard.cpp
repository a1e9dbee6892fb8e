// The edit-control messages (cut, copy, paste, undo, line queries) other code sends the control,
// and the default context menu with its clipboard commands. The RTF side of the clipboard is in
// memo_rich_text.cpp.
#include "editor/control/ed_memo.h"

#include "platform/ui/display.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/messages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

int TCustomEdMemo::LineIndex(int Line) const {
    // The character index of the line's start in GetText: line lengths plus CR LF each.
    const TExternalStrings &lines = *FSource->Lines();
    int index = 0;
    for (int i = 0; i < Line && i < lines.Count(); ++i)
        index += static_cast<int>(lines.Get(i).size()) + 2;
    return index;
}

bool TCustomEdMemo::HandleEditMessage(TMessage &Message) {
    // Messages can reach the window while the control is still being built or is being torn down.
    if (!FSource)
        return false;
    TCustomMemoSource &s = *FSource;
    switch (Message.Msg) {
    case WM_CUT:
        CutToClipboard();
        return true;
    case WM_COPY:
        CopyToClipboard();
        return true;
    case WM_PASTE:
        PasteFromClipboard();
        return true;
    case WM_CLEAR:
        s.ClearText();
        return true;
    case WM_UNDO:
    case EM_UNDO:
        s.Undo();
        Message.Result = 1;
        return true;
    case EM_CANUNDO:
        Message.Result = s.CanUndo() ? 1 : 0;
        return true;
    case EM_EMPTYUNDOBUFFER:
        s.ClearUndo();
        return true;
    case EM_GETLINECOUNT:
        Message.Result = s.GetLineCount();
        return true;
    case EM_LINEINDEX: {
        const int n = static_cast<int>(static_cast<std::intptr_t>(Message.WParam));
        Message.Result = LineIndex(n == -1 ? s.CaretLine() : n);
        return true;
    }
    case EM_GETLINE: {
        // LParam: a buffer whose first 16-bit word holds its capacity in bytes.
        Message.Result = 0;
        const int n = static_cast<int>(Message.WParam);
        auto *buffer = reinterpret_cast<char *>(Message.LParam);
        if (!buffer || n < 0 || n >= s.GetLineCount())
            return true;
        std::uint16_t capacity = 0;
        std::memcpy(&capacity, buffer, sizeof capacity);
        if (capacity == 0)
            return true;
        const AnsiString line = s.Lines()->Get(n);
        const size_t count = std::min<size_t>(line.size(), capacity);
        if (count == 0)
            buffer[0] = 0;
        else
            std::memcpy(buffer, line.data(), count);
        Message.Result = static_cast<LRESULT>(count);
        return true;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = static_cast<LRESULT>(GetText().size());
        return true;
    default:
        return false;
    }
}

TComponent *TCustomEdMemo::GetDefaultMenu() {
    if (FDefaultMenu)
        return FDefaultMenu;
    auto *menu = new TPopupMenu(this);
    menu->SetAutoPopup(true);
    struct Item {
        const char *Caption;
        void (TCustomEdMemo::*Run)();
    };
    const Item items[] = {{"&Undo", &TCustomEdMemo::MenuUndo},
                          {"-", nullptr},
                          {"Cu&t", &TCustomEdMemo::MenuCut},
                          {"&Copy", &TCustomEdMemo::MenuCopy},
                          {"&Paste", &TCustomEdMemo::MenuPaste},
                          {"&Delete", &TCustomEdMemo::MenuDelete},
                          {"-", nullptr},
                          {"Se&lect All", &TCustomEdMemo::MenuSelectAll}};
    for (const Item &i : items) {
        auto *mi = new TMenuItem(menu);
        mi->SetName(UniqueName(menu, "MenuItem")); // unique up the owner chain
        mi->SetCaption(i.Caption);
        if (i.Run) {
            auto run = i.Run;
            mi->OnClick = [this, run](TObject *) { (this->*run)(); };
        } else
            mi->SetEnabled(false);
        menu->Items()->Add(mi);
    }
    FDefaultMenu = menu;
    return menu;
}

bool TCustomEdMemo::CanPaste() const {
    if (FSource->ReadOnly())
        return false;
    return (CurrentDisplay() && CurrentDisplay()->ClipboardHasText()) ||
           (FClipboardType == cbRtf && HasRtfOnClipboard());
}

bool TCustomEdMemo::PrepareDefaultMenu() {
    if (!FUseDefaultMenu || PopupMenu())
        return false;
    auto *menu = static_cast<TPopupMenu *>(GetDefaultMenu());
    const bool sel = FSource->HasSelection(), writable = !FSource->ReadOnly();
    // Undo does nothing on a read-only text, though caret moves leave records to undo.
    const bool enabled[] = {
        FSource->CanUndo() && writable, false, sel && writable, sel, CanPaste(), sel && writable, false, true};
    for (int i = 0; i < menu->Items()->Count(); ++i)
        menu->Items()->Items(i)->SetEnabled(enabled[i]);
    SetPopupMenu(menu);
    return true;
}
