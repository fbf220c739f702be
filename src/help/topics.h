#pragma once

// Topics of the help file the program names itself. The topic F1 shows on a menu entry is held
// by the entry (ui::MenuEntry), beside its text and its action.

#include <string_view>

namespace tr8::help {

// The topic shown at start-up, before the menus appear.
inline constexpr std::string_view PreliminaryTopic = "*PRELIMINAIRE";

}  // namespace tr8::help
