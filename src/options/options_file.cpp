#include "options/options_file.h"

namespace tr8::options {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

std::size_t ParseOptionValues(std::string_view text, OptionValues& values) {
    std::size_t stored = 0;
    std::size_t pos = 0;
    while (stored < values.size() && pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;

        std::size_t i = 0;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        if (i == line.size() || !IsDigit(line[i])) break;
        // Only the low eight bits are kept, so the number is reduced as it is read and a long
        // run of digits cannot overflow.
        unsigned value = 0;
        for (; i < line.size() && IsDigit(line[i]); ++i) {
            value = (value * 10 + static_cast<unsigned>(line[i] - '0')) & 0xFFu;
        }
        values[stored++] = static_cast<std::uint8_t>(value);
    }
    return stored;
}

std::string FormatOptionValues(const OptionValues& values) {
    std::string text;
    for (std::uint8_t value : values) {
        text += std::to_string(value);
        text += "\r\n";
    }
    return text;
}

}  // namespace tr8::options
