/*
 * Checks the directory functions in two ways: mask matching and path joining as plain text work,
 * then listing and path expansion on real files. The second group runs on a fixture that gives
 * each test its own scratch tree, in which the test builds files, folders and links before it
 * reads them back. Some of those tests change the process's current directory or take permissions
 * away, so the teardown undoes both before the next test starts.
 */
#include "platform/directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tr8::platform {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

TEST(MatchesMask, CaseInsensitiveWildcards) {
    struct Case {
        const char* name;
        const char* mask;
        bool matches;
    };
    // A star also takes an empty run, so ".TR8" fits "*.TR8" while "TR8" lacks the dot. A question
    // mark needs exactly one character, so "PROG.TR8" fails "PROG?.TR8". "*.*" is a special case,
    // as it takes "sans", which has no dot.
    const Case cases[] = {
        {"A.TR8", "*.TR8", true},
        {"a.tr8", "*.TR8", true},
        {"Essai.Tr8", "*.tr8", true},
        {"a.tr8x", "*.TR8", false},
        {"x.tr8.bak", "*.TR8", false},
        {"deux.points.tr8", "*.TR8", true},
        {"TR8", "*.TR8", false},
        {".TR8", "*.TR8", true},
        {"PROG.TR8", "PROG?.TR8", false},
        {"PROG1.TR8", "PROG?.TR8", true},
        {"sans", "*.*", true},
        {"avec.ext", "*.*", true},
        {"abcabd", "a*d", true},
        {"abcabc", "a*d", false},
        {"\xc3\xa9t\xc3\xa9.TR8", "*.tr8", true},  // a UTF-8 name
        {"", "*", true},
        {"x", "", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.name << " / " << c.mask;
    }
}

TEST(MatchesMask, ManyStarsOnALongNameStayQuick) {
    // The name holds no b, so the match must fail. A matcher that retried every placement of the
    // nine stars would in effect hang here; no time limit is asserted.
    const std::string name(4000, 'a');
    EXPECT_FALSE(MatchesMask(name, "*a*a*a*a*a*a*a*a*b"));
}

TEST(JoinPath, JoinsWithOneSlash) {
    // An empty directory adds no slash, since "/A.TR8" would turn a relative name into an absolute
    // one.
    EXPECT_EQ(JoinPath("", "A.TR8"), "A.TR8");
    EXPECT_EQ(JoinPath("/", "home"), "/home");
    EXPECT_EQ(JoinPath("/home/tech", "A.TR8"), "/home/tech/A.TR8");
    EXPECT_EQ(JoinPath("/home/tech/", "A.TR8"), "/home/tech/A.TR8");
    EXPECT_EQ(JoinPath("rel", ".."), "rel/..");
}

class DirectoryTest : public ::testing::Test {
  protected:
    testing::ScratchDir scratch;
    // Built from scratch, so it must stay declared after it. Links are resolved here because
    // ExpandPath results are compared with this text.
    fs::path root = fs::canonical(scratch.path());
    fs::path startDir = fs::current_path();

    void TearDown() override {
        fs::current_path(startDir);
        // Only one test makes "ferme"; the error code overload keeps its absence from throwing in
        // the others.
        std::error_code ignored;
        fs::permissions(root / "ferme", fs::perms::owner_all, ignored);
    }

    void File(const fs::path& name) {
        fs::create_directories((root / name).parent_path());
        std::ofstream(root / name) << "0\r\n";
    }
    void Dir(const fs::path& name) { fs::create_directories(root / name); }
};

TEST_F(DirectoryTest, ListsMatchingFilesAndSubDirectoriesSortedWithoutDotNames) {
    File("B.TR8");
    File("a.tr8");
    File("notes.txt");
    File(".cache.TR8");
    File("ZETA/inside.TR8");  // not listed: it is one level down
    Dir("ZETA");
    Dir("alpha");
    Dir("with.dot");
    Dir(".git");
    fs::create_directory_symlink(root / "alpha", root / "lien");
    fs::create_symlink(root / "B.TR8", root / "C.TR8");
    fs::create_symlink(root / "absent", root / "D.TR8");  // a dangling link is not a file
    ::mkfifo((root / "E.TR8").c_str(), 0600);             // nor is a pipe

    const DirectoryListing listing = ReadDirectory(root.string(), "*.TR8", false);
    EXPECT_TRUE(listing.readable);
    EXPECT_TRUE(listing.hasParent);
    // The order is by byte, capitals before small letters, so "a.tr8" comes last. ".cache.TR8"
    // fits the mask but is dropped for its leading dot.
    EXPECT_EQ(listing.files, (Names{"B.TR8", "C.TR8", "a.tr8"}));
    EXPECT_EQ(listing.directories, (Names{"ZETA", "alpha", "lien", "with.dot"}));

    const DirectoryListing dirsOnly = ReadDirectory(root.string() + "/", "", true);
    EXPECT_TRUE(dirsOnly.files.empty());
    EXPECT_EQ(dirsOnly.directories, listing.directories);
}

TEST_F(DirectoryTest, EmptyPathIsTheCurrentDirectory) {
    File("A.TR8");
    Dir("SOUS");
    fs::current_path(root / "SOUS");
    const DirectoryListing listing = ReadDirectory("..", "*.tr8", false);
    EXPECT_EQ(listing.files, (Names{"A.TR8"}));
    fs::current_path(root);
    const DirectoryListing here = ReadDirectory("", "*.TR8", false);
    EXPECT_EQ(here.files, (Names{"A.TR8"}));
    EXPECT_EQ(here.directories, (Names{"SOUS"}));
}

TEST_F(DirectoryTest, TheRootHasNoParent) {
    EXPECT_FALSE(ReadDirectory("/", "*.TR8", true).hasParent);
    // The text does not look like the root, so the path has to be resolved before the parent is
    // judged.
    EXPECT_FALSE(ReadDirectory("/tmp/..", "*.TR8", true).hasParent);
    EXPECT_TRUE(ReadDirectory(root.string(), "*.TR8", true).hasParent);
}

TEST_F(DirectoryTest, UnreadableOrMissingDirectoryIsEmptyButKeepsItsParent) {
    const DirectoryListing missing = ReadDirectory((root / "absent").string(), "*.TR8", false);
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(missing.hasParent);
    EXPECT_TRUE(missing.files.empty());
    EXPECT_TRUE(missing.directories.empty());

    File("ferme/A.TR8");
    fs::permissions(root / "ferme", fs::perms::none);
    if (::geteuid() != 0) {  // root reads any directory
        const DirectoryListing closed = ReadDirectory((root / "ferme").string(), "*.TR8", false);
        EXPECT_FALSE(closed.readable);
        EXPECT_TRUE(closed.files.empty());
    }
}

TEST_F(DirectoryTest, ExpandPathGivesTheFullDirectory) {
    Dir("un/deux");
    fs::create_directory_symlink(root / "un/deux", root / "raccourci");
    fs::current_path(root / "un");
    const std::string r = root.string();
    struct Case {
        std::string path;
        std::string full;
    };
    // Paths start from "un". In "../raccourci/.." the link leads to un/deux, whose parent is un;
    // cancelling the names as text would give the root folder instead.
    const Case cases[] = {
        {"", r + "/un"},
        {"deux", r + "/un/deux"},
        {"deux/", r + "/un/deux"},
        {"deux/..", r + "/un"},
        {"deux/../..//un/./deux", r + "/un/deux"},
        {"../raccourci", r + "/un/deux"},
        {"../raccourci/..", r + "/un"},  // the parent actually listed, not the link's folder
        {"/", "/"},
        {"/..", "/"},
        {"absent/../deux", r + "/un/deux"},
    };
    for (const Case& c : cases) EXPECT_EQ(ExpandPath(c.path), c.full) << c.path;
}

}  // namespace
}  // namespace tr8::platform
