#include "editors/functions/display.h"

#include <algorithm>
#include <string>

#include "config/editor_rules.h"
#include "help/menu_help.h"
#include "platform/cp437.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace tr8::editors::functions {

using namespace platform::literals;

namespace {

constexpr std::uint8_t kBackground = 15;
constexpr std::uint8_t kForeground = 0;
constexpr int kButtonsAtMost = 4;

constexpr std::string_view kRefusedLine1 = "symbole déjà utilisé ou"_cp;
constexpr std::string_view kRefusedLine2 = "symbole trop long";

// Item texts (held as views first: building a string straight from the literal trips up some
// compilers).
constexpr std::string_view kSecondButton = "2ème afficheur"_cp;
constexpr std::string_view kThirdButton = "3ème afficheur"_cp;
constexpr std::string_view kFourthButton = "4ème afficheur"_cp;
constexpr std::string_view kChannelItem = "Numéro canal C"_cp;

std::int16_t S16(int value) {
    return static_cast<std::int16_t>(value);
}

config::DisplaySymbol& Symbol(config::WorkingTables& tables, int symbol) {
    return tables.displaySymbols[static_cast<std::size_t>(symbol)];
}

// The display's letters, one for each position of `layout` from 1 to `count`, from the column on
// the window's first row, in the display colour on black.
template <typename Layout>
void PutLetters(const ui::Window& window, int column, const config::WorkingTables& tables,
                const Layout& layout, int count) {
    std::string letters;
    for (int p = 1; p <= count; ++p) {
        const std::uint8_t symbol = layout[static_cast<std::size_t>(p)];
        const bool known = symbol >= 1 && symbol <= 4;
        letters += known ? tables.displaySymbols[symbol].character : ' ';
    }
    window.Put(column, 1, letters, {0, ui::DisplayColour});
}

void ShowPreview(ui::Window& preview, const config::WorkingTables& tables,
                 const DisplayComposition& composition) {
    preview.Clear();
    PutLetters(preview, 3, tables, composition.Layout(), composition.Filled());
}

void RunButtonMenu(config::WorkingTables& tables, ui::Window& display, int x, int y) {
    static const std::array<std::string, kButtonsAtMost> kItems{
        std::string("1er afficheur"), std::string(kSecondButton), std::string(kThirdButton),
        std::string(kFourthButton)};
    const int count = CallButtonCount(tables);
    if (count == 0) return;
    ui::PullDownMenu menu;
    menu.Init(
        S16(x), S16(y), ui::MenuItems(kItems).first(static_cast<std::size_t>(count)),
        [&](int item) {
            std::int16_t itemX = 0;
            std::int16_t itemY = 0;
            menu.ItemPosition(itemX, itemY);
            // Right of the menu, whose longest item is "2ème afficheur".
            const std::uint8_t choice = ui::ChooseYesNo(S16(itemX + 16), itemY);
            ui::StoreYesNo(choice, tables.callButtons[static_cast<std::size_t>(item)]);
            ShowDisplay(display, tables);
            return false;
        },
        help::HelpFor(help::HelpMenu::CallButtons), &ui::MainMenuColours);
}

}  // namespace

int CallButtonCount(const config::WorkingTables& tables) {
    return std::min<int>(tables.displaySymbols[config::kCallSymbol].width, kButtonsAtMost);
}

DisplayComposition::DisplayComposition(config::WorkingTables& workingTables)
    : tables(workingTables) {
    for (int s = 1; s <= 4; ++s) Symbol(tables, s).placed = false;
}

bool DisplayComposition::Add(int symbol) {
    if (symbol == config::kBlankSymbol) {
        if (filled + 1 > config::kDisplayPositions) return false;
        layout[static_cast<std::size_t>(++filled)] = config::kBlankSymbol;
    } else {
        config::DisplaySymbol& chosen = Symbol(tables, symbol);
        if (filled + chosen.width > config::kDisplayPositions || chosen.placed) return false;
        chosen.placed = true;
        for (int i = 0; i < chosen.width; ++i) {
            layout[static_cast<std::size_t>(++filled)] = static_cast<std::uint8_t>(symbol);
        }
    }
    if (filled == config::kDisplayPositions) finished = true;
    return true;
}

bool DisplayComposition::Store() {
    std::array<std::uint8_t, config::kDisplayPositions + 1> composed = layout;
    for (int p = filled + 1; p <= config::kDisplayPositions; ++p) {
        composed[static_cast<std::size_t>(p)] = config::kBlankSymbol;
    }
    // Every mandatory symbol placed: the display's one rule, which other ways in apply too.
    if (config::DisplayFault(tables, composed)) return false;
    layout = composed;
    tables.displayPositions = layout;
    return true;
}

void ShowDisplay(ui::Window& window, const config::WorkingTables& tables) {
    window.Clear();
    window.Put(1, 1, "Afficheur : ");
    PutLetters(window, 13, tables, tables.displayPositions, config::kDisplayPositions);
    for (int i = 1; i <= CallButtonCount(tables); ++i) {
        window.Put(1, i + 1,
                   "Bouton " + std::to_string(i) + " d'appel actif : " +
                       std::string(ui::YesNoText(tables.callButtons[static_cast<std::size_t>(i)])));
    }
}

void ShowSymbolError(int x, int y, std::string_view line1, std::string_view line2) {
    ui::ShowAlertAt(x - 5, y + 2, {std::string(line1), std::string(line2)});
}

void ComposeDisplay(config::WorkingTables& tables, ui::Window& display, int x, int y) {
    static const std::array<std::string, 5> kItems{
        std::string("Espace  "), std::string(kChannelItem), std::string("Code appel   A"),
        std::string("Code relais  R"), std::string("Fin de saisie")};
    ui::Window entry;
    entry.Init(S16(x), S16(y + 2), S16(x + 19), S16(y + 2),
               {.frame = ui::Frame::Single, .colours = {kBackground, kForeground}});
    ui::ShowCursor();
    entry.Prompt("Nouveau symbole :");
    DisplayComposition composition(tables);

    ui::Window preview;
    preview.Init(61, 16, 68, 16,
                 {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    ShowPreview(preview, tables, composition);

    ui::PullDownMenu menu;
    // Below the entry box.
    menu.Init(
        S16(x), S16(y + 5), kItems,
        [&](int item) {
            if (item == 5) {
                composition.Finish();
            } else if (composition.Add(item)) {
                ShowPreview(preview, tables, composition);
            } else {
                std::int16_t itemX = 0;
                std::int16_t itemY = 0;
                menu.ItemPosition(itemX, itemY);
                ShowSymbolError(itemX, itemY, kRefusedLine1, kRefusedLine2);
            }
            return composition.Finished();
        },
        help::HelpFor(help::HelpMenu::DisplaySymbols), &ui::MainMenuColours);
    preview.Done();

    if (composition.Finished()) {
        if (composition.Store()) {
            ShowDisplay(display, tables);
        } else {
            ShowSymbolError(30, 15, "symbole obligatoire", "non présent"_cp);
        }
    }
    ui::HideCursor();
    entry.Done();
}

void RunDisplayBranch(config::WorkingTables& tables, int x, int y) {
    static const std::array<std::string, 2> kItems{std::string("Affichage"),
                                                   std::string("Bouton appel")};
    const int buttons = CallButtonCount(tables);
    ui::Window window;
    window.Init(51, 3, 79, S16(buttons + 4),
                {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    ShowDisplay(window, tables);
    if (buttons != 0 && tables.selCallPresent) {
        ui::PullDownMenu menu;
        menu.Init(
            S16(x), S16(y + 2), kItems,
            [&](int item) {
                std::int16_t itemX = 0;
                std::int16_t itemY = 0;
                menu.ItemPosition(itemX, itemY);
                if (item == 1) {
                    ComposeDisplay(tables, window, itemX + 3, itemY);
                } else {
                    RunButtonMenu(tables, window, itemX + 3, itemY + 2);
                }
                ShowDisplay(window, tables);
                return false;
            },
            help::HelpFor(help::HelpMenu::Display), &ui::MainMenuColours);
    } else {
        ComposeDisplay(tables, window, x + 3, y);
        ShowDisplay(window, tables);
    }
    window.Done();
}

}  // namespace tr8::editors::functions
