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
// item (not in a pick list). Other keys do nothing; a menu never beeps. The cursor is hidden
// while a menu runs and stays hidden after it.
//
// A menu is one list of entries, each its text, what choosing it does and the help topic F1
// shows on it. The actions take the context the menu works on, the menu among it when what an
// action opens stands at the chosen entry:
//
//     struct FileWork { PullDownMenu& menu; ... };
//     static const std::array<MenuEntry<FileWork>, 3> kEntries{{
//         {"Chargement", [](FileWork& work) {
//              const ItemPlace at = ItemAt(work.menu);   // where the chosen entry stands
//              ...open a dialog at (at.x, at.y)...
//              return false;                          // stay in the menu
//          }, "*CHARGEMENT"},
//         ...}};
//     PullDownMenu menu;
//     FileWork work{menu, ...};
//     menu.Init(x, y + 2, MenuEntries<FileWork>(kEntries), work, help::ShowHelp,
//               &MainMenuColours);                    // returns once the menu has closed
//
// A menu may also be given bare texts with an item callback and a help callback, each called
// with the item number (the toolkit's own answer lists). Without an item callback a chosen item
// closes the menu; without a help callback F1 does nothing.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colours.h"
#include "ui/list.h"
#include "ui/window.h"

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

// Shows a help topic by its name in the help file.
using TopicCallback = std::function<void(std::string_view topic)>;

// One entry of a menu: its text (hot key its first character), what choosing it does (true
// closes the menu; none: the menu stays open) and the help topic F1 shows on it (none: F1 does
// nothing). The list must outlive the menu, which shows the texts where they stand.
template <class Context>
struct MenuEntry {
    std::string text;
    bool (*action)(Context& context) = nullptr;
    std::string_view topic;
};
template <class Context>
using MenuEntries = std::span<const MenuEntry<Context>>;

// The topics of the entries, in order, those without one left out.
template <class Context>
void AddTopics(std::vector<std::string_view>& topics, MenuEntries<Context> entries) {
    for (const MenuEntry<Context>& entry : entries) {
        if (!entry.topic.empty()) topics.push_back(entry.topic);
    }
}

// The texts of the entries, as the menus keep them: pointers into the caller's list.
using ItemTexts = std::vector<const std::string*>;

ItemTexts TextsOf(std::span<const std::string> texts);

template <class Context>
ItemTexts TextsOf(MenuEntries<Context> entries) {
    ItemTexts texts;
    for (const MenuEntry<Context>& entry : entries) texts.push_back(&entry.text);
    return texts;
}

// The item callback that runs entry n's action on `context`.
template <class Context>
ItemCallback ActionsOf(MenuEntries<Context> entries, Context& context) {
    return [entries, &context](int index) {
        const auto action = entries[static_cast<std::size_t>(index - 1)].action;
        return action != nullptr && action(context);
    };
}

// The help callback that shows entry n's topic through `show`.
template <class Context>
HelpCallback HelpOf(MenuEntries<Context> entries, TopicCallback show) {
    if (!show) return nullptr;
    return [entries, show = std::move(show)](int index) {
        const auto i = static_cast<std::size_t>(index - 1);
        if (index >= 1 && i < entries.size() && !entries[i].topic.empty()) show(entries[i].topic);
    };
}

// The item texts of a menu: the caller's array, which must outlive the menu. The menu keeps
// pointers to the texts, never copies, so a text a callback changes shows at the next redraw.
// An item's hot key is its first character.
using MenuItems = std::span<const std::string>;

// What the menu types share. Every menu is a window; its items, hint line and colours follow the
// window's fields. Slots after the window's: DrawItems, NextItem, PrevItem, ItemPosition, Run.
class Menu : public Window {
  public:
    Menu() = default;
    ~Menu() override;

    // Closes the item list, the window and the hint line (the screen under each comes back),
    // then makes the whole screen the output area. Nothing when the menu is closed already.
    void Done() override;
    // Colours of pair 0, the window (frame, cleared interior), then the items.
    void Draw() override;
    // Draws every item, the current one highlighted.
    virtual void DrawItems() = 0;
    // The next item (the first after the last), redrawn.
    virtual void NextItem();
    // The previous item (the last before the first), redrawn.
    virtual void PrevItem();
    // Screen column and row where the current item's text is drawn; a callback places what it
    // opens from there.
    virtual void ItemPosition(std::int16_t& itemX, std::int16_t& itemY) = 0;
    // One pass of the key loop: reads keys until one acts, and answers whether the menu closes.
    virtual bool Run();

    // Number of items and the current one (1-based).
    int Count() const { return count; }
    int Current() const { return current; }

    List items;        // pointers to the caller's item texts, in order
    MessageLine hint;  // the key-hint line of this menu; hint.Draw() redraws it in new colours
    std::uint8_t current = 1;
    ItemCallback itemCallback;
    const MenuColours* colours = nullptr;
    std::int16_t spacing = 0;  // MenuBar only: blanks between items
    HelpCallback helpCallback;
    // Only items 1..letterItems answer to their first letter (0: every item), so an item added
    // after a menu's own entries never takes the letter of one of them.
    int letterItems = 0;

  protected:
    // Keys of the type: scan codes that move, and whether Esc closes and F1 asks for help.
    struct Keys {
        std::uint8_t next;
        std::uint8_t previous;
        bool escCloses;
        bool help;
    };

    // Fills `items` from the texts and answers the sum of their lengths (each cut to
    // maxLength) and the longest one.
    void TakeItems(const ItemTexts& texts, int maxLength, int& total, int& longest);
    // The text of item i (1-based), cut to the type's item length.
    std::string_view ItemText(int i);
    void SetColours(int pair);
    // Runs the key loop until Run answers true, then closes.
    void RunUntilClosed();

    Keys keys{};
    int count = 0;
    int itemLength = kShortItemLength;
};

// A vertical menu in a single-line frame, below or beside the item that opened it.
class VerticalMenu : public Menu {
  public:
    void DrawItems() override;
    void ItemPosition(std::int16_t& itemX, std::int16_t& itemY) override;

  protected:
    // Opens the hint line and the framed window whose interior starts at (atX, atY) and is as wide
    // as the longest item and as high as the items are many, runs the key loop, closes.
    void Open(std::int16_t atX, std::int16_t atY, const ItemTexts& texts, int maxLength,
              bool withShadow, std::string_view hintText, ItemCallback onItem, HelpCallback onHelp,
              const MenuColours* menuColours, Keys typeKeys);
};

// Items of up to 30 characters, no shadow; Down and Up move, Esc closes, F1 helps.
class PullDownMenu : public VerticalMenu {
  public:
    PullDownMenu() = default;
    // (atX, atY) is the upper-left corner of the item area; the frame is one cell outside it.
    // Returns when the menu has closed.
    void Init(std::int16_t atX, std::int16_t atY, MenuItems texts, ItemCallback onItem,
              HelpCallback onHelp, const MenuColours* menuColours);
    // A menu of entries: choosing one runs its action on `context`, F1 shows its topic.
    template <class Context>
    void Init(std::int16_t atX, std::int16_t atY, MenuEntries<Context> entries, Context& context,
              TopicCallback showTopic, const MenuColours* menuColours) {
        Show(atX, atY, TextsOf(entries), ActionsOf(entries, context),
             HelpOf(entries, std::move(showTopic)), menuColours);
    }

  protected:
    PullDownMenu(int maxLength, bool withShadow) : maxLength_(maxLength), withShadow_(withShadow) {}

  private:
    void Show(std::int16_t atX, std::int16_t atY, const ItemTexts& texts, ItemCallback onItem,
              HelpCallback onHelp, const MenuColours* menuColours);

    int maxLength_ = kPullDownItemLength;
    bool withShadow_ = false;
};

// Items of up to 15 characters, with a shadow; otherwise as PullDownMenu.
class ShortPullDownMenu final : public PullDownMenu {
  public:
    ShortPullDownMenu() : PullDownMenu(kShortItemLength, true) {}
};

// Items of up to 15 characters, with a shadow, for a choice such as OUI/NON: Down and Up move,
// Enter or a first letter chooses, Esc closes; there is no help key.
class PickList : public VerticalMenu {
  public:
    void Init(std::int16_t atX, std::int16_t atY, MenuItems texts, ItemCallback onItem,
              const MenuColours* menuColours);
    template <class Context>
    void Init(std::int16_t atX, std::int16_t atY, MenuEntries<Context> entries, Context& context,
              const MenuColours* menuColours) {
        Show(atX, atY, TextsOf(entries), ActionsOf(entries, context), menuColours);
    }

  private:
    void Show(std::int16_t atX, std::int16_t atY, const ItemTexts& texts, ItemCallback onItem,
              const MenuColours* menuColours);
};

// The top bar: row 1, full width, no frame, nothing saved. Right and Left move; Esc does
// nothing, so the bar closes only when an item callback answers true. The items share the room
// they leave on the row: half of `spacing` blanks before each item and after each but the last.
class MenuBar : public Menu {
  public:
    // At least one item, and all of them fit on the row together.
    void Init(MenuItems texts, ItemCallback onItem, HelpCallback onHelp,
              const MenuColours* menuColours);
    template <class Context>
    void Init(MenuEntries<Context> entries, Context& context, TopicCallback showTopic,
              const MenuColours* menuColours) {
        Show(TextsOf(entries), ActionsOf(entries, context), HelpOf(entries, std::move(showTopic)),
             menuColours);
    }
    void DrawItems() override;
    void ItemPosition(std::int16_t& itemX, std::int16_t& itemY) override;

  private:
    void Show(const ItemTexts& texts, ItemCallback onItem, HelpCallback onHelp,
              const MenuColours* menuColours);
};

// Where the current item of the menu stands: what an entry's action opens is placed from there.
struct ItemPlace {
    std::int16_t x = 0;
    std::int16_t y = 0;
};
inline ItemPlace ItemAt(Menu& menu) {
    ItemPlace place;
    menu.ItemPosition(place.x, place.y);
    return place;
}

}  // namespace tr8::ui
