/*
 * Finds the fixed 256-colour entry closest to a PC text colour. PcColourPaletteEntry looks the
 * colour up in a constant table and hands it to NearestPaletteEntry, which rebuilds every
 * candidate with PaletteEntryRgb and compares the two channel by channel.
 */
#include "terminal/palette.h"

#include <array>

namespace tr8::terminal {

namespace {

// The colours of the PC's text modes.
constexpr std::array<std::uint32_t, 16> kPcColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The levels of each primary in the colour cube.
constexpr std::array<std::uint32_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

int Component(std::uint32_t rgb, int shift) {
    return static_cast<int>((rgb >> shift) & 0xFF);
}

}  // namespace

std::uint32_t PcColourRgb(int pc) {
    return kPcColours[static_cast<std::size_t>(pc & 0x0F)];
}

std::uint32_t PaletteEntryRgb(int entry) {
    if (entry >= 232) {
        const auto grey = static_cast<std::uint32_t>(8 + 10 * (entry - 232));
        return grey << 16 | grey << 8 | grey;
    }
    // Entry 137 gives cube 121: levels 121/36 = 3, 121/6%6 = 2 and 121%6 = 1, so 175, 135, 95. An
    // entry below 16 would index outside the table.
    const int cube = entry - 16;
    return kCubeLevels[static_cast<std::size_t>(cube / 36)] << 16 |
           kCubeLevels[static_cast<std::size_t>(cube / 6 % 6)] << 8 |
           kCubeLevels[static_cast<std::size_t>(cube % 6)];
}

int NearestPaletteEntry(std::uint32_t rgb) {
    int best = 16;
    int bestDistance = -1;
    for (int entry = 16; entry < 256; ++entry) {
        const std::uint32_t candidate = PaletteEntryRgb(entry);
        int distance = 0;
        for (const int shift : {16, 8, 0}) {
            const int difference = Component(rgb, shift) - Component(candidate, shift);
            distance += difference * difference;
        }
        // The -1 start lets entry 16 in whatever its distance. Brown 0xAA5500 ends at entry 130
        // (175, 95, 0), distance 25 + 100 + 0 = 125.
        if (bestDistance < 0 || distance < bestDistance) {
            best = entry;
            bestDistance = distance;
        }
    }
    return best;
}

int PcColourPaletteEntry(int pc) {
    return NearestPaletteEntry(PcColourRgb(pc));
}

}  // namespace tr8::terminal
