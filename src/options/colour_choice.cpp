#include "options/colour_choice.h"

#include "platform/keys.h"

namespace tr8::options {

namespace {

constexpr int kLastForeground = 15;
constexpr int kLastBackground = 7;

int Wrapped(int value, int last) {
    if (value < 0) return last;
    if (value > last) return 0;
    return value;
}

}  // namespace

std::uint8_t AttributeOf(PickerCell cell) {
    return static_cast<std::uint8_t>(((cell.background & 0x07) << 4) | (cell.foreground & 0x0F));
}

PickerCell CellOf(std::uint8_t attribute) {
    return {attribute & 0x0F, (attribute & 0x70) >> 4};
}

std::uint8_t AttributeOf(ui::ColourPair pair) {
    return AttributeOf(PickerCell{pair.foreground, pair.background});
}

ui::ColourPair PairOf(PickerCell cell) {
    const PickerCell inRange = CellOf(AttributeOf(cell));
    return {static_cast<std::uint8_t>(inRange.background),
            static_cast<std::uint8_t>(inRange.foreground)};
}

PickerCell MoveCell(PickerCell cell, std::uint8_t scan) {
    namespace scan_codes = platform::scan;
    switch (scan) {
        case scan_codes::Up:
            cell.background = Wrapped(cell.background - 1, kLastBackground);
            break;
        case scan_codes::Down:
            cell.background = Wrapped(cell.background + 1, kLastBackground);
            break;
        case scan_codes::Left:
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
    switch (entry) {
        case ColourEntry::InactiveItem:
            return ui::MainMenuColours.inactive;
        case ColourEntry::ActiveItem:
            return ui::MainMenuColours.active;
        case ColourEntry::FirstLetter:
            return ui::MainMenuColours.firstLetter;
        case ColourEntry::AlertWindow:
            return ui::AlertColours;
    }
    return ui::AlertColours;
}

void SetChosenPair(ColourEntry entry, ui::ColourPair pair) {
    switch (entry) {
        case ColourEntry::InactiveItem:
            ui::MainMenuColours.inactive = ui::YesNoColours.inactive = pair;
            ui::MessageColours.normal = pair;
            break;
        case ColourEntry::ActiveItem:
            ui::MainMenuColours.active = ui::YesNoColours.active = pair;
            ui::ListColours.highlight = pair;
            break;
        case ColourEntry::FirstLetter:
            ui::MainMenuColours.firstLetter = ui::YesNoColours.firstLetter = pair;
            ui::MessageColours.highlight = pair;
            break;
        case ColourEntry::AlertWindow:
            ui::AlertColours = pair;
            break;
    }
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
