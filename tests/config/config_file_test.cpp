/*
 * Checks how a configuration image of 1280 16-bit words travels to and from its text file of one
 * decimal number a line. ParseImageText and FormatImageText are tried on strings first, then
 * ReadImageFile and WriteImageFile run against real files in a scratch directory. Reading gives
 * either a whole image or a FileError that says what went wrong and where. The last tests look up
 * the default configuration in a list of directories and hold the shipped data file, the writer
 * and the decoded tables to one another.
 */
#include "config/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "config/working_tables.h"
#include "platform/cp437.h"
#include "support/scratch_dir.h"

namespace tr8::config {
namespace {

using namespace platform::literals;
using tr8::testing::ReadBytes;
using tr8::testing::ScratchDir;

// The caller puts the line end into the line itself, so one helper builds CRLF and LF texts alike.
std::string Lines(int count, std::string_view line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST(ConfigFileReading, AcceptsWhatTheReadingRulesAllow) {
    // word0 to word2 are the first three words expected. The loop below wants 0 in all the others.
    struct Case {
        std::string_view name;
        std::string text;
        std::uint16_t word0, word1, word2;
    };
    // Values are kept modulo 65536, so -65535 gives 1 and 2147483647, which is 0x7FFFFFFF, gives
    // 0xFFFF. The long run of zeros before 12 shows that the range is judged by value and not by
    // the number of digits. Nothing after the 0x1A byte is parsed, otherwise "garbage" would be
    // refused as not a number. A text that ends early is accepted and leaves the remaining words
    // 0.
    const Case cases[] = {
        {"CRLF", "1\r\n2\r\n3\r\n", 1, 2, 3},
        {"LF", "1\n2\n3\n", 1, 2, 3},
        {"CR alone", "1\r2\r\r3\r", 1, 2, 3},
        {"no final line end", "1\n2\n3", 1, 2, 3},
        {"blanks and tabs before", "  1\n\t2\n \t 3\n", 1, 2, 3},
        {"empty lines skipped", "\n\n1\r\n\r\n  \n2\n\t\n3\n", 1, 2, 3},
        {"text after a blank ignored", "1 x\n2\tnotes 99\n3   -\n", 1, 2, 3},
        {"one number a line only", "1 2\n3\n4\n", 1, 3, 4},
        {"signs", "-1\n+7\n-0\n", 0xFFFF, 7, 0},
        {"modulo 65536", "65536\n65537\n-65535\n", 0, 1, 1},
        {"32-bit limits",
         "2147483647\n-2147483648\n0000000000000000000000000000000000000000000012\n", 0xFFFF, 0,
         12},
        {"end-of-file byte",
         "1\n2\n\x1A"
         "garbage\n",
         1, 2, 0},
        {"short file", "9\n", 9, 0, 0},
        {"empty file", "", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const auto image = ParseImageText(c.text);
        // GoogleTest evaluates the streamed message only when the assertion fails, so error() is
        // not asked of a good result. The assertion also leaves the test before the dereferences
        // below could meet an error.
        ASSERT_TRUE(image) << c.name << ": " << DescribeFileError(image.error());
        EXPECT_EQ((*image)[0], c.word0) << c.name;
        EXPECT_EQ((*image)[1], c.word1) << c.name;
        EXPECT_EQ((*image)[2], c.word2) << c.name;
        for (std::size_t w = 3; w < kImageWords; ++w) ASSERT_EQ((*image)[w], 0) << c.name << w;
    }

    // -1 and 65535 load the same image; words after a 1000-line file are 0; lines after the
    // 1280th number are not read.
    const auto minusOnes = ParseImageText(Lines(1280, "-1\r\n"));
    const auto maxima = ParseImageText(Lines(1280, "65535\n"));
    ASSERT_TRUE(minusOnes && maxima);
    EXPECT_EQ(*minusOnes, *maxima);
    // The sign is not kept: 0xFFFF is written as 65535 whichever way it was read, so loading and
    // saving may change the text of a file but not its words.
    EXPECT_EQ(FormatImageText(*minusOnes), Lines(1280, "65535\r\n"));

    const auto thousand = ParseImageText(Lines(1000, "7\n"));
    ASSERT_TRUE(thousand);
    EXPECT_EQ((*thousand)[999], 7);
    EXPECT_EQ((*thousand)[1000], 0);
    EXPECT_EQ((*thousand)[1279], 0);

    // The tail would be refused as not a number if it were parsed, so success alone shows that
    // reading stops in time.
    const auto longer = ParseImageText(Lines(1280, "5\n") + "not read\n");
    ASSERT_TRUE(longer);
    EXPECT_EQ((*longer)[1279], 5);
}

TEST(ConfigFileReading, RefusesTheWholeFileNamingTheLine) {
    // The line counts from 1 and includes empty lines, while wordsRead counts just the numbers
    // accepted before the bad one, so the two can drift apart. The token is the offending text up
    // to the next blank or line end, cut to 40 characters.
    struct Case {
        std::string text;
        FileErrorKind kind;
        int line;
        int wordsRead;
        std::string token;
    };
    const Case cases[] = {
        {"1\n2\n12a\n", FileErrorKind::NotANumber, 3, 2, "12a"},
        {"1\r\n\r\n\r\nabc def\r\n", FileErrorKind::NotANumber, 4, 1, "abc"},
        {"-\n", FileErrorKind::NotANumber, 1, 0, "-"},
        {"1\r2\r\n\r\r\n7 x\rq\r", FileErrorKind::NotANumber, 6, 3, "q"},
        {"+ 5\n", FileErrorKind::NotANumber, 1, 0, "+"},
        {"--1\n", FileErrorKind::NotANumber, 1, 0, "--1"},
        {"1.5\n", FileErrorKind::NotANumber, 1, 0, "1.5"},
        {"0x10\n", FileErrorKind::NotANumber, 1, 0, "0x10"},
        {"$FF\n", FileErrorKind::NotANumber, 1, 0, "$FF"},
        {"12,\n", FileErrorKind::NotANumber, 1, 0, "12,"},
        {"1\n2147483648\n", FileErrorKind::OutOfRange, 2, 1, "2147483648"},
        {"-2147483649\n", FileErrorKind::OutOfRange, 1, 0, "-2147483649"},
        {"99999999999x\n", FileErrorKind::NotANumber, 1, 0, "99999999999x"},
        {std::string(100, 'z') + "\n", FileErrorKind::NotANumber, 1, 0, std::string(40, 'z')},
    };
    for (const Case& c : cases) {
        const auto image = ParseImageText(c.text);
        ASSERT_FALSE(image) << c.text;
        EXPECT_EQ(image.error().kind, c.kind) << c.text;
        EXPECT_EQ(image.error().line, c.line) << c.text;
        EXPECT_EQ(image.error().wordsRead, c.wordsRead) << c.text;
        EXPECT_EQ(image.error().token, c.token) << c.text;
    }
    // A bad token late in a full file still refuses everything before it.
    std::string text = Lines(1279, "1\n") + "x\n";
    const auto late = ParseImageText(text);
    ASSERT_FALSE(late);
    EXPECT_EQ(late.error().line, 1280);
}

TEST(ConfigFileReading, MessagesAreFrench) {
    FileError error;
    error.kind = FileErrorKind::NotANumber;
    error.token = "12a";
    EXPECT_EQ(DescribeFileError(error), "ce n'est pas un nombre : 12a");
    error.kind = FileErrorKind::OutOfRange;
    EXPECT_EQ(DescribeFileError(error), "nombre hors limites : 12a");
    error.token = "\x1B]0;x\x07";  // a terminal control sequence is never passed on
    EXPECT_EQ(DescribeFileError(error), "nombre hors limites : ?]0;x?");
    // The token of the case before is still set, so the exact match also shows that a system error
    // does not print it. The kind picks the first half of the message and systemError the second.
    error.kind = FileErrorKind::CannotOpen;
    error.systemError = ENOENT;
    EXPECT_EQ(DescribeFileError(error),
              "lecture impossible : fichier ou répertoire introuvable"_cp);
    error.kind = FileErrorKind::CannotWrite;
    error.systemError = ENOSPC;
    EXPECT_EQ(DescribeFileError(error), "écriture impossible : disque plein"_cp);
}

TEST(ConfigFileWriting, WritesCrLfLinesAndReadsBackTheSameWords) {
    // The seed is fixed and the standard defines the sequence of mt19937, so each run tests the
    // same words and a failure can be repeated.
    std::mt19937 random(7);
    Image image;
    for (auto& w : image) w = static_cast<std::uint16_t>(random());
    image[0] = 0;
    image[1] = 65535;
    image[2] = 10;
    const std::string text = FormatImageText(image);
    // The three words set by hand make the start predictable: "0" with its line end takes 3
    // characters, "65535" takes 7 and "10" with its CR the last 3 of the 13.
    EXPECT_EQ(text.substr(0, 13), "0\r\n65535\r\n10\r");
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find("\n\n"), std::string::npos);

    ScratchDir dir;
    const auto path = dir / "CONFIG.TR8";
    ASSERT_TRUE(WriteImageFile(path, image));
    EXPECT_EQ(ReadBytes(path), text);
    const auto back = ReadImageFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, image);
}

TEST(ConfigFileWriting, ReplacingKeepsPermissionsAndAFailureKeepsTheOldFile) {
    ScratchDir dir;
    const auto path = dir.Write("OLD.TR8", "old contents\r\n");
    // The mode is set by hand so that the check below does not rest on the umask of whoever runs
    // the test.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    Image image{};
    image[5] = 42;
    ASSERT_TRUE(WriteImageFile(path, image));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type from st_mode but keeps setuid, setgid and sticky next to the
    // permissions, so none of these may appear either.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ((*ReadImageFile(path))[5], 42);

    // Saving through a link replaces the file it names and keeps the link.
    const auto link = dir / "LINK.TR8";
    // The target is relative, so it counts from the directory of the link and not from the working
    // directory. A writer that resolves the link itself has to respect that.
    std::filesystem::create_symlink("OLD.TR8", link);
    image[5] = 43;
    ASSERT_TRUE(WriteImageFile(link, image));
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ((*ReadImageFile(path))[5], 43);

    // A directory in the way, or a missing directory: reported, nothing changed or left behind.
    std::filesystem::create_directory(dir / "SUB.TR8");
    const auto onDirectory = WriteImageFile(dir / "SUB.TR8", image);
    ASSERT_FALSE(onDirectory);
    EXPECT_EQ(onDirectory.error().kind, FileErrorKind::CannotWrite);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "SUB.TR8"));
    const auto missing = WriteImageFile(dir / "NONE" / "X.TR8", image);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().systemError, ENOENT);

    // The iterator also returns names that start with a dot, so a hidden temporary file would be
    // counted. It does not descend into SUB.TR8.
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path()))
        ++entries;
    EXPECT_EQ(entries, 3);  // OLD.TR8, LINK.TR8, SUB.TR8: no temporary file left
}

TEST(ConfigFileReading, FilesThatCannotBeRead) {
    ScratchDir dir;
    const auto missing = ReadImageFile(dir / "NONE.TR8");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(missing.error().systemError, ENOENT);

    // On POSIX systems a directory can be opened for reading and fails only when it is read, yet
    // the caller must still get CannotOpen.
    const auto directory = ReadImageFile(dir.path());
    ASSERT_FALSE(directory);
    EXPECT_EQ(directory.error().kind, FileErrorKind::CannotOpen);

    const auto bad = ReadImageFile(dir.Write("BAD.TR8", "1\r\n2\r\nx3\r\n"));
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().line, 3);
}

TEST(DefaultConfiguration, FoundWithoutRegardToCaseInTheFirstDirectoryThatHasIt) {
    ScratchDir first;
    ScratchDir second;
    const std::vector<std::filesystem::path> dirs{first.path(), second.path()};

    // Both directories exist but are empty. That is reported like a missing file, with ENOENT.
    const auto none = LoadDefaultConfiguration(dirs);
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error().kind, FileErrorKind::CannotOpen);
    EXPECT_EQ(none.error().systemError, ENOENT);

    second.Write("PROGDEF.TR8", "2\r\n");
    auto loaded = LoadDefaultConfiguration(dirs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->image[0], 2);
    // The path returned is spelled as on disk, so a caller can show it or open it on a file system
    // that tells upper from lower case.
    EXPECT_EQ(loaded->path, second / "PROGDEF.TR8");

    first.Write("progdef.tr8", "1\n");
    loaded = LoadDefaultConfiguration(dirs);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->image[0], 1);
    EXPECT_EQ(loaded->path, first / "progdef.tr8");

    // The second directory still holds a good file, yet the search does not fall back on it: the
    // first match decides, and its errors are reported instead of being hidden by another
    // configuration.
    first.Write("progdef.tr8", "1\nbad\n");
    const auto damaged = LoadDefaultConfiguration(dirs);
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().kind, FileErrorKind::NotANumber);
    EXPECT_EQ(damaged.error().line, 2);
}

// The shipped PROGDEF.TR8 is the writer's output for DefaultConfigurationImage(). After changing
// that image, regenerate the file with
//   TR8_WRITE_DEFAULT_CONFIGURATION=1 build/tr8_tests --gtest_filter='DefaultConfiguration.*'
TEST(DefaultConfiguration, ShippedFileIsTheWritersOutput) {
    const Image image = DefaultConfigurationImage();
    const std::filesystem::path shipped =
        std::filesystem::path(TR8_SOURCE_DIR) / "data" / std::string(kDefaultConfigurationName);
    // The mere presence of the variable counts, so even "0" or an empty value rewrites the file in
    // the source tree.
    if (std::getenv("TR8_WRITE_DEFAULT_CONFIGURATION") != nullptr) {
        ASSERT_TRUE(WriteImageFile(shipped, image));
    }
    EXPECT_EQ(ReadBytes(shipped), FormatImageText(image));
}

TEST(DefaultConfiguration, IsAnEmptyMobileConfigurationOnErasedMemory) {
    const Image image = DefaultConfigurationImage();
    WorkingTables t = StartupTables();
    DecodeImage(image, t);
    EXPECT_EQ(t.channelCount, 0);
    for (int n = 1; n <= kChannelTotal; ++n) EXPECT_FALSE(t.channels[n].present) << n;
    EXPECT_FALSE(t.selCallPresent);
    EXPECT_TRUE(t.model);
    EXPECT_TRUE(t.modelCopy);
    EXPECT_GE(t.functions.volume, 1);
    EXPECT_LE(t.functions.volume, 7);
    EXPECT_EQ(t.scan.stopTone, kNoTone);
    EXPECT_FALSE(t.audioOnSelCall);
    for (std::size_t w = 0; w < kImageWords; ++w) {
        // The first 495 words are the 99 channel records of 5 words each and get their own loop
        // below. Taken together, the two loops let only words 1024 to 1046 differ from 0xFFFF.
        if (w < 495 || (w >= 1024 && w <= 1046)) continue;
        EXPECT_EQ(image[w], 0xFFFF) << w;
    }
    for (std::size_t w = 0; w < 495; ++w) EXPECT_EQ(image[w], 0xFFFF) << w;

    // Loading it and saving it unedited changes nothing.
    Image again = image;
    // The target starts as a copy of the image, so any word that EncodeImage does not write stays
    // equal. What is tested is that the words it does write come back unchanged.
    EncodeImage(t, again);
    EXPECT_EQ(again, image);
}

}  // namespace
}  // namespace tr8::config
