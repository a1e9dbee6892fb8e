// The key maps of the editor control. Lookup takes the newest matching binding, so the order in
// which a map adds its rows and groups decides which command wins.
#include "editor/control/ed_memo.h"
#include "editor/dialogs/search_dialogs.h"

#include "platform/ui/messages.h"

#include <mutex>

namespace {

constexpr std::uint8_t S = kmShift, A = kmAlt, C = kmCtrl;
constexpr std::uint8_t Any = AnyKeyState;

// Adds bindings for one control: commands of the control or of its text model.
class TMapBuilder {
  public:
    explicit TMapBuilder(TEdCustomControl *Control)
        : FMemo(static_cast<TCustomEdMemo *>(Control)), FKeys(Control->KeyList()) {}

    void Memo(std::uint16_t Key, std::uint8_t Mods, void (TCustomEdMemo::*Fn)(), std::uint8_t Req = 0,
              std::uint8_t After = 0) {
        TCustomEdMemo *m = FMemo;
        FKeys.AddBinding(
            Key, Mods, [m, Fn] { (m->*Fn)(); }, Req, After);
    }
    void Model(std::uint16_t Key, std::uint8_t Mods, void (TCustomMemoSource::*Fn)(), std::uint8_t Req = 0,
               std::uint8_t After = 0) {
        TCustomEdMemo *m = FMemo;
        FKeys.AddBinding(
            Key, Mods, [m, Fn] { (m->Source()->*Fn)(); }, Req, After);
    }
    // The find or replace dialog of the control's text model.
    void FindDialog(std::uint16_t Key, std::uint8_t Mods, std::uint8_t Req = 0) {
        TCustomEdMemo *m = FMemo;
        FKeys.AddBinding(
            Key, Mods, [m] { ExecuteFindDialog(*m->Source()); }, Req, 0);
    }
    void ReplaceDialog(std::uint16_t Key, std::uint8_t Mods, std::uint8_t Req = 0) {
        TCustomEdMemo *m = FMemo;
        FKeys.AddBinding(
            Key, Mods, [m] { ExecuteReplaceDialog(*m->Source()); }, Req, 0);
    }
    void Prefix(std::uint16_t Key, std::uint8_t Mods, std::uint8_t Req, std::uint8_t After) {
        FKeys.AddBinding(Key, Mods, nullptr, Req, After);
    }
    // Ten bindings, digit d calling the bookmark command with d (0 stands for bookmark 10).
    void Digits(std::uint8_t Mods, void (TCustomMemoSource::*Fn)(int), std::uint8_t Req, std::uint8_t After) {
        TCustomEdMemo *m = FMemo;
        for (int d = 0; d <= 9; ++d)
            FKeys.AddBinding(
                static_cast<std::uint16_t>('0' + d), Mods, [m, Fn, d] { (m->Source()->*Fn)(d == 0 ? 10 : d); }, Req,
                After);
    }

    void NavigationKeys() {
        using M = TCustomEdMemo;
        using T = TCustomMemoSource;
        Memo(VK_UP, 0, &M::CaretUp, Any);
        Memo(VK_DOWN, 0, &M::CaretDown, Any);
        Memo(VK_LEFT, 0, &M::CaretLeft, Any);
        Memo(VK_RIGHT, 0, &M::CaretRight, Any);
        Memo(VK_PRIOR, 0, &M::CaretPageUp, Any);
        Memo(VK_NEXT, 0, &M::CaretPageDown, Any);
        Model(VK_DELETE, 0, &T::DeleteForward);
        Model(VK_BACK, 0, &T::Backspace);
        Model(VK_BACK, S, &T::Backspace);
        Model(VK_RETURN, S, &T::NewLine);
        Model(VK_RETURN, 0, &T::NewLine);
        Memo(VK_ESCAPE, 0, &M::EscapeKey);
        Model(VK_TAB, 0, &T::TabKey);
        Model(VK_TAB, S, &T::ShiftTabKey);
        Model(VK_LEFT, C, &T::WordLeft);
        Model(VK_RIGHT, C, &T::WordRight);
        Memo('J', C, &M::ExpandTemplate);
    }

    void BlockKeys() {
        using T = TCustomMemoSource;
        Prefix('K', C, 0, 1);
        Prefix('Q', C, 0, 2);
        Model('B', 0, &T::MarkBlockBegin, 1);
        const std::pair<char, void (T::*)()> rows[] = {
            {'C', &T::CopyBlockToCaret},   {'I', &T::IndentSelection},    {'L', &T::SelectCurrentLine},
            {'N', &T::UpperCaseSelection}, {'O', &T::LowerCaseSelection}, {'U', &T::UnindentSelection},
            {'K', &T::MarkBlockEnd},       {'T', &T::SelectWordAtCaret},  {'V', &T::MoveBlock},
            {'Y', &T::DeleteSelection},    {'E', &T::LowerCaseWord},      {'F', &T::UpperCaseWord}};
        for (const auto &[key, fn] : rows) {
            Model(static_cast<std::uint16_t>(key), C, fn, 1);
            Model(static_cast<std::uint16_t>(key), 0, fn, 1);
        }
    }

    void SelectionKeys() {
        using M = TCustomEdMemo;
        using T = TCustomMemoSource;
        Memo(VK_DOWN, S, &M::SelectDown);
        Memo(VK_UP, S, &M::SelectUp);
        Memo(VK_LEFT, S, &M::SelectLeft);
        Model(VK_RIGHT, S, &T::SelectCharRight);
        Memo(VK_HOME, S, &M::SelectToLineStart);
        Memo(VK_END, S, &M::SelectToLineEnd);
        Memo(VK_PRIOR, S, &M::SelectPageUp);
        Memo(VK_NEXT, S, &M::SelectPageDown);
        Memo(VK_PRIOR, C | S, &M::SelectToWindowTop);
        Memo(VK_NEXT, C | S, &M::SelectToWindowBottom);
        Model(VK_HOME, C | S, &T::SelectToFileStart);
        Model(VK_END, C | S, &T::SelectToFileEnd);
        Model(VK_LEFT, C | S, &T::SelectWordLeft);
        Model(VK_RIGHT, C | S, &T::SelectWordRight);
        Model(VK_DOWN, S | A, &T::BlockSelectLineDown);
        Model(VK_UP, S | A, &T::BlockSelectLineUp);
        Model(VK_LEFT, S | A, &T::BlockSelectCharLeft);
        Model(VK_RIGHT, S | A, &T::BlockSelectCharRight);
        Model(VK_HOME, S | A, &T::BlockSelectToLineStart);
        Model(VK_END, S | A, &T::BlockSelectToLineEnd);
        Memo(VK_PRIOR, S | A, &M::BlockSelectPageUp);
        Memo(VK_NEXT, S | A, &M::BlockSelectPageDown);
        Memo(VK_HOME, C | S | A, &M::BlockSelectToWindowTop);
        Memo(VK_END, C | S | A, &M::BlockSelectToWindowBottom);
        Model(VK_PRIOR, C | S | A, &T::BlockSelectToFileStart);
        Model(VK_NEXT, C | S | A, &T::BlockSelectToFileEnd);
        Model(VK_LEFT, C | S | A, &T::BlockSelectWordLeft);
        Model(VK_RIGHT, C | S | A, &T::BlockSelectWordRight);
    }

    void QuickKeys() {
        using M = TCustomEdMemo;
        using T = TCustomMemoSource;
        Prefix('Q', C, 0, 2);
        Model('B', C, &T::GotoSelectionStart, 2);
        Model('C', C, &T::FileEnd, 2);
        Memo('D', C, &M::CaretToLineEnd, 2);
        Memo('E', C, &M::CaretToWindowTop, 2);
        Model('K', C, &T::GotoSelectionEnd, 2);
        Model('R', C, &T::FileStart, 2);
        Memo('S', C, &M::CaretToLineStart, 2);
        Memo('T', C, &M::CaretToWindowTop, 2);
        Memo('U', C, &M::CaretToWindowBottom, 2);
        Memo('X', C, &M::CaretToWindowBottom, 2);
    }

    void BookmarkKeys() {
        using T = TCustomMemoSource;
        Prefix('K', C, 0, 1);
        Prefix('Q', C, 0, 2);
        Digits(C, &T::ToggleBookmark, 1, 0);
        Digits(0, &T::ToggleBookmark, 1, 0);
        Digits(0, &T::GotoBookmark, 2, 0);
        Digits(C | S, &T::ToggleBookmark, 2, 0);
        Digits(C, &T::GotoBookmark, 2, 0);
    }

    void EditKeys() {
        using M = TCustomEdMemo;
        using T = TCustomMemoSource;
        Memo(VK_DELETE, S, &M::CutToClipboard);
        Model(VK_DELETE, C, &T::DeleteSelection);
        Memo(VK_INSERT, S, &M::PasteFromClipboard);
        Memo(VK_INSERT, C, &M::CopyToClipboard);
        Memo(VK_HOME, 0, &M::CaretToLineStart, Any);
        Memo(VK_END, 0, &M::CaretToLineEnd, Any);
        Model(VK_BACK, C, &T::DeleteWordLeft);
        Model(VK_BACK, A, &T::Undo);
        Model(VK_BACK, S | A, &T::Redo);
        Model(VK_INSERT, 0, &T::ToggleOverwriteMode);
        Model('A', C, &T::SelectAll);
        Model('G', C | S, &T::InsertGuid);
        Prefix('Q', C, 0, 2);
        ReplaceDialog('A', C, 2);
        FindDialog('F', C, 2);
        Model('Y', C, &T::DeleteToLineEnd, 2);
        Prefix('O', C, 0, 5);
        Memo('G', C, &M::GoToLineDialog, 5);
        Model('U', C, &T::ToggleCaseSelection, 5);
        Model('L', C, &T::SelectCurrentLine, 5);
        Model('Q', C | A, &T::QuoteSelection);
        // The key that types "[" without a shift key on the usual layout.
        Model(0xDB, C, &T::MatchBracket);
    }

  private:
    TCustomEdMemo *FMemo;
    TKeyList &FKeys;
};

} // namespace

void DefaultKeyMap(TEdCustomControl *Control) {
    using M = TCustomEdMemo;
    using T = TCustomMemoSource;
    TMapBuilder b(Control);
    b.Memo('X', C, &M::CutToClipboard);
    b.Memo('V', C, &M::PasteFromClipboard);
    b.Memo('C', C, &M::CopyToClipboard);
    b.Model(VK_F3, 0, &T::SearchAgain);
    b.Model('E', C, &T::SearchAgain);
    b.FindDialog('F', C);
    b.ReplaceDialog('R', C);
    b.Model(VK_HOME, C, &T::FileStart, Any);
    b.Model(VK_END, C, &T::FileEnd, Any);
    b.Memo(VK_PRIOR, C, &M::CaretToWindowTop, Any);
    b.Memo(VK_NEXT, C, &M::CaretToWindowBottom, Any);
    b.Memo(VK_DOWN, C, &M::ScrollLineDown);
    b.Memo(VK_UP, C, &M::ScrollLineUp);
    b.Model('Z', C, &T::Undo);
    b.Model('A', C, &T::SelectAll);
    b.Model('Y', C | S, &T::DeleteToLineEnd);
    b.Model('Y', C, &T::DeleteCurrentLine);
    b.Model('L', C, &T::SearchAgain);
    b.Model('I', C, &T::TabKey);
    b.Model('N', C, &T::SplitLine);
    b.Model('T', C, &T::DeleteToWordEnd);
    b.Model('Z', C | S, &T::Redo);
    b.Model('I', C | S, &T::IndentSelection);
    b.Model('U', C | S, &T::UnindentSelection);
    b.Digits(C, &T::GotoBookmark, 0, 0);
    b.Digits(C | S, &T::ToggleBookmark, 0, 0);
    b.EditKeys();
    b.NavigationKeys();
    b.SelectionKeys();
    b.BlockKeys();
    b.BookmarkKeys();
    b.QuickKeys();
}

void ClassicKeyMap(TEdCustomControl *Control) {
    using M = TCustomEdMemo;
    using T = TCustomMemoSource;
    TMapBuilder b(Control);
    b.Model('A', C, &T::WordLeft);
    b.Memo('C', C, &M::CaretToWindowBottom);
    b.Model('D', C, &T::CharRight);
    b.Model('E', C, &T::LineUp);
    b.Model('F', C, &T::WordRight);
    b.Model('G', C, &T::DeleteForward);
    b.Model('H', C, &T::Backspace);
    b.Model('I', C, &T::TabKey);
    b.Model('L', C, &T::SearchAgain);
    b.Model('N', C, &T::NewLine);
    b.Memo('R', C, &M::CaretPageUp);
    b.Model('S', C, &T::CharLeft);
    b.Model('T', C, &T::DeleteToWordEnd);
    b.Model('V', C, &T::ToggleOverwriteMode);
    b.Memo('W', C, &M::CaretPageDown);
    b.Model('X', C, &T::LineDown);
    b.Model('Y', C, &T::DeleteCurrentLine);
    b.Model('Z', C, &T::LineUp);
    b.Model('S', C | S, &T::SearchAgain);
    b.Memo(VK_HOME, C, &M::CaretToWindowTop, Any);
    b.Memo(VK_END, C, &M::CaretToWindowBottom, Any);
    b.Model(VK_PRIOR, C, &T::FileStart, Any);
    b.Model(VK_NEXT, C, &T::FileEnd, Any);
    b.Model(VK_BACK, S, &T::Backspace);
    b.EditKeys();
    b.NavigationKeys();
    b.SelectionKeys();
    b.BlockKeys();
    b.QuickKeys();
    b.BookmarkKeys();
}

void BriefKeyMap(TEdCustomControl *Control) {
    using M = TCustomEdMemo;
    using T = TCustomMemoSource;
    TMapBuilder b(Control);
    b.Memo(VK_SUBTRACT, 0, &M::CutToClipboard);
    b.Memo(VK_INSERT, 0, &M::PasteFromClipboard);
    b.Memo(VK_ADD, 0, &M::CopyToClipboard);
    b.Model(VK_MULTIPLY, 0, &T::Undo);
    b.Model('A', C, &T::SelectToLineEnd);
    b.Memo('B', C, &M::CaretToWindowBottom);
    b.Memo('C', C, &M::CenterCaretLine);
    b.Memo('D', C, &M::CaretPageDown);
    b.Memo('E', C, &M::CaretPageUp);
    b.Model('K', C, &T::DeleteToLineStart);
    b.Model('M', C, &T::NewLine);
    b.Memo('T', C, &M::CaretToWindowTop);
    b.Model('U', C, &T::Redo);
    b.Model(VK_BACK, C, &T::DeleteWordLeft);
    b.Model(VK_RETURN, C, &T::SplitLine);
    b.Model('D', A, &T::DeleteCurrentLine);
    b.Memo('G', A, &M::GoToLineDialog);
    b.Model('I', A, &T::ToggleOverwriteMode);
    b.Model('K', A, &T::DeleteToLineEnd);
    b.Model('U', A, &T::Undo);
    b.Model(VK_BACK, A, &T::DeleteWordRight);
    b.Prefix('O', C, 0, 5);
    b.Model('O', C, &T::ToggleCaseSelection, 5);
    b.FindDialog(VK_F5, 0);
    b.ReplaceDialog(VK_F6, 0);
    b.FindDialog(VK_F5, A);
    b.ReplaceDialog(VK_F6, A);
    b.Model(VK_F5, S, &T::SearchAgain);
    b.Model(VK_F6, S, &T::DoReplace);
    b.Memo(VK_F5, C, &M::ToggleCaseSensitive);
    b.Memo(VK_F6, C, &M::ToggleRegularExpr);
    b.FindDialog('S', A);
    b.Model('S', C, &T::SearchAgain);
    b.ReplaceDialog('T', A);
    b.Memo(VK_HOME, S, &M::CaretToLineStart, Any);
    b.Memo(VK_END, C, &M::CaretToWindowBottom, Any);
    b.Memo(VK_HOME, C, &M::CaretToWindowTop, Any);
    b.Memo(VK_END, S, &M::CaretToLineEnd, Any);
    b.Model(VK_PRIOR, C, &T::FileStart, Any);
    b.Model(VK_PRIOR, C, &T::FileStart, Any);
    b.Model(VK_NEXT, C, &T::FileEnd, Any);
    b.Digits(A, &T::ToggleBookmark, 0, 0);
    b.Prefix('J', A, 0, 3);
    b.Digits(A, &T::GotoBookmark, 3, 0);
    b.NavigationKeys();
    b.SelectionKeys();
    // Marking modes: movement keys extend the selection until Esc.
    b.Model('A', A, &T::StartStreamSelection, 0, 6);
    b.Model('C', A, &T::StartBlockSelection, 0, 7);
    b.Model('L', A, &T::SelectCurrentLine, 0, 6);
    b.Model('M', A, &T::SelectToLineEnd, 0, 6);
    b.Model(VK_UP, 0, &T::SelectLineUp, 6, 6);
    b.Model(VK_DOWN, 0, &T::SelectLineDown, 6, 6);
    b.Model(VK_LEFT, 0, &T::SelectCharLeft, 6, 6);
    b.Model(VK_RIGHT, 0, &T::SelectCharRight, 6, 6);
    b.Memo(VK_PRIOR, 0, &M::SelectPageUp, 6, 6);
    b.Memo(VK_NEXT, 0, &M::SelectPageDown, 6, 6);
    b.Model(VK_HOME, 0, &T::SelectToLineStart, 6, 6);
    b.Model(VK_END, 0, &T::SelectToLineEnd, 6, 6);
    b.Model(VK_UP, 0, &T::BlockSelectLineUp, 7, 7);
    b.Model(VK_DOWN, 0, &T::BlockSelectLineDown, 7, 7);
    b.Model(VK_LEFT, 0, &T::BlockSelectCharLeft, 7, 7);
    b.Model(VK_RIGHT, 0, &T::BlockSelectCharRight, 7, 7);
    b.Memo(VK_PRIOR, 0, &M::BlockSelectPageUp, 7, 7);
    b.Memo(VK_NEXT, 0, &M::BlockSelectPageDown, 7, 7);
    b.Model(VK_HOME, 0, &T::BlockSelectToLineStart, 7, 7);
    b.Model(VK_END, 0, &T::BlockSelectToLineEnd, 7, 7);
    b.Model(VK_ESCAPE, 0, &T::ClearSelection, 6, 0);
    b.Model(VK_ESCAPE, 0, &T::ClearSelection, 7, 0);
    b.Memo(VK_HOME, 0, &M::CaretToLineStart, 0, 8);
    b.Memo(VK_END, 0, &M::CaretToLineEnd, 0, 8);
    b.Model(VK_HOME, 0, &T::FileStart, 8, 0);
    b.Model(VK_END, 0, &T::FileEnd, 8, 0);
}

void EpsilonKeyMap(TEdCustomControl *Control) {
    using M = TCustomEdMemo;
    using T = TCustomMemoSource;
    TMapBuilder b(Control);
    b.Memo('Y', C, &M::PasteFromClipboard);
    b.Memo('W', A, &M::CopyToClipboard);
    b.Memo('W', C, &M::CutToClipboard);
    b.Model('H', C, &T::Backspace);
    b.Model('H', C | A, &T::DeleteWordLeft);
    b.Model('D', C, &T::DeleteForward);
    b.Model('D', A, &T::DeleteWordRight);
    b.Model('C', A, &T::CapitalizeWord);
    b.Model('M', C, &T::NewLine);
    b.Model('O', C, &T::SplitLine);
    b.Model('L', A, &T::LowerCaseWord);
    b.Model('U', A, &T::UpperCaseWord);
    b.Model('F', A, &T::WordRight);
    b.Model('F', A, &T::WordRight);
    b.Prefix('X', C, 0, 4);
    b.Memo('G', C, &M::GoToLineDialog, 4);
    b.Model('R', C, &T::Redo, 4);
    b.Model('U', C, &T::Undo, 4);
    b.Model(VK_TAB, C, &T::IndentSelection, 4);
    // Ctrl+X, Ctrl+0 is left without a command: it ends the sequence and does nothing.
    b.Prefix('0', C, 4, 0);
    b.Model(VK_F10, C, &T::Redo);
    b.Model(VK_F9, C, &T::Undo);
    b.Model(VK_INSERT, 0, &T::ToggleOverwriteMode);
    b.Model(VK_BACK, A, &T::DeleteWordLeft);
    b.Model('B', C, &T::CharLeft);
    b.Model('F', C, &T::CharRight);
    b.Model('B', A, &T::WordLeft);
    b.Memo('A', C, &M::CaretToLineStart);
    b.Memo('E', C, &M::CaretToLineEnd);
    b.Model('P', C, &T::LineUp);
    b.Model('N', C, &T::LineDown);
    b.Memo('V', C, &M::CaretPageDown);
    b.Memo('V', A, &M::CaretPageUp);
    b.Memo('Z', A, &M::ScrollLineDown);
    b.Memo('Z', C, &M::ScrollLineUp);
    b.FindDialog('S', C | A);
    b.ReplaceDialog('R', C | A);
    b.FindDialog('5', C | S);
    b.ReplaceDialog('7', C | S);
    b.Memo(VK_HOME, 0, &M::CaretToWindowTop);
    b.Memo(VK_END, 0, &M::CaretToWindowBottom);
    b.Model(VK_HOME, C, &T::FileStart);
    b.Model(VK_END, C, &T::FileEnd);
    b.Memo(VK_F6, C, &M::CaretPageDown);
    b.Memo(VK_F6, C | S, &M::CaretPageDown);
    b.Memo(VK_SUBTRACT, A, &M::CaretToWindowTop);
    b.Model(60, A, &T::FileStart);
    b.NavigationKeys();
    b.SelectionKeys();
    b.BookmarkKeys();
}

void VisualStudioKeyMap(TEdCustomControl *Control) {
    using M = TCustomEdMemo;
    using T = TCustomMemoSource;
    TMapBuilder b(Control);
    b.Prefix('K', C, 0, 1);
    b.Prefix('Q', C, 0, 2);
    b.Memo(VK_DELETE, S, &M::CutToClipboard);
    b.Memo(VK_INSERT, S, &M::PasteFromClipboard);
    b.Memo(VK_INSERT, C, &M::CopyToClipboard);
    b.Memo('X', C, &M::CutToClipboard);
    b.Memo('V', C, &M::PasteFromClipboard);
    b.Memo('C', C, &M::CopyToClipboard);
    b.Model(VK_F3, 0, &T::SearchAgain);
    b.FindDialog('F', C);
    b.Memo('G', A, &M::GoToLineDialog);
    b.ReplaceDialog('H', C);
    b.Model('I', C, &T::SearchAgain);
    b.Model('L', C, &T::DeleteCurrentLine);
    b.Model('T', C, &T::DeleteWordLeft);
    b.Model('Y', C, &T::DeleteCurrentLine);
    b.Model('Y', C | S, &T::DeleteToLineEnd);
    b.Model('Z', C, &T::Undo);
    b.Model('Z', C | S, &T::Redo);
    b.Model('E', C, &T::LowerCaseSelection, 1);
    b.Model('F', C, &T::UpperCaseSelection, 1);
    b.ReplaceDialog('A', 0, 2);
    b.FindDialog('F', 0, 2);
    b.Model('Y', 0, &T::DeleteToLineEnd, 2);
    b.Model(VK_LWIN, C, &T::MatchBracketForward, 2);
    b.Model(VK_LWIN, 0, &T::MatchBracketForward, 2);
    b.Model(VK_APPS, C, &T::MatchBracketBackward, 2);
    b.Model(VK_APPS, 0, &T::MatchBracketBackward, 2);
    b.FindDialog(VK_F3, A);
    b.Model(VK_LWIN, A, &T::MatchBracketForward);
    b.Model(VK_APPS, A, &T::MatchBracketBackward);
    b.Model(VK_BACK, C, &T::DeleteWordLeft);
    b.Model(VK_INSERT, 0, &T::ToggleOverwriteMode);
    b.Model(VK_BACK, A, &T::Undo);
    b.Model(VK_BACK, S | A, &T::Redo);
    b.Model('I', C | S, &T::IndentSelection);
    b.Model('U', C | S, &T::UnindentSelection);
    b.Model(VK_DELETE, C, &T::DeleteSelection);
    b.Memo(VK_HOME, 0, &M::CaretToLineStart, Any);
    b.Memo(VK_END, 0, &M::CaretToLineEnd, Any);
    b.Model(VK_HOME, C, &T::FileStart, Any);
    b.Model(VK_END, C, &T::FileEnd, Any);
    b.Memo(VK_PRIOR, C, &M::CaretToWindowTop, Any);
    b.Memo(VK_NEXT, C, &M::CaretToWindowBottom, Any);
    b.NavigationKeys();
    b.SelectionKeys();
    b.BlockKeys();
    b.BookmarkKeys();
    b.QuickKeys();
}

void RegisterMemoKeyMaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Default", &DefaultKeyMap);
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Classic", &ClassicKeyMap);
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Brief", &BriefKeyMap);
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Epsilon", &EpsilonKeyMap);
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Visual Studio", &VisualStudioKeyMap);
    });
}

void TCustomEdMemo::DefaultKeyMapping() { DefaultKeyMap(this); }
