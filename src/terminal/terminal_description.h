#pragma once

// What the terminal description (terminfo) of a terminal type says, asked before the terminal is
// taken over.

namespace tr8::terminal {

enum class TerminalFitness {
    Usable,       // described, and can place the cursor anywhere on the screen
    Unknown,      // no description of the type
    CannotPlace,  // described, but without cursor placing (dumb, a printing terminal)
};

// What the description of `type` (null: the type TERM names) says; `fd` is the terminal's
// output. Nothing is sent to the terminal. Needs curses loaded (LoadCurses).
TerminalFitness DescribeTerminal(const char* type, int fd);

}  // namespace tr8::terminal
