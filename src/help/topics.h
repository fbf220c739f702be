#pragma once

// The help topic of every menu entry: what F1 shows on the highlighted entry of each menu. A
// menu's help procedure turns the entry number (1-based) into a topic name and shows it; an
// entry without a topic does nothing.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace tr8::help {

// The topic shown at start-up, before the menus appear.
inline constexpr std::string_view PreliminaryTopic = "*PRELIMINAIRE";

// Every menu that has a help procedure, named after where it is opened.
enum class HelpMenu {
    Functions,        // "Alternat" ... "Scanning"
    Alternat,         // "Séquence en veille" ... "Rogerbeep"
    PttSequence,      // under "Séquence en veille" / "Séquence en COM": the four choices
    CarrierOverride,  // "Automatique", "Non automatique"
    Secrets,          // "Simplifiés ", "Avancés"
    SecretPresets,    // "Secret 0" .. "Secret 3"
    AdvancedSecrets,  // "Conditions de mise en COM", "Conditions de fin de COM"
    ComStart,         // the six conditions that open a communication
    ComEnd,           // the three conditions that end it
    Ringing,          // "Sonnerie d'appel individuel" ... "Tempo. entre 2 beeps d'avert."
    PowerOn,          // "Volume BF", "Klaxon", "Haut parleur", "Touche M/A"
    Synthesizer,      // "Tempo à l'émission", "Tempo à la réception"
    Scanning,         // "Tonalité d'arrêt" ... "Reprise par perte OC"
};
// The enumerators count from 0 without gaps, Scanning last.
inline constexpr std::size_t HelpMenuCount = static_cast<std::size_t>(HelpMenu::Scanning) + 1;

// The topics of one menu's entries. Entry n shows `entries[n - 1]`; an empty name means the
// entry has no topic. A menu whose entries all share one topic holds it once and says so.
struct MenuTopics {
    std::span<const std::string_view> entries;
    bool sameForEveryEntry = false;
};

MenuTopics TopicsOf(HelpMenu menu);

// The topic F1 shows on entry `entry` (1-based) of `menu`; nothing for an entry without one or
// a number the menu does not have.
std::optional<std::string_view> TopicOf(HelpMenu menu, int entry);

// Every menu of the table, in the order of the enumeration.
std::span<const HelpMenu> AllHelpMenus();

}  // namespace tr8::help
