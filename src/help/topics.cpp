/*
 * Turns a menu and the number of one of its entries into the name of a help topic. The names stand
 * in one constant array a menu, in the order of the entries. TopicsOf picks the array and pairs it
 * with a flag saying whether one topic serves the whole menu, and TopicOf applies the entry number
 * to that pair.
 */
#include "help/topics.h"

#include <array>

namespace tr8::help {
namespace {

using namespace std::string_view_literals;

// An empty name: F1 on that entry does nothing.
constexpr std::string_view None{};

constexpr std::array kSequenceChoice{"*SEQUENCE"sv, "*SEQUENCE"sv, "*SEQUENCE"sv, "*SEQUENCE"sv};
// The position is the entry number less one: entry 3 gives "*TEMPO ANTI". A menu entry that is
// added or moved needs the same change here, or the topics after it shift.
constexpr std::array kFunctions{"*ALTERNAT"sv,     "*SECRETS"sv,      "*TEMPO ANTI"sv,
                                "*SONNERIE"sv,     "*MISE TENSION"sv, "*FONCTIO ECO"sv,
                                "*SYNTHETISEUR"sv, "*SCANNING"sv};
constexpr std::array kAlternat{"*SEQ VEILLE"sv, "*SEQ COM"sv, "*SURPASS"sv, "*PASSAGE EMI"sv,
                               "*ROGERBEEP"sv};
constexpr std::array kCarrierOverride{"*ALT SURP PORT"sv, "*ALT SURP PORT"sv};
constexpr std::array kSecrets{"*SIMPLIFIE"sv, "*AVANCE"sv};
constexpr std::array kSecretPresets{"*SECRET 0"sv, "*SECRET 1"sv, "*SECRET 2"sv, "*SECRET 3"sv};
constexpr std::array kAdvancedSecrets{"*COND MISE COM"sv, "*COND FIN COM"sv};
constexpr std::array kComStart{"*PAR RECEP"sv,       "*APRES SONNERIE"sv, "*PAR LANC INDIV"sv,
                               "*PAR DECOD APPEL"sv, "*PAR AP ALT"sv,     "*PAR REC OC"sv};
constexpr std::array kComEnd{"*PAR NON OCC OC"sv, "*PAR SEQ RECUE"sv, "*PAR TOUCHE HP"sv};
constexpr std::array kRinging{"*SON INDIV"sv, "*SON GROUPE"sv, "*RET SON"sv, "*BEEP RECEP APPEL"sv};
constexpr std::array kPowerOn{"*VOLUME BF"sv, "*KLAXON"sv, "*HAUT PARLEUR"sv, "*TOUCHE M/A"sv};
constexpr std::array kSynthesizer{"*TEMPO EMI"sv, "*TEMPO RECEP"sv};
constexpr std::array kScanning{"*TONALITE ARRET"sv, "*DUREE ARRET"sv,      "*PRES MISE TENS"sv,
                               "*ARRET ALTERNAT"sv, "*ARRET INCR CANAL"sv, "*REP INCR CANAL"sv,
                               "*REP PERTE OC"sv};

constexpr std::array kAllMenus{
    HelpMenu::Functions,       HelpMenu::Alternat, HelpMenu::PttSequence,
    HelpMenu::CarrierOverride, HelpMenu::Secrets,  HelpMenu::SecretPresets,
    HelpMenu::AdvancedSecrets, HelpMenu::ComStart, HelpMenu::ComEnd,
    HelpMenu::Ringing,         HelpMenu::PowerOn,  HelpMenu::Synthesizer,
    HelpMenu::Scanning,
};

// Only the lengths are compared, so replacing one menu by a second copy of another has to be
// caught by eye.
static_assert(kAllMenus.size() == HelpMenuCount);

// N is deduced, so that arrays of different lengths all give the same MenuTopics type.
template <std::size_t N>
constexpr MenuTopics Each(const std::array<std::string_view, N>& entries) {
    return {entries, false};
}

template <std::size_t N>
constexpr MenuTopics Every(const std::array<std::string_view, N>& entries) {
    return {entries, true};
}

}  // namespace

// There is no default case, which lets a compiler warn about a menu left out. A value outside the
// enumeration gets an empty MenuTopics, which TopicOf takes as no topic.
MenuTopics TopicsOf(HelpMenu menu) {
    switch (menu) {
        case HelpMenu::Functions:
            return Each(kFunctions);
        case HelpMenu::Alternat:
            return Each(kAlternat);
        case HelpMenu::PttSequence:
            return Each(kSequenceChoice);
        case HelpMenu::CarrierOverride:
            return Each(kCarrierOverride);
        case HelpMenu::Secrets:
            return Each(kSecrets);
        case HelpMenu::SecretPresets:
            return Each(kSecretPresets);
        case HelpMenu::AdvancedSecrets:
            return Each(kAdvancedSecrets);
        case HelpMenu::ComStart:
            return Each(kComStart);
        case HelpMenu::ComEnd:
            return Each(kComEnd);
        case HelpMenu::Ringing:
            return Each(kRinging);
        case HelpMenu::PowerOn:
            return Each(kPowerOn);
        case HelpMenu::Synthesizer:
            return Each(kSynthesizer);
        case HelpMenu::Scanning:
            return Each(kScanning);
    }
    return {};
}

// Entries count from 1. For Secrets, entry 2 gives index 1 and "*AVANCE"; entry 3 gives index 2,
// past the end, and so nothing.
std::optional<std::string_view> TopicOf(HelpMenu menu, int entry) {
    const MenuTopics topics = TopicsOf(menu);
    // Tested before the cast, since entry 0 would become a huge index. The test for an empty list
    // also guards front() below.
    if (entry < 1 || topics.entries.empty()) return std::nullopt;
    const auto index = static_cast<std::size_t>(entry - 1);
    std::string_view topic;
    if (topics.sameForEveryEntry) {
        topic = topics.entries.front();
    } else if (index < topics.entries.size()) {
        topic = topics.entries[index];
    }
    // Covers both an index past the end and an entry whose name is empty.
    if (topic.empty()) return std::nullopt;
    return topic;
}

std::span<const HelpMenu> AllHelpMenus() {
    return kAllMenus;
}

}  // namespace tr8::help
