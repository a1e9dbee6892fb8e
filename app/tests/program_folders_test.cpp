// Start-up's working folders: temp emptied of its files only, the others kept, missing ones made
// private to the user, and the globals set with one trailing separator.
#include "app/common/program_folders.h"
#include "app/document/output_files.h"
#include "platform/core/exceptions.h"
#include "platform/testing/scoped_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class ProgramFoldersTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Root = std::string(TEST_BINARY_DIR) + "/folders_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        fs::remove_all(Root);
        fs::create_directories(Root);
    }
    static void Touch(const std::string &Path) { std::ofstream(Path) << "x"; }
    std::string Root;
};

TEST_F(ProgramFoldersTest, TempLosesItsFilesOnlyAndTheOthersKeepEverything) {
    for (const char *sub : {"temp/keep/deeper", "swf", "php", "spiderDir", "buttons", "backgrounds", "sounds"})
        fs::create_directories(Root + sub);
    Touch(Root + "temp/old-preview.html");
    Touch(Root + "temp/keep/inner.txt");
    Touch(Root + "temp/keep/deeper/more.txt");
    const char *kept[] = {"swf/sitesearch.swf", "php/qfsearch.php",    "spiderDir/temp.html",
                          "buttons/go.jpg",     "backgrounds/sky.jpg", "sounds/click.mp3"};
    for (const char *file : kept)
        Touch(Root + file);

    PrepareProgramFolders(Root);
    EXPECT_TRUE(fs::exists(Root + "temp/old-preview.html")) << "a second start takes the first's preview away";
    ClearPreviewFolder();

    EXPECT_FALSE(fs::exists(Root + "temp/old-preview.html"));
    EXPECT_TRUE(fs::exists(Root + "temp/keep/inner.txt")) << "sub-folders and their contents stay";
    EXPECT_TRUE(fs::exists(Root + "temp/keep/deeper/more.txt"));
    for (const char *file : kept)
        EXPECT_TRUE(fs::exists(Root + file)) << file;
}

TEST_F(ProgramFoldersTest, MissingFoldersAreMadeForTheUserAlone) {
    PrepareProgramFolders(Root);
    for (const char *sub : {"temp", "swf", "php", "spiderDir", "buttons", "backgrounds", "sounds"}) {
        SCOPED_TRACE(sub);
        struct stat st {};
        ASSERT_EQ(::stat((Root + sub).c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    EXPECT_TRUE(fs::is_empty(Root + "temp"));
}

TEST_F(ProgramFoldersTest, EveryGlobalEndsInOneSeparator) {
    for (const std::string &given : {Root, Root.substr(0, Root.size() - 1)}) {
        SCOPED_TRACE(given);
        PrepareProgramFolders(given);
        EXPECT_EQ(ProgramFolder, Root);
        const std::pair<const AnsiString *, const char *> globals[] = {
            {&TempFolder, "temp/"},        {&SwfFolder, "swf/"},         {&PhpFolder, "php/"},
            {&SpiderFolder, "spiderDir/"}, {&ButtonsFolder, "buttons/"}, {&BackgroundsFolder, "backgrounds/"},
            {&SoundsFolder, "sounds/"},
        };
        for (const auto &[global, sub] : globals)
            EXPECT_EQ(*global, Root + sub);
    }
}

TEST_F(ProgramFoldersTest, AFolderThatCannotBeMadeStopsTheStart) {
    Touch(Root + "swf"); // a file where the folder should be
    EXPECT_THROW(PrepareProgramFolders(Root), EInOutError);
}

using testsupport::TScopedEnv;

TEST_F(ProgramFoldersTest, AnInstalledProgramKeepsItsFoldersPerUser) {
    fs::create_directories(Root + "prefix/bin");
    fs::create_directories(Root + "prefix/share/farrowdex/templates");
    fs::create_directories(Root + "run");
    TScopedEnv data("XDG_DATA_HOME", (Root + "home/data").c_str());
    TScopedEnv cache("XDG_CACHE_HOME", (Root + "home/cache").c_str());
    struct Case {
        const char *name;
        const char *runtime; // null: no runtime folder
        const char *temp;
    } cases[] = {{"with a runtime folder", "run", "run/farrowdex/temp/"},
                 {"without one the cache folder", nullptr, "home/cache/farrowdex/temp/"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? (Root + c.runtime).c_str() : nullptr);
        const TProgramFolderRoots roots = DefaultProgramFolderRoots(Root + "prefix/bin");
        EXPECT_TRUE(fs::equivalent(roots.Program.c_str(), Root + "prefix/share/farrowdex"));
        PrepareProgramFolders(roots);
        EXPECT_EQ(TemplatesFolder, ProgramFolder + "templates/");
        EXPECT_EQ(TempFolder, Root + c.temp);
        const std::pair<const AnsiString *, const char *> globals[] = {
            {&SwfFolder, "swf/"},
            {&PhpFolder, "php/"},
            {&SpiderFolder, "spiderDir/"},
            {&ButtonsFolder, "buttons/"},
            {&BackgroundsFolder, "backgrounds/"},
            {&SoundsFolder, "sounds/"},
        };
        for (const auto &[global, sub] : globals)
            EXPECT_EQ(*global, Root + "home/data/farrowdex/" + sub);
        // Every level the program made is the user's alone, and nothing lands beside the program.
        for (const char *made : {"home", "home/data", "home/data/farrowdex", "home/data/farrowdex/swf"}) {
            struct stat st {};
            ASSERT_EQ(::stat((Root + made).c_str(), &st), 0) << made;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        EXPECT_TRUE(fs::is_empty(Root + "prefix/bin"));
        EXPECT_EQ(fs::directory_iterator(Root + "prefix/share/farrowdex")->path().filename(), "templates");
    }
    // A build tree has no data folder: the program's own folder serves.
    fs::remove_all(Root + "prefix/share");
    EXPECT_EQ(DefaultProgramFolderRoots(Root + "prefix/bin").Program, Root + "prefix/bin/");
}

} // namespace
