#include "controls/sx_combos.h"
#include "controls/sx_edits.h"
#include "controls/sx_image_combo.h"
#include "controls/tests/combo_fixture.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/fonts.h"
#include "platform/ui/stdctrls/image_list.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <map>

namespace {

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
        if (AnsiString(s.Typed) == "x") {
            EXPECT_GT(BeepCount(), beeps);
        }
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

TEST_F(ComboBoxTest, PrinterFontsAreFontconfigsOutlineFamilies) {
    auto *printer = Make<TSxFontComboBox>();
    printer->SetFontDevice(fdPrinter);
    EXPECT_EQ(printer->Items()->Count(), int(ScreenFontFamilies().size())) << "printing renders through fontconfig";
    EXPECT_GE(printer->Items()->IndexOf("Liberation Serif"), 0);
    printer->SetFontType(ftPrinter);
    ASSERT_GT(printer->Items()->Count(), 0);
    for (const TFontFamilyInfo &f : ScreenFontFamilies())
        EXPECT_EQ(printer->Items()->IndexOf(f.Name) >= 0, f.TrueType) << f.Name;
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

TEST_F(ComboBoxTest, HotFrameFocusColourAndFlatButtonFollowMouseAndFocus) {
    auto *other = Make<TSxEdit>();
    other->SetBounds(10, 100, 100, 21);
    auto *c = Fruit(csDropDownList);
    c->SetFlatButtons(true);
    c->SetFlatButtonColor(clBtnFace);
    c->SetFramingValue(&TSxFraming::FocusColor, TColor(0x00FFFF));
    c->SetFramingValue(&TSxFraming::FrameHotTrack, true);
    c->SetFramingValue(&TSxFraming::FrameHotColor, TColor(0x0000FF));
    std::vector<AnsiString> events;
    c->OnMouseEnter = [&](TObject *) { events.push_back("enter"); };
    c->OnMouseLeave = [&](TObject *) { events.push_back("leave"); };
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(c->Color(), clWindow);
    // The drop-down button: a scroll bar's width inside the 2-pixel border on the right.
    const TRect button{c->ClientWidth() - 2 - GetSystemMetrics(SM_CXVSCROLL), 2, c->ClientWidth() - 2,
                       c->ClientHeight() - 2};
    // Idle: the flat button lies on the box's colour, no bevel.
    EXPECT_EQ(PixelOf(c, button.Left + 2, button.Top), ColorToRGB(clWindow));
    Display.MouseMove(c->ClientToScreen({20, 8}));
    Display.ProcessMessages();
    EXPECT_TRUE(c->IsHot());
    // Hot: a raised button (its top edge in the highlight colour) and the hot frame's colour.
    EXPECT_EQ(PixelOf(c, button.Left + 2, button.Top), ColorToRGB(clBtnHighlight));
    Display.SaveSnapshot(Form->Handle(), TEST_BINARY_DIR "/combo_hot.png");
    Display.MouseMove(other->ClientToScreen({5, 5}));
    Display.ProcessMessages();
    EXPECT_FALSE(c->IsHot());
    EXPECT_EQ(events, (std::vector<AnsiString>{"enter", "leave"}));
    c->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(c->Color(), TColor(0x00FFFF)) << "the focus colour while focused";
    EXPECT_TRUE(c->IsHot());
    other->SetFocus();
    Display.ProcessMessages();
    EXPECT_EQ(c->Color(), clWindow);
}

TEST_F(ComboBoxTest, LeavingAnUnlistedTextSaysSoOnce) {
    auto *other = Make<TSxEdit>();
    other->SetBounds(10, 100, 100, 21);
    auto *c = Fruit(csDropDown);
    int notInList = 0;
    c->OnNotInList = [&](TObject *) { ++notInList; };
    for (const auto &[text, expected] : std::vector<std::pair<AnsiString, int>>{{"Kiwi", 1}, {"", 0}, {"Banana", 0}}) {
        notInList = 0;
        c->SetFocus();
        c->SetText(text);
        other->SetFocus();
        Display.ProcessMessages();
        EXPECT_EQ(notInList, expected) << text;
    }
}

TEST_F(ComboBoxTest, WheelWalksTheClosedListAndStopsAtItsEnds) {
    auto *c = Fruit(csDropDownList);
    int changes = 0;
    c->OnChange = [&](TObject *) { ++changes; };
    // Named by forms, but the combo's own rule leaves them out.
    ASSERT_NE(GetPropInfo(c, "OnMouseWheelDown"), nullptr);
    ASSERT_NE(GetPropInfo(c, "OnMouseWheelUp"), nullptr);
    c->OnMouseWheelDown = c->OnMouseWheelUp = [](TObject *, TShiftState, TPoint, bool &) {
        ADD_FAILURE() << "the wheel events are not fired";
    };
    const TPoint at = c->ClientToScreen({20, 8});
    struct Step {
        int Start, Delta, Index, Changes;
    } steps[] = {{1, -120, 2, 1}, {4, -120, 4, 0}, {2, 120, 1, 1}, {0, 120, 0, 0}, {-1, 120, 0, 0}};
    for (const Step &s : steps) {
        c->SetItemIndex(s.Start);
        changes = 0;
        Display.Wheel(at, s.Delta);
        Display.ProcessMessages();
        EXPECT_EQ(c->ItemIndex(), s.Index) << s.Start << " " << s.Delta;
        EXPECT_EQ(changes, s.Changes) << s.Start << " " << s.Delta;
    }
}

TEST_F(ComboBoxTest, WithoutAllowEditTheEditPartTakesNoPasteCutOrPartialDelete) {
    auto *c = Fruit(csDropDown);
    c->SetAllowEdit(false);
    c->SetText("Cherry");
    TEdit *edit = c->EditControl();
    ASSERT_NE(edit, nullptr);
    edit->SetFocus();
    edit->SetSelStart(0);
    edit->SetSelLength(2);
    Display.PressKey('X', TShiftState{ssCtrl});
    Display.PressKey(VK_DELETE);
    Display.PressKey('V', TShiftState{ssCtrl});
    Display.PressKey(VK_INSERT, TShiftState{ssShift});
    EXPECT_EQ(c->Text(), "Cherry");
    edit->SelectAll();
    Display.PressKey(VK_DELETE);
    EXPECT_EQ(c->Text(), "") << "the whole text may go";
}

TEST_F(ComboBoxTest, ListEndsWithOkOrCancelAndEnterCanActAsTab) {
    auto *c = Fruit(csDropDownList);
    std::vector<AnsiString> events;
    c->OnSelEndOk = [&](TObject *) { events.push_back("ok " + c->Text()); };
    c->OnSelEndCancel = [&](TObject *) { events.push_back("cancel"); };
    Display.ClickControl(c);
    TCustomListBox *list = c->DropList();
    ASSERT_NE(list, nullptr);
    const TRect r = list->ItemRect(2);
    Display.Click(list->ClientToScreen({r.Left + 10, (r.Top + r.Bottom) / 2}));
    Display.ClickControl(c);
    ASSERT_TRUE(c->DroppedDown());
    Display.PressKey(VK_ESCAPE);
    EXPECT_EQ(events, (std::vector<AnsiString>{"ok Banana", "cancel"}));

    auto *next = Make<TSxEdit>();
    next->SetBounds(10, 100, 100, 21);
    c->SetFramingValue(&TSxFraming::TabOnEnter, true);
    c->SetFocus();
    Display.PressKey(VK_RETURN);
    Display.ProcessMessages();
    EXPECT_TRUE(next->Focused()) << "Enter moved on as Tab";
}


TEST_F(FontComboTest, ChosenFontsGatherAtTheTop) {
    const int count = Combo->Items()->Count();
    ChooseFromList("Liberation Serif");
    EXPECT_EQ(Combo->Items()->Count(), count + 1) << "a copy on top";
    EXPECT_EQ(Combo->Items()->Strings(0), "Liberation Serif");
    EXPECT_EQ(Combo->RecentCount(), 0);
    EXPECT_EQ(Combo->ItemIndex(), 0);
    ChooseFromList("Liberation Mono");
    EXPECT_EQ(Combo->RecentCount(), 1);
    EXPECT_EQ(Combo->Items()->Strings(0), "Liberation Mono");
    EXPECT_EQ(Combo->Items()->Strings(1), "Liberation Serif");
    // Chosen again from the main list: the copy moves up, no second copy.
    ChooseFromList("Liberation Serif", 2);
    EXPECT_EQ(Combo->Items()->Count(), count + 2);
    EXPECT_EQ(Combo->Items()->Strings(0), "Liberation Serif");
    EXPECT_EQ(Combo->Items()->Strings(1), "Liberation Mono");
    EXPECT_EQ(Combo->FontName(), "Liberation Serif");

    // A line under the recent fonts, and a fixed-pitch glyph beside the monospaced family.
    Display.ClickControl(Combo);
    TCustomListBox *list = Combo->DropList();
    list->SetTopIndex(0);
    Display.ProcessMessages();
    Display.SaveSnapshot(list->Handle(), TEST_BINARY_DIR "/font_combo_recent.png");
    TSurface shot = Display.Snapshot(list->Handle());
    auto inRow = [&](int Row, TColor Colour, int From, int To, int Y) {
        const TRect r = list->ItemRect(Row);
        for (int x = From; x < To; ++x)
            if (PixelToRGB(shot.Pixel(1 + r.Left + x, 1 + r.Top + Y)) == ColorToRGB(Colour))
                return true;
        return false;
    };
    const int h = list->ItemRect(1).Height();
    EXPECT_TRUE(inRow(1, clBlack, 30, 100, h - 1)) << "separator under the last recent font";
    EXPECT_FALSE(inRow(2, clBlack, 30, 100, h - 1)) << "none under the main list's fonts";
    EXPECT_TRUE(inRow(1, clNavy, 0, 24, h / 2 + 4)) << "fixed-pitch glyph";
    EXPECT_FALSE(inRow(2, clNavy, 0, 24, h / 2 + 4));
    Display.PressKey(VK_ESCAPE);
}

TEST_F(FontComboTest, SelectedFontCarriesSizeAndStyle) {
    Combo->SetFontSize(14);
    Combo->SetFontStyle({fsBold});
    TFont *f = Combo->GetSelectedFont();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->Name(), "DejaVu Sans");
    EXPECT_EQ(f->Size(), 14);
    EXPECT_TRUE(f->Style().Contains(fsBold));
    Combo->SetFontName("");
    EXPECT_EQ(Combo->GetSelectedFont(), nullptr);
}

TEST_F(FontComboTest, ShowStylesDrawTheNameTheSampleOrBoth) {
    Combo->Font()->SetName("DejaVu Sans");
    Combo->SetFontName("Liberation Serif"); // neither row below is the selected one
    // Inked pixels per column of a family's row in the open list.
    auto profile = [&](const AnsiString &Family) {
        Display.ClickControl(Combo);
        TCustomListBox *list = Combo->DropList();
        std::vector<int> counts;
        if (!list)
            return counts;
        const int row = Combo->Items()->IndexOf(Family);
        list->SetTopIndex(row);
        Display.ProcessMessages();
        TSurface shot = Display.Snapshot(list->Handle());
        const TRect r = list->ItemRect(row);
        auto at = [&](int X, int Y) { return PixelToRGB(shot.Pixel(1 + r.Left + X, 1 + r.Top + Y)); };
        const TColorRef paper = at(r.Width() - 3, r.Height() / 2);
        for (int x = 0; x < r.Width(); ++x) {
            int n = 0;
            for (int y = 0; y < r.Height(); ++y)
                n += at(x, y) != paper;
            counts.push_back(n);
        }
        Display.PressKey(VK_ESCAPE);
        return counts;
    };
    auto part = [](const std::vector<int> &Counts, int From) {
        return std::vector<int>(Counts.begin() + From, Counts.begin() + From + 30);
    };
    constexpr int Text = 24 + 2; // after the glyph column
    std::map<TSxShowStyle, std::map<AnsiString, std::vector<int>>> seen;
    for (TSxShowStyle style : {ssFontName, ssFontSample, ssFontNameAndSample})
        for (const char *family : {"DejaVu Sans", "Liberation Mono"}) {
            Combo->SetShowStyle(style);
            seen[style][family] = profile(family);
            ASSERT_GT(seen[style][family].size(), size_t(Text + 30)) << style << " " << family;
        }
    EXPECT_EQ(part(seen[ssFontName]["DejaVu Sans"], Text), part(seen[ssFontSample]["DejaVu Sans"], Text))
        << "the combo's own face: name and sample look the same";
    EXPECT_NE(part(seen[ssFontName]["Liberation Mono"], Text), part(seen[ssFontSample]["Liberation Mono"], Text))
        << "another family's sample is drawn in its own face";
    // Both: the name on the left, a line, the sample on the right.
    const std::vector<int> &both = seen[ssFontNameAndSample]["Liberation Mono"];
    const int width = int(both.size());
    const int line = (24 + width) / 2 - 2;
    EXPECT_EQ(both[line], *std::max_element(both.begin(), both.end())) << "the dividing line runs the row's height";
    EXPECT_EQ(part(both, Text), part(seen[ssFontName]["Liberation Mono"], Text));
    EXPECT_EQ(part(both, line + 4), part(seen[ssFontSample]["Liberation Mono"], Text));
}

TEST_F(FontComboTest, PreviewBesideTheOpenList) {
    Combo->SetShowStyle(ssFontPreview);
    Combo->SetDropDownWidth(250);
    Display.ClickControl(Combo);
    ASSERT_TRUE(Combo->DroppedDown());
    TSxPreviewFontPanel *panel = Combo->PreviewPanel();
    ASSERT_TRUE(panel->HandleAllocated());
    EXPECT_TRUE(IsWindowVisible(panel->Handle()));
    TRect w;
    GetWindowRect(panel->Handle(), w);
    EXPECT_EQ(TPoint(w.Left, w.Top), Combo->ClientToScreen({249, 0}));
    EXPECT_EQ(panel->Text(), "AaBbYyZz");
    EXPECT_EQ(panel->Font()->Name(), "DejaVu Sans") << "the highlighted font";
    Display.ProcessMessages();
    Display.SaveSnapshot(panel->Handle(), TEST_BINARY_DIR "/font_combo_preview.png");
    Display.PressKey(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(panel->Handle()));

    const struct {
        const char *PreviewText;
        bool WithEdit;
        const char *Shown;
    } cases[] = {
        {"Search", false, "Search"},
        {"A sample far too wide for the panel", false, "AaBbYy"},
        {"", true, "Results pa"}, // the edit's first ten characters
    };
    auto *edit = Make<TEdit>();
    edit->SetText("Results page title");
    for (const auto &c : cases) {
        Combo->SetPreviewText(c.PreviewText);
        Combo->SetPreviewEdit(c.WithEdit ? edit : nullptr);
        Combo->UpdatePreviewText();
        EXPECT_EQ(panel->Text(), c.Shown);
    }
    edit->SetSelStart(8);
    edit->SetSelLength(4);
    Combo->UpdatePreviewText();
    EXPECT_EQ(panel->Text(), "page") << "the edit's selection";
    EXPECT_TRUE(panel->LeftAligned());
}

TEST_F(ComboBoxTest, OwnerDrawnItemsAreDrawnInTheListAndTheClosedBox) {
    auto *c = Fruit(csOwnerDrawFixed);
    EXPECT_EQ(c->EditControl(), nullptr) << "an owner-drawn combo box has no edit part";
    c->SetItemHeight(24);
    c->SetDropDownWidth(260);
    c->SetItemIndex(1);
    struct TCall {
        int Index;
        bool EditPart;
        TCanvas *Canvas;
        int Height;
    };
    std::vector<TCall> calls;
    c->OnDrawItem = [&](TWinControl *Control, int Index, TRect Rect, TOwnerDrawState State) {
        EXPECT_EQ(Control, c);
        calls.push_back({Index, State.Contains(odComboBoxEdit), c->ItemCanvas(), Rect.Height()});
        c->ItemCanvas()->FillRect(Rect);
    };
    c->Invalidate();
    Display.ProcessMessages();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().Index, 1);
    EXPECT_TRUE(calls.back().EditPart);
    EXPECT_EQ(calls.back().Canvas, c->Canvas());

    calls.clear();
    Display.PressKey(VK_F4);
    Display.ProcessMessages();
    ASSERT_TRUE(c->DroppedDown());
    TCustomListBox *list = c->DropList();
    EXPECT_EQ(list->Width(), 260) << "DropDownWidth sizes the open list";
    // The closed box repaints as well; the list's rows follow in order.
    std::erase_if(calls, [](const TCall &Call) { return Call.EditPart; });
    ASSERT_EQ(calls.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(calls[i].Index, i);
        EXPECT_FALSE(calls[i].EditPart);
        EXPECT_EQ(calls[i].Canvas, list->Canvas());
        EXPECT_EQ(calls[i].Height, 24);
    }
    Display.PressKey(VK_ESCAPE);
}

TEST_F(ComboBoxTest, ReadOnlyRefusesKeysClicksAndHidesTheButton) {
    for (TComboBoxStyle style : {csDropDownList, csDropDown}) {
        SCOPED_TRACE(ComboBoxStyleInfo.Name(style));
        auto *c = Fruit(style);
        c->SetItemIndex(2);
        c->SetReadOnly(true);
        int changes = 0;
        c->OnChange = [&](TObject *) { ++changes; };
        for (int key : {int(VK_DOWN), int(VK_UP), int(VK_F4), int('C')})
            Display.PressKey(key);
        Display.Type("a");
        Display.ClickControl(c);
        EXPECT_FALSE(c->DroppedDown());
        EXPECT_EQ(c->Text(), "Banana");
        EXPECT_EQ(changes, 0);
        TRect button{c->Width() - 2 - GetSystemMetrics(SM_CXVSCROLL), 2, c->Width() - 2, c->Height() - 2};
        EXPECT_EQ(PixelOf(c, (button.Left + button.Right) / 2, c->Height() / 2), ColorToRGB(c->Color()))
            << "no drop-down button";
        c->SetReadOnly(false);
        Display.PressKey(VK_DOWN);
        EXPECT_EQ(c->Text(), "Blueberry");
        delete c;
    }
}

TEST_F(ComboBoxTest, AutoDropDownOpensOnTypingAndTabClosesIt) {
    auto *c = Fruit(csDropDownList);
    c->SetAutoDropDown(true);
    Display.PressKey('C');
    EXPECT_TRUE(c->DroppedDown());
    EXPECT_EQ(c->Text(), "Cherry");
    char32_t tab = 9;
    c->Perform(WM_CHAR, tab, 0);
    EXPECT_FALSE(c->DroppedDown());
    c->SetAutoDropDown(false);
    Display.PressKey('A');
    EXPECT_FALSE(c->DroppedDown());
}

class ImageComboTest : public ComboBoxTest {
  protected:
    void SetUp() override {
        ComboBoxTest::SetUp();
        Images = new TImageList(Form);
        TBitmap strip;
        strip.SetSize(32, 16);
        strip.Canvas()->Brush()->SetColor(clRed);
        strip.Canvas()->FillRect({0, 0, 16, 16});
        strip.Canvas()->Brush()->SetColor(clBlue);
        strip.Canvas()->FillRect({16, 0, 32, 16});
        Images->Add(&strip, nullptr);
        Combo = Make<TSxCustomImageComboBox>();
        Combo->SetBounds(10, 10, 200, 24);
        Combo->SetImages(Images);
        Combo->AddItem("/", 0, 0);
        Combo->AddItem("home", 0, 1);
        Combo->AddItem("Documents", 1, 2);
        Display.ProcessMessages();
    }
    // Left edge of the first red or blue pixel on a row of a window.
    int ImageLeft(HWND Wnd, int Y, TColor Color) {
        TSurface s = Display.Snapshot(Wnd);
        for (int x = 0; x < s.Width(); ++x)
            if (PixelToRGB(s.Pixel(x, Y)) == ColorToRGB(Color))
                return x;
        return -1;
    }
    TImageList *Images = nullptr;
    TSxCustomImageComboBox *Combo = nullptr;
};

TEST_F(ImageComboTest, ItemsAreIndentedInTheListButNotInTheBox) {
    EXPECT_GE(Combo->ItemHeight(), 16) << "rows fit the images";
    Combo->SetItemIndex(2);
    Combo->SetFocus();
    Display.ProcessMessages();
    Display.PressKey(VK_F4);
    ASSERT_TRUE(Combo->DroppedDown());
    TCustomListBox *list = Combo->DropList();
    Display.ProcessMessages();
    Display.SaveSnapshot(list->Handle(), TEST_BINARY_DIR "/image_combo_open.png");
    const int row = 2 * Combo->ItemHeight() + Combo->ItemHeight() / 2 + 1; // the list's border is 1
    EXPECT_EQ(ImageLeft(list->Handle(), row, clBlue), 1 + 2 + 24) << "indent level 2 of 12 pixels";
    EXPECT_EQ(ImageLeft(list->Handle(), Combo->ItemHeight() + Combo->ItemHeight() / 2 + 1, clRed), 1 + 2 + 12);
    Display.PressKey(VK_ESCAPE);
    Display.ProcessMessages();
    // The closed box draws the chosen item at the left, 3 pixels in from its frame.
    EXPECT_EQ(ImageLeft(Combo->Handle(), Combo->Height() / 2, clBlue), 3 + 2);
}

TEST_F(ImageComboTest, ItemsAreFoundByCaptionAndPassTheDeleteNotice) {
    EXPECT_EQ(Combo->IndexOfItem("DOCUMENTS"), 2);
    EXPECT_EQ(Combo->IndexOfItem("Music"), -1);
    Combo->Item(1)->SetCaption("Home");
    EXPECT_EQ(Combo->IndexOfItem("home"), 1);
    Combo->SetStyle(csOwnerDrawFixed);
    Combo->SetFocus();
    Display.PressKey('H');
    EXPECT_EQ(Combo->ItemIndex(), 1) << "typing finds the renamed caption";

    std::vector<AnsiString> deleted;
    Combo->OnDeleteItem = [&](TObject *, TSxImageComboBoxItem *Item) { deleted.push_back(Item->Caption()); };
    TSxImageComboBoxItem *kept = Combo->Item(0);
    Combo->DeleteItem(0); // not freed: FreeObjOnDelete is off
    EXPECT_EQ(kept->Caption(), "/");
    delete kept;
    Combo->SetFreeObjOnDelete(true);
    Combo->DeleteItem(0);
    EXPECT_EQ(Combo->ItemCount(), 1);
    delete Combo; // the last item is freed with the control
    const std::vector<AnsiString> expected{"/", "Home", "Documents"};
    EXPECT_EQ(deleted, expected);
}

} // namespace

namespace {
TEST_F(ComboBoxTest, ItemsCarryingObjectsAreAnnouncedWhenDeleted) {
    TSxComboBox *c = Fruit(csDropDownList);
    TObject first, second, third;
    c->Items()->SetObjects(0, &first);
    c->Items()->SetObjects(2, &second);
    c->Items()->AddObject("Damson", &third);
    std::vector<TObject *> told;
    c->OnDeleteItem = [&](TObject *Sender, TObject *Item) {
        EXPECT_EQ(Sender, c);
        EXPECT_EQ(c->Items()->IndexOfObject(Item), -1) << "the list no longer holds it";
        told.push_back(Item);
    };
    c->Items()->Delete(1); // Apricot: no object, no notice
    EXPECT_TRUE(told.empty());
    c->Items()->Delete(0);
    EXPECT_EQ(told, std::vector<TObject *>{&first});
    TStringList replacement;
    replacement.Add("Elderberry");
    c->SetItems(&replacement); // assigning clears the old items first
    EXPECT_EQ(told, (std::vector<TObject *>{&first, &second, &third}));
    c->Items()->Clear();
    EXPECT_EQ(told.size(), 3u) << "items without objects pass silently";
}
} // namespace

namespace {
TEST_F(ComboBoxTest, AssignedTextIsTakenAsItStandsAndItemsAreCountedAndFound) {
    TSxComboBox *c = Fruit(csDropDown);
    int changes = 0;
    c->OnChange = [&](TObject *) { ++changes; };
    c->AssignText("Ban");
    EXPECT_EQ(c->Text(), "Ban") << "not completed to an item";
    EXPECT_EQ(changes, 1);
    c->AssignText("Ban");
    EXPECT_EQ(changes, 1) << "the same text again changes nothing";
    EXPECT_EQ(c->ItemCount(), 5);
    EXPECT_EQ(c->IndexOfItem("Cherry"), 4);
    EXPECT_EQ(c->IndexOfItem("Cher"), -1);
    c->ClearItems();
    EXPECT_EQ(c->ItemCount(), 0);
}
} // namespace

namespace {
// The items go with the combo: those carrying objects are announced so their objects can be freed,
// whether the combo is freed on its own or with the form it sits on.
TEST_F(ComboBoxTest, ItemsCarryingObjectsAreAnnouncedWhenTheComboGoes) {
    TObject first, second;
    for (bool withForm : {false, true}) {
        SCOPED_TRACE(withForm ? "with its form" : "on its own");
        auto *form = new TForm(nullptr);
        auto *c = new TSxComboBox(form);
        c->SetParent(form);
        c->Items()->AddObject("Apple", &first);
        c->Items()->Add("Banana");
        c->Items()->AddObject("Cherry", &second);
        std::vector<TObject *> told;
        c->OnDeleteItem = [&](TObject *Sender, TObject *Item) {
            EXPECT_EQ(Sender, c);
            told.push_back(Item);
        };
        if (withForm) {
            delete form;
        } else {
            FreeComponent(c);
            EXPECT_EQ(told.size(), 2u) << "told before the form goes";
            delete form;
        }
        EXPECT_EQ(told, (std::vector<TObject *>{&first, &second}));
    }
}
} // namespace
