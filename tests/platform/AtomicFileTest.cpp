// Atomic file replacement: the temporary file beside the target, its mode, and what is
// left behind when something fails.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/AtomicFile.h"
#include "support/TestSupport.h"

namespace tempa {
namespace {

namespace fs = std::filesystem;
using test::CTempDir;
using test::ReadFile;

// The names in dir, sorted, one a line.
std::string Listing(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    std::string out;
    for (const std::string& n : names) out += n + "\n";
    return out;
}

mode_t Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(AtomicFile, ReplacesKeepingTheModeAndLeavesNoTemporaryFile) {
    CTempDir dir;
    const std::string path = dir.File("m.obj--state.txt");
    test::WriteFile(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        CAtomicFile file(path);
        ASSERT_TRUE(file.ok());
        EXPECT_EQ(fs::path(file.TempPath()).parent_path(), fs::path(dir.path()));
        EXPECT_EQ(fs::path(file.TempPath()).filename().string().rfind(".m.obj--state.txt.tmp", 0),
                  0u);
        EXPECT_TRUE(file.Write("new "));
        EXPECT_TRUE(file.Write(std::string(100000, 'x')));
        // Nothing reaches the target before the commit.
        EXPECT_EQ(ReadFile(path), "old\n");
        EXPECT_TRUE(file.Commit());
    }
    EXPECT_EQ(ReadFile(path), "new " + std::string(100000, 'x'));
    EXPECT_EQ(Mode(path), 0640u);
    EXPECT_EQ(Listing(dir.path()), "m.obj--state.txt\n");
}

TEST(AtomicFile, NewFileGetsTheDefaultModeAndARelativePathStaysInItsFolder) {
    CTempDir dir;
    const mode_t mask = ::umask(022);
    const fs::path cwd = fs::current_path();
    fs::current_path(dir.path());
    EXPECT_TRUE(ReplaceFileAtomically("new.txt", "text"));
    fs::current_path(cwd);
    ::umask(mask);
    EXPECT_EQ(ReadFile(dir.File("new.txt")), "text");
    EXPECT_EQ(Mode(dir.File("new.txt")), 0644u);
    EXPECT_EQ(Listing(dir.path()), "new.txt\n");
}

TEST(AtomicFile, FailuresLeaveTheTargetAsItWasAndNoTemporaryFile) {
    CTempDir dir;
    const std::string path = dir.File("kept.txt");
    test::WriteFile(path, "kept");
    {  // Abandoned on purpose, and by the destructor.
        CAtomicFile abandoned(path);
        EXPECT_TRUE(abandoned.Write("lost"));
        abandoned.Abandon();
        EXPECT_FALSE(abandoned.Commit());
        CAtomicFile dropped(path);
        EXPECT_TRUE(dropped.Write("lost"));
    }
    EXPECT_EQ(ReadFile(path), "kept");
    // The rename fails: the target is a folder.
    fs::create_directory(dir.File("folder"));
    EXPECT_FALSE(ReplaceFileAtomically(dir.File("folder"), "text"));
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    // No temporary file can be made: the folder does not exist.
    CAtomicFile nowhere(dir.File("missing/x.txt"));
    EXPECT_FALSE(nowhere.ok());
    EXPECT_FALSE(nowhere.Write("text"));
    EXPECT_FALSE(nowhere.Commit());
    EXPECT_EQ(Listing(dir.path()), "folder\nkept.txt\n");
}

}  // namespace
}  // namespace tempa
