#pragma once

// The radio's four-position display: what each position shows (a blank, the channel number, the
// call code, the relay code) and which call buttons are active. Everything under the
// "Affichage" entry of the personalisation menu.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::functions {

// The call buttons the display window and the button menu offer: one for each variable tone of
// the call code, at most the four the radio has.
int CallButtonCount(const config::WorkingTables& tables);

// One composition of the display, in a scratch layout: symbols are added from the first
// position on until the four are filled or the user finishes. Starting one clears `placed` of
// every symbol.
class DisplayComposition {
  public:
    explicit DisplayComposition(config::WorkingTables& tables);

    // Adds symbol 1..4 (see config::kBlankSymbol...). False, with nothing changed, when it does
    // not fit the positions left or (for any but the blank) it was placed already. A symbol of
    // width 0 is marked placed and takes no position.
    bool Add(int symbol);
    // Ends the composition by the user's choice.
    void Finish() { finished = true; }
    // True when every mandatory symbol is placed: the positions left are filled with the blank
    // and the layout becomes the tables' displayPositions. False leaves them as they were.
    bool Store();

    int Filled() const { return filled; }
    bool Finished() const { return finished; }
    const std::array<std::uint8_t, config::kDisplayPositions + 1>& Layout() const { return layout; }

  private:
    config::WorkingTables& tables;
    std::array<std::uint8_t, config::kDisplayPositions + 1> layout{};  // [1..4]
    int filled = 0;
    bool finished = false;
};

// Draws the display window: "Afficheur : " and the four letters, then one row per call button.
void ShowDisplay(ui::Window& window, const config::WorkingTables& tables);

// Runs one composition from the menu item at (x, y): the entry box, the preview and the symbol
// menu; a finished composition with every mandatory symbol is stored and the display window
// redrawn.
void ComposeDisplay(config::WorkingTables& tables, ui::Window& display, int x, int y);

// The alert box "erreur" with two lines near the point (x, y), until a key is pressed.
void ShowSymbolError(int x, int y, std::string_view line1, std::string_view line2);

// The help topics of the entries of the display menu and of the menus under it.
std::vector<std::string_view> DisplayMenuTopics();

// Runs the whole "Affichage" entry whose text stands at (x, y): the display window, then the
// "Affichage" / "Bouton appel" menu when the call code has variable tones and selective calling
// is present, else the composition at once; closes the window.
void RunDisplayBranch(config::WorkingTables& tables, int x, int y);

}  // namespace tr8::editors::functions
