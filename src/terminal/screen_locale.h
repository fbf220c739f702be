#pragma once

// The character set the screens are drawn in. The frames and the accents need UTF-8; a session
// over ssh often arrives with a locale the machine has not generated (fr_FR.UTF-8) or with none
// (C, POSIX) although the terminal at the far end takes UTF-8. The screens then use C.UTF-8,
// which every C library of today carries built in, so only the character set changes, never
// the rest of the environment.

#include <optional>
#include <string>
#include <string_view>

namespace tr8::terminal {

enum class LocaleRequest {
    None,   // unset, empty, "C" or "POSIX"
    Utf8,   // a name whose character set is UTF-8 ("fr_FR.UTF-8", "de_DE.utf8")
    Other,  // any other name ("fr_FR", "fr_FR.ISO-8859-15")
};

// What a locale name (the first of LC_ALL, LC_CTYPE and LANG that is set and not empty) asks
// for the character set.
LocaleRequest WhatLocaleAsks(std::string_view name);
// The name the environment gives the character set's locale; empty when none does.
std::string RequestedCharacterLocale();

// Takes a cursor position report ("ESC [ row ; column R") out of `bytes` and returns its column;
// nothing when `bytes` holds no complete report (what else they hold stays, in its order).
std::optional<int> TakeCursorReport(std::string& bytes);

struct ScreenCharacterSet {
    bool utf8 = false;  // the screens are drawn in UTF-8
    // The terminal was asked where its cursor stands and did not answer in time: its answer may
    // still come, among the keys.
    bool reportOutstanding = false;
};

// Sets the character set of this program's screens from the environment, falling back to
// C.UTF-8 where the locale asked for is missing, or none is asked for and the terminal (`in`,
// `out`) shows the two bytes of a UTF-8 "é" as one character. What was typed while the terminal
// was asked goes into `typed`.
ScreenCharacterSet ChooseScreenCharacterSet(int in, int out, std::string& typed);

}  // namespace tr8::terminal
