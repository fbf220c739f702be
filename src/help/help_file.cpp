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

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

// The file called `name` without regard to case in `directory`, if there is one. Kept behind
// this one function: it is the data-file look-up the whole program shares.
std::optional<std::filesystem::path> FindInDirectory(const std::filesystem::path& directory,
                                                     std::string_view name) {
    std::error_code ec;
    std::filesystem::directory_iterator it(directory, ec);
    if (ec) return std::nullopt;
    std::optional<std::filesystem::path> best;
    for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string entryName = it->path().filename().string();
        if (!SameNameIgnoringCase(entryName, name)) continue;
        std::error_code statusError;
        // Only a regular file (or a link to one) can be read to its end: a directory, a pipe
        // or a device of that name would fail or block.
        if (!std::filesystem::is_regular_file(it->status(statusError)) || statusError) continue;
        if (entryName == name) return it->path();
        if (!best || entryName < best->filename().string()) best = it->path();
    }
    return best;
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
    if (!location.startDirectory.empty()) {
        if (auto found = FindInDirectory(location.startDirectory, HelpFileName)) return found;
    }
    for (const auto& directory : location.dataDirectories) {
        if (auto found = FindInDirectory(directory, HelpFileName)) return found;
    }
    return std::nullopt;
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
