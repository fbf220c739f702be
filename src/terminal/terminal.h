#pragma once

// The platform's terminal: the active backend, and on it the keyboard, the delays, the cursor
// shape, the bell and the speaker. The grid (TheScreen) is presented before every key wait and
// every delay. Until a backend is set, a built-in one with no terminal and a virtual clock stands
// in: it shows nothing and has no keys.

#include <cstdint>
#include <optional>
#include <string>

#include "terminal/backend.h"

namespace tr8::terminal {

// Makes backend (owned by the caller) the active one; nullptr puts the built-in one back.
void SetBackend(Backend* backend);
Backend& ActiveBackend();

// Starts the real terminal (ncursesw on standard input and output) as the active backend and
// adds its restore to the exit procedure. Returns a French message when there is no usable
// terminal.
std::optional<std::string> StartTerminal();
// Puts the terminal back as it was found (also done by the exit procedure).
void StopTerminal();

// Shows the grid and the cursor now.
void Present();
// Presents, then waits ms milliseconds (a terminating signal ends the program from here).
void Delay(int ms);
std::int64_t NowMs();

// Keyboard. Keys come as DOS bytes: an extended key is read as 0, then its scan code.
std::uint8_t ReadKey();
// A key is waiting (nothing is read, nothing waits).
bool KeyPressed();
// Waits up to timeoutMs (negative: without limit) until a key is waiting; the key stays unread.
bool WaitForKey(int timeoutMs);
// The same, also ending when fd becomes readable (for a loop that waits for a key or a line
// from the serial reader).
WaitResult WaitForKeyOr(int fd, int timeoutMs);
// Presents, then waits up to timeoutMs (negative: without limit) until fd is readable, without
// reading any key (a terminating signal ends the program from here); true when it is.
bool WaitForDescriptor(int fd, int timeoutMs);
// Discards every key waiting.
void DiscardKeys();
// Around a step that can block for a while: KeepKeysTypedAhead takes in the keys typed so far,
// which are then read as usual; DropKeysTypedSince discards only the keys typed after that,
// while the step ran.
void KeepKeysTypedAhead();
void DropKeysTypedSince();

// Cursor shape as the video BIOS knows it: high byte start line, low byte end line; bit 5 of the
// start line set (2000h) hides the cursor. Starts as 0607h.
std::uint16_t CursorShape();
void SetCursorShape(std::uint16_t shape);

// The terminal bell.
void Bell();
// The speaker: a tone where the terminal has one. Sound returns false when there is none.
bool Sound(int hz);
void NoSound();

// The text mode to start with: 7 on a monochrome screen, else 3 (80x25 colour).
std::uint16_t StartupTextMode();
bool MonochromeScreen();

}  // namespace tr8::terminal
