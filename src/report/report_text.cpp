/*
 * Lays out a radio's configuration as printed text. ReportText creates one ReportWriter and hands
 * it to the header and then to the four body sections, which append to it in print order while
 * reading the tables through const references. The tables' arrays are read from index 1, so place
 * 0 is skipped throughout. Values that serve as an index or a loop limit are checked or clamped
 * first, since they may come from a file. A section ends its last line with the separator, so the
 * next one starts on a fresh line.
 */
#include "report/report_text.h"

#include <algorithm>
#include <cstddef>

#include "config/report_labels.h"
#include "platform/cp437.h"

namespace tr8::report {

using namespace platform::literals;

namespace {

constexpr std::string_view kSeparator = "             ──────────────────"_cp;

// The name printed for a sequence number; a number that names no sequence prints nothing.
std::string SequenceName(const config::WorkingTables& tables, int n) {
    // The check must come before the cast: -1 turned into std::size_t would be a huge index.
    if (n < 1 || n > 5) return {};
    const auto& name = tables.sequences[static_cast<std::size_t>(n)].name;
    // Copies the full length of the stored name, padding included, without stopping at a zero
    // byte.
    return std::string(name.data(), name.size());
}

std::string ToneSystemText(const config::ToneSequence& sequence) {
    // The mono tone flag wins: toneSystem is not looked at when it is set.
    if (sequence.monoTone) return "  MONO TON ";
    return config::ToneSystemText(sequence.toneSystem, 2, 9);
}

// The tones a sequence has; a count beyond the six places is held to them.
int ToneCount(const config::ToneSequence& sequence) {
    // Only the upper end is held; a count of 0 simply keeps the callers' loops from running.
    return std::min<int>(sequence.digitCount, 6);
}

void PrintTones(ReportWriter& out, const config::ToneSequence& sequence) {
    for (int t = 1; t <= ToneCount(sequence); ++t) {
        // A digit is a single character without terminator, hence the explicit length of 1. Each
        // tone fills five columns with the digit in the third, the same cell as the "  V  " and "
        // F  " marks of PrintSequence.
        out << "  " << std::string_view(&sequence.digits[static_cast<std::size_t>(t)], 1) << "  ";
    }
}

void PrintChannels(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line();
    out.Line("                 CANAUX");
    // Shows the stored count unclamped: a count of 120 is passed on as 120, though 99 channels are
    // listed below.
    out << config::labels::kChannelCount << "  : " << NumberText(tables.channelCount, 2);
    out.EndLine();
    out << config::labels::kPreferredChannel << " : " << NumberText(tables.preferredChannel);
    out.EndLine();
    // A file may give a count above the channels the radio has; only those exist.
    const int last = std::min<int>(tables.channelCount, kReportChannels);
    for (int n = 1; n <= last; ++n) {
        const auto& channel = tables.channels[static_cast<std::size_t>(n)];
        out << "               canal n°"_cp << NumberText(n);
        out.EndLine();
        out << "Fréquence d'émission en Mhz   : "_cp;
        // 0xFFFF leaves the value out but keeps the label and the line end, so a channel takes the
        // same number of lines whatever it holds.
        if (channel.txFreq != 0xFFFF) out << FrequencyText(channel.txFreq, channel.txFine);
        out.EndLine();
        out << "Fréquence de réception en Mhz : "_cp;
        if (channel.rxFreq != 0xFFFF) out << FrequencyText(channel.rxFreq, channel.rxFine);
        out.EndLine();
        // 255 stands for no CTCSS; any other value, 0 included, is printed as a number.
        if (channel.txCtcss == 255) {
            out.Line("Absence du CTCSS en émission.   "_cp);
        } else {
            out << "CTCSS en émission             : "_cp << NumberText(channel.txCtcss);
            out.EndLine();
        }
        if (channel.rxCtcss == 255) {
            out.Line("Absence du CTCSS en réception."_cp);
        } else {
            out << "CTCSS en réception            : "_cp << NumberText(channel.rxCtcss);
            out.EndLine();
        }
    }
    out.Line(kSeparator);
}

// The lines of a group of settings, but those kept for an absent feature.
void PrintLines(ReportWriter& out, const config::WorkingTables& tables, config::LineGroup group) {
    for (const config::SettingLine& line : config::SettingLines(tables, group)) {
        if (!line.absent) out.Line(line.text);
    }
}

void PrintSelectiveCalling(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line("              APPELS SELECTIFS");
    PrintLines(out, tables, config::LineGroup::SelCallPresence);
    // The presence lines above are printed either way; the rest of the section appears only when
    // selective calling is present.
    if (tables.selCallPresent) {
        out.Line();
        out.Line("  PROGRAMMATION");
        for (int n = 1; n <= 5; ++n) {
            PrintSequence(out, tables, n);
            // Sequences 4 and 5 leave their line open, so this ends it. Sequences 1 to 3 have
            // already ended theirs, so here it adds an empty line after the block.
            out.EndLine();
        }
        out.Line();
        PrintLines(out, tables, config::LineGroup::CallTrain);
        PrintLines(out, tables, config::LineGroup::EeaForCcir);
        out.Line();
        out.Line("  FONCTIONNALITES");
        PrintLines(out, tables, config::LineGroup::SelCallOptions);
    }
    out.Line(kSeparator);
}

void PrintFunctions(ReportWriter& out, const config::WorkingTables& tables) {
    const auto lines = [&out, &tables](config::LineGroup group) { PrintLines(out, tables, group); };
    out.Line("                 FONCTIONNALITES");
    out.Line("  ALTERNAT");
    lines(config::LineGroup::Alternat);
    out.Line("  SECRETS");
    lines(config::LineGroup::ComConditions);
    out.Line();
    lines(config::LineGroup::Functions);
    // The headings are unconditional: this one stays even if every line of its two groups is
    // absent.
    out.Line("SCANNING");
    lines(config::LineGroup::ScanningFlag);
    lines(config::LineGroup::Scanning);
    out.Line(kSeparator);
}

void PrintDisplay(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line("                AFFICHAGE");
    out << "display                  :";
    for (std::size_t p = 1; p <= 4; ++p) {
        // A position holds the number of a symbol, not a character: 2 prints the character of
        // displaySymbols[2], 0 prints a blank.
        const int symbol = tables.displayPositions[p];
        // A position holding no known symbol shows nothing on the radio: a blank.
        const char shown = symbol >= 1 && symbol <= 4
                               ? tables.displaySymbols[static_cast<std::size_t>(symbol)].character
                               : ' ';
        out << std::string_view(&shown, 1);
    }
    out.EndLine();
    // The call code may count up to six variable tones, but the radio has four buttons.
    const int buttons = std::min<int>(tables.displaySymbols[3].width, kCallButtons);
    // A negative width must become 0 before the cast, or the loop limit would be enormous. A width
    // of 6 gives four lines, one of 2 gives two; the lines carry no button number, so their order
    // tells the buttons apart.
    for (std::size_t i = 1; i <= static_cast<std::size_t>(std::max(buttons, 0)); ++i) {
        out << "Bouton"
            << " d'appel actif : " << config::YesNoText(tables.callButtons[i]);
        out.EndLine();
    }
    out.Line(kSeparator);
}

}  // namespace

void PrintHeader(ReportWriter& out, std::string_view fileName, bool mobile,
                 std::string_view serial) {
    out << "     " << fileName;
    out.EndLine();
    out.Line("               ╔═════════════════════════╗"_cp);
    // Both type names are padded to six characters to keep the right border in line; the serial
    // row below counts on six characters too.
    out << "               ║      type : "_cp << (mobile ? "TR_8  " : "TRX8P ") << "      ║"_cp;
    out.EndLine();
    if (!serial.empty()) {
        out << "               ║         n°: "_cp << serial << "      ║"_cp;
        out.EndLine();
    }
    out.Line("               ╚═════════════════════════╝"_cp);
    out.Line();
}

void PrintSequence(ReportWriter& out, const config::WorkingTables& tables, int n) {
    if (n < 1 || n > 5) return;
    const auto& sequence = tables.sequences[static_cast<std::size_t>(n)];
    out << SequenceName(tables, n);
    // Sequences 4 and 5 have just a name and tones, with blanks in place of the tone system, and
    // return with the line still open for the caller to end.
    if (n >= 4) {
        out << "           ";
        PrintTones(out, sequence);
        return;
    }
    out << ToneSystemText(sequence);
    PrintTones(out, sequence);
    out.EndLine();
    // The row marking each tone V or F is for sequences 1 and 2 with at least one tone; sequence 3
    // goes straight to its times.
    if (sequence.digitCount != 0 && n <= 2) {
        out << "                   ";
        for (int t = 1; t <= ToneCount(sequence); ++t) {
            out << (sequence.variable[static_cast<std::size_t>(t)] ? "  V  " : "  F  ");
        }
        out.EndLine();
    }
    // Times are stored in steps of 10 ms: a firstToneTime of 7 prints as 70.
    out << "   "
        << "durées (en ms) "_cp
        << "du ton 1: " << NumberText(sequence.firstToneTime * 10L, 4);
    // With a single tone or none there are no other tones to time, so this part is left out.
    if (sequence.digitCount > 1) {
        out << " des autres tons: " << NumberText(sequence.otherToneTime * 10L, 4);
    }
    out.EndLine();
    out << "   "
        << "durée du blanc de modulation (en ms) : "_cp << NumberText(sequence.gapTime * 10L, 4);
    out.EndLine();
}

void PrintBody(ReportWriter& out, const config::WorkingTables& tables) {
    PrintChannels(out, tables);
    PrintSelectiveCalling(out, tables);
    PrintFunctions(out, tables);
    PrintDisplay(out, tables);
}

std::string ReportText(const config::WorkingTables& tables, std::string_view fileName,
                       std::string_view serial) {
    ReportWriter out;
    // Any model other than 0 is printed as "TR_8", 0 as "TRX8P".
    PrintHeader(out, fileName, tables.model != 0, serial);
    PrintBody(out, tables);
    // Nothing after the form feed: a line end there would feed a blank sheet.
    out << "\f";
    // Take moves the text out of the writer, so nothing may be read from or added to the report
    // after it.
    return out.Take();
}

}  // namespace tr8::report
