#include "platform/tty.h"

#include <unistd.h>

namespace tr8::platform {

bool IsTerminal(int fd) {
    return ::isatty(fd) == 1;
}

std::string ClearLinesAbove(int lines) {
    // Carriage return, cursor up (CUU), erase in display from the cursor (ED 0): ECMA-48, which
    // every terminal of today follows.
    std::string bytes = "\r";
    if (lines > 0) bytes += "\x1b[" + std::to_string(lines) + "A";
    return bytes + "\x1b[J";
}

}  // namespace tr8::platform
