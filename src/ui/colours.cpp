/*
 * Switches the shared colour variables between chosen colours, the built-in values and a
 * monochrome set. The user's five settings live in those variables until a monochrome override
 * replaces them; from then on they live in hiddenUserColours, and its holding a value is itself
 * the mark that an override is in force. ResetColourSettings empties it again.
 */
#include "ui/colours.h"

#include <cstdlib>
#include <optional>

#include "terminal/console.h"

namespace tr8::ui {

ColourPair& MenuColours::Pair(int index) {
    switch (index) {
        case 0:
            return inactive;
        case 1:
            return active;
        case 2:
            return firstLetter;
    }
    // An index outside 0..2 ends the program, as there is no pair to refer to.
    std::abort();
}

const ColourPair& MenuColours::Pair(int index) const {
    // The other overload only picks a member and writes nothing, so a const object stays
    // unchanged.
    return const_cast<MenuColours*>(this)->Pair(index);
}

namespace {

std::optional<ColourSettings> hiddenUserColours;

}  // namespace

ColourSettings ShownColours() {
    return {MainMenuColours, YesNoColours, MessageColours, ListColours, AlertColours};
}

void ShowColours(const ColourSettings& colours) {
    MainMenuColours = colours.mainMenu;
    YesNoColours = colours.yesNo;
    MessageColours = colours.message;
    ListColours = colours.list;
    AlertColours = colours.alert;
}

void ResetColourSettings() {
    hiddenUserColours.reset();
    MainMenuColours = DefaultMainMenuColours;
    YesNoColours = DefaultYesNoColours;
    MessageColours = DefaultMessageColours;
    ListColours = DefaultListColours;
    AlertColours = DefaultAlertColours;
    DisplayColour = DefaultDisplayColour;
    VariableToneColours = DefaultVariableToneColours;
    FixedToneColours = DefaultFixedToneColours;
}

void UseMonochromeColours() {
    // Saved only the first time: a second call would otherwise store the monochrome values as the
    // user's.
    if (!hiddenUserColours) hiddenUserColours = ShownColours();
    MainMenuColours = MonochromeMenuColours;
    YesNoColours = MonochromeMenuColours;
    MessageColours = MonochromeMessageColours;
    ListColours = MonochromeListColours;
    AlertColours = MonochromeAlertColours;
    DisplayColour = MonochromeDisplayColour;
    VariableToneColours = MonochromeVariableToneColours;
    FixedToneColours = MonochromeFixedToneColours;
}

ColourSettings UserColours() {
    return hiddenUserColours ? *hiddenUserColours : ShownColours();
}

ColourSettings* HiddenUserColours() {
    return hiddenUserColours ? &*hiddenUserColours : nullptr;
}

void ApplyColours(ColourPair pair) {
    terminal::TextBackground(pair.background);
    terminal::TextColor(pair.foreground);
}

}  // namespace tr8::ui
