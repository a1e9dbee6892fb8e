// Start-up's working folders: temp emptied of its files only, the others kept, missing ones made
// private to the user, and the globals set with one trailing separator.
#include "app/output_files.h"
#include "app/program_folders.h"
#include "platform/core/exceptions.h"

#include <gtest/gtest.h>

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

} // namespace
