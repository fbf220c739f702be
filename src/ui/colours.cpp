#include "ui/colours.h"

#include <cstdlib>

#include "platform/console.h"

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
    std::abort();
}

const ColourPair& MenuColours::Pair(int index) const {
    return const_cast<MenuColours*>(this)->Pair(index);
}

void ResetColourSettings() {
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
    MainMenuColours = MonochromeMenuColours;
    YesNoColours = MonochromeMenuColours;
    MessageColours = MonochromeMessageColours;
    ListColours = MonochromeListColours;
    AlertColours = MonochromeAlertColours;
    DisplayColour = MonochromeDisplayColour;
    VariableToneColours = MonochromeVariableToneColours;
    FixedToneColours = MonochromeFixedToneColours;
}

void ApplyColours(ColourPair pair) {
    platform::TextBackground(pair.background);
    platform::TextColor(pair.foreground);
}

}  // namespace tr8::ui
