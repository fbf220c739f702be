#pragma once

// How the link commands tell what an operation came to: its result lines and what they add.

#include <bitset>
#include <cstddef>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "cli/link_session.h"
#include "link/records.h"

namespace tr8::cli {

// How one port's work ended: its exit code and its result line (after the device).
struct PortOutcome {
    int code = kExitOk;
    std::string summary;
};

// "1264 à 1279, 1500" style list of the words among `first` .. `last` the radio did not send;
// with `addresses`, each run followed by its radio addresses: "16 à 23 (AE20 à AE2E)".
std::string MissingWords(const std::bitset<link::kImageWords>& received, std::size_t first,
                         std::size_t last, bool addresses);

// What the result line of an operation adds when its backup could not be written.
std::string_view BackupNote(bool written);

// A read that came to its end line before words 0..`last` had all come.
std::string IncompleteRead(const Session& session, const std::bitset<link::kImageWords>& received,
                           std::size_t last);

// What a programming that did not complete has left in the radio.
std::string_view ProgramConsequence(const link::LinkResult& result);

// What a programming that spares the radio came to, for the user (UTF-8); empty when verified.
std::string SafeFailure(const Session& session, const link::SafeProgramResult& result,
                        const std::bitset<link::kImageWords>& received);

// "2 radios programmées, 1 échec"
std::string Tally(int programmed, int failed);

}  // namespace tr8::cli
