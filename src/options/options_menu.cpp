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

const std::array<std::string, 3> kOptionsItems = {"Couleurs", platform::Text("Port série"_cp),
                                                  "Sauvegarde"};
const std::array<std::string, 4> kColourItems = {"Item non actif", "Item actif", "1 lettre",
                                                 platform::Text("Fenêtre alerte"_cp)};
const std::array<std::string, 2> kPortItems = {"COM 1", "COM 2"};

enum OptionsEntry { kColours = 1, kSerialPort = 2, kSave = 3 };

ui::HelpCallback HelpFor(OptionsMenuHost& host, OptionsHelpMenu menu) {
    return [&host, menu](int entry) {
        if (host.showHelp) host.showHelp(menu, entry);
    };
}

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

void RunColourMenu(OptionsMenuHost& host, ui::Menu& options) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    options.ItemPosition(x, y);
    ui::PullDownMenu colours;
    colours.Init(
        x, static_cast<std::int16_t>(y + 2), kColourItems,
        [&host, &options, &colours](int entry) {
            ChooseColours(static_cast<ColourEntry>(entry));
            RedrawAfterColourChoice(host, options, colours);
            return false;
        },
        HelpFor(host, OptionsHelpMenu::Colours), &ui::MainMenuColours);
    // The colour menu put back the screen it covered as it was drawn before the choice.
    if (host.bar != nullptr) host.bar->hint.Draw();
    options.hint.Draw();
    options.Draw();
}

void RunPortMenu(OptionsMenuHost& host, ui::Menu& options) {
    std::int16_t x = 0;
    std::int16_t y = 0;
    options.ItemPosition(x, y);
    ui::PullDownMenu ports;
    ports.Init(
        x, static_cast<std::int16_t>(y + 2), kPortItems,
        [&host](int entry) {
            const auto port = static_cast<std::uint8_t>(entry - 1);
            if (host.serialPortSetting != nullptr) *host.serialPortSetting = port;
            if (host.openPort) {
                if (const auto failure = host.openPort(port)) ShowAlert(*failure);
            }
            return true;
        },
        HelpFor(host, OptionsHelpMenu::SerialPort), &ui::MainMenuColours);
}

void SaveNow(OptionsMenuHost& host) {
    if (host.file == nullptr) return;
    const std::uint8_t port = host.serialPortSetting != nullptr ? *host.serialPortSetting : 0;
    const auto failure = ui::WhileBusy(
        [&] { return host.save ? host.save(*host.file, port) : SaveOptions(*host.file, port); });
    if (failure)
        ui::ShowDriveNotReady(failure->reason ? platform::SystemErrorText(failure->reason) : "");
}

}  // namespace

void RunOptionsMenu(std::int16_t x, std::int16_t y, OptionsMenuHost& host) {
    ui::PullDownMenu options;
    options.Init(
        x, y, kOptionsItems,
        [&host, &options](int entry) {
            switch (entry) {
                case kColours:
                    RunColourMenu(host, options);
                    break;
                case kSerialPort:
                    RunPortMenu(host, options);
                    break;
                case kSave:
                    SaveNow(host);
                    break;
                default:
                    break;
            }
            return false;
        },
        HelpFor(host, OptionsHelpMenu::Options), &ui::MainMenuColours);
}

void ShowAlert(std::string_view text) {
    ui::AlertBox box;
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
