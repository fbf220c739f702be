/*
 * Runs modal menus: the opening call collects pointers to the caller's texts, opens the hint line
 * and the window, loops on the keyboard and closes everything before it returns. Control goes from
 * Init through Show, and for vertical menus Open, to RunUntilClosed, which repeats Run until it
 * answers true and then calls Done. The key loop and the item list are shared, while the vertical
 * menus and the bar each supply their own drawing and item position. The 1-based `current` ties
 * them together: keys change it, drawing highlights it, callbacks receive it.
 */
#include "ui/menus.h"

#include <algorithm>

#include "platform/exit.h"
#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"
#include "ui/hints.h"
#include "ui/screen.h"

namespace tr8::ui {

namespace keys = terminal::keys;
namespace scan = terminal::scan;

// The division drops the remainder: 80 columns and 5 items of 30 characters in all give 50 / 5 =
// 10. `count` must not be 0.
int BarSpacing(int columns, int totalLength, int count) {
    return (columns - totalLength) / count;
}

// Must match what MenuBar::DrawItems writes, including the rounding down of an odd spacing. With x
// = 1 and spacing 10, item 1 stands at 1 + 5 = 6; if it is 6 long, item 2 stands at 1 + 5 + 10 + 6
// = 22.
int BarItemColumn(int x, int spacing, int lengthsBefore, int index) {
    const int half = spacing / 2;
    return x + half + (index - 1) * 2 * half + lengthsBefore;
}

Menu::~Menu() {
    if (isOpen) Menu::Done();
}

void Menu::Done() {
    if (!isOpen) return;
    // Frees only the list's nodes; the texts belong to the caller.
    items.Done();
    // The window was opened after the hint line: it goes first, so that a shadow on the bottom
    // row does not leave part of this menu's hint behind.
    Window::Done();
    hint.Done();
    SetOutputArea(1, 1, ScreenColumns(), ScreenRows());
}

void Menu::Draw() {
    SetColours(0);
    Window::Draw();
    DrawItems();
}

void Menu::NextItem() {
    // Wraps round: with 3 items, 3 is followed by 1.
    current = static_cast<std::uint8_t>(current < count ? current + 1 : 1);
    DrawItems();
}

void Menu::PrevItem() {
    current = static_cast<std::uint8_t>(current > 1 ? current - 1 : count);
    DrawItems();
}

bool Menu::Run() {
    for (;;) {
        const std::uint8_t key = terminal::ReadKey();
        bool choose = false;
        if (key == 0) {
            // A zero byte announces an extended key, whose scan code is the next byte; both must
            // be read, or the code would pass for a typed character.
            const std::uint8_t code = terminal::ReadKey();
            if (code == keys.next) {
                NextItem();
            } else if (code == keys.previous) {
                PrevItem();
            } else if (code == scan::F1 && keys.help) {
                const int cursorX = terminal::WhereX();
                const int cursorY = terminal::WhereY();
                if (helpCallback) helpCallback(current);
                // The callback may leave another output area behind, as a nested menu does when
                // its Done selects the whole screen. The window is therefore selected again before
                // the cursor goes back, since cursor coordinates relate to the output area.
                Select();
                terminal::GotoXY(cursorX, cursorY);
                return false;
            }
        } else if (key >= 32) {
            // With letterItems 3 and 5 items only items 1 to 3 are searched. The minimum keeps a
            // larger letterItems from asking the list for an item that is not there, which is a
            // run-time error.
            const int lettered = letterItems > 0 ? std::min(letterItems, count) : count;
            const int found =
                FindByFirstLetter(lettered, current, key, [this](int i) { return ItemText(i); });
            if (found != 0) {
                // Set and redrawn before the callback runs, so that ItemPosition already answers
                // for the item found.
                current = static_cast<std::uint8_t>(found);
                DrawItems();
                choose = true;
            }
        } else if (key == keys::Enter) {
            choose = true;
        } else if (key == keys::Esc && keys.escCloses) {
            return true;
        }
        if (choose) {
            const int cursorX = terminal::WhereX();
            const int cursorY = terminal::WhereY();
            const bool closes = itemCallback ? itemCallback(current) : true;
            Select();
            terminal::GotoXY(cursorX, cursorY);
            return closes;
        }
    }
}

ItemTexts TextsOf(std::span<const std::string> texts) {
    ItemTexts pointers;
    for (const std::string& text : texts) pointers.push_back(&text);
    return pointers;
}

void Menu::TakeItems(const ItemTexts& texts, int maxLength, int& total, int& longest) {
    itemLength = maxLength;
    count = static_cast<int>(texts.size());
    items.Init();
    total = 0;
    longest = 0;
    // Insert puts each node before the current one and makes it current, so going from last to
    // first leaves the list in the caller's order with the position on item 1.
    for (int i = count; i >= 1; --i) {
        const std::string& text = *texts[static_cast<std::size_t>(i - 1)];
        // Measured after the cut: with maxLength 15, texts of 4 and 20 characters give a total of
        // 19 and a longest of 15.
        const int length = std::min(static_cast<int>(text.size()), maxLength);
        longest = std::max(longest, length);
        total += length;
        items.Insert(&text);
    }
}

std::string_view Menu::ItemText(int i) {
    return items.TextAt(static_cast<std::size_t>(i))
        .substr(0, static_cast<std::size_t>(itemLength));
}

void Menu::SetColours(int pair) {
    ApplyColours(colours->Pair(pair));
}

void Menu::RunUntilClosed() {
    // False from Run means that help was shown or that the chosen item keeps the menu open, so the
    // loop goes on with the same `current`.
    while (!Run()) {
    }
    Done();
}

void VerticalMenu::Open(std::int16_t atX, std::int16_t atY, const ItemTexts& texts, int maxLength,
                        bool withShadow, std::string_view hintText, ItemCallback onItem,
                        HelpCallback onHelp, const MenuColours* menuColours, Keys typeKeys) {
    // Draw uses the colours, `current` and the item list, so these are set before the window is
    // opened.
    helpCallback = std::move(onHelp);
    colours = menuColours;
    keys = typeKeys;
    HideCursor();
    current = 1;
    int total = 0;
    int longest = 0;
    TakeItems(texts, maxLength, total, longest);
    hint.Init(hintText);
    // Both corners are inclusive, hence the - 1: atX 10 with a longest item of 8 ends at column
    // 17.
    Window::Init(atX, atY, static_cast<std::int16_t>(atX + longest - 1),
                 static_cast<std::int16_t>(atY + count - 1),
                 {.frame = Frame::Single, .shadow = withShadow, .colours = colours->inactive});
    itemCallback = std::move(onItem);
    RunUntilClosed();
}

void VerticalMenu::DrawItems() {
    SetColours(0);
    const auto width = static_cast<std::size_t>(Width());
    for (int i = 1; i <= count; ++i) {
        std::string shown(ItemText(i));
        // Padding to the window's width makes the highlight cover the whole row and overwrites
        // what a longer text left there.
        shown.resize(width, ' ');
        if (i == current) {
            Put(1, i, shown, colours->Pair(1));
        } else {
            Put(1, i, shown.substr(0, 1), colours->Pair(2));
            Put(2, i, shown.substr(1), colours->Pair(0));
        }
    }
    Select();
}

void VerticalMenu::ItemPosition(std::int16_t& itemX, std::int16_t& itemY) {
    itemX = x;
    itemY = static_cast<std::int16_t>(y + current - 1);
}

void PullDownMenu::Init(std::int16_t atX, std::int16_t atY, MenuItems texts, ItemCallback onItem,
                        HelpCallback onHelp, const MenuColours* menuColours) {
    // The pointer list may be a temporary because TakeItems puts the pointers into the menu's own
    // list; the strings themselves must stay alive.
    Show(atX, atY, TextsOf(texts), std::move(onItem), std::move(onHelp), menuColours);
}

void PullDownMenu::Show(std::int16_t atX, std::int16_t atY, const ItemTexts& texts,
                        ItemCallback onItem, HelpCallback onHelp, const MenuColours* menuColours) {
    Open(atX, atY, texts, maxLength_, withShadow_, kPullDownMenuHint, std::move(onItem),
         std::move(onHelp), menuColours, {scan::Down, scan::Up, true, true});
}

void PickList::Init(std::int16_t atX, std::int16_t atY, MenuItems texts, ItemCallback onItem,
                    const MenuColours* menuColours) {
    Show(atX, atY, TextsOf(texts), std::move(onItem), menuColours);
}

void PickList::Show(std::int16_t atX, std::int16_t atY, const ItemTexts& texts, ItemCallback onItem,
                    const MenuColours* menuColours) {
    // The last flag turns F1 off, so no help callback is needed.
    Open(atX, atY, texts, kShortItemLength, true, kPickListHint, std::move(onItem), nullptr,
         menuColours, {scan::Down, scan::Up, true, false});
}

void MenuBar::Init(MenuItems texts, ItemCallback onItem, HelpCallback onHelp,
                   const MenuColours* menuColours) {
    Show(TextsOf(texts), std::move(onItem), std::move(onHelp), menuColours);
}

void MenuBar::Show(const ItemTexts& texts, ItemCallback onItem, HelpCallback onHelp,
                   const MenuColours* menuColours) {
    helpCallback = std::move(onHelp);
    colours = menuColours;
    keys = {scan::Right, scan::Left, false, true};
    HideCursor();
    current = 1;
    int total = 0;
    int longest = 0;
    TakeItems(texts, kShortItemLength, total, longest);
    // Items that do not fit on the row together, or no item at all, are a programming error.
    if (count == 0 || total > ScreenColumns()) platform::RunTimeError(200);
    // Comes after the check above because it divides by count. Items that fill the row exactly
    // pass the check and get spacing 0.
    spacing = static_cast<std::int16_t>(BarSpacing(ScreenColumns(), total, count));
    hint.Init(kMenuBarHint);
    Window::Init(1, 1, static_cast<std::int16_t>(ScreenColumns()), 1,
                 {.saveUnder = false, .colours = colours->inactive});
    itemCallback = std::move(onItem);
    // Drops keys typed before the bar appeared, so that none of them chooses an item.
    FlushKeyboard();
    RunUntilClosed();
}

void MenuBar::DrawItems() {
    SetColours(0);
    const std::string half = Spaces(spacing / 2);
    WindowWriter out(*this);
    for (int i = 1; i <= count; ++i) {
        const std::string_view text = ItemText(i);
        out.Write(half, colours->Pair(0));
        if (i == current) {
            out.Write(text, colours->Pair(1));
        } else if (!text.empty()) {
            // The test for an empty text is needed here, since taking substr(1) of an empty view
            // throws.
            out.Write(text.substr(0, 1), colours->Pair(2));
            out.Write(text.substr(1), colours->Pair(0));
        }
        // Two halves meet between neighbouring items; none follows the last, so the row takes at
        // most the columns BarSpacing shared out.
        if (i != count) out.Write(half, colours->Pair(0));
    }
    Select();
}

void MenuBar::ItemPosition(std::int16_t& itemX, std::int16_t& itemY) {
    int before = 0;
    // ItemText gives the cut lengths, the same ones DrawItems writes.
    for (int i = 1; i < current; ++i) before += static_cast<int>(ItemText(i).size());
    itemX = static_cast<std::int16_t>(BarItemColumn(x, spacing, before, current));
    itemY = y;
}

}  // namespace tr8::ui
