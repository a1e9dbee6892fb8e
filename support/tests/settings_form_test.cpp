// Form and application containers on real forms of the headless display: values restored right
// after the form is read, saved once per showing on close, hide or destroy, the window's placement,
// the application container's shared names and values, and the settings list in the form text.
#include "settings_fixtures.h"

#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/system/registry.h"
#include "platform/ui/forms.h"
#include "support/form_settings.h"
#include "support/register_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace settings_fixtures;

namespace {

class TSettingsTestForm : public TForm {
  public:
    static const TMetaClass StaticClass;
    TClass ClassType() const override { return &StaticClass; }
    using TForm::TForm;
};
const TMetaClass TSettingsTestForm::StaticClass("TSettingsTestForm", &TForm::StaticClass, nullptr,
                                                &ComponentFactory<TSettingsTestForm>);

// The information window as its form text gives it: one check box kept, no window values.
const char *const InformationForm = R"(object winStupid: TSettingsTestForm
  Caption = 'Information'
  object CheckBox1: TSampleCheck
  end
  object PFormSettings1: TPFormSettings
    CompanyName = 'Quillvane Software'
    SoftwareName = 'Quillvane Farrowdex'
    FormSaveOpt = []
    MRULength = 0
    Settings = (
      ''
      'CheckBox1.Checked'
      ''
      False)
  end
end
)";

// The scan window keeps its list of allowed extensions.
const char *const ScanForm = R"(object winSpider: TSettingsTestForm
  object SxListBox1: TSampleList
    Items.Strings = (
      '.html'
      '.htm')
  end
  object PFormSettings1: TPFormSettings
    CompanyName = 'Quillvane Software'
    SoftwareName = 'Quillvane Farrowdex'
    FormSaveOpt = []
    MRULength = 0
    Settings = (
      ''
      'SxListBox1.Items.Strings'
      ''
      False)
  end
end
)";

const char *const PlacedForm = R"(object winPlaced: TSettingsTestForm
  Left = 900
  Top = 100
  Width = 300
  Height = 200
  object PFormSettings1: TPFormSettings
    CompanyName = 'Quillvane Software'
    SoftwareName = 'Quillvane Farrowdex'
  end
end
)";

class FormSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterSupportComponents();
        RegisterClasses({&TSettingsTestForm::StaticClass, &TSampleCheck::StaticClass, &TSampleList::StaticClass});
        Application->Initialize();
    }
    void TearDown() override {
        Application->DestroyComponents();
        Application->SetMainForm(nullptr);
    }
    // A form read from Text as CreateForm reads one from its resource.
    TSettingsTestForm *Open(const char *Text) {
        auto *form = new TSettingsTestForm(Application);
        form->InitializeForm();
        ReadComponentText(form, Text, "test.form");
        return form;
    }
    static TPFormSettings *SettingsOf(TComponent *Form) {
        return static_cast<TPFormSettings *>(Form->FindComponent("PFormSettings1"));
    }
    static AnsiString Stored(const AnsiString &Key, const AnsiString &Name) {
        TRegistry registry;
        if (!registry.OpenKeyReadOnly("\\Software\\Quillvane Software\\Quillvane Farrowdex\\" + Key) ||
            !registry.ValueExists(Name))
            return "(none)";
        return registry.GetDataType(Name) == rdInteger ? IntToStr(registry.ReadInteger(Name))
                                                       : registry.ReadString(Name);
    }
    ScopedRegistryFile Store;
    THeadlessDisplay Display{1024, 768};
};

TEST_F(FormSettingsTest, InformationCheckBoxSurvivesARestart) {
    TSettingsTestForm *form = Open(InformationForm);
    auto *check = static_cast<TSampleCheck *>(form->FindComponent("CheckBox1"));
    ASSERT_NE(check, nullptr);
    ASSERT_EQ(SettingsOf(form)->SettingCount(), 1);
    form->Show();
    check->SetChecked(true);
    form->Close(); // hides it: saved now
    EXPECT_EQ(Stored("winStupid\\CheckBox1", "Checked"), "True");
    delete form;

    // A restart: a new window read from the same form text finds the box checked.
    TSettingsTestForm *again = Open(InformationForm);
    EXPECT_TRUE(static_cast<TSampleCheck *>(again->FindComponent("CheckBox1"))->Checked());
    // No window values were written for a container without them.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Quillvane Software\\Quillvane Farrowdex\\winStupid"));
    TStringList names;
    registry.GetValueNames(&names);
    EXPECT_EQ(names.Count(), 0) << names.CommaText();
}

TEST_F(FormSettingsTest, ScanWindowExtensionsReplaceTheDesignedList) {
    TSettingsTestForm *form = Open(ScanForm);
    auto *list = static_cast<TSampleList *>(form->FindComponent("SxListBox1"));
    list->Items()->Clear();
    list->Items()->Add(".php");
    form->Show();
    form->Hide();
    delete form;
    TSettingsTestForm *again = Open(ScanForm);
    auto *restored = static_cast<TSampleList *>(again->FindComponent("SxListBox1"));
    ASSERT_EQ(restored->Items()->Count(), 1);
    EXPECT_EQ(restored->Items()->Strings(0), ".php");
}

TEST_F(FormSettingsTest, SavesOncePerShowingOnCloseHideOrDestroy) {
    TSettingsTestForm *form = Open(InformationForm);
    int saves = 0;
    SettingsOf(form)->OnPostSave = [&](TObject *) { ++saves; };
    form->Show();
    form->Close();
    EXPECT_EQ(saves, 1);
    form->Show();
    SendMessage(form->Handle(), WM_CLOSE);
    EXPECT_EQ(saves, 2) << "shown again, closed again";
    delete form;
    EXPECT_EQ(saves, 2) << "closing and then destroying saves once";

    // Destroyed while still showing: saved with the check box still there.
    TSettingsTestForm *shown = Open(InformationForm);
    shown->Show();
    static_cast<TSampleCheck *>(shown->FindComponent("CheckBox1"))->SetChecked(true);
    delete shown;
    EXPECT_EQ(Stored("winStupid\\CheckBox1", "Checked"), "True");
}

TEST_F(FormSettingsTest, RefusedCloseLeavesTheNextCloseToSave) {
    TSettingsTestForm *form = Open(InformationForm);
    auto *check = static_cast<TSampleCheck *>(form->FindComponent("CheckBox1"));
    bool allow = false;
    form->OnCloseQuery = [&](TObject *, bool &CanClose) { CanClose = allow; };
    form->Show();
    SendMessage(form->Handle(), WM_CLOSE);
    EXPECT_TRUE(form->Visible());
    check->SetChecked(true);
    allow = true;
    SendMessage(form->Handle(), WM_CLOSE);
    EXPECT_EQ(Stored("winStupid\\CheckBox1", "Checked"), "True");
}

TEST_F(FormSettingsTest, OwnerMustBeAForm) {
    TSampleWindow notAForm;
    try {
        TPFormSettings settings(&notAForm);
        FAIL() << "accepted a component that is no form";
    } catch (const EPFormSettingsException &e) {
        EXPECT_EQ(e.Message(), "Parent must be a TCustomForm descendent");
    }
}

TEST_F(FormSettingsTest, BorderStyleDecidesTheWindowValues) {
    struct Case {
        TFormBorderStyle Border;
        TBorderIcons Icons;
        TPFormSaveOpt Expected;
        int MRULength;
    };
    const TBorderIcons all{biSystemMenu, biMinimize, biMaximize};
    const Case cases[] = {
        {bsNone, all, {}, 0},
        {bsDialog, all, {pfsLeft, pfsTop}, 0},
        {bsSingle, all, {pfsLeft, pfsTop}, 0},
        {bsSizeable, all, {pfsLeft, pfsTop, pfsWidth, pfsHeight, pfsState}, 4},
        {bsSizeable, {biSystemMenu}, {pfsLeft, pfsTop, pfsWidth, pfsHeight}, 4},
    };
    for (const Case &c : cases) {
        TSettingsTestForm form(nullptr);
        form.SetBorderStyle(c.Border);
        form.SetBorderIcons(c.Icons);
        TPFormSettings settings(&form);
        EXPECT_EQ(settings.FormSaveOpt(), c.Expected) << c.Border;
        EXPECT_EQ(settings.MRULength(), c.MRULength) << c.Border;
    }
    TSettingsTestForm form(nullptr);
    TPFormSettings settings(&form);
    settings.SetMRULength(12);
    settings.SetMRUMaxItemWidth(50);
    EXPECT_EQ(settings.MRULength(), 4);
    EXPECT_EQ(settings.MRUMaxItemWidth(), 200);
}

TEST_F(FormSettingsTest, WindowPlacementIsStoredAndKeptOnScreen) {
    // First start, nothing stored: the designed bounds, moved inside the 1024-pixel screen.
    TSettingsTestForm *form = Open(PlacedForm);
    EXPECT_EQ(form->BoundsRect(), Bounds(724, 100, 300, 200));
    form->SetBounds(40, 50, 320, 240);
    form->Show();
    form->Close();
    EXPECT_EQ(Stored("winPlaced", "Left"), "40");
    EXPECT_EQ(Stored("winPlaced", "Width"), "320");
    EXPECT_EQ(Stored("winPlaced", "ScreenRes"), "1024x768");
    EXPECT_EQ(Stored("winPlaced", "State"), "0");
    delete form;
    TSettingsTestForm *again = Open(PlacedForm);
    EXPECT_EQ(again->BoundsRect(), Bounds(40, 50, 320, 240));
    delete again;

    // A left of 5000 with the same resolution text comes back at 1004; on another screen size the
    // whole window is brought inside.
    struct Case {
        const char *Resolution;
        int Left;
        int ExpectedLeft;
    };
    for (const Case &c : {Case{"1024x768", 5000, 1004}, Case{"1600x1200", 5000, 1024 - 320}, Case{"800x600", -30, 0}}) {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey("\\Software\\Quillvane Software\\Quillvane Farrowdex\\winPlaced", true));
        registry.WriteInteger("Left", c.Left);
        registry.WriteString("ScreenRes", c.Resolution);
        registry.CloseKey();
        TSettingsTestForm *placed = Open(PlacedForm);
        EXPECT_EQ(placed->Left(), c.ExpectedLeft) << c.Resolution << " " << c.Left;
        delete placed;
    }
}

TEST_F(FormSettingsTest, ScreenCentredWindowIsCentredOnFirstStart) {
    std::string text = PlacedForm;
    text.insert(text.find("  Left"), "  Position = poScreenCenter\n");
    TSettingsTestForm *form = Open(text.c_str());
    EXPECT_EQ(form->BoundsRect(), Bounds((1024 - 300) / 2, (768 - 200) / 2, 300, 200));
}

TEST_F(FormSettingsTest, MruListIsStoredAndValidated) {
    const std::string existing = Store.Path(); // a file that exists
    {
        TSettingsTestForm *form = Open(PlacedForm);
        TPFormSettings *settings = SettingsOf(form);
        settings->MRUList()->Add(existing);
        settings->MRUList()->Add("/no/such/file.xml");
        form->Show();
        form->Close();
        delete form;
    }
    TSettingsTestForm *form = Open(PlacedForm);
    TPFormSettings *settings = SettingsOf(form);
    ASSERT_EQ(settings->MRUCount(), 1);
    EXPECT_EQ(settings->MRUList()->Strings(0), existing);
}

TEST_F(FormSettingsTest, SettingListIsWrittenToTheFormTextOnce) {
    TSettingsTestForm *form = Open(InformationForm);
    TPFormSettings *settings = SettingsOf(form);
    settings->AddSetting("Size", "", true);
    AnsiString text = WriteComponentText(settings);
    EXPECT_NE(text.find("Settings = (\n    ''\n    'CheckBox1.Checked'\n    ''\n    False\n    'Size'\n    ''\n    ''\n"
                        "    True)"),
              AnsiString::npos)
        << text;
    ReadComponentText(settings, text, "again.form");
    ASSERT_EQ(settings->SettingCount(), 2) << "equal entries are not added twice";
    EXPECT_TRUE(settings->FindSetting("Size")->Encrypted());
}

TEST_F(FormSettingsTest, ApplicationContainerSharesNamesAndValues) {
    auto *main = new TSettingsTestForm(Application);
    main->SetName("wMain");
    auto *app = new TPAppSettings(main);
    app->SetCompanyName("Quillvane Software");
    app->SetSoftwareName("Quillvane Farrowdex");
    app->AddSetting("Shared", "")->SetAsString("True");

    TSettingsTestForm *form = Open(InformationForm);
    TPFormSettings *settings = SettingsOf(form);
    TPSetting *linked = settings->AddSetting("", "CheckBox1.Checked");
    linked->SetRelAppSetting("Shared");
    settings->SetCompanyName("Other");
    settings->SetAppSettingsCtrl(app);
    EXPECT_EQ(settings->CompanyName(), "Quillvane Software");
    EXPECT_TRUE(static_cast<TSampleCheck *>(form->FindComponent("CheckBox1"))->Checked());
    app->SetSoftwareVersion("2");
    EXPECT_EQ(settings->KeyPath(), "Software\\Quillvane Software\\Quillvane Farrowdex\\2\\winStupid");

    // The application container saves under "AppSettings" when it goes, and unlinks.
    delete main;
    EXPECT_EQ(settings->AppSettingsCtrl(), nullptr);
    EXPECT_EQ(Stored("2\\AppSettings", "Shared"), "True");
}

TEST_F(FormSettingsTest, UserLocationRaisesTheUserEventsForEverySetting) {
    TSettingsTestForm main(nullptr);
    TPAppSettings app(&main);
    app.SetSaveLocation(palUser);
    app.AddSetting("One", "");
    app.AddSetting("Two", "");
    std::vector<std::string> restored;
    app.OnUserRestore = [&](TObject *, TPSetting *Setting) { restored.push_back(Setting->Name()); };
    app.RestoreFromUser();
    EXPECT_EQ(restored, (std::vector<std::string>{"One", "Two"}));
}

} // namespace
