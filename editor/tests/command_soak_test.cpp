// Long random runs of the editing commands (selections, blocks, tabs, clipboard), then undo to the
// start and redo to the end: the text must come back exactly both ways.
#include "editor/tests/model_helpers.h"
#include "platform/display/headless_display.h"

#include <gtest/gtest.h>

#include <random>

namespace {

void RunSoak(unsigned seed, bool tabs) {
    THeadlessDisplay display;
    TMemoSource s(nullptr);
    if (tabs)
        s.SetOptions(s.Options() + TStringsOptions{soUseTabCharacter});
    Load(s, {"first line", "\tsecond  line", "", "    fourth", "Пятая строка 中文 😀"});
    const auto initial = RawLines(s);
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    using Cmd = void (TCustomMemoSource::*)();
    const Cmd commands[] = {
        &TCustomMemoSource::NewLine,
        &TCustomMemoSource::Backspace,
        &TCustomMemoSource::DeleteForward,
        &TCustomMemoSource::TabKey,
        &TCustomMemoSource::ShiftTabKey,
        &TCustomMemoSource::DeleteWordRight,
        &TCustomMemoSource::DeleteWordLeft,
        &TCustomMemoSource::DeleteCurrentLine,
        &TCustomMemoSource::DeleteToLineStart,
        &TCustomMemoSource::SelectCharRight,
        &TCustomMemoSource::SelectLineDown,
        &TCustomMemoSource::BlockSelectLineDown,
        &TCustomMemoSource::BlockSelectCharRight,
        &TCustomMemoSource::SelectWordLeft,
        &TCustomMemoSource::DeleteSelection,
        &TCustomMemoSource::CutToClipboard,
        &TCustomMemoSource::CopyToClipboard,
        &TCustomMemoSource::PasteFromClipboard,
        &TCustomMemoSource::IndentSelection,
        &TCustomMemoSource::UnindentSelection,
        &TCustomMemoSource::UpperCaseSelection,
        &TCustomMemoSource::CapitalizeWord,
        &TCustomMemoSource::CopyBlock,
        &TCustomMemoSource::MoveBlock,
        &TCustomMemoSource::WordRight,
        &TCustomMemoSource::WordLeft,
        &TCustomMemoSource::LineEnd,
        &TCustomMemoSource::CharLeft,
        &TCustomMemoSource::MatchBracket,
        &TCustomMemoSource::SelectToWordEnd,
    };
    const int n = static_cast<int>(std::size(commands));
    for (int step = 0; step < 600; ++step) {
        int op = pick(n + 6);
        if (op < n)
            (s.*commands[op])();
        else if (op < n + 3) {
            static const EdChar chars[] = {U'a', U' ', U'(', U')', U'Ж', U'中', U'😀', U'\t'};
            s.BeginUpdate(5);
            s.InsertText(EdString(1, chars[pick(8)]));
            s.MoveCaret(0, 1);
            s.EndUpdate();
        } else {
            int lines = std::max(1, s.GetLineCount());
            s.SetCaretPos(pick(14), pick(lines));
        }
        ASSERT_GE(s.CaretLine(), 0);
        ASSERT_GE(s.CaretChar(), 0);
        if (s.HasSelection()) {
            TMemoRect r = s.GetSelectionRect();
            ASSERT_LE(r.Top, r.Bottom) << "step " << step;
        }
    }
    const auto final = RawLines(s);
    ASSERT_NE(final, initial); // the run changed the text
    int undos = 0;
    while (s.CanUndo() && undos < 100000) {
        s.Undo();
        ++undos;
    }
    ASSERT_EQ(RawLines(s), initial) << "seed " << seed << " after " << undos << " undos";
    while (s.CanRedo())
        s.Redo();
    ASSERT_EQ(RawLines(s), final) << "seed " << seed;
}

TEST(CommandSoak, UndoAllAndRedoAllRestoreTheText) {
    for (unsigned seed = 1; seed <= 8; ++seed)
        RunSoak(seed, false);
}

TEST(CommandSoak, WithStoredTabs) {
    for (unsigned seed = 11; seed <= 18; ++seed)
        RunSoak(seed, true);
}

} // namespace
