// Long random runs of the editing commands (selections, blocks, tabs, clipboard), then undo to the
// start and redo to the end: the text must come back exactly both ways.
#include "editor/tests/model_helpers.h"
#include "platform/display/headless_display.h"

#include <gtest/gtest.h>

#include <functional>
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
    // Plain calls (a table of member pointers to virtual functions trips the sanitizer).
    const std::function<void(TCustomMemoSource &)> commands[] = {
        [](TCustomMemoSource &m) { m.NewLine(); },
        [](TCustomMemoSource &m) { m.Backspace(); },
        [](TCustomMemoSource &m) { m.DeleteForward(); },
        [](TCustomMemoSource &m) { m.TabKey(); },
        [](TCustomMemoSource &m) { m.ShiftTabKey(); },
        [](TCustomMemoSource &m) { m.DeleteWordRight(); },
        [](TCustomMemoSource &m) { m.DeleteWordLeft(); },
        [](TCustomMemoSource &m) { m.DeleteCurrentLine(); },
        [](TCustomMemoSource &m) { m.DeleteToLineStart(); },
        [](TCustomMemoSource &m) { m.SelectCharRight(); },
        [](TCustomMemoSource &m) { m.SelectLineDown(); },
        [](TCustomMemoSource &m) { m.BlockSelectLineDown(); },
        [](TCustomMemoSource &m) { m.BlockSelectCharRight(); },
        [](TCustomMemoSource &m) { m.SelectWordLeft(); },
        [](TCustomMemoSource &m) { m.DeleteSelection(); },
        [](TCustomMemoSource &m) { m.CutToClipboard(); },
        [](TCustomMemoSource &m) { m.CopyToClipboard(); },
        [](TCustomMemoSource &m) { m.PasteFromClipboard(); },
        [](TCustomMemoSource &m) { m.IndentSelection(); },
        [](TCustomMemoSource &m) { m.UnindentSelection(); },
        [](TCustomMemoSource &m) { m.UpperCaseSelection(); },
        [](TCustomMemoSource &m) { m.CapitalizeWord(); },
        [](TCustomMemoSource &m) { m.CopyBlock(); },
        [](TCustomMemoSource &m) { m.MoveBlock(); },
        [](TCustomMemoSource &m) { m.WordRight(); },
        [](TCustomMemoSource &m) { m.WordLeft(); },
        [](TCustomMemoSource &m) { m.LineEnd(); },
        [](TCustomMemoSource &m) { m.CharLeft(); },
        [](TCustomMemoSource &m) { m.MatchBracket(); },
        [](TCustomMemoSource &m) { m.SelectToWordEnd(); },
    };
    const int n = static_cast<int>(std::size(commands));
    for (int step = 0; step < 600; ++step) {
        int op = pick(n + 6);
        if (op < n)
            commands[op](s);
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
