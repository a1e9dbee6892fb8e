// The combo box tests' fixtures: a list of fruit to type into, and a font combo to choose from.
#pragma once

#include "controls/sx_combos.h"
#include "controls/tests/form_fixture.h"

#include <algorithm>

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

class FontComboTest : public ComboBoxTest {
  protected:
    void SetUp() override {
        ComboBoxTest::SetUp();
        Combo = Make<TSxFontComboBox>();
        Combo->SetBounds(10, 10, 220, 21);
        Combo->SetFontName("DejaVu Sans");
        Display.ProcessMessages();
    }
    // Opens the list and clicks the item of a family (its first entry from Skip on).
    void ChooseFromList(const AnsiString &Family, int Skip = 0) {
        Display.ClickControl(Combo);
        TCustomListBox *list = Combo->DropList();
        ASSERT_NE(list, nullptr);
        int target = -1;
        for (int i = Skip; i < Combo->Items()->Count() && target < 0; ++i)
            if (Combo->Items()->Strings(i) == Family)
                target = i;
        ASSERT_GE(target, 0);
        list->SetTopIndex(std::max(0, target - 3));
        Display.ProcessMessages();
        TRect r = list->ItemRect(target);
        Display.Click(list->ClientToScreen({r.Left + 40, (r.Top + r.Bottom) / 2}));
        ASSERT_FALSE(Combo->DroppedDown());
    }
    TSxFontComboBox *Combo = nullptr;
};
