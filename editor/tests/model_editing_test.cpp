// The editing primitives and commands: what they store, where the caret and the tracked positions
// end, and that read-only text refuses them.
#include "editor/tests/model_helpers.h"

#include <gtest/gtest.h>

namespace {

struct EditCase {
    const char *Name;
    std::vector<std::string> Before;
    int Char, Line;
    void (*Run)(TCustomMemoSource &);
    std::vector<std::string> After;
    int AfterChar, AfterLine;
};

void LoadLines(TCustomMemoSource &s, const std::vector<std::string> &lines, int c, int l) {
    std::string text;
    for (auto &x : lines)
        text += x + "\r\n";
    s.SetTextUtf8(text);
    s.SetCaretPos(c, l);
    s.ClearUndo();
}

const EditCase EditCases[] = {
    {"InsertInsideLine", {"abcd"}, 2, 0, [](TCustomMemoSource &s) { s.InsertText(U"XY"); }, {"abXYcd"}, 2, 0},
    {"InsertPastLineEndPads", {"abc"}, 6, 0, [](TCustomMemoSource &s) { s.InsertText(U"x"); }, {"abc   x"}, 6, 0},
    {"InsertIntoEmptyDocument", {}, 0, 0, [](TCustomMemoSource &s) { s.InsertText(U"hi"); }, {"hi"}, 0, 0},
    {"DeleteFiveAtColumnTwo", {"abcd"}, 2, 0, [](TCustomMemoSource &s) { s.DeleteChars(5); }, {"ab"}, 2, 0},
    {"DeleteLastCharacterLeavesNoLines", {"a"}, 0, 0, [](TCustomMemoSource &s) { s.DeleteChars(1); }, {}, 0, 0},
    {"DeleteBeyondEndDoesNothing", {"ab"}, 5, 0, [](TCustomMemoSource &s) { s.DeleteChars(1); }, {"ab"}, 5, 0},
    {"BreakInsideLine", {"abcd", "z"}, 2, 0, [](TCustomMemoSource &s) { s.BreakLine(); }, {"ab", "cd", "z"}, 2, 0},
    {"BreakTrimsTheHead", {"ab  cd"}, 4, 0, [](TCustomMemoSource &s) { s.BreakLine(); }, {"ab", "cd"}, 4, 0},
    {"JoinPadsToTheCaret", {"ab", "cd"}, 5, 0, [](TCustomMemoSource &s) { s.JoinWithNextLine(); }, {"ab   cd"}, 5, 0},
    {"JoinInsideLineDoesNothing",
     {"ab", "cd"},
     1,
     0,
     [](TCustomMemoSource &s) { s.JoinWithNextLine(); },
     {"ab", "cd"},
     1,
     0},
    {"NewLineAutoIndent", {"    abc"}, 7, 0, [](TCustomMemoSource &s) { s.NewLine(); }, {"    abc", "    "}, 4, 1},
    {"BackspaceJoinsAtColumnZero", {"ab", "cd"}, 0, 1, [](TCustomMemoSource &s) { s.Backspace(); }, {"abcd"}, 2, 0},
    {"BackspaceUnindents",
     {"    a", "        b"},
     8,
     1,
     [](TCustomMemoSource &s) { s.Backspace(); },
     {"    a", "    b"},
     4,
     1},
    {"DeleteForwardJoins", {"ab", "cd"}, 2, 0, [](TCustomMemoSource &s) { s.DeleteForward(); }, {"abcd"}, 2, 0},
    {"DeleteCurrentLine",
     {"ab", "cd", "ef"},
     1,
     1,
     [](TCustomMemoSource &s) { s.DeleteCurrentLine(); },
     {"ab", "ef"},
     0,
     1},
    {"DeleteOnlyLineLeavesEmpty", {"ab"}, 1, 0, [](TCustomMemoSource &s) { s.DeleteCurrentLine(); }, {}, 0, 0},
    {"DeleteToLineStart", {"abcdef"}, 4, 0, [](TCustomMemoSource &s) { s.DeleteToLineStart(); }, {"ef"}, 0, 0},
    {"TabKeyToFirstStop", {""}, 0, 0, [](TCustomMemoSource &s) { s.TabKey(); }, {"         "}, 9, 0},
    {"DeleteWordRight",
     {"one two three"},
     4,
     0,
     [](TCustomMemoSource &s) { s.DeleteWordRight(); },
     {"one three"},
     4,
     0},
    {"DeleteWordLeft", {"one two three"}, 8, 0, [](TCustomMemoSource &s) { s.DeleteWordLeft(); }, {"one three"}, 4, 0},
};

class EditTable : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditTable, StoresTextAndPlacesCaret) {
    const EditCase &c = GetParam();
    TMemoSource s(nullptr);
    LoadLines(s, c.Before, c.Char, c.Line);
    c.Run(s);
    EXPECT_EQ(RawLines(s), c.After);
    EXPECT_EQ(s.CaretChar(), c.AfterChar);
    EXPECT_EQ(s.CaretLine(), c.AfterLine);
}

INSTANTIATE_TEST_SUITE_P(Model, EditTable, ::testing::ValuesIn(EditCases),
                         [](const auto &info) { return std::string(info.param.Name); });

TEST(ModelEditing, TypedCharacterAfterTwoTabsKeepsLaterTabStop) {
    TMemoSource s(nullptr);
    s.SetOptions(s.Options() + TStringsOptions{soUseTabCharacter});
    Load(s, {"\ty"}, 4, 0);
    ASSERT_EQ(RawLines(s), L({"\ty"})); // the tab is kept
    s.InsertText(U"x");
    EXPECT_EQ(RawLines(s), L({"    x\ty"}));
    EXPECT_EQ(EdToUtf8(s.DisplayLine(0)), "    x    y"); // y still at column 9
}

TEST(ModelEditing, LoadingExpandsTabsAndCutsTrailingBlanks) {
    TMemoSource s(nullptr);
    s.SetTextUtf8("a\tb  \r\nx");
    EXPECT_EQ(RawLines(s), L({"a        b", "x"}));
    EXPECT_EQ(EdToUtf8(s.GetText()), "a        b\r\nx");
}

TEST(ModelEditing, RawIndexMapsColumnsInsideTabs) {
    TMemoSource s(nullptr);
    EdString stored = U"\tab"; // tab spans columns 0..8, a at 9
    EXPECT_EQ(s.RawIndex(stored, 0), 0);
    EXPECT_EQ(s.RawIndex(stored, 3), 1);
    EXPECT_EQ(s.RawIndex(stored, 9), 1);
    EXPECT_EQ(s.RawIndex(stored, 10), 2);
    EXPECT_EQ(s.RawIndex(stored, 14), 6); // beyond the end
    EXPECT_EQ(s.TabStopPos(2), 25);
    EXPECT_THROW(s.SetTabStops("9,5"), Exception);
    EXPECT_EQ(s.TabStops(), "9,17");
}

TEST(ModelEditing, ReadOnlyRefusesEditsButNotCaretOrCopy) {
    TMemoSource s(nullptr);
    Load(s, {"abc"});
    s.SetReadOnly(true);
    EXPECT_FALSE(s.InsertText(U"x"));
    s.DeleteChars(1);
    s.BreakLine();
    EXPECT_EQ(RawLines(s), L({"abc"}));
    s.SelectCharRight();
    EXPECT_TRUE(s.HasSelection());
    s.SetReadOnly(false);
    s.SetLineReadOnly(0, true);
    EXPECT_FALSE(s.InsertText(U"x"));
    EXPECT_EQ(RawLines(s), L({"abc"}));
}

TEST(ModelEditing, TrackedSelectionCornersFollowInsertion) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef"});
    s.SetSelection(stStreamSel, 2, 0, 4, 0);
    s.SetCaretPos(2, 0);
    s.SetSelection(stStreamSel, 2, 0, 4, 0); // the move dropped it
    s.InsertText(U"XX");
    // The top-left corner equal to the caret moves, the bottom-right moves after it.
    EXPECT_EQ(s.GetSelectionRect().Left, 4);
    EXPECT_EQ(s.GetSelectionRect().Right, 6);
}

TEST(ModelEditing, LongestLineFollowsEdits) {
    TMemoSource s(nullptr);
    Load(s, {"ab", "abcd", "a"});
    s.TrackLongestLine(true);
    EXPECT_EQ(s.LongestLineIndex(), 1);
    s.SetCaretPos(0, 2);
    s.InsertText(U"123456");
    EXPECT_EQ(s.LongestLineIndex(), 2);
    EXPECT_EQ(s.LongestLineLength(), 7);
    s.SetCaretPos(0, 0);
    s.BreakLine();
    EXPECT_EQ(s.LongestLineIndex(), 3);
}

TEST(ModelEditing, IndentAndCaseCommandsOnSelection) {
    TMemoSource s(nullptr);
    Load(s, {"one", "", "two", "three"});
    s.SetSelection(stStreamSel, 0, 0, 0, 3);
    s.SetCaretPos(0, 0);
    s.SetSelection(stStreamSel, 0, 0, 0, 3);
    s.TabKey();
    EXPECT_EQ(RawLines(s), L({"         one", "", "         two", "three"}));
    EXPECT_TRUE(s.HasSelection());
    s.SetSelection(stStreamSel, 0, 3, 3, 3);
    s.UpperCaseSelection();
    EXPECT_EQ(RawLines(s)[3], "THRee");
}

TEST(ModelEditing, MatchBracketFindsTheOuterPartner) {
    TMemoSource s(nullptr);
    Load(s, {"((a) b)", "x"}, 0, 0);
    s.MatchBracket();
    EXPECT_EQ(s.CaretChar(), 6);
    s.MatchBracket();
    EXPECT_EQ(s.CaretChar(), 0);
}

TEST(ModelEditing, MoveBlockInsideSelectionChangesNothing) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef"});
    s.SetSelection(stStreamSel, 1, 0, 4, 0);
    s.SetCaretPos(2, 0);
    s.SetSelection(stStreamSel, 1, 0, 4, 0);
    EXPECT_FALSE(s.TransferSelection(true));
    EXPECT_EQ(RawLines(s), L({"abcdef"}));
}

TEST(ModelEditing, MoveBlockToAnotherLine) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef", "xyz"});
    s.SetCaretPos(3, 1);
    s.SetSelection(stStreamSel, 1, 0, 3, 0);
    EXPECT_TRUE(s.TransferSelection(true));
    EXPECT_EQ(RawLines(s), L({"adef", "xyzbc"}));
}

} // namespace

namespace {

TEST(UpdateProtocol, NestedUpdatesNotifyOnceWithTheUnion) {
    TMemoSource s(nullptr);
    Load(s, {"a", "b", "c", "d"});
    s.SetModified(false);
    StateRecorder view(s);
    s.BeginUpdate(5);
    s.SetCaretPos(0, 1);
    s.InsertText(U"x");
    s.SetCaretPos(0, 3);
    s.InsertText(U"y");
    s.EndUpdate();
    EXPECT_EQ(view.Count, 1);
    EXPECT_EQ(view.First, 1);
    EXPECT_EQ(view.LastLine, 3);
    EXPECT_TRUE(view.Last.Contains(msEdited));
    EXPECT_TRUE(view.Last.Contains(msModifiedChanged));
    s.AddView(EdMethod<void(TObject *, int, int)>(&view, &StateRecorder::Changed), true);
    EXPECT_EQ(view.Count, 2);
    EXPECT_EQ(view.First, 0);
    EXPECT_EQ(view.LastLine, INT_MAX);
}

TEST(UpdateProtocol, EmptyStreamSelectionIsDropped) {
    TMemoSource s(nullptr);
    Load(s, {"abc"});
    s.SetSelection(stStreamSel, 1, 0, 1, 0);
    EXPECT_FALSE(s.HasSelection());
    s.SetSelection(stBlockSel, 1, 0, 1, 0); // a one-column block stays
    EXPECT_TRUE(s.HasSelection());
}

} // namespace

namespace {

TEST(ModelEditing, BreakAtColumnZeroMovesMarkersDown) {
    for (int column : {0, 1}) {
        TMemoSource s(nullptr);
        Load(s, {"abc"}, column, 0);
        s.GetLineItem(0)->Markers = 0x5;
        s.SetLineState(0, 3);
        s.BreakLine();
        const int holder = column == 0 ? 1 : 0;
        EXPECT_EQ(s.GetLineItem(holder)->Markers, 0x5) << column;
        EXPECT_EQ(s.GetLineState(holder), 3) << column;
        EXPECT_EQ(s.GetLineItem(1 - holder)->Markers, 0) << column;
    }
}

TEST(ModelEditing, AutoIndentWithOptimalTabFill) {
    TMemoSource s(nullptr);
    s.SetOptions(TStringsOptions{soAutoIndent, soUseTabCharacter, soOptimalFill});
    Load(s, {"          x"}, 11, 0); // indented to column 10
    s.NewLine();
    EXPECT_EQ(RawLines(s)[1], "\t ");
    EXPECT_EQ(s.CaretChar(), 10);
}

TEST(ModelEditing, SecondTabGoesToTheNextStop) {
    TMemoSource s(nullptr);
    Load(s, {""});
    s.TabKey();
    s.TabKey();
    EXPECT_EQ(s.CaretChar(), 17);
    EXPECT_EQ(RawLines(s)[0], std::string(17, ' '));
}

} // namespace

namespace {

TEST(ModelEditing, SelectionBelowTheTextDeletesToItsEnd) {
    TMemoSource s(nullptr);
    Load(s, {"abc", "def"});
    s.SetSelection(stStreamSel, 1, 0, 0, 9);
    s.DeleteSelection();
    EXPECT_EQ(RawLines(s), L({"a"}));
    s.SetSelection(stStreamSel, 0, 5, 1, 7);
    s.DeleteSelection();
    EXPECT_EQ(RawLines(s), L({"a"}));
}

} // namespace
