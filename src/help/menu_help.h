#pragma once

// The help procedure of every menu: the menu calls it on F1 with the number of the highlighted
// entry, and it shows that entry's topic of the topic table in the help window. An entry
// without a topic does nothing. A menu gets its procedure by its place in the table:
//
//     ui::PullDownMenu menu(..., help::HelpFor(help::HelpMenu::Functions));

#include "help/topics.h"

namespace tr8::help {

// Called with the highlighted entry (1-based); converts to the menus' help callback.
using HelpProcedure = void (*)(int entry);

// Shows the topic of entry `entry` of `menu`; nothing for an entry without one.
void ShowMenuHelp(HelpMenu menu, int entry);

template <HelpMenu Menu>
void MenuHelp(int entry) {
    ShowMenuHelp(Menu, entry);
}

// The help procedure of `menu`.
HelpProcedure HelpFor(HelpMenu menu);

}  // namespace tr8::help
