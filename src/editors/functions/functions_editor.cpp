#include "editors/functions/functions_editor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "editors/functions/function_windows.h"
#include "editors/functions/menu_placement.h"
#include "editors/functions/volume_entry.h"
#include "help/menu_help.h"
#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace tr8::editors::functions {
namespace {

using namespace platform::literals;

template <std::size_t N>
using Texts = std::array<std::string, N>;

// Called with the chosen entry and the screen position of its text; true closes the menu.
using ItemAction = std::function<bool(int entry, Place item)>;

// The fields of each preset, in the order of the presets table: onCallReceived,
// onIndividualCall, onReturnCallDecoded, onBusyReceived, onPtt, endOnSequence, endBusyWait,
// endOnHpKey.
struct SecretPreset {
    bool onCallReceived;
    bool onIndividualCall;
    bool onReturnCallDecoded;
    bool onBusyReceived;
    bool onPtt;
    bool endOnSequence;
    std::uint8_t endBusyWait;
    bool endOnHpKey;
};

constexpr std::array<SecretPreset, kSecretPresetCount> kSecretPresets{{
    {true, true, false, true, true, false, 5, true},
    {true, true, false, false, false, false, 5, true},
    {true, false, false, false, false, true, 5, true},
    {true, false, true, false, false, true, 5, true},
}};

int Longest(ui::MenuItems items, int maxLength) {
    int longest = 0;
    for (const std::string& item : items) {
        longest = std::max(longest, std::min(static_cast<int>(item.size()), maxLength));
    }
    return longest;
}

class Editor {
  public:
    Editor(config::WorkingTables& tables, ui::Window& functionsWindow)
        : tables_(tables), functionsWindow_(functionsWindow) {}

    void FunctionsMenu(Place at);

  private:
    using Show = void (*)(const ui::Window&, const config::WorkingTables&);

    // A pull-down menu in the main menu colours, opened at `at`.
    static void PullDown(Place at, ui::MenuItems items, help::HelpMenu help,
                         const ItemAction& action);
    // A pull-down menu opened from the item at `item`, clear of `avoid`.
    static void SubMenu(Place item, ui::MenuItems items, help::HelpMenu help,
                        const ui::Window& avoid, const ItemAction& action);
    // An OUI/NON pick list in the main menu colours opened from the item at `item`, clear of
    // `avoid`; entry 1 is "OUI".
    static void YesNoPickList(Place item, const ui::Window& avoid, const ItemAction& action);

    // ChooseYesNo opened from the item, stored into the flag.
    static void AskFlag(Place item, bool& flag);
    // EnterValue opened from the item.
    static void AskValue(Place item, std::string_view label, bool seconds, ui::NumberRange range,
                         std::uint8_t& value);
    // EnterValue for a setting, with the bounds and unit of its description.
    void AskSetting(Place item, std::string_view label, config::SettingId setting);
    // The scan's wait, a listening time in seconds without a stop tone and a wait in 10 ms with
    // one.
    void AskToneWait(Place item);

    void Redraw(ui::Window& window, Show show) {
        window.Activate();
        show(window, tables_);
    }
    void RedrawFunctions() { Redraw(functionsWindow_, ShowFunctions); }

    void Alternat(Place item);
    void SequenceMenu(Place item, ui::Window& window);
    void CarrierOverride(Place item, ui::Window& window);
    void Secrets(Place item);
    void ComStart(Place item, ui::Window& window);
    void ComEnd(Place item, ui::Window& window);
    void Ringing(Place item);
    void PowerOn(Place item);
    void Synthesizer(Place item);
    void ScanningChoice(Place item);
    void ScanningMenu(Place item, ui::Window& window);

    config::WorkingTables& tables_;
    ui::Window& functionsWindow_;
    // Which field of the "Alternat" the sequence menu sets: 1 the standby, 2 the communication
    // sequence.
    int currentSequenceSlot = 1;
};

void Editor::PullDown(Place at, ui::MenuItems items, help::HelpMenu help,
                      const ItemAction& action) {
    ui::PullDownMenu menu;
    menu.Init(
        at.x, at.y, items,
        [&](int entry) {
            Place item;
            menu.ItemPosition(item.x, item.y);
            return action(entry, item);
        },
        help::HelpFor(help), &ui::MainMenuColours);
}

void Editor::SubMenu(Place item, ui::MenuItems items, help::HelpMenu help, const ui::Window& avoid,
                     const ItemAction& action) {
    const CellRect covered = CoveredCells(avoid);
    const Place at = MenuPlace(item.x, item.y, Longest(items, ui::kPullDownItemLength),
                               static_cast<int>(items.size()), false, &covered);
    PullDown(at, items, help, action);
}

void Editor::YesNoPickList(Place item, const ui::Window& avoid, const ItemAction& action) {
    static const Texts<2> kItems{"OUI", "NON"};
    const CellRect covered = CoveredCells(avoid);
    const Place at = MenuPlace(item.x, item.y, 3, 2, true, &covered);
    ui::PickList list;
    list.Init(
        at.x, at.y, kItems,
        [&](int entry) {
            Place chosen;
            list.ItemPosition(chosen.x, chosen.y);
            return action(entry, chosen);
        },
        &ui::MainMenuColours);
}

void Editor::AskFlag(Place item, bool& flag) {
    const Place at = MenuPlace(item.x, item.y, 3, 2, true);
    ui::StoreYesNo(ui::ChooseYesNo(at.x, at.y), flag);
}

void Editor::AskValue(Place item, std::string_view label, bool seconds, ui::NumberRange range,
                      std::uint8_t& value) {
    const Place at = DialogPlace(item.x, item.y, static_cast<int>(label.size()) + 24);
    ui::EnterValue(at.x, at.y, label, seconds, range, value);
}

void Editor::AskSetting(Place item, std::string_view label, config::SettingId id) {
    const config::SettingDescription& setting = config::Setting(id);
    AskValue(item, label, setting.shown != config::Shown::TenMs, {setting.min, setting.max},
             setting.number(tables_));
}

void Editor::AskToneWait(Place item) {
    const config::SettingDescription& wait = config::Setting(config::SettingId::ToneWait);
    config::ScanSettings& s = tables_.scan;
    if (s.stopTone == config::kNoTone) {
        AskValue(item, "Durée de l'écoute du canal"_cp, true, {wait.min, wait.max}, s.toneWait);
    } else {
        AskValue(item, "Durée de l'attente du ton"_cp, false, {config::kLeastToneWait, wait.max},
                 s.toneWait);
    }
}

void Editor::FunctionsMenu(Place at) {
    static const Texts<8> kItems{"Alternat",
                                 "Secrets",
                                 platform::Text("Tempo \"anti-bavard\""_cp),
                                 "Sonnerie",
                                 "Mise sous tension",
                                 platform::Text("Fonctionnement économique"_cp),
                                 platform::Text("Synthétiseur"_cp),
                                 "Scanning"};
    PullDown(at, kItems, help::HelpMenu::Functions, [this](int entry, Place item) {
        config::FunctionSettings& f = tables_.functions;
        switch (entry) {
            case 1:
                Alternat(item);
                break;
            case 2:
                Secrets(item);
                break;
            case 3:
                AskSetting(item, "Durée de la tempo."_cp, config::SettingId::AntiBabble);
                RedrawFunctions();
                break;
            case 4:
                Ringing(item);
                break;
            case 5:
                PowerOn(item);
                break;
            case 6:
                AskFlag(item, f.economy);
                RedrawFunctions();
                break;
            case 7:
                Synthesizer(item);
                break;
            case 8:
                ScanningChoice(item);
                break;
            default:
                break;
        }
        return false;
    });
}

void Editor::Alternat(Place item) {
    static const Texts<5> kItems{platform::Text("Séquence en veille"_cp),
                                 platform::Text("Séquence en COM"_cp), "Surpassement porteuse",
                                 platform::Text("Passage en émission avec OC"_cp), "Rogerbeep"};
    ui::Window window;
    OpenAreaWindow(window, kAlternatArea);
    ShowAlternat(window, tables_);
    config::PttSettings& p = tables_.ptt;
    SubMenu(item, kItems, help::HelpMenu::Alternat, window, [&](int entry, Place chosen) {
        switch (entry) {
            case 1:
            case 2:
                currentSequenceSlot = entry;
                SequenceMenu(chosen, window);
                break;
            case 3:
                CarrierOverride(chosen, window);
                break;
            case 4:
                AskFlag(chosen, p.txOnBusy);
                Redraw(window, ShowAlternat);
                break;
            case 5:
                AskFlag(chosen, p.rogerBeep);
                Redraw(window, ShowAlternat);
                break;
            default:
                break;
        }
        return false;
    });
    window.Done();
}

void Editor::SequenceMenu(Place item, ui::Window& window) {
    static const Texts<4> kItems{platform::Text("Déclench. relais"_cp), "Appel", "Signature",
                                 platform::Text("Pas de séquence"_cp)};
    static constexpr std::array<std::uint8_t, 4> kSequences{
        config::kRelaySequence, config::kCallSequence, config::kIdentitySequence, 0};
    SubMenu(item, kItems, help::HelpMenu::PttSequence, window, [&](int entry, Place) {
        std::uint8_t& field =
            currentSequenceSlot == 1 ? tables_.ptt.standbySequence : tables_.ptt.comSequence;
        field = kSequences[static_cast<std::size_t>(entry - 1)];
        Redraw(window, ShowAlternat);
        return true;
    });
}

void Editor::CarrierOverride(Place item, ui::Window& window) {
    static const Texts<2> kAutomatic{"Automatique", "Non automatique"};
    config::PttSettings& p = tables_.ptt;
    YesNoPickList(item, window, [&](int entry, Place chosen) {
        if (entry == 2) {
            p.carrierOverride = false;
            p.overrideAutomatic = false;
            Redraw(window, ShowAlternat);
            return true;
        }
        p.carrierOverride = true;
        Redraw(window, ShowAlternat);
        SubMenu(chosen, kAutomatic, help::HelpMenu::CarrierOverride, window,
                [&](int automatic, Place) {
                    p.overrideAutomatic = automatic == 1;
                    Redraw(window, ShowAlternat);
                    return true;
                });
        return false;
    });
}

void Editor::Secrets(Place item) {
    static const Texts<2> kItems{platform::Text("Simplifiés "_cp), platform::Text("Avancés"_cp)};
    static const Texts<kSecretPresetCount> kPresets{"Secret 0", "Secret 1", "Secret 2", "Secret 3"};
    static const Texts<2> kAdvanced{"Conditions de mise en COM", "Conditions de fin de COM"};
    ui::Window window;
    OpenAreaWindow(window, kComConditionsArea);
    ShowComConditions(window, tables_);
    SubMenu(item, kItems, help::HelpMenu::Secrets, window, [&](int entry, Place chosen) {
        if (entry == 1) {
            SubMenu(chosen, kPresets, help::HelpMenu::SecretPresets, window,
                    [&](int preset, Place) {
                        ApplySecretPreset(preset - 1, tables_.com);
                        Redraw(window, ShowComConditions);
                        return true;
                    });
        } else {
            SubMenu(chosen, kAdvanced, help::HelpMenu::AdvancedSecrets, window,
                    [&](int kind, Place group) {
                        if (kind == 1) {
                            ComStart(group, window);
                        } else {
                            ComEnd(group, window);
                        }
                        return false;
                    });
        }
        return false;
    });
    window.Done();
}

void Editor::ComStart(Place item, ui::Window& window) {
    static const Texts<6> kItems{platform::Text("Par réception d'un appel"_cp),
                                 platform::Text("Après sonnerie"_cp),
                                 "Par lancement appel ind.",
                                 platform::Text("Par décod. obligatoire du RA"_cp),
                                 "Par appui sur alternat",
                                 platform::Text("Par réception OC"_cp)};
    config::ComConditions& c = tables_.com;
    bool* const fields[] = {&c.onCallReceived,      &c.afterRinging, &c.onIndividualCall,
                            &c.onReturnCallDecoded, &c.onPtt,        &c.onBusyReceived};
    SubMenu(item, kItems, help::HelpMenu::ComStart, window, [&](int entry, Place at) {
        AskFlag(at, *fields[entry - 1]);
        Redraw(window, ShowComConditions);
        return false;
    });
}

void Editor::ComEnd(Place item, ui::Window& window) {
    static const Texts<3> kItems{"Par non occupation OC", platform::Text("Par séquence reçue"_cp),
                                 "Par appui sur \"HP\""};
    config::ComConditions& c = tables_.com;
    SubMenu(item, kItems, help::HelpMenu::ComEnd, window, [&](int entry, Place at) {
        switch (entry) {
            case 1:
                AskSetting(at, "Durée d'attente d'OC"_cp, config::SettingId::EndBusyWait);
                break;
            case 2:
                AskFlag(at, c.endOnSequence);
                break;
            default:
                AskFlag(at, c.endOnHpKey);
                break;
        }
        Redraw(window, ShowComConditions);
        return false;
    });
}

void Editor::Ringing(Place item) {
    static const Texts<4> kItems{"Sonnerie d'appel individuel", "Sonnerie d'appel groupe",
                                 "Retour sonnerie", "Tempo. entre 2 beeps d'avert."};
    config::FunctionSettings& f = tables_.functions;
    SubMenu(item, kItems, help::HelpMenu::Ringing, functionsWindow_, [&](int entry, Place at) {
        switch (entry) {
            case 1:
                AskSetting(at, "Durée"_cp, config::SettingId::RingIndividual);
                break;
            case 2:
                AskSetting(at, "Durée"_cp, config::SettingId::RingGroup);
                break;
            case 3:
                AskFlag(at, f.ringReturn);
                break;
            default:
                AskSetting(at, "Durée entre les 2 beeps"_cp, config::SettingId::BeepInterval);
                break;
        }
        RedrawFunctions();
        return false;
    });
}

void Editor::PowerOn(Place item) {
    static const Texts<4> kItems{"Volume BF", "Klaxon", "Haut parleur", "Touche M/A"};
    config::FunctionSettings& f = tables_.functions;
    SubMenu(item, kItems, help::HelpMenu::PowerOn, functionsWindow_, [&](int entry, Place at) {
        switch (entry) {
            case 1: {
                const Place box = DialogPlace(at.x, at.y, 32);
                EnterVolume(box.x, box.y, f.volume);
                break;
            }
            case 2:
                AskFlag(at, f.horn);
                break;
            case 3:
                AskFlag(at, f.speaker);
                break;
            default:
                AskFlag(at, f.onOffKey);
                break;
        }
        RedrawFunctions();
        return false;
    });
}

void Editor::Synthesizer(Place item) {
    static const Texts<2> kItems{platform::Text("Tempo à l'émission"_cp),
                                 platform::Text("Tempo à la réception"_cp)};
    SubMenu(item, kItems, help::HelpMenu::Synthesizer, functionsWindow_, [&](int entry, Place at) {
        AskSetting(at, "Durée de la tempo."_cp,
                   entry == 1 ? config::SettingId::SynthTxDelay : config::SettingId::SynthRxDelay);
        RedrawFunctions();
        return false;
    });
}

void Editor::ScanningChoice(Place item) {
    YesNoPickList(item, functionsWindow_, [&](int entry, Place chosen) {
        tables_.functions.scanning = entry == 1;
        RedrawFunctions();
        if (entry == 2) return true;
        ui::Window window;
        OpenAreaWindow(window, kScanningArea);
        ShowScanning(window, tables_);
        ScanningMenu(chosen, window);
        window.Done();
        return false;
    });
}

void Editor::ScanningMenu(Place item, ui::Window& window) {
    static const Texts<7> kItems{platform::Text("Tonalité d'arrêt"_cp),
                                 platform::Text("Durée d'arrêt"_cp),
                                 platform::Text("Présence à la mise ss tension"_cp),
                                 platform::Text("Arrêt par alternat"_cp),
                                 platform::Text("Arrêt par \"incrément canal\""_cp),
                                 platform::Text("Reprise par \"incrément canal\""_cp),
                                 "Reprise par perte OC"};
    config::ScanSettings& s = tables_.scan;
    SubMenu(item, kItems, help::HelpMenu::Scanning, window, [&](int entry, Place at) {
        switch (entry) {
            case 1: {
                const Place box = DialogPlace(at.x, at.y, 25);
                ui::EnterToneDigit(box.x, box.y, true, s.stopTone);
                break;
            }
            case 2:
                AskToneWait(at);
                break;
            case 3:
                AskFlag(at, s.atPowerOn);
                break;
            case 4:
                AskFlag(at, s.stopByPtt);
                break;
            case 5:
                AskFlag(at, s.stopByIncrement);
                break;
            case 6:
                AskFlag(at, s.resumeByIncrement);
                break;
            default:
                AskFlag(at, s.resumeOnBusyLoss);
                break;
        }
        Redraw(window, ShowScanning);
        return false;
    });
}

}  // namespace

void ApplySecretPreset(int preset, config::ComConditions& com) {
    const SecretPreset& p = kSecretPresets.at(static_cast<std::size_t>(preset));
    com.onCallReceived = p.onCallReceived;
    com.onIndividualCall = p.onIndividualCall;
    com.onReturnCallDecoded = p.onReturnCallDecoded;
    com.onBusyReceived = p.onBusyReceived;
    com.onPtt = p.onPtt;
    com.endOnSequence = p.endOnSequence;
    com.endBusyWait = p.endBusyWait;
    com.endOnHpKey = p.endOnHpKey;
}

void RunFunctionsMenu(config::WorkingTables& tables, ui::Window& functionsWindow, std::int16_t x,
                      std::int16_t y) {
    Editor editor(tables, functionsWindow);
    editor.FunctionsMenu({x, y});
}

}  // namespace tr8::editors::functions
