/*
 * Plays a prepared script of key bursts and actions in place of a terminal, and records what was
 * presented and sounded. WaitKey drives it: typed keys go first, then script steps, and only when
 * both are used up does a timeout pass on the virtual clock.
 */
#include "terminal/headless_backend.h"

#include <poll.h>

#include <utility>

namespace tr8::terminal {

void HeadlessBackend::QueueKeys(std::vector<Key> burst) {
    script_.emplace_back(std::move(burst));
}

void HeadlessBackend::QueueAction(std::function<void()> action) {
    script_.emplace_back(std::move(action));
}

void HeadlessBackend::TypeNow(const std::vector<Key>& keys) {
    typed_.insert(typed_.end(), keys.begin(), keys.end());
}

void HeadlessBackend::Present(const Screen& screen, const CursorState& cursor) {
    presented_ = screen;
    cursor_ = cursor;
    ++presentCount_;
    // Runs last, so the callback finds the new screen, cursor and count in place.
    if (onPresent_) onPresent_();
}

WaitResult HeadlessBackend::WaitKey(int timeoutMs, int extraFd, Key& key) {
    for (;;) {
        if (!typed_.empty()) {
            key = typed_.front();
            typed_.pop_front();
            return WaitResult::Key;
        }
        // A look at typed keys only must not consume a script step.
        if (timeoutMs == 0) return WaitResult::TimedOut;
        if (extraFd >= 0) {
            pollfd fd{extraFd, POLLIN, 0};
            if (::poll(&fd, 1, 0) > 0) return WaitResult::Descriptor;
        }
        if (script_.empty()) break;
        Step step = std::move(script_.front());
        // The step is removed before it runs, so an action may itself queue keys or further steps.
        script_.pop_front();
        if (auto* burst = std::get_if<std::vector<Key>>(&step)) {
            typed_.insert(typed_.end(), burst->begin(), burst->end());
        } else {
            std::get<std::function<void()>>(step)();
        }
    }
    if (extraFd >= 0) {
        // Whatever feeds the descriptor runs in real time (a reader thread, a simulated radio).
        pollfd fd{extraFd, POLLIN, 0};
        if (::poll(&fd, 1, timeoutMs < 0 ? 10000 : timeoutMs) > 0) return WaitResult::Descriptor;
    }
    // Nothing could end this wait any more, so it throws instead of hanging.
    if (timeoutMs < 0) throw HeadlessScriptExhausted();
    clock_.Advance(timeoutMs);
    return WaitResult::TimedOut;
}

bool HeadlessBackend::Tone(int hz) {
    if (!hasTone_) return false;
    // A duration of -1 marks a tone still sounding. Tone(440) at 100 ms followed by Tone(0) at 350
    // ms records 250 ms.
    if (!tones_.empty() && tones_.back().durationMs < 0) {
        tones_.back().durationMs = clock_.NowMs() - tones_.back().startMs;
    }
    if (hz > 0) tones_.push_back({hz, clock_.NowMs(), -1});
    return true;
}

}  // namespace tr8::terminal
