#pragma once

// The help window: F1 in any menu and the start-up show one topic of the help file in a framed
// window until a key is pressed. The help file is opened, read and closed on every showing.

#include <string>
#include <string_view>

#include "help/help_file.h"

namespace tr8::help {

// Where the help window and the start-up check look for the help file. Until it is set, the
// directories of DefaultHelpLocation, taken at the first use.
void SetHelpLocation(HelpLocation location);
const HelpLocation& CurrentHelpLocation();

// Shows the topic's text in the help window, framed in double lines and titled "AIDE", with
// the interior at columns 20..64 and one row a text line from row 8 on (at most 15 rows), the
// hint "Appuyez sur une touche" on the bottom row; waits for a key, discards it with any other
// key waiting, and puts every cell of the screen back. A topic the file lacks shows the file's
// last line; a topic with no text shows its own name. Without a help file nothing is shown and
// no key is read.
void ShowHelp(std::string_view topic);

// The start-up check: the help file can be read. When it can, the preliminary topic is shown
// and the call returns once a key has been pressed; when it cannot, nothing is shown and the
// program is not to show its menus.
bool CheckHelpAtStartup();

// Why the start-up ended without a help file, for standard error (UTF-8): the file's name and
// every directory searched, in the order searched.
std::string MissingHelpFileMessage(const HelpLocation& location);

}  // namespace tr8::help
