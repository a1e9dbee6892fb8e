// Form and application containers on real forms of the headless display: values restored right
// after the form is read, saved once per showing on close, hide or destroy, the window's placement,
// the application container's shared names and values, and the settings list in the form text.
#include "settings_fixtures.h"

#include "platform/core/sysutils.h"
#include "platform/core/text_form.h"
#include "platform/display/headless_display.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/system/registry.h"
#include "platform/ui/forms.h"
#include "platform/ui/stdctrls/menus.h"
#include "platform/ui/stdctrls/register_std_controls.h"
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
        RegisterStandardControls();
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

// --- the MRU menu -------------------------------------------------------------------------------

// A main window with a File menu; the container puts the MRU entries into that menu.
const char *const MruForm = R"(object winMain: TSettingsTestForm
  Left = 100
  Top = 100
  Width = 400
  Height = 300
  Menu = MainMenu1
  object MainMenu1: TMainMenu
    object mnuFile: TMenuItem
      Caption = '&File'
      object mnuOpen: TMenuItem
        Caption = '&Open...'
      end
      object mnuSep: TMenuItem
        Caption = '-'
      end
      object mnuExit: TMenuItem
        Caption = 'E&xit'
      end
    end
  end
  object PFormSettings1: TPFormSettings
    CompanyName = 'Quillvane Software'
    SoftwareName = 'Quillvane Farrowdex'
    MRUMenuItem = mnuFile
    MRUValidate = False
  end
end
)";

class MruMenuTest : public FormSettingsTest {
  protected:
    void SetUp() override {
        FormSettingsTest::SetUp();
        Form = Open(MruForm);
        Settings = SettingsOf(Form);
        File = static_cast<TMenuItem *>(Form->FindComponent("mnuFile"));
    }
    // The File menu as "caption[tag]|...", tags shown only on the items the MRU menu made.
    std::string Menu() const {
        std::string out;
        for (int i = 0; i < File->Count(); ++i) {
            const TMenuItem *item = File->Items(i);
            out += (i ? "|" : "") + item->Caption();
            if (item->Tag() == PMRUSeparatorTag)
                out += "[sep]";
            else if (item->Tag() == PMRUItemTag)
                out += "[mru]";
        }
        return out;
    }
    void SetList(std::initializer_list<const char *> Names) {
        Settings->MRUList()->Clear();
        for (const char *name : Names)
            Settings->MRUList()->Add(name);
        Settings->RebuildMruMenu();
    }
    TSettingsTestForm *Form = nullptr;
    TPFormSettings *Settings = nullptr;
    TMenuItem *File = nullptr;
};

TEST_F(MruMenuTest, EntriesFollowTheListInBothPlacements) {
    EXPECT_EQ(Menu(), "&Open...|-|E&xit") << "an empty list adds nothing";
    SetList({"/data/a.txt", "/data/b.txt"});
    const std::string descending = "&Open...|-|E&xit|-[sep]|&1 /data/a.txt[mru]|&2 /data/b.txt[mru]";
    EXPECT_EQ(Menu(), descending);
    Settings->RebuildMruMenu();
    EXPECT_EQ(Menu(), descending) << "rebuilding adds nothing twice";

    // Before an item: inside the item's own menu, between two separators (the one already above
    // the item serves as the first).
    Settings->SetMRUPlacement(pmpBefore);
    Settings->SetMRUMenuItem(static_cast<TMenuItem *>(Form->FindComponent("mnuExit")));
    EXPECT_EQ(Menu(), "&Open...|-|&1 /data/a.txt[mru]|&2 /data/b.txt[mru]|-[sep]|E&xit");
    Settings->SetMRUMenuItem(static_cast<TMenuItem *>(Form->FindComponent("mnuSep")));
    EXPECT_EQ(Menu(), "&Open...|-[sep]|&1 /data/a.txt[mru]|&2 /data/b.txt[mru]|-[sep]|-|E&xit");
    // A longer list grows the items in place, a shorter one drops the last, an empty one all.
    SetList({"/data/a.txt", "/data/b.txt", "/data/c.txt"});
    EXPECT_EQ(Menu(), "&Open...|-[sep]|&1 /data/a.txt[mru]|&2 /data/b.txt[mru]|&3 /data/c.txt[mru]|-[sep]|-|E&xit");
    SetList({"/data/z.txt"});
    EXPECT_EQ(Menu(), "&Open...|-[sep]|&1 /data/z.txt[mru]|-[sep]|-|E&xit");
    SetList({});
    EXPECT_EQ(Menu(), "&Open...|-|E&xit");

    // No menu item: nothing to build.
    SetList({"/data/a.txt"});
    Settings->SetMRUMenuItem(nullptr);
    EXPECT_EQ(Menu(), "&Open...|-|E&xit");
}

TEST_F(MruMenuTest, SettingsRebuildTheMenu) {
    SetList({"/data/a.txt", "/data/docs/b.txt", "/data/c.txt"});
    Settings->SetMRUDisplay(pmdFileOnly);
    EXPECT_EQ(Menu(), "&Open...|-|E&xit|-[sep]|&1 a.txt[mru]|&2 b.txt[mru]|&3 c.txt[mru]");
    Settings->SetMRULength(2);
    EXPECT_EQ(Menu(), "&Open...|-|E&xit|-[sep]|&1 a.txt[mru]|&2 b.txt[mru]");
    EXPECT_EQ(Settings->MRUCount(), 2) << "the list is cut to the length too";
    Settings->SetMRULength(12); // ignored
    EXPECT_EQ(Settings->MRULength(), 2);
    Settings->SetMRULength(0);
    EXPECT_EQ(Menu(), "&Open...|-|E&xit");

    // Validation drops the entries whose files are gone, at once.
    const std::string existing = TEST_BINARY_DIR "/mru_existing.xml";
    std::ofstream(existing) << "<r/>";
    Settings->SetMRULength(4);
    SetList({"/no/such/file.xml", existing.c_str()});
    Settings->SetMRUValidate(true);
    EXPECT_EQ(Menu(), "&Open...|-|E&xit|-[sep]|&1 mru_existing.xml[mru]");
}

TEST_F(MruMenuTest, AbbreviatedPathsFitTheWidth) {
    const std::string longPath = "/home/owner/projects/customer-sites/example-dot-com/2026/search/site.xml";
    SetList({longPath.c_str(), "/a/b.xml"});
    Settings->SetMRUDisplay(pmdAbbPath);
    Settings->SetMRUMaxItemWidth(150);
    TBitmap measure;
    measure.Canvas()->SetFont(Form->Font());
    const AnsiString first = File->Items(4)->Caption().substr(3);
    EXPECT_EQ(first.rfind("/home/...", 0), 0u) << first;
    EXPECT_EQ(first.substr(first.size() - 9), "/site.xml") << first;
    EXPECT_LE(measure.Canvas()->TextWidth(first), 150) << first;
    EXPECT_GT(measure.Canvas()->TextWidth(first), 100) << "only as much is cut as needed: " << first;
    EXPECT_EQ(File->Items(5)->Caption(), "&2 /a/b.xml") << "a path that fits stays whole";

    // Even the bare file name too wide: its front goes.
    const std::string longName = "/x/" + std::string(80, 'n') + ".xml";
    SetList({longName.c_str()});
    const AnsiString cut = File->Items(4)->Caption().substr(3);
    EXPECT_EQ(cut.rfind("...nnn", 0), 0u) << cut;
    EXPECT_EQ(cut.substr(cut.size() - 4), ".xml") << cut;
    EXPECT_LE(measure.Canvas()->TextWidth(cut), 150) << cut;
    Settings->SetMRUMaxItemWidth(50); // ignored
    EXPECT_EQ(Settings->MRUMaxItemWidth(), 150);
}

TEST_F(MruMenuTest, ClickReportsTheItemItsFileAndItsNumber) {
    SetList({"/data/a.txt", "/data/b.txt"});
    TMenuItem *clicked = nullptr;
    std::string file;
    int number = 0;
    Settings->OnMRUClick = [&](TObject *Sender, TMenuItem *Item, const AnsiString &FileName, int Index) {
        EXPECT_EQ(Sender, Settings);
        clicked = Item;
        file = FileName;
        number = Index;
    };
    TMenuItem *second = File->Items(5);
    second->Click();
    EXPECT_EQ(clicked, second);
    EXPECT_EQ(file, "/data/b.txt");
    EXPECT_EQ(number, 2);
}

// The stored list comes back with the window, and the menu shows it; here on screen.
TEST_F(MruMenuTest, StoredListIsShownInTheMenuOfTheNextStart) {
    SetList({"/data/first.xml", "/data/second.xml"});
    Form->Show();
    Form->Close();
    delete Form;
    Form = Open(MruForm);
    File = static_cast<TMenuItem *>(Form->FindComponent("mnuFile"));
    EXPECT_EQ(Menu(), "&Open...|-|E&xit|-[sep]|&1 /data/first.xml[mru]|&2 /data/second.xml[mru]");

    Form->Show();
    Display.ProcessMessages();
    const TRect bar = stdctrls::MenuBarItemRect(Form, 0);
    Display.Click({(bar.Left + bar.Right) / 2, (bar.Top + bar.Bottom) / 2});
    Display.ProcessMessages();
    ASSERT_NE(stdctrls::MenuWindow(), nullptr);
    Display.SaveSnapshot(stdctrls::MenuWindow(), TEST_BINARY_DIR "/mru_menu.png");
    // The last entry's row holds dark text.
    TSurface menu = Display.Snapshot(stdctrls::MenuWindow());
    TRect mw, row = stdctrls::MenuItemRect(4);
    GetWindowRect(stdctrls::MenuWindow(), mw);
    bool dark = false;
    for (int x = row.Left; x < row.Right; ++x)
        for (int y = row.Top; y < row.Bottom; ++y)
            dark = dark || GetRValue(PixelToRGB(menu.Pixel(x - mw.Left, y - mw.Top))) < 80;
    EXPECT_TRUE(dark);
    stdctrls::CloseMenus();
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
