/*
 * Asks for the audio volume in a one-row box and stores the digit typed. The bounds come from the
 * volume's setting description, so the hint text and the range check cannot disagree. The caller's
 * value is written only after a digit has passed that check.
 */
#include "editors/functions/volume_entry.h"

#include "config/settings.h"
#include "terminal/console.h"
#include "platform/cp437.h"
#include "terminal/console.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::editors::functions {

using namespace platform::literals;

namespace {

const config::SettingDescription& Volume() {
    return config::Setting(config::SettingId::Volume);
}

// The digit of a bound of the volume, which is one digit.
char Digit(int bound) {
    // Holds for bounds 0 to 9 only: 7 gives '7', while 10 would give ':'.
    return static_cast<char>('0' + bound);
}

}  // namespace

std::string VolumeHint() {
    std::string text = ui::Highlighted("Esc");
    text += ": menu précédent "_cp;
    text += ui::Highlighted("E");
    text += "ntrez la nouvelle valeur entre ";
    text += ui::Highlighted(std::string(1, Digit(Volume().min)));
    text += " & ";
    text += ui::Highlighted(std::string(1, Digit(Volume().max)));
    return text;
}

void EnterVolume(std::int16_t x, std::int16_t y, std::uint8_t& volume) {
    static const ui::CharSet kDigits = ui::CharSet().AddRange('0', '9');
    ui::Window box;
    box.Init(x, static_cast<std::int16_t>(y + 2), static_cast<std::int16_t>(x + 32),
             static_cast<std::int16_t>(y + 2), {.frame = ui::Frame::Single, .colours = {15, 0}});
    ui::MessageLine hint;
    hint.Init(VolumeHint());
    // The hint line was opened last, so the box is made active again before the prompt goes into
    // it.
    box.Activate();
    ui::ShowCursor();
    std::string input;
    do {
        // Silent on the first pass, when input is still empty; after a refused digit such as '8'
        // it sounds before the question returns.
        if (!input.empty()) ui::AlarmBeep();
        box.Prompt("Nouvelle valeur du volume BF : ");
        input = ui::ReadLine(kDigits, 1, false, false);
    } while (!input.empty() &&
             (input.front() < Digit(Volume().min) || input.front() > Digit(Volume().max)));
    if (!input.empty()) volume = static_cast<std::uint8_t>(input.front() - '0');
    ui::HideCursor();
    // The hint line was opened after the box: it closes first.
    hint.Done();
    box.Done();
}

}  // namespace tr8::editors::functions
