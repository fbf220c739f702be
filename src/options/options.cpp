/*
 * Converts the settings between three shapes: the toolkit's colour settings with a port byte
 * beside them, the Options struct, and the flat byte array that the options file stores. A load
 * fills the array from the user's settings, lets the file overwrite its front part, and pushes the
 * result back through Options into the toolkit. A save runs the other way, from the user's colours
 * to the array to the file. The port byte is not kept here: callers pass it in, and a load hands
 * it back through the reference.
 */
#include "options/options.h"

namespace tr8::options {

namespace {

// The line value is the index of the background, and the foreground takes the slot after it: Alert
// (20) fills 20 and 21, just before the port at 22. SerialPort must not be passed, as its second
// write would land on index 23, past the end.
void PutPair(OptionValues& values, OptionLine line, ui::ColourPair pair) {
    const auto at = static_cast<std::size_t>(line);
    values[at] = pair.background;
    values[at + 1] = pair.foreground;
}

ui::ColourPair GetPair(const OptionValues& values, OptionLine line) {
    const auto at = static_cast<std::size_t>(line);
    return {values[at], values[at + 1]};
}

}  // namespace

// Has to name the same lines as FromValues. The array starts zeroed, so a pair forgotten here
// would be saved as 0 and 0.
OptionValues ToValues(const Options& options) {
    OptionValues values{};
    PutPair(values, OptionLine::MainMenuInactive, options.mainMenu.inactive);
    PutPair(values, OptionLine::MainMenuActive, options.mainMenu.active);
    PutPair(values, OptionLine::MainMenuFirstLetter, options.mainMenu.firstLetter);
    PutPair(values, OptionLine::YesNoInactive, options.yesNo.inactive);
    PutPair(values, OptionLine::YesNoActive, options.yesNo.active);
    PutPair(values, OptionLine::YesNoFirstLetter, options.yesNo.firstLetter);
    PutPair(values, OptionLine::MessageNormal, options.message.normal);
    PutPair(values, OptionLine::MessageHighlight, options.message.highlight);
    PutPair(values, OptionLine::ListNormal, options.list.normal);
    PutPair(values, OptionLine::ListHighlight, options.list.highlight);
    PutPair(values, OptionLine::Alert, options.alert);
    values[static_cast<std::size_t>(OptionLine::SerialPort)] = options.serialPort;
    return values;
}

// Bytes are taken over as they stand, with no range test on colours or port.
Options FromValues(const OptionValues& values) {
    Options options;
    options.mainMenu = {GetPair(values, OptionLine::MainMenuInactive),
                        GetPair(values, OptionLine::MainMenuActive),
                        GetPair(values, OptionLine::MainMenuFirstLetter)};
    options.yesNo = {GetPair(values, OptionLine::YesNoInactive),
                     GetPair(values, OptionLine::YesNoActive),
                     GetPair(values, OptionLine::YesNoFirstLetter)};
    options.message = {GetPair(values, OptionLine::MessageNormal),
                       GetPair(values, OptionLine::MessageHighlight)};
    options.list = {GetPair(values, OptionLine::ListNormal),
                    GetPair(values, OptionLine::ListHighlight)};
    options.alert = GetPair(values, OptionLine::Alert);
    options.serialPort = values[static_cast<std::size_t>(OptionLine::SerialPort)];
    return options;
}

namespace {

// The members are filled by position, so this order must follow the declaration of Options.
// mainMenu and yesNo share a type, and swapping them would still compile.
Options WithPort(const ui::ColourSettings& colours, std::uint8_t serialPortSetting) {
    return {colours.mainMenu, colours.yesNo, colours.message,
            colours.list,     colours.alert, serialPortSetting};
}

}  // namespace

Options CurrentOptions(std::uint8_t serialPortSetting) {
    return WithPort(ui::ShownColours(), serialPortSetting);
}

Options UserOptions(std::uint8_t serialPortSetting) {
    return WithPort(ui::UserColours(), serialPortSetting);
}

void ApplyColours(const Options& options) {
    ui::ShowColours(
        {options.mainMenu, options.yesNo, options.message, options.list, options.alert});
}

std::size_t LoadOptions(OptionsFile& file, std::uint8_t& serialPortSetting) {
    // Filled beforehand because the parser overwrites only as many values as it finds. If the file
    // gives 5 values, indexes 0 to 4 come from it and 5 to 22 keep these, so a pair can be half
    // old and half new.
    OptionValues values = ToValues(UserOptions(serialPortSetting));
    const std::size_t read = LoadOptionValues(file, values);
    const Options loaded = FromValues(values);
    ApplyColours(loaded);
    serialPortSetting = loaded.serialPort;
    return read;
}

std::optional<SaveFailure> SaveOptions(OptionsFile& file, std::uint8_t serialPortSetting) {
    return SaveOptionValues(file, ToValues(UserOptions(serialPortSetting)));
}

void UseMonochromeOverride() {
    ui::UseMonochromeColours();
}

}  // namespace tr8::options
