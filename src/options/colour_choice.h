#pragma once

// What the colour entries of the Options menu choose, apart from the screen: the picker's grid
// cell and its moves, the pair each entry starts from and the settings it sets.

#include <cstdint>
#include <string_view>

#include "platform/cp437.h"
#include "ui/colours.h"

namespace tr8::options {

// A cell of the picker's grid: a text colour 0..15 (column) on a background 0..7 (row).
struct PickerCell {
    int foreground = 0;
    int background = 0;
    friend bool operator==(const PickerCell&, const PickerCell&) = default;
};

// The PC attribute of a cell: background x 16 + foreground.
std::uint8_t AttributeOf(PickerCell cell);
// The cell an attribute shows in the grid: its text colour and the low three bits of its
// background (a light background 8..15 shows as its dark one).
PickerCell CellOf(std::uint8_t attribute);
// The attribute of a pair as the picker takes it. A pair read from the options file may hold
// colours out of the grid's range; only their low bits are kept.
std::uint8_t AttributeOf(ui::ColourPair pair);
ui::ColourPair PairOf(PickerCell cell);

// The cell after one extended key of the picker (scan code): Up and Down change the background
// and wrap from 0 to 7 and back; Left and Right change the text colour and run on into the
// previous or next background row, from (0, 0) to (15, 7) and back; Home goes to (0, 0), End to
// (15, 7). Any other key leaves the cell.
PickerCell MoveCell(PickerCell cell, std::uint8_t scan);

// The entries of the colour menu, by their number in it.
enum class ColourEntry { InactiveItem = 1, ActiveItem = 2, FirstLetter = 3, AlertWindow = 4 };

// The pair the picker starts on for the entry: the user's (under a monochrome override, the
// one the override hides).
ui::ColourPair StartPair(ColourEntry entry);
// Puts the chosen pair into every setting the entry sets: each menu pair goes to the same pair
// of both menu colour records and to one pair of the message line or list colours. The pair is
// shown at once and is the user's from now on, also under a monochrome override.
void SetChosenPair(ColourEntry entry, ui::ColourPair pair);

using namespace platform::literals;

// The picker's footer for each entry.
inline constexpr std::string_view kInactiveItemFooter = "Couleurs des items non actifs"_cp;
inline constexpr std::string_view kActiveItemFooter = "Couleurs des items actifs"_cp;
inline constexpr std::string_view kFirstLetterFooter = "Couleurs de la première lettre"_cp;
inline constexpr std::string_view kAlertWindowFooter = "Couleurs de la fenêtre alerte"_cp;
std::string_view FooterOf(ColourEntry entry);

}  // namespace tr8::options
