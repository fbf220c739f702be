#pragma once

// Hint and message texts. In any of them byte 0 starts a highlighted span and byte 1 ends it
// (key names are highlighted in the hint line); the marks take no room on the screen.

#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "ui/colours.h"

namespace tr8::ui {

inline constexpr char kHighlightStart = '\0';
inline constexpr char kHighlightEnd = '\1';

// The text between the two marks.
std::string Highlighted(std::string_view text);
// Characters shown: the length without the marks.
int VisibleLength(std::string_view marked);
// Writes the text at the cursor through the console: plain parts in normal, spans in highlight,
// leaving normal current. A start mark without an end mark is run-time error 210.
void WriteMarked(std::string_view marked, ColourPair normal, ColourPair highlight);

// Arrows and the Enter key as the hints show them: CP437 24, 25, 27, 26 and '<' 196 217.
namespace glyph {
inline constexpr std::string_view Up = "\x18";
inline constexpr std::string_view Down = "\x19";
inline constexpr std::string_view Left = "\x1b";
inline constexpr std::string_view Right = "\x1a";
}  // namespace glyph

using namespace platform::literals;

// "F1: aide   Esc: menu précédent ↑ ↓: déplacements   <─┘: validation"
inline constexpr std::string_view kPullDownMenuHint =
    "\x00"
    "F1\x01: aide   \x00"
    "Esc\x01: menu précédent \x00\x18\x01 \x00\x19\x01"
    ": déplacements   \x00<─┘\x01: validation"_cp;
// "F1: aide   ← →: déplacements   <─┘: validation"
inline constexpr std::string_view kMenuBarHint =
    "\x00"
    "F1\x01: aide   \x00\x1b\x01 \x00\x1a\x01: déplacements   \x00<─┘\x01: validation"_cp;
// "Esc: annulation   ↑ ↓: déplacements   <─┘: validation"
inline constexpr std::string_view kPickListHint =
    "\x00"
    "Esc\x01: annulation   \x00\x18\x01 \x00\x19\x01: déplacements   \x00<─┘\x01"
    ": validation"_cp;
// "Esc: annulation   ↑ ↓ ← → PgUp PgDn Home: déplacements   <─┘: validation"
inline constexpr std::string_view kFilePickerHint =
    "\x00"
    "Esc\x01: annulation   \x00\x18\x01 \x00\x19\x01 \x00\x1b\x01 \x00\x1a\x01 "
    "\x00PgUp\x01 \x00PgDn\x01 \x00Home\x01: déplacements   \x00<─┘\x01: validation"_cp;
// "↑ ↓ ← → PgUp PgDn Home <─┘: déplacements F10: validation Esc: sélection titre"
inline constexpr std::string_view kDirectoryPickerHint =
    "\x00\x18\x01 \x00\x19\x01 \x00\x1b\x01 \x00\x1a\x01 \x00PgUp\x01 \x00PgDn\x01 "
    "\x00Home\x01 \x00<─┘\x01: déplacements \x00"
    "F10\x01: validation \x00"
    "Esc\x01"
    ": sélection titre"_cp;
// "Tapez O ou N"
inline constexpr std::string_view kAskVariableTonesHint = "Tapez O ou N"_cp;
// "Appuyez sur une touche"
inline constexpr std::string_view kDriveNotReadyHint = "Appuyez sur une touche"_cp;
// "Esc: abandon de la programmation": while the radio or the printer is being waited for.
inline constexpr std::string_view kAbandonHint =
    "\x00"
    "Esc\x01: abandon de la programmation"_cp;

// "Esc: menu précédent Entrez un nombre entre " min " & " max
std::string EnterNumberHint(std::string_view minText, std::string_view maxText);
// "Esc: menu précédent Entrez un nombre entre " min " et " max
std::string EnterValueHint(std::string_view minText, std::string_view maxText);
// The first tone's duration: "Esc: durée suivante Entrez un nombre entre " min " & " max
std::string EnterFirstDurationHint(std::string_view minText, std::string_view maxText);
// The other tones' duration: "Esc: menu précédent Entrez un nombre entre " min " & " max
std::string EnterOtherDurationsHint(std::string_view minText, std::string_view maxText);
// "Esc: menu précédent Entrez la tonalité entre 1 & 4"
std::string EnterToneHint();
// "Esc: menu précédent Entrez la tonalité entre 0 & E" (F instead of E when F is allowed)
std::string EnterToneDigitHint(bool allowF);
// "Esc: menu précédent Entrez au max 6 tons chaque ton entre 0 & E"
std::string EnterSequenceHint();
// "Esc: menu précédent Entrez au max 3 numéros de séquences"
std::string EnterCallTrainHint();

}  // namespace tr8::ui
