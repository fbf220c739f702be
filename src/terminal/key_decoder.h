#pragma once

// Turns what a terminal sends for the keyboard (UTF-8 or single-byte characters and escape
// sequences) into DOS keys. Pure code: the caller feeds bytes with the time they arrived and
// tells it when time has passed, so a lone Esc is told apart from the start of a sequence by the
// escape delay alone.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "terminal/keys.h"

namespace tr8::terminal {

class KeyDecoder {
  public:
    // utf8: the terminal sends UTF-8; otherwise each byte of 80h and above is a Latin-1
    // character. escapeDelayMs: how long an Esc waits for the rest of a sequence.
    explicit KeyDecoder(bool utf8 = true, int escapeDelayMs = 40);

    void Feed(std::uint8_t byte, std::int64_t nowMs);
    // Settles pending input whose delay has run out at nowMs: a lone Esc becomes the Esc key, a
    // cut sequence or character is dropped.
    void Tick(std::int64_t nowMs);
    // The time at which pending input must be settled by Tick, when something is pending.
    std::optional<std::int64_t> Deadline() const;

    bool HasKey() const { return !keys_.empty(); }
    Key TakeKey();

    // A cursor position report was asked for and has not come in time: when it comes after all
    // ("ESC [ row ; column R"), it is taken for what it is, not for the F3 key it looks like.
    void AwaitLateCursorReport() { lateReport_ = true; }

  private:
    void Start(std::uint8_t byte, std::int64_t nowMs);
    void FinishSequence();
    void FinishUtf8();
    void Emit(Key key) { keys_.push_back(key); }
    void EmitCharacter(char32_t code);

    bool utf8_;
    int escapeDelayMs_;
    std::string pending_;  // bytes of an unfinished sequence or character
    std::int64_t pendingSince_ = 0;
    std::size_t utf8Length_ = 0;
    std::deque<Key> keys_;
    bool lateReport_ = false;
};

}  // namespace tr8::terminal
