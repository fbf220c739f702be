/*
 * Gives two ways of showing a CP437 byte. Cp437Glyph returns a Unicode character, from a table for
 * control bytes and from the platform conversion for the rest. Cp437Ascii serves terminals without
 * UTF-8: BoxArt first looks for a line-drawing piece, ArtAscii adds its plain substitute, and
 * bytes with no piece get a character from the ASCII tables or stand for themselves.
 */
#include "terminal/glyphs.h"

#include <array>
#include <string_view>

#include "platform/cp437.h"

namespace tr8::terminal {

namespace {

// Indexed directly by the byte, so all 32 entries must keep their place.
constexpr std::array<char32_t, 32> kControlGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};

// ASCII stand-ins for 00h..1Fh and 80h..FFh (box drawing is handled as line art).
constexpr std::string_view kControlAscii = " oo****.#o#mfdd*><|!PS_|^v><L-^v";
// Indexed by byte - 80h, so it must stay 128 characters long. Positions that BoxArt handles are
// never read and only keep the later ones in step. The third row is split so that two question
// marks and an exclamation mark never stand together, which would form a trigraph where those are
// honoured.
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"  // 80
    "EaAooouuyOUcLYPf"  // 90
    "aiounNao?--?"
    "?!<>"               // A0
    "                "   // B0 (line art)
    "                "   // C0 (line art)
    "                "   // D0 (line art)
    "aBGpSsutFOOd8fen"   // E0
    "=   ||/~ ..vn2  ";  // F0

// Single, double and mixed frame pieces share one result, because the line art has a single
// weight: C4h and CDh both become Horizontal.
LineArt BoxArt(std::uint8_t byte) {
    switch (byte) {
        case 0xC4:
        case 0xCD:
            return LineArt::Horizontal;
        case 0xB3:
        case 0xBA:
            return LineArt::Vertical;
        case 0xDA:
        case 0xC9:
        case 0xD5:
        case 0xD6:
            return LineArt::UpperLeft;
        case 0xBF:
        case 0xBB:
        case 0xB8:
        case 0xB7:
            return LineArt::UpperRight;
        case 0xC0:
        case 0xC8:
        case 0xD4:
        case 0xD3:
            return LineArt::LowerLeft;
        case 0xD9:
        case 0xBC:
        case 0xBE:
        case 0xBD:
            return LineArt::LowerRight;
        case 0xC3:
        case 0xCC:
        case 0xC6:
        case 0xC7:
            return LineArt::TeeLeft;
        case 0xB4:
        case 0xB9:
        case 0xB5:
        case 0xB6:
            return LineArt::TeeRight;
        case 0xC2:
        case 0xCB:
        case 0xD1:
        case 0xD2:
            return LineArt::TeeDown;
        case 0xC1:
        case 0xCA:
        case 0xCF:
        case 0xD0:
            return LineArt::TeeUp;
        case 0xC5:
        case 0xCE:
        case 0xD7:
        case 0xD8:
            return LineArt::Cross;
        case 0xB0:
        case 0xB1:
        case 0xB2:
            return LineArt::Shade;
        case 0xDB:
        case 0xDC:
        case 0xDD:
        case 0xDE:
        case 0xDF:
        case 0xFE:
            return LineArt::Block;
        // These arrows, and 07h below, are control bytes with a line-drawing piece, so they get
        // their result here and not from kControlAscii.
        case 0x18:
            return LineArt::ArrowUp;
        case 0x19:
            return LineArt::ArrowDown;
        case 0x1A:
            return LineArt::ArrowRight;
        case 0x1B:
            return LineArt::ArrowLeft;
        case 0xF8:
            return LineArt::Degree;
        case 0xF1:
            return LineArt::PlusMinus;
        case 0xF3:
            return LineArt::LessEqual;
        case 0xF2:
            return LineArt::GreaterEqual;
        case 0x07:
        case 0xF9:
        case 0xFA:
            return LineArt::Bullet;
        default:
            return LineArt::None;
    }
}

// The substitute travels with the piece in AsciiGlyph, for a terminal that cannot draw lines.
char ArtAscii(LineArt art) {
    switch (art) {
        case LineArt::Horizontal:
            return '-';
        case LineArt::Vertical:
            return '|';
        case LineArt::Shade:
            return '#';
        case LineArt::Block:
            return '#';
        case LineArt::ArrowUp:
            return '^';
        case LineArt::ArrowDown:
            return 'v';
        case LineArt::ArrowLeft:
            return '<';
        case LineArt::ArrowRight:
            return '>';
        case LineArt::Degree:
            return 'o';
        case LineArt::PlusMinus:
            return '+';
        case LineArt::LessEqual:
            return '<';
        case LineArt::GreaterEqual:
            return '>';
        case LineArt::Bullet:
            return '.';
        // Cp437Ascii does not call this for None; the case only completes the switch.
        case LineArt::None:
            return ' ';
        // Corners, tees and the cross all become a plus sign. A LineArt value added later without
        // its own case ends up here too.
        default:
            return '+';
    }
}

}  // namespace

char32_t Cp437Glyph(std::uint8_t byte) {
    if (byte < 0x20) return kControlGlyphs[byte];
    // 7Fh and FFh are settled before the shared conversion, so what it returns for them has no
    // effect on the screen.
    if (byte == 0x7F) return 0x2302;
    if (byte == 0xFF) return 0x0020;
    return platform::Cp437ToUnicode(byte);
}

AsciiGlyph Cp437Ascii(std::uint8_t byte) {
    // Must come before the range tests, because line art occurs both below 20h and above 7Fh. For
    // example C9h gives UpperLeft with a plus sign, while 41h finds no piece and comes back as the
    // letter A.
    const LineArt art = BoxArt(byte);
    if (art != LineArt::None) return {art, ArtAscii(art)};
    if (byte < 0x20) return {LineArt::None, kControlAscii[byte]};
    if (byte == 0x7F) return {LineArt::None, '^'};
    if (byte < 0x80) return {LineArt::None, static_cast<char>(byte)};
    // The index runs from 0 for 80h to 127 for FFh, the last character of the table.
    return {LineArt::None, kHighAscii[static_cast<std::size_t>(byte - 0x80)]};
}

}  // namespace tr8::terminal
