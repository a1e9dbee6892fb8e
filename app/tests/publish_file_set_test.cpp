// Writing the project's file set safely: all of it or none of it, never through a planted link,
// leftovers of a killed save cleared, media taken only from regular files, and an upload list that
// holds only what the save wrote.
#include "document_fixture.h"

#include "platform/core/string_list.h"

#include <signal.h>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

class FileSetTest : public DocumentTest {
  protected:
    AnsiString Project() const { return Root + "project/"; }
    std::vector<AnsiString> UploadList() {
        std::vector<AnsiString> names;
        if (auto list = Doc->GetUploadFiles())
            for (int i = 0; i < list->Count(); ++i)
                names.push_back(list->Strings(i));
        return names;
    }
};

// Files may not grow past Bytes while it lives (writes beyond fail with EFBIG, not a signal).
class TFileSizeLimit {
  public:
    explicit TFileSizeLimit(rlim_t Bytes) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~TFileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        ::signal(SIGXFSZ, FOldHandler);
    }
    TFileSizeLimit(const TFileSizeLimit &) = delete;
    TFileSizeLimit &operator=(const TFileSizeLimit &) = delete;

  private:
    rlimit FOld{};
    sighandler_t FOldHandler;
};

TEST_F(FileSetTest, ASaveThatFailsBeforeItsLastFileChangesNothing) {
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    std::map<std::string, std::string> before;
    for (const auto &e : fs::directory_iterator(Project().c_str()))
        before[e.path().filename()] = ReadFile(e.path().string());
    // The movie template outgrows the disk; the project file, page and page database come first.
    WriteFile(SwfFolder + MovieTemplateName, std::string(256 * 1024, 'M'));
    Doc->SetFillColor(clRed);
    AnsiString question, message;
    Answer("Yes", &question);
    Answer("OK", &message);
    {
        TFileSizeLimit limit(64 * 1024);
        EXPECT_FALSE(Doc->SaveFiles());
    }
    EXPECT_NE(question.find("shop.xml"), AnsiString::npos) << question;
    EXPECT_NE(message.find("Error 24"), AnsiString::npos) << message;
    EXPECT_TRUE(Doc->Modified());
    std::map<std::string, std::string> after;
    for (const auto &e : fs::directory_iterator(Project().c_str()))
        after[e.path().filename()] = ReadFile(e.path().string());
    EXPECT_TRUE(after == before) << "the folder changed, temporaries included";
}

TEST_F(FileSetTest, TemporariesOfAKilledSaveGoWithTheNextSave) {
    const AnsiString p = Project();
    WriteFile(p + ".shop.xml.saving-a1b2c3", "half a project");
    WriteFile(p + ".other.txt.saving-zzzzzz", "half a database of another project");
    fs::create_symlink(Root + "media", (p + ".shop.swf.saving-q9q9q9").c_str());
    const char *kept[] = {".shop.xml.saving-toolong1", "notes.saving-abcdef", ".hidden"};
    for (const char *name : kept)
        WriteFile(p + name, "the owner's");
    ASSERT_TRUE(SaveAs(Doc, p, "shop"));
    for (const char *gone : {".shop.xml.saving-a1b2c3", ".other.txt.saving-zzzzzz", ".shop.swf.saving-q9q9q9"})
        EXPECT_FALSE(fs::exists(fs::symlink_status((p + gone).c_str()))) << gone;
    for (const char *name : kept)
        EXPECT_EQ(ReadFile(p + name), "the owner's") << name;
    EXPECT_TRUE(fs::is_directory((Root + "media").c_str()));
}

TEST_F(FileSetTest, ALinkAtATargetNameIsReplacedNeverWrittenThrough) {
    const AnsiString victim = Root + "media/victim.txt";
    struct Case {
        const char *name;
        bool preview;
    } cases[] = {{"project folder", false}, {"preview folder", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(victim, "not yours");
        const AnsiString folder = c.preview ? TempFolder : Project();
        const AnsiString page = folder + (c.preview ? "temp.html" : "shop.html");
        fs::remove(page.c_str());
        fs::create_symlink(victim.c_str(), page.c_str());
        if (c.preview) {
            EXPECT_TRUE(Doc->WritePreviewFiles());
        } else {
            AnsiString question;
            Answer("Yes", &question);
            EXPECT_TRUE(SaveAs(Doc, Project(), "shop"));
            EXPECT_NE(question.find("shop.html"), AnsiString::npos);
        }
        EXPECT_EQ(ReadFile(victim), "not yours");
        EXPECT_FALSE(fs::is_symlink(page.c_str()));
        EXPECT_NE(ReadFile(page).find("<html>"), std::string::npos);
    }
}

TEST_F(FileSetTest, AMediumThatIsALinkIsRefusedAndNotOffered) {
    WriteFile(Root + "media/secret.txt", "private bytes");
    fs::create_symlink((Root + "media/secret.txt").c_str(), (Root + "media/ding.mp3").c_str());
    Doc->Button()->SetSoundFile(Root + "media/ding.mp3");
    AnsiString warning;
    Answer("OK", &warning);
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    EXPECT_NE(warning.find(Root + "media/ding.mp3"), AnsiString::npos) << warning;
    EXPECT_FALSE(fs::exists(fs::symlink_status((Project() + "ding.mp3").c_str())));
    EXPECT_FALSE(Doc->AnyModified());
    EXPECT_EQ(UploadList(), (std::vector<AnsiString>{"shop.swf", "shop.html", "shop.xml", "shop.txt", "shop.php"}));

    // A regular medium is copied and offered.
    fs::remove((Root + "media/ding.mp3").c_str());
    WriteFile(Root + "media/ding.mp3", "ID3-sound");
    Doc->Button()->SetSoundFile(Root + "media/ding.mp3");
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    EXPECT_EQ(ReadFile(Project() + "ding.mp3"), "ID3-sound");
    EXPECT_EQ(UploadList().back(), "ding.mp3");
}

// A sound or picture that is nowhere fails the save with its number and name, whether it was picked
// from a folder it has left since or it was a file of the project folder removed since the project
// was opened.
TEST_F(FileSetTest, AMediumThatIsNowhereFailsTheSave) {
    WriteFile(Root + "media/ding.mp3", "ID3-sound");
    Doc->Button()->SetSoundFile(Root + "media/ding.mp3");
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    const struct {
        const char *Name;
        AnsiString Gone;
    } cases[] = {{"picked elsewhere", Root + "media/ding.mp3"}, {"in the project folder", Project() + "ding.mp3"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        Doc->Button()->SetSoundFile(c.Gone);
        fs::remove(c.Gone.c_str());
        fs::remove((Project() + "ding.mp3").c_str());
        Doc->SetFillColor(clRed);
        AnsiString message;
        Answer("OK", &message); // before anything is asked or written
        EXPECT_FALSE(Doc->SaveFiles());
        EXPECT_NE(message.find("Error 27"), AnsiString::npos) << message;
        EXPECT_NE(message.find(c.Gone), AnsiString::npos) << message;
        EXPECT_TRUE(Doc->Modified());
        Display.WaitForEvents(0);
    }
}

TEST_F(FileSetTest, TheUploadListHoldsWhatTheSaveWrote) {
    DeleteFile(SwfFolder + MovieTemplateName);
    DeleteFile(PhpFolder + ScriptTemplateName);
    AnsiString notice;
    Answer("OK", &notice);
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    EXPECT_NE(notice.find(MovieTemplateName), AnsiString::npos);
    EXPECT_NE(notice.find(ScriptTemplateName), AnsiString::npos);
    EXPECT_EQ(UploadList(), (std::vector<AnsiString>{"shop.html", "shop.xml", "shop.txt"}));
}

TEST_F(FileSetTest, TemplatesComeFromTheUsersFolderElseFromTheInstalledOne) {
    fs::create_directories(TemplatesFolder.c_str());
    WriteFile(TemplatesFolder + MovieTemplateName, "installed movie");
    WriteFile(TemplatesFolder + ScriptTemplateName, "installed script");
    DeleteFile(SwfFolder + MovieTemplateName);
    ASSERT_TRUE(SaveAs(Doc, Project(), "shop"));
    EXPECT_EQ(ReadFile(Project() + "shop.swf"), "installed movie");
    EXPECT_EQ(ReadFile(Project() + "shop.php"), "<?php // search script ?>");
}

} // namespace
