/*
 * Runs loading and saving of the options file against real folders in a scratch tree under the
 * system's temporary directory. Tests put files in a start directory and a configuration folder,
 * load them through an OptionsFile, and save through that same object. The two steps are linked by
 * readFrom: a load records the file it found there, and a later save goes to that file. Several
 * failure cases set readFrom by hand instead, to bring a save to a target that a load would not
 * have produced.
 */
#include "options/options_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/files.h"

using namespace tr8::options;
namespace fs = std::filesystem;

namespace {

class OptionsStoreTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name together keep tests that run at the same time out of each
        // other's folders.
        root_ = fs::temp_directory_path() /
                ("tr8-options-" + std::to_string(::getpid()) + "-" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(start());
        // Only the parent of config() is made. The folder itself stays absent until a test writes
        // into it, so a save can be seen creating it.
        fs::create_directories(root_ / "xdg");
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path start() const { return root_ / "start"; }
    fs::path config() const { return root_ / "xdg" / "tr8"; }
    // An empty readFrom is the state before any load.
    OptionsFile File() const { return {{start(), config()}, std::nullopt}; }

    static void Write(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string Read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // With the same number on each line, one comparison shows both which file was read and whether
    // values from two sources were mixed.
    static OptionValues Filled(std::uint8_t value) {
        OptionValues values{};
        values.fill(value);
        return values;
    }

    fs::path root_;
};

}  // namespace

TEST_F(OptionsStoreTest, EnvironmentGivesTheConfigFolderUnderXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The text is copied before setenv, which may invalidate the pointer getenv returned.
    // Afterwards that pointer is only tested for null, to choose between restoring and unsetting.
    const std::string previous = saved ? saved : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    const OptionsPlaces places = PlacesFromEnvironment(start());
    if (saved) {
        ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
    EXPECT_EQ(places.startDirectory, start());
    EXPECT_EQ(places.configDirectory, config());
}

TEST_F(OptionsStoreTest, StartDirectoryFileWinsWhateverItsCase) {
    Write(start() / "option.8tr", FormatOptionValues(Filled(3)));
    Write(config() / "OPTION.8TR", FormatOptionValues(Filled(9)));
    OptionsFile file = File();
    OptionValues values = Filled(0);
    EXPECT_EQ(LoadOptionValues(file, values), kOptionValueCount);
    EXPECT_EQ(values, Filled(3));
    // The path is kept as spelled on disk, so a save updates this file and does not put an
    // upper-case twin beside it.
    EXPECT_EQ(file.readFrom, start() / "option.8tr");
    EXPECT_EQ(SaveTarget(file), start() / "option.8tr");
}

TEST_F(OptionsStoreTest, ConfigFolderIsReadWhenTheStartDirectoryHasNone) {
    fs::create_directories(start() / "OPTION.8TR");  // a directory of that name is not the file
    Write(config() / "Option.8tr", FormatOptionValues(Filled(9)));
    OptionsFile file = File();
    OptionValues values = Filled(0);
    EXPECT_EQ(LoadOptionValues(file, values), kOptionValueCount);
    EXPECT_EQ(values, Filled(9));
    EXPECT_EQ(file.readFrom, config() / "Option.8tr");
}

TEST_F(OptionsStoreTest, NoFileKeepsValuesAndSaveCreatesTheConfigFolder) {
    OptionsFile file = File();
    OptionValues values = Filled(42);
    EXPECT_EQ(LoadOptionValues(file, values), 0u);
    EXPECT_EQ(values, Filled(42));
    EXPECT_FALSE(file.readFrom);

    ASSERT_FALSE(fs::exists(config()));
    // An empty result means success; otherwise the optional holds the error.
    EXPECT_EQ(SaveOptionValues(file, Filled(5)), std::nullopt);
    EXPECT_EQ(Read(config() / "OPTION.8TR"), FormatOptionValues(Filled(5)));
    // A successful save also fills readFrom, so the next save goes to the same file.
    EXPECT_EQ(file.readFrom, config() / "OPTION.8TR");
    EXPECT_FALSE(fs::exists(start() / "OPTION.8TR"));
}

TEST_F(OptionsStoreTest, WithoutConfigFolderTheStartDirectoryIsUsed) {
    OptionsFile file{{start(), {}}, std::nullopt};
    EXPECT_EQ(SaveOptionValues(file, Filled(1)), std::nullopt);
    EXPECT_EQ(Read(start() / "OPTION.8TR"), FormatOptionValues(Filled(1)));
}

TEST_F(OptionsStoreTest, ShortFileKeepsTheRestAndIsStillTheSaveTarget) {
    // Reading stops at the first line that is not a number: 4 and 5 are taken, the count is 2, and
    // values[2] keeps the 0 it had before.
    Write(start() / "OPTION.8TR", "4\r\n5\r\nrouge\r\n");
    OptionsFile file = File();
    OptionValues values = Filled(0);
    EXPECT_EQ(LoadOptionValues(file, values), 2u);
    EXPECT_EQ(values[0], 4);
    EXPECT_EQ(values[1], 5);
    EXPECT_EQ(values[2], 0);
    EXPECT_EQ(SaveTarget(file), start() / "OPTION.8TR");
}

TEST_F(OptionsStoreTest, SaveReplacesTheFileKeepingItsPermissionsAndLeavesNoScratchFile) {
    const fs::path path = start() / "option.8TR";
    Write(path, "old\r\n");
    // The usual umask of 022 would give a new file 0644, so finding 0640 after the save shows that
    // the mode was carried over.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    OptionsFile file = File();
    OptionValues values = Filled(0);
    LoadOptionValues(file, values);

    EXPECT_EQ(SaveOptionValues(file, Filled(7)), std::nullopt);
    EXPECT_EQ(Read(path), FormatOptionValues(Filled(7)));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits that st_mode also carries.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    for (const auto& entry : fs::directory_iterator(start())) {
        EXPECT_EQ(entry.path(), path) << "left behind: " << entry.path();
    }
}

TEST_F(OptionsStoreTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    // The configuration folder cannot be made: a file stands where its parent should be.
    Write(root_ / "blocked", "x");
    OptionsFile noFolder{{start(), root_ / "blocked" / "tr8"}, std::nullopt};
    EXPECT_EQ(SaveOptionValues(noFolder, Filled(1)), SaveError::FolderNotCreated);
    // A failed save leaves readFrom empty, so no file is recorded that was never written.
    EXPECT_FALSE(noFolder.readFrom);

    // The file was read from a folder that has since gone.
    OptionsFile gone{{start(), config()}, root_ / "gone" / "OPTION.8TR"};
    // Unlike a missing configuration folder, the missing folder of a file already read is not
    // created.
    EXPECT_EQ(SaveOptionValues(gone, Filled(1)), SaveError::NotWritten);

    // A named pipe of that name is never replaced by a file; the failure says why.
    const fs::path pipe = start() / "PIPE.8TR";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    OptionsFile piped{{start(), config()}, pipe};
    const auto refused = SaveOptionValues(piped, Filled(1));
    // Stops the test here if the save succeeded, since the next lines dereference the optional.
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, SaveError::NotWritten);
    EXPECT_EQ(refused->reason, tr8::platform::WriteRefusal::NotRegularFile);
    EXPECT_EQ(fs::symlink_status(pipe).type(), fs::file_type::fifo);
    // The pipe has to go, because the loop at the end accepts only OPTION.8TR in the start
    // directory.
    fs::remove(pipe);

    // The target is a directory: the rename fails and the old content stays.
    const fs::path busy = start() / "OPTION.8TR";
    fs::create_directories(busy / "inside");
    OptionsFile directory{{start(), config()}, busy};
    EXPECT_EQ(SaveOptionValues(directory, Filled(1)), SaveError::NotWritten);
    EXPECT_TRUE(fs::is_directory(busy / "inside"));
    for (const auto& entry : fs::directory_iterator(start())) {
        EXPECT_EQ(entry.path(), busy) << "left behind: " << entry.path();
    }
}

// The options are saved as every configuration is: a file its owner made read-only is kept, and
// a link stays a link with the file it names brought up to date.
TEST_F(OptionsStoreTest, SaveRefusesAReadOnlyFileAndWritesThroughALink) {
    OptionValues values = Filled(0);
    if (::geteuid() != 0) {  // the superuser may write any file
        const fs::path readOnly = start() / "OPTION.8TR";
        Write(readOnly, "old\r\n");
        ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
        OptionsFile file = File();
        LoadOptionValues(file, values);
        // Renaming a new file over this one would need write permission on the folder only, so the
        // refusal has to come from looking at the file's own mode.
        EXPECT_EQ(SaveOptionValues(file, Filled(7)), SaveError::NotWritten);
        EXPECT_EQ(Read(readOnly), "old\r\n");
        // Frees the name for the link created below.
        fs::remove(readOnly);
    }

    Write(root_ / "kept" / "colours.txt", "old\r\n");
    fs::create_symlink(root_ / "kept" / "colours.txt", start() / "OPTION.8TR");
    OptionsFile linked = File();
    LoadOptionValues(linked, values);
    EXPECT_EQ(SaveOptionValues(linked, Filled(7)), std::nullopt);
    // A rename onto the link itself would have left a regular file here and the old text in
    // colours.txt.
    EXPECT_TRUE(fs::is_symlink(start() / "OPTION.8TR"));
    EXPECT_EQ(Read(root_ / "kept" / "colours.txt"), FormatOptionValues(Filled(7)));
}
