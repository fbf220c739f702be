#pragma once

// What the terminal description (terminfo) of a terminal type says, asked before the terminal is
// taken over.

namespace tr8::platform {

// True when a description of `type` (null: the type TERM names) exists and can place the cursor
// anywhere on the screen; `fd` is the terminal's output. Nothing is sent to the terminal.
bool CanPlaceCursor(const char* type, int fd);

}  // namespace tr8::platform
