/*
 * Keeps an output area, a cursor and a text attribute, and turns console calls into cells of the
 * screen grid. The cursor is held in screen coordinates; GotoXY, WhereX and WhereY convert to and
 * from the area. Text goes byte by byte through Write(char), which draws with PutCell and moves
 * down with LineFeed. The free functions at the end forward to the one console on TheScreen().
 */
#include "terminal/console.h"

#include <string>

#include "terminal/terminal.h"

namespace tr8::terminal {

Console::Console(Screen& screen) : screen_(screen) {
    Reset();
}

void Console::Reset() {
    // The size is read now; if the screen changes size later, the area keeps the old corners until
    // it is set again.
    area_ = {1, 1, screen_.Columns(), screen_.Rows()};
    cursorX_ = 1;
    cursorY_ = 1;
    attribute_ = 0x07;
}

void Console::SetArea(int x1, int y1, int x2, int y2) {
    if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > screen_.Columns() || y2 > screen_.Rows()) {
        return;
    }
    SetAreaDirect({x1, y1, x2, y2});
}

void Console::SetAreaDirect(const Area& area) {
    area_ = area;
    // Moving the cursor to the corner keeps it inside the new area.
    cursorX_ = area.left;
    cursorY_ = area.top;
}

void Console::GotoXY(int x, int y) {
    const int column = area_.left + x - 1;
    const int row = area_.top + y - 1;
    // The lower limits need their own test: in an area of columns 10 to 20, x = 11 gives column 20
    // and passes, x = 12 gives 21 and is ignored, but x = 0 gives 9, which the right edge would
    // not catch.
    if (x < 1 || y < 1 || column > area_.right || row > area_.bottom) return;
    cursorX_ = column;
    cursorY_ = row;
}

void Console::TextColor(int colour) {
    // From attribute 17h, colour 20 gives 10h + 04h + 80h = 94h.
    attribute_ =
        static_cast<std::uint8_t>((attribute_ & 0x70) | (colour & 0x0F) | (colour > 15 ? 0x80 : 0));
}

void Console::TextBackground(int colour) {
    // Only three bits count, so colour 9 sets the same background as colour 1.
    attribute_ = static_cast<std::uint8_t>((attribute_ & 0x8F) | ((colour & 0x07) << 4));
}

void Console::LineFeed() {
    if (cursorY_ < area_.bottom) {
        ++cursorY_;
        return;
    }
    // Goes from the top down, so each row is read before it is overwritten. An area one row high
    // skips the loop and is only blanked.
    for (int y = area_.top; y < area_.bottom; ++y) {
        for (int x = area_.left; x <= area_.right; ++x) {
            if (screen_.Contains(x, y + 1) && screen_.Contains(x, y)) {
                screen_.At(x, y) = screen_.At(x, y + 1);
            }
        }
    }
    for (int x = area_.left; x <= area_.right; ++x) PutCell(x, area_.bottom, ' ');
}

void Console::Write(char c) {
    switch (static_cast<unsigned char>(c)) {
        case 7:
            Bell();
            return;
        case 8:
            if (cursorX_ > area_.left) --cursorX_;
            return;
        case 10:
            LineFeed();
            return;
        case 13:
            cursorX_ = area_.left;
            return;
        default:
            break;
    }
    PutCell(cursorX_, cursorY_, static_cast<std::uint8_t>(c));
    // The wrap comes at once, not with the next character: filling the last cell of the bottom row
    // scrolls the area immediately.
    if (++cursorX_ > area_.right) {
        cursorX_ = area_.left;
        LineFeed();
    }
}

void Console::Write(std::string_view text) {
    for (const char c : text) Write(c);
}

void Console::ClrScr() {
    for (int y = area_.top; y <= area_.bottom; ++y) {
        for (int x = area_.left; x <= area_.right; ++x) PutCell(x, y, ' ');
    }
    cursorX_ = area_.left;
    cursorY_ = area_.top;
}

void Console::ClrEol() {
    for (int x = cursorX_; x <= area_.right; ++x) PutCell(x, cursorY_, ' ');
}

void Console::PutCell(int x, int y, std::uint8_t character) {
    if (!screen_.Contains(x, y)) return;
    screen_.At(x, y) = Cell{character, attribute_};
}

Console& TheConsole() {
    static Console console(TheScreen());
    return console;
}

void GotoXY(int x, int y) {
    TheConsole().GotoXY(x, y);
}
int WhereX() {
    return TheConsole().WhereX();
}
int WhereY() {
    return TheConsole().WhereY();
}
void Write(std::string_view text) {
    TheConsole().Write(text);
}
void Write(char c) {
    TheConsole().Write(c);
}
void WriteNumber(long value) {
    TheConsole().Write(std::to_string(value));
}
void ClrScr() {
    TheConsole().ClrScr();
}
void ClrEol() {
    TheConsole().ClrEol();
}
void TextColor(int colour) {
    TheConsole().TextColor(colour);
}
void TextBackground(int colour) {
    TheConsole().TextBackground(colour);
}
std::uint8_t TextAttr() {
    return TheConsole().TextAttr();
}
void SetTextAttr(std::uint8_t attribute) {
    TheConsole().SetTextAttr(attribute);
}

}  // namespace tr8::terminal
