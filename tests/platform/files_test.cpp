#include "platform/files.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "platform/printer_device.h"
#include "platform/system_text.h"
#include "support/scratch_dir.h"
#include "support/small_disk.h"

namespace tr8::platform {
namespace {

using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;
namespace fs = std::filesystem;

TEST(Files, FindFileInMatchesTheNameWithoutRegardToCase) {
    ScratchDir a;
    ScratchDir b;
    const std::vector<std::filesystem::path> dirs{a.path(), b.path()};
    // Both folders are still empty, so the result is an empty optional, not an error.
    EXPECT_FALSE(FindFileIn("Tr8Aide.HLP", dirs));

    b.Write("tr8aide.hlp", "");
    EXPECT_EQ(FindFileIn("TR8AIDE.HLP", dirs), b / "tr8aide.hlp");

    // A directory of that name is not the file; the first directory that has it wins, and in it
    // an exact match wins over the other spellings.
    std::filesystem::create_directory(a / "TR8AIDE.HLP");
    // Folder a comes first and holds the exact name, but as a directory, so the search goes on to
    // b.
    EXPECT_EQ(FindFileIn("TR8AIDE.HLP", dirs), b / "tr8aide.hlp");
    a.Write("Tr8aide.hlp", "");
    a.Write("tr8aide.HLP", "");
    // Neither spelling in a is exact. The expected one is first in byte order, since T (0x54)
    // comes before t (0x74); without a fixed rule the result would depend on the order in which
    // the system lists the folder.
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
    // The pipe has the exact name and lies in the first folder, so only its type can make the
    // search pass it over.
    ASSERT_EQ(::mkfifo((a / "PROGDEF.TR8").c_str(), 0600), 0);
    b.Write("progdef.tr8", "");
    EXPECT_EQ(FindFileIn("PROGDEF.TR8", {a.path(), b.path()}), b / "progdef.tr8");
}

TEST(Files, FindNameInTakesAnythingOfThatNameInAnyCase) {
    ScratchDir dir;
    EXPECT_FALSE(FindNameIn(dir.path(), "CLIENT.TR8"));
    // A folder that does not exist counts as one without the name.
    EXPECT_FALSE(FindNameIn(dir / "none", "CLIENT.TR8"));
    // The link leads nowhere, yet its name is taken. A lookup that followed links would miss it,
    // unlike FindFileIn, which wants a file that can be read.
    std::filesystem::create_symlink("nowhere", dir / "client.tr8");
    EXPECT_EQ(FindNameIn(dir.path(), "CLIENT.TR8"), dir / "client.tr8");
    std::filesystem::create_directory(dir / "Client.tr8");
    EXPECT_EQ(FindNameIn(dir.path(), "CLIENT.TR8"), dir / "Client.tr8");  // byte order
    dir.Write("CLIENT.TR8", "");
    EXPECT_EQ(FindNameIn(dir.path(), "CLIENT.TR8"), dir / "CLIENT.TR8");  // exact first
}

TEST(Files, MissingFileMessageNamesEveryDirectorySearchedInOrder) {
    // The empty entry is left out of the message, so no stray comma appears between the two
    // folders.
    EXPECT_EQ(MissingFileMessage("fichier PROGDEF.TR8", {"/home/tech", "", "/usr/share/tr8"}),
              "fichier PROGDEF.TR8 introuvable ; cherché dans : /home/tech, /usr/share/tr8");
    EXPECT_EQ(MissingFileMessage("fichier PROGDEF.TR8", {}),
              "fichier PROGDEF.TR8 introuvable ; cherché dans : (aucun répertoire)");
}

TEST(Files, PathExistsForAnythingAtThePath) {
    ScratchDir dir;
    EXPECT_FALSE(PathExists(dir / "x"));
    std::filesystem::create_symlink("nowhere", dir / "dangling");
    // The link itself is what counts, so a missing target does not matter.
    EXPECT_TRUE(PathExists(dir / "dangling"));
    EXPECT_TRUE(PathExists(dir.path()));
    const auto file = dir.Write("f", "");
    // Seeing that a file exists takes rights on its folder, not on the file, so mode 0 must not
    // hide it.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    EXPECT_TRUE(PathExists(file));
}

TEST(Files, WriteFileAtomicallyCreatesWithTheUmaskAndReplacesWhole) {
    ScratchDir dir;
    // The umask belongs to the whole process, so the old value is kept and put back right after
    // the save. With 022 a new file gets 0666 less the write bits of group and others, which is
    // 0644.
    const mode_t mask = ::umask(022);
    const auto path = dir / "new.txt";
    EXPECT_FALSE(WriteFileAtomically(path, "abc"));
    ::umask(mask);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(ReadBytes(path), "abc");

    // Empty content is a valid save and must leave a file of length zero, with nothing of "abc"
    // remaining.
    EXPECT_FALSE(WriteFileAtomically(path, ""));
    EXPECT_EQ(ReadBytes(path), "");

    const auto read = ReadWholeFile(path);
    // An empty file gives a value that holds an empty string; a failed read gives no value at all.
    // Callers have to test the optional, not the length.
    ASSERT_TRUE(read.bytes);
    EXPECT_EQ(*read.bytes, "");
    const auto missing = ReadWholeFile(dir / "none");
    EXPECT_FALSE(missing.bytes);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

TEST(Files, ReadFileAtMostTakesAFileUpToItsLimitAndNoLongerOne) {
    ScratchDir dir;
    const std::string limitBytes(1000, 'x');
    // The limit is inclusive: 1000 bytes pass, and the 1001 bytes of the next file do not.
    const auto exact = ReadFileAtMost(dir.Write("exact", limitBytes), 1000);
    ASSERT_TRUE(exact.bytes);
    EXPECT_EQ(*exact.bytes, limitBytes);
    EXPECT_FALSE(exact.tooLarge);

    const auto over = ReadFileAtMost(dir.Write("over", limitBytes + "y"), 1000);
    EXPECT_FALSE(over.bytes);
    EXPECT_TRUE(over.tooLarge);
    // Being too large is reported by its own flag and leaves the error clear, so a caller that
    // looks only at the error would miss it.
    EXPECT_FALSE(over.error);

    // An endless device ends at the limit instead of filling the memory.
    const auto endless = ReadFileAtMost("/dev/zero", kTextInputLimit);
    // The device reports no useful size beforehand, so the limit has to be applied to the bytes as
    // they are read.
    EXPECT_FALSE(endless.bytes);
    EXPECT_TRUE(endless.tooLarge);

    const auto missing = ReadFileAtMost(dir / "none", 1000);
    EXPECT_FALSE(missing.bytes);
    EXPECT_FALSE(missing.tooLarge);
    EXPECT_EQ(missing.error, std::errc::no_such_file_or_directory);
}

// Serves as both user and group number. The kernel takes plain numbers, so no such account needs
// to exist.
constexpr uid_t kOtherUser = 65534;

// The result of `work` run in a child process as user `uid` of group `gid`, member of `groups`
// too; -1 when the child could not become that user.
int RunAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const std::function<int()>& work) {
    int result[2];
    if (::pipe(result) != 0) return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        int value = -1;
        if (::setgroups(groups.size(), groups.data()) == 0 && ::setgid(gid) == 0 &&
            ::setuid(uid) == 0)
            value = work();
        [[maybe_unused]] const auto written = ::write(result[1], &value, sizeof value);
        ::_exit(0);
    }
    ::close(result[1]);
    int value = -1;
    const bool read = ::read(result[0], &value, sizeof value) == sizeof value;
    ::close(result[0]);
    ::waitpid(child, nullptr, 0);
    return read ? value : -1;
}

// WriteFileAtomically as user `uid` (see RunAs), after `before` has set up the child; its result
// (a system error, or one of the writer's refusals).
std::error_code WriteAs(uid_t uid, gid_t gid, std::vector<gid_t> groups, const fs::path& path,
                        std::string_view bytes, const std::function<void()>& before = {}) {
    // A refusal is told apart from a system error by its sign.
    const int value = RunAs(uid, gid, std::move(groups), [&] {
        if (before) before();
        const std::error_code error = WriteFileAtomically(path, bytes);
        return error.category() == WriteRefusalCategory() ? -1000 - error.value() : error.value();
    });
    if (value == -1) return std::make_error_code(std::errc::operation_not_permitted);
    if (value <= -1000) return make_error_code(static_cast<WriteRefusal>(-1000 - value));
    return std::error_code(value, std::generic_category());
}

std::error_code WriteAsOtherUser(const fs::path& path, std::string_view bytes) {
    return WriteAs(kOtherUser, kOtherUser, {kOtherUser}, path, bytes);
}

// A folder as /tmp is: sticky, writable by all, and (when the test may give it away) owned by
// another user.
fs::path SharedFolder(const ScratchDir& dir) {
    const fs::path shared = dir / "tmp";
    fs::create_directory(shared);
    // Set with chmod because the umask would take bits away from a mode given at creation. The
    // leading 1 is the sticky bit.
    EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
    // Only root may give a folder away; for anyone else it stays with the user running the test.
    if (::geteuid() == 0) {
        EXPECT_EQ(::chown(shared.c_str(), kOtherUser, kOtherUser), 0);
    }
    return shared;
}

// What a save does to each kind of thing found at its path: only a regular file (reached
// directly or through a link the kernel would follow) is replaced; everything else stays as it
// was and the refusal says why.
TEST(Files, WriteFileAtomicallyOverEveryKindOfTarget) {
    struct Case {
        // Also steers the loop below: the word "device" or "shared" in it makes the case
        // root-only.
        const char* kind;
        // Makes the target in `dir` and returns the path the save is given.
        std::function<fs::path(const ScratchDir& dir)> make;
        // Compared as an error code, so the category must match as well as the number. The default
        // {} stands for success.
        std::error_code expected;
        // Checks what is there after the save.
        std::function<void(const ScratchDir& dir, const fs::path& path)> check;
        bool byOtherUser = false;  // when run as root, the save is made as kOtherUser
    };
    // Looks at the entry itself without following it, so a link that was replaced by a plain file
    // is noticed.
    auto kindOf = [](const fs::path& path) { return fs::symlink_status(path).type(); };
    const std::vector<Case> cases{
        {"regular file",
         [](const ScratchDir& dir) { return dir.Write("A.TR8", "old"); },
         {},
         [](const ScratchDir&, const fs::path& path) { EXPECT_EQ(ReadBytes(path), "new"); }},
        {"link to a regular file",
         [](const ScratchDir& dir) {
             // The link has to survive and its target take the new bytes. Renaming the new file
             // over the link would leave REAL.TR8 with the old ones.
             dir.Write("REAL.TR8", "old");
             fs::create_symlink("REAL.TR8", dir / "LINK.TR8");
             return dir / "LINK.TR8";
         },
         {},
         [&](const ScratchDir& dir, const fs::path& path) {
             EXPECT_EQ(kindOf(path), fs::file_type::symlink);
             EXPECT_EQ(ReadBytes(dir / "REAL.TR8"), "new");
         }},
        {"dangling link: the file it names is made",
         [](const ScratchDir& dir) {
             // The target is relative, so it is to be made in the link's folder and not in the
             // current directory of the test.
             fs::create_symlink("MADE.TR8", dir / "LINK.TR8");
             return dir / "LINK.TR8";
         },
         {},
         [&](const ScratchDir& dir, const fs::path& path) {
             EXPECT_EQ(kindOf(path), fs::file_type::symlink);
             EXPECT_EQ(ReadBytes(dir / "MADE.TR8"), "new");
         }},
        {"links in a loop",
         [](const ScratchDir& dir) {
             // A leads to B and B back to A, so following them never reaches a file and must end
             // with an error.
             fs::create_symlink("B.TR8", dir / "A.TR8");
             fs::create_symlink("A.TR8", dir / "B.TR8");
             return dir / "A.TR8";
         },
         std::make_error_code(std::errc::too_many_symbolic_link_levels),
         [&](const ScratchDir& dir, const fs::path& path) {
             EXPECT_EQ(kindOf(path), fs::file_type::symlink);
             EXPECT_EQ(kindOf(dir / "B.TR8"), fs::file_type::symlink);
         }},
        {"device",
         [](const ScratchDir& dir) {
             const fs::path path = dir / "NULLDEV.TR8";
             // Even root may be refused this in a container. The empty path then tells the loop to
             // skip the case.
             if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) return fs::path();
             return path;
         },
         WriteRefusal::NotRegularFile,
         [&](const ScratchDir&, const fs::path& path) {
             EXPECT_EQ(kindOf(path), fs::file_type::character);
         }},
        {"named pipe",
         [](const ScratchDir& dir) {
             const fs::path path = dir / "FIFO.TR8";
             // Opening a pipe for writing normally waits for a reader, and there is none here, so
             // a save that simply opened its target would hang.
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         WriteRefusal::NotRegularFile,
         [&](const ScratchDir&, const fs::path& path) {
             EXPECT_EQ(kindOf(path), fs::file_type::fifo);
         }},
        {"link to a named pipe",
         [](const ScratchDir& dir) {
             // The refusal must rest on what the link leads to, as the link itself would be
             // acceptable.
             EXPECT_EQ(::mkfifo((dir / "FIFO").c_str(), 0600), 0);
             fs::create_symlink("FIFO", dir / "LINK.TR8");
             return dir / "LINK.TR8";
         },
         WriteRefusal::NotRegularFile,
         [&](const ScratchDir& dir, const fs::path&) {
             EXPECT_EQ(kindOf(dir / "FIFO"), fs::file_type::fifo);
         }},
        {"directory",
         [](const ScratchDir& dir) {
             // The inner folder shows afterwards that the directory kept its contents.
             fs::create_directories(dir / "SUB.TR8" / "inside");
             return dir / "SUB.TR8";
         },
         std::make_error_code(std::errc::is_a_directory),
         [](const ScratchDir&, const fs::path& path) {
             EXPECT_TRUE(fs::is_directory(path / "inside"));
         }},
        // Saved by its owner, who made it read-only (root would write it in place, and may
        // replace it).
        {"read-only file",
         [](const ScratchDir& dir) {
             const fs::path path = dir.Write("RO.TR8", "old");
             // Renaming a new file over this one needs write permission on the folder only, so the
             // file's own mode has to be checked for the save to be refused.
             EXPECT_EQ(::chmod(path.c_str(), 0444), 0);
             if (::geteuid() == 0) {
                 // Lets the other user pass through the scratch folder to reach the file, though
                 // not write in it.
                 EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
                 EXPECT_EQ(::chown(path.c_str(), kOtherUser, kOtherUser), 0);
             }
             return path;
         },
         std::make_error_code(std::errc::permission_denied),
         [](const ScratchDir&, const fs::path& path) { EXPECT_EQ(ReadBytes(path), "old"); }, true},
        // In a sticky folder that all may write (as /tmp), owned by another user: a link of a
        // third user is not followed, one of the folder's owner or of this user is.
        {"link of another user in a shared folder",
         [](const ScratchDir& dir) {
             const fs::path shared = SharedFolder(dir);
             dir.Write("VICTIM", "old");
             fs::create_symlink("../VICTIM", shared / "PLANTED.TR8");
             // lchown changes the link; chown would follow it and give VICTIM away instead. The
             // new owner is neither the folder's owner nor the user making the save, which is the
             // combination to be refused.
             EXPECT_EQ(::lchown((shared / "PLANTED.TR8").c_str(), 65533, 65533), 0);
             return shared / "PLANTED.TR8";
         },
         WriteRefusal::UnprotectedLink,
         [&](const ScratchDir& dir, const fs::path& path) {
             EXPECT_EQ(ReadBytes(dir / "VICTIM"), "old");
             EXPECT_EQ(kindOf(path), fs::file_type::symlink);
         }},
        {"link of the shared folder's owner",
         [](const ScratchDir& dir) {
             const fs::path shared = SharedFolder(dir);
             dir.Write("MINE", "old");
             fs::create_symlink("../MINE", shared / "LINK.TR8");
             // The link now belongs to the same user as the folder that SharedFolder made, so it
             // is followed although the user saving is a different one.
             EXPECT_EQ(::lchown((shared / "LINK.TR8").c_str(), kOtherUser, kOtherUser), 0);
             return shared / "LINK.TR8";
         },
         {},
         [&](const ScratchDir& dir, const fs::path&) {
             EXPECT_EQ(ReadBytes(dir / "MINE"), "new");
         }},
        {"link of this user in a shared folder",
         [](const ScratchDir& dir) {
             const fs::path shared = SharedFolder(dir);
             dir.Write("MINE", "old");
             // Left with its maker, who is also the one saving, while the folder belongs to
             // another user.
             fs::create_symlink("../MINE", shared / "LINK.TR8");
             return shared / "LINK.TR8";
         },
         {},
         [&](const ScratchDir& dir, const fs::path&) {
             EXPECT_EQ(ReadBytes(dir / "MINE"), "new");
         }},
    };
    const bool root = ::geteuid() == 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Made a string so that == compares the text; on two char pointers it would compare
        // addresses.
        const std::string kind = c.kind;
        // Only root may make device nodes and give files away.
        if (!root && (kind == "device" || kind.find("shared") != std::string::npos)) continue;
        // Each case gets its own folder, so names such as LINK.TR8 can be used again and leftovers
        // belong to one case.
        ScratchDir dir;
        const fs::path path = c.make(dir);
        if (path.empty()) continue;  // no device nodes in this container
        // The change of user needs root. An ordinary user already owns the read-only file and
        // saves directly.
        EXPECT_EQ(c.byOtherUser && root ? WriteAsOtherUser(path, "new")
                                        : WriteFileAtomically(path, "new"),
                  c.expected);
        c.check(dir, path);
        // Refused saves are held to this too: a failure must not leave its temporary file in the
        // folder or in the shared folder below it.
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            EXPECT_FALSE(IsTemporaryFileName(entry.path().filename().string()))
                << "left behind: " << entry.path();
        }
    }
}

struct Attributes {
    uid_t owner;
    gid_t group;
    mode_t mode;
    friend bool operator==(const Attributes&, const Attributes&) = default;
};

Attributes AttributesOf(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return {info.st_uid, info.st_gid, info.st_mode & 07777};
}

void PrintTo(const Attributes& a, std::ostream* out) {
    *out << a.owner << ':' << a.group << " 0" << std::oct << a.mode << std::dec;
}

constexpr gid_t kRadioGroup = 4321;
constexpr uid_t kAlice = 4001;
constexpr uid_t kBob = 4002;

// A folder in `dir` (which others may then pass through) of that owner, group and permissions.
fs::path MakeFolder(const ScratchDir& dir, const char* name, uid_t owner, gid_t group,
                    mode_t mode) {
    EXPECT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    const fs::path folder = dir / name;
    fs::create_directory(folder);
    EXPECT_EQ(::chown(folder.c_str(), owner, group), 0);
    EXPECT_EQ(::chmod(folder.c_str(), mode), 0);
    return folder;
}

// A save keeps the file's owner, group and permissions. Root gives a new file back to the old
// one's owner; a member of the group saving a colleague's file in a shared folder cannot, and
// writes the file itself, which stays the colleague's.
TEST(Files, ASaveKeepsTheOwnerGroupAndPermissionsOfTheFileItReplaces) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files away";
    struct Save {
        uid_t by;  // 0: root
        Attributes after;
    };
    struct Case {
        const char* name;
        Attributes before;
        std::vector<Save> saves;
    };
    const std::vector<Case> cases = {
        {"0640 root:radio saved by root", {0, kRadioGroup, 0640}, {{0, {0, kRadioGroup, 0640}}}},
        {"a user's file saved by root",
         {kAlice, kRadioGroup, 0600},
         {{0, {kAlice, kRadioGroup, 0600}}}},
        {"a colleague's file in the group's folder, then its owner's save",
         {kAlice, kRadioGroup, 0664},
         {{kBob, {kAlice, kRadioGroup, 0664}},
          {kAlice, {kAlice, kRadioGroup, 0664}},
          {kBob, {kAlice, kRadioGroup, 0664}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        // The group's folder, as a shared folder is set up: writable by the group, new files
        // the group's.
        const fs::path shared = MakeFolder(dir, "radio", 0, kRadioGroup, 02775);
        const fs::path file = shared / "FLOTTE.TR8";
        dir.Write("radio/FLOTTE.TR8", "old");
        ASSERT_EQ(::chown(file.c_str(), c.before.owner, c.before.group), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.before.mode), 0);
        int n = 0;
        for (const Save& save : c.saves) {
            const std::string bytes = "save " + std::to_string(++n);
            const std::error_code error =
                save.by == 0 ? WriteFileAtomically(file, bytes)
                             : WriteAs(save.by, save.by, {save.by, kRadioGroup}, file, bytes);
            EXPECT_FALSE(error) << "save " << n << ": " << error.message();
            EXPECT_EQ(ReadBytes(file), bytes);
            EXPECT_EQ(AttributesOf(file), save.after) << "save " << n;
        }
    }
}

// An access list in the form the system stores it: version 2, then (tag, permissions, id).
std::string AccessList(
    std::initializer_list<std::tuple<std::uint16_t, std::uint16_t, std::uint32_t>> entries) {
    std::string bytes;
    auto put = [&](const void* data, std::size_t size) {
        bytes.append(static_cast<const char*>(data), size);
    };
    const std::uint32_t version = 2;
    put(&version, sizeof version);
    for (const auto& [tag, perm, id] : entries) {
        put(&tag, sizeof tag);
        put(&perm, sizeof perm);
        put(&id, sizeof id);
    }
    return bytes;
}

TEST(Files, ASaveKeepsTheAccessListOfTheFileItReplaces) {
    ScratchDir dir;
    const fs::path file = dir.Write("FLOTTE.TR8", "old");
    constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // The owner reads and writes, user 4005 too, the group reads, others nothing.
    const std::string acl = AccessList(
        {{0x01, 6, kNone}, {0x02, 6, 4005}, {0x04, 4, kNone}, {0x10, 6, kNone}, {0x20, 0, kNone}});
    if (::setxattr(file.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
        GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
    const mode_t mode = AttributesOf(file).mode;
    ASSERT_FALSE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(ReadBytes(file), "new");
    std::string kept(256, '\0');
    const ssize_t size =
        ::getxattr(file.c_str(), "system.posix_acl_access", kept.data(), kept.size());
    ASSERT_GE(size, 0) << std::strerror(errno);
    kept.resize(static_cast<std::size_t>(size));
    EXPECT_EQ(kept, acl);
    EXPECT_EQ(AttributesOf(file).mode, mode);
}

constexpr uid_t kCarol = 4003;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
// Tags of the entries of an access list.
constexpr std::uint16_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20;
constexpr const char* kAccessList = "system.posix_acl_access";
constexpr const char* kDefaultList = "system.posix_acl_default";

// The file's access list as stored; empty when it has none.
std::string AccessListOf(const fs::path& path) {
    std::string acl(256, '\0');
    const ssize_t size = ::getxattr(path.c_str(), kAccessList, acl.data(), acl.size());
    if (size < 0) {
        EXPECT_EQ(errno, ENODATA) << path;
        return {};
    }
    acl.resize(static_cast<std::size_t>(size));
    return acl;
}

bool SetList(const fs::path& path, const char* name, const std::string& acl) {
    return ::setxattr(path.c_str(), name, acl.data(), acl.size(), 0) == 0;
}

// The writer's own files (temporary files, copies) in a folder.
std::vector<std::string> OwnFilesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(".tr8-")) names.push_back(name);
    }
    return names;
}

// Whether user `uid` may open the file so.
bool MayOpen(uid_t uid, const fs::path& path, int flags) {
    return RunAs(uid, uid, {uid}, [&] {
               const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
               if (fd >= 0) ::close(fd);
               return fd >= 0 ? 1 : 0;
           }) == 1;
}

// Who may read and write a file is the same after any save: owner, group, permissions and
// exactly the access list, whether the file is replaced (by its owner, or root) or written in
// place (by Bob, whose right to write comes from the file's access list). A default access list
// given to the folder after the file was made never reaches the file.
TEST(Files, ASaveKeepsWhoMayReadAndWriteTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as several users";
    // Alice's folder, where Bob may make files too (his temporary file, his copy).
    const std::string folderList = AccessList({{kUserObj, 7, kNoId},
                                               {kUser, 7, kBob},
                                               {kGroupObj, 5, kNoId},
                                               {kMask, 7, kNoId},
                                               {kOther, 5, kNoId}});
    // A default list that lets Carol read every new file.
    const std::string carolReads = AccessList({{kUserObj, 7, kNoId},
                                               {kUser, 4, kCarol},
                                               {kGroupObj, 5, kNoId},
                                               {kMask, 5, kNoId},
                                               {kOther, 0, kNoId}});
    // Alice reads and writes, Bob too, Alice's group reads, nobody else.
    const std::string bobWrites = AccessList({{kUserObj, 6, kNoId},
                                              {kUser, 6, kBob},
                                              {kGroupObj, 4, kNoId},
                                              {kMask, 6, kNoId},
                                              {kOther, 0, kNoId}});
    struct Case {
        const char* name;
        mode_t mode;
        std::string fileList;       // empty: none
        bool defaultListAfter;      // the folder gets carolReads as its default once the file is
        std::vector<uid_t> savers;  // 0: root
    };
    const std::vector<Case> cases = {
        {"Bob's right from the file's access list",
         0660,
         bobWrites,
         false,
         {kBob, kAlice, kBob, 0}},
        {"a 0640 file, then a default access list on its folder", 0640, "", true, {kAlice, 0}},
        {"an access list, then a default one on its folder",
         0660,
         bobWrites,
         true,
         {kAlice, kBob, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        const fs::path folder = MakeFolder(dir, "alice", kAlice, kAlice, 0755);
        if (!SetList(folder, kAccessList, folderList))
            GTEST_SKIP() << "no access lists here: " << std::strerror(errno);
        const fs::path file = dir.Write("alice/FLOTTE.TR8", "old");
        ASSERT_EQ(::chown(file.c_str(), kAlice, kAlice), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        if (!c.fileList.empty()) {
            ASSERT_TRUE(SetList(file, kAccessList, c.fileList));
        }
        if (c.defaultListAfter) {
            ASSERT_TRUE(SetList(folder, kDefaultList, carolReads));
        }
        const Attributes before = AttributesOf(file);
        const std::string listBefore = AccessListOf(file);
        int n = 0;
        for (const uid_t saver : c.savers) {
            const std::string bytes = "save " + std::to_string(++n);
            const std::error_code error = saver == 0 ? WriteFileAtomically(file, bytes)
                                                     : WriteAs(saver, saver, {saver}, file, bytes);
            ASSERT_FALSE(error) << "save " << n << " by " << saver << ": " << error.message();
            EXPECT_EQ(ReadBytes(file), bytes);
            EXPECT_EQ(AttributesOf(file), before) << "save " << n;
            EXPECT_EQ(AccessListOf(file), listBefore) << "save " << n;
            EXPECT_FALSE(MayOpen(kCarol, file, O_RDONLY)) << "save " << n;
            EXPECT_EQ(MayOpen(kBob, file, O_WRONLY), !c.fileList.empty()) << "save " << n;
            EXPECT_TRUE(OwnFilesIn(folder).empty());
        }
    }
}

// A file written in place is copied beside it first. A write that fails (Bob may write no file
// larger than 100 bytes: the copy fits, the new content does not) puts the old content back; a
// save killed while the file is written leaves the copy, which no later save removes.
TEST(Files, AFileWrittenInPlaceGetsItsOldContentBackWhenTheWriteFails) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as several users";
    ScratchDir dir;
    const fs::path shared = MakeFolder(dir, "radio", 0, kRadioGroup, 02775);
    const fs::path file = dir.Write("radio/FLOTTE.TR8", "old content");
    ASSERT_EQ(::chown(file.c_str(), kAlice, kRadioGroup), 0);
    ASSERT_EQ(::chmod(file.c_str(), 0664), 0);
    const Attributes alices{kAlice, kRadioGroup, 0664};

    const std::error_code tooLarge =
        WriteAs(kBob, kBob, {kBob, kRadioGroup}, file, std::string(5000, 'n'), [] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{100, 100};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        });
    EXPECT_EQ(tooLarge, std::errc::file_too_large);
    EXPECT_EQ(ReadBytes(file), "old content");
    EXPECT_EQ(AttributesOf(file), alices);
    EXPECT_TRUE(OwnFilesIn(shared).empty());

    EXPECT_EQ(RunAs(kBob, kBob, {kBob, kRadioGroup},
                    [&] {
                        SetSaveStepHook([](SaveStep step) {
                            if (step == SaveStep::OldCopied) ::raise(SIGKILL);
                        });
                        return WriteFileAtomically(file, "new").value();
                    }),
              -1);
    EXPECT_EQ(ReadBytes(file), "old content");
    const std::vector<std::string> left = OwnFilesIn(shared);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_TRUE(left[0].ends_with(".old")) << left[0];
    EXPECT_EQ(ReadBytes(shared / left[0]), "old content");
    EXPECT_FALSE(WriteAs(kBob, kBob, {kBob, kRadioGroup}, file, "next"));
    EXPECT_EQ(ReadBytes(file), "next");
    EXPECT_EQ(AttributesOf(file), alices);
    EXPECT_EQ(OwnFilesIn(shared), left);
}

// The writer's own files have short names: a file of any name the file system takes is saved,
// replaced, written as a new file and read into.
TEST(Files, AFileOfTheLongestNameIsSavedLikeAnyOther) {
    for (const std::size_t length : {250u, 255u}) {
        SCOPED_TRACE(length);
        ScratchDir dir;
        auto named = [&](char c) { return dir / (std::string(length - 4, c) + ".TR8"); };
        EXPECT_FALSE(WriteFileAtomically(named('s'), "first"));
        EXPECT_FALSE(WriteFileAtomically(named('s'), "second"));
        EXPECT_EQ(ReadBytes(named('s')), "second");
        EXPECT_FALSE(WriteFileAtomically(named('b'), "backup", WriteMode::NewOnly));
        EXPECT_EQ(ReadBytes(named('b')), "backup");
        AtomicWrite read;
        ASSERT_FALSE(read.Begin(named('r')));
        EXPECT_FALSE(read.Commit("read"));
        EXPECT_EQ(ReadBytes(named('r')), "read");
        EXPECT_TRUE(OwnFilesIn(dir.path()).empty());
    }
}

// The folder checked is the folder written: a folder on the way swapped for a link once the
// walk has passed (in a shared folder, a link of another user, which the walk refuses) does not
// take the file elsewhere, in a write begun and committed later as during a single save.
TEST(Files, AFolderSwappedForALinkAfterTheCheckTakesNothingElsewhere) {
    static std::function<void()> swapFolder;
    for (const bool single : {false, true}) {
        for (const bool existing : {false, true}) {
            SCOPED_TRACE(std::string(single ? "one save" : "begun, then committed") +
                         (existing ? ", over a file" : ", a new file"));
            ScratchDir dir;
            const fs::path shared = ::geteuid() == 0 ? SharedFolder(dir) : dir.path();
            const fs::path work = shared / "work";
            fs::create_directory(work);
            if (existing) dir.Write(fs::relative(work / "OUT.TR8", dir.path()).string(), "old");
            fs::create_directory(dir / "victim");
            const fs::path victims = dir.Write("victim/OUT.TR8", "victim's");
            swapFolder = [&] {
                fs::rename(work, shared / "checked");
                fs::create_symlink(dir / "victim", work);
                if (::geteuid() == 0) {
                    EXPECT_EQ(::lchown(work.c_str(), 65533, 65533), 0);
                }
            };
            if (single) {
                SetSaveStepHook([](SaveStep step) {
                    if (step == SaveStep::TemporaryWritten) swapFolder();
                });
                EXPECT_FALSE(WriteFileAtomically(work / "OUT.TR8", "new"));
                SetSaveStepHook(nullptr);
            } else {
                AtomicWrite write;
                ASSERT_FALSE(write.Begin(work / "OUT.TR8"));
                swapFolder();
                EXPECT_FALSE(write.Commit("new"));
            }
            EXPECT_EQ(ReadBytes(shared / "checked" / "OUT.TR8"), "new");
            EXPECT_EQ(ReadBytes(victims), "victim's");
            EXPECT_EQ(
                std::distance(fs::directory_iterator(dir / "victim"), fs::directory_iterator()), 1);
            EXPECT_TRUE(OwnFilesIn(shared / "checked").empty());
        }
    }
}

// A new file would keep one of the names; the other would go on naming the old content. The
// save is refused, and both names keep the old content.
TEST(Files, AFileWithSeveralHardLinksIsRefusedAndKeepsThem) {
    ScratchDir dir;
    const fs::path file = dir.Write("FLOTTE.TR8", "old");
    ASSERT_EQ(::link(file.c_str(), (dir / "COPIE.TR8").c_str()), 0);
    EXPECT_EQ(WriteFileAtomically(file, "new"), WriteRefusal::SeveralLinks);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(ReadBytes(dir / "COPIE.TR8"), "old");
    EXPECT_EQ(fs::hard_link_count(file), 2u);
    EXPECT_EQ(SystemErrorText(make_error_code(WriteRefusal::SeveralLinks)),
              "fichier \x85 plusieurs liens physiques, que l'enregistrement s\x82parerait ; "
              "enregistrez sous un autre nom");
}

// A folder on the way to the file that is a link planted by another user in a shared folder is
// refused as the file itself would be, by every way of writing, and named.
TEST(Files, AFolderLinkPlantedInASharedFolderIsRefusedByEveryWriter) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a link away";
    struct Writer {
        const char* name;
        std::function<std::error_code(const fs::path& file)> write;
    };
    const std::vector<Writer> writers = {
        {"save", [](const fs::path& file) { return WriteFileAtomically(file, "new"); }},
        {"new file only",
         [](const fs::path& file) { return WriteFileAtomically(file, "new", WriteMode::NewOnly); }},
        {"write begun",
         [](const fs::path& file) {
             AtomicWrite write;
             return write.Begin(file);
         }},
        {"log",
         [](const fs::path& file) {
             AppendFile log;
             return log.Open(file);
         }},
        {"folders", [](const fs::path& file) { return CreateFolders(file.parent_path() / "sub"); }},
        {"folder tried",
         [](const fs::path& file) {
             return TryFolderForWriting(file.parent_path(), file.filename().string());
         }},
        {"printer file",
         [](const fs::path& file) {
             PrinterDevice printer(file.string());
             const auto failed = printer.Print("report");
             if (!failed) return std::error_code();
             const std::error_code refused = make_error_code(WriteRefusal::UnprotectedLink);
             return failed->detail == WriteErrorText(file, refused)
                        ? refused
                        : std::make_error_code(std::errc::io_error);
         }},
    };
    for (const bool planted : {true, false}) {
        for (const Writer& writer : writers) {
            SCOPED_TRACE(std::string(writer.name) +
                         (planted ? ", planted link" : ", owner's link"));
            ScratchDir dir;
            const fs::path shared = SharedFolder(dir);
            fs::create_directories(dir / "victim" / "deep");
            fs::create_symlink("../victim", shared / "evil");
            const uid_t owner = planted ? 65533 : kOtherUser;  // kOtherUser owns the folder
            ASSERT_EQ(::lchown((shared / "evil").c_str(), owner, owner), 0);
            for (const fs::path& file :
                 {shared / "evil" / "OUT.TR8", shared / "evil" / "deep" / "OUT.TR8"}) {
                const std::error_code error = writer.write(file);
                if (!planted) {
                    EXPECT_FALSE(error) << error.message();
                    continue;
                }
                EXPECT_EQ(error, WriteRefusal::UnprotectedLink) << file;
                EXPECT_EQ(WriteErrorText(file, error),
                          "lien d'un autre utilisateur dans un dossier partag\x82, non suivi : " +
                              (shared / "evil").string());
            }
            if (planted) {
                EXPECT_TRUE(fs::is_empty(dir / "victim" / "deep"));
                EXPECT_EQ(
                    std::distance(fs::directory_iterator(dir / "victim"), fs::directory_iterator()),
                    1);
            }
        }
    }
}

// On a full disk, a row that does not fit whole is taken back: the file keeps whole rows only,
// and the next row is not glued to half a row.
TEST(Files, AnAppendedRowIsWrittenWholeOrNotAtAll) {
    ScratchDir scratch;
    const tr8::testing::SmallDisk disk(scratch / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "no file system of its own can be mounted here";
    const fs::path log = disk.path() / "JOURNAL.csv";
    const std::string row = "2026-12-25 06:31:07,12,123456,programmée,\r\n";
    AppendFile file;
    ASSERT_FALSE(file.Open(log));
    EXPECT_TRUE(file.WasEmpty());
    ASSERT_FALSE(file.Append(row));
    // The log's block has room for some rows, not for all.
    disk.Fill();
    std::size_t rows = 1;
    std::error_code error;
    while (!(error = file.Append(row))) ++rows;
    EXPECT_EQ(error, std::errc::no_space_on_device);
    EXPECT_GT(rows, 2u);
    EXPECT_EQ(file.Append(row), std::errc::no_space_on_device);
    std::string expected;
    for (std::size_t i = 0; i < rows; ++i) expected += row;
    EXPECT_EQ(ReadBytes(log), expected);

    AppendFile again;
    ASSERT_FALSE(again.Open(log));
    EXPECT_FALSE(again.WasEmpty());
}

// A write begun has its temporary file, which goes unless the write is committed; a folder that
// is not there is known at once.
TEST(Files, AWriteBegunIsCheckedAtOnceAndLeavesNothingUnlessCommitted) {
    ScratchDir dir;
    const fs::path file = dir / "LU.TR8";
    auto temporaries = [&] {
        std::size_t count = 0;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            count += IsTemporaryFileName(entry.path().filename().string());
        return count;
    };
    {
        AtomicWrite write;
        ASSERT_FALSE(write.Begin(file));
        EXPECT_EQ(temporaries(), 1u);
        EXPECT_FALSE(fs::exists(file));
    }
    EXPECT_EQ(temporaries(), 0u);
    {
        AtomicWrite write;
        ASSERT_FALSE(write.Begin(file));
        dir.Write("LU.TR8", "made meanwhile");
        ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
        ASSERT_FALSE(write.Commit("read"));
    }
    EXPECT_EQ(ReadBytes(file), "read");
    EXPECT_EQ(AttributesOf(file).mode, 0600u);
    EXPECT_EQ(temporaries(), 0u);
    AtomicWrite missing;
    EXPECT_EQ(missing.Begin(dir / "none" / "LU.TR8"), std::errc::no_such_file_or_directory);
}

TEST(Files, RefusalsAreFrenchTexts) {
    EXPECT_EQ(SystemErrorText(make_error_code(WriteRefusal::NotRegularFile)),
              "ce n'est pas un fichier ordinaire");
    // The message is in code page 437, where \x82 is é.
    EXPECT_EQ(SystemErrorText(make_error_code(WriteRefusal::UnprotectedLink)),
              "lien d'un autre utilisateur dans un dossier partag\x82, non suivi");
}

TEST(Files, NewOnlyNeverReplacesANameThatIsTaken) {
    ScratchDir dir;
    const fs::path file = dir.Write("TAKEN.TR8", "old");
    // In the default mode a save through such a link makes the missing file. With NewOnly the
    // link's name already counts as taken, and NOWHERE must not appear.
    fs::create_symlink("NOWHERE", dir / "LINK.TR8");
    EXPECT_EQ(WriteFileAtomically(file, "new", WriteMode::NewOnly), std::errc::file_exists);
    EXPECT_EQ(WriteFileAtomically(dir / "LINK.TR8", "new", WriteMode::NewOnly),
              std::errc::file_exists);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_FALSE(fs::exists(dir / "NOWHERE"));
    EXPECT_FALSE(WriteFileAtomically(dir / "FRESH.TR8", "new", WriteMode::NewOnly));
    EXPECT_EQ(ReadBytes(dir / "FRESH.TR8"), "new");
}

// A folder is tried as its files will be written: made when missing, a name already taken no
// failure and left as it was, nothing left behind; a file where the folder should be fails.
TEST(Files, AFolderTriedForWritingIsMadeAndKeepsNothingOfTheTry) {
    ScratchDir dir;
    EXPECT_FALSE(TryFolderForWriting(dir / "a" / "b", "radio-0.txt"));
    EXPECT_TRUE(fs::is_directory(dir / "a" / "b"));
    EXPECT_TRUE(fs::is_empty(dir / "a" / "b"));
    const fs::path taken = dir.Write("a/b/radio-0.txt", "kept");
    EXPECT_FALSE(TryFolderForWriting(dir / "a" / "b", "radio-0.txt"));
    EXPECT_EQ(ReadBytes(taken), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "a" / "b"), fs::directory_iterator()), 1);
    const fs::path file = dir.Write("plain", "");
    EXPECT_TRUE(TryFolderForWriting(file, "radio-0.txt"));
    EXPECT_TRUE(TryFolderForWriting(file / "below", "radio-0.txt"));
}

// A write cleans up after writes that were killed in its folder, and touches nothing else: a
// temporary file of this user whose process is gone goes at once; one whose process runs, or
// that a writer holds locked (one of another machine, on a network folder), stays, and so does
// every other name.
TEST(Files, AWriteRemovesStaleTemporaryFilesOfItsOwnFormOnly) {
    ScratchDir dir;
    // A write begun (a radio being read) in a process killed meanwhile.
    const pid_t killed = ::fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        AtomicWrite write;
        if (!write.Begin(dir / "LU.TR8")) ::raise(SIGKILL);
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<std::string> begun = OwnFilesIn(dir.path());
    ASSERT_EQ(begun.size(), 1u);
    EXPECT_TRUE(IsTemporaryFileName(begun[0])) << begun[0];
    EXPECT_TRUE(begun[0].starts_with(".tr8-" + std::to_string(killed) + "-")) << begun[0];
    // Numbers above any process number of the system: their writers are gone.
    const fs::path stale = dir.Write(".tr8-999999991-0.tmp", "half");
    const fs::path staleOther = dir.Write(".tr8-999999992-37.tmp", "half");
    const fs::path locked = dir.Write(".tr8-999999993-0.tmp", "being written elsewhere");
    const int lockedFd = ::open(locked.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_EQ(::flock(lockedFd, LOCK_EX), 0);
    // A write of a process still running, held up by a slow disk.
    const fs::path slow =
        dir.Write(".tr8-" + std::to_string(::getppid()) + "-0.tmp", "still writing");
    std::vector<fs::path> kept = {locked, slow};
    for (const char* name :
         {".tr8-999999994-0.old", ".CLIENT.TR8.tmp-999999995-0", ".tr8-999999996-0.tmpx",
          "tr8-999999996-0.tmp", ".tr8--0.tmp", ".tr8-999999996-.tmp", ".tr8-99999999x-0.tmp",
          ".tr8-999999996.tmp", "CLIENT.TR8"})
        kept.push_back(dir.Write(name, "x"));
    fs::create_directory(dir / ".tr8-999999997-0.tmp");
    fs::create_symlink("CLIENT.TR8", dir / ".tr8-999999998-0.tmp");
    kept.push_back(dir / ".tr8-999999997-0.tmp");
    if (::geteuid() == 0) {
        kept.push_back(dir.Write(".tr8-999999999-0.tmp", "another user's"));
        ASSERT_EQ(::chown(kept.back().c_str(), 65534, 65534), 0);
    }

    ASSERT_FALSE(WriteFileAtomically(dir / "NEW.TR8", "new"));
    EXPECT_FALSE(fs::exists(dir / begun[0]));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(staleOther));
    for (const fs::path& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(dir / ".tr8-999999998-0.tmp"));
    ::close(lockedFd);
}

TEST(Files, XdgFolderFollowsTheVariableThenHome) {
    struct Case {
        const char* variable;
        const char* home;
        std::optional<fs::path> expected;
    };
    // An unset, empty or relative variable falls back to the home folder with .config added:
    // "relative/cfg" and /home/u give /home/u/.config. If home is unset or empty as well, there is
    // no folder.
    const Case cases[] = {
        {"/cfg", "/home/u", fs::path("/cfg")},
        {nullptr, "/home/u", fs::path("/home/u/.config")},
        {"", "/home/u", fs::path("/home/u/.config")},
        {"relative/cfg", "/home/u", fs::path("/home/u/.config")},  // not absolute: ignored
        {nullptr, nullptr, std::nullopt},
        {"", "", std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the expected folder in a failure, since the cases have no titles.
        SCOPED_TRACE(c.expected ? c.expected->string() : "none");
        EXPECT_EQ(XdgFolder(c.variable, c.home, ".config"), c.expected);
    }
}

// The data beside the executable comes before the installed data directory of the prefix, so
// that a program unpacked or installed elsewhere never takes another installation's files.
TEST(Files, DataDirectoriesAreBesideTheExecutableFirst) {
    const auto exeDir = ExecutableDirectory();
    ASSERT_TRUE(exeDir);
    const auto dirs = DataDirectories();
    ASSERT_GE(dirs.size(), 2u);
    EXPECT_EQ(dirs[0], *exeDir / "data");
    EXPECT_EQ(dirs[1], (exeDir->parent_path() / "share" / "tr8").lexically_normal());
    EXPECT_EQ(dirs.back(), fs::path(TR8_DATA_DIR));
    EXPECT_EQ(DataSearchPath().front(), StartDirectory());
}

}  // namespace
}  // namespace tr8::platform
