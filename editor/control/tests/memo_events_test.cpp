// The control's own events, each raised on the road a user takes: typing, moving, completing a
// template, picking from the hint list, pasting, exporting, and the source's find and replace.
#include "editor/model/code_templates.h"
#include "memo_fixture.h"

#include "platform/core/streams.h"
#include "platform/ui/messages.h"

#include <string>
#include <vector>

namespace {

void OneTemplate(TMemoCodeTemplates &T) {
    T.Clear();
    AddTemplate(T, "begin", "block", "begin|end");
}

class MemoEvents : public MemoTest {};

TEST_F(MemoEvents, StateChangeTellsWhatAKeyChanged) {
    std::vector<TMemoState> seen;
    Memo->OnStateChange = [&](TObject *Sender, TMemoState State) {
        EXPECT_EQ(Sender, Memo);
        seen.push_back(State);
    };
    Display.Type("a");
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(seen.back().Contains(msEdited));
    seen.clear();
    Display.PressKey(VK_LEFT);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].Contains(msPositionChanged));
    EXPECT_FALSE(seen[0].Contains(msEdited));
    // A key that changes nothing raises nothing.
    seen.clear();
    Display.PressKey(VK_LEFT);
    EXPECT_TRUE(seen.empty());
}

TEST_F(MemoEvents, InsertHandlersRewriteWhatGoesIn) {
    // A template's lines, a hint's text and the pasted lines each pass through their event first.
    RegisterTemplateSet("Event tests", &OneTemplate);
    Memo->SetTemplatesType("Event tests");
    Memo->OnTemplateInsert = [](TObject *, TStrings *Lines) { Lines->Add("// done"); };
    Display.Type("begin");
    Display.PressKey('J', TShiftState{ssCtrl});
    EXPECT_EQ(Text(), "beginend\r\n// done");

    Memo->SetText("");
    Memo->OnHintInsert = [](TObject *, AnsiString &S) { S = "<" + S + ">"; };
    TStringList hints;
    hints.Add("alpha");
    hints.Add("beta");
    Memo->ShowCompletionList(hints);
    ASSERT_NE(Memo->PopupList(), nullptr);
    Display.PressKey(VK_DOWN);
    Display.PressKey(VK_RETURN);
    EXPECT_EQ(Text(), "<beta>");

    Memo->SetText("copy me");
    Memo->Source()->SelectAll();
    Display.PressKey('C', TShiftState{ssCtrl});
    Memo->Source()->ClearSelection();
    Memo->Source()->SetCaretPos(7, 0);
    Memo->Source()->OnPasteFromClipboard = [](TObject *, std::vector<EdString> &Lines) { Lines.push_back(U"(pasted)"); };
    Display.PressKey('V', TShiftState{ssCtrl});
    EXPECT_EQ(Text(), "copy mecopy me\r\n(pasted)");
}

TEST_F(MemoEvents, ExportStringSeesEveryPieceBeforeItIsWritten) {
    Memo->SetText("first\r\nsecond");
    std::vector<std::string> pieces;
    Memo->OnExportString = [&](TObject *, AnsiString &S) {
        pieces.push_back(S);
        if (S == "second")
            S = "SECOND";
    };
    TStringStream out;
    Memo->ExportToStream(&out, false);
    EXPECT_NE(std::find(pieces.begin(), pieces.end(), "first"), pieces.end());
    EXPECT_NE(out.DataString().find("SECOND"), std::string::npos);
    EXPECT_EQ(out.DataString().find("second"), std::string::npos);
}

TEST_F(MemoEvents, BeforeFindReplaceSaysWhichOfTheTwoIsAboutToRun) {
    TSearchOptions &o = GetSearchOptions();
    o.CaseSensitive = o.WholeWordsOnly = o.RegularExpr = o.PromptOnReplace = false;
    o.Direction = sdForward;
    o.Scope = ssGlobal;
    o.Origin = soEntireScope;
    std::vector<bool> calls;
    TCustomMemoSource &s = *Memo->Source();
    s.OnBeforeFindReplace = [&](TObject *, bool Replace) {
        // The handler may still change what is looked for.
        calls.push_back(Replace);
        GetSearchOptions().TextToFind = U"two";
    };
    s.OnSearchException = [](TObject *, const AnsiString &, bool &Handled) { Handled = true; };
    Memo->SetText("one two two");
    o.TextToFind = U"one";
    s.DoFind();
    EXPECT_EQ(s.FoundRect(), (TMemoRect{4, 0, 7, 1}));
    o.TextToFind = U"two";
    o.ReplaceWith = U"2";
    o.ReplaceAll = true;
    s.SetCaretPos(0, 0);
    s.DoReplace();
    EXPECT_EQ(Text(), "one 2 2");
    // The find, then the replace announcing itself before the finds it runs.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_FALSE(calls[0]);
    EXPECT_TRUE(calls[1]);
    o.ReplaceAll = false; // the options are shared by every test
    o.TextToFind.clear();
    o.ReplaceWith.clear();
}

} // namespace
