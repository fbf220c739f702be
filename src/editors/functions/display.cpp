/*
 * Lets the user compose the four display positions and switch the call buttons on or off. The
 * branch opens the display window, then runs either a menu or one composition directly. Symbols
 * chosen in a composition gather in a scratch layout, and the stored positions change only when
 * that layout passes the check at the end. The `placed` marks, by contrast, live in the working
 * tables and change at each choice. Menu entries reach their data through small structs of
 * references to locals of the function running the menu, so those locals must outlive it.
 */
#include "editors/functions/display.h"

#include <algorithm>
#include <string>

#include "config/editor_rules.h"
#include "help/show_help.h"
#include "terminal/console.h"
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

// The index is used as it comes: callers here pass 1 to 4, the numbers of the four symbols.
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
        // Index 0 of a layout is not a position, so p starts at 1. A number outside 1 to 4, such
        // as the 0 of an unfilled position, is drawn as a blank instead of being used as an index.
        const std::uint8_t symbol = layout[static_cast<std::size_t>(p)];
        const bool known = symbol >= 1 && symbol <= 4;
        letters += known ? tables.displaySymbols[symbol].character : ' ';
    }
    window.Put(column, 1, letters, {0, ui::DisplayColour});
}

void ShowPreview(ui::Window& preview, const config::WorkingTables& tables,
                 const DisplayComposition& composition) {
    // Only the filled positions are drawn, so a composition just begun shows an empty box.
    preview.Clear();
    PutLetters(preview, 3, tables, composition.Layout(), composition.Filled());
}

// What the call-button menu's entries work on.
struct ButtonMenu {
    config::WorkingTables& tables;
    ui::Window& display;
    ui::PullDownMenu& menu;
};

template <std::size_t Button>
bool AskButton(ButtonMenu& on) {
    // The text takes 14 columns, so the offset of 16 leaves two free columns before the box.
    // Returning false keeps the menu open, so several buttons can be set in one visit.
    const ui::ItemPlace at = ui::ItemAt(on.menu);
    // Right of the menu, whose longest item is "2ème afficheur".
    const std::uint8_t choice = ui::ChooseYesNo(S16(at.x + 16), at.y);
    ui::StoreYesNo(choice, on.tables.callButtons[Button]);
    ShowDisplay(on.display, on.tables);
    return false;
}

// As many entries as the radio has call buttons.
ui::MenuEntries<ButtonMenu> ButtonEntries() {
    // Static, so the entries are built once and outlive the call. The template argument is the
    // 1-based index into `callButtons`, and must follow the order of the rows.
    static const std::array<ui::MenuEntry<ButtonMenu>, kButtonsAtMost> entries{{
        {"1er afficheur", &AskButton<1>, "*AFFICHEUR"},
        {std::string(kSecondButton), &AskButton<2>, "*AFFICHEUR"},
        {std::string(kThirdButton), &AskButton<3>, "*AFFICHEUR"},
        {std::string(kFourthButton), &AskButton<4>, "*AFFICHEUR"},
    }};
    return entries;
}

void RunButtonMenu(config::WorkingTables& tables, ui::Window& display, int x, int y) {
    const int count = CallButtonCount(tables);
    // With no call button there would be no entry to show, so no menu is opened.
    if (count == 0) return;
    ui::PullDownMenu menu;
    ButtonMenu on{tables, display, menu};
    // The list is cut to the radio's buttons: a count of 2 offers only the first two entries. The
    // locals bound in `on` are used until the menu closes.
    menu.Init(S16(x), S16(y), ButtonEntries().first(static_cast<std::size_t>(count)), on,
              help::ShowHelp, &ui::MainMenuColours);
}

// What the symbol menu's entries work on: the composition under way and its preview.
struct SymbolMenu {
    config::WorkingTables& tables;
    DisplayComposition& composition;
    ui::Window& preview;
    ui::PullDownMenu& menu;
};

// The symbol goes after those placed, or is refused beside the entry; the menu closes once the
// composition is finished.
template <int Symbol>
bool AddSymbol(SymbolMenu& on) {
    // A refusal changes nothing in the composition, so the preview needs no redraw and the user
    // can pick another symbol from the same menu.
    if (on.composition.Add(Symbol)) {
        ShowPreview(on.preview, on.tables, on.composition);
    } else {
        const ui::ItemPlace at = ui::ItemAt(on.menu);
        ShowSymbolError(at.x, at.y, kRefusedLine1, kRefusedLine2);
    }
    return on.composition.Finished();
}

ui::MenuEntries<SymbolMenu> SymbolEntries() {
    static const std::array<ui::MenuEntry<SymbolMenu>, 5> entries{{
        {"Espace  ", &AddSymbol<1>, "*ESPACE"},
        {std::string(kChannelItem), &AddSymbol<2>, "*CANAL RADIO"},
        {"Code appel   A", &AddSymbol<3>, "*AFF CODE"},
        {"Code relais  R", &AddSymbol<4>, "*AFF DECL REL"},
        {"Fin de saisie",
         [](SymbolMenu& on) {
             // Finishing early always closes the menu, since the flag is set just before it is
             // returned. The positions still empty are filled later, by Store.
             on.composition.Finish();
             return on.composition.Finished();
         },
         "*AFF FIN"},
    }};
    return entries;
}

// What the display menu's entries work on.
struct DisplayMenu {
    config::WorkingTables& tables;
    ui::Window& window;
    ui::PullDownMenu& menu;
};

ui::MenuEntries<DisplayMenu> DisplayEntries() {
    // Both entries return false, so the user comes back to this menu after a composition or the
    // button menu and leaves it by closing it.
    static const std::array<ui::MenuEntry<DisplayMenu>, 2> entries{{
        {"Affichage",
         [](DisplayMenu& on) {
             const ui::ItemPlace at = ui::ItemAt(on.menu);
             ComposeDisplay(on.tables, on.window, at.x + 3, at.y);
             ShowDisplay(on.window, on.tables);
             return false;
         },
         "*AFFIC"},
        {"Bouton appel",
         [](DisplayMenu& on) {
             const ui::ItemPlace at = ui::ItemAt(on.menu);
             RunButtonMenu(on.tables, on.window, at.x + 3, at.y + 2);
             ShowDisplay(on.window, on.tables);
             return false;
         },
         "*BOUTON APPEL"},
    }};
    return entries;
}

}  // namespace

int CallButtonCount(const config::WorkingTables& tables) {
    // The width of the call symbol is its number of positions and also gives the number of
    // buttons: a width of 2 gives 2, a width of 6 would give 4, and 0 gives none.
    return std::min<int>(tables.displaySymbols[config::kCallSymbol].width, kButtonsAtMost);
}

DisplayComposition::DisplayComposition(config::WorkingTables& workingTables)
    : tables(workingTables) {
    // The marks are kept in the tables, so those of an earlier composition would make Add refuse
    // symbols in this one. For the same reason two compositions on the same tables must not
    // overlap.
    for (int s = 1; s <= 4; ++s) Symbol(tables, s).placed = false;
}

// `filled` is both the count of positions used and the index of the last one, hence the increment
// before each write. With 1 filled, a symbol of width 2 passes (1 + 2 = 3) and takes positions 2
// and 3; another of width 2 is then refused, as 3 + 2 = 5 exceeds 4.
bool DisplayComposition::Add(int symbol) {
    if (symbol == config::kBlankSymbol) {
        // The blank takes one position whatever width the tables give it, and can be repeated
        // because it is not marked as placed.
        if (filled + 1 > config::kDisplayPositions) return false;
        layout[static_cast<std::size_t>(++filled)] = config::kBlankSymbol;
    } else {
        config::DisplaySymbol& chosen = Symbol(tables, symbol);
        if (filled + chosen.width > config::kDisplayPositions || chosen.placed) return false;
        chosen.placed = true;
        // A wide symbol writes its number into each position it takes, so its letter appears that
        // many times on the display.
        for (int i = 0; i < chosen.width; ++i) {
            layout[static_cast<std::size_t>(++filled)] = static_cast<std::uint8_t>(symbol);
        }
    }
    if (filled == config::kDisplayPositions) finished = true;
    return true;
}

bool DisplayComposition::Store() {
    // The blanks go into a copy, so a refused layout leaves both the composition and the tables as
    // they were. With 3 positions filled, only position 4 becomes a blank.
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
    // The label takes 12 columns, so the letters start at column 13.
    PutLetters(window, 13, tables, tables.displayPositions, config::kDisplayPositions);
    // Button i stands on row i + 1, below the row of letters. RunDisplayBranch sizes the window
    // from the same count, so the two must agree.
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
    ui::Window entry;
    entry.Init(S16(x), S16(y + 2), S16(x + 19), S16(y + 2),
               {.frame = ui::Frame::Single, .colours = {kBackground, kForeground}});
    ui::ShowCursor();
    entry.Prompt("Nouveau symbole :");
    DisplayComposition composition(tables);

    ui::Window preview;
    // The box is 8 columns wide and ShowPreview starts at column 3, which centres the four letters
    // in columns 3 to 6.
    preview.Init(61, 16, 68, 16,
                 {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    ShowPreview(preview, tables, composition);

    ui::PullDownMenu menu;
    SymbolMenu on{tables, composition, preview, menu};
    // Below the entry box.
    menu.Init(S16(x), S16(y + 5), SymbolEntries(), on, help::ShowHelp, &ui::MainMenuColours);
    // The preview closes before the result is known to the user, while the entry box stays open
    // until after a possible error box: the windows are closed in the reverse of their opening
    // order.
    preview.Done();

    // Leaving the menu without filling the display or choosing to finish skips Store, so the
    // stored positions stay unchanged.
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

std::vector<std::string_view> DisplayMenuTopics() {
    // Topics come from the complete entry lists, without running a menu, so all four buttons are
    // included whatever the radio has.
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, DisplayEntries());
    ui::AddTopics(topics, ButtonEntries());
    ui::AddTopics(topics, SymbolEntries());
    return topics;
}

void RunDisplayBranch(config::WorkingTables& tables, int x, int y) {
    const int buttons = CallButtonCount(tables);
    ui::Window window;
    // The height follows the button count: with 4 buttons the window runs from row 3 to 8, which
    // holds the letters, four button rows and one spare row. The button rows are drawn even when
    // no menu is offered to change them.
    window.Init(51, 3, 79, S16(buttons + 4),
                {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    ShowDisplay(window, tables);
    if (buttons != 0 && tables.selCallPresent) {
        ui::PullDownMenu menu;
        DisplayMenu on{tables, window, menu};
        menu.Init(S16(x), S16(y + 2), DisplayEntries(), on, help::ShowHelp, &ui::MainMenuColours);
    } else {
        ComposeDisplay(tables, window, x + 3, y);
        ShowDisplay(window, tables);
    }
    window.Done();
}

}  // namespace tr8::editors::functions
