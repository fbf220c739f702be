#include "help/help_file.h"

#include <algorithm>
#include <fstream>
#include <streambuf>
#include <system_error>

#include "platform/files.h"

namespace tr8::help {
namespace {

// Reads the next line into `line`, keeping at most `HelpLineWidth` characters and dropping
// the carriage return of a CRLF end. The rest of a longer line is read and dropped, so a file
// of any length, or with no line end at all, is read to its end in bounded memory. False at
// the end of the file (or on a read error) when no character was left.
bool NextLine(std::streambuf& in, std::string& line) {
    using Traits = std::streambuf::traits_type;
    line.clear();
    std::size_t length = 0;
    bool endsInCr = false;
    bool any = false;
    for (;;) {
        const auto c = in.sbumpc();
        if (Traits::eq_int_type(c, Traits::eof())) break;
        any = true;
        const char ch = Traits::to_char_type(c);
        if (ch == '\n') break;
        if (line.size() < HelpLineWidth) line.push_back(ch);
        ++length;
        endsInCr = ch == '\r';
    }
    // A final CR within the kept part was stored; beyond it, it never was.
    if (endsInCr && length <= HelpLineWidth) line.pop_back();
    return any;
}

}  // namespace

HelpText ReadTopic(std::istream& file, std::string_view topic) {
    HelpText text;
    std::streambuf* in = file.rdbuf();
    if (in == nullptr) {
        text.lines.emplace_back();
        return text;
    }
    std::string line;
    std::string last;
    while (NextLine(*in, line)) {
        last = line;
        if (line == topic) {
            text.found = true;
            break;
        }
    }
    if (text.found) {
        while (text.lines.size() < MaxHelpLines && NextLine(*in, line) && !line.empty()) {
            text.lines.push_back(line);
        }
    }
    if (text.lines.empty()) text.lines.push_back(last);
    return text;
}

HelpLocation DefaultHelpLocation() {
    return {platform::StartDirectory(), platform::DataDirectories()};
}

std::optional<std::filesystem::path> FindHelpFile(const HelpLocation& location) {
    std::vector<std::filesystem::path> directories;
    if (!location.startDirectory.empty()) directories.push_back(location.startDirectory);
    directories.insert(directories.end(), location.dataDirectories.begin(),
                       location.dataDirectories.end());
    return platform::FindFileIn(HelpFileName, directories);
}

bool HelpFileAvailable(const HelpLocation& location) {
    const auto path = FindHelpFile(location);
    if (!path) return false;
    std::ifstream file(*path, std::ios::binary);
    return file.is_open();
}

std::optional<HelpText> LoadTopic(const HelpLocation& location, std::string_view topic) {
    const auto path = FindHelpFile(location);
    if (!path) return std::nullopt;
    std::ifstream file(*path, std::ios::binary);
    if (!file.is_open()) return std::nullopt;
    return ReadTopic(file, topic);
}

}  // namespace tr8::help
