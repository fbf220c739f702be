/*
 * Builds the entries of the top bar and runs them on a shared TopMenuContext. Each action receives
 * a TopBar, and the ones that open a submenu work out its place on the screen and hand it the
 * program state, port, printer or callbacks it works with. An action returns false to stay on the
 * bar and true to leave it, which only "Sortie" does. The same entry list feeds the help topic
 * lists, so the bar and its topics cannot drift apart.
 */
#include "shell/top_menu.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "editors/channels/channel_editor.h"
#include "editors/functions/display.h"
#include "editors/functions/functions_editor.h"
#include "editors/selcall/selcall_branch.h"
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
        // No device is opened here, so there is no error text to hand back.
        return std::nullopt;
    };
    host.showTopic = help::ShowHelp;
    options::RunOptionsMenu(x, y, host);
    // The colours may have changed: the bar's hint line is drawn again in the colours in force.
    bar.hint.Select();
    bar.hint.Draw();
}

// What the bar's entries work on.
struct TopBar {
    TopMenuContext& context;
    ui::MenuBar& bar;

    // Where the current entry stands on the bar, and the row below the bar.
    std::int16_t X() { return ui::ItemAt(bar).x; }
    // Asked of the bar at each call, so the position follows whichever entry is current when an
    // action runs.
    std::int16_t Y() { return ui::ItemAt(bar).y; }
    // The sum is an int, hence the cast; an entry on row 2 gives row 4.
    std::int16_t Below() { return static_cast<std::int16_t>(Y() + 2); }
};

// Built at the first call and kept for the rest of the run, so the returned reference stays valid
// after the bar has closed.
const std::array<ui::MenuEntry<TopBar>, 5>& TopBarEntries() {
    static const std::array<ui::MenuEntry<TopBar>, 5> entries{{
        {platform::Text("Personnalisa."_cp),
         [](TopBar& top) {
             // The column is fixed at 7 here, where the other submenus receive the entry's own
             // column.
             RunPersonalisationMenu(top.context.program, 7, top.Below());
             return false;
         },
         "*PERSONNALISATION"},
        {platform::Text("Fichier"_cp),
         [](TopBar& top) {
             RunFileMenu(top.context, top.X(), top.Below());
             return false;
         },
         "*FICHIER"},
        {platform::Text("EEPROM"_cp),
         [](TopBar& top) {
             // Passes the bar's own row, where the other submenus receive Below().
             RunEeprom(top.context, top.X(), top.Y());
             return false;
         },
         "*EEPROM"},
        {platform::Text("Options"_cp),
         [](TopBar& top) {
             RunOptions(top.context, top.bar, top.X(), top.Below());
             return false;
         },
         "*OPTION"},
        {platform::Text("Sortie"_cp), [](TopBar&) { return true; }, "*SORTIE"},
    }};
    return entries;
}

}  // namespace

std::vector<std::string_view> TopMenuTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, ui::MenuEntries<TopBar>(TopBarEntries()));
    return topics;
}

// Starts with the bar's topics and appends those of each submenu. A new menu has to be added here
// by hand, or its topics stay out of the result.
std::vector<std::string_view> AllMenuTopics() {
    std::vector<std::string_view> topics = TopMenuTopics();
    for (const auto& more :
         {PersonalisationTopics(), options::OptionsMenuTopics(),
          editors::channels::ChannelMenuTopics(), editors::selcall::SelCallMenuTopics(),
          screens::FileMenu::Topics(), screens::EepromMenuTopics(),
          editors::functions::DisplayMenuTopics()}) {
        // Only the views are copied. The vectors they come from are gone after the loop, so the
        // topic text itself must outlive them.
        topics.insert(topics.end(), more.begin(), more.end());
    }
    editors::functions::AddFunctionsMenuTopics(topics);
    return topics;
}

void RunTopMenu(TopMenuContext& context) {
    ui::ShowCursor();
    OpenStatusLine();
    ui::MenuBar bar;
    // Refers to the bar before Init has filled it; the positions are read only once an action
    // runs.
    TopBar top{context, bar};
    // The key loop runs inside this call, so the status line stays open until it returns.
    bar.Init(ui::MenuEntries<TopBar>(TopBarEntries()), top, help::ShowHelp, &ui::MainMenuColours);
    CloseStatusLine();
    ui::ShowCursor();
}

}  // namespace tr8::shell
