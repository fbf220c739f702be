/*
 * Checks the choice of drives "A:", "B:" and "C:", which stand for up to three optional
 * directories, and the tests a directory must pass before use. The mapping tests work on plain
 * values, while the others probe scratch directories on the real file system. DriveReady demands
 * that something can be created there, DriveReadable only that the entries can be listed.
 */
#include "config/drives.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scratch_dir.h"

using namespace tr8::config;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

namespace {

// The order of directory_iterator is unspecified, so the result can be compared directly only
// while at most one name is expected.
std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}

}  // namespace

TEST(Drives, MenuEntriesForEachDriveCombination) {
    const std::filesystem::path dir = "/somewhere";
    struct Case {
        bool a, b, c;
        std::vector<std::string> entries;
    };
    // With no directory at all the list still holds "A:", so a caller gets an entry that has no
    // directory behind it.
    const Case cases[] = {
        {true, true, true, {"A:", "B:", "C:"}},
        {true, false, true, {"A:", "C:"}},
        {true, true, false, {"A:", "B:"}},
        // Only the start directory: used without asking.
        {false, false, true, {"C:"}},
        {true, false, false, {"A:"}},
        {false, false, false, {"A:"}},
    };
    for (const Case& c : cases) {
        Drives drives;
        if (c.a) drives.a = dir;
        if (c.b) drives.b = dir;
        if (c.c) drives.c = dir;
        EXPECT_EQ(DriveMenuEntries(drives), c.entries) << c.a << c.b << c.c;
    }
}

TEST(Drives, NumbersAndDirectories) {
    EXPECT_EQ(DriveNumber("A:"), 1);
    EXPECT_EQ(DriveNumber("B:"), 2);
    EXPECT_EQ(DriveNumber("C:"), 3);
    // "0" is not a menu entry but gives the same number as "C:".
    EXPECT_EQ(DriveNumber("0"), 3);

    const Drives drives{"/mnt/a", std::nullopt, "/home/tech"};
    EXPECT_EQ(DriveDirectory(drives, "A:"), std::filesystem::path("/mnt/a"));
    // A drive without a directory gives nullopt, which a caller has to test before using the path.
    EXPECT_EQ(DriveDirectory(drives, "B:"), std::nullopt);
    EXPECT_EQ(DriveDirectory(drives, "C:"), std::filesystem::path("/home/tech"));
}

TEST(Drives, DriveTestLeavesNothingBehindAndFailsWhereNothingCanBeCreated) {
    ScratchDir folder;
    folder.Write("CONFIG.TR8", "1\r\n");
    EXPECT_TRUE(DriveReady(folder.path()));
    EXPECT_EQ(Names(folder.path()), std::vector<std::string>{"CONFIG.TR8"});
    EXPECT_EQ(ReadBytes(folder / "CONFIG.TR8"), "1\r\n");

    EXPECT_FALSE(DriveReady(folder / "missing"));
    EXPECT_FALSE(DriveReady(folder / "CONFIG.TR8"));  // a file, not a directory

    if (::geteuid() != 0) {  // the superuser writes anywhere
        const auto locked = folder / "locked";
        std::filesystem::create_directory(locked);
        // Read and execute without write let the owner list and enter the directory but create
        // nothing in it.
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_FALSE(DriveReady(locked));
    }
}

TEST(Drives, ALoadOnlyNeedsADirectoryItCanList) {
    ScratchDir folder;
    folder.Write("CONFIG.TR8", "1\r\n");
    EXPECT_TRUE(DriveReadable(folder.path()));
    EXPECT_FALSE(DriveReadable(folder / "missing"));
    EXPECT_FALSE(DriveReadable(folder / "CONFIG.TR8"));
    // A folder that can be read but where nothing can be created, whoever runs the test.
    if (std::filesystem::is_directory("/proc/self")) {
        // /proc exists on Linux but not on every POSIX system, hence the test for the directory
        // first.
        EXPECT_TRUE(DriveReadable("/proc/self"));
        EXPECT_FALSE(DriveReady("/proc/self"));
    }
    if (::geteuid() != 0) {
        const auto locked = folder / "locked";
        std::filesystem::create_directory(locked);
        // Execute alone allows entering the directory but not listing it. Adding read below is
        // enough for a load, although DriveReady refuses those same permissions in the test above.
        std::filesystem::permissions(locked, std::filesystem::perms::owner_exec);
        EXPECT_FALSE(DriveReadable(locked));  // entries cannot be listed
        std::filesystem::permissions(
            locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
        EXPECT_TRUE(DriveReadable(locked));
    }
}
