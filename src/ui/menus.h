#pragma once

// The menu family: the top `MenuBar`, the vertical `PullDownMenu` (items of up to 30 characters),
// `ShortPullDownMenu` (items of up to 15 characters, with a shadow) and the `PickList` (items of
// up to 15 characters, with a shadow, no help key).
//
// A menu is modal and whole within its `Init`: it draws itself with its hint line, runs its key
// loop, calls back into the application for each chosen item and closes (putting the screen
// back) before `Init` returns. Nesting comes from the callbacks: an item callback may open
// another menu, a dialog or a window, and asks this menu for `ItemPosition` to place it.
//
// Keys: the arrows move (Down/Up, Right/Left on the bar, wrapping round); a printable key goes to
// the next item after the current one whose first character is that key (a..z taken as A..Z on
// both sides, the current item found last) and chooses it; Enter chooses the current item; Esc
// closes the vertical menus (the bar ignores it); F1 calls the help callback with the current
// item (not in a pick list). Other keys do nothing; a menu never beeps.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace tr8::ui {

// Called with the chosen item (1-based); true closes the menu.
using ItemCallback = std::function<bool(int index)>;
// Called on F1 with the current item (1-based).
using HelpCallback = std::function<void(int index)>;

// Longest item text each menu type shows.
inline constexpr int kPullDownItemLength = 30;
inline constexpr int kShortItemLength = 15;

// First-letter choice: the number (1-based) of the first item after `current`, going on from
// the first after the last, whose first character equals `key` (a..z compared as A..Z), the
// current item itself last; 0 when none matches. An empty item never matches.
template <class TextOf>
int FindByFirstLetter(int count, int current, std::uint8_t key, TextOf textOf) {
    auto upper = [](std::uint8_t c) {
        return c >= 'a' && c <= 'z' ? static_cast<std::uint8_t>(c - 'a' + 'A') : c;
    };
    const std::uint8_t wanted = upper(key);
    for (int step = 1; step <= count; ++step) {
        const int index = (current - 1 + step) % count + 1;
        const std::string_view text = textOf(index);
        if (!text.empty() && upper(static_cast<std::uint8_t>(text.front())) == wanted) {
            return index;
        }
    }
    return 0;
}

// Blanks between two items of a bar: the room the items leave on the row shared out,
// (columns - total) div count.
int BarSpacing(int columns, int totalLength, int count);

// Column where the text of item `index` (1-based) stands on a bar whose row starts at column x:
// half the spacing before each item, half after each item but the last.
int BarItemColumn(int x, int spacing, int lengthsBefore, int index);

}  // namespace tr8::ui
