// Options of the combo boxes and the list box as typing, clicking and looking show them: completion
// switched off, silent refusals, the font combo's recent fonts, preview size and type glyphs, and
// an owner-drawn list painting on the list's own colours.
#include "controls/sx_list_box.h"
#include "controls/tests/combo_fixture.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/fonts.h"
#include "platform/ui/stdctrls/std_edit.h"

#include <climits>

namespace {

using ComboOptionsTest = ComboBoxTest;

// The height of the ink of one colour inside a window's one-pixel outline (0: none).
int InkHeight(THeadlessDisplay &Display, HWND Window, TColorRef Ink) {
    Display.ProcessMessages();
    const TSurface s = Display.Snapshot(Window);
    int top = INT_MAX, bottom = -1;
    for (int y = 1; y + 1 < s.Height(); ++y)
        for (int x = 1; x + 1 < s.Width(); ++x)
            if (PixelToRGB(s.Pixel(x, y)) == Ink) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    return bottom < 0 ? 0 : bottom - top + 1;
}

TEST_F(ComboOptionsTest, WithoutAutoCompleteTheEditPartKeepsJustWhatIsTyped) {
    TSxComboBox *c = Fruit(csDropDown);
    c->SetAutoComplete(false);
    int matches = 0;
    c->OnMatch = [&](TObject *) { ++matches; };
    Display.Type("ch");
    EXPECT_EQ(c->Text(), "ch");
    EXPECT_EQ(c->EditControl()->SelLength(), 0) << "no completed tail";
    EXPECT_EQ(c->ItemIndex(), -1);
    EXPECT_EQ(matches, 0);
    // Switched back on, the next letter completes.
    c->SetAutoComplete(true);
    c->EditControl()->SelectAll();
    Display.Type("b");
    EXPECT_EQ(c->Text(), "Banana");
    EXPECT_EQ(matches, 1);
}

TEST_F(ComboOptionsTest, AKeyThatFindsNothingBeepsOnlyWithBeepOnInvalidKey) {
    for (bool beep : {true, false}) {
        SCOPED_TRACE(beep ? "beeps" : "silent");
        // The fixed list, the edit part that may not be edited, and the list box.
        TSxComboBox *fixed = Fruit(csDropDownList);
        fixed->SetBeepOnInvalidKey(beep);
        Display.Type("bx");
        int before = BeepCount();
        Display.Type("q");
        EXPECT_EQ(BeepCount() > before, beep);
        EXPECT_EQ(fixed->Text(), "Banana") << "the refused key changes nothing";

        TSxComboBox *locked = Fruit(csDropDown);
        locked->SetAllowEdit(false);
        locked->SetBeepOnInvalidKey(beep);
        Display.Type("ap");
        before = BeepCount();
        Display.Type("z");
        EXPECT_EQ(BeepCount() > before, beep);
        EXPECT_EQ(locked->Text(), "Apple");

        auto *list = Make<TSxListBox>();
        list->SetBounds(200, 10, 120, 100);
        for (const char *s : {"index.html", "news.html"})
            list->Items()->Add(s);
        list->SetBeepOnInvalidKey(beep);
        list->SetFocus();
        Display.Type("n");
        before = BeepCount();
        Display.Type("z");
        EXPECT_EQ(BeepCount() > before, beep);
        EXPECT_EQ(list->GetSelectedItem(), "news.html");
        delete fixed;
        delete locked;
        delete list;
    }
}

using FontOptionsTest = FontComboTest;

TEST_F(FontOptionsTest, WithoutRecentFontsAChoiceLeavesTheListAsItWas) {
    Combo->SetMaintainMRUFonts(false);
    const int count = Combo->Items()->Count();
    const AnsiString first = Combo->Items()->Strings(0);
    ChooseFromList("Liberation Serif");
    ChooseFromList("Liberation Mono");
    EXPECT_EQ(Combo->Items()->Count(), count) << "no copies on top";
    EXPECT_EQ(Combo->Items()->Strings(0), first);
    EXPECT_EQ(Combo->RecentCount(), -1);
    EXPECT_EQ(Combo->FontName(), "Liberation Mono");
    EXPECT_EQ(Combo->ItemIndex(), Combo->Items()->IndexOf("Liberation Mono"));
    // Drawn without the separator line under any row.
    Display.ClickControl(Combo);
    TCustomListBox *list = Combo->DropList();
    list->SetTopIndex(0);
    Display.ProcessMessages();
    const TSurface shot = Display.Snapshot(list->Handle());
    for (int row = 0; row < 4; ++row) {
        const TRect r = list->ItemRect(row);
        if (row == list->ItemIndex())
            continue;
        int dark = 0;
        for (int x = 30; x < 100; ++x)
            dark += PixelToRGB(shot.Pixel(1 + r.Left + x, 1 + r.Bottom - 1)) == ColorToRGB(clBlack);
        EXPECT_LT(dark, 40) << "row " << row << " has no line across its foot";
    }
    Display.PressKey(VK_ESCAPE);
}

TEST_F(FontOptionsTest, ThePreviewSizeScalesItsSampleAndThePreviewGoesWhenTheListCloses) {
    Combo->SetShowStyle(ssFontPreview);
    TSxPreviewFontPanel *panel = Combo->PreviewPanel();
    EXPECT_EQ(Combo->PreviewFontSize(), 36);
    int tall = 0;
    for (int size : {36, 18}) {
        Combo->SetPreviewFontSize(size);
        EXPECT_EQ(panel->Font()->Size(), size);
        Display.ClickControl(Combo);
        ASSERT_TRUE(IsWindowVisible(panel->Handle()));
        const int ink = InkHeight(Display, panel->Handle(), ColorToRGB(clWindowText));
        if (size == 36) {
            tall = ink;
            Display.SaveSnapshot(panel->Handle(), TEST_BINARY_DIR "/font_preview_36.png");
        } else {
            EXPECT_GT(ink, 2) << "a sample is drawn";
            EXPECT_LT(ink, tall * 3 / 4) << "half the size, a clearly smaller sample (" << tall << ")";
            Display.SaveSnapshot(panel->Handle(), TEST_BINARY_DIR "/font_preview_18.png");
        }
        // Closed by a choice in the list: the preview goes with it.
        TCustomListBox *list = Combo->DropList();
        const TRect r = list->ItemRect(list->TopIndex() + 1);
        Display.Click(list->ClientToScreen({r.Left + 40, (r.Top + r.Bottom) / 2}));
        EXPECT_FALSE(Combo->DroppedDown());
        EXPECT_FALSE(IsWindowVisible(panel->Handle()));
    }
    // Another style never shows it.
    Combo->SetShowStyle(ssFontName);
    Display.ClickControl(Combo);
    EXPECT_TRUE(Combo->DroppedDown());
    EXPECT_FALSE(IsWindowVisible(panel->Handle()));
    Display.PressKey(VK_ESCAPE);
}

// The glyph beside a family that is neither outline nor fixed pitch tells the device; outline
// families look the same on both.
TEST_F(FontOptionsTest, TheScreensDeviceGlyphAndThePrintersDiffer) {
    AnsiString plain, outline;
    for (const TFontFamilyInfo &f : ScreenFontFamilies()) {
        if (!f.TrueType && !f.FixedPitch && !f.Symbol && plain.empty())
            plain = f.Name;
        if (f.TrueType && !f.FixedPitch && !f.Symbol && outline.empty())
            outline = f.Name;
    }
    if (plain.empty())
        GTEST_SKIP() << "needs an installed font family that is not an outline font";
    auto glyphOf = [&](const AnsiString &Family) {
        Combo->SetFontName(Family);
        Display.ClickControl(Combo);
        TCustomListBox *list = Combo->DropList();
        const int row = Combo->Items()->IndexOf(Family);
        list->SetTopIndex(row);
        Display.ProcessMessages();
        const TSurface shot = Display.Snapshot(list->Handle());
        if (Combo->FontDevice() == fdPrinter && Family == plain)
            Display.SaveSnapshot(list->Handle(), TEST_BINARY_DIR "/font_printer_glyph.png");
        const TRect r = list->ItemRect(row);
        std::vector<TColorRef> pixels;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = 0; x < 20; ++x)
                pixels.push_back(PixelToRGB(shot.Pixel(1 + x, 1 + y)));
        Display.PressKey(VK_ESCAPE);
        return pixels;
    };
    ASSERT_EQ(Combo->FontDevice(), fdScreen);
    const auto screenPlain = glyphOf(plain), screenOutline = glyphOf(outline);
    Combo->SetFontDevice(fdPrinter);
    const auto printerPlain = glyphOf(plain), printerOutline = glyphOf(outline);
    EXPECT_NE(screenPlain, printerPlain) << plain;
    EXPECT_EQ(screenOutline, printerOutline) << outline;
    Combo->SetFontDevice(fdScreen);
    EXPECT_EQ(glyphOf(plain), screenPlain) << "back on the screen";
}

// --- owner drawing -----------------------------------------------------------------------------

TEST_F(ComboOptionsTest, AnOwnerDrawnListPaintsOnTheHighlightWhereSelectedAndHeadersStayTheLists) {
    auto *l = Make<TSxListBox>();
    l->SetBounds(10, 10, 150, 100);
    for (const char *s : {"//Pages", "index.html", "news.html"})
        l->Items()->Add(s);
    l->SetShowGroups(true);
    l->SetItemIndex(2);
    // The handler only fills: what shows is the brush the list prepared for each item.
    l->OnDrawItem = [&](TWinControl *, int, TRect Rect, TOwnerDrawState) { l->Canvas()->FillRect(Rect); };
    Display.ProcessMessages();
    const TSurface shot = Display.Snapshot(l->Handle());
    const TPoint client = l->ClientToScreen({0, 0});
    TRect window;
    GetWindowRect(l->Handle(), window);
    auto middle = [&](int Index) {
        const TRect r = l->ItemRect(Index);
        return PixelToRGB(shot.Pixel(client.x - window.Left + r.Width() - 10,
                                     client.y - window.Top + (r.Top + r.Bottom) / 2));
    };
    EXPECT_EQ(middle(1), ColorToRGB(clWindow));
    EXPECT_EQ(middle(2), ColorToRGB(clHighlight)) << "the selected item's brush";
    // The header is the list's: its text is drawn, which a bare fill would not do.
    int ink = 0;
    const TRect header = l->ItemRect(0);
    for (int x = 0; x < header.Width(); ++x)
        ink += middle(0) != PixelToRGB(shot.Pixel(client.x - window.Left + x,
                                                  client.y - window.Top + (header.Top + header.Bottom) / 2));
    EXPECT_GT(ink, 0);
    Display.SaveSnapshot(l->Handle(), TEST_BINARY_DIR "/list_box_owner_drawn.png");
}

} // namespace
