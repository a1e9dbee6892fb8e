// The key maps of the editor control. Lookup takes the newest matching binding, so the order in
// which a map adds its rows and groups decides which command wins.
#include "editor/control/ed_memo.h"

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
        Model('A', C, &T::DoReplace, 2);
        Model('F', C, &T::DoFind, 2);
        Model('Y', C, &T::DeleteToLineEnd, 2);
        Prefix('O', C, 0, 5);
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
    b.Model('F', C, &T::DoFind);
    b.Model('R', C, &T::DoReplace);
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

void RegisterMemoKeyMaps() {
    static std::once_flag once;
    std::call_once(once, [] {
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Default", &DefaultKeyMap);
        RegisterKeyMap(&TCustomEdMemo::StaticClass, "Classic", &ClassicKeyMap);
    });
}

void TCustomEdMemo::DefaultKeyMapping() { DefaultKeyMap(this); }
