// Reading another program's clipboard on a real X server, as that program hands it over: at once, in
// pieces, as Latin-1, or not at all.
// gtest first: Xlib's macros (None, Bool) would change its declarations.
#include <gtest/gtest.h>

#include "platform/display/testing/x_session.h"
#include "platform/display/x_selection.h"

#include <chrono>
#include <string>

namespace {

class XSelection : public testing::Test {
  protected:
    void SetUp() override {
        if (!Session.Ok())
            GTEST_SKIP() << Session.Why();
        X = XOpenDisplay(Session.Name().c_str());
        ASSERT_NE(X, nullptr);
        Clipboard = XInternAtom(X, "CLIPBOARD", False);
    }
    void TearDown() override {
        if (X)
            XCloseDisplay(X);
    }
    xtest::TXSession Session;
    Display *X = nullptr;
    Atom Clipboard = 0;
};

// Several megabytes of lines with letters past ASCII, as text copied from a page or an editor.
std::string LargeText(std::size_t Bytes) {
    std::string text;
    for (int line = 0; text.size() < Bytes; ++line)
        text += "<p>line " + std::to_string(line) + " \u00fcber caf\u00e9 \u65e5\u672c</p>\n";
    return text;
}

TEST_F(XSelection, TextsComeWholeHoweverTheOwnerHandsThemOver) {
    const std::string large = LargeText(3 << 20);
    struct Case {
        const char *What;
        std::string Text;
        xtest::TClipboardHandOver HandOver;
        std::string Expected;
    } cases[] = {
        {"at once", "caf\u00e9 \u65e5\u672c", {}, "caf\u00e9 \u65e5\u672c"},
        {"in pieces", large, {64 << 10}, large},
        // The last piece is as long as the others: only the empty one ends the text.
        {"in pieces of exactly its length", std::string(8 << 10, 'x'), {1 << 10}, std::string(8 << 10, 'x')},
        {"as Latin-1 only",
         "Gr\xfc\xdf"
         "e",
         {0, -1, true},
         "Gr\u00fc\u00dfe"},
        {"empty", "", {}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        xtest::TClipboardOwner owner(Session.Name(), c.Text, c.HandOver);
        ASSERT_TRUE(owner.Owns());
        const auto text = xselection::ReadText(X, Clipboard, 2000);
        ASSERT_TRUE(text.has_value());
        EXPECT_EQ(text->size(), c.Expected.size());
        EXPECT_TRUE(*text == c.Expected);
    }
}

TEST_F(XSelection, AnOwnerThatStopsAnsweringGivesNothingAfterTheWait) {
    for (const xtest::TClipboardHandOver handOver :
         {xtest::TClipboardHandOver{0, -1, false, true}, xtest::TClipboardHandOver{4 << 10, 3, false, false}}) {
        SCOPED_TRACE(handOver.Silent ? "silent" : "stops after three pieces");
        xtest::TClipboardOwner owner(Session.Name(), LargeText(64 << 10), handOver);
        ASSERT_TRUE(owner.Owns());
        const auto start = std::chrono::steady_clock::now();
        const auto text = xselection::ReadText(X, Clipboard, 300);
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_TRUE(text.has_value());
        // Not the pieces that came: a text cut short would be pasted as if whole.
        EXPECT_EQ(*text, "");
        EXPECT_LT(took, std::chrono::seconds(3));
        EXPECT_GE(owner.Asks(), 1);
    }
    // Nobody owns it: nothing to ask.
    EXPECT_FALSE(xselection::ReadText(X, Clipboard, 300).has_value());
}

} // namespace
