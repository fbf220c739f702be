#include "terminal/terminal_description.h"

// curses and its description of capabilities by name: their macros (columns, lines, ...) stay in
// this file.
#include <curses.h>
#include <term.h>

namespace tr8::terminal {

TerminalFitness DescribeTerminal(const char* type, int fd) {
    int error = 0;
    if (setupterm(type, fd, &error) != OK) return TerminalFitness::Unknown;
    const char* move = tigetstr("cup");
    const bool canPlace = move != nullptr && move != reinterpret_cast<char*>(-1) && *move != '\0';
    del_curterm(cur_term);
    return canPlace ? TerminalFitness::Usable : TerminalFitness::CannotPlace;
}

}  // namespace tr8::terminal
