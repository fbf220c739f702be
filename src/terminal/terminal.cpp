/*
 * Routes keyboard, delay, cursor and sound calls to the active backend, all through the one
 * TerminalState. Keys pass from the backend's WaitKey through Take into a byte queue, and ReadKey
 * empties that queue. The waiting functions for keys share WaitInto, which redraws, watches the
 * time limit and checks for a terminating signal. StartTerminal and StopTerminal own the real
 * backend; one given to SetBackend from outside stays its caller's.
 */
#include "terminal/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>

#include "platform/exit.h"
#include "terminal/console.h"
#include "terminal/ncurses_backend.h"

namespace tr8::terminal {

// A negative fd returns false at once, and a ready one returns true without waiting. With a time
// limit, the whole of it is slept on the backend's own clock before fd is looked at again, so data
// arriving midway is reported only at the end.
bool Backend::WaitDescriptor(int fd, int timeoutMs) {
    pollfd watched{fd, POLLIN, 0};
    if (fd < 0 || ::poll(&watched, 1, 0) > 0) return fd >= 0;
    if (timeoutMs < 0) return ::poll(&watched, 1, -1) > 0;
    GetClock().Sleep(timeoutMs);
    return ::poll(&watched, 1, 0) > 0;
}

namespace {

// Stands in before any terminal is started: shows nothing, has no keys, keeps virtual time.
class NoTerminal final : public Backend {
  public:
    void Present(const Screen&, const CursorState&) override {}
    WaitResult WaitKey(int timeoutMs, int, Key&) override {
        // No key can ever come from here, so a wait without limit would never end.
        if (timeoutMs < 0) {
            std::fprintf(stderr, "tr8: waiting for a key without a terminal\n");
            std::abort();
        }
        clock_.Sleep(timeoutMs);
        return WaitResult::TimedOut;
    }
    void Bell() override {}
    bool Tone(int) override { return false; }
    platform::Clock& GetClock() override { return clock_; }
    bool Monochrome() const override { return false; }

  private:
    platform::VirtualClock clock_;
};

// `active` is never null: it points at `none`, at `real`, or at a backend owned elsewhere.
struct TerminalState {
    NoTerminal none;
    Backend* active = &none;
    std::deque<std::uint8_t> typed;  // keys taken from the backend, not yet read
    std::uint16_t cursorShape = 0x0607;
    std::unique_ptr<TerminalBackend> real;
    platform::ExitActionId realExitAction = 0;
};

TerminalState& State() {
    static TerminalState state;
    return state;
}

// The code goes in before the scan code, the order in which ReadKey hands them out.
void Take(const Key& key) {
    auto& typed = State().typed;
    typed.push_back(key.code);
    if (key.Extended()) typed.push_back(key.scan);
}

// Waits for a key into the typed buffer, for fd, or until the time limit.
WaitResult WaitInto(int fd, int timeoutMs) {
    TerminalState& state = State();
    // Bytes already queued win over everything else: no redraw, and fd is not looked at.
    if (!state.typed.empty()) return WaitResult::Key;
    // A zero limit is a mere poll, so a loop around KeyPressed does not redraw on each pass.
    if (timeoutMs != 0) Present();
    platform::Clock& clock = state.active->GetClock();
    const std::int64_t end = clock.NowMs() + timeoutMs;
    for (;;) {
        // Recomputed on each pass: if the backend comes back after 200 ms of a 500 ms limit, 300
        // are left. The floor of 0 matters, since a negative value would mean no limit.
        int left =
            timeoutMs < 0 ? -1 : static_cast<int>(std::max<std::int64_t>(0, end - clock.NowMs()));
        Key key;
        const WaitResult result = state.active->WaitKey(left, fd, key);
        if (result == WaitResult::Key) {
            Take(key);
            return result;
        }
        if (result == WaitResult::Descriptor) return result;
        platform::ExitIfInterrupted();
        // Still here with a signal pending: the work under way ends itself (OrderlyEnd).
        if (platform::InterruptPending()) return WaitResult::TimedOut;
        if (timeoutMs >= 0 && clock.NowMs() >= end) return WaitResult::TimedOut;
    }
}

}  // namespace

void SetBackend(Backend* backend) {
    TerminalState& state = State();
    state.active = backend ? backend : &state.none;
    // Unread bytes belong to the previous backend and go with it.
    state.typed.clear();
}

Backend& ActiveBackend() {
    return *State().active;
}

std::optional<std::string> StartTerminal() {
    TerminalState& state = State();
    if (state.real) return std::nullopt;
    platform::InstallExitHandlers();
    auto backend = MakeNcursesBackend();
    // On failure the new backend is destroyed on return and the active one stays in place.
    if (auto error = backend->Open()) return error;
    state.real = std::move(backend);
    SetBackend(state.real.get());
    state.realExitAction = platform::AddExitAction(StopTerminal);
    return std::nullopt;
}

void StopTerminal() {
    TerminalState& state = State();
    if (!state.real) return;
    platform::RemoveExitAction(state.realExitAction);
    // The switch comes before Close and reset, so that `active` never points at a destroyed
    // backend. One that was set in the meantime is left active.
    if (state.active == state.real.get()) SetBackend(nullptr);
    state.real->Close();
    state.real.reset();
}

void Present() {
    const Console& console = TheConsole();
    const CursorState cursor{console.CursorColumn(), console.CursorRow(),
                             (State().cursorShape & 0x2000) == 0};
    State().active->Present(TheScreen(), cursor);
}

// With ms at 0 or below it still redraws and checks for a signal.
void Delay(int ms) {
    Present();
    if (ms > 0) State().active->GetClock().Sleep(ms);
    platform::ExitIfInterrupted();
}

std::int64_t NowMs() {
    return State().active->GetClock().NowMs();
}

std::uint8_t ReadKey() {
    auto& typed = State().typed;
    while (typed.empty()) WaitInto(-1, -1);
    const std::uint8_t byte = typed.front();
    typed.pop_front();
    return byte;
}

bool KeyPressed() {
    // Needed here because WaitInto returns before its own check while bytes are queued.
    platform::ExitIfInterrupted();
    return WaitInto(-1, 0) == WaitResult::Key;
}

bool WaitForKey(int timeoutMs) {
    return WaitInto(-1, timeoutMs) == WaitResult::Key;
}

WaitResult WaitForKeyOr(int fd, int timeoutMs) {
    return WaitInto(fd, timeoutMs);
}

bool WaitForDescriptor(int fd, int timeoutMs) {
    Present();
    const bool ready = State().active->WaitDescriptor(fd, timeoutMs);
    platform::ExitIfInterrupted();
    return ready;
}

void DiscardKeys() {
    TerminalState& state = State();
    // Empties both places where keys wait: the queue here, then the backend.
    state.typed.clear();
    Key key;
    while (state.active->WaitKey(0, -1, key) == WaitResult::Key) {
    }
}

// New keys go behind the unread ones, so the typing order holds.
void KeepKeysTypedAhead() {
    Key key;
    while (State().active->WaitKey(0, -1, key) == WaitResult::Key) Take(key);
}

// Unlike DiscardKeys, leaves the queue alone.
void DropKeysTypedSince() {
    Key key;
    while (State().active->WaitKey(0, -1, key) == WaitResult::Key) {
    }
}

std::uint16_t CursorShape() {
    return State().cursorShape;
}
void SetCursorShape(std::uint16_t shape) {
    State().cursorShape = shape;
}

void Bell() {
    State().active->Bell();
}
bool Sound(int hz) {
    // Zero is kept from Tone here, as NoSound uses it for silence.
    return hz > 0 && State().active->Tone(hz);
}
void NoSound() {
    State().active->Tone(0);
}

bool MonochromeScreen() {
    return State().active->Monochrome();
}
std::uint16_t StartupTextMode() {
    return MonochromeScreen() ? 7 : 3;
}

}  // namespace tr8::terminal
