#include "component_fixtures.h"
#include "platform/core/form_resources.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {

TEST(FormResourcesTest, EmbeddedFormsAreFoundByClassName) {
    const TFormResource *sample = FindFormResource("TTestForm");
    ASSERT_NE(sample, nullptr) << "registered at build time from tests/data/form_sample.form";
    EXPECT_EQ(sample->FileName, "form_sample.form");
    EXPECT_EQ(sample->Text.substr(0, 30), "object winSample: TTestForm\n  ");
    EXPECT_EQ(FindFormResource("ttestform"), sample);

    // Without a name on its object line the class still names it.
    const TFormResource *unnamed = FindFormResource("TTestBox");
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->Text, "object TTestBox\n  Width = 3\nend\n");
    EXPECT_EQ(FindFormResource("TNothing"), nullptr);
}

TEST(FormResourcesTest, ReadComponentResourceFillsAnExistingInstance) {
    RegisterFixtureClasses();
    TTestForm form(nullptr);
    ReadComponentResource(&form, "TTestForm");
    EXPECT_EQ(form.Name(), "winSample");
    EXPECT_EQ(form.Caption(), "Embedded 'sample' \xE2\x80\x93 caf\xC3\xA9"); // UTF-8 text in the form file
    EXPECT_EQ(form.Items()->CommaText(), "htm,php");
    ASSERT_NE(form.Box1, nullptr);
    EXPECT_EQ(form.Box1->Owner(), &form);
    EXPECT_EQ(form.Box1->Width(), 12);
    form.Box1->OnClick(form.Box1);
    EXPECT_EQ(form.Clicks, 1);
}

TEST(FormResourcesTest, MissingResourceAndErrorsNameTheFile) {
    TTestForm form(nullptr);
    try {
        ReadComponentResource(&form, "TwNowhere");
        FAIL();
    } catch (const EResNotFound &e) {
        EXPECT_EQ(e.Message(), "Resource TwNowhere not found");
    }
    static const char broken[] = "object X: TTestForm\n  Nope = 1\nend\n";
    RegisterFormResource("TBrokenForm", "broken.form", broken, sizeof broken - 1);
    try {
        ReadComponentResource(&form, "TBrokenForm");
        FAIL();
    } catch (const EReadError &e) {
        EXPECT_EQ(e.Message(), "broken.form(2): Error reading X.Nope: Property Nope does not exist in class TTestForm");
    }
}

} // namespace
