#pragma once

// The "EEPROM" entry of the top menu bar: the connection window, then the EEPROM menu with
// "Programmation", "Lecture", "Vérification" and "Programmation sûre", their progress windows
// and failure boxes.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/image.h"
#include "config/working_tables.h"
#include "link/radio_exchange.h"
#include "link/serial_port.h"

namespace tr8::screens {

// What the EEPROM menu works on: the program's configuration and what shows it.
struct EepromContext {
    config::Image& image;
    config::WorkingTables& tables;
    std::string& currentFileName;
    link::SerialPort& port;
    // Redraws the status line (file name and model) after a read has changed them.
    std::function<void()> showStatus;
    // Shows a help topic ("*PROGRAMMATION", ...) on F1.
    std::function<void(std::string_view topic)> showHelp;
    // Where backups go; nothing: BackupDirectory().
    std::optional<std::filesystem::path> backupDir;
    std::function<std::chrono::system_clock::time_point()> now;  // nothing: the present time
};

// The help topics of the menu's entries.
std::vector<std::string_view> EepromMenuTopics();

// Called by the top menu bar with the column of its "EEPROM" entry and the bar's row: connects
// (the connection window), and when the radio has answered runs the EEPROM menu until Esc.
void EepromMenu(EepromContext& context, std::int16_t entryX, std::int16_t barY);

// The failure box: "erreur" with two lines, until a key is pressed.
void ShowLinkFailure(std::int16_t x, std::int16_t y, std::string_view line1,
                     std::string_view line2);

// The connection window and the greetings; true when the radio has answered. A port that cannot
// be opened is shown in an alert box naming the device and what to do.
bool ConnectRadio(EepromContext& context, std::int16_t x, std::int16_t y);

// The entries, with (x, y) the position of the entry in the EEPROM menu. "Programmation" of a
// configuration never read from a radio asks first (`AskProgramUnread`).
void ProgramEntry(EepromContext& context, std::int16_t x, std::int16_t y);
void ReadEntry(EepromContext& context, std::int16_t x, std::int16_t y);
void VerifyEntry(EepromContext& context, std::int16_t x, std::int16_t y);
// "Programmation sûre": reads the radio (nothing is sent unless the read is complete), keeps
// what it held as a backup "avant-programmation", programs the configuration's settings over the
// radio's own memory, and reads the radio back to verify.
void SafeProgramEntry(EepromContext& context, std::int16_t x, std::int16_t y);

// The question "configuration jamais lue d'une radio : programmer quand même ? O/N": true for O,
// false for N or Esc.
bool AskProgramUnread();

}  // namespace tr8::screens
