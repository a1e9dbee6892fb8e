// The sites window, the profile wizard and the proxy window on the headless display, against a
// temporary registry store: profiles made through the wizard, edited, renamed and deleted, kept
// across a restart, and passwords that reach the store only in their stored form.
#include "publish_fixture.h"

#include "app/publish/proxy_settings.h"
#include "app/windows/profile_wizard.h"
#include "app/windows/proxy_window.h"
#include "controls/shell/shell_folder_dialog.h"
#include "controls/sx_edits.h"
#include "platform/graphics/canvas.h"
#include "platform/system/registry.h"
#include "platform/ui/stdctrls/buttons.h"
#include "platform/ui/stdctrls/combo_box.h"
#include "platform/ui/stdctrls/common_dialogs.h"
#include "platform/ui/stdctrls/panels.h"

#include <set>

namespace {

class SitesTest : public PublishTest {
  protected:
    void OpenSites() {
        winServers = CreateForm<TwinServers>(Application);
        winServers->Show();
        Display.ProcessMessages();
    }
    void Focus(TWinControl *Control) {
        Control->SetFocus();
        Display.ProcessMessages();
    }
    void TypeInto(TWinControl *Control, const AnsiString &Text) {
        Control->SetText("");
        Focus(Control);
        Display.Type(Text);
    }
    static TwinServerWizard *Wizard() { return dynamic_cast<TwinServerWizard *>(Screen->ActiveForm()); }
    static std::function<bool()> OnPage(int Page) {
        return [Page] { return Wizard() && Wizard()->PageNumber() == Page; };
    }
    // Steps through the wizard with the given values and finishes it.
    void ScriptWizard(const AnsiString &Name, const AnsiString &User, const AnsiString &Password,
                      const AnsiString &Host, const AnsiString &Folder) {
        When(OnPage(1), [=, this] {
            TypeInto(Wizard()->eNickname, Name);
            Display.ClickControl(Wizard()->Button4);
        });
        When(OnPage(2), [=, this] {
            TypeInto(Wizard()->eUser, User);
            TypeInto(Wizard()->ePass, Password);
            Display.ClickControl(Wizard(), "Button1");
        });
        When(OnPage(3), [=, this] {
            TypeInto(Wizard()->eHost, Host);
            TypeInto(Wizard()->eRemotePath, Folder);
            Display.ClickControl(Wizard()->Button5);
        });
        When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Button8"); });
        When(OnPage(5), [this] { Display.ClickControl(Wizard(), "Button11"); });
    }
    std::vector<std::string> StoredNames() const {
        TRegistry reg;
        std::vector<std::string> out;
        if (!reg.OpenKeyReadOnly(AnsiString("\\") + ProfilesKey))
            return out;
        TStringList names;
        reg.GetKeyNames(&names);
        for (int i = 0; i < names.Count(); ++i)
            out.push_back(names.Strings(i));
        std::sort(out.begin(), out.end());
        return out;
    }
    std::vector<std::string> ListedNames() const {
        std::vector<std::string> out;
        for (int i = 0; i < winServers->tvServers->Items()->RootCount(); ++i)
            out.push_back(winServers->tvServers->Items()->Root(i)->Text());
        return out;
    }
};

TEST_F(SitesTest, WizardProfileIsEditedSavedAndSurvivesARestart) {
    SaveProject(100);
    ScriptWizard("Home Site", "owner", "s3cret-Pass", "ftp.example.test", "/htdocs");
    // With no profile yet, the sites window opens the wizard as it shows.
    UploadEntry(Doc->GetUploadFiles());
    ASSERT_NE(winServers, nullptr);
    Display.ProcessMessages();
    EXPECT_TRUE(Script.empty());
    EXPECT_EQ(winServers->ServerProfiles().Count(), 0); // the profile comes with the timer
    Display.AdvanceTime(100);
    ASSERT_EQ(winServers->ServerProfiles().Count(), 1);
    QuorServerData *p = winServers->ServerProfiles().Items(0);
    EXPECT_EQ(p->ItemName, "Home Site");
    EXPECT_EQ(p->HostName, "ftp.example.test");
    EXPECT_EQ(p->Username, "owner");
    EXPECT_EQ(p->Password, "s3cret-Pass");
    EXPECT_EQ(p->HostDirName, "/htdocs");
    EXPECT_EQ(p->Port, 21);
    EXPECT_EQ(p->Timeout, 120);
    EXPECT_TRUE(p->PassiveMode);
    EXPECT_TRUE(p->SavePassword);
    EXPECT_EQ(winServers->Selected(), 0);
    EXPECT_EQ(winServers->txtHostName->Text(), "ftp.example.test");
    EXPECT_EQ(winServers->txtPassword->PasswordChar(), '*');
    Display.SaveSnapshot(winServers->Handle(), TEST_BINARY_DIR "/publish_sites_window.png");

    // Edits reach the profile at once.
    TypeInto(winServers->txtComment, "the shop");
    EXPECT_EQ(p->Comment, "the shop");
    TypeInto(winServers->txtPort, "2121");
    EXPECT_EQ(p->Port, 2121);
    TypeInto(winServers->txtTimeout, "abc");
    EXPECT_EQ(p->Timeout, 120) << "a timeout that is no number is not stored";
    // Choosing a connection type sets the port box to that type's port.
    Focus(winServers->protocolDrop);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(p->Protocol, ctSftp);
    EXPECT_EQ(winServers->txtPort->Text(), "22");
    EXPECT_EQ(p->Port, 22);
    Display.PressKey(VK_DOWN);
    EXPECT_EQ(p->Protocol, ctFtpSsl);
    EXPECT_EQ(p->Port, 21);

    Display.ClickControl(winServers->Button2);
    EXPECT_FALSE(winServers->Visible());
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Home Site"});
    EXPECT_EQ(StoreText().find("s3cret-Pass"), std::string::npos);

    // A fresh window reads everything back from the store, the password included. (The closed one
    // stays: freeing a form that held the focus leaves the screen's active control dangling.)
    OpenSites();
    ASSERT_EQ(winServers->ServerProfiles().Count(), 1);
    p = winServers->ServerProfiles().Items(0);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Home Site"});
    EXPECT_EQ(p->Password, "s3cret-Pass");
    EXPECT_EQ(p->Comment, "the shop");
    EXPECT_EQ(p->Protocol, ctFtpSsl);
    EXPECT_EQ(p->Port, 21);
    EXPECT_EQ(p->Timeout, 120);
}

TEST_F(SitesTest, RenamingInPlaceMovesTheKeyOrExplainsWhyNot) {
    StoreSite("Alpha", "a-pass", "/");
    StoreSite("Beta", "b-pass", "/");
    OpenSites();
    struct Case {
        const char *name;
        const char *typed;
        bool takeWithEnter;
        const char *message; // empty: renamed
        std::vector<std::string> listed;
    } cases[] = {
        {"new name", "Gamma", true, "", {"Gamma", "Beta"}},
        {"the name left as it was", "Gamma", true, "", {"Gamma", "Beta"}},
        {"another profile's name", "Beta", true, DuplicateProfileMessage, {"Gamma", "Beta"}},
        {"name with a slash", "a/b", true, "not", {"Gamma", "Beta"}},
        {"escape drops the edit", "Delta", false, "", {"Gamma", "Beta"}},
        {"only the letter case differs", "gamma", true, "", {"gamma", "Beta"}},
    };
    SelectSite(0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Focus(winServers->tvServers);
        Display.PressKey(VK_F2);
        ASSERT_TRUE(winServers->tvServers->IsEditing());
        Display.Type(c.typed); // the old name is selected and gets replaced
        AnsiString text;
        const bool refused = *c.message != 0;
        if (refused)
            AnswerBox("OK", &text);
        Display.PressKey(c.takeWithEnter ? VK_RETURN : VK_ESCAPE);
        EXPECT_TRUE(Script.empty());
        EXPECT_FALSE(winServers->tvServers->IsEditing());
        EXPECT_EQ(ListedNames(), c.listed);
        if (refused) {
            EXPECT_NE(text.find(c.message), AnsiString::npos) << text;
            // The name goes back into editing for another try.
            Display.AdvanceTime(100);
            EXPECT_TRUE(winServers->tvServers->IsEditing());
            Display.PressKey(VK_ESCAPE);
        }
        // What a restart would list (a change of letter case alone keeps the key, which ignores case).
        TServerProfiles reloaded;
        reloaded.Load();
        std::vector<std::string> names;
        for (int i = 0; i < reloaded.Count(); ++i)
            names.push_back(reloaded.Items(i)->ItemName);
        std::vector<std::string> expected = c.listed;
        std::sort(names.begin(), names.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        EXPECT_EQ(StoredNames().size(), expected.size());
    }
}

TEST_F(SitesTest, OpensWithTheProfileChosenAndNoEditorUnlessAsked) {
    StoreSite("Alpha", "a-pass", "/");
    OpenSites();
    EXPECT_EQ(winServers->Selected(), 0) << "the only profile is chosen";
    EXPECT_TRUE(winServers->btnOk->Enabled());
    EXPECT_EQ(winServers->txtHostName->Text(), "127.0.0.1");
    EXPECT_FALSE(winServers->tvServers->IsEditing());
    Display.SaveSnapshot(winServers->Handle(), TEST_BINARY_DIR "/publish_sites_first_open.png");
    // A click on the chosen name, and then on a field, renames nothing and says nothing.
    Focus(winServers->txtComment);
    TTreeNode *node = winServers->tvServers->Items()->Root(0);
    TRect label = node->DisplayRect(true);
    Display.AdvanceTime(1000);
    Display.Click(winServers->tvServers->ClientToScreen({label.Left + 3, label.Top + 3}));
    Display.ProcessMessages();
    Display.AdvanceTime(1000);
    EXPECT_FALSE(winServers->tvServers->IsEditing());
    Display.ClickControl(winServers->txtHostName);
    Display.ProcessMessages();
    EXPECT_EQ(MessageBoxShown(), nullptr);
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Alpha"});
}

// Enter in a field connects (on its release); the Enter that closes a message box over the window
// must not.
TEST_F(SitesTest, TheKeyThatClosesABoxDoesNotReachTheWindowBelow) {
    StoreSite("Alpha", "a-pass", "/");
    OpenSites();
    Focus(winServers->txtHostName);
    When([] { return MessageBoxShown() != nullptr; }, [this] { Display.KeyDown(VK_RETURN); });
    ShowMessage("A box over My Sites");
    EXPECT_TRUE(Script.empty());
    Display.KeyUp(VK_RETURN);
    Display.ProcessMessages();
    EXPECT_TRUE(winServers->Visible()) << "Connect was pressed";
    EXPECT_TRUE(winServers->txtHostName->Focused());
}

TEST_F(SitesTest, DeleteAsksFirstAndErasesOnlyOnYes) {
    StoreSite("Alpha", "a-pass", "/");
    OpenSites();
    SelectSite(0);
    AnsiString question;
    AnswerBox("No", &question);
    Display.ClickControl(winServers->btnDelete);
    EXPECT_EQ(question, "Are you sure you want to delete the site profile Alpha?");
    EXPECT_EQ(ListedNames(), std::vector<std::string>{"Alpha"});
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Alpha"});

    AnswerBox("Yes");
    Display.ClickControl(winServers->btnDelete);
    EXPECT_TRUE(ListedNames().empty());
    EXPECT_TRUE(StoredNames().empty());
    EXPECT_EQ(winServers->Selected(), -1);
    EXPECT_FALSE(winServers->txtHostName->Enabled());
    EXPECT_FALSE(winServers->btnOk->Enabled());
}

// Checking "Anonymous" puts the anonymous login into the boxes and the profile; unchecking it
// gives the owner's own login back instead of leaving it lost, unless a login was typed meanwhile.
TEST_F(SitesTest, AnonymousFillsTheLoginBoxesAndUncheckingGivesTheOwnBack) {
    StoreSite("Alpha", "a-pass", "/");
    OpenSites();
    SelectSite(0);
    QuorServerData *p = winServers->ServerProfiles().Items(0);
    const AnsiString user = p->Username;
    ASSERT_NE(user, "anonymous");
    Display.ClickControl(winServers->chkAnonymous);
    EXPECT_TRUE(p->Anonymous);
    EXPECT_EQ(p->Username, "anonymous");
    EXPECT_EQ(p->Password, AnonymousPassword);
    Display.ClickControl(winServers->chkAnonymous);
    EXPECT_FALSE(p->Anonymous);
    EXPECT_EQ(p->Username, user);
    EXPECT_EQ(p->Password, "a-pass");
    EXPECT_EQ(winServers->txtUsername->Text(), user);
    // A login typed while anonymous is the owner's choice: unchecking keeps it.
    Display.ClickControl(winServers->chkAnonymous);
    winServers->txtUsername->SetText("carol");
    Display.ClickControl(winServers->chkAnonymous);
    EXPECT_EQ(p->Username, "carol");
    EXPECT_EQ(p->Password, AnonymousPassword);
}

TEST_F(SitesTest, BrowseFillsTheLocalFolder) {
    StoreSite("Alpha", "a-pass", "/");
    OpenSites();
    SelectSite(0);
    winServers->txtLocalDirName->SetText(Root + "media");
    // The chooser opens at the box's folder; the owner goes up one level and accepts.
    When([] { return dynamic_cast<TSxSelectFolderForm *>(Screen->ActiveForm()) != nullptr; },
         [this] {
             auto *dialog = dynamic_cast<TSxSelectFolderForm *>(Screen->ActiveForm());
             EXPECT_EQ(dialog->Caption(), "Initial Local Folder");
             static_cast<TWinControl *>(dialog->FindComponent("ShellTree"))->SetFocus();
             Display.PressKey(VK_LEFT);
             Display.ClickControl(dialog, "OkBtn");
         });
    Display.ClickControl(winServers->SpeedButton1);
    EXPECT_TRUE(Script.empty());
    const std::string parent = Root.substr(0, Root.size() - 1);
    EXPECT_EQ(winServers->txtLocalDirName->Text(), parent);
    EXPECT_EQ(winServers->ServerProfiles().Items(0)->LocalDirName, parent);
}

TEST_F(SitesTest, DamagedStoredValuesAreReportedAndTheRestLoads) {
    struct Case {
        const char *name;
        const char *value, *text;
        const char *message; // part of the message shown while the window is made
        int loaded;
    } cases[] = {
        {"port that is no number ends the loading", "Port", "twenty-one", "twenty-one", 1},
        {"password made under another key reads empty", "Password", "qv1:AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA",
         "could not be read", 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(Root + "registry.reg");
        StoreSite("Alpha", "a-pass", "/");
        StoreSite("Beta", "b-pass", "/");
        {
            TRegistry reg;
            ASSERT_TRUE(reg.OpenKey(AnsiString("\\") + ProfilesKey + "\\Beta", false));
            reg.WriteString(c.value, c.text);
        }
        KeepFocus();
        AnsiString text;
        AnswerBox("OK", &text);
        TwinServers *window = CreateForm<TwinServers>(Application);
        EXPECT_TRUE(Script.empty());
        EXPECT_NE(text.find(c.message), AnsiString::npos) << text;
        ASSERT_EQ(window->ServerProfiles().Count(), c.loaded);
        EXPECT_EQ(window->ServerProfiles().Items(0)->Password, "a-pass");
        if (c.loaded == 2) {
            EXPECT_EQ(window->ServerProfiles().Items(1)->Password, "");
        }
        delete window;
    }
}

TEST_F(SitesTest, UploadEntryWantsASavedUnchangedProject) {
    UploadEntry(std::make_unique<TStringList>());
    EXPECT_EQ(winServers, nullptr) << "no project folder yet";
    SaveProject(10);
    Doc->SetSiteUrl("http://changed.example.test/"); // an unsaved change
    ASSERT_TRUE(Doc->AnyModified());
    UploadEntry(std::make_unique<TStringList>());
    EXPECT_EQ(winServers, nullptr);
    EXPECT_EQ(PendingUploads, nullptr);
}

// ---- wizard --------------------------------------------------------------------------------------

class WizardTest : public SitesTest {
  protected:
    void SetUp() override {
        SitesTest::SetUp();
        StoreSite("Home", "h-pass", "/");
        OpenSites();
    }
};

TEST_F(WizardTest, NameInUseKeepsThePageButLetterCaseDiffers) {
    AnsiString text;
    bool nextDisabledAtFirst = false;
    When(OnPage(1), [&, this] {
        nextDisabledAtFirst = !Wizard()->Button4->Enabled();
        TypeInto(Wizard()->eNickname, "Home");
        EXPECT_TRUE(Wizard()->Button4->Enabled());
        Display.PressKey(VK_RETURN);
    });
    AnswerBox("OK", &text);
    When(OnPage(1), [this] {
        TypeInto(Wizard()->eNickname, "home");
        Display.ClickControl(Wizard()->Button4);
    });
    When(OnPage(2), [this] { Display.ClickControl(Wizard(), "Cancel2"); });
    Display.ClickControl(winServers->btnAdd);
    EXPECT_TRUE(nextDisabledAtFirst);
    EXPECT_EQ(text, DuplicateProfileMessage);
    EXPECT_TRUE(Script.empty());
    Display.AdvanceTime(200);
    EXPECT_EQ(winServers->ServerProfiles().Count(), 1) << "a cancelled wizard adds nothing";
}

TEST_F(WizardTest, AnonymousTogglesTheLoginBoxesAndHostIsRequired) {
    When(OnPage(1), [this] {
        TypeInto(Wizard()->eNickname, "Mirror");
        Display.ClickControl(Wizard()->Button4);
    });
    When(OnPage(2), [this] {
        TWinControl *anon = Wizard()->cAnon;
        Display.ClickControl(anon);
        EXPECT_EQ(Wizard()->eUser->Text(), "anonymous");
        EXPECT_EQ(Wizard()->ePass->Text(), "Ferrowmint42@");
        TypeInto(Wizard()->eUser, "edited");
        Display.ClickControl(anon);
        EXPECT_EQ(Wizard()->eUser->Text(), "");
        EXPECT_EQ(Wizard()->ePass->Text(), "");
        EXPECT_TRUE(Wizard()->cSavePass->Checked());
        Display.SaveSnapshot(Wizard()->Handle(), TEST_BINARY_DIR "/publish_wizard_login.png");
        Display.ClickControl(Wizard(), "Button1"); // empty login accepted
    });
    When(OnPage(3), [this] {
        EXPECT_FALSE(Wizard()->Button5->Enabled());
        Display.PressKey(VK_RETURN);
        EXPECT_EQ(Wizard()->PageNumber(), 3) << "no host, no next page";
        TypeInto(Wizard()->eHost, "mirror.example.test");
        EXPECT_TRUE(Wizard()->Button5->Enabled());
        Display.PressKey(VK_RETURN);
    });
    When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Button7"); });
    // Closing on the last page without Finish makes no profile.
    When(OnPage(5), [this] { Wizard()->Close(); });
    Display.ClickControl(winServers->btnAdd);
    EXPECT_TRUE(Script.empty());
    Display.AdvanceTime(200);
    EXPECT_EQ(winServers->ServerProfiles().Count(), 1);
}

// Every page takes the focus to its own first control, so the wizard can be walked by keyboard
// alone: the keys never go to a box of a page that is gone.
TEST_F(WizardTest, EveryPageTakesTheFocusSoTheKeyboardWalksIt) {
    auto focused = [] { return Wizard()->ActiveControl(); };
    When(OnPage(1), [this] {
        Display.Type("Keys");
        Display.PressKey(VK_RETURN);
    });
    When(OnPage(2), [&, this] {
        EXPECT_EQ(focused(), Wizard()->eUser);
        Display.Type("kim");
        Display.PressKey(VK_TAB);
        Display.Type("k-pass");
        Display.PressKey(VK_RETURN);
    });
    When(OnPage(3), [&, this] {
        EXPECT_EQ(focused(), Wizard()->eHost);
        Display.Type("keys.example.test");
        Display.PressKey(VK_RETURN);
    });
    When(OnPage(4), [&, this] {
        ASSERT_NE(focused(), nullptr) << "the focus left with the host page";
        EXPECT_EQ(focused(), Wizard()->FindComponent("Button9")) << "the page's first button";
        Display.Type("9");
        Display.PressKey(VK_TAB);
        EXPECT_EQ(focused(), Wizard()->FindComponent("Button8"));
        Display.PressKey(VK_SPACE);
    });
    When(OnPage(5), [&, this] {
        ASSERT_NE(focused(), nullptr);
        EXPECT_TRUE(Wizard()->Page5->ContainsControl(focused()));
        // Back and forth by the buttons: each page shown again has the focus on it too.
        Display.ClickControl(Wizard(), "Button10");
        EXPECT_TRUE(Wizard()->Page4->ContainsControl(focused()));
        Display.ClickControl(Wizard(), "Button7");
        Display.ClickControl(Wizard(), "Button11");
    });
    Display.ClickControl(winServers->btnAdd);
    EXPECT_TRUE(Script.empty());
    Display.AdvanceTime(200);
    const int index = winServers->ServerProfiles().IndexOf("Keys");
    ASSERT_GE(index, 0);
    EXPECT_EQ(winServers->ServerProfiles().Items(index)->HostName, "keys.example.test")
        << "what was typed on the next page did not reach the host box";
    EXPECT_EQ(winServers->ServerProfiles().Items(index)->Username, "kim");
}

// The host page asks for the port, with FTP's own as the default; a port written after the host
// name moves to its box, and a port that is no port keeps the page with a message.
TEST_F(WizardTest, TheHostPageAsksForThePort) {
    struct {
        const char *Host, *Port;
        bool Refused;
        const char *StoredHost;
        int StoredPort;
    } cases[] = {
        {"ftp.example.test", nullptr, false, "ftp.example.test", 21},
        {"ftp.example.test:2121", nullptr, false, "ftp.example.test", 2121},
        {"ftp.example.test", "990", false, "ftp.example.test", 990},
        {"ftp.example.test", "0", true, "", 0},
        {"ftp.example.test", "ftp", true, "", 0},
        {"ftp.example.test:70000", nullptr, true, "", 0},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.Host) + " " + (c.Port ? c.Port : "-"));
        const AnsiString name = "Site " + IntToStr(++run);
        AnsiString portBefore, message;
        When(OnPage(1), [&, this] {
            TypeInto(Wizard()->eNickname, name);
            Display.ClickControl(Wizard()->Button4);
        });
        When(OnPage(2), [this] { Display.ClickControl(Wizard(), "Button1"); });
        When(OnPage(3), [&, this] {
            portBefore = Wizard()->ePort->Text();
            TypeInto(Wizard()->eHost, c.Host);
            if (c.Port)
                TypeInto(Wizard()->ePort, c.Port);
            if (run == 2)
                Display.SaveSnapshot(Wizard()->Handle(), TEST_BINARY_DIR "/publish_wizard_host.png");
            Display.PressKey(VK_RETURN);
        });
        if (c.Refused) {
            AnswerBox("OK", &message);
            When(OnPage(3), [this] { Display.ClickControl(Wizard(), "Cancel3"); });
        } else {
            When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Button8"); });
            When(OnPage(5), [this] { Display.ClickControl(Wizard(), "Button11"); });
        }
        Display.ClickControl(winServers->btnAdd);
        EXPECT_TRUE(Script.empty());
        Display.AdvanceTime(200);
        EXPECT_EQ(portBefore, "21");
        const int index = winServers->ServerProfiles().IndexOf(name);
        if (c.Refused) {
            EXPECT_EQ(message, BadPortMessage);
            EXPECT_EQ(index, -1);
            continue;
        }
        ASSERT_GE(index, 0);
        EXPECT_EQ(winServers->ServerProfiles().Items(index)->HostName, c.StoredHost);
        EXPECT_EQ(winServers->ServerProfiles().Items(index)->Port, c.StoredPort);
    }
}

TEST_F(WizardTest, TheLastPageShowsOurPictureAndItsClickOpensTheHelp) {
    namespace fs = std::filesystem;
    // A stand-in for the desktop's opener that records what it was asked to open.
    const std::string record = Root + "opened.txt", opener = Root + "opener.sh";
    WriteFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + record + "'\n");
    fs::permissions(opener, fs::perms::owner_all);
    const char *old = std::getenv("FARROWDEX_OPENER");
    const std::string saved = old ? old : "";
    ::setenv("FARROWDEX_OPENER", opener.c_str(), 1);

    std::set<TColor> colours;
    bool shown = false;
    When(OnPage(1), [this] {
        TypeInto(Wizard()->eNickname, "Shop");
        Display.ClickControl(Wizard()->Button4);
    });
    When(OnPage(2), [this] { Display.ClickControl(Wizard(), "Button1"); });
    When(OnPage(3), [this] {
        TypeInto(Wizard()->eHost, "ftp.shop.example");
        Display.ClickControl(Wizard()->Button5);
    });
    When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Button8"); });
    When(OnPage(5), [&, this] {
        TImage *picture = Wizard()->Image11;
        shown = picture->Visible() && picture->Parent()->Visible();
        TCanvas *c = picture->Canvas();
        for (int y = 0; y < picture->Height(); y += 4)
            for (int x = 0; x < picture->Width(); x += 4)
                colours.insert(c->Pixels(x, y));
        Display.SaveSnapshot(Wizard()->Handle(), TEST_BINARY_DIR "/publish_wizard_done.png");
        Display.ClickControl(picture);
    });
    When(OnPage(5), [this] { Wizard()->Close(); });
    Display.ClickControl(winServers->btnAdd);
    EXPECT_TRUE(Script.empty());
    EXPECT_TRUE(shown);
    // A drawing, not an empty or one-colour box: background, disc, cabinet, lamps, badge, tick.
    EXPECT_GE(colours.size(), 6u);
    EXPECT_EQ(ReadFile(record), std::string(ProfileWizardHelpAddress) + "\n");
    if (old)
        ::setenv("FARROWDEX_OPENER", saved.c_str(), 1);
    else
        ::unsetenv("FARROWDEX_OPENER");
}

// ---- proxy window ---------------------------------------------------------------------------------

class ProxyWindowTest : public SitesTest {
  protected:
    static TwindowProxy *Proxy() { return dynamic_cast<TwindowProxy *>(Screen->ActiveForm()); }
};

TEST_F(ProxyWindowTest, OkStoresTheSettingsAndTheyComeBack) {
    When([] { return Proxy() != nullptr; },
         [this] {
             TypeInto(Proxy()->Edit1, "proxy.example.test");
             TypeInto(Proxy()->Edit2, "walker");
             TypeInto(Proxy()->Edit3, "proxy-Secret-7");
             TypeInto(Proxy()->SpinEdit1, "8080");
             Focus(Proxy()->ComboBox1);
             Display.PressKey(VK_DOWN);
             Display.PressKey(VK_DOWN);
             Display.SaveSnapshot(Proxy()->Handle(), TEST_BINARY_DIR "/publish_proxy_window.png");
             Display.ClickControl(Proxy()->Button1);
         });
    ShowProxyWindow();
    ASSERT_TRUE(Script.empty());
    EXPECT_EQ(StoreText().find("proxy-Secret-7"), std::string::npos);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProxyKey));
    EXPECT_EQ(reg.ReadString("proxyhostname"), "proxy.example.test");
    EXPECT_EQ(reg.ReadString("proxyport"), "8080");
    EXPECT_EQ(reg.ReadString("proxytype"), "Socks5");

    // Opened again: the values are back; Cancel changes nothing.
    struct Seen {
        AnsiString host, login, password, port, type;
    } seen;
    When([] { return Proxy() != nullptr; },
         [&, this] {
             seen = {Proxy()->Edit1->Text(), Proxy()->Edit2->Text(), Proxy()->Edit3->Text(), Proxy()->SpinEdit1->Text(),
                     Proxy()->ComboBox1->Text()};
             TypeInto(Proxy()->Edit1, "changed.example.test");
             Display.ClickControl(Proxy()->Button2);
         });
    ShowProxyWindow();
    EXPECT_EQ(seen.host, "proxy.example.test");
    EXPECT_EQ(seen.login, "walker");
    EXPECT_EQ(seen.password, "proxy-Secret-7");
    EXPECT_EQ(seen.port, "8080");
    EXPECT_EQ(seen.type, "Socks5");
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProxyKey));
    EXPECT_EQ(reg.ReadString("proxyhostname"), "proxy.example.test");
}

TEST_F(ProxyWindowTest, PortIsStoredWithinItsRange) {
    When([] { return Proxy() != nullptr; },
         [this] {
             TypeInto(Proxy()->SpinEdit1, "99999");
             Display.ClickControl(Proxy()->Button1);
         });
    ShowProxyWindow();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(AnsiString("\\") + ProxyKey));
    EXPECT_EQ(reg.ReadString("proxyport"), "30000");
}

TEST_F(ProxyWindowTest, OpensFromTheSitesWindowAndTheWizard) {
    StoreSite("Home", "h-pass", "/");
    OpenSites();
    int opened = 0;
    auto closeProxy = [&, this] {
        ++opened;
        Display.ClickControl(Proxy()->Button2);
    };
    When([] { return Proxy() != nullptr; }, closeProxy);
    Display.ClickControl(winServers->button12);
    When(OnPage(1), [this] {
        TypeInto(Wizard()->eNickname, "Other");
        Display.ClickControl(Wizard()->Button4);
    });
    When(OnPage(2), [this] { Display.ClickControl(Wizard(), "Button1"); });
    When(OnPage(3), [this] {
        TypeInto(Wizard()->eHost, "other.example.test");
        Display.ClickControl(Wizard()->Button5);
    });
    When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Button9"); });
    When([] { return Proxy() != nullptr; }, closeProxy);
    When(OnPage(4), [this] { Display.ClickControl(Wizard(), "Cancel4"); });
    Display.ClickControl(winServers->btnAdd);
    EXPECT_TRUE(Script.empty());
    EXPECT_EQ(opened, 2);
}

} // namespace
