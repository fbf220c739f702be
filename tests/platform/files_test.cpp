#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "support/scratch_dir.h"

namespace tr8::platform {
namespace {

using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

TEST(Files, FindFileInMatchesTheNameWithoutRegardToCase) {
    ScratchDir a;
    ScratchDir b;
    const std::vector<std::filesystem::path> dirs{a.path(), b.path()};
    EXPECT_FALSE(FindFileIn("Tr8Aide.HLP", dirs));

    b.Write("tr8aide.hlp", "");
    EXPECT_EQ(FindFileIn("TR8AIDE.HLP", dirs), b / "tr8aide.hlp");

    // A directory of that name is not the file; the first directory that has it wins, and in it
    // an exact match wins over the other spellings.
    std::filesystem::create_directory(a / "TR8AIDE.HLP");
    EXPECT_EQ(FindFileIn("TR8AIDE.HLP", dirs), b / "tr8aide.hlp");
    a.Write("Tr8aide.hlp", "");
    a.Write("tr8aide.HLP", "");
    EXPECT_EQ(FindFileIn("TR8AIDE.HLP", dirs), a / "Tr8aide.hlp");
    a.Write("tr8aide.hlp", "");
    EXPECT_EQ(FindFileIn("tr8aide.hlp", dirs), a / "tr8aide.hlp");

    // A directory that does not exist is passed over.
    EXPECT_EQ(FindFileIn("tr8aide.hlp", {a / "none", b.path()}), b / "tr8aide.hlp");
}

TEST(Files, FindFileInPassesOverAPipeOfThatName) {
    // Reading a pipe would wait for a writer that never comes.
    ScratchDir a;
    ScratchDir b;
    ASSERT_EQ(::mkfifo((a / "PROGDEF.TR8").c_str(), 0600), 0);
    b.Write("progdef.tr8", "");
    EXPECT_EQ(FindFileIn("PROGDEF.TR8", {a.path(), b.path()}), b / "progdef.tr8");
}

TEST(Files, PathExistsForAnythingAtThePath) {
    ScratchDir dir;
    EXPECT_FALSE(PathExists(dir / "x"));
    std::filesystem::create_symlink("nowhere", dir / "dangling");
    EXPECT_TRUE(PathExists(dir / "dangling"));
    EXPECT_TRUE(PathExists(dir.path()));
    const auto file = dir.Write("f", "");
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    EXPECT_TRUE(PathExists(file));
}

TEST(Files, WriteFileAtomicallyCreatesWithTheUmaskAndReplacesWhole) {
    ScratchDir dir;
    const mode_t mask = ::umask(022);
    const auto path = dir / "new.txt";
    EXPECT_FALSE(WriteFileAtomically(path, "abc"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadBytes(path), "abc");

    EXPECT_FALSE(WriteFileAtomically(path, ""));
    EXPECT_EQ(ReadBytes(path), "");

    const auto read = ReadWholeFile(path);
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(*read.bytes, "");
    const auto missing = ReadWholeFile(dir / "none");
    EXPECT_FALSE(missing.bytes);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

TEST(Files, ReadFileAtMostTakesAFileUpToItsLimitAndNoLongerOne) {
    ScratchDir dir;
    const std::string limitBytes(1000, 'x');
    const auto exact = ReadFileAtMost(dir.Write("exact", limitBytes), 1000);
    ASSERT_TRUE(exact.bytes);
    EXPECT_EQ(*exact.bytes, limitBytes);
    EXPECT_FALSE(exact.tooLarge);

    const auto over = ReadFileAtMost(dir.Write("over", limitBytes + "y"), 1000);
    EXPECT_FALSE(over.bytes);
    EXPECT_TRUE(over.tooLarge);
    EXPECT_FALSE(over.error);

    // An endless device ends at the limit instead of filling the memory.
    const auto endless = ReadFileAtMost("/dev/zero", kTextInputLimit);
    EXPECT_FALSE(endless.bytes);
    EXPECT_TRUE(endless.tooLarge);

    const auto missing = ReadFileAtMost(dir / "none", 1000);
    EXPECT_FALSE(missing.bytes);
    EXPECT_FALSE(missing.tooLarge);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

TEST(Files, WriteFileAtomicallyRefusesAReadOnlyFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "every file is writable for root";
    ScratchDir dir;
    const auto path = dir.Write("ro.txt", "keep");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    EXPECT_EQ(WriteFileAtomically(path, "new"), std::errc::permission_denied);
    EXPECT_EQ(ReadBytes(path), "keep");
}

TEST(Files, DataDirectoriesIncludeTheCopyNextToTheExecutable) {
    const auto exeDir = ExecutableDirectory();
    ASSERT_TRUE(exeDir);
    const auto dirs = DataDirectories();
    ASSERT_FALSE(dirs.empty());
    EXPECT_EQ(dirs.front(), *exeDir / "data");
    EXPECT_EQ(DataSearchPath().front(), StartDirectory());
}

}  // namespace
}  // namespace tr8::platform
