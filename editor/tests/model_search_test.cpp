// Find and replace on the memo source: forward, backward, words, case, patterns, in a selection.
#include "editor/tests/model_helpers.h"

#include <gtest/gtest.h>

namespace {

struct SearchFixture : ::testing::Test {
    TMemoSource S{nullptr};
    std::vector<AnsiString> Messages;
    TSearchOptions &O = GetSearchOptions();
    void SetUp() override {
        O.CaseSensitive = O.WholeWordsOnly = O.RegularExpr = O.PromptOnReplace = O.ReplaceAll = false;
        O.Direction = sdForward;
        O.Scope = ssGlobal;
        O.Origin = soEntireScope;
        S.OnSearchException = [this](TObject *, const AnsiString &m, bool &handled) {
            Messages.push_back(m);
            handled = true;
        };
    }
    TMemoRect Find(EdStringView text) {
        O.TextToFind = EdString(text);
        S.DoFind();
        return S.FoundRect();
    }
};

TEST_F(SearchFixture, ForwardThenAgainReportsNotFound) {
    Load(S, {"one two", "three two"});
    EXPECT_EQ(Find(U"two"), (TMemoRect{4, 0, 7, 1}));
    EXPECT_EQ(S.CaretChar(), 7);
    S.SearchAgain();
    EXPECT_EQ(S.FoundRect(), (TMemoRect{6, 1, 9, 2}));
    S.SearchAgain();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Search string 'two' not found");
    EXPECT_EQ(S.CaretChar(), 9); // the caret stays after the last hit
}

TEST_F(SearchFixture, TableOfOptions) {
    struct Case {
        const char *Name;
        bool MatchCase, Whole, Pattern, Backward;
        EdStringView Text;
        TMemoRect Expected; // empty: not found
    } cases[] = {
        {"case insensitive", false, false, false, false, U"ДВА", {5, 1, 8, 2}},
        {"case sensitive misses", true, false, false, false, U"ДВА", {}},
        {"whole word skips part", false, true, false, false, U"ab", {5, 0, 7, 1}},
        {"backward from end", false, false, false, true, U"ab", {5, 0, 7, 1}},
        {"pattern", false, false, true, false, U"t{w}+o", {0, 2, 3, 3}},
        {"pattern with set", true, false, true, false, U"[0-9]+", {4, 2, 7, 3}},
    };
    for (const auto &c : cases) {
        Load(S, {"xaby ab", "один два", "two 123"});
        O.CaseSensitive = c.MatchCase;
        O.WholeWordsOnly = c.Whole;
        O.RegularExpr = c.Pattern;
        O.Direction = c.Backward ? sdBackward : sdForward;
        Messages.clear();
        EXPECT_EQ(Find(c.Text), c.Expected) << c.Name;
        EXPECT_EQ(Messages.size(), c.Expected.IsEmpty() ? 1u : 0u) << c.Name;
    }
}

TEST_F(SearchFixture, SearchTextWithBlankTurnsWholeWordsOff) {
    Load(S, {"a b"});
    O.WholeWordsOnly = true;
    Find(U"a b");
    EXPECT_FALSE(O.WholeWordsOnly);
}

TEST_F(SearchFixture, InSelectionOnly) {
    Load(S, {"ab ab", "ab ab", "ab"});
    S.SetSelection(stStreamSel, 3, 0, 2, 1);
    S.SetCaretPos(3, 0);
    S.SetSelection(stStreamSel, 3, 0, 2, 1);
    O.Scope = ssSelectedText;
    EXPECT_EQ(Find(U"ab"), (TMemoRect{3, 0, 5, 1}));
    S.SearchAgain();
    EXPECT_EQ(S.FoundRect(), (TMemoRect{0, 1, 2, 2}));
    S.SearchAgain();
    EXPECT_EQ(Messages.size(), 1u); // the third "ab" lies outside the selection
}

TEST_F(SearchFixture, SelectionScopeErrors) {
    Load(S, {"abc", "abc", "abc"});
    O.Scope = ssSelectedText;
    Find(U"b");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], "Tried to search marked block but it is invalid");
    S.SetSelection(stStreamSel, 0, 1, 2, 1);
    O.Scope = ssSelectedText;
    O.Origin = soFromCursor;
    Find(U"b");
    ASSERT_EQ(Messages.size(), 2u);
    EXPECT_EQ(Messages[1], "Tried to search marked block from cursor but cursor is outside block");
    S.OnSearchException = nullptr;
    EXPECT_THROW(Find(U"b"), Exception);
}

TEST_F(SearchFixture, ReplaceAllNotifiesOnce) {
    std::string text;
    for (int i = 0; i < 500; ++i)
        text += "x a y\r\n";
    S.SetTextUtf8(text);
    StateRecorder view(S);
    O.TextToFind = U"a";
    O.ReplaceWith = U"bb";
    O.ReplaceAll = true;
    S.DoReplace();
    EXPECT_EQ(S.ReplacedCount(), 500);
    EXPECT_EQ(view.Count, 1);
    EXPECT_EQ(RawLines(S)[499], "x bb y");
}

TEST_F(SearchFixture, PromptAllReplacesTheRestWithoutAsking) {
    Load(S, {"a a a a"});
    O.TextToFind = U"a";
    O.ReplaceWith = U"Ω";
    O.PromptOnReplace = true;
    int asked = 0;
    std::string answers = "nya";
    S.OnReplacePrompt = [&](const AnsiString &q) {
        EXPECT_EQ(q, "Replace this occurence of 'a'?");
        return answers[static_cast<size_t>(asked++)];
    };
    S.DoReplace();
    S.SearchAgain();
    S.SearchAgain();
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(RawLines(S), L({"a Ω Ω Ω"}));
}

TEST_F(SearchFixture, EmptyPatternMatchMovesOn) {
    Load(S, {"ab", "cd"});
    O.RegularExpr = true;
    O.TextToFind = U"x*";
    S.DoFind();
    TMemoRect first = S.FoundRect();
    S.SearchAgain();
    EXPECT_NE(S.FoundRect(), first);
}

TEST_F(SearchFixture, UndoAfterReplaceRestoresText) {
    Load(S, {"cat cat"});
    O.TextToFind = U"cat";
    O.ReplaceWith = U"кот";
    O.ReplaceAll = true;
    S.DoReplace();
    EXPECT_EQ(RawLines(S), L({"кот кот"}));
    S.Undo();
    EXPECT_EQ(RawLines(S), L({"cat cat"}));
}

} // namespace
