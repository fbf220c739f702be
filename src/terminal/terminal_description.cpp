/*
 * Loads a terminal type's terminfo entry, looks for cursor addressing and frees the entry again.
 */
#include "terminal/terminal_description.h"

#include "terminal/curses_library.h"

namespace tr8::terminal {

TerminalFitness DescribeTerminal(const char* type, int fd) {
    const CursesLibrary& curses = Curses();
    int error = 0;
    if (curses.setUpTerm(type, fd, &error) != OK) return TerminalFitness::Unknown;
    const char* move = curses.tiGetStr("cup");
    // tigetstr gives null for an absent capability, and -1 cast to a pointer for a name that is no
    // string capability.
    const bool canPlace = move != nullptr && move != reinterpret_cast<char*>(-1) && *move != '\0';
    curses.delCurTerm(*curses.curTerm);
    return canPlace ? TerminalFitness::Usable : TerminalFitness::CannotPlace;
}

}  // namespace tr8::terminal
