#pragma once

// The options file OPTION.8TR: 23 lines, one decimal number each, ended by CR LF. Lines 1..22
// are colour bytes (background, then foreground, pair after pair), line 23 the serial port
// (0 = COM1, any other value COM2).

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tr8::options {

inline constexpr std::size_t kOptionValueCount = 23;

// The values of the file in line order.
using OptionValues = std::array<std::uint8_t, kOptionValueCount>;

// Line indexes (0-based) of the values.
enum class OptionLine : std::size_t {
    MainMenuInactive = 0,  // background, foreground
    MainMenuActive = 2,
    MainMenuFirstLetter = 4,
    YesNoInactive = 6,
    YesNoActive = 8,
    YesNoFirstLetter = 10,
    MessageNormal = 12,
    MessageHighlight = 14,
    ListNormal = 16,
    ListHighlight = 18,
    Alert = 20,
    SerialPort = 22,
};

// Reads the values line by line into `values`, in file order. Each line holds a decimal number,
// optionally preceded by blanks; whatever follows the digits on the line is ignored and the low
// eight bits of the number are kept, with no range test. Reading stops at the first line without
// a number or at the end of the text: the values before it are stored, the later ones stay as
// they were. CR LF and LF line ends are both accepted. Returns the number of values stored.
std::size_t ParseOptionValues(std::string_view text, OptionValues& values);

// The file text: each value in decimal, without sign or leading zeros, followed by CR LF.
std::string FormatOptionValues(const OptionValues& values);

}  // namespace tr8::options
