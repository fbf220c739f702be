/*
 * Turns a colour choice between its three forms, the grid cell, the attribute byte and the
 * settings' colour pair, and moves the cell by scan code. The masks of the attribute form bound
 * the other two: a pair made from a cell goes through the attribute first, so it is in the grid's
 * range. A choice starts from the user's pair and ends by changing the shown colours and, where
 * there is one, the hidden user record.
 */
#include "options/colour_choice.h"

#include "terminal/keys.h"

namespace tr8::options {

namespace {

constexpr int kLastForeground = 15;
constexpr int kLastBackground = 7;

// Meant for single steps: with `last` 7, -1 gives 7 and 8 gives 0. A larger overshoot also lands
// on an end, not on the remainder.
int Wrapped(int value, int last) {
    if (value < 0) return last;
    if (value > last) return 0;
    return value;
}

// Works on the record it is given, so one mapping serves both the shown and the hidden colours. An
// entry outside the four changes nothing.
void PutChosenPair(ui::ColourSettings& colours, ColourEntry entry, ui::ColourPair pair) {
    switch (entry) {
        case ColourEntry::InactiveItem:
            colours.mainMenu.inactive = colours.yesNo.inactive = pair;
            colours.message.normal = pair;
            break;
        case ColourEntry::ActiveItem:
            colours.mainMenu.active = colours.yesNo.active = pair;
            colours.list.highlight = pair;
            break;
        case ColourEntry::FirstLetter:
            colours.mainMenu.firstLetter = colours.yesNo.firstLetter = pair;
            colours.message.highlight = pair;
            break;
        case ColourEntry::AlertWindow:
            colours.alert = pair;
            break;
    }
}

}  // namespace

std::uint8_t AttributeOf(PickerCell cell) {
    // Foreground 12 on background 4 gives 0x4C. Background 12 gives the same byte, since the mask
    // keeps bit 7 clear.
    return static_cast<std::uint8_t>(((cell.background & 0x07) << 4) | (cell.foreground & 0x0F));
}

PickerCell CellOf(std::uint8_t attribute) {
    return {attribute & 0x0F, (attribute & 0x70) >> 4};
}

std::uint8_t AttributeOf(ui::ColourPair pair) {
    return AttributeOf(PickerCell{pair.foreground, pair.background});
}

ui::ColourPair PairOf(PickerCell cell) {
    // The round trip cuts both colours to range before they are narrowed to bytes: background 9
    // comes back as 1.
    const PickerCell inRange = CellOf(AttributeOf(cell));
    return {static_cast<std::uint8_t>(inRange.background),
            static_cast<std::uint8_t>(inRange.foreground)};
}

PickerCell MoveCell(PickerCell cell, std::uint8_t scan) {
    namespace scan_codes = terminal::scan;
    switch (scan) {
        case scan_codes::Up:
            cell.background = Wrapped(cell.background - 1, kLastBackground);
            break;
        case scan_codes::Down:
            cell.background = Wrapped(cell.background + 1, kLastBackground);
            break;
        case scan_codes::Left:
            // From column 0 the cell runs on to column 15 of the row before: (0, 3) goes to (15,
            // 2), and (0, 0) to (15, 7).
            if (--cell.foreground < 0) {
                cell.foreground = kLastForeground;
                cell.background = Wrapped(cell.background - 1, kLastBackground);
            }
            break;
        case scan_codes::Right:
            if (++cell.foreground > kLastForeground) {
                cell.foreground = 0;
                cell.background = Wrapped(cell.background + 1, kLastBackground);
            }
            break;
        case scan_codes::Home:
            cell = {0, 0};
            break;
        case scan_codes::End:
            cell = {kLastForeground, kLastBackground};
            break;
        default:
            break;
    }
    return cell;
}

ui::ColourPair StartPair(ColourEntry entry) {
    const ui::ColourSettings colours = ui::UserColours();
    switch (entry) {
        case ColourEntry::InactiveItem:
            return colours.mainMenu.inactive;
        case ColourEntry::ActiveItem:
            return colours.mainMenu.active;
        case ColourEntry::FirstLetter:
            return colours.mainMenu.firstLetter;
        case ColourEntry::AlertWindow:
            return colours.alert;
    }
    return colours.alert;
}

void SetChosenPair(ColourEntry entry, ui::ColourPair pair) {
    // A copy of the whole record is changed and handed back, so the settings of the other entries
    // keep their values.
    ui::ColourSettings shown = ui::ShownColours();
    PutChosenPair(shown, entry, pair);
    ui::ShowColours(shown);
    // A null pointer means there is no hidden record to keep in step.
    if (ui::ColourSettings* hidden = ui::HiddenUserColours()) PutChosenPair(*hidden, entry, pair);
}

std::string_view FooterOf(ColourEntry entry) {
    switch (entry) {
        case ColourEntry::InactiveItem:
            return kInactiveItemFooter;
        case ColourEntry::ActiveItem:
            return kActiveItemFooter;
        case ColourEntry::FirstLetter:
            return kFirstLetterFooter;
        case ColourEntry::AlertWindow:
            return kAlertWindowFooter;
    }
    return {};
}

}  // namespace tr8::options
