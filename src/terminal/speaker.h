#pragma once

// The PC speaker: notes of a given length, and the error signal of every value-entry dialog.
// On a terminal without a tone the alarm rings the terminal bell once; the note lengths are kept
// as delays either way, so the program keeps its pace.

#include <cstdint>

namespace tr8::terminal {

// 32.625 Hz doubled octave times (none when octave <= 0), raised (note - 1) semitones (none when
// note <= 1), rounded to the nearest hertz.
int NoteFrequency(std::int16_t octave, std::int16_t note);

// Sounds the note; when duration is not 0, waits that many milliseconds and silences the
// speaker, otherwise the note keeps sounding.
void PlayNote(std::int16_t octave, std::int16_t note, std::int16_t duration);

// Five times 782 Hz then 586 Hz, 70 ms each: 700 ms in all.
void AlarmBeep();

}  // namespace tr8::terminal
