#pragma once

// The status line on row 24: the name of the current configuration file (columns 1..14) and the
// radio model (columns 16..22), black on white, each saving what it covers.

#include <string_view>

namespace tr8::shell {

// Opens both windows of the status line and shows their texts.
void OpenStatusLine();
// Closes them in the reverse order of opening; the screen under them comes back.
void CloseStatusLine();
// Writes the current file name from column 2 of its window and clears the rest of the row.
void ShowFileName();
// Writes "TR_8" for the mobile model, "TRX8" for the portable one, from column 2.
void ShowModel();
// Both, for an operation that changed the file name and the model together.
void ShowStatus();

}  // namespace tr8::shell
