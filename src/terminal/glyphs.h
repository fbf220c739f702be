#pragma once

// How a CP437 screen cell is shown on a terminal: as the Unicode character of its glyph (control
// bytes 01h..1Fh and 7Fh have glyphs on the PC screen too), or, on a terminal that is not UTF-8,
// as a line-drawing character or the closest ASCII character.

#include <cstdint>

namespace tr8::terminal {

// The Unicode character the PC shows for the byte; 00h and FFh show as a blank.
char32_t Cp437Glyph(std::uint8_t byte);

enum class LineArt {
    None,
    Horizontal,
    Vertical,
    UpperLeft,
    UpperRight,
    LowerLeft,
    LowerRight,
    TeeLeft,   // ├
    TeeRight,  // ┤
    TeeDown,   // ┬
    TeeUp,     // ┴
    Cross,
    Shade,
    Block,
    ArrowUp,
    ArrowDown,
    ArrowLeft,
    ArrowRight,
    Degree,
    PlusMinus,
    LessEqual,
    GreaterEqual,
    Bullet,
};

struct AsciiGlyph {
    LineArt art = LineArt::None;  // when not None, the terminal's line-drawing character
    char ascii = ' ';             // otherwise, and where the terminal has no line drawing
};

AsciiGlyph Cp437Ascii(std::uint8_t byte);

}  // namespace tr8::terminal
