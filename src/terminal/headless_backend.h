#pragma once

// A terminal for tests: keys come from a script, time is virtual, the grid is read back.
//
// The script is a list of steps. A step of keys is one burst of typing: it reaches the keyboard
// when the program next waits for a key and none is waiting, all of it at once (so a keyboard
// flush discards the rest of the burst, not the bursts after it). A step of action is a test's
// own code, run at that moment, while the program waits with the grid presented. A wait without
// limit that finds the script finished throws HeadlessScriptExhausted; a wait with a limit lets
// that much virtual time pass.

#include <cstdint>
#include <deque>
#include <functional>
#include <stdexcept>
#include <variant>
#include <vector>

#include "terminal/backend.h"

namespace tr8::terminal {

struct HeadlessScriptExhausted : std::runtime_error {
    HeadlessScriptExhausted()
        : std::runtime_error("the program waits for a key the test never types") {}
};

struct ToneEvent {
    int hz = 0;
    std::int64_t startMs = 0;
    std::int64_t durationMs = -1;  // -1 while it sounds
    friend bool operator==(const ToneEvent&, const ToneEvent&) = default;
};

class HeadlessBackend final : public Backend {
  public:
    void QueueKeys(std::vector<Key> burst);
    void QueueAction(std::function<void()> action);
    // Keys typed while the program is busy elsewhere (inside a step of the test, say): they are
    // waiting at once, ahead of the script.
    void TypeNow(const std::vector<Key>& keys);
    // Keys typed but not read, and steps not reached.
    bool ScriptFinished() const { return typed_.empty() && script_.empty(); }

    void Present(const Screen& screen, const CursorState& cursor) override;
    WaitResult WaitKey(int timeoutMs, int extraFd, Key& key) override;
    void Bell() override { ++bells_; }
    bool Tone(int hz) override;
    platform::Clock& GetClock() override { return clock_; }
    bool Monochrome() const override { return monochrome_; }

    void SetMonochrome(bool monochrome) { monochrome_ = monochrome; }
    // Without a tone the speaker falls back on the bell, as on a terminal without one.
    void SetHasTone(bool hasTone) { hasTone_ = hasTone; }

    platform::VirtualClock& Time() { return clock_; }
    int Bells() const { return bells_; }
    const std::vector<ToneEvent>& Tones() const { return tones_; }
    void ClearSounds() {
        bells_ = 0;
        tones_.clear();
    }
    // The grid and cursor as last presented, and how many times.
    const Screen& Presented() const { return presented_; }
    const CursorState& PresentedCursor() const { return cursor_; }
    int PresentCount() const { return presentCount_; }
    // Called after each present: a test reads there a screen shown only during a delay.
    void OnPresent(std::function<void()> observer) { onPresent_ = std::move(observer); }

  private:
    using Step = std::variant<std::vector<Key>, std::function<void()>>;

    std::deque<Key> typed_;
    std::deque<Step> script_;
    platform::VirtualClock clock_;
    Screen presented_;
    CursorState cursor_;
    int presentCount_ = 0;
    std::function<void()> onPresent_;
    int bells_ = 0;
    std::vector<ToneEvent> tones_;
    bool monochrome_ = false;
    bool hasTone_ = true;
};

}  // namespace tr8::terminal
