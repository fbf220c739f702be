#pragma once

// Prompts and value-entry dialogs. The editors never read values themselves: they call one of
// these, which opens a one-row framed box near the item being edited (interior on row y + 2,
// light grey with black text), shows a hint line with the allowed range on the bottom row,
// reads the value with ReadLine, refuses a bad value with the alarm and asks again, and closes
// the box and the hint line, leaving the screen as it was. Values come back through
// out-parameters, untouched when the user presses Esc (except EnterTone, which then stores a
// blank).

#include <cstdint>
#include <string>
#include <string_view>

namespace tr8::ui {

// A typed number: each decimal digit times its power of ten, added up, as an unsigned 16-bit
// value (the fields hold at most 3 digits). Only digits are ever passed in.
std::uint16_t DecimalValue(std::string_view digits);

// One, two or three different sequence numbers 1, 2, 3 in any order: 1, 2, 3, 12, 13, 21, 23,
// 31, 32, 123, 132, 213, 231, 312, 321.
bool IsCallTrain(std::string_view text);

}  // namespace tr8::ui
