#pragma once

// Console output on the screen grid, with the semantics of the PC run-time's text console that
// the toolkit is written against:
// - the output area is a rectangle of the screen (1-based, inclusive corners); the cursor
//   position, GotoXY, WhereX and WhereY are relative to it (1-based);
// - Write puts characters at the cursor in the current text attribute, moves right, wraps to the
//   area's next row after its last column and scrolls the area up one row (new row blank in the
//   current attribute) when it moves below the area's last row; bytes 7 (bell), 8 (back one
//   column, not past the first), 10 (next row, scrolling) and 13 (first column) are controls,
//   every other byte is a character;
// - ClrScr blanks the area in the current attribute and puts the cursor at (1, 1); ClrEol blanks
//   from the cursor to the area's right edge and leaves the cursor;
// - TextColor(c) keeps bits 4..6, puts c's low four bits into bits 0..3 and sets bit 7 (blink)
//   when c > 15, clearing it otherwise; TextBackground(c) puts c's low three bits into bits 4..6
//   and keeps the others.

#include <cstdint>
#include <string_view>

#include "terminal/screen.h"

namespace tr8::terminal {

struct Area {
    int left = 1;
    int top = 1;
    int right = 80;
    int bottom = 25;
    friend bool operator==(const Area&, const Area&) = default;
};

class Console {
  public:
    explicit Console(Screen& screen);

    Screen& GetScreen() { return screen_; }

    // Whole screen as output area, attribute 07h, cursor at (1, 1); the grid is not touched.
    void Reset();

    // The run-time's window operation: makes (x1, y1)-(x2, y2) the output area and puts the cursor
    // at (1, 1); a rectangle that does not fit the screen is ignored.
    void SetArea(int x1, int y1, int x2, int y2);
    // Sets the corners as given (the caller has checked them against the screen).
    void SetAreaDirect(const Area& area);
    const Area& GetArea() const { return area_; }

    // Cursor relative to the output area; a position outside it is ignored.
    void GotoXY(int x, int y);
    int WhereX() const { return cursorX_ - area_.left + 1; }
    int WhereY() const { return cursorY_ - area_.top + 1; }
    // Cursor in screen coordinates.
    int CursorColumn() const { return cursorX_; }
    int CursorRow() const { return cursorY_; }

    std::uint8_t TextAttr() const { return attribute_; }
    void SetTextAttr(std::uint8_t attribute) { attribute_ = attribute; }
    void TextColor(int colour);
    void TextBackground(int colour);

    void Write(std::string_view text);
    void Write(char c);
    void ClrScr();
    void ClrEol();

    // Puts one character in the current attribute at screen cell (x, y) without moving the
    // cursor; nothing when the cell is off the screen.
    void PutCell(int x, int y, std::uint8_t character);

  private:
    void LineFeed();

    Screen& screen_;
    Area area_;
    int cursorX_ = 1;
    int cursorY_ = 1;
    std::uint8_t attribute_ = 0x07;
};

// The console of the program, on TheScreen(). Its bell rings the active terminal's bell.
Console& TheConsole();

// The run-time's console operations on TheConsole().
void GotoXY(int x, int y);
int WhereX();
int WhereY();
void Write(std::string_view text);
void Write(char c);
void WriteNumber(long value);
void ClrScr();
void ClrEol();
void TextColor(int colour);
void TextBackground(int colour);
std::uint8_t TextAttr();
void SetTextAttr(std::uint8_t attribute);

}  // namespace tr8::terminal
