// The help file reader on any bytes. The input's first line is the topic looked for, the rest
// the help file; the shown text must keep the window's bounds whatever the file holds.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "help/help_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::help;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const auto split = input.find('\n');
    const std::string_view topic = split == std::string_view::npos
                                       ? std::string_view("*PRELIMINAIRE")
                                       : input.substr(0, split);
    const std::string_view file = split == std::string_view::npos ? input : input.substr(split + 1);

    std::istringstream in{std::string(file)};
    const HelpText text = ReadTopic(in, topic);

    Check(!text.lines.empty() && text.lines.size() <= MaxHelpLines);
    for (const auto& line : text.lines) {
        Check(line.size() <= HelpLineWidth);
        Check(line.find('\n') == std::string::npos);
    }
    // A found topic is a line of the file cut to the window's width. Its text stops at the
    // first empty line, so every kept line holds something, unless the topic has no text and
    // the window shows the topic line itself.
    if (text.found) {
        Check(topic.size() <= HelpLineWidth && file.find(topic) != std::string_view::npos);
        const bool ownName = text.lines.size() == 1 && text.lines.front() == topic;
        if (!ownName) {
            for (const auto& line : text.lines) Check(!line.empty());
        }
    }

    // The same file read again gives the same text: nothing is kept between look-ups.
    std::istringstream again{std::string(file)};
    const HelpText second = ReadTopic(again, topic);
    Check(second.found == text.found && second.lines == text.lines);
    return 0;
}
