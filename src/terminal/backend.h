#pragma once

// What a terminal backend does for the platform layer: show the grid with the cursor, give keys
// with a time limit, ring the bell, sound a tone where it can. The ncurses backend drives a real
// terminal; the headless backend serves tests.

#include <optional>

#include "platform/clock.h"
#include "terminal/keys.h"
#include "terminal/screen.h"

namespace tr8::terminal {

struct CursorState {
    int column = 1;  // screen coordinates
    int row = 1;
    bool visible = true;
};

enum class WaitResult { Key, Descriptor, TimedOut };

class Backend {
  public:
    virtual ~Backend() = default;

    virtual void Present(const Screen& screen, const CursorState& cursor) = 0;
    // Waits up to timeoutMs (0: only what is already typed; negative: without limit) for a key.
    // Returns TimedOut also when a terminating signal cut the wait short (see exit.h).
    // extraFd, when not negative, ends the wait with Descriptor once it is readable.
    virtual WaitResult WaitKey(int timeoutMs, int extraFd, Key& key) = 0;
    // Waits up to timeoutMs (negative: without limit) until fd is readable, leaving keys
    // unread; true when it is. Also cut short by a terminating signal. This form lets the time
    // pass on the backend's clock and looks at fd before and after, which is what a backend on
    // virtual time needs; a backend on a real terminal wakes as soon as fd is readable.
    virtual bool WaitDescriptor(int fd, int timeoutMs);
    virtual void Bell() = 0;
    // Starts a tone of hz (0 stops it); false when this backend has no tone.
    virtual bool Tone(int hz) = 0;
    virtual platform::Clock& GetClock() = 0;
    // The screen shows no colours (or the user asked for none).
    virtual bool Monochrome() const = 0;
};

}  // namespace tr8::terminal
