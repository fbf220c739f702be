/*
 * Runs a small tree of pull-down menus: the top one opens a colour menu, opens a port menu or
 * saves. RunOptionsMenu puts an OptionsMenus on its stack and passes it to the menu, and the entry
 * callbacks receive it; it only refers to the host and the open menu, so it must not outlive that
 * call. A colour choice changes the settings and then redraws what is on screen, a port choice
 * stores the setting and then opens the port, and a save writes both to the file. A port that does
 * not open or a save that fails is reported in a box.
 */
#include "options/options_menu.h"

#include <algorithm>
#include <array>
#include <vector>

#include "options/colour_picker.h"
#include "options/options.h"
#include "platform/cp437.h"
#include "platform/system_text.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::options {

namespace {

using namespace platform::literals;

// What the entries of the Options menu and of the menus under it work on.
struct OptionsMenus {
    OptionsMenuHost& host;
    ui::Menu& options;
    // Null while the Options menu or the port menu is in use; RunColourMenu supplies it, so only
    // the colour entries may dereference it.
    ui::Menu* colours = nullptr;
};

// Everything the colour menu shows again in the colours now in force: the bar, the Options
// menu, the colour menu and the hint lines of the two menus (the colour menu's last, as it is
// the one in use).
void RedrawAfterColourChoice(OptionsMenuHost& host, ui::Menu& options, ui::Menu& colours) {
    if (host.bar != nullptr) host.bar->Draw();
    options.Draw();
    options.hint.Draw();
    colours.Draw();
    colours.hint.Draw();
}

// One instance per colour entry, so the table needs no extra field to tell them apart. It
// dereferences menus.colours and therefore belongs only in the menu RunColourMenu opens.
template <ColourEntry Entry>
bool ChooseColour(OptionsMenus& menus) {
    // The result is ignored: after Esc the redraw below simply shows the unchanged colours again.
    ChooseColours(Entry);
    RedrawAfterColourChoice(menus.host, menus.options, *menus.colours);
    return false;
}

// Built on the first call and then kept, since platform::Text makes its string at run time. Plain
// ASCII labels need no conversion, as their bytes are the same in CP437.
const std::array<ui::MenuEntry<OptionsMenus>, 4>& ColourEntries() {
    static const std::array<ui::MenuEntry<OptionsMenus>, 4> entries{{
        {"Item non actif", &ChooseColour<ColourEntry::InactiveItem>, "*ITEM NON ACTIF"},
        {"Item actif", &ChooseColour<ColourEntry::ActiveItem>, "*ITEM ACTIF"},
        {"1 lettre", &ChooseColour<ColourEntry::FirstLetter>, "*PREMIERE LETTRE"},
        {platform::Text("Fenêtre alerte"_cp), &ChooseColour<ColourEntry::AlertWindow>,
         "*FENETRE ALERTE"},
    }};
    return entries;
}

void RunColourMenu(OptionsMenus& menus) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    menus.options.ItemPosition(x, y);
    ui::PullDownMenu colours;
    // A second OptionsMenus instead of a change to `menus`, because the pointer to the local
    // colour menu must not remain after this call.
    OptionsMenus within{menus.host, menus.options, &colours};
    // The menu goes two rows below the position the Options menu reports: row 5 gives row 7.
    colours.Init(x, static_cast<std::int16_t>(y + 2),
                 ui::MenuEntries<OptionsMenus>(ColourEntries()), within, menus.host.showTopic,
                 &ui::MainMenuColours);
    // The colour menu put back the screen it covered as it was drawn before the choice.
    if (menus.host.bar != nullptr) menus.host.bar->hint.Draw();
    menus.options.hint.Draw();
    menus.options.Draw();
}

// The setting is stored before the port is opened, so it keeps the new choice even when opening
// fails, and a later save writes that choice. The setting and the open function can each be absent
// without the other.
template <std::uint8_t Port>
bool ChoosePort(OptionsMenus& menus) {
    OptionsMenuHost& host = menus.host;
    if (host.serialPortSetting != nullptr) *host.serialPortSetting = Port;
    if (host.openPort) {
        if (const auto failure = host.openPort(Port)) ShowAlert(*failure);
    }
    return true;
}

const std::array<ui::MenuEntry<OptionsMenus>, 2>& PortEntries() {
    static const std::array<ui::MenuEntry<OptionsMenus>, 2> entries{{
        {"COM 1", &ChoosePort<0>, "*PORTX"},
        {"COM 2", &ChoosePort<1>, "*PORTX"},
    }};
    return entries;
}

void RunPortMenu(OptionsMenus& menus) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    menus.options.ItemPosition(x, y);
    ui::PullDownMenu ports;
    ports.Init(x, static_cast<std::int16_t>(y + 2), ui::MenuEntries<OptionsMenus>(PortEntries()),
               menus, menus.host.showTopic, &ui::MainMenuColours);
}

// Does nothing without a file. Without a port setting it saves 0, which means COM1.
void SaveNow(OptionsMenuHost& host) {
    if (host.file == nullptr) return;
    const std::uint8_t port = host.serialPortSetting != nullptr ? *host.serialPortSetting : 0;
    const auto failure = ui::WhileBusy(
        [&] { return host.save ? host.save(*host.file, port) : SaveOptions(*host.file, port); });
    // An error code of value 0 converts to false, so a failure without a known reason passes an
    // empty text.
    if (failure)
        ui::ShowDriveNotReady(failure->reason ? platform::SystemErrorText(failure->reason) : "");
}

const std::array<ui::MenuEntry<OptionsMenus>, 3>& OptionsEntries() {
    static const std::array<ui::MenuEntry<OptionsMenus>, 3> entries{{
        {"Couleurs",
         [](OptionsMenus& menus) {
             RunColourMenu(menus);
             return false;
         },
         "*COULEUR"},
        {platform::Text("Port série"_cp),
         [](OptionsMenus& menus) {
             RunPortMenu(menus);
             return false;
         },
         "*PORT"},
        {"Sauvegarde",
         [](OptionsMenus& menus) {
             SaveNow(menus.host);
             return false;
         },
         "*SAUV OPTION"},
    }};
    return entries;
}

}  // namespace

void RunOptionsMenu(std::int16_t x, std::int16_t y, OptionsMenuHost& host) {
    ui::PullDownMenu options;
    OptionsMenus menus{host, options};
    options.Init(x, y, ui::MenuEntries<OptionsMenus>(OptionsEntries()), menus, host.showTopic,
                 &ui::MainMenuColours);
}

// Walks the same tables the menus use, so an entry added to one of them is covered here; a new
// table needs its own line.
std::vector<std::string_view> OptionsMenuTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, ui::MenuEntries<OptionsMenus>(OptionsEntries()));
    ui::AddTopics(topics, ui::MenuEntries<OptionsMenus>(ColourEntries()));
    ui::AddTopics(topics, ui::MenuEntries<OptionsMenus>(PortEntries()));
    return topics;
}

void ShowAlert(std::string_view text) {
    ui::AlertBox box;
    // Cuts at each '\n': "a\nb" gives two lines, a text ending in '\n' gets an empty last line,
    // and an empty text gives one empty line.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        box.lines.emplace_back(
            text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    // Two blanks before each line, as in the drive-not-ready box, and at least that box's width.
    box.left = 6;
    box.top = 12;
    box.indent = 2;
    box.minWidth = 20;
    box.maxWidth = ui::ScreenColumns() - 7;
    ui::ShowAlertBox(box);
}

}  // namespace tr8::options
