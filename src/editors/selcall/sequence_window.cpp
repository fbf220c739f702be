/*
 * Writes the tone sequences, their colour legend, the call train and the EEA choice as text
 * through one cursor, and only reads the tables. ShowSequences passes its writer to ShowSequence
 * for each number in turn, then adds a line end: after the three-row blocks this leaves a blank
 * row, after the fleet rows it just ends the row. The layout therefore depends on where each block
 * leaves the cursor.
 */
#include "editors/selcall/sequence_window.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "config/setting_lines.h"
#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/window.h"

namespace tr8::editors::selcall {
namespace {

using namespace platform::literals;

// A count of 10 ms units in milliseconds, right-aligned in four columns.
std::string Milliseconds(std::uint8_t units) {
    // The largest count, 255, gives "2550", so four columns are enough for every value; 7 gives "
    // 70".
    char text[8];
    std::snprintf(text, sizeof text, "%4d", units * 10);
    return text;
}

// Places 1..digitCount as "  t  ", then five blanks for each empty place up to six.
void WriteTones(ui::WindowWriter& out, const config::ToneSequence& seq, bool coloured) {
    // The cap keeps the place index within the tone places even if the stored count is larger.
    const int count = seq.digitCount < config::kToneTotal ? seq.digitCount : config::kToneTotal;
    for (int place = 1; place <= count; ++place) {
        const auto i = static_cast<std::size_t>(place);
        out.Write("  ");
        const std::string digit(1, seq.digits[i]);
        if (coloured)
            out.Write(digit, seq.variable[i] ? ui::VariableToneColours : ui::FixedToneColours);
        else
            out.Write(digit);
        out.Write("  ");
    }
    // With four tones this blanks places 5 and 6, ten columns, so every call covers the same
    // thirty columns and older tones are overwritten.
    for (int place = count + 1; place <= config::kToneTotal; ++place) out.Write("     ");
}

}  // namespace

void ShowSequence(ui::WindowWriter& out, const config::WorkingTables& tables, int sequence) {
    const config::ToneSequence& seq = tables.sequences.at(static_cast<std::size_t>(sequence));
    out.Write(seq.name);
    if (sequence >= config::kFleet1Sequence) {
        // These blanks stand where the other sequences show their tone system.
        out.Write("        ");
        WriteTones(out, seq, false);
        return;
    }
    out.Write(config::ToneSystemText(seq.toneSystem, 2, 6));
    WriteTones(out, seq, sequence != config::kIdentitySequence);
    out.NewLine();

    out.Write("durées (en ms) "_cp);
    out.ClearToEnd();
    out.Write("du ton 1: ");
    out.Write(Milliseconds(seq.firstToneTime));
    if (seq.digitCount >= 2) {
        out.Write(" des autres tons: ");
        out.Write(Milliseconds(seq.otherToneTime));
    } else {
        // With fewer than two tones, a duration left here by an earlier drawing has to be cleared.
        out.ClearToEnd();
    }
    out.NewLine();

    out.Write("durée du blanc de modulation (en ms) : "_cp);
    out.Write(Milliseconds(seq.gapTime));
    out.NewLine();
}

void ShowSequences(const ui::Window& window, const config::WorkingTables& tables) {
    ui::WindowWriter out(window);
    for (int sequence = 1; sequence <= config::kSequenceTotal; ++sequence) {
        ShowSequence(out, tables, sequence);
        out.NewLine();
    }
    // The mark goes over the first row, which is already drawn, so the current row is kept and the
    // cursor put back for the legend.
    const int row = out.Row();
    if (tables.sequences[config::kRelaySequence].monoTone) {
        out.MoveTo(11, 1);
        out.Write("MONO  ");
        out.MoveTo(1, row);
    }

    out.Write(" X ", ui::VariableToneColours);
    out.Write(" : ton variable ");
    out.Write(" X ", ui::FixedToneColours);
    out.Write(" : ton fixe ");
    out.NewLine();
    out.NewLine();

    const auto train = config::SettingLines(tables, config::LineGroup::CallTrain);
    out.Write(train[0].text);
    out.NewLine();
    // The names may be fewer than before: what they leave of the row is cleared.
    out.Write(train[1].text);
    out.ClearToEnd();
    out.NewLine();

    // Three blocks of four rows, two fleet rows, the legend with its blank row and two train rows
    // make 18, so this is row 19, the window's last, and no line end follows.
    out.Write(config::SettingLines(tables, config::LineGroup::EeaForCcir)[0].text);
}

}  // namespace tr8::editors::selcall
