#include "editors/selcall/sequence_window.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/dialogs.h"

namespace tr8::editors::selcall {
namespace {

using namespace platform::literals;

void NewLine() {
    platform::Write("\r\n");
}

// A count of 10 ms units in milliseconds, right-aligned in four columns.
void WriteMilliseconds(std::uint8_t units) {
    char text[8];
    std::snprintf(text, sizeof text, "%4d", units * 10);
    platform::Write(text);
}

// Places 1..digitCount as "  t  ", then five blanks for each empty place up to six.
void WriteTones(const config::ToneSequence& seq, bool coloured) {
    const std::uint8_t windowColours = platform::TextAttr();
    const int count = seq.digitCount < config::kToneTotal ? seq.digitCount : config::kToneTotal;
    for (int place = 1; place <= count; ++place) {
        const auto i = static_cast<std::size_t>(place);
        platform::Write("  ");
        if (coloured) {
            ui::ApplyColours(seq.variable[i] ? ui::VariableToneColours : ui::FixedToneColours);
        }
        platform::Write(seq.digits[i]);
        platform::SetTextAttr(windowColours);
        platform::Write("  ");
    }
    for (int place = count + 1; place <= config::kToneTotal; ++place) platform::Write("     ");
}

}  // namespace

void ShowSequence(const config::WorkingTables& tables, int sequence) {
    const config::ToneSequence& seq = tables.sequences.at(static_cast<std::size_t>(sequence));
    platform::Write(seq.name);
    if (sequence >= config::kFleet1Sequence) {
        platform::Write("        ");
        WriteTones(seq, false);
        return;
    }
    platform::Write(config::ToneSystemText(seq.toneSystem, 2, 6));
    WriteTones(seq, sequence != config::kIdentitySequence);
    NewLine();

    platform::Write("durées (en ms) "_cp);
    platform::ClrEol();
    platform::Write("du ton 1: ");
    WriteMilliseconds(seq.firstToneTime);
    if (seq.digitCount >= 2) {
        platform::Write(" des autres tons: ");
        WriteMilliseconds(seq.otherToneTime);
    } else {
        platform::ClrEol();
    }
    NewLine();

    platform::Write("durée du blanc de modulation (en ms) : "_cp);
    WriteMilliseconds(seq.gapTime);
    NewLine();
}

void ShowSequences(const config::WorkingTables& tables) {
    const std::uint8_t windowColours = platform::TextAttr();
    platform::GotoXY(1, 1);
    for (int sequence = 1; sequence <= config::kSequenceTotal; ++sequence) {
        ShowSequence(tables, sequence);
        NewLine();
    }
    const int row = platform::WhereY();
    if (tables.sequences[config::kRelaySequence].monoTone) {
        platform::GotoXY(11, 1);
        platform::Write("MONO  ");
        platform::GotoXY(1, row);
    }

    ui::ApplyColours(ui::VariableToneColours);
    platform::Write(" X ");
    platform::SetTextAttr(windowColours);
    platform::Write(" : ton variable ");
    ui::ApplyColours(ui::FixedToneColours);
    platform::Write(" X ");
    platform::SetTextAttr(windowColours);
    platform::Write(" : ton fixe ");
    NewLine();
    NewLine();

    platform::Write("Train appel :");
    NewLine();
    for (std::size_t i = 1; i < tables.callTrain.size() && tables.callTrain[i] != 0; ++i) {
        if (i > 1) platform::Write(" + ");
        platform::Write(tables.sequences.at(tables.callTrain[i]).name);
    }
    platform::ClrEol();
    NewLine();

    platform::Write("Standard EEA pour CCIR   : ");
    platform::Write(ui::YesNoText(tables.eeaForCcir));
}

}  // namespace tr8::editors::selcall
