#pragma once

// The user's options: the screen colours (the toolkit's colour settings) and the serial port
// choice, and their options file. The colours live in the toolkit's settings, which every window
// reads when it draws; the port choice is the serial link's setting, passed in by the caller.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "options/options_file.h"
#include "options/options_store.h"
#include "ui/colours.h"

namespace tr8::options {

// All options in the order of the file.
struct Options {
    ui::MenuColours mainMenu = ui::DefaultMainMenuColours;
    ui::MenuColours yesNo = ui::DefaultYesNoColours;
    ui::HighlightColours message = ui::DefaultMessageColours;
    ui::HighlightColours list = ui::DefaultListColours;
    ui::ColourPair alert = ui::DefaultAlertColours;
    // 0 = COM1, any other value COM2.
    std::uint8_t serialPort = 0;
    friend bool operator==(const Options&, const Options&) = default;
};

OptionValues ToValues(const Options& options);
Options FromValues(const OptionValues& values);

// The options in force: the toolkit's colour settings and the given port setting.
Options CurrentOptions(std::uint8_t serialPortSetting);
// The options a save writes: the user's colours (never a monochrome override's) and the port.
Options UserOptions(std::uint8_t serialPortSetting);
// Puts the colours of `options` into the toolkit's colour settings.
void ApplyColours(const Options& options);

// Start-up: reads the options file into the colour settings and `serialPortSetting`. Values the
// file lacks (missing, unreadable, short or damaged file) keep what the settings held. Returns
// the number of values read. The caller then hands the port setting to the serial link.
std::size_t LoadOptions(OptionsFile& file, std::uint8_t& serialPortSetting);

// "Sauvegarde": writes UserOptions, so a monochrome screen never overwrites the colours of the
// file with its own.
std::optional<SaveFailure> SaveOptions(OptionsFile& file, std::uint8_t serialPortSetting);

// Start-up, after LoadOptions, on a monochrome screen: the screen shows the monochrome colours
// whatever the file said; the port setting is not touched. The colours read stay the user's: a
// save writes them back, with those chosen in the colour picker.
void UseMonochromeOverride();

}  // namespace tr8::options
