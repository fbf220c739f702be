/*
 * Checks how a topic's text is read from a help file and how that file is found on disk. The
 * ReadTopic tests feed text from memory: the reader looks for a line equal to the topic, collects
 * the lines up to the next empty one or the end, and cuts them to the window's size. When no line
 * matches, the file's last non-empty line is returned with found set to false, so the window still
 * has something to show. The lookup tests build real directories and check the order of search,
 * first the start directory and then the data directories.
 */
#include "help/help_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tr8::help {
namespace {

using Lines = std::vector<std::string>;

// Each call reads from a new stream, so a search always starts at the beginning of the contents.
HelpText Read(const std::string& contents, std::string_view topic) {
    std::istringstream in(contents);
    return ReadTopic(in, topic);
}

// Joins lines with the given line end, the last line ended too.
std::string File(const Lines& lines, std::string_view end = "\r\n") {
    std::string out;
    for (const auto& line : lines) out += line + std::string(end);
    return out;
}

// The sample holds the awkward cases: "*VIDE" has no text, "*FLOTTE 1" contains a blank and begins
// with the absent name "*FLOTTE", and "*LECTURE" ends with the file instead of an empty line. The
// accented letters are single CP437 bytes.
const Lines kSample = {
    "*PRELIMINAIRE",
    "Lisez le poste avant de le programmer.",
    "",
    "*TR/TRX",
    "Choix du mod"
    "\x8A"
    "le.",
    "",
    "*VIDE",
    "",
    "*BANDE_CANAUX",
    "Canaux de d"
    "\x82"
    "part et nombre.",
    "Espacement en Hz.",
    "",
    "*TOUCHE M/A",
    "Touche marche/arr"
    "\x88"
    "t.",
    "",
    "*FLOTTE 1",
    "Tons de la flotte 1.",
    "",
    "*LECTURE",
    "Lit le poste.",
    "Remplace la configuration.",
};

TEST(ReadTopic, FindsTopicsByTheirExactLine) {
    struct Case {
        std::string_view topic;
        Lines lines;
        bool found;
    };
    const std::vector<Case> cases = {
        {"*PRELIMINAIRE", {"Lisez le poste avant de le programmer."}, true},
        {"*TR/TRX", {"Choix du mod\x8Ale."}, true},
        {"*BANDE_CANAUX", {"Canaux de d\x82part et nombre.", "Espacement en Hz."}, true},
        {"*TOUCHE M/A", {"Touche marche/arr\x88t."}, true},
        {"*FLOTTE 1", {"Tons de la flotte 1."}, true},
        // The last topic runs to the end of the file without an empty line.
        {"*LECTURE", {"Lit le poste.", "Remplace la configuration."}, true},
        // A topic with no text shows its own name.
        {"*VIDE", {"*VIDE"}, true},
        // Missing, or written otherwise than the line: the window shows the file's last line.
        {"*ABSENT", {"Remplace la configuration."}, false},
        {"*lecture", {"Remplace la configuration."}, false},
        {"*LECTURE ", {"Remplace la configuration."}, false},
        {"LECTURE", {"Remplace la configuration."}, false},
        {"*FLOTTE", {"Remplace la configuration."}, false},
    };
    // The same results must come from files with CRLF and with plain LF, so the carriage return
    // may not count as part of a topic or text line.
    for (const auto& lineEnd : {"\r\n", "\n"}) {
        const std::string contents = File(kSample, lineEnd);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.topic) + (lineEnd[0] == '\n' ? " LF" : " CRLF"));
            const HelpText text = Read(contents, c.topic);
            EXPECT_EQ(text.lines, c.lines);
            EXPECT_EQ(text.found, c.found);
        }
    }
}

TEST(ReadTopic, TopicLinesWithExtraCharactersAreNotTopicLines) {
    // A trailing space, lower case or a leading blank keeps a line from naming the topic.
    for (const std::string line : {"*LECTURE ", "*Lecture", " *LECTURE", "*LECTURE\t"}) {
        SCOPED_TRACE(line);
        // A wrong match would return "texte". The fallback to the last line gives "dernier", so
        // the two outcomes cannot be confused.
        const HelpText text = Read(File({line, "texte", "", "*FIN", "dernier"}), "*LECTURE");
        EXPECT_FALSE(text.found);
        EXPECT_EQ(text.lines, Lines{"dernier"});
    }
}

TEST(ReadTopic, KeepsTheFirstFifteenLinesOfALongTopic) {
    Lines lines = {"*LONG"};
    for (int i = 1; i <= 20; ++i) lines.push_back("ligne " + std::to_string(i));
    lines.insert(lines.end(), {"", "*SUIVANT", "apr\x8As"});
    const std::string contents = File(lines);

    const HelpText text = Read(contents, "*LONG");
    // The size must be right before the last line is examined, hence the fatal check.
    ASSERT_EQ(text.lines.size(), MaxHelpLines);
    EXPECT_EQ(text.lines.front(), "ligne 1");
    EXPECT_EQ(text.lines.back(), "ligne 15");
    // The lines beyond the fifteenth are passed over like any other text.
    EXPECT_EQ(Read(contents, "*SUIVANT").lines, Lines{"apr\x8As"});
}

TEST(ReadTopic, CutsLinesToTheWindowWidthAndKeepsTheirBytes) {
    // Exactly the window width: this line must pass uncut, while the same line with "yz" added has
    // 47 characters and loses the last two.
    const std::string exact(45, 'x');
    // The zero byte is added as a character, because a string literal converted to std::string
    // would end at it. Box-drawing, accented and control bytes must all come through unchanged.
    const std::string cp437 = std::string("\xC9\xCD\xBB \x82\x85\x87 ") + '\0' + "\x01\xFF";
    // In the third text line the carriage return is the 45th character and "b" the 46th. Only the
    // one before the line feed belongs to the line end, so the inner one is kept and "b" is cut.
    const std::string contents = "*T\r\n" + exact + "\r\n" + exact + "yz\r\n" +
                                 std::string(44, 'a') + "\rb\r\n" + cp437 + "\r\n";
    const HelpText text = Read(contents, "*T");
    ASSERT_TRUE(text.found);
    EXPECT_EQ(text.lines, (Lines{exact, exact, std::string(44, 'a') + "\r", cp437}));
}

TEST(ReadTopic, MalformedFilesEndTheSearch) {
    struct Case {
        std::string name;
        std::string contents;
        Lines lines;
    };
    // One mebibyte without a line end must neither fail nor come back longer than 45 characters.
    const std::string huge(1 << 20, 'q');
    // None of these contents has the topic, so each gives the fallback line. A bare carriage
    // return does not end a line: "*A\rtexte\r*B\r" is a single line, from which only the final
    // one is removed. With no text at all the result is one empty line, never an empty list.
    const std::vector<Case> cases = {
        {"empty file", "", {""}},
        {"no line end", "*AUTRE texte sans fin", {"*AUTRE texte sans fin"}},
        {"one huge line", huge, {std::string(45, 'q')}},
        {"bare carriage returns", "*A\rtexte\r*B\r", {"*A\rtexte\r*B"}},
        {"only line ends", "\r\n\n\r\n", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const HelpText text = Read(c.contents, "*CHERCHE");
        EXPECT_FALSE(text.found);
        EXPECT_EQ(text.lines, c.lines);
    }
    // A topic found in a file cut short shows what is there.
    EXPECT_EQ(Read("*CHERCHE\r\ndebut", "*CHERCHE").lines, Lines{"debut"});
    // The topic line is the last thing in the file, so there is no text and the name stands in for
    // it.
    EXPECT_EQ(Read("*CHERCHE", "*CHERCHE").lines, Lines{"*CHERCHE"});
    // The carriage return is dropped before the comparison even when the file ends without its
    // line feed.
    EXPECT_EQ(Read("*CHERCHE\r", "*CHERCHE").lines, Lines{"*CHERCHE"});
}

// A stream that could not be opened acts like an empty file: a caller still gets one line to show.
TEST(ReadTopic, AFailedStreamGivesOneEmptyLine) {
    std::ifstream missing("/nonexistent/tr8aide.hlp");
    const HelpText text = ReadTopic(missing, "*LECTURE");
    EXPECT_FALSE(text.found);
    EXPECT_EQ(text.lines, Lines{""});
}

// A scratch start directory and data directory, removed afterwards.
class HelpFileLookup : public ::testing::Test {
  protected:
    void SetUp() override {
        std::random_device seed;
        // Random numbers in the name keep test runs at the same time from sharing, and removing,
        // one another's directories.
        root_ = std::filesystem::path(::testing::TempDir()) /
                ("tr8-help-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(root_ / "start");
        std::filesystem::create_directories(root_ / "data");
        location_.startDirectory = root_ / "start";
        // "missing" is never created, so a search that gets as far as "data" must first pass over
        // a directory that does not exist.
        location_.dataDirectories = {root_ / "missing", root_ / "data"};
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    std::filesystem::path Write(const std::string& dir, const std::string& name,
                                const std::string& contents) {
        const auto path = root_ / dir / name;
        // The temporary stream is closed at the end of this statement, so the contents are on disk
        // before a test looks the file up.
        std::ofstream(path, std::ios::binary) << contents;
        return path;
    }

    std::filesystem::path root_;
    HelpLocation location_;
};

TEST_F(HelpFileLookup, StartDirectoryFirstWithTheNameInAnyCase) {
    Write("data", "tr8aide.hlp", "*A\r\ndonnees\r\n");
    // Both directories hold a help file. The start directory must win even though its file is in
    // upper case and the other has the exact spelling.
    const auto start = Write("start", "TR8AIDE.HLP", "*A\r\ndepart\r\n");
    EXPECT_EQ(FindHelpFile(location_), start);
    EXPECT_TRUE(HelpFileAvailable(location_));
    EXPECT_EQ(LoadTopic(location_, "*A")->lines, Lines{"depart"});

    // The exact spelling wins over other spellings in the same directory.
    const auto exact = Write("start", "tr8aide.hlp", "*A\r\nexact\r\n");
    Write("start", "Tr8Aide.Hlp", "*A\r\nautre\r\n");
    EXPECT_EQ(FindHelpFile(location_), exact);
}

TEST_F(HelpFileLookup, FallsBackToTheDataDirectory) {
    const auto data = Write("data", "Tr8aide.hlp", "*A\r\ndonnees\r\n");
    // A directory or a near name in the start directory is not the help file.
    std::filesystem::create_directory(root_ / "start" / "tr8aide.hlp");
    // The name must match as a whole; a longer name that only begins with it does not count.
    Write("start", "tr8aide.hlp.bak", "*A\r\nvieux\r\n");
    EXPECT_EQ(FindHelpFile(location_), data);
    EXPECT_EQ(LoadTopic(location_, "*A")->lines, Lines{"donnees"});
}

TEST_F(HelpFileLookup, NoHelpFileAnywhere) {
    EXPECT_EQ(FindHelpFile(location_), std::nullopt);
    EXPECT_FALSE(HelpFileAvailable(location_));
    // No file gives no result at all, unlike a topic absent from an existing file, which gives a
    // text with found set to false.
    EXPECT_EQ(LoadTopic(location_, "*A"), std::nullopt);
    // A location that names no directory must be answered too, without an error.
    EXPECT_FALSE(HelpFileAvailable(HelpLocation{}));
}

}  // namespace
}  // namespace tr8::help
