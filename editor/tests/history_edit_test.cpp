#include "editor/dialogs/history_edit.h"
#include "editor/tests/dialog_fixture.h"

#include "platform/ui/stdctrls/std_edit.h"

namespace {

std::vector<std::string> ItemsOf(TEdHistoryEditor *H) {
    std::vector<std::string> R;
    for (int i = 0; i < H->Items()->Count(); ++i)
        R.push_back(H->Items()->Get(i));
    return R;
}

class HistoryEdit : public DialogTest {
  protected:
    TForm *NewForm(const char *Name) {
        auto *F = new TForm(nullptr);
        F->SetName(Name);
        F->SetBounds(0, 0, 300, 120);
        return F;
    }
    TEdHistoryEditor *NewEditor(TForm *F, const char *Name) {
        auto *H = new TEdHistoryEditor(F);
        H->SetName(Name);
        H->SetParent(F);
        H->SetBounds(10, 10, 200, 21);
        return H;
    }
};

} // namespace

TEST_F(HistoryEdit, EntriesMoveToTheTopWhateverTheirCaseAndEmptyTextIsNotAdded) {
    TForm *F = NewForm("SrchDialog");
    auto *H = NewEditor(F, "SearText");
    EXPECT_EQ(H->HistoryName(), "SrchDialogSearText");
    for (const char *T : {"alpha", "beta", "", "ALPHA"}) {
        H->SetText(T);
        H->AddToHistory();
    }
    EXPECT_EQ(ItemsOf(H), (std::vector<std::string>{"ALPHA", "beta"}));
    EXPECT_EQ(H->GetText(), "ALPHA");
    for (int i = 0; i < MaxHistoryItems + 5; ++i) {
        H->SetText("item " + std::to_string(i));
        H->AddToHistory();
    }
    EXPECT_EQ(H->Items()->Count(), MaxHistoryItems);
    EXPECT_EQ(H->Items()->Get(0), "item 54");
    delete F;
}

TEST_F(HistoryEdit, HistoriesAreKeptPerNameAcrossForms) {
    TForm *A = NewForm("FormA");
    TForm *B = NewForm("FormB");
    auto *HA = NewEditor(A, "Find");
    auto *HB = NewEditor(B, "Find");
    auto *Shared1 = NewEditor(A, "S1");
    Shared1->SetRegName("Common\\Search");
    A->Show();
    B->Show();
    Display.ProcessMessages();
    HA->SetText("only in A");
    HA->AddToHistory();
    HB->SetText("only in B");
    HB->AddToHistory();
    Shared1->SetText("shared");
    Shared1->AddToHistory();
    delete A; // saves on the way out
    delete B;

    TForm *A2 = NewForm("FormA");
    auto *HA2 = NewEditor(A2, "Find");
    auto *Shared2 = NewEditor(A2, "Other");
    Shared2->SetRegName("Common\\Search");
    A2->Show();
    Display.ProcessMessages();
    EXPECT_EQ(ItemsOf(HA2), (std::vector<std::string>{"only in A"}));
    EXPECT_EQ(ItemsOf(Shared2), (std::vector<std::string>{"shared"}));
    delete A2;
}

TEST_F(HistoryEdit, EnterAndLeavingRecordTheText) {
    TForm *F = NewForm("KeyForm");
    auto *H = NewEditor(F, "Hist");
    auto *Other = new TEdit(F);
    Other->SetParent(F);
    Other->SetBounds(10, 50, 100, 21);
    F->Show();
    Display.ProcessMessages();
    H->EditControl()->SetFocus();
    Display.Type("typed");
    Display.PressKey(VK_RETURN);
    Display.ProcessMessages();
    EXPECT_EQ(ItemsOf(H), (std::vector<std::string>{"typed"}));
    Display.Type(" more");
    Other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(ItemsOf(H), (std::vector<std::string>{"typed more", "typed"}));
    delete F;
}
