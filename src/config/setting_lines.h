#pragma once

// The printed lines of the settings, label and value, as the report prints them and the editors'
// windows show them: one text per line, made here alone from the working tables. A label comes
// from the labels' one spelling, lined up to its column; the order of the lines is the report's.

#include <string>
#include <vector>

#include "config/working_tables.h"

namespace tr8::config {

// The groups of lines that the report prints and that a window of the functions editor shows.
enum class LineGroup {
    Alternat,       // the sequences sent, the carrier override, transmission on busy, roger beep
    ComConditions,  // the conditions that open and those that end a communication
    Functions,      // anti-babble timer, ringing, power-on, economy, synthesizer
    ScanningFlag,   // whether the radio scans
    Scanning,       // the stop tone or the listening time, the scan's start, stop and resume
    // Relay check, return call, group call, general call, status codes, fleet return call and
    // audio on selective call. The three lines of a group call or of status codes that are absent
    // are blanks (`absent`).
    SelCallOptions,
    SelCallPresence,  // whether the radio has selective calling
    CallTrain,        // its heading, then the names of the sequences of the train
    EeaForCcir,       // the EEA standard for CCIR
};

struct SettingLine {
    std::string text;  // CP437
    // The line has other forms, some shorter: a window clears its row before showing it.
    bool variable = false;
    // A row kept for a feature that is absent: a window shows it cleared, the report leaves it
    // out.
    bool absent = false;

    friend bool operator==(const SettingLine&, const SettingLine&) = default;
};

std::vector<SettingLine> SettingLines(const WorkingTables& tables, LineGroup group);

// "oui" or "non", as every line shows a flag.
std::string_view YesNoText(bool flag);

// A number right-aligned in `width` columns; a number wider than the width, or width 0, takes as
// many columns as it has digits.
std::string NumberText(long value, int width = 0);

}  // namespace tr8::config
