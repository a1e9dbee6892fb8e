// The program's folder routines: creating and emptying working folders, the executable's folder
// and the documents folder.
#include "app/common/folders.h"

#include "platform/core/exceptions.h"
#include "platform/testing/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class FoldersTest : public ::testing::Test {
  protected:

    static void Touch(const fs::path &p) { std::ofstream(p) << "x"; }
    static std::set<std::string> Entries(const fs::path &folder) {
        std::set<std::string> names;
        for (const auto &e : fs::recursive_directory_iterator(folder))
            names.insert(e.path().lexically_relative(folder).string());
        return names;
    }

    testsupport::TScratchFolder Scratch{"folderstest"};
    fs::path Dir = Scratch.Path();
};

TEST_F(FoldersTest, AppFolderIsTheExecutablesFolder) {
    const std::string folder = AppFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    EXPECT_NE(folder.substr(0, folder.size() - 1).back(), '/'); // no second separator
    EXPECT_EQ(fs::path(folder).parent_path(), fs::read_symlink("/proc/self/exe").parent_path());
}

TEST_F(FoldersTest, MissingFolderIsCreatedPrivateAndEmpty) {
    const std::string temp = (Dir / "temp").string() + "/";
    EXPECT_EQ(EnsureFolder(temp, true), temp);
    struct stat st {};
    ASSERT_EQ(::stat(temp.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(Entries(temp).empty());
}

TEST_F(FoldersTest, ClearingKeepsSubFoldersAndTheirContents) {
    const fs::path temp = Dir / "temp";
    fs::create_directories(temp / "sub" / "deeper");
    for (const char *f : {"a.html", "b.txt", ".hidden", "noext"})
        Touch(temp / f);
    Touch(temp / "sub" / "inner.txt");
    Touch(temp / "sub" / "deeper" / "x.swf");

    EnsureFolder(temp.string() + "/", true);
    EXPECT_EQ(Entries(temp), (std::set<std::string>{"sub", "sub/inner.txt", "sub/deeper", "sub/deeper/x.swf"}));
}

TEST_F(FoldersTest, ExistingFoldersKeepTheirContents) {
    const fs::path swf = Dir / "swf";
    fs::create_directories(swf / "sub");
    Touch(swf / "sitesearch.swf");
    Touch(swf / "sub" / "x");
    ::chmod(swf.c_str(), 0755);
    EnsureFolder(swf.string() + "/", false);
    EXPECT_EQ(Entries(swf), (std::set<std::string>{"sitesearch.swf", "sub", "sub/x"}));
    struct stat st {};
    ASSERT_EQ(::stat(swf.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u); // a folder the program did not create keeps its mode
}

TEST_F(FoldersTest, FolderThatCannotBeCreatedRaises) {
    Touch(Dir / "plainfile");
    for (const fs::path &p : {Dir / "no" / "such" / "parent", Dir / "plainfile"}) {
        SCOPED_TRACE(p.string());
        EXPECT_THROW(EnsureFolder(p.string() + "/", false), EInOutError);
    }
}

TEST_F(FoldersTest, ClearFolderMaskAndLinks) {
    const fs::path temp = Dir / "temp";
    const fs::path outside = Dir / "outside";
    fs::create_directories(temp);
    fs::create_directories(outside);
    Touch(outside / "precious.txt");
    Touch(temp / "a.txt");
    Touch(temp / "b.html");
    fs::create_symlink(outside / "precious.txt", temp / "link.txt");
    fs::create_directory_symlink(outside, temp / "dirlink.txt");

    ClearFolder(temp.string() + "/", "*.txt");
    // Links go too (planted ones would otherwise stay for the next preview), their targets stay.
    EXPECT_EQ(Entries(temp), (std::set<std::string>{"b.html"}));
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));
    EXPECT_TRUE(fs::is_directory(outside));

    // A folder that is itself a link is not followed.
    const fs::path linkedTemp = Dir / "linkedtemp";
    fs::create_directory_symlink(outside, linkedTemp);
    ClearFolder(linkedTemp.string() + "/", "*.*");
    ClearFolder(linkedTemp.string(), "*.*");
    EXPECT_TRUE(fs::exists(outside / "precious.txt"));

    ClearFolder((Dir / "missing").string() + "/", "*.*"); // nothing there: no error
}

TEST_F(FoldersTest, DocumentsFolderHasATrailingSlash) {
    const char *oldHome = std::getenv("HOME");
    const char *oldConfig = std::getenv("XDG_CONFIG_HOME");
    const std::string savedHome = oldHome ? oldHome : "", savedConfig = oldConfig ? oldConfig : "";
    ::setenv("HOME", Dir.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");

    EXPECT_EQ(DocumentsFolder(), Dir.string() + "/");
    fs::create_directories(Dir / "Documents");
    EXPECT_EQ(DocumentsFolder(), (Dir / "Documents").string() + "/");

    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
    if (oldConfig)
        ::setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

} // namespace
