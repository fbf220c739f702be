#pragma once

// The top menu bar: the program's one key loop after start-up. It runs with the status line
// open until the user chooses "Sortie".

#include <cstdint>
#include <string_view>
#include <vector>

#include "link/serial_port.h"
#include "options/options_store.h"
#include "platform/printer_device.h"
#include "shell/program_state.h"

namespace tr8::shell {

// What the bar's entries work on beyond the program state: the options file read at start-up,
// the serial port setting, the serial port and the printer.
struct TopMenuContext {
    ProgramState& program;
    options::OptionsFile& optionsFile;
    std::uint8_t& serialPortSetting;
    platform::Printer& printer;
    link::SerialPort& port;
};

// The help topics of the bar's entries.
std::vector<std::string_view> TopMenuTopics();

// The help topics of the entries of every menu of the program: the bar's and those of every
// menu under it. Each menu's topics come from its own list of entries.
std::vector<std::string_view> AllMenuTopics();

// Opens the status line, runs the bar until "Sortie", closes the status line.
void RunTopMenu(TopMenuContext& context);

}  // namespace tr8::shell
