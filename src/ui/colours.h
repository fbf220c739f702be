#pragma once

// The colour settings shared by every window, menu, list and dialog. A colour pair is a PC text
// background (only its low three bits show: 15 shows as light grey) and a text colour 0..15.
// The start values are those of a colour screen before the options file is read; the options
// (colour choice and options file) change them, and a monochrome screen replaces them at start-up.

#include <cstdint>

namespace tr8::ui {

// PC text colours.
enum class PcColour : std::uint8_t {
    Black = 0,
    Blue = 1,
    Green = 2,
    Cyan = 3,
    Red = 4,
    Magenta = 5,
    Brown = 6,
    LightGrey = 7,
    DarkGrey = 8,
    LightBlue = 9,
    LightGreen = 10,
    LightCyan = 11,
    LightRed = 12,
    LightMagenta = 13,
    Yellow = 14,
    White = 15,
};

// Background first, then text colour, as the options file stores them.
struct ColourPair {
    std::uint8_t background = 0;
    std::uint8_t foreground = 7;
    friend bool operator==(const ColourPair&, const ColourPair&) = default;
};

// The colours of one menu family member: pair 0 is the inactive items with the menu's interior
// and frame, pair 1 the current item, pair 2 the first letter of each inactive item.
struct MenuColours {
    ColourPair inactive;
    ColourPair active;
    ColourPair firstLetter;

    // Pairs by number 0..2 in the order above.
    ColourPair& Pair(int index);
    const ColourPair& Pair(int index) const;
    friend bool operator==(const MenuColours&, const MenuColours&) = default;
};

// A normal pair and the pair of its highlighted parts (message line spans, the selected entry of
// a list).
struct HighlightColours {
    ColourPair normal;
    ColourPair highlight;
    friend bool operator==(const HighlightColours&, const HighlightColours&) = default;
};

// Built-in values on a colour screen.
inline constexpr MenuColours DefaultMainMenuColours{{1, 14}, {5, 14}, {1, 11}};
inline constexpr MenuColours DefaultYesNoColours{{2, 14}, {5, 14}, {2, 11}};
inline constexpr HighlightColours DefaultMessageColours{{1, 14}, {1, 11}};
inline constexpr HighlightColours DefaultListColours{{15, 0}, {5, 14}};
inline constexpr ColourPair DefaultAlertColours{12, 15};

// Values that replace them on a monochrome screen.
inline constexpr MenuColours MonochromeMenuColours{{0, 7}, {7, 0}, {0, 15}};
inline constexpr HighlightColours MonochromeMessageColours{{0, 7}, {0, 15}};
inline constexpr HighlightColours MonochromeListColours{{0, 7}, {15, 0}};
inline constexpr ColourPair MonochromeAlertColours{15, 0};

// Every menu, and the pick lists the editors open directly.
inline MenuColours MainMenuColours = DefaultMainMenuColours;
// The OUI/NON pick list.
inline MenuColours YesNoColours = DefaultYesNoColours;
// Every hint and message line on the bottom row.
inline HighlightColours MessageColours = DefaultMessageColours;
// The file and directory pickers.
inline HighlightColours ListColours = DefaultListColours;
// The drive-not-ready box and the other alert boxes.
inline ColourPair AlertColours = DefaultAlertColours;

// Fixed display colours, chosen by the kind of screen only (the options do not change them): the
// text colour of the composed display letters (on black), and the tones of the sequence window.
inline constexpr std::uint8_t DefaultDisplayColour = 6;
inline constexpr ColourPair DefaultVariableToneColours{2, 15};
inline constexpr ColourPair DefaultFixedToneColours{4, 15};
inline constexpr std::uint8_t MonochromeDisplayColour = 15;
inline constexpr ColourPair MonochromeVariableToneColours{0, 15};
inline constexpr ColourPair MonochromeFixedToneColours{15, 0};

inline std::uint8_t DisplayColour = DefaultDisplayColour;
inline ColourPair VariableToneColours = DefaultVariableToneColours;
inline ColourPair FixedToneColours = DefaultFixedToneColours;

// The five settings in one record, as the options file keeps them.
struct ColourSettings {
    MenuColours mainMenu = DefaultMainMenuColours;
    MenuColours yesNo = DefaultYesNoColours;
    HighlightColours message = DefaultMessageColours;
    HighlightColours list = DefaultListColours;
    ColourPair alert = DefaultAlertColours;
    friend bool operator==(const ColourSettings&, const ColourSettings&) = default;
};

// Puts all five settings (and the fixed display colours) back to their colour-screen start values
// and ends a monochrome override.
void ResetColourSettings();
// Replaces all five settings (and the fixed display colours) by their monochrome values. This is
// a way to show, not a choice: the settings it replaces are kept as the user's colours.
void UseMonochromeColours();

// The five settings as the screen shows them, read and set together.
ColourSettings ShownColours();
void ShowColours(const ColourSettings& colours);

// The user's colours: the five settings, or under a monochrome override those it replaced (as the
// options file gave them, with every colour chosen since). What the options file keeps.
ColourSettings UserColours();
// The colours the monochrome override hides, for a colour choice to change them too; null when
// no override is in force.
ColourSettings* HiddenUserColours();

// Makes the pair the console's current text background and text colour.
void ApplyColours(ColourPair pair);

}  // namespace tr8::ui
