/*
 * Exercises the radio backups on real scratch directories: how a file name is built from time,
 * operation, port and counter, how the image becomes text, which old files are pruned, and what is
 * left after a failure or a kill. The time is passed in, so names and ages are exact to the
 * second. WriteBackup makes the names and BackupTime reads them back, and the two must agree,
 * since a name that BackupTime refuses is one that pruning is expected to leave alone.
 */
#include "link/backups.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <vector>

#include "config/config_file.h"
#include "platform/files.h"
#include "platform/system_text.h"
#include "support/scratch_dir.h"

namespace tr8::link {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
using testing::ScratchDir;

// The tm structure counts years from 1900 and months from 0, so December 2026 is stored as 126 and
// 11.
Clock::time_point LocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm local{};
    local.tm_year = year - 1900;
    local.tm_mon = month - 1;
    local.tm_mday = day;
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // A negative value lets mktime work out whether summer time applies on that date; a fixed 0
    // would shift summer dates by an hour.
    local.tm_isdst = -1;
    return Clock::from_time_t(std::mktime(&local));
}

// Binary mode keeps the CRLF line ends for the comparison. A file that cannot be opened reads as
// an empty string.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The single "x" lets a test see later whether the file was replaced.
void Touch(const fs::path& path) {
    std::ofstream(path) << "x";
}

TEST(Backups, WritesTheImageAsAConfigurationFileNamedByTimeAndOperation) {
    ScratchDir scratch;
    // Neither folder exists yet, so the backup has to create both levels.
    const fs::path dir = scratch.path() / "tr8" / "backups";
    RadioImage image{};
    image[0] = 65535;
    image[1] = 7;
    image[1279] = 1234;
    const auto now = LocalTime(2026, 12, 22, 15, 45, 1);

    const BackupResult result = WriteBackup(image, BackupOperation::Read, dir, now);
    ASSERT_TRUE(result.path) << result.error;
    EXPECT_EQ(result.path->filename(), "20261222-154501-lecture.TR8");

    // Two lines, then 1277 zeros for indexes 2 to 1278, then the last value: 1280 lines, one for
    // each word of the image, the last one ended by CRLF too.
    std::string expected = "65535\r\n7\r\n";
    for (int k = 2; k < 1279; ++k) expected += "0\r\n";
    expected += "1234\r\n";
    EXPECT_EQ(ReadAll(*result.path), expected);

    // The time is the same as before, but the operation is part of the name, so no counter is
    // needed.
    const BackupResult programmed = WriteBackup(image, BackupOperation::Program, dir, now);
    ASSERT_TRUE(programmed.path);
    EXPECT_EQ(programmed.path->filename(), "20261222-154501-programmation.TR8");
    const BackupResult before = WriteBackup(image, BackupOperation::BeforeProgram, dir, now);
    ASSERT_TRUE(before.path);
    EXPECT_EQ(before.path->filename(), "20261222-154501-avant-programmation.TR8");
}

TEST(Backups, ANameAlreadyTakenGetsACounterAndNothingIsReplaced) {
    ScratchDir scratch;
    const auto now = LocalTime(2026, 12, 22, 15, 45, 1);
    Touch(scratch.path() / "20261222-154501-lecture.TR8");
    RadioImage image{};

    // The name without a counter counts as the first, so numbering starts at 2. The second call
    // has to step over both the touched file and the backup just written.
    const auto second = WriteBackup(image, BackupOperation::Read, scratch.path(), now);
    const auto third = WriteBackup(image, BackupOperation::Read, scratch.path(), now);
    ASSERT_TRUE(second.path && third.path);
    EXPECT_EQ(second.path->filename(), "20261222-154501-lecture-2.TR8");
    EXPECT_EQ(third.path->filename(), "20261222-154501-lecture-3.TR8");
    EXPECT_EQ(ReadAll(scratch.path() / "20261222-154501-lecture.TR8"), "x");
}

TEST(Backups, RadiosOnSeveralPortsInTheSameSecondHaveBackupsNamedByTheirPort) {
    ScratchDir scratch;
    const auto now = LocalTime(2026, 12, 22, 15, 45, 1);
    RadioImage image{};
    const auto first = WriteBackup(image, BackupOperation::Program, scratch.path(), now, "ttyUSB0");
    const auto second =
        WriteBackup(image, BackupOperation::Program, scratch.path(), now, "ttyUSB1");
    // Same port and same second as the first backup, so only this one gets a counter, which goes
    // after the port.
    const auto again = WriteBackup(image, BackupOperation::Program, scratch.path(), now, "ttyUSB0");
    ASSERT_TRUE(first.path && second.path && again.path);
    EXPECT_EQ(first.path->filename(), "20261222-154501-programmation_ttyUSB0.TR8");
    EXPECT_EQ(second.path->filename(), "20261222-154501-programmation_ttyUSB1.TR8");
    EXPECT_EQ(again.path->filename(), "20261222-154501-programmation_ttyUSB0-2.TR8");
    // They are backups as any other: pruned after a year.
    for (const auto& result : {first, second, again})
        EXPECT_EQ(BackupTime(result.path->filename().string()), now);
    // An empty port is refused, and so is one with a dash, since the dash introduces the counter.
    EXPECT_FALSE(BackupTime("20261222-154501-programmation_.TR8"));
    EXPECT_FALSE(BackupTime("20261222-154501-programmation_tty-USB0.TR8"));

    struct Case {
        const char* device;
        const char* name;
    };
    // The directory /dev is dropped and the remaining parts are joined, so "/dev/pts/3" gives
    // "pts3". A path with ".." is resolved first, and "/dev/", which leaves nothing, falls back to
    // "port".
    for (const Case& c : {Case{"/dev/ttyUSB0", "ttyUSB0"}, Case{"/dev/pts/3", "pts3"},
                          Case{"/dev/../dev/ttyACM1", "ttyACM1"}, Case{"/dev/", "port"}})
        EXPECT_EQ(BackupPortName(c.device), c.name) << c.device;
    // A link is followed: two names of one device give one name.
    const fs::path link = scratch.path() / "usb-FTDI_FT232R-if00-port0";
    // The link's own name has dashes, which a port in a backup name may not have; the name of its
    // target has none.
    fs::create_symlink("/dev/null", link);
    EXPECT_EQ(BackupPortName(link.string()), "null");
}

TEST(Backups, RecognisesOnlyNamesOfTheBackupForm) {
    // The result is an optional, so a refused name fails the comparison just as a wrong time does.
    EXPECT_EQ(BackupTime("20261222-154501-lecture.TR8"), LocalTime(2026, 12, 22, 15, 45, 1));
    // The counter, here with two digits, has no effect on the time.
    EXPECT_EQ(BackupTime("20200101-000000-programmation-12.TR8"), LocalTime(2020, 1, 1, 0, 0, 0));
    EXPECT_EQ(BackupTime("20200101-000000-avant-programmation.TR8"),
              LocalTime(2020, 1, 1, 0, 0, 0));
    for (const char* name : {
             "20261222-154501-lecture.tr8",        // the extension is ours, in capitals
             "20261222-154501-ecriture.TR8",       // not one of our operations
             "20261222-154501-lecture-.TR8",       // a dash with no counter
             "20261222-154501-lecture-x2.TR8",     //
             "20261222-154501-lecturefoo.TR8",     //
             "20261222-154501-avant-lecture.TR8",  // "avant-" goes only with a programming
             "2026122-154501-lecture.TR8",         // a digit short
             "20261322-154501-lecture.TR8",        // month 13
             "20261222-254501-lecture.TR8",        // hour 25
             "x0261222-154501-lecture.TR8",        //
             "PROGDEF.TR8",                        //
             "20261222-154501-lecture.TR8.bak",    //
         }) {
        EXPECT_FALSE(BackupTime(name)) << name;
    }
}

TEST(Backups, PruningRemovesOnlyBackupsOlderThanAYear) {
    ScratchDir scratch;
    const fs::path& dir = scratch.path();
    const auto now = LocalTime(2026, 12, 22, 12, 0, 0);
    // With now at noon on 22 December 2026, the limit is noon on the same day of 2025. 11:59:59 is
    // one second too old and goes, while 12:00:01 in the other list is one second inside and
    // stays.
    const char* removed[] = {"20251222-115959-lecture.TR8", "20200101-000000-programmation-3.TR8",
                             "20200101-000000-avant-programmation-2.TR8"};
    // Several of these carry a date of 2020 or none at all: age alone must not remove a file whose
    // name is not a backup's.
    const char* kept[] = {
        "20251222-120001-lecture.TR8",  // not quite a year
        "20261222-110000-programmation.TR8",
        "20200101-000000-lecture.tr8",  // not of the backup form
        "notes.txt",
        "PROGDEF.TR8",
        "20200101-000000-ecriture.TR8",
    };
    for (const char* name : removed) Touch(dir / name);
    for (const char* name : kept) Touch(dir / name);
    // A directory that happens to carry a backup name is not ours to remove.
    fs::create_directory(dir / "20200101-000000-lecture.TR8");

    PruneBackups(dir, now);
    for (const char* name : removed) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const char* name : kept) EXPECT_TRUE(fs::exists(dir / name)) << name;
    EXPECT_TRUE(fs::is_directory(dir / "20200101-000000-lecture.TR8"));
}

TEST(Backups, WritingABackupPrunesTheOldOnes) {
    ScratchDir scratch;
    Touch(scratch.path() / "20240101-000000-lecture.TR8");
    // PruneBackups is not called here; writing the new file has to be enough to remove the old
    // one.
    const auto result = WriteBackup(RadioImage{}, BackupOperation::Program, scratch.path(),
                                    LocalTime(2026, 12, 22, 12, 0, 0));
    ASSERT_TRUE(result.path);
    EXPECT_FALSE(fs::exists(scratch.path() / "20240101-000000-lecture.TR8"));
}

TEST(Backups, AFolderThatCannotBeMadeGivesAReasonNotAFile) {
    ScratchDir scratch;
    // A file where the folder should be stops root as well as anyone.
    // Its name is shown as the screens show names: CP437, control bytes as "?".
    const fs::path blocker = scratch.path() / "bloqu\xC3\xA9\x1b";
    Touch(blocker);
    const auto now = LocalTime(2026, 12, 22, 12, 0, 0);
    // The file stands first in the place of the backup folder itself, then in that of its parent.
    // Both must end in the same error.
    for (const fs::path& dir : {blocker, blocker / "backups"}) {
        const auto result = WriteBackup(RadioImage{}, BackupOperation::Read, dir, now);
        EXPECT_FALSE(result.path) << dir;
        EXPECT_NE(result.error.find("sauvegarde impossible"), std::string::npos) << result.error;
        // The two UTF-8 bytes of the accented letter become the single CP437 byte 0x82, and the
        // control byte 0x1B becomes "?".
        EXPECT_NE(result.error.find(scratch.path().string() + "/bloqu\x82?"), std::string::npos)
            << result.error;
        // The reason in French, never the system's English text.
        EXPECT_NE(result.error.find(platform::SystemErrorText(ENOTDIR)), std::string::npos)
            << result.error;
    }
    EXPECT_EQ(ReadAll(blocker), "x");
}

// Sets an environment variable, or removes it when value is null, until the end of the enclosing
// block. The destructor puts the old value back, or removes the variable if there was none, so
// later tests see the environment as it was.
class Environment {
  public:
    Environment(const char* name, const char* value) : name_(name) {
        // The old value is copied into a string because setenv may overwrite or free what getenv
        // points to.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~Environment() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; the tests pass string
    // literals.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(Backups, FolderFollowsXdgDataHomeAndFallsBackToHome) {
    {
        Environment data("XDG_DATA_HOME", "/data/here");
        Environment home("HOME", "/home/tech");
        EXPECT_EQ(BackupDirectory(), fs::path("/data/here/tr8/backups"));
    }
    {
        // A relative XDG_DATA_HOME is to be ignored.
        Environment data("XDG_DATA_HOME", "relative");
        Environment home("HOME", "/home/tech");
        EXPECT_EQ(BackupDirectory(), fs::path("/home/tech/.local/share/tr8/backups"));
    }
    {
        // With both variables unset there is no folder to fall back to. A backup written without
        // an explicit folder must then fail with a reason.
        Environment data("XDG_DATA_HOME", nullptr);
        Environment home("HOME", nullptr);
        EXPECT_FALSE(BackupDirectory());
        const auto result = WriteBackup(RadioImage{}, BackupOperation::Read);
        EXPECT_FALSE(result.path);
        EXPECT_FALSE(result.error.empty());
    }
}

// A process killed in the middle of a backup leaves no backup that a load would take: the file
// under the backup name appears only whole. What it leaves (its hidden temporary file) goes with
// the next backup there.
TEST(Backups, AKilledBackupLeavesNoPartialFileAndTheNextOneCleansUp) {
    const auto now = LocalTime(2026, 12, 22, 12, 0, 0);
    RadioImage image{};
    image.fill(4660);
    for (const platform::SaveStep step :
         {platform::SaveStep::TemporaryWritten, platform::SaveStep::TemporaryFlushed}) {
        ScratchDir scratch;
        // Being static, the variable can be read by the hook's lambda without a capture. It is
        // assigned separately because a static's initialiser would run only in the first round.
        static platform::SaveStep killAt;
        killAt = step;
        // The child works on its own copy of memory, so the hook it sets never reaches the parent,
        // whose later backup runs through undisturbed.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            platform::SetSaveStepHook([](platform::SaveStep reached) {
                // SIGKILL cannot be caught and runs no destructors, so nothing gets the chance to
                // tidy up the temporary file.
                if (reached == killAt) ::raise(SIGKILL);
            });
            // If the chosen step is never reached, the child carries on to _exit and ends
            // normally, and the parent's check for the signal fails.
            WriteBackup(image, BackupOperation::Read, scratch.path(), now);
            ::_exit(0);
        }
        int status = 0;
        // Waiting also reaps the child. Until then its process number would still exist as a
        // zombie, and the next backup could not find the process gone.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        std::vector<fs::path> left;
        for (const auto& entry : fs::directory_iterator(scratch.path())) {
            const std::string name = entry.path().filename().string();
            EXPECT_FALSE(BackupTime(name)) << "partial backup: " << name;
            EXPECT_TRUE(platform::IsTemporaryFileName(name)) << name;
            left.push_back(entry.path());
        }
        // Exactly one file must be left, which also makes left[0] below valid.
        ASSERT_EQ(left.size(), 1u);

        // The next backup finds its process gone and removes it.
        const auto next = WriteBackup(image, BackupOperation::Read, scratch.path(), now);
        ASSERT_TRUE(next.path) << next.error;
        EXPECT_EQ(ReadAll(*next.path), config::FormatImageText(image));
        EXPECT_FALSE(fs::exists(left[0]));
        // One entry in the folder means that only the new backup is there: the killed process's
        // file is gone and this write left no temporary file of its own.
        EXPECT_EQ(std::distance(fs::directory_iterator(scratch.path()), fs::directory_iterator()),
                  1);
    }
}

}  // namespace
}  // namespace tr8::link
