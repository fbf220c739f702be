/*
 * Checks the order and grouping of a name list, first with texts inserted by hand and then with
 * lists built from a real scratch directory. Expected sequences are compared whole, so a missing,
 * extra or misplaced entry fails. Inserting depends on the list's current position, so the first
 * test sets that position before each insert.
 */
#include "ui/file_name_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/scratch_dir.h"

namespace tr8::ui {
namespace {

namespace fs = std::filesystem;
using Entries = std::vector<std::string>;

Entries EntriesOf(FileNameList& list) {
    Entries entries;
    for (std::size_t i = 1; i <= list.Count(); ++i) entries.emplace_back(list.TextAt(i));
    return entries;
}

TEST(FileNameListInsert, SortsByteWiseFromTheCurrentPosition) {
    FileNameList list;
    for (const char* name : {"B.TR8", "AB", "ABC", "A.TR8", "\xFFZ/", "../", "b.tr8"}) {
        // Back to the start each time, since an insert can't place a text before the position it
        // starts from.
        list.First();
        list.InsertEntry(name);
    }
    EXPECT_EQ(EntriesOf(list), (Entries{"../", "A.TR8", "AB", "ABC", "B.TR8", "b.tr8", "\xFFZ/"}));

    // The walk only goes forward: from the last entry a lesser text lands just before it.
    list.GoTo(6);
    list.InsertEntry("0");
    // A walk from the first entry would have put "0" second, right after "../".
    EXPECT_EQ(list.TextAt(7), "0");
    EXPECT_EQ(list.TextAt(8), "\xFFZ/");
}

class FileNameListTest : public ::testing::Test {
  protected:
    testing::ScratchDir scratch;
    // Initialised from scratch, so it must stay declared after it.
    fs::path root = fs::canonical(scratch.path());

    void SetUp() override {
        for (const char* file : {"B.TR8", "A.TR8", "lisez.moi", "ALPHA/X.TR8"}) {
            fs::create_directories((root / file).parent_path());
            std::ofstream(root / file) << "0\r\n";
        }
        fs::create_directory(root / "ZETA");
    }
};

TEST_F(FileNameListTest, FilesThenParentThenMarkedSubDirectories) {
    FileNameList list;
    list.InitDir("*.tr8", root.string() + "/", false);
    // The literals are split because a hex escape takes every hex digit that follows: "\xFFA"
    // would read the A as part of the number.
    EXPECT_EQ(EntriesOf(list), (Entries{"A.TR8", "B.TR8", "../",
                                        "\xFF"
                                        "ALPHA/",
                                        "\xFF"
                                        "ZETA/"}));
    EXPECT_EQ(list.CurrentText(), "A.TR8");

    // Built again in place, for directories only, and from a path without a final "/".
    list.InitDir("", root.string(), true);
    EXPECT_EQ(EntriesOf(list), (Entries{"../",
                                        "\xFF"
                                        "ALPHA/",
                                        "\xFF"
                                        "ZETA/"}));
}

TEST_F(FileNameListTest, FileNamesThatSortAfterTheMarkStillComeBeforeDirectories) {
    std::ofstream(root /
                  "\xFF"
                  "FICHIER.TR8")
        << "0\r\n";
    FileNameList list;
    list.InitDir("*.TR8", root.string(), false);
    // One sort over all the texts could not give this: "../" would come first, and the mark
    // followed by F would land after the mark followed by A.
    EXPECT_EQ(EntriesOf(list), (Entries{"A.TR8", "B.TR8",
                                        "\xFF"
                                        "FICHIER.TR8",
                                        "../",
                                        "\xFF"
                                        "ALPHA/",
                                        "\xFF"
                                        "ZETA/"}));
}

TEST_F(FileNameListTest, EmptyDirectoryHasOnlyTheParentAndTheRootNotEvenThat) {
    FileNameList list;
    list.InitDir("*.TR8", (root / "ZETA").string(), false);
    EXPECT_EQ(EntriesOf(list), (Entries{"../"}));

    list.InitDir("", "/", true);
    // Without this an empty list would pass the loop below unchecked.
    ASSERT_GT(list.Count(), 0u);
    for (const std::string& entry : EntriesOf(list)) EXPECT_EQ(entry.front(), kDirectoryMark);
}

}  // namespace
}  // namespace tr8::ui
