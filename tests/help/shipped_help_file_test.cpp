/*
 * Checks that the shipped help file equals the conversion of its source, that its layout fits the
 * help window, that its topics are those the menus ask for, and that the help's own reader finds
 * them. The tests work on raw bytes, so one changed character or line end is enough to fail. When
 * the environment variable is set, the first test rewrites the file before comparing, and tests
 * run after it read the new one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "help/help_file.h"
#include "help/topics.h"
#include "platform/cp437.h"
#include "shell/top_menu.h"

// The shipped help file data/tr8aide.hlp is generated from its UTF-8 source
// src/help/tr8aide.txt: CP437 bytes, CRLF line ends. Run the tests with TR8_WRITE_HELP_FILE=1
// to write it anew after editing the source.

namespace tr8::help {
namespace {

const std::filesystem::path kSource =
    std::filesystem::path(TR8_SOURCE_DIR) / "src/help/tr8aide.txt";
const std::filesystem::path kShipped = std::filesystem::path(TR8_SOURCE_DIR) / "data/tr8aide.hlp";

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in.is_open()) << path;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Converts to CP437 first, then puts a CR before each LF: "a\nb" becomes "a\r\nb". A CR already in
// the source would give "\r\r\n", which the layout test below rejects as a bare CR.
std::string BuildHelpFile(std::string_view utf8) {
    std::string out;
    for (const char c : platform::Utf8ToCp437(utf8)) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Lines come without their CRLF, so "a\r\n\r\n" gives "a" and "". Text after the last CRLF is not
// returned but leaves start short of the end, which is reported as a failure.
std::vector<std::string> SplitCrlf(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(bytes.substr(start, end - start));
    }
    EXPECT_EQ(start, bytes.size()) << "the file must end with CRLF";
    return lines;
}

// Every topic a menu can show, with the start-up topic and the verification entry.
std::set<std::string> TableTopics() {
    std::set<std::string> topics = {std::string(PreliminaryTopic), "*VERIFICATION"};
    // The set counts a topic shared by several entries once, as the file must hold it once.
    for (const auto name : shell::AllMenuTopics()) topics.emplace(name);
    return topics;
}

TEST(ShippedHelpFile, IsGeneratedFromItsSource) {
    const std::string source = Slurp(kSource);
    // Every character of the source has a CP437 form.
    EXPECT_EQ(platform::Cp437ToUtf8(platform::Utf8ToCp437(source)), source);
    const std::string built = BuildHelpFile(source);
    if (std::getenv("TR8_WRITE_HELP_FILE") != nullptr) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read back below.
        std::ofstream(kShipped, std::ios::binary) << built;
    }
    EXPECT_EQ(Slurp(kShipped), built) << "regenerate with TR8_WRITE_HELP_FILE=1";
}

TEST(ShippedHelpFile, IsTopicsOfAtMostFifteenLinesOfFortyFiveCharacters) {
    const std::string bytes = Slurp(kShipped);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // With a CR as the very last byte, index i + 1 equals the size, where a string yields a
        // null character, so the check fails without reading past the end.
        if (bytes[i] == '\r') {
            ASSERT_EQ(bytes[i + 1], '\n') << "bare CR at byte " << i;
        }
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "bare LF at byte " << i;
        }
    }
    const std::vector<std::string> lines = SplitCrlf(bytes);
    const std::set<std::string> table = TableTopics();
    std::set<std::string> seen;
    // Topic line, its text, an empty line; the last topic ends with the file.
    for (std::size_t i = 0; i < lines.size();) {
        // Each round starts with i on a topic line. For "*A", "x", "", "*B", "y" the first round
        // stops at index 2, steps over the empty line and leaves i at 3; the second ends at 5, the
        // end of the file.
        const std::string& topic = lines[i];
        SCOPED_TRACE(topic);
        EXPECT_TRUE(table.count(topic)) << "a topic no menu shows";
        EXPECT_TRUE(seen.insert(topic).second) << "topic written twice";
        std::size_t count = 0;
        for (++i; i < lines.size() && !lines[i].empty(); ++i, ++count) {
            // CP437 has one byte per character, so the size in bytes is the width in columns.
            EXPECT_LE(lines[i].size(), HelpLineWidth) << lines[i];
            EXPECT_NE(lines[i].front(), '*') << "text line that reads as a topic";
            for (const char c : lines[i])
                EXPECT_GE(static_cast<unsigned char>(c), 0x20u) << lines[i];
        }
        EXPECT_GE(count, 1u);
        EXPECT_LE(count, MaxHelpLines);
        if (i < lines.size()) ++i;
        // Stops the test here, because the next round would take the empty line for a topic name.
        ASSERT_TRUE(i >= lines.size() || !lines[i].empty()) << "two empty lines in a row";
    }
    EXPECT_EQ(seen, table) << "every topic of the table has its text";
}

TEST(ShippedHelpFile, EveryTopicIsFoundWithItsText) {
    const std::string bytes = Slurp(kShipped);
    for (const auto& topic : TableTopics()) {
        SCOPED_TRACE(topic);
        std::istringstream in(bytes);
        const HelpText text = ReadTopic(in, topic);
        EXPECT_TRUE(text.found);
        ASSERT_FALSE(text.lines.empty());
        // The help window shows a topic's name when it has no text, so a first line equal to the
        // name would not prove that there is any.
        EXPECT_NE(text.lines.front(), topic);
    }
}

TEST(ShippedHelpFile, SaysToReadARadioBeforeItsFirstProgramming) {
    using namespace platform::literals;
    for (const auto topic : {"*PRELIMINAIRE", "*PROGRAMMATION"}) {
        SCOPED_TRACE(topic);
        std::istringstream in(Slurp(kShipped));
        std::string text;
        // The space keeps the last word of one line apart from the first word of the next.
        for (const auto& line : ReadTopic(in, topic).lines) text += line + " ";
        EXPECT_NE(text.find("Lecture"), std::string::npos);
        // The text is still CP437 here, so the accented word has to be converted before the
        // search.
        EXPECT_NE(text.find("première"_cp), std::string::npos);
    }
}

TEST(ShippedHelpFile, IsFoundInTheDataDirectory) {
    HelpLocation location;
    location.dataDirectories = {kShipped.parent_path()};
    EXPECT_TRUE(HelpFileAvailable(location));
    const auto text = LoadTopic(location, PreliminaryTopic);
    ASSERT_TRUE(text.has_value());
    EXPECT_TRUE(text->found);
}

}  // namespace
}  // namespace tr8::help
