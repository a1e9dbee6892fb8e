// Text: metrics, measuring without a window, drawing probes, DrawText layout, and the snapshot of a
// test canvas with every primitive and the font families (saved as snapshot.png beside the tests).
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/font_engine.h"
#include "platform/graphics/fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <thread>
#include <vector>

namespace {

TRect InkBox(const TSurface &s, uint32_t background) {
    TRect r{1 << 20, 1 << 20, -1, -1};
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (s.Pixel(x, y) != background) {
                r.Left = std::min(r.Left, x), r.Top = std::min(r.Top, y);
                r.Right = std::max(r.Right, x + 1), r.Bottom = std::max(r.Bottom, y + 1);
            }
    return r.Right < 0 ? TRect{} : r;
}

} // namespace

TEST(Fonts, MetricsFollowTheHeightRules) {
    TCanvas c;
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-16); // em of 16 pixels
    TTextMetric m;
    c.GetTextMetrics(m);
    EXPECT_EQ(m.tmHeight, m.tmAscent + m.tmDescent);
    EXPECT_EQ(m.tmInternalLeading, m.tmHeight - 16);
    EXPECT_GT(m.tmAveCharWidth, 4);
    EXPECT_GE(m.tmMaxCharWidth, m.tmAveCharWidth);
    EXPECT_TRUE(m.tmPitchAndFamily & TMPF_TRUETYPE);
    c.Font()->SetHeight(m.tmHeight); // a positive height asks for the cell
    TTextMetric cell;
    c.GetTextMetrics(cell);
    EXPECT_NEAR(cell.tmHeight, m.tmHeight, 1);
    c.Font()->SetSize(8);
    EXPECT_EQ(c.Font()->Height(), -11);
    EXPECT_EQ(c.Font()->Size(), 8);
    // The bitmap-era family reports itself as not TrueType.
    c.Font()->SetName("MS Sans Serif");
    c.GetTextMetrics(m);
    EXPECT_FALSE(m.tmPitchAndFamily & TMPF_TRUETYPE);
}

TEST(Fonts, MeasuringNeedsNoSurface) {
    TCanvas c;
    c.Font()->SetName("Courier New");
    c.Font()->SetHeight(-13);
    EXPECT_EQ(c.TextWidth("iiii"), c.TextWidth("MMMM")); // fixed pitch
    EXPECT_EQ(c.TextWidth(""), 0);
    c.Font()->SetName("Arial");
    EXPECT_LT(c.TextWidth("iiii"), c.TextWidth("MMMM"));
    EXPECT_EQ(c.TextExtent("Ag").cy, c.TextHeight("x"));
    c.Font()->SetStyle({fsBold});
    EXPECT_GT(c.TextWidth("MMMM"), 0);
}

// Text is measured off the UI thread too: threads asking a new face for the same glyphs at once
// must all be handed one finished glyph for each character, ASCII (found without the lock once
// made) and beyond.
TEST(Fonts, EveryThreadIsHandedTheSameFinishedGlyph) {
    TFont font;
    font.SetName("Arial");
    font.SetHeight(-97); // a height no other test realises: the face starts empty
    graphics::TFontFace &face = graphics::RealizeFont(font);
    // Every printable ASCII character, then a few beyond.
    std::u32string chars = U"\u00e9\u00df\u20ac\u0416";
    for (char32_t ch = U' '; ch <= U'~'; ++ch)
        chars.insert(chars.end() - 2, ch);
    constexpr int Threads = 4;
    // What each thread was handed: the glyph and its advance as the thread read it then.
    std::vector<std::vector<std::pair<const graphics::TGlyph *, int>>> seen(Threads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back([&, t] {
            // All start at once, half of them from the first character and half from the last, so
            // that they meet on characters another thread is making.
            ready.fetch_add(1);
            while (ready.load() < Threads) {
            }
            seen[size_t(t)].resize(chars.size());
            for (size_t k = 0; k < chars.size(); ++k) {
                const size_t i = t % 2 ? chars.size() - 1 - k : k;
                const graphics::TGlyph &g = face.Glyph(chars[i]);
                seen[size_t(t)][i] = {&g, g.AdvanceX};
            }
        });
    for (std::thread &t : threads)
        t.join();
    for (size_t i = 0; i < chars.size(); ++i) {
        const graphics::TGlyph &g = face.Glyph(chars[i]);
        SCOPED_TRACE(unsigned(chars[i]));
        EXPECT_GT(g.AdvanceX, 0);
        if (chars[i] != U' ') {
            EXPECT_GT(g.Width * g.Height, 0);
            EXPECT_EQ(g.Coverage.size(), size_t(g.Width) * size_t(g.Height));
        }
        for (int t = 0; t < Threads; ++t) {
            EXPECT_EQ(seen[size_t(t)][i].first, &g) << "thread " << t;
            EXPECT_EQ(seen[size_t(t)][i].second, g.AdvanceX) << "thread " << t;
        }
    }
}

// A character the chosen font lacks is drawn from an installed font that holds it, in every style:
// Georgian and a snowman, which the form fonts' faces lack and the DejaVu faces hold. Only a
// character that no installed font holds (one of the last plane's private ones) shows the box.
TEST(Fonts, CharactersTheFaceLacksComeFromAnInstalledFontThatHasThem) {
    if (std::system("command -v fc-list >/dev/null 2>&1 && fc-list ':charset=10d0 2603' | grep -q .") != 0)
        GTEST_SKIP() << "no installed font holds Georgian and U+2603 (fonts-dejavu-core), or fc-list is missing";
    constexpr char32_t Nowhere = 0x10FFFD;
    for (const char *name : {"Arial", "MS Sans Serif", "Times New Roman"})
        for (const TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsItalic}}) {
            SCOPED_TRACE(std::string(name) + (style.Contains(fsBold) ? " bold" : "") +
                         (style.Contains(fsItalic) ? " italic" : ""));
            TFont font;
            font.SetName(name);
            font.SetHeight(-15);
            font.SetStyle(style);
            graphics::TFontFace &face = graphics::RealizeFont(font);
            const graphics::TGlyph &box = face.Glyph(Nowhere);
            for (const char32_t ch : {U'\u10D0', U'\u2603'}) {
                const graphics::TGlyph &g = face.Glyph(ch);
                SCOPED_TRACE(unsigned(ch));
                EXPECT_GT(g.AdvanceX, 0);
                EXPECT_GT(g.Width * g.Height, 0);
                EXPECT_FALSE(g.Width == box.Width && g.Height == box.Height && g.Coverage == box.Coverage)
                    << "drawn as the box of a missing character";
                // Drawn at the size asked for: no taller than the face's own cell.
                EXPECT_LE(g.Height, face.Metrics().tmHeight + 2);
            }
        }
}

TEST(Fonts, FamilyListAndMapping) {
    auto names = ScreenFontNames();
    for (const char *n : {"Arial", "Tahoma", "Verdana", "Times New Roman", "Courier New", "MS Sans Serif"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end(), [](const AnsiString &a, const AnsiString &b) {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }));
    EXPECT_EQ(ResolveFontFamily("Times New Roman"), "Liberation Serif");
    EXPECT_TRUE(IsSymbolFont("Marlett"));
    EXPECT_FALSE(IsSymbolFont("Arial"));
    EXPECT_FALSE(FontAntialiasing());
}

TEST(Text, TextOutDrawsInkInsideItsCell) {
    TSurface s(120, 40, 0xFFFFFFFFu);
    TCanvas c(s.View());
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-20);
    c.Font()->SetColor(clBlack);
    c.Brush()->SetStyle(bsClear);
    c.TextOut(10, 5, "Hg");
    const TSize ext = c.TextExtent("Hg");
    TRect ink = InkBox(s, 0xFFFFFFFFu);
    ASSERT_FALSE(ink.IsEmpty());
    EXPECT_GE(ink.Left, 10);
    EXPECT_GE(ink.Top, 5);
    EXPECT_LE(ink.Right, 10 + ext.cx + 1);
    EXPECT_LE(ink.Bottom, 5 + ext.cy);
    EXPECT_EQ(c.PenPos(), (TPoint{10 + ext.cx, 5}));
    // No anti-aliasing: only black and white.
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            EXPECT_TRUE(s.Pixel(x, y) == 0xFFFFFFFFu || s.Pixel(x, y) == 0xFF000000u);
    // An opaque brush fills the whole cell.
    s.Fill(0xFFFFFFFFu);
    c.Brush()->SetColor(clYellow);
    c.TextOut(10, 5, "Hg");
    EXPECT_EQ(InkBox(s, 0xFFFFFFFFu), (TRect{10, 5, 10 + ext.cx, 5 + ext.cy}));
}

TEST(Text, AdvanceArrayPlacesEachCharacter) {
    TSurface a(200, 30, 0xFFFFFFFFu), b(200, 30, 0xFFFFFFFFu);
    TCanvas ca(a.View()), cb(b.View());
    for (TCanvas *c : {&ca, &cb}) {
        c->Font()->SetName("Arial");
        c->Font()->SetHeight(-14);
        c->Brush()->SetStyle(bsClear);
    }
    // Two routes to the same picture: one run with advances of 20, or each letter at its place.
    const int dx[3] = {20, 20, 20};
    ca.ExtTextOut(5, 5, 0, nullptr, "abc", dx);
    cb.TextOut(5, 5, "a");
    cb.TextOut(25, 5, "b");
    cb.TextOut(45, 5, "c");
    EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + 200 * 30, b.Pixels()));
}

// A line break or tab inside a line of text (a page's META description in a tree, a title) shows
// as blank room, never as the box of a missing character.
TEST(Text, ControlCharactersInALineDrawAsBlankRoom) {
    for (const char *name : {"Arial", "MS Sans Serif", "Courier New"}) {
        SCOPED_TRACE(name);
        TSurface a(300, 30, 0xFFFFFFFFu), b(300, 30, 0xFFFFFFFFu);
        TCanvas ca(a.View()), cb(b.View());
        for (TCanvas *c : {&ca, &cb}) {
            c->Font()->SetName(name);
            c->Font()->SetHeight(-14);
            c->Brush()->SetStyle(bsClear);
        }
        ca.TextOut(5, 5, "one\ntwo\tthree\rfour");
        cb.TextOut(5, 5, "one two three four");
        EXPECT_EQ(ca.TextWidth("one\ntwo\tthree\rfour"), cb.TextWidth("one two three four"));
        EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + 300 * 30, b.Pixels()));
        a.Fill(0xFFFFFFFFu);
        b.Fill(0xFFFFFFFFu);
        // A single-line layout takes the breaks out, as it always did.
        TRect r{5, 5, 295, 25};
        ca.DrawText("one\r\ntwo", r, DT_SINGLELINE);
        cb.DrawText("onetwo", r, DT_SINGLELINE);
        EXPECT_TRUE(std::equal(a.Pixels(), a.Pixels() + 300 * 30, b.Pixels()));
    }
}

TEST(Text, DrawTextLayout) {
    TCanvas c;
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-12);
    const int line = c.TextHeight("X");
    struct Case {
        const char *Name;
        const char *Text;
        unsigned Format;
        int Width;
        int ExpectLines;
    } cases[] = {
        {"single line ignores breaks", "one\ntwo", DT_SINGLELINE, 500, 1},
        {"breaks", "one\r\ntwo\nthree", 0, 500, 3},
        {"word break", "aaa aaa aaa aaa", DT_WORDBREAK, c.TextWidth("aaa aaa") + 2, 2},
        {"long word stays whole", "unbreakableword", DT_WORDBREAK, 10, 1},
        {"accelerator marks take no room when breaking", "&Build Search", DT_WORDBREAK, c.TextWidth("Build Search"), 1},
    };
    for (const auto &k : cases) {
        TRect r{0, 0, k.Width, 0};
        int h = c.DrawText(k.Text, r, k.Format | DT_CALCRECT);
        EXPECT_EQ(h, line * k.ExpectLines) << k.Name;
        EXPECT_EQ(r.Height(), h) << k.Name;
    }
    TRect r{0, 0, 0, 0};
    c.DrawText("abc", r, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(r.Width(), c.TextWidth("abc"));
    // A prefix "&" takes no room, "&&" is one "&", and no-prefix shows it.
    TRect p{0, 0, 0, 0};
    c.DrawText("&File", p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.Width(), c.TextWidth("File"));
    p = {};
    c.DrawText("a&&b", p, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(p.Width(), c.TextWidth("a&b"));
    p = {};
    c.DrawText("&File", p, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(p.Width(), c.TextWidth("&File"));
}

TEST(Text, EllipsesFitTheRectangle) {
    TSurface s(300, 20, 0xFFFFFFFFu);
    TCanvas c(s.View());
    c.Font()->SetName("Arial");
    c.Font()->SetHeight(-12);
    c.Brush()->SetStyle(bsClear);
    for (unsigned flag : {DT_END_ELLIPSIS, DT_PATH_ELLIPSIS, DT_WORD_ELLIPSIS}) {
        s.Fill(0xFFFFFFFFu);
        TRect r{0, 0, 80, 20};
        c.DrawText("/home/someone/documents/a very long folder name/file.txt", r, DT_SINGLELINE | DT_NOCLIP | flag);
        TRect ink = InkBox(s, 0xFFFFFFFFu);
        EXPECT_LE(ink.Right, 80) << flag;
        EXPECT_GT(ink.Right, 40) << flag;
    }
    // Path ellipsis keeps the file name: the right end shows "file.txt".
    TSurface a(300, 20, 0xFFFFFFFFu), b(300, 20, 0xFFFFFFFFu);
    TCanvas ca(a.View()), cb(b.View());
    for (TCanvas *k : {&ca, &cb}) {
        k->Font()->SetName("Arial");
        k->Font()->SetHeight(-12);
        k->Brush()->SetStyle(bsClear);
    }
    TRect r{0, 0, 120, 20};
    ca.DrawText("/home/someone/documents/file.txt", r, DT_SINGLELINE | DT_PATH_ELLIPSIS | DT_RIGHT);
    cb.DrawText("file.txt", r, DT_SINGLELINE | DT_RIGHT);
    const int w = cb.TextWidth("file.txt");
    for (int y = 0; y < 20; ++y)
        for (int x = 120 - w; x < 120; ++x)
            EXPECT_EQ(a.Pixel(x, y), b.Pixel(x, y));
}

TEST(Snapshot, EveryPrimitiveAndFontFamily) {
    TBitmap bmp(640, 400, pf24bit);
    TCanvas &c = *bmp.Canvas();
    c.Brush()->SetColor(clBtnFace);
    c.FillRect({0, 0, 640, 400});
    c.Pen()->SetColor(clNavy);
    c.Brush()->SetColor(clSkyBlue);
    c.Rectangle(10, 10, 70, 50);
    c.Pen()->SetWidth(4);
    c.Pen()->SetStyle(psInsideFrame);
    c.Ellipse(80, 10, 150, 50);
    c.Pen()->SetWidth(1);
    c.Pen()->SetStyle(psSolid);
    c.RoundRect(160, 10, 230, 50, 16, 16);
    c.Pie(240, 10, 300, 60, 300, 35, 270, 10);
    c.Chord(310, 10, 370, 60, 370, 35, 310, 35);
    c.Arc(380, 10, 440, 60, 440, 35, 380, 35);
    const TPoint star[] = {{480, 10}, {495, 55}, {455, 25}, {505, 25}, {465, 55}};
    c.Polygon(star);
    for (int i = 0; i < 6; ++i) {
        c.Brush()->SetStyle(TBrushStyle(bsHorizontal + i));
        c.Brush()->SetColor(clMaroon);
        c.Rectangle(520 + (i % 3) * 38, 10 + (i / 3) * 30, 555 + (i % 3) * 38, 38 + (i / 3) * 30);
    }
    c.Brush()->SetStyle(bsSolid);
    const TPenStyle styles[] = {psSolid, psDash, psDot, psDashDot, psDashDotDot};
    c.Brush()->SetStyle(bsClear);
    for (int i = 0; i < 5; ++i) {
        c.Pen()->SetStyle(styles[i]);
        c.MoveTo(10, 70 + i * 6);
        c.LineTo(200, 70 + i * 6);
    }
    c.Pen()->SetStyle(psSolid);
    c.Pen()->SetWidth(5);
    c.MoveTo(220, 70);
    c.LineTo(300, 95);
    c.Pen()->SetWidth(1);
    TRect e{320, 70, 360, 100};
    DrawEdge(&c, e, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    e = {370, 70, 410, 100};
    DrawEdge(&c, e, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
    e = {420, 70, 460, 100};
    DrawEdge(&c, e, EDGE_ETCHED, BF_RECT);
    TRect fc{470, 70, 483, 83};
    DrawFrameControl(&c, fc, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED);
    fc = {490, 70, 503, 83};
    DrawFrameControl(&c, fc, DFC_BUTTON, DFCS_BUTTONRADIO | DFCS_CHECKED);
    fc = {510, 70, 527, 87};
    DrawFrameControl(&c, fc, DFC_SCROLL, DFCS_SCROLLDOWN);
    fc = {530, 70, 546, 84};
    DrawFrameControl(&c, fc, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    fc = {560, 70, 580, 90};
    DrawFrameControl(&c, fc, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
    c.DrawFocusRect({590, 70, 630, 95});
    const TTriVertex v[2] = {{10, 110, 0xFF00, 0, 0, 0}, {300, 130, 0, 0, 0xFF00, 0}};
    const std::pair<int, int> rects[1] = {{0, 1}};
    c.GradientFill(v, rects, GRADIENT_FILL_RECT_H);
    c.Brush()->SetStyle(bsClear);
    int y = 140;
    for (const char *family : {"MS Sans Serif", "Tahoma", "Arial", "Verdana", "Times New Roman", "Courier New"}) {
        c.Font()->SetName(family);
        c.Font()->SetSize(10);
        c.Font()->SetStyle({});
        c.TextOut(10, y, AnsiString(family) + ": The quick brown fox 0123");
        c.Font()->SetStyle({fsBold, fsItalic});
        c.TextOut(330, y, "Bold italic");
        c.Font()->SetStyle({fsUnderline});
        c.TextOut(450, y, "Underline");
        y += 22;
    }
    c.Font()->SetName("Marlett");
    c.Font()->SetStyle({});
    c.TextOut(560, 140, "r5634a");
    c.Font()->SetName("Arial");
    c.Font()->SetOrientation(450);
    c.TextOut(560, 300, "Rotated");
    c.Font()->SetOrientation(0);
    TRect dt{10, 280, 200, 380};
    c.Pen()->SetColor(clGray);
    c.Rectangle(dt);
    c.DrawText("&Word-broken text that runs over several lines, centred.", dt, DT_WORDBREAK | DT_CENTER);
    TRect el{220, 280, 400, 300};
    c.DrawText("/home/user/Documents/some long folder/file.txt", el, DT_SINGLELINE | DT_PATH_ELLIPSIS);
    const AnsiString path = AnsiString(TEST_BINARY_DIR) + "/snapshot.png";
    bmp.SaveToPngFile(path);
    FILE *f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    unsigned char sig[8] = {};
    EXPECT_EQ(fread(sig, 1, 8, f), 8u);
    fclose(f);
    EXPECT_EQ(sig[1], 'P');
    // Probes: the filled rectangle's inside and the text rows.
    EXPECT_EQ(c.Pixels(40, 30), clSkyBlue);
    EXPECT_EQ(c.Pixels(10, 10), clNavy);
}
