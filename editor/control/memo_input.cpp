// Keys, typed characters and the mouse: the key maps run first, then typing; the mouse places the
// caret, selects by drag (stream, block or whole words), follows URLs and scrolls while dragging
// outside. The window procedure routes timers, scroll bars and the context menu.
#include "editor/control/ed_memo.h"

#include "platform/system/shell.h"
#include "platform/ui/display.h"
#include "platform/ui/messages.h"
#include "platform/ui/window_manager.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

void TCustomEdMemo::KeyDown(unsigned short &Key, TShiftState Shift) {
    HideHint();
    if (HandleAllocated())
        KillTimer(Handle(), 2);
    // An open completion list takes the keys it understands while the editor keeps the focus.
    if (FPopup && FPopup->Visible()) {
        const bool used = FPopupIsHint ? HintListKey(Key, Shift) : FPopup->HandleKey(Key, Shift);
        if (used) {
            Key = 0;
            FSuppressChar = true;
            return;
        }
    }
    if (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU) {
        TCustomControl::KeyDown(Key, Shift);
        return;
    }
    FSuppressChar = false;
    TEdCustomControl::KeyDown(Key, Shift);
    FSuppressChar = Key == 0;
    if (FPopup && FPopup->Visible() && FPopupIsHint) {
        const TMemoPoint c = FSource->CaretPoint();
        if (c.Line != FHintPos.Line || c.Char < FHintPos.Char)
            FPopup->CloseUp(false);
    }
}

void TCustomEdMemo::KeyPress(char32_t &Key) {
    if (FSuppressChar) {
        FSuppressChar = false;
        Key = 0;
        return;
    }
    const bool listOpen = FPopup && FPopup->Visible();
    if (listOpen && FPopupIsHint) {
        HintListChar(Key);
        Key = 0;
        return;
    }
    const bool startHint = Key >= 32 && OnHintPopup && !listOpen;
    TEdCustomControl::KeyPress(Key);
    if (HandleAllocated())
        KillTimer(Handle(), 2);
    if (FPopupHint && FPopupHint->AutoHide)
        HideHint();
    if (startHint && HandleAllocated()) {
        FHintPos = FSource->CaretPoint();
        SetTimer(Handle(), 2, static_cast<UINT>(std::max(1, HintPause)));
    }
}

// ---- typing -----------------------------------------------------------------------------------

bool TCustomEdMemo::HandleTypedChar(char32_t Ch) {
    // Every code point from the space up is typed (the text is Unicode); control characters and
    // DEL are not.
    if (KeyState() != 0 || Ch < 32 || Ch == 127)
        return false;
    TCustomMemoSource &s = *FSource;
    s.BeginUpdate(5);
    const int d = s.DefaultAttribute;
    const bool keepBlock = s.HasOption(soPersistentBlocks) && TCustomMemoSource::IsOverwriteMode();
    const TMemoRect rect = s.GetSelectionRect();
    try {
        s.DefaultAttribute = -1;
        s.DefaultAttribute = s.StyleAtCaret();
        if (!s.OverwriteSelection())
            s.DefaultAttribute = d;
        if (TCustomMemoSource::IsOverwriteMode())
            s.DeleteChars(1);
        const EdChar text[1] = {Ch};
        if (s.InsertText(EdStringView(text, 1)))
            s.CharRight();
        if (keepBlock)
            s.SetSelectionRect(rect);
        else if (!s.HasOption(soPersistentBlocks) && !s.HasOption(soOverwriteBlocks))
            s.ClearSelection();
    } catch (...) {
        s.DefaultAttribute = d;
        s.EndUpdate();
        throw;
    }
    s.DefaultAttribute = d;
    s.EndUpdate();
    return true;
}

// ---- mouse ------------------------------------------------------------------------------------

bool TCustomEdMemo::GetUrlAt(TMemoPoint P, AnsiString &Url, bool TestOnly) {
    if (P.Line < 0 || P.Line >= FSource->GetLineCount())
        return false;
    const std::string styles = FSource->GetDisplayStyle(P.Line);
    auto isUrl = [&](int i) {
        return i >= 0 && i < static_cast<int>(styles.size()) &&
               static_cast<unsigned char>(styles[static_cast<size_t>(i)]) == 12;
    };
    if (!isUrl(P.Char))
        return false;
    if (!TestOnly) {
        int a = P.Char, b = P.Char + 1;
        while (isUrl(a - 1))
            --a;
        while (isUrl(b))
            ++b;
        const EdString text = FSource->DisplayLine(P.Line);
        Url = EdToUtf8(EdStringView(text).substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
    }
    return true;
}

bool TCustomEdMemo::IsUrlAt(int X, int Y) {
    AnsiString url;
    return FSource->HighlightUrls() && X >= TextLeft() && GetUrlAt(PosAtPixel(X, Y), url, true);
}

namespace {
AnsiString UpperAscii(AnsiString S) {
    for (char &c : S)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
    return S;
}

// An e-mail address: one at-sign, a letter, digit or underscore right after it, and a later dot
// that is not the last character.
bool LooksLikeEmail(const AnsiString &S) {
    const size_t at = S.find('@');
    if (at == AnsiString::npos || S.find('@', at + 1) != AnsiString::npos || at + 1 >= S.size())
        return false;
    const char c = S[at + 1];
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        return false;
    const size_t dot = S.find('.', at + 1);
    return dot != AnsiString::npos && dot + 1 < S.size();
}
} // namespace

void TCustomEdMemo::JumpToUrl(const AnsiString &Url) {
    bool handled = false;
    if (OnJumpToUrl)
        OnJumpToUrl(this, Url, handled);
    if (handled)
        return;
    AnsiString target = Url;
    if (UpperAscii(target.substr(0, 4)) == "WWW.")
        target = "http://" + target;
    ShellOpen(target); // refuses anything but http, https, ftp and mailto addresses
}

void TCustomEdMemo::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseDown(Button, Shift, X, Y);
    CloseCompletionList();
    if (CanFocus() && !Focused())
        SetFocus();
    FMouseOnGutter = X >= 0 && X < EffectiveGutterWidth();
    FMouseOnButton = Button == mbLeft ? FoldButtonAt(X, Y) : -1;
    if (Button != mbLeft && FMouseOnButton < 0) {
        // A right or middle press moves the caret too (the context menu then acts there), keeping
        // the selection, and ends a mouse selection in progress.
        if (!FOptions.Contains(moDisableRightClickMove) && X >= TextLeft())
            PlaceCaretAtMouse(X, Y);
        if (FEditState == esSelecting || FEditState == esDragging) {
            StopMouseSelection();
            if (GetCaptureControl() == this)
                SetCaptureControl(nullptr);
        }
        return;
    }
    if (FMouseOnButton >= 0)
        return;
    if (X < EffectiveGutterWidth())
        return; // the gutter: no text position
    FMouseIsHot = IsUrlAt(X, Y);
    const TMemoPoint p = PosAtPixel(X, Y);
    const std::int64_t now = CurrentDisplay() ? CurrentDisplay()->Now() : 0;
    if (!Shift.Contains(ssDouble) && FOptions.Contains(moTripleClick) && !FOptions.Contains(moDblClickLine) &&
        FDblClickTime != 0 && now - FDblClickTime < GetDoubleClickTime() && X >= TextLeft() &&
        std::abs(X - FDblClickPoint.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
        std::abs(Y - FDblClickPoint.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2) {
        // A third click soon after a double click selects the line.
        FSource->SelectCurrentLine();
        FEditState = esLineSelected;
        FDblClickTime = 0;
        return;
    }
    if (Shift.Contains(ssDouble)) {
        FDblClickTime = now;
        FDblClickPoint = {X, Y};
        FSource->SetCaretPoint(p);
        if (FOptions.Contains(moDblClickLine))
            FSource->SelectCurrentLine();
        else
            FSource->SelectWordAtCaret();
        FEditState = FOptions.Contains(moDblClickLine) ? esLineSelected : esWordSelected;
        return;
    }
    if (Shift.Contains(ssShift)) {
        TMemoPoint anchor = FSource->CaretPoint();
        if (FSource->HasSelection()) {
            const TMemoRect r = FSource->GetSelectionRect();
            anchor = anchor == TMemoPoint{r.Left, r.Top} ? TMemoPoint{r.Right, r.Bottom} : TMemoPoint{r.Left, r.Top};
        }
        FAnchor = anchor;
        StartWordExtension(p);
        FSource->BeginUpdate(16);
        FSource->SetCaretPoint(p);
        SelectFromAnchor(FAnchor, p);
        FSource->EndUpdate();
        FEditState = esSelecting;
        SetCaptureControl(this);
        return;
    }
    if (FSource->HasSelection() && FSource->IsInSelection(p.Char, p.Line) && !FOptions.Contains(moDisableDrag)) {
        FEditState = esDragging; // decided on release: a drop elsewhere moves the text
        FAnchor = p;
        SetCaptureControl(this);
        return;
    }
    FSource->BeginUpdate(16);
    FSource->ClearSelection();
    FSource->SetCaretPoint(p);
    FSource->EndUpdate();
    FAnchor = p;
    StartWordExtension(p);
    FEditState = esSelecting;
    SetCaptureControl(this);
}

void TCustomEdMemo::MouseMove(TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseMove(Shift, X, Y);
    if (FEditState == esIdle) {
        // Over a URL the pointer becomes a hand.
        if (IsUrlAt(X, Y)) {
            if (Cursor() != crHandPoint) {
                FOldCursor = Cursor();
                SetCursor(crHandPoint);
            }
        } else if (Cursor() == crHandPoint)
            SetCursor(FOldCursor);
    }
    if (FEditState != esSelecting)
        return;
    FLastMouse = {X, Y};
    FSource->BeginUpdate(16);
    ExtendToMouse(PosAtPixel(X, Y), Shift.Contains(ssAlt));
    FSource->EndUpdate();
    // Outside the text area the view scrolls on a 30 ms timer while the button is held.
    const bool outside = Y < 0 || Y >= ClientHeight() || X < TextLeft() || X >= ClientWidth();
    if (outside && !FAutoScrolling && HandleAllocated())
        FAutoScrolling = SetTimer(Handle(), 1, 30) != 0;
}

void TCustomEdMemo::AutoScrollStep() {
    if (FEditState != esSelecting) {
        StopMouseSelection();
        return;
    }
    const TPoint m = FLastMouse;
    if (m.y < 0)
        ScrollRows(-1);
    else if (m.y >= ClientHeight())
        ScrollRows(1);
    if (!FWordWrap) {
        if (m.x < TextLeft())
            SetLeftColumn(FLeftColumn - 1);
        else if (m.x >= ClientWidth())
            SetLeftColumn(FLeftColumn + 1);
    }
    const int y = std::clamp(m.y, 0, std::max(0, ClientHeight() - 1));
    const int x = std::clamp(m.x, TextLeft(), std::max(TextLeft(), ClientWidth() - 1));
    FSource->BeginUpdate(16);
    ExtendToMouse(PosAtPixel(x, y), IsAltDown());
    FSource->EndUpdate();
}

void TCustomEdMemo::PlaceCaretAtMouse(int X, int Y) {
    if (FWordWrap)
        X = std::max(X, TextLeft());
    const TMemoPoint p = PosAtPixel(X, Y);
    // The selection stays: the move is made as with persistent blocks.
    const TStringsOptions saved = FSource->Options();
    FSource->SetOptions(saved + TStringsOptions{soPersistentBlocks});
    try {
        FSource->SetCaretPoint(p);
    } catch (...) {
        FSource->SetOptions(saved);
        throw;
    }
    FSource->SetOptions(saved);
}

void TCustomEdMemo::WordAround(TMemoPoint P, int &Start, int &End) const {
    const EdString t = P.Line < FSource->GetLineCount() ? FSource->DisplayLine(P.Line) : EdString();
    const int n = static_cast<int>(t.size());
    auto inWord = [&](int i) { return i >= 0 && i < n && !FSource->IsDelimiter(t[static_cast<size_t>(i)]); };
    Start = End = std::min(P.Char, n);
    while (inWord(Start - 1))
        --Start;
    while (inWord(End))
        ++End;
}

void TCustomEdMemo::ExtendToMouse(TMemoPoint P, bool Block) {
    if (Block) {
        // Alt held while dragging marks a rectangle.
        FSource->SetCaretPoint(P);
        FSource->SetSelection(stBlockSel, std::min(FAnchor.Char, P.Char), std::min(FAnchor.Line, P.Line),
                              std::max(FAnchor.Char, P.Char), std::max(FAnchor.Line, P.Line));
        return;
    }
    // The direction of travel is the mouse's own, from its last position; a move that stays on the
    // same character keeps it.
    if (P.Char != FLastMouseChar.Char)
        FSelForward = P.Char > FLastMouseChar.Char;
    FLastMouseChar = P;
    TMemoPoint caret = P;
    if (FOptions.Contains(moExtendedSel)) {
        // Extended selection takes whole words: a word the mouse enters, away from the anchor and
        // not holding it, is taken to its far end ...
        int ws = 0, we = 0;
        WordAround(P, ws, we);
        const bool inWord = ws < we || (ws == we && ws > 0);
        const bool holdsAnchor = P.Line == FAnchor.Line && FAnchor.Char >= ws && FAnchor.Char <= we;
        const bool away = P.Line == FAnchor.Line ? (P.Char >= FAnchor.Char) == FSelForward
                                                 : (P.Line > FAnchor.Line) == FSelForward;
        if (inWord && !holdsAnchor && away) {
            caret.Char = FSelForward ? we : ws;
            FNeedUpdateSel = true;
        }
    }
    // ... and once that happened, the anchor is widened to its own word, for the rest of the drag.
    if (FNeedUpdateSel && !FSelUpdated) {
        int as = 0, ae = 0;
        WordAround(FAnchor, as, ae);
        if (as < FAnchor.Char && FAnchor.Char < ae)
            FAnchor.Char = FSelForward ? as : ae;
        FSelUpdated = true;
    }
    FSource->SetCaretPoint(caret);
    SelectFromAnchor(FAnchor, caret);
}

void TCustomEdMemo::StartWordExtension(TMemoPoint P) {
    FLastMouseChar = P;
    FNeedUpdateSel = FSelUpdated = false;
}

void TCustomEdMemo::StopMouseSelection() {
    if (FAutoScrolling && HandleAllocated())
        KillTimer(Handle(), 1);
    FAutoScrolling = false;
    if (FEditState == esSelecting || FEditState == esDragging)
        FEditState = esIdle;
}

void TCustomEdMemo::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TEdCustomControl::MouseUp(Button, Shift, X, Y);
    if (GutterMouseUp(Button, Shift, X, Y))
        return;
    if (GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    if (FAutoScrolling && HandleAllocated())
        KillTimer(Handle(), 1);
    FAutoScrolling = false;
    if (Button == mbLeft && FMouseIsHot && FEditState == esSelecting && !FSource->HasSelection()) {
        AnsiString url;
        if (GetUrlAt(PosAtPixel(X, Y), url, false)) {
            if (LooksLikeEmail(url) && UpperAscii(url).find("MAILTO:") == AnsiString::npos)
                url = "mailto:" + url;
            FMouseIsHot = false;
            FEditState = esIdle;
            JumpToUrl(url);
            return;
        }
    }
    FMouseIsHot = false;
    if (FEditState == esDragging && Button == mbLeft) {
        const TMemoPoint p = PosAtPixel(X, Y);
        if (p == FAnchor || FSource->IsInSelection(p.Char, p.Line)) {
            // A click inside the selection without a drag places the caret there.
            FSource->ClearSelection();
            FSource->SetCaretPoint(p);
        } else if (!FSource->ReadOnly()) {
            // Placing the caret drops a non-persistent selection, so it is put back for the move.
            const TMemoRect r = FSource->GetSelectionRect();
            const TSelectionType type = FSource->SelectionType();
            FSource->BeginUpdate(23);
            FSource->SetCaretPoint(p);
            FSource->SetSelection(type, r.Left, r.Top, r.Right, r.Bottom);
            DropSelection(!Shift.Contains(ssCtrl));
            FSource->EndUpdate();
        }
    }
    FEditState = esIdle;
}

bool TCustomEdMemo::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
    if (TEdCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos))
        return true;
    FWheelAccum += WheelDelta;
    const int steps = FWheelAccum / 120;
    FWheelAccum -= steps * 120;
    if (steps != 0)
        ScrollRows(-3 * steps);
    return true;
}


void TCustomEdMemo::WndProc(TMessage &Message) {
    if (HandleEditMessage(Message))
        return;
    if (Message.Msg == WM_TIMER && Message.WParam == 1) {
        AutoScrollStep();
        return;
    }
    if (Message.Msg == WM_TIMER && Message.WParam == 2) {
        KillTimer(Handle(), 2);
        HideHint();
        ShowHintPopupAt(FPopupHint ? FPopupHint->AutoHide : true);
        return;
    }
    if ((Message.Msg == WM_VSCROLL || Message.Msg == WM_HSCROLL) && HandleAllocated()) {
        ScrollMessage(Message.Msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(Message.WParam));
        Message.Result = 0;
        return;
    }
    if (Message.Msg == WM_CONTEXTMENU) {
        StopMouseSelection();
        if (GetCaptureControl() == this)
            SetCaptureControl(nullptr);
        // A keyboard request opens the menu at the caret.
        if (GET_X_LPARAM(Message.LParam) < 0) {
            const TPoint c = CaretPixel();
            const TPoint o = ClientOrigin();
            Message.LParam = MAKELPARAM(o.x + c.x + 2, o.y + c.y + FLineHeight);
        }
        const bool prepared = PrepareDefaultMenu();
        TEdCustomControl::WndProc(Message);
        if (prepared)
            SetPopupMenu(nullptr);
        return;
    }
    TEdCustomControl::WndProc(Message);
    if (Message.Msg == CM_FONTCHANGED)
        FontChanged();
    else if (Message.Msg == CM_COLORCHANGED && FStyles) {
        FStyles->RefreshFromMemo();
        SyncAttributeParser();
    } else if (Message.Msg == CM_ENABLEDCHANGED) {
        // A disabled memo shows no selection and no caret, and its text in DisabledColor.
        FSource->ClearSelection();
        if (!Enabled() && FCaretCreated && HandleAllocated())
            ::HideCaret(Handle());
        Invalidate();
    }
}
