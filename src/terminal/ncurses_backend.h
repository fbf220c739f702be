#pragma once

// The real terminal, through ncursesw. The grid is drawn at the top left of the terminal, CP437
// shown as the matching Unicode characters (in a locale that is not UTF-8: line-drawing
// characters for frames and the closest ASCII letter for the rest), the sixteen PC colours as
// terminal colours (on 256 colours the fixed entries nearest to them, on sixteen the terminal's
// own, on eight bright ones through bold), monochrome when the terminal has no colours or
// NO_COLOR is set. A terminal that cannot place the cursor is refused. A terminal smaller than the
// grid is first asked, once, for a window that holds it (the xterm window-size request; never
// through tmux or screen, never when the output is not a terminal); when it takes it within a
// moment, it gets its old size back on Close. Otherwise it shows a one-line request to enlarge it,
// and keys typed meanwhile are dropped (nobody sees what they would act on). Keys are read raw and
// decoded by KeyDecoder: Ctrl-C and Ctrl-Z are keys.

#include <memory>
#include <optional>
#include <string>

#include "terminal/backend.h"

namespace tr8::terminal {

class TerminalBackend : public Backend {
  public:
    // Takes over the terminal; a French message when it cannot.
    virtual std::optional<std::string> Open() = 0;
    // Puts every terminal setting back, in the reverse order of Open.
    virtual void Close() = 0;
};

// Where a terminal backend runs. The program runs on its own terminal (standard input and
// output); the benchmarks give other descriptors, which are then not checked to be terminals.
struct TerminalStreams {
    int input = 0;
    int output = 1;
    std::string type;  // the terminal type; empty: TERM's
};

std::unique_ptr<TerminalBackend> MakeNcursesBackend(TerminalStreams streams = {});

}  // namespace tr8::terminal
