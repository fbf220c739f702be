#include "shell/top_menu.h"

#include <array>
#include <string>

#include "help/menu_help.h"
#include "help/show_help.h"
#include "options/options_menu.h"
#include "platform/cp437.h"
#include "screens/eeprom_menu.h"
#include "screens/file_menu.h"
#include "screens/print_report.h"
#include "shell/personalisation_menu.h"
#include "shell/status_line.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

void RunFileMenu(TopMenuContext& context, std::int16_t x, std::int16_t y) {
    ProgramState& program = context.program;
    screens::FileMenuContext files{
        program.image,
        program.tables,
        program.currentFileName,
        program.drives,
        [&] { screens::PrintReport(context.printer, program.tables, program.currentFileName); },
        [] { ShowStatus(); },
        [](std::string_view topic) { help::ShowHelp(topic); },
        {}};
    screens::FileMenu(files).Run(x, y);
}

help::HelpMenu HelpMenuOf(options::OptionsHelpMenu menu) {
    switch (menu) {
        case options::OptionsHelpMenu::Options:
            return help::HelpMenu::Options;
        case options::OptionsHelpMenu::Colours:
            return help::HelpMenu::Colours;
        case options::OptionsHelpMenu::SerialPort:
            break;
    }
    return help::HelpMenu::SerialPort;
}

void RunEeprom(TopMenuContext& context, std::int16_t x, std::int16_t y) {
    ProgramState& program = context.program;
    screens::EepromContext eeprom{program.image,
                                  program.tables,
                                  program.currentFileName,
                                  context.port,
                                  [] { ShowStatus(); },
                                  [](std::string_view topic) { help::ShowHelp(topic); },
                                  std::nullopt,
                                  nullptr};
    screens::EepromMenu(eeprom, x, y);
}

void RunOptions(TopMenuContext& context, ui::MenuBar& bar, std::int16_t x, std::int16_t y) {
    options::OptionsMenuHost host;
    host.file = &context.optionsFile;
    host.serialPortSetting = &context.serialPortSetting;
    host.bar = &bar;
    // The device of the new port is opened by the next connection to the radio; the one open
    // now is put back at once.
    host.openPort = [&context](std::uint8_t portNumber) -> std::optional<std::string> {
        context.port.ClosePort();
        context.port.portNumber = portNumber;
        return std::nullopt;
    };
    host.showHelp = [](options::OptionsHelpMenu menu, int entry) {
        help::ShowMenuHelp(HelpMenuOf(menu), entry);
    };
    options::RunOptionsMenu(x, y, host);
    // The colours may have changed: the bar's hint line is drawn again in the colours in force.
    bar.hint.Select();
    bar.hint.Draw();
}

}  // namespace

void RunTopMenu(TopMenuContext& context) {
    static const std::array<std::string, 5> items{
        platform::Text("Personnalisa."_cp), platform::Text("Fichier"_cp),
        platform::Text("EEPROM"_cp), platform::Text("Options"_cp), platform::Text("Sortie"_cp)};
    ui::ShowCursor();
    OpenStatusLine();
    ui::MenuBar bar;
    bar.Init(
        items,
        [&context, &bar](int entry) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            if (entry <= 4) bar.ItemPosition(x, y);
            const auto below = static_cast<std::int16_t>(y + 2);
            switch (entry) {
                case 1:
                    RunPersonalisationMenu(context.program, 7, below);
                    return false;
                case 2:
                    RunFileMenu(context, x, below);
                    return false;
                case 3:
                    RunEeprom(context, x, y);
                    return false;
                case 4:
                    RunOptions(context, bar, x, below);
                    return false;
                case 5:
                    return true;
                default:
                    return false;
            }
        },
        help::TopBarHelp, &ui::MainMenuColours);
    CloseStatusLine();
    ui::ShowCursor();
}

}  // namespace tr8::shell
