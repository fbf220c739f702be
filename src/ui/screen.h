#pragma once

// The toolkit's lowest layer: the text modes and the screen size, the output area, copying
// screen rectangles, writing characters without touching colours, the cursor shape, the sound
// signals and the keyboard flush. Screen positions count from 1; the output area is the
// console's current rectangle (terminal/console.h), to which writes and cursor moves relate.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "terminal/screen.h"
#include "terminal/speaker.h"

namespace tr8::ui {

// Text modes. Below 20 (and 256 and above) the standard modes: 3 is 80 x 25 colour, 7 80 x 25
// monochrome, 0 and 1 40 x 25, mode + 256 the 50-row variant. 20..255 are extended modes; only
// these three exist.
inline constexpr std::uint16_t kMode132x25 = 0x55;
inline constexpr std::uint16_t kMode132x43 = 0xFE;
inline constexpr std::uint16_t kMode80x28 = 0xFF;
inline constexpr std::uint16_t kModeFont8x8 = 256;

// Columns and rows of the current text mode, set by SetScreenMode.
int ScreenColumns();
int ScreenRows();
// The mode last set (at first, the one the platform starts in).
std::uint16_t CurrentScreenMode();

// Sets a text mode: the screen is cleared, the whole screen becomes the output area with the
// cursor at (1, 1), ScreenColumns and ScreenRows follow and the cursor shape is read again into
// the saved shape. An extended mode other than the three above is run-time error 200.
void SetScreenMode(std::uint16_t mode);

// Makes the rectangle (1-based screen coordinates, inclusive) the output area with the cursor at
// its upper-left corner. In a standard mode of at most 80 columns and not 28 rows a rectangle
// that does not fit the screen is ignored; in the other modes it is run-time error 200.
void SetOutputArea(int x1, int y1, int x2, int y2);

// The cursor shape: high byte start line, low byte end line; 2000h is no cursor.
void SaveCursor();
void ShowCursor();  // the saved shape
void HideCursor();
std::uint16_t GetCursorShape();
void SetCursorShape(std::uint16_t shape);

bool IsEgaOrBetter();
std::uint8_t BiosScreenColumns();
std::uint8_t BiosScreenRows();
std::uint8_t ActivePage();

// Rectangle copies; note the argument order: buffer, top row, left column, bottom row, right
// column. The buffer holds the rows top to bottom, each row's cells left to right.
using ScreenBuffer = terminal::ScreenBuffer;
void SaveScreenRect(ScreenBuffer& buffer, int y1, int x1, int y2, int x2);
void RestoreScreenRect(const ScreenBuffer& buffer, int y1, int x1, int y2, int x2);

// Puts the text into the cells of screen row y from column x on, in the current attribute,
// leaving out the cells outside columns left..right (and off the screen). The cursor does not
// move and nothing wraps or scrolls: windows write their text this way.
void PutCells(int x, int y, std::string_view text, int left, int right);

// A name cut for a field of `width` characters: whole when it fits, otherwise its first
// width - 1 characters and "~", so that a cut name never passes for a whole one.
std::string FitName(std::string_view name, std::size_t width);

// For a step that can block for a while (a file written to a slow disk or a network folder, a
// printer command): the screen is brought up to date first, so that the message saying what is
// going on is seen while the step runs, and the keys typed meanwhile are dropped afterwards, so
// that none of them acts on what comes next. Keys typed before the step began are kept.
template <typename Step>
decltype(auto) WhileBusy(Step&& step);
void ShowBeforeBusy();
void DropKeysTypedWhileBusy();

// Cursor to column 1 of its row, then clears to the end of the row in the current attribute.
void ClearLine();

// A string of n blanks (n is cut to 0..255).
std::string Spaces(int n);

using terminal::AlarmBeep;
using terminal::PlayNote;

// Empties the keyboard buffer: discards what is typed, waits 100 ms, and again while keys keep
// coming.
void FlushKeyboard();

template <typename Step>
decltype(auto) WhileBusy(Step&& step) {
    ShowBeforeBusy();
    if constexpr (std::is_void_v<decltype(step())>) {
        step();
        DropKeysTypedWhileBusy();
    } else {
        auto result = step();
        DropKeysTypedWhileBusy();
        return result;
    }
}

}  // namespace tr8::ui
