// Which program the desktop opens a page with: the user's choice over the system's, entries that
// are not installed or hidden passed over, the older defaults and the installed programs' own
// associations as fall-backs, and names from the lists never leaving the applications folders.
#include "platform/system/desktop_applications.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const char *const Variables[] = {"XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME", "XDG_DATA_DIRS"};

class DesktopApplicationsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Dir = Scratch.Path();
        for (const char *name : Variables) {
            const char *v = std::getenv(name);
            Saved[name] = v ? std::optional<std::string>(v) : std::nullopt;
            fs::create_directories(Dir / name / "applications");
            ::setenv(name, (Dir / name).c_str(), 1);
        }
    }
    void TearDown() override {
        for (const auto &[name, value] : Saved)
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            else
                ::unsetenv(name.c_str());
    }
    void Write(const fs::path &Path, const std::string &Text) {
        fs::create_directories(Path.parent_path());
        std::ofstream(Path) << Text;
    }
    // An installed program in the system's applications folder (File may name a sub-folder).
    void Install(const std::string &File, const std::string &Name, const std::string &Categories,
                 const std::string &Extra = "") {
        Write(Dir / "XDG_DATA_DIRS" / "applications" / File,
              "[Desktop Entry]\nType=Application\nName=" + Name + "\nName[de]=Anders\nCategories=" + Categories +
                  "\n" + Extra + "[Desktop Action new]\nName=New Window\n");
    }

    testsupport::TScratchFolder Scratch{"desktopapps"};

    fs::path Dir;
    std::map<std::string, std::optional<std::string>> Saved;
};

TEST_F(DesktopApplicationsTest, MimeTypesOfTargets) {
    const std::pair<const char *, const char *> cases[] = {
        {"/tmp/temp/temp.html", "text/html"}, {"page.HTM", "text/html"},
        {"https://a.example/x.html", "x-scheme-handler/https"}, {"HTTP://a.example/", "x-scheme-handler/http"},
        {"mailto:a@b.example", "x-scheme-handler/mailto"}, {"/tmp/notes.txt", ""},
        {"/tmp/dir.html/file", ""},
    };
    for (const auto &[target, type] : cases)
        EXPECT_EQ(DesktopMimeTypeOf(target), type) << target;
}

TEST_F(DesktopApplicationsTest, TheFirstInstalledChoiceWins) {
    Install("editor.desktop", "Text Editor", "Utility;TextEditor;");
    Install("browser.desktop", "Example Browser", "Network;WebBrowser;");
    Install("gone.desktop", "Hidden One", "Network;WebBrowser;", "Hidden=true\n");
    Install("vendor/viewer.desktop", "Nested Viewer", "Network;WebBrowser;");
    const fs::path user = Dir / "XDG_CONFIG_HOME" / "mimeapps.list";
    const fs::path system = Dir / "XDG_CONFIG_DIRS" / "mimeapps.list";
    const fs::path defaults = Dir / "XDG_DATA_DIRS" / "applications" / "defaults.list";
    const fs::path cache = Dir / "XDG_DATA_DIRS" / "applications" / "mimeinfo.cache";
    struct {
        const char *Name;
        std::map<fs::path, std::string> Files;
        const char *Id, *AppName;
        bool Browser;
    } cases[] = {
        {"nothing known", {}, "", "", false},
        {"the user's default",
         {{user, "[Default Applications]\ntext/html=editor.desktop\n"},
          {system, "[Default Applications]\ntext/html=browser.desktop\n"}},
         "editor.desktop", "Text Editor", false},
        {"not installed or hidden: the next",
         {{user, "[Default Applications]\ntext/html=missing.desktop;gone.desktop;browser.desktop;\n"}},
         "browser.desktop", "Example Browser", true},
        {"a key of another group is no default",
         {{user, "[Added Associations]\ntext/plain=editor.desktop\n[Default Applications]\ntext/plain=editor.desktop\n"},
          {defaults, "[Default Applications]\ntext/html=browser.desktop\n"}},
         "browser.desktop", "Example Browser", true},
        {"added associations before the installed programs' own",
         {{user, "[Added Associations]\ntext/html=editor.desktop;\n"},
          {cache, "[MIME Cache]\ntext/html=browser.desktop;\n"}},
         "editor.desktop", "Text Editor", false},
        {"only the installed programs' own", {{cache, "[MIME Cache]\ntext/html=editor.desktop;browser.desktop;\n"}},
         "editor.desktop", "Text Editor", false},
        {"a dash may name a sub-folder", {{user, "[Default Applications]\ntext/html=vendor-viewer.desktop\n"}},
         "vendor-viewer.desktop", "Nested Viewer", true},
        {"names that leave the folder are not followed",
         {{user, "[Default Applications]\ntext/html=../../XDG_DATA_DIRS/applications/browser.desktop;"
                 "a/browser.desktop;browser\n"}},
         "", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        for (const fs::path &f : {user, system, defaults, cache})
            fs::remove(f);
        for (const auto &[path, text] : c.Files)
            Write(path, text);
        const TDesktopApplication app = DefaultDesktopApplication("text/html");
        EXPECT_EQ(app.Id, c.Id);
        EXPECT_EQ(app.Name, c.AppName);
        EXPECT_EQ(app.WebBrowser, c.Browser);
    }
}

} // namespace
