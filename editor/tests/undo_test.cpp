// Undo, redo and the modified state, with a twin test: long random edit sequences run on the model
// and on a naive list of lines, undone and redone, compared for exact text and caret.
#include "editor/tests/model_helpers.h"

#include <gtest/gtest.h>

#include <random>

namespace {

struct Snapshot {
    std::vector<EdString> Lines;
    int Char = 0, Line = 0;
    bool operator==(const Snapshot &) const = default;
};

Snapshot Take(const TCustomMemoSource &s) {
    Snapshot r;
    for (int i = 0; i < s.GetLineCount(); ++i)
        r.Lines.push_back(s.Strings().GetRawLine(i));
    r.Char = s.CaretChar();
    r.Line = s.CaretLine();
    return r;
}

std::string Show(const Snapshot &s) {
    std::string r = "caret (" + std::to_string(s.Char) + "," + std::to_string(s.Line) + ") lines:";
    for (auto &l : s.Lines)
        r += " [" + EdToUtf8(l) + "]";
    return r;
}

// The naive twin: a list of lines with the model's rules for padding and trailing blanks.
struct Naive {
    std::vector<EdString> Lines;
    int C = 0, L = 0;

    static EdString RTrim(EdString s) {
        while (!s.empty() && s.back() <= 32)
            s.pop_back();
        return s;
    }
    void MoveTo(int c, int l) {
        if (l != L && L < static_cast<int>(Lines.size()))
            Lines[static_cast<size_t>(L)] = RTrim(Lines[static_cast<size_t>(L)]);
        C = c;
        L = l;
    }
    void Type(EdChar ch) {
        if (Lines.empty())
            Lines.emplace_back();
        EdString &s = Lines[static_cast<size_t>(L)];
        if (static_cast<int>(s.size()) < C)
            s.append(static_cast<size_t>(C) - s.size(), U' ');
        s.insert(static_cast<size_t>(C), 1, ch);
        ++C;
    }
    bool Delete() {
        if (L >= static_cast<int>(Lines.size()) || C >= static_cast<int>(Lines[static_cast<size_t>(L)].size()))
            return false;
        Lines[static_cast<size_t>(L)].erase(static_cast<size_t>(C), 1);
        if (Lines.size() == 1 && Lines[0].empty())
            Lines.clear();
        return true;
    }
    void Break() {
        if (Lines.empty())
            Lines.emplace_back();
        EdString &s = Lines[static_cast<size_t>(L)];
        size_t at = std::min(s.size(), static_cast<size_t>(C));
        EdString tail = s.substr(at);
        s = RTrim(s.substr(0, at));
        Lines.insert(Lines.begin() + L + 1, tail);
        MoveTo(0, L + 1);
    }
    bool Join() {
        if (L + 1 >= static_cast<int>(Lines.size()) || C < static_cast<int>(Lines[static_cast<size_t>(L)].size()))
            return false;
        EdString &s = Lines[static_cast<size_t>(L)];
        s.append(static_cast<size_t>(C) - s.size(), U' ');
        s += Lines[static_cast<size_t>(L) + 1];
        Lines.erase(Lines.begin() + L + 1);
        if (Lines.size() == 1 && Lines[0].empty())
            Lines.clear();
        return true;
    }
    Snapshot Shot() const { return {Lines, C, L}; }
};

void RunTwin(unsigned seed, int steps, bool useTabs) {
    TMemoSource s(nullptr);
    s.SetOptions(s.Options() - TStringsOptions{soGroupUndo});
    (void)useTabs;
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const EdChar chars[] = {U'a', U'b', U' ', U' ', U'Ж', U'中', U'😀', U'z'};
    Naive n;
    std::vector<Snapshot> history{Take(s)};
    size_t at = 0; // index of the current state in history
    std::vector<std::string> log;
    auto recent = [&] {
        std::string r;
        for (size_t i = log.size() > 8 ? log.size() - 8 : 0; i < log.size(); ++i)
            r += log[i] + "; ";
        return r;
    };
    for (int step = 0; step < steps; ++step) {
        int op = pick(100);
        SCOPED_TRACE("seed " + std::to_string(seed) + " step " + std::to_string(step) + " op " + std::to_string(op));
        if (op < 12 && at > 0) {
            int k = 1 + pick(3);
            for (int i = 0; i < k && at > 0; ++i) {
                s.Undo();
                --at;
                log.push_back("undo");
                ASSERT_EQ(Show(Take(s)), Show(history[at])) << "after undo " << recent();
            }
            n.Lines = history[at].Lines;
            n.C = history[at].Char;
            n.L = history[at].Line;
            continue;
        }
        if (op < 18 && at + 1 < history.size()) {
            s.Redo();
            ++at;
            log.push_back("redo");
            ASSERT_EQ(Show(Take(s)), Show(history[at])) << "after redo " << recent();
            n.Lines = history[at].Lines;
            n.C = history[at].Char;
            n.L = history[at].Line;
            continue;
        }
        const int before = s.UndoList().Count();
        if (op < 55) {
            EdChar ch = chars[pick(8)];
            s.BeginUpdate(5);
            s.InsertText(EdString(1, ch));
            s.MoveCaret(0, 1);
            s.EndUpdate();
            n.Type(ch);
        } else if (op < 65) {
            if (n.Delete())
                s.DeleteChars(1);
        } else if (op < 75) {
            s.BeginUpdate(4);
            s.BreakLine();
            s.MoveCaret(1, -s.CaretChar());
            s.EndUpdate();
            n.Break();
        } else if (op < 82) {
            if (n.Join())
                s.DeleteForward();
        } else {
            int lines = std::max(1, static_cast<int>(n.Lines.size()));
            int l = pick(lines);
            int len = n.Lines.empty() ? 0 : static_cast<int>(n.Lines[static_cast<size_t>(l)].size());
            int c = pick(len + 3);
            s.SetCaretPos(c, l);
            n.MoveTo(c, l);
        }
        log.push_back("op" + std::to_string(op) + "@" + std::to_string(n.C) + "," + std::to_string(n.L));
        ASSERT_EQ(Show(Take(s)), Show(n.Shot())) << "after edit " << recent();
        if (s.UndoList().Count() != before) {
            history.resize(at + 1);
            history.push_back(n.Shot());
            ++at;
        }
    }
    // All the way back and forth again.
    while (at > 0) {
        s.Undo();
        --at;
        ASSERT_EQ(Show(Take(s)), Show(history[at])) << "final undo";
    }
    EXPECT_FALSE(s.CanUndo());
    while (at + 1 < history.size()) {
        s.Redo();
        ++at;
        ASSERT_EQ(Show(Take(s)), Show(history[at])) << "final redo";
    }
}

TEST(UndoTwin, RandomEditSequencesUndoAndRedoExactly) {
    for (unsigned seed = 1; seed <= 12; ++seed)
        RunTwin(seed, 1500, false);
}

TEST(Undo, GroupedTypingUndoesAsOne) {
    for (bool group : {true, false}) {
        TMemoSource s(nullptr);
        Load(s, {"x"}, 1, 0);
        if (!group)
            s.SetOptions(s.Options() - TStringsOptions{soGroupUndo});
        for (char32_t c : U"abc") {
            if (c == 0)
                break;
            s.BeginUpdate(5);
            s.InsertText(EdString(1, c));
            s.MoveCaret(0, 1);
            s.EndUpdate();
        }
        s.Undo();
        EXPECT_EQ(RawLines(s), group ? L({"x"}) : L({"xab"})) << group;
    }
}

TEST(Undo, SelectionStepsUndoTogetherAndDropSelection) {
    TMemoSource s(nullptr);
    Load(s, {"abcdef"}, 1, 0);
    s.SelectCharRight();
    s.SelectCharRight();
    s.SelectCharRight();
    s.Undo();
    EXPECT_EQ(s.CaretChar(), 1);
    EXPECT_FALSE(s.HasSelection());
}

TEST(Undo, CaretMoveAfterUndoEmptiesRedo) {
    TMemoSource s(nullptr);
    Load(s, {"ab"}, 2, 0);
    s.InsertText(U"c");
    s.Undo();
    EXPECT_TRUE(s.CanRedo());
    s.SetCaretPos(0, 0);
    EXPECT_FALSE(s.CanRedo());
}

TEST(Undo, LimitDropsOldestRecordsInOneCut) {
    TMemoSource s(nullptr);
    Load(s, {"a"}, 0, 0);
    s.SetUndoLimit(10);
    for (int i = 0; i < 111; ++i)
        s.SetCaretPos((i + 1) % 2, 0);
    EXPECT_EQ(s.UndoList().Count(), 111);
    s.SetCaretPos(5, 0);
    EXPECT_EQ(s.UndoList().Count(), 11);
}

TEST(Undo, ModifiedFollowsTheSavePoint) {
    TMemoSource s(nullptr);
    Load(s, {"ab"}, 2, 0);
    s.SetModified(false);
    s.InsertText(U"c");
    EXPECT_TRUE(s.Modified());
    s.Undo();
    EXPECT_FALSE(s.Modified());
    // Save after an edit, then undo past the save point: modified for good.
    s.InsertText(U"d");
    s.SetModified(false);
    s.Undo();
    EXPECT_TRUE(s.Modified());
    s.Redo();
    EXPECT_TRUE(s.Modified());
}

TEST(Undo, ChangesThroughLinesViewAreNotUndoable) {
    TMemoSource s(nullptr);
    Load(s, {"ab"}, 2, 0);
    s.InsertText(U"c");
    ASSERT_TRUE(s.CanUndo());
    s.Lines()->Add("new");
    EXPECT_FALSE(s.CanUndo());
    EXPECT_EQ(RawLines(s), L({"abc", "new"}));
}

TEST(Undo, DisallowedUndoKeepsNothing) {
    TMemoSource s(nullptr);
    s.SetAllowUndo(false);
    s.InsertText(U"abc");
    EXPECT_FALSE(s.CanUndo());
}

TEST(Undo, TrimmingTheLineLeftIsUndoable) {
    TMemoSource s(nullptr);
    Load(s, {"ab", "cd"}, 2, 0);
    s.InsertText(U"   ");
    s.SetCaretPos(0, 1); // leaving the line cuts its trailing blanks
    EXPECT_EQ(RawLines(s), L({"ab", "cd"}));
    s.Undo();
    EXPECT_EQ(RawLines(s), L({"ab   ", "cd"}));
    EXPECT_EQ(s.CaretLine(), 0);
}

} // namespace
