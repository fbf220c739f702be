#pragma once

// The differences between two configurations, as a technician reads them: first every setting of
// the working tables that differs, one line each with the report's French label and both values
// ("canal n°5 / Fréquence d'émission en Mhz : 145,0125 -> 145,0250"), channel by channel and
// field by field in the order the report lists them; then the words of the image whose contents
// the program does not interpret but carries to the radio, as ranges of consecutive words.
//
// Both configurations are compared as they would reach the radio: each image is decoded and
// encoded back over itself, as a load followed by a programming does, so bits that encoding
// always rewrites are not reported.

#include <cstddef>
#include <string>
#include <vector>

#include "config/image.h"

namespace tr8::config {

// The words a programming sends (0..1263); the last sixteen stay as the radio holds them, so
// a comparison looks at these unless asked for every word.
inline constexpr std::size_t kSentWords = 1264;

// One setting, or one word of content the program carries, that differs. Texts are CP437.
struct Difference {
    std::string area;      // "canaux", "appels sélectifs", "fonctionnalités", "affichage",
                           // "mots non interprétés"
    int channel = 0;       // the channel (1..99) whose field this is; 0 for any other setting
    std::string context;   // what the label belongs to ("canal n°5", "relais"), or empty
    std::string label;     // the report's label of the setting
    std::string before;    // the value in the first configuration, as the report shows it
    std::string after;     // ... and in the second
    std::size_t word = 0;  // the (first) image word that holds the setting
    bool carried = false;  // content the program does not interpret
    // Where the dump gives it ("functions.antiBabbleS", "channels[4].tx", "words.1"; empty when
    // it gives it nowhere of its own) and both values in the dump's form, as JSON texts (UTF-8):
    // given to load-json at that path, the second value makes the first configuration say what
    // the second says there.
    std::string path;
    std::string beforeJson;
    std::string afterJson;

    friend bool operator==(const Difference&, const Difference&) = default;
};

// Every difference between `before` and `after` among words 0 .. `words` - 1, in the order
// above: settings first, then uninterpreted words one by one.
std::vector<Difference> CompareConfigurations(const Image& before, const Image& after,
                                              std::size_t words = kSentWords);

// The lines (CP437, without line ends) of the differences: "context / label : before -> after",
// consecutive uninterpreted words as one range.
std::vector<std::string> DifferenceLines(const std::vector<Difference>& differences);

// The lines that tell `before` from `after`; none when they program a radio the same way.
std::vector<std::string> DiffConfigurations(const Image& before, const Image& after,
                                            std::size_t words = kSentWords);

// The differences as a JSON array (UTF-8), one object a line with the members area, channel
// (null when not a channel's), label (with its context when not a channel's), fileValue,
// otherValue (the values as shown), word, path (the dump's path, or null) and fileJson and
// otherJson (the values in the dump's form, null without a path).
std::string DifferencesJson(const std::vector<Difference>& differences);

}  // namespace tr8::config
