#pragma once

// The "Options" menu of the top menu bar: "Couleurs" (the colour menu and its picker), "Port
// série" (COM 1 or COM 2) and "Sauvegarde" (the options file). Colour changes take effect at
// once; they reach the file only through "Sauvegarde".

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "options/options_store.h"
#include "ui/menus.h"

namespace tr8::options {

// What the Options menu needs from the program around it.
struct OptionsMenuHost {
    // The options file of the run, where "Sauvegarde" writes.
    OptionsFile* file = nullptr;
    // The port choice in force: 0 = COM1, any other value COM2.
    std::uint8_t* serialPortSetting = nullptr;
    // The user chose a port (0 = COM1, 1 = COM2): it becomes the serial link's port number and
    // the port is opened again. Gives the text to show (CP437) when that fails.
    std::function<std::optional<std::string>(std::uint8_t portNumber)> openPort;
    // The top menu bar the menu opens from, drawn again with its hint line after a colour
    // change; none in a test of the menu alone.
    ui::Menu* bar = nullptr;
    // F1 on an entry of one of the menus of the options: shows the entry's help topic.
    ui::TopicCallback showTopic;
    // How "Sauvegarde" writes the file; empty: SaveOptions (a stand-in can be as slow as a
    // network folder).
    std::function<std::optional<SaveFailure>(OptionsFile& file, std::uint8_t serialPortSetting)>
        save;
};

// Opens the Options menu with its items from (x, y) (two rows below the bar entry), and returns
// once the user has closed it with Esc. The caller then redraws the bar's hint line, since the
// colours may have changed.
void RunOptionsMenu(std::int16_t x, std::int16_t y, OptionsMenuHost& host);

// The help topics of the entries of the Options menu and of the menus under it.
std::vector<std::string_view> OptionsMenuTopics();

// The box "erreur" with `text` (CP437, lines parted by '\n') until a key is pressed; the key
// and anything typed after it are discarded.
void ShowAlert(std::string_view text);

}  // namespace tr8::options
