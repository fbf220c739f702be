#pragma once

// The text terminal a descriptor may lead to: standard error of a batch command, the streams of
// the real terminal, a serial line.

#include <string>

namespace tr8::platform {

// True when the descriptor is a terminal.
bool IsTerminal(int fd);

// The bytes that take a text terminal's cursor to the start of the line `lines` above the
// current one (0: the current one) and clear everything from there down: a block of lines
// written below can then be written again in place.
std::string ClearLinesAbove(int lines);

}  // namespace tr8::platform
