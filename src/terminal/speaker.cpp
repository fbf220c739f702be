/*
 * Turns octave and note numbers into frequencies and plays them through Sound, Delay and NoSound,
 * whose delays also redraw the screen.
 */
#include "terminal/speaker.h"

#include <cmath>

#include "terminal/terminal.h"

namespace tr8::terminal {

namespace {

// Returns whether a tone sounded.
bool Note(std::int16_t octave, std::int16_t note, std::int16_t duration) {
    const bool sounded = Sound(NoteFrequency(octave, note));
    if (duration != 0) {
        Delay(duration);
        if (sounded) NoSound();
    }
    return sounded;
}

}  // namespace

int NoteFrequency(std::int16_t octave, std::int16_t note) {
    double frequency = 32.625;
    for (int i = 0; i < octave; ++i) frequency *= 2;
    // Octave 4, note 8: 32.625 doubled four times is 522, raised seven semitones about 782.
    for (int i = 1; i < note; ++i) frequency *= 1.0594630939995;
    return static_cast<int>(std::lround(frequency));
}

void PlayNote(std::int16_t octave, std::int16_t note, std::int16_t duration) {
    Note(octave, note, duration);
}

void AlarmBeep() {
    for (int i = 0; i < 5; ++i) {
        const bool sounded = Sound(NoteFrequency(4, 8));
        // Rings before the first delay, so the signal is heard at once.
        if (i == 0 && !sounded) Bell();
        Delay(70);
        if (sounded) NoSound();
        Note(4, 3, 70);
    }
}

}  // namespace tr8::terminal
