// The settings tables: each readable setting is read once, and every setting the file carries
// comes back from a save and open with the value it had.
#include "document_fixture.h"

#include "app/document/document_settings.h"
#include "app/document/flash_widgets.h"

#include <algorithm>
#include <set>
#include <string>

namespace {

using document::TSetting;
using document::TSettingKind;
using document::TSettingTable;

template <class W> void ExpectReadOrderCoversTable(const TSettingTable<W> &Table, const char *What) {
    std::set<std::string> seen;
    for (const char *name : Table.ReadOrder) {
        EXPECT_TRUE(seen.insert(name).second) << What << ": read twice: " << name;
        const TSetting<W> *s = Table.Find(name);
        ASSERT_NE(s, nullptr) << What << ": read order names no setting: " << name;
        EXPECT_TRUE(s->Read) << What << ": " << name;
    }
    for (const TSetting<W> &s : Table.Settings)
        if (s.Read) {
            EXPECT_TRUE(seen.count(s.XmlName)) << What << ": never read: " << s.XmlName;
        }
}

// A value of the setting's kind that differs from Current and lies in the setting's range.
template <class W> int OtherInt(const TSetting<W> &S, int Current) {
    switch (S.Kind) {
    case TSettingKind::Bool:
        return !Current;
    case TSettingKind::Color:
        return Current == 0x2468AC ? 0x13579B : 0x2468AC;
    default: {
        int v = S.Min + (S.Max - S.Min) / 3 + 1;
        return v == Current ? v + 1 : v;
    }
    }
}

} // namespace

TEST(DocumentSettingsTable, EveryReadableSettingIsReadExactlyOnce) {
    ExpectReadOrderCoversTable(document::DocumentSettings(), "document");
    ExpectReadOrderCoversTable(document::PageSettings(), "page");
    ExpectReadOrderCoversTable(document::TextFieldSettings(), "text field");
    ExpectReadOrderCoversTable(document::ButtonSettings(), "button");
}

class DocumentSettingsTest : public DocumentTest {
  protected:
    FflashMovie *NewDocument() {
        auto *d = new FflashMovie(Form);
        d->SetParent(Form);
        // The advertising position is written only beside advertising.
        d->SetAdHtml("<b>ad</b>");
        return d;
    }
    // Changes one setting of a fresh document (on the part Part picks), saves it as a project
    // file and opens that into another fresh document: the setting must come back.
    template <class W, class P> void ExpectRoundTrip(const TSettingTable<W> &Table, P Part) {
        for (const TSetting<W> &s : Table.Settings) {
            if (!s.Read || !s.Written || s.Kind == TSettingKind::Media)
                continue;
            SCOPED_TRACE(s.XmlName);
            FflashMovie *before = NewDocument();
            W &w = Part(*before);
            if (document::IsTextKind(s.Kind))
                s.SetText(w, AnsiString("v-") + s.XmlName);
            else
                s.SetInt(w, OtherInt(s, s.GetInt(w)));
            const AnsiString path = Root + "project/p.xml";
            WriteFile(path, before->BuildXml());
            FflashMovie *after = NewDocument();
            ASSERT_TRUE(after->LoadFromFile(path));
            W &read = Part(*after);
            if (document::IsTextKind(s.Kind))
                EXPECT_EQ(s.GetText(read), s.GetText(w));
            else
                EXPECT_EQ(s.GetInt(read), s.GetInt(w));
            delete before;
            delete after;
        }
    }
};

TEST_F(DocumentSettingsTest, EverySettingComesBackFromTheProjectFile) {
    auto self = [](FflashMovie &d) -> FflashMovie & { return d; };
    ExpectRoundTrip(document::DocumentSettings(), self);
    ExpectRoundTrip(document::PageSettings(), self);
    ExpectRoundTrip(document::TextFieldSettings(), [](FflashMovie &d) -> FflashTextField & { return *d.TextField(); });
    ExpectRoundTrip(document::ButtonSettings(), [](FflashMovie &d) -> FflashButton & { return *d.Button(); });
}

TEST_F(DocumentSettingsTest, TheOldFontSizeNameIsReadButNeverWritten) {
    const AnsiString path = Root + "project/old.xml";
    WriteFile(path,
              "<?xml version=\"1.0\"?>\r\n<quillvanesearch lblfntSize=\"17\" tfmaxchar=\"40\">\r\n</quillvanesearch>");
    FflashMovie *d = NewDocument();
    ASSERT_TRUE(d->LoadFromFile(path));
    EXPECT_EQ(d->TextField()->FontSize(), 17);
    EXPECT_EQ(d->TextField()->MaxChars(), 40);
    EXPECT_EQ(d->BuildXml().find("lblfntSize"), AnsiString::npos);
}
