#pragma once

// The help file `tr8aide.hlp` is a CP437 text file divided into topics. A topic begins with a
// line that holds exactly its name, an asterisk and upper-case words ("*LECTURE"); its text is
// the lines that follow, up to the first empty line or the end of the file. Every look-up reads
// the file from its start; nothing of it is kept between look-ups.

#include <cstddef>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tr8::help {

inline constexpr std::string_view HelpFileName = "tr8aide.hlp";
// The help window is 45 columns wide and holds at most 15 rows (rows 8..22).
inline constexpr std::size_t HelpLineWidth = 45;
inline constexpr std::size_t MaxHelpLines = 15;
inline constexpr std::size_t MaxTopicLength = 30;

// What the help window shows for one topic: one to `MaxHelpLines` lines of at most
// `HelpLineWidth` CP437 bytes, kept as the file holds them.
struct HelpText {
    std::vector<std::string> lines;
    // The topic line was found. When it was not, `lines` is the file's last line, which is
    // what the window then shows.
    bool found = false;
};

// Looks `topic` up in the help file's contents. Lines may end in CRLF or LF; every line is cut
// to `HelpLineWidth` characters before it is compared or kept, so a topic line matches only
// when it is the topic name exactly (case and spaces count). A topic with no text gives its own
// name as the one line; a topic of more than `MaxHelpLines` lines keeps its first ones.
HelpText ReadTopic(std::istream& file, std::string_view topic);

// Where the help file is looked for: the directory the program was started in, then the data
// directories installed with it, in order.
struct HelpLocation {
    std::filesystem::path startDirectory;
    std::vector<std::filesystem::path> dataDirectories;
};

// The directory the program was started in, then the data/ copy next to an uninstalled
// executable and the installed data directory.
HelpLocation DefaultHelpLocation();

// The help file to read: in the first directory of `location` that holds a regular file whose
// name is `tr8aide.hlp` without regard to case (the exact spelling first when several differ
// only in case). Nothing when no directory holds one.
std::optional<std::filesystem::path> FindHelpFile(const HelpLocation& location);

// The start-up check: the help file is found and can be opened for reading.
bool HelpFileAvailable(const HelpLocation& location);

// Opens the help file anew and looks `topic` up; nothing when the file is missing or cannot be
// opened.
std::optional<HelpText> LoadTopic(const HelpLocation& location, std::string_view topic);

}  // namespace tr8::help
