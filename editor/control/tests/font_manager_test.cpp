// The character-width cache: the character under a pixel, eviction of the least recently used
// font, and widths beyond Latin-1.
#include "editor/control/font_manager.h"

#include <gtest/gtest.h>

namespace {

TEST(FontManager, CharAtXFollowsTheHalfCellRule) {
    const int widths[] = {10, 10, 10};
    struct Case {
        int X;
        bool Exact;
        int Index, Offset;
    };
    const Case cases[] = {{14, true, 1, 10}, {14, false, 1, 10}, {16, false, 2, 20}, {35, false, 3, 30},
                          {0, false, 0, 0},  {5, false, 0, 0},   {6, false, 1, 10}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.X);
        int offset = -1;
        EXPECT_EQ(CharAtXOfWidths(widths, 3, offset, c.Exact, c.X), c.Index);
        EXPECT_EQ(offset, c.Offset);
    }
    int offset = -1;
    EXPECT_EQ(CharAtXOfWidths(widths, 0, offset, false, 14), 0);
    EXPECT_EQ(offset, 0);
}

TEST(FontManager, MeasuresRunsFromBothEnds) {
    TFont f;
    f.SetName("DejaVu Sans");
    f.SetSize(12);
    const EdString text = U"iiWW";
    int w[4] = {};
    const int total = FontManTextWidth(f, text, 4, w, nullptr);
    EXPECT_EQ(total, w[0] + w[1] + w[2] + w[3]);
    EXPECT_LT(w[0], w[2]) << "a proportional font";
    int offset = 0;
    // From the right the first cell walked is the last "W".
    EXPECT_EQ(FontManCharAtX(f, text, 4, offset, true, true, w[3] + 1), 1);
    EXPECT_EQ(offset, w[3]);
    EXPECT_EQ(FontManCharAtX(f, text, 4, offset, true, false, w[0] + 1), 1);
    EXPECT_EQ(offset, w[0]);
    // A character beyond Latin-1 has its width too.
    const EdString wide = U"\u6f22";
    EXPECT_GT(FontManTextWidth(f, wide, 1, nullptr, nullptr), 0);
}

TEST(FontManager, TheThirtyThirdFontEvictsTheLeastRecentlyUsed) {
    TFontManager m;
    std::vector<std::unique_ptr<TFont>> fonts;
    for (int i = 0; i < 33; ++i) {
        fonts.push_back(std::make_unique<TFont>());
        fonts.back()->SetSize(6 + i);
        m.FindFont(*fonts.back());
    }
    EXPECT_EQ(m.MeasureCount(), 33);
    EXPECT_EQ(m.IndexOf(*fonts[0]), -1);
    EXPECT_EQ(m.IndexOf(*fonts[32]), 0);
    EXPECT_EQ(m.IndexOf(*fonts[1]), 31);
    m.FindFont(*fonts[1]); // a hit moves to the front and measures nothing
    EXPECT_EQ(m.MeasureCount(), 33);
    EXPECT_EQ(m.IndexOf(*fonts[1]), 0);
    m.FindFont(*fonts[0]); // evicted: measured again
    EXPECT_EQ(m.MeasureCount(), 34);
    EXPECT_EQ(m.IndexOf(*fonts[2]), -1);
}

} // namespace
