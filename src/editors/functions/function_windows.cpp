#include "editors/functions/function_windows.h"

#include <cstddef>
#include <string_view>

#include "platform/console.h"
#include "platform/cp437.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace tr8::editors::functions {
namespace {

using namespace platform::literals;

// A number right-aligned in `width` columns; width 0, or a number wider than the width, takes as
// many columns as it has digits.
std::string Number(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    }
    return digits;
}

std::string Label(std::string_view label, std::string_view value) {
    std::string text(label);
    text += value;
    return text;
}

WindowRow Plain(std::string text) {
    return {std::move(text), false};
}

WindowRow Cleared(std::string text) {
    return {std::move(text), true};
}

// The name of a sequence the radio sends, or nothing for "no sequence".
const std::string* SentSequenceName(const config::WorkingTables& tables, int sequence) {
    if (sequence < config::kRelaySequence || sequence > config::kIdentitySequence) return nullptr;
    return &tables.sequences[static_cast<std::size_t>(sequence)].name;
}

}  // namespace

WindowRows FunctionsRows(const config::WorkingTables& tables) {
    const config::FunctionSettings& f = tables.functions;
    auto yesNo = [](bool flag) { return ui::YesNoText(flag); };
    WindowRows rows;
    rows.push_back(
        Cleared(f.antiBabble != 0
                    ? Label("Durée tempo anti bavard (s)            :"_cp, Number(f.antiBabble, 2))
                    : platform::Text("Tempo anti bavard                      :"_cp)));
    rows.push_back(Plain(platform::Text("SONNERIE                                "_cp)));
    rows.push_back(
        Plain(Label("  Durée sonnerie appel indiv. (s)      :"_cp, Number(f.ringIndividual, 2))));
    rows.push_back(
        Plain(Label("  Durée sonnerie appel collectif (s)   :"_cp, Number(f.ringGroup, 1))));
    rows.push_back(
        Plain(Label("  Retour sonnerie                      :"_cp, yesNo(f.ringReturn))));
    rows.push_back(Cleared(
        f.beepInterval != 0
            ? Label("  Durée intervalle entre 2 beeps (s)   :"_cp, Number(f.beepInterval, 2))
            : platform::Text("  Beep de rappel                       :"_cp)));
    rows.push_back(Plain(platform::Text("MISE SOUS TENSION                       "_cp)));
    rows.push_back(
        Plain(Label("  Volume BF                            :"_cp, Number(f.volume, 0))));
    rows.push_back(Plain(Label("  Klaxon                               :"_cp, yesNo(f.horn))));
    rows.push_back(Plain(Label("  Haut parleur                         :"_cp, yesNo(f.speaker))));
    rows.push_back(Plain(Label("  Marche/arrêt                         :"_cp, yesNo(f.onOffKey))));
    rows.push_back(Plain(Label("Fonctionnement économique              :"_cp, yesNo(f.economy))));
    rows.push_back(Plain(platform::Text("SYNTHETISEUR                            "_cp)));
    rows.push_back(Plain(
        Label("  Tempo lors de l'émission (ms)        :"_cp, Number(f.synthTxDelay * 10, 3))));
    rows.push_back(Plain(
        Label("  Tempo lors de la réception (ms)      :"_cp, Number(f.synthRxDelay * 10, 3))));
    rows.push_back(Plain(Label("Scanning                               :"_cp, yesNo(f.scanning))));
    return rows;
}

WindowRows AlternatRows(const config::WorkingTables& tables) {
    const config::PttSettings& p = tables.ptt;
    WindowRows rows;
    const std::string* standby = SentSequenceName(tables, p.standbySequence);
    rows.push_back(Cleared(standby != nullptr
                               ? Label("Séquence émise en veille     : "_cp, *standby)
                               : platform::Text("Pas de séquence émise en veille."_cp)));
    const std::string* com = SentSequenceName(tables, p.comSequence);
    rows.push_back(Cleared(com != nullptr
                               ? Label("Séquence émise en com.       : "_cp, *com)
                               : platform::Text("Pas de séquence émise en communication."_cp)));
    if (p.carrierOverride) {
        rows.push_back(Cleared(std::string(p.overrideAutomatic
                                               ? "Surpassement porteuse automatique."_cp
                                               : "Surpassement porteuse non automatique."_cp)));
    } else {
        rows.push_back(Plain(
            Label("Surpassement porteuse             : "_cp, ui::YesNoText(p.carrierOverride))));
    }
    rows.push_back(
        Plain(Label("Passage en émission avec OC       : "_cp, ui::YesNoText(p.txOnBusy))));
    rows.push_back(
        Plain(Label("Rogerbeep                         : "_cp, ui::YesNoText(p.rogerBeep))));
    return rows;
}

WindowRows ComConditionsRows(const config::WorkingTables& tables) {
    const config::ComConditions& c = tables.com;
    auto row = [](std::string_view label, bool flag) {
        return Plain(Label(label, ui::YesNoText(flag)));
    };
    WindowRows rows;
    rows.push_back(Plain(platform::Text("MISE EN COMMUNICATION              "_cp)));
    rows.push_back(row(" Par réception d\"un appel        : "_cp, c.onCallReceived));
    rows.push_back(row(" A la fin de la sonnerie         : "_cp, c.afterRinging));
    rows.push_back(row(" Par lancement appel individuel  : "_cp, c.onIndividualCall));
    rows.push_back(row(" Par décodage du retour d\"appel  : "_cp, c.onReturnCallDecoded));
    rows.push_back(row(" Par appui sur alternat          : "_cp, c.onPtt));
    rows.push_back(row(" Par réception occupation canal  : "_cp, c.onBusyReceived));
    rows.push_back(Plain(platform::Text("FIN DE COMMUNICATION               "_cp)));
    rows.push_back(
        Plain(c.endBusyWait != 0
                  ? Label(" Délai maximal d'attente d'OC    :  "_cp, Number(c.endBusyWait, 2))
                  : platform::Text(" Par non occupation canal        : non"_cp)));
    rows.push_back(row(" Par séquence reçue              : "_cp, c.endOnSequence));
    rows.push_back(row(" Par appui sur HP                : "_cp, c.endOnHpKey));
    return rows;
}

WindowRows ScanningRows(const config::WorkingTables& tables) {
    const config::ScanSettings& s = tables.scan;
    auto row = [](std::string_view label, bool flag) {
        return Plain(Label(label, ui::YesNoText(flag)));
    };
    WindowRows rows;
    if (s.stopTone == config::kNoTone) {
        rows.push_back(Cleared(platform::Text("Pas d\"analyse de tonalité."_cp)));
        rows.push_back(Cleared(
            s.toneWait != 0
                ? Label("Durée de l\"écoute du canal (s)         :"_cp, Number(s.toneWait, 3))
                : platform::Text("Arrêt sur porteuse."_cp)));
    } else {
        rows.push_back(Plain(
            Label("Tonalité d\"arrêt du scanning           :"_cp, std::string(1, s.stopTone))));
        rows.push_back(Plain(
            Label("Durée de l\"attente de la tonalité (ms) :"_cp, Number(s.toneWait * 10, 3))));
    }
    rows.push_back(row("Présence à la mise ss tension          :"_cp, s.atPowerOn));
    rows.push_back(row("Arret du scan. par alternat            :"_cp, s.stopByPtt));
    rows.push_back(row("Arret du scan. par \"incrément canal\"   :"_cp, s.stopByIncrement));
    rows.push_back(row("Reprise du scan. par \"incrément canal\" :"_cp, s.resumeByIncrement));
    rows.push_back(row("Reprise scan. par perte OC             :"_cp, s.resumeOnBusyLoss));
    return rows;
}

void DrawRows(const ui::Window& window, const WindowRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        if (rows[i].cleared)
            window.PutRow(row, rows[i].text);
        else
            window.Put(1, row, rows[i].text);
    }
}

void ShowFunctions(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, FunctionsRows(tables));
}

void ShowAlternat(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, AlternatRows(tables));
}

void ShowComConditions(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, ComConditionsRows(tables));
}

void ShowScanning(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, ScanningRows(tables));
}

void OpenAreaWindow(ui::Window& window, const WindowArea& area) {
    window.Init(static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top),
                static_cast<std::int16_t>(area.right), static_cast<std::int16_t>(area.bottom),
                {.frame = ui::Frame::Double, .colours = {15, 0}});
}

}  // namespace tr8::editors::functions
