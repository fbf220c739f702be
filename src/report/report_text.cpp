#include "report/report_text.h"

#include <algorithm>
#include <cstddef>

#include "platform/cp437.h"

namespace tr8::report {

using namespace platform::literals;

namespace {

constexpr std::string_view kSeparator = "             ──────────────────"_cp;

std::string_view YesNo(bool flag) {
    return flag ? "oui" : "non";
}

// The name printed for a sequence number; a number that names no sequence prints nothing.
std::string SequenceName(const config::WorkingTables& tables, int n) {
    if (n < 1 || n > 5) return {};
    const auto& name = tables.sequences[static_cast<std::size_t>(n)].name;
    return std::string(name.data(), name.size());
}

std::string ToneSystemText(const config::ToneSequence& sequence) {
    if (sequence.monoTone) return "  MONO TON ";
    return config::ToneSystemText(sequence.toneSystem, 2, 9);
}

// The tones a sequence has; a count beyond the six places is held to them.
int ToneCount(const config::ToneSequence& sequence) {
    return std::min<int>(sequence.digitCount, 6);
}

void PrintTones(ReportWriter& out, const config::ToneSequence& sequence) {
    for (int t = 1; t <= ToneCount(sequence); ++t) {
        out << "  " << std::string_view(&sequence.digits[static_cast<std::size_t>(t)], 1) << "  ";
    }
}

void PrintChannels(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line();
    out.Line("                 CANAUX");
    out << "Nombre de canaux"
        << "  : " << NumberText(tables.channelCount, 2);
    out.EndLine();
    out << "Canal préférentiel : "_cp << NumberText(tables.preferredChannel);
    out.EndLine();
    // A file may give a count above the channels the radio has; only those exist.
    const int last = std::min<int>(tables.channelCount, kReportChannels);
    for (int n = 1; n <= last; ++n) {
        const auto& channel = tables.channels[static_cast<std::size_t>(n)];
        out << "               canal n°"_cp << NumberText(n);
        out.EndLine();
        out << "Fréquence d'émission en Mhz   : "_cp;
        if (channel.txFreq != 0xFFFF) out << FrequencyText(channel.txFreq, channel.txFine);
        out.EndLine();
        out << "Fréquence de réception en Mhz : "_cp;
        if (channel.rxFreq != 0xFFFF) out << FrequencyText(channel.rxFreq, channel.rxFine);
        out.EndLine();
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

void PrintSelectiveCalling(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line("              APPELS SELECTIFS");
    out << "Présence d'appels sélectifs : "_cp << YesNo(tables.selCallPresent);
    out.EndLine();
    if (tables.selCallPresent) {
        out.Line();
        out.Line("  PROGRAMMATION");
        for (int n = 1; n <= 5; ++n) {
            PrintSequence(out, tables, n);
            out.EndLine();
        }
        out.Line();
        out.Line("Train appel :");
        for (std::size_t i = 1; i <= 3 && tables.callTrain[i] != 0; ++i) {
            if (i > 1) out << " + ";
            out << SequenceName(tables, tables.callTrain[i]);
        }
        out.EndLine();
        out << "Standard EEA pour CCIR   : " << YesNo(tables.eeaForCcir);
        out.EndLine();
        out.Line();
        out.Line("  FONCTIONNALITES");
        out << "Vérif du déclenchement relais       : "_cp << YesNo(tables.relayCheck);
        out.EndLine();
        if (tables.returnCallSequence == 0) {
            out.Line("Pas de séquence de retour appel."_cp);
        } else {
            out << "Séquence de retour appel       : "_cp
                << SequenceName(tables, tables.returnCallSequence);
            out.EndLine();
        }
        const auto& group = tables.groupCall;
        out << "Appel de groupe                     : " << YesNo(group.present);
        out.EndLine();
        if (group.present) {
            out << "  Tonalité de groupe                :   "_cp
                << std::string_view(&group.tone, 1);
            out.EndLine();
            out << "  Envoi d'appel de groupe           : " << YesNo(group.send);
            out.EndLine();
            out << "  Décodage d'appel de groupe        : "_cp << YesNo(group.decode);
            out.EndLine();
        }
        out << "Appel général                       : "_cp << YesNo(tables.generalCall);
        out.EndLine();
        const auto& status = tables.statusCodes;
        out << "Code d'état                         : "_cp << YesNo(status.present);
        out.EndLine();
        if (status.present) {
            out << "  Ton utilisé pour les codes d'état :   "_cp
                << std::string_view(&status.tone, 1);
            out.EndLine();
            out << "  Emission de codes d'état          : "_cp << YesNo(status.send);
            out.EndLine();
            out << "  Décodage de codes d'état          : "_cp << YesNo(status.decode);
            out.EndLine();
        }
        out << "Retour d'appel sur appel de flotte  : " << YesNo(tables.fleetReturnCall);
        out.EndLine();
        out << "Ouverture BF sur récep. d'un A. S.  : "_cp << YesNo(tables.audioOnSelCall);
        out.EndLine();
    }
    out.Line(kSeparator);
}

void PrintFunctions(ReportWriter& out, const config::WorkingTables& tables) {
    const auto& ptt = tables.ptt;
    const auto& com = tables.com;
    const auto& functions = tables.functions;
    const auto& scan = tables.scan;
    const auto line = [&out](std::string_view label, std::string_view value) {
        out << label << value;
        out.EndLine();
    };

    out.Line("                 FONCTIONNALITES");
    out.Line("  ALTERNAT");
    if (ptt.standbySequence == 0) {
        out.Line("Pas de séquence émise en veille."_cp);
    } else {
        line("Séquence émise en veille     : "_cp, SequenceName(tables, ptt.standbySequence));
    }
    if (ptt.comSequence == 0) {
        out.Line("Pas de séquence émise en communication."_cp);
    } else {
        line("Séquence émise en com.       : "_cp, SequenceName(tables, ptt.comSequence));
    }
    if (ptt.carrierOverride) {
        out.Line(ptt.overrideAutomatic ? "Surpassement porteuse automatique."
                                       : "Surpassement porteuse non automatique.");
    } else {
        line("Surpassement porteuse             : ", "non");
    }
    line("Passage en émission avec OC       : "_cp, YesNo(ptt.txOnBusy));
    line("Rogerbeep                         : ", YesNo(ptt.rogerBeep));

    out.Line("  SECRETS");
    out.Line("MISE EN COMMUNICATION              ");
    line(" Par réception d\"un appel        : "_cp, YesNo(com.onCallReceived));
    line(" A la fin de la sonnerie         : ", YesNo(com.afterRinging));
    line(" Par lancement appel individuel  : ", YesNo(com.onIndividualCall));
    line(" Par décodage du retour d\"appel  : "_cp, YesNo(com.onReturnCallDecoded));
    line(" Par appui sur alternat          : ", YesNo(com.onPtt));
    line(" Par réception occupation canal  : "_cp, YesNo(com.onBusyReceived));
    out.Line("FIN DE COMMUNICATION               ");
    if (com.endBusyWait == 0) {
        out.Line(" Par non occupation canal        : non");
    } else {
        line(" Délai maximal d'attente d'OC    :  "_cp, NumberText(com.endBusyWait, 2));
    }
    line(" Par séquence reçue              : "_cp, YesNo(com.endOnSequence));
    line(" Par appui sur HP                : ", YesNo(com.endOnHpKey));
    out.Line();

    if (functions.antiBabble != 0) {
        line("Durée tempo anti bavard (s)            :"_cp, NumberText(functions.antiBabble, 2));
    } else {
        out.Line("Tempo anti bavard                      :");
    }
    out.Line("SONNERIE                                ");
    line("  Durée sonnerie appel indiv. (s)      :"_cp, NumberText(functions.ringIndividual, 2));
    line("  Durée sonnerie appel collectif (s)   :"_cp, NumberText(functions.ringGroup, 1));
    line("  Retour sonnerie                      :", YesNo(functions.ringReturn));
    if (functions.beepInterval != 0) {
        line("  Durée intervalle entre 2 beeps (s)   :"_cp, NumberText(functions.beepInterval, 2));
    } else {
        out.Line("  Beep de rappel                       :");
    }
    out.Line("MISE SOUS TENSION                       ");
    line("  Volume BF                            :", NumberText(functions.volume));
    line("  Klaxon                               :", YesNo(functions.horn));
    line("  Haut parleur                         :", YesNo(functions.speaker));
    line("  Marche/arrêt                         :"_cp, YesNo(functions.onOffKey));
    line("Fonctionnement économique              :"_cp, YesNo(functions.economy));
    out.Line("SYNTHETISEUR                            ");
    line("  Tempo lors de l'émission (ms)        :"_cp,
         NumberText(functions.synthTxDelay * 10L, 3));
    line("  Tempo lors de la réception (ms)      :"_cp,
         NumberText(functions.synthRxDelay * 10L, 3));

    out.Line("SCANNING");
    line("Scanning                               :", YesNo(functions.scanning));
    if (scan.stopTone != 'F') {
        line("Tonalité d\"arrêt du scanning           :"_cp, std::string_view(&scan.stopTone, 1));
        line("Durée de l\"attente de la tonalité (ms) :"_cp, NumberText(scan.toneWait * 10L, 3));
    } else {
        out.Line("Pas d\"analyse de tonalité."_cp);
        if (scan.toneWait != 0) {
            line("Durée de l\"écoute du canal (s)         :"_cp, NumberText(scan.toneWait, 3));
        } else {
            out.Line("Arrêt sur porteuse."_cp);
        }
    }
    line("Présence à la mise ss tension          :"_cp, YesNo(scan.atPowerOn));
    line("Arret du scan. par alternat            :", YesNo(scan.stopByPtt));
    line("Arret du scan. par \"incrément canal\"   :"_cp, YesNo(scan.stopByIncrement));
    line("Reprise du scan. par \"incrément canal\" :"_cp, YesNo(scan.resumeByIncrement));
    line("Reprise scan. par perte OC             :", YesNo(scan.resumeOnBusyLoss));
    out.Line(kSeparator);
}

void PrintDisplay(ReportWriter& out, const config::WorkingTables& tables) {
    out.Line("                AFFICHAGE");
    out << "display                  :";
    for (std::size_t p = 1; p <= 4; ++p) {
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
    for (std::size_t i = 1; i <= static_cast<std::size_t>(std::max(buttons, 0)); ++i) {
        out << "Bouton"
            << " d'appel actif : " << YesNo(tables.callButtons[i]);
        out.EndLine();
    }
    out.Line(kSeparator);
}

}  // namespace

std::string NumberText(long value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    }
    return digits;
}

void PrintHeader(ReportWriter& out, std::string_view fileName, bool mobile,
                 std::string_view serial) {
    out << "     " << fileName;
    out.EndLine();
    out.Line("               ╔═════════════════════════╗"_cp);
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
    if (n >= 4) {
        out << "           ";
        PrintTones(out, sequence);
        return;
    }
    out << ToneSystemText(sequence);
    PrintTones(out, sequence);
    out.EndLine();
    if (sequence.digitCount != 0 && n <= 2) {
        out << "                   ";
        for (int t = 1; t <= ToneCount(sequence); ++t) {
            out << (sequence.variable[static_cast<std::size_t>(t)] ? "  V  " : "  F  ");
        }
        out.EndLine();
    }
    out << "   "
        << "durées (en ms) "_cp
        << "du ton 1: " << NumberText(sequence.firstToneTime * 10L, 4);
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
    PrintHeader(out, fileName, tables.model != 0, serial);
    PrintBody(out, tables);
    // Nothing after the form feed: a line end there would feed a blank sheet.
    out << "\f";
    return out.Take();
}

}  // namespace tr8::report
