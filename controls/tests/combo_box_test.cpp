#include "controls/sx_combos.h"
#include "controls/tests/form_fixture.h"
#include "platform/graphics/fonts.h"
#include "platform/ui/stdctrls/std_edit.h"

namespace {

class ComboBoxTest : public StyledFormTest {
  protected:
    TSxComboBox *Fruit(TComboBoxStyle Style) {
        auto *c = Make<TSxComboBox>();
        c->SetStyle(Style);
        c->SetBounds(10, 10, 150, 21);
        for (const char *s : {"Apple", "Apricot", "Banana", "Blueberry", "Cherry"})
            c->Items()->Add(s);
        c->SetFocus();
        Display.ProcessMessages();
        return c;
    }
};

TEST_F(ComboBoxTest, FixedListSearchAddsUpLettersUntil1500msPass) {
    auto *c = Fruit(csDropDownList);
    struct Step {
        const char *Typed; // letters typed one by one
        int WaitMs;        // then the virtual clock moves on
        const char *Item;  // selected afterwards
        const char *Search;
    } steps[] = {
        {"a", 0, "Apple", "a"},        {"p", 0, "Apple", "ap"},
        {"r", 1499, "Apricot", "apr"}, // still within the time
        {"i", 1500, "Apricot", ""},    // the pause clears the search
        {"b", 0, "Banana", "b"},       {"l", 0, "Blueberry", "bl"},
        {"x", 0, "Blueberry", "bl"}, // no item: a beep, nothing selected anew
        {"\b", 0, "Banana", "b"},    // Backspace searches with one letter less
        {"\b", 0, "Apple", ""},      // nothing left: the first item
    };
    for (const Step &s : steps) {
        const int beeps = BeepCount();
        for (const char *p = s.Typed; *p; ++p)
            Display.PressKey(*p == '\b' ? VK_BACK : std::toupper(*p));
        if (s.WaitMs)
            Display.AdvanceTime(s.WaitMs);
        EXPECT_EQ(c->Text(), s.Item) << "after " << s.Typed;
        EXPECT_EQ(c->SearchText(), s.Search) << "after " << s.Typed;
        if (AnsiString(s.Typed) == "x")
            EXPECT_GT(BeepCount(), beeps);
    }
}

TEST_F(ComboBoxTest, EditPartCompletesFromTheFirstMatchingItem) {
    auto *c = Fruit(csDropDown);
    TEdit *e = c->EditControl();
    ASSERT_NE(e, nullptr);
    int matches = 0;
    c->OnMatch = [&](TObject *) { ++matches; };
    Display.Type("ch");
    EXPECT_EQ(c->Text(), "Cherry");
    EXPECT_EQ(e->SelStart(), 2);
    EXPECT_EQ(e->SelLength(), 4) << "the completed tail is selected";
    EXPECT_EQ(c->ItemIndex(), 4);
    EXPECT_EQ(matches, 2);
    Display.PressKey(VK_BACK);
    EXPECT_EQ(c->Text(), "Cherry");
    EXPECT_EQ(e->SelStart(), 1) << "Backspace takes the last typed letter, the tail stays completed";
    // A letter no item goes on with is typed as it is.
    e->SelectAll();
    Display.Type("Bz");
    EXPECT_EQ(c->Text(), "Bz");
    // Keeping the typed case: only the tail comes from the item.
    c->SetKeepSearchCase(true);
    e->SelectAll();
    Display.Type("APR");
    EXPECT_EQ(c->Text(), "APRicot");
    // Without AllowEdit a letter that matches nothing is refused with a beep.
    c->SetKeepSearchCase(false);
    c->SetAllowEdit(false);
    e->SelectAll();
    Display.Type("Ba");
    const int beeps = BeepCount();
    Display.Type("q");
    EXPECT_EQ(c->Text(), "Banana");
    EXPECT_GT(BeepCount(), beeps);
}

} // namespace

namespace {

TEST_F(ComboBoxTest, FontComboListsTheScreensFamiliesByKind) {
    auto *all = Make<TSxFontComboBox>();
    const auto families = ScreenFontFamilies();
    ASSERT_FALSE(families.empty());
    EXPECT_EQ(all->Items()->Count(), int(families.size()));
    // The names are whole, however long.
    for (const TFontFamilyInfo &f : families)
        EXPECT_GE(all->Items()->IndexOf(f.Name), 0) << f.Name;
    EXPECT_GE(all->Items()->IndexOf("Liberation Mono"), 0);
    auto *fixed = Make<TSxFontComboBox>();
    fixed->SetFontType(ftFixedPitch);
    EXPECT_GE(fixed->Items()->IndexOf("Liberation Mono"), 0);
    EXPECT_LT(fixed->Items()->IndexOf("Liberation Sans"), 0);
    auto *letters = Make<TSxFontComboBox>();
    letters->SetFontName("DejaVu Sans");
    letters->SetShowSymbolFonts(false);
    EXPECT_LT(letters->Items()->IndexOf("Wingdings"), 0);
    EXPECT_GE(all->Items()->IndexOf("Wingdings"), 0);
    EXPECT_EQ(letters->FontName(), "DejaVu Sans") << "a refill keeps the chosen family";
    letters->SetFontName("liberation serif");
    EXPECT_EQ(letters->FontName(), "Liberation Serif") << "case is ignored";
}

TEST_F(ComboBoxTest, ChoosingAFontFromTheOpenList) {
    auto *c = Make<TSxFontComboBox>();
    c->SetBounds(10, 10, 220, 21);
    c->SetDropDownCount(12);
    c->SetFontName("DejaVu Sans");
    AnsiString chosen;
    c->OnChange = [&](TObject *) { chosen = c->FontName(); };
    Display.ProcessMessages();
    Display.ClickControl(c);
    TCustomListBox *list = c->DropList();
    ASSERT_NE(list, nullptr);
    const int target = c->Items()->IndexOf("Liberation Serif");
    ASSERT_GE(target, 0);
    list->SetTopIndex(std::max(0, target - 3));
    Display.ProcessMessages();
    Display.SaveSnapshot(list->Handle(), TEST_BINARY_DIR "/font_combo_open.png");
    TRect r = list->ItemRect(target);
    Display.Click(list->ClientToScreen({r.Left + 10, (r.Top + r.Bottom) / 2}));
    EXPECT_FALSE(c->DroppedDown());
    EXPECT_EQ(chosen, "Liberation Serif");
}

} // namespace
