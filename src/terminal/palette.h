#pragma once

// The sixteen PC text colours on a terminal of 256 colours. Entries 0..15 of such a terminal
// follow its theme (brown often shows olive or yellow); entries 16..255 are fixed everywhere (a
// 6 x 6 x 6 colour cube, then 24 greys), so the PC colours are taken from those.

#include <cstdint>

namespace tr8::terminal {

// The red, green and blue of PC colour 0..15 (only the low four bits count): 0xRRGGBB.
std::uint32_t PcColourRgb(int pc);
// The colour of entry 16..255 of a 256-colour terminal: 0xRRGGBB.
std::uint32_t PaletteEntryRgb(int entry);
// The entry 16..255 nearest to `rgb` (by the sum of the squared differences); the first of
// equals.
int NearestPaletteEntry(std::uint32_t rgb);
// The entry that shows PC colour `pc` on a 256-colour terminal.
int PcColourPaletteEntry(int pc);

}  // namespace tr8::terminal
