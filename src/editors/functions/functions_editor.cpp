/*
 * Runs the tree of menus that edits the functions, push-to-talk, communication and scanning
 * settings. One Editor lasts for the whole run and keeps references to the tables and the
 * functions window. Each entry receives an On, through which it finds the editor, the window to
 * redraw and its own place on the screen. Entries write straight into the working tables and then
 * redraw, so there is no pending copy to confirm or cancel. An entry returning true closes its
 * menu; false keeps it open for another choice.
 */
#include "editors/functions/functions_editor.h"

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"
#include "editors/functions/function_windows.h"
#include "editors/functions/menu_placement.h"
#include "editors/functions/volume_entry.h"
#include "help/show_help.h"
#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

namespace tr8::editors::functions {
namespace {

using namespace platform::literals;

// The fields of each preset, in the order of the presets table: onCallReceived,
// onIndividualCall, onReturnCallDecoded, onBusyReceived, onPtt, endOnSequence, endBusyWait,
// endOnHpKey.
struct SecretPreset {
    // The presets fill these members by position, and all but one are bool, so swapping two of
    // them would still compile while changing what the presets mean.
    bool onCallReceived;
    bool onIndividualCall;
    bool onReturnCallDecoded;
    bool onBusyReceived;
    bool onPtt;
    bool endOnSequence;
    std::uint8_t endBusyWait;
    bool endOnHpKey;
};

// The row index is the preset's number. Presets 0 and 1 differ only in onBusyReceived and onPtt,
// presets 2 and 3 only in onReturnCallDecoded. All four set the busy wait to 5 and allow ending by
// the HP key.
constexpr std::array<SecretPreset, kSecretPresetCount> kSecretPresets{{
    {true, true, false, true, true, false, 5, true},
    {true, true, false, false, false, false, 5, true},
    {true, false, false, false, false, true, 5, true},
    {true, false, true, false, false, true, 5, true},
}};

// Declared ahead because On refers to the editor, while the editor's own members use On and the
// entry types built on it.
class Editor;

// What the entries of the functions menus work on: the editor, the area window the menu keeps
// clear of and draws again, and the menu whose entry is chosen.
struct On {
    Editor& editor;
    // For a menu opened over an area window this is that window, not the functions window; entries
    // that redraw it must use the matching Show function.
    ui::Window& window;
    // The common type of pull-down menus and pick lists, as both are passed here.
    ui::VerticalMenu& menu;

    // Where the chosen entry stands.
    Place Item() const {
        // Read when the entry runs, so that a box or sub-menu opens from the entry just chosen.
        const ui::ItemPlace at = ui::ItemAt(menu);
        return {at.x, at.y};
    }
};
using Entries = ui::MenuEntries<On>;
using Entry = ui::MenuEntry<On>;

// Gives the width in characters that placement needs; each text is cut to maxLength before
// comparing. With texts of 9 and 30 and a limit of 28 the result is 28; an empty list gives 0.
// Accented texts are already in CP437, one byte per character, so size() equals the number of
// columns.
int Longest(Entries entries, int maxLength) {
    int longest = 0;
    for (const Entry& entry : entries) {
        longest = std::max(longest, std::min(static_cast<int>(entry.text.size()), maxLength));
    }
    return longest;
}

class Editor {
  public:
    // Both arguments are kept by reference and must outlive the editor.
    Editor(config::WorkingTables& tables, ui::Window& functionsWindow)
        : tables_(tables), functionsWindow_(functionsWindow) {}

    // The top menu opens exactly where the caller says; only the menus below it go through
    // MenuPlace.
    void FunctionsMenu(Place at) { PullDown(at, FunctionsEntries(), functionsWindow_); }

    static void AddTopics(std::vector<std::string_view>& topics) {
        // A new menu must be added to this list by hand, or its help topics will be missing. The
        // OUI/NON lists are left out because their entries have empty topics. Being static, the
        // function needs neither tables nor a window.
        for (const Entries entries :
             {FunctionsEntries(), AlternatEntries(), PttSequenceEntries(), AutomaticEntries(),
              SecretsEntries(), PresetEntries(), AdvancedEntries(), ComStartEntries(),
              ComEndEntries(), RingingEntries(), PowerOnEntries(), SynthesizerEntries(),
              ScanningEntries()}) {
            ui::AddTopics(topics, entries);
        }
    }

  private:
    using Show = void (*)(const ui::Window&, const config::WorkingTables&);

    // A pull-down menu in the main menu colours, opened at `at`.
    void PullDown(Place at, Entries entries, ui::Window& window) {
        ui::PullDownMenu menu;
        // `on` is bound to the menu before Init because the entries ask it for their place while
        // the menu runs. Both are locals, which works because Init returns only when the menu has
        // closed.
        On on{*this, window, menu};
        menu.Init(at.x, at.y, entries, on, help::ShowHelp, &ui::MainMenuColours);
    }
    // A pull-down menu opened from the item at `item`, clear of `window`.
    void SubMenu(Place item, Entries entries, ui::Window& window) {
        // The cells of the window are passed to the placement so that the settings being edited
        // stay visible beside the sub-menu. The width comes from the longest entry and the height
        // from the number of entries.
        const CellRect covered = CoveredCells(window);
        const Place at = MenuPlace(item.x, item.y, Longest(entries, ui::kPullDownItemLength),
                                   static_cast<int>(entries.size()), false, &covered);
        PullDown(at, entries, window);
    }
    // An OUI/NON pick list in the main menu colours opened from the item at `item`, clear of
    // `window`.
    void YesNoPickList(Place item, ui::Window& window, Entries entries) {
        // The 3 and 2 are the size of the list: three letters for OUI or NON, on two rows. Unlike
        // PullDown, no help function is given, in line with the empty topics of these entries.
        const CellRect covered = CoveredCells(window);
        const Place at = MenuPlace(item.x, item.y, 3, 2, true, &covered);
        ui::PickList list;
        On on{*this, window, list};
        list.Init(at.x, at.y, entries, on, &ui::MainMenuColours);
    }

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
        // The window is activated before drawing, because a menu or a box has been in use since it
        // was last drawn.
        window.Activate();
        show(window, tables_);
    }
    void RedrawFunctions() { Redraw(functionsWindow_, ShowFunctions); }

    // An entry that asks for a flag of the working tables at the entry and draws the menu's
    // window again with `show`; the menu stays.
    template <auto Field, Show ShowWith>
    static bool FlagEntry(On& on) {
        // Field is a function returning a reference to one flag, so the answer lands directly in
        // the tables. As the field and the drawing function are template arguments, each
        // combination is a plain function that fits a menu entry without captured state. ShowWith
        // must be the function for the window of the menu holding the entry, or another window's
        // rows would be drawn there.
        AskFlag(on.Item(), Field(on.editor.tables_));
        on.editor.Redraw(on.window, ShowWith);
        return false;
    }

    // The sequence of the slot being set.
    template <std::uint8_t Sequence>
    static bool ChoosePttSequence(On& on) {
        // Slot 1 writes the standby sequence and any other value the communication sequence. The
        // entry that opens this menu sets the slot just before.
        config::PttSettings& p = on.editor.tables_.ptt;
        (on.editor.currentSequenceSlot == 1 ? p.standbySequence : p.comSequence) = Sequence;
        on.editor.Redraw(on.window, ShowAlternat);
        // A sequence is a single choice, so the menu closes and the user returns to the "Alternat"
        // menu.
        return true;
    }
    template <bool Automatic>
    static bool ChooseAutomatic(On& on) {
        on.editor.tables_.ptt.overrideAutomatic = Automatic;
        on.editor.Redraw(on.window, ShowAlternat);
        return true;
    }
    template <int Preset>
    static bool ChoosePreset(On& on) {
        // The preset overwrites the conditions at once, including those set one by one in the
        // advanced menus.
        ApplySecretPreset(Preset, on.editor.tables_.com);
        on.editor.Redraw(on.window, ShowComConditions);
        return true;
    }

    static Entries FunctionsEntries();
    static Entries AlternatEntries();
    static Entries PttSequenceEntries();
    static Entries AutomaticEntries();
    static Entries SecretsEntries();
    static Entries PresetEntries();
    static Entries AdvancedEntries();
    static Entries ComStartEntries();
    static Entries ComEndEntries();
    static Entries RingingEntries();
    static Entries PowerOnEntries();
    static Entries SynthesizerEntries();
    static Entries ScanningEntries();

    void Alternat(Place item);
    void CarrierOverride(Place item, ui::Window& window);
    void Secrets(Place item);
    void ScanningChoice(Place item);

    config::WorkingTables& tables_;
    // Stays open below the area windows during the whole run. Menus for ringing, power-on and
    // synthesizer settings work directly over it, since their values are shown there.
    ui::Window& functionsWindow_;
    // Which field of the "Alternat" the sequence menu sets: 1 the standby, 2 the communication
    // sequence.
    int currentSequenceSlot = 1;
};

// The box size is that of OUI and NON, 3 columns by 2 rows. No window is passed to be kept clear,
// so the box may cover part of one; the caller's redraw follows once the answer is stored.
void Editor::AskFlag(Place item, bool& flag) {
    const Place at = MenuPlace(item.x, item.y, 3, 2, true);
    ui::StoreYesNo(ui::ChooseYesNo(at.x, at.y), flag);
}

void Editor::AskValue(Place item, std::string_view label, bool seconds, ui::NumberRange range,
                      std::uint8_t& value) {
    // The 24 columns added to the label make room for the rest of the box. "Durée de la tempo."
    // has 18 characters, so the place is computed for a width of 42.
    const Place at = DialogPlace(item.x, item.y, static_cast<int>(label.size()) + 24);
    ui::EnterValue(at.x, at.y, label, seconds, range, value);
}

// Bounds, unit and storage all come from the setting's description, so the entries name only a
// label and an id. A setting shown in units of 10 ms is asked for as such, and the others in
// seconds. number() yields a reference into the tables, which EnterValue writes to.
void Editor::AskSetting(Place item, std::string_view label, config::SettingId id) {
    const config::SettingDescription& setting = config::Setting(id);
    AskValue(item, label, setting.shown != config::Shown::TenMs, {setting.min, setting.max},
             setting.number(tables_));
}

// The fields the entries ask for.
template <bool config::FunctionSettings::*Flag>
bool& FunctionFlag(config::WorkingTables& tables) {
    // Turns a member pointer into an ordinary function, the form FlagEntry takes as its Field. The
    // three templates below do the same for the other groups of settings.
    return tables.functions.*Flag;
}
template <bool config::PttSettings::*Flag>
bool& PttFlag(config::WorkingTables& tables) {
    return tables.ptt.*Flag;
}
template <bool config::ComConditions::*Flag>
bool& ComFlag(config::WorkingTables& tables) {
    return tables.com.*Flag;
}
template <bool config::ScanSettings::*Flag>
bool& ScanFlag(config::WorkingTables& tables) {
    return tables.scan.*Flag;
}

// One stored number has two meanings, chosen by the stop tone: 50 is 50 seconds of listening
// without a tone, but 50 x 10 ms = 500 ms of waiting with one. The lower bound changes too, from
// the description's minimum to kLeastToneWait, while the upper bound is shared.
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

Entries Editor::FunctionsEntries() {
    // The entries are static and so outlive any one Editor; their lambdas capture nothing and
    // reach the current editor through `on`. The same holds for the other entry lists below.
    static const std::array<Entry, 8> entries{{
        {"Alternat",
         [](On& on) {
             on.editor.Alternat(on.Item());
             return false;
         },
         "*ALTERNAT"},
        {"Secrets",
         [](On& on) {
             on.editor.Secrets(on.Item());
             return false;
         },
         "*SECRETS"},
        {platform::Text("Tempo \"anti-bavard\""_cp),
         [](On& on) {
             // The same label serves the synthesizer delays as well; the setting id alone decides
             // which value is edited and within which bounds.
             on.editor.AskSetting(on.Item(), "Durée de la tempo."_cp,
                                  config::SettingId::AntiBabble);
             on.editor.RedrawFunctions();
             return false;
         },
         "*TEMPO ANTI"},
        {"Sonnerie",
         [](On& on) {
             // Ringing has no window of its own, so its sub-menu is given the functions window to
             // keep clear of and redraw.
             on.editor.SubMenu(on.Item(), RingingEntries(), on.editor.functionsWindow_);
             return false;
         },
         "*SONNERIE"},
        {"Mise sous tension",
         [](On& on) {
             on.editor.SubMenu(on.Item(), PowerOnEntries(), on.editor.functionsWindow_);
             return false;
         },
         "*MISE TENSION"},
        {platform::Text("Fonctionnement économique"_cp),
         &FlagEntry<&FunctionFlag<&config::FunctionSettings::economy>, ShowFunctions>,
         "*FONCTIO ECO"},
        {platform::Text("Synthétiseur"_cp),
         [](On& on) {
             on.editor.SubMenu(on.Item(), SynthesizerEntries(), on.editor.functionsWindow_);
             return false;
         },
         "*SYNTHETISEUR"},
        {"Scanning",
         [](On& on) {
             // Scanning first asks OUI or NON, and its settings are reached only through OUI.
             on.editor.ScanningChoice(on.Item());
             return false;
         },
         "*SCANNING"},
    }};
    return entries;
}

void Editor::Alternat(Place item) {
    // The window is local and is handed to the sub-menu, whose entries redraw it through
    // `on.window`. It must therefore stay open until SubMenu returns, and is closed only then.
    ui::Window window;
    OpenAreaWindow(window, kAlternatArea);
    ShowAlternat(window, tables_);
    SubMenu(item, AlternatEntries(), window);
    window.Done();
}

Entries Editor::AlternatEntries() {
    static const std::array<Entry, 5> entries{{
        {platform::Text("Séquence en veille"_cp),
         [](On& on) {
             // The slot must be set before the sub-menu opens, because both sequence entries share
             // one menu and ChoosePttSequence reads the slot to know which field to write.
             on.editor.currentSequenceSlot = 1;
             on.editor.SubMenu(on.Item(), PttSequenceEntries(), on.window);
             return false;
         },
         "*SEQ VEILLE"},
        {platform::Text("Séquence en COM"_cp),
         [](On& on) {
             on.editor.currentSequenceSlot = 2;
             on.editor.SubMenu(on.Item(), PttSequenceEntries(), on.window);
             return false;
         },
         "*SEQ COM"},
        {"Surpassement porteuse",
         [](On& on) {
             on.editor.CarrierOverride(on.Item(), on.window);
             return false;
         },
         "*SURPASS"},
        {platform::Text("Passage en émission avec OC"_cp),
         &FlagEntry<&PttFlag<&config::PttSettings::txOnBusy>, ShowAlternat>, "*PASSAGE EMI"},
        {"Rogerbeep", &FlagEntry<&PttFlag<&config::PttSettings::rogerBeep>, ShowAlternat>,
         "*ROGERBEEP"},
    }};
    return entries;
}

Entries Editor::PttSequenceEntries() {
    // The template argument is the number stored in the tables; 0 stands for no sequence.
    static const std::array<Entry, 4> entries{{
        {platform::Text("Déclench. relais"_cp), &ChoosePttSequence<config::kRelaySequence>,
         "*SEQUENCE"},
        {"Appel", &ChoosePttSequence<config::kCallSequence>, "*SEQUENCE"},
        {"Signature", &ChoosePttSequence<config::kIdentitySequence>, "*SEQUENCE"},
        {platform::Text("Pas de séquence"_cp), &ChoosePttSequence<0>, "*SEQUENCE"},
    }};
    return entries;
}

void Editor::CarrierOverride(Place item, ui::Window& window) {
    static const std::array<Entry, 2> entries{{
        {"OUI",
         [](On& on) {
             // The flag is stored and drawn before the sub-menu opens, so the window already shows
             // the override while the user picks its mode. Leaving that sub-menu without a choice
             // keeps the previous mode. The false then brings the user back to the OUI/NON list.
             on.editor.tables_.ptt.carrierOverride = true;
             on.editor.Redraw(on.window, ShowAlternat);
             on.editor.SubMenu(on.Item(), AutomaticEntries(), on.window);
             return false;
         },
         {}},
        {"NON",
         [](On& on) {
             config::PttSettings& p = on.editor.tables_.ptt;
             p.carrierOverride = false;
             // The automatic mode is cleared together with the override it qualifies, so that
             // answering NON does not leave it set on its own.
             p.overrideAutomatic = false;
             on.editor.Redraw(on.window, ShowAlternat);
             return true;
         },
         {}},
    }};
    // The list opens clear of the "Alternat" window, where the result of either answer appears.
    YesNoPickList(item, window, entries);
}

Entries Editor::AutomaticEntries() {
    static const std::array<Entry, 2> entries{{
        {"Automatique", &ChooseAutomatic<true>, "*ALT SURP PORT"},
        {"Non automatique", &ChooseAutomatic<false>, "*ALT SURP PORT"},
    }};
    return entries;
}

void Editor::Secrets(Place item) {
    ui::Window window;
    // This one window serves the whole subtree: the preset and advanced menus pass it on as
    // `on.window`, so a change at any depth is drawn here.
    OpenAreaWindow(window, kComConditionsArea);
    ShowComConditions(window, tables_);
    SubMenu(item, SecretsEntries(), window);
    window.Done();
}

Entries Editor::SecretsEntries() {
    static const std::array<Entry, 2> entries{{
        {platform::Text("Simplifiés "_cp),
         [](On& on) {
             on.editor.SubMenu(on.Item(), PresetEntries(), on.window);
             return false;
         },
         "*SIMPLIFIE"},
        {platform::Text("Avancés"_cp),
         [](On& on) {
             on.editor.SubMenu(on.Item(), AdvancedEntries(), on.window);
             return false;
         },
         "*AVANCE"},
    }};
    return entries;
}

Entries Editor::PresetEntries() {
    // The array's size is the same constant as the preset table's, and each template argument is
    // the row to apply, so a new preset needs a row there and an entry here.
    static const std::array<Entry, kSecretPresetCount> entries{{
        {"Secret 0", &ChoosePreset<0>, "*SECRET 0"},
        {"Secret 1", &ChoosePreset<1>, "*SECRET 1"},
        {"Secret 2", &ChoosePreset<2>, "*SECRET 2"},
        {"Secret 3", &ChoosePreset<3>, "*SECRET 3"},
    }};
    return entries;
}

Entries Editor::AdvancedEntries() {
    // Starting and ending conditions are edited in separate menus but shown in the same window,
    // hence `on.window` in both.
    static const std::array<Entry, 2> entries{{
        {"Conditions de mise en COM",
         [](On& on) {
             on.editor.SubMenu(on.Item(), ComStartEntries(), on.window);
             return false;
         },
         "*COND MISE COM"},
        {"Conditions de fin de COM",
         [](On& on) {
             on.editor.SubMenu(on.Item(), ComEndEntries(), on.window);
             return false;
         },
         "*COND FIN COM"},
    }};
    return entries;
}

Entries Editor::ComStartEntries() {
    // These flags can be changed one at a time after a preset. The condition after ringing is set
    // only by its own entry, as the presets do not contain it.
    static const std::array<Entry, 6> entries{{
        {platform::Text("Par réception d'un appel"_cp),
         &FlagEntry<&ComFlag<&config::ComConditions::onCallReceived>, ShowComConditions>,
         "*PAR RECEP"},
        {platform::Text("Après sonnerie"_cp),
         &FlagEntry<&ComFlag<&config::ComConditions::afterRinging>, ShowComConditions>,
         "*APRES SONNERIE"},
        {"Par lancement appel ind.",
         &FlagEntry<&ComFlag<&config::ComConditions::onIndividualCall>, ShowComConditions>,
         "*PAR LANC INDIV"},
        {platform::Text("Par décod. obligatoire du RA"_cp),
         &FlagEntry<&ComFlag<&config::ComConditions::onReturnCallDecoded>, ShowComConditions>,
         "*PAR DECOD APPEL"},
        {"Par appui sur alternat",
         &FlagEntry<&ComFlag<&config::ComConditions::onPtt>, ShowComConditions>, "*PAR AP ALT"},
        {platform::Text("Par réception OC"_cp),
         &FlagEntry<&ComFlag<&config::ComConditions::onBusyReceived>, ShowComConditions>,
         "*PAR REC OC"},
    }};
    return entries;
}

Entries Editor::ComEndEntries() {
    static const std::array<Entry, 3> entries{{
        {"Par non occupation OC",
         [](On& on) {
             // This end condition is a duration, not a yes or no, so it goes through AskSetting
             // and must redraw the window itself; FlagEntry does that for the two entries below.
             on.editor.AskSetting(on.Item(), "Durée d'attente d'OC"_cp,
                                  config::SettingId::EndBusyWait);
             on.editor.Redraw(on.window, ShowComConditions);
             return false;
         },
         "*PAR NON OCC OC"},
        {platform::Text("Par séquence reçue"_cp),
         &FlagEntry<&ComFlag<&config::ComConditions::endOnSequence>, ShowComConditions>,
         "*PAR SEQ RECUE"},
        {"Par appui sur \"HP\"",
         &FlagEntry<&ComFlag<&config::ComConditions::endOnHpKey>, ShowComConditions>,
         "*PAR TOUCHE HP"},
    }};
    return entries;
}

Entries Editor::RingingEntries() {
    // Three of these settings are durations and the ring return is a flag. All four appear in the
    // functions window, so each entry ends by drawing it again.
    static const std::array<Entry, 4> entries{{
        {"Sonnerie d'appel individuel",
         [](On& on) {
             on.editor.AskSetting(on.Item(), "Durée"_cp, config::SettingId::RingIndividual);
             on.editor.RedrawFunctions();
             return false;
         },
         "*SON INDIV"},
        {"Sonnerie d'appel groupe",
         [](On& on) {
             on.editor.AskSetting(on.Item(), "Durée"_cp, config::SettingId::RingGroup);
             on.editor.RedrawFunctions();
             return false;
         },
         "*SON GROUPE"},
        {"Retour sonnerie",
         &FlagEntry<&FunctionFlag<&config::FunctionSettings::ringReturn>, ShowFunctions>,
         "*RET SON"},
        {"Tempo. entre 2 beeps d'avert.",
         [](On& on) {
             on.editor.AskSetting(on.Item(), "Durée entre les 2 beeps"_cp,
                                  config::SettingId::BeepInterval);
             on.editor.RedrawFunctions();
             return false;
         },
         "*BEEP RECEP APPEL"},
    }};
    return entries;
}

Entries Editor::PowerOnEntries() {
    static const std::array<Entry, 4> entries{{
        {"Volume BF",
         [](On& on) {
             const Place at = on.Item();
             // The volume has its own entry box, so its width of 32 is given here rather than
             // worked out from a label as in AskValue.
             const Place box = DialogPlace(at.x, at.y, 32);
             // The volume is passed by reference, and the redraw that follows shows whatever value
             // the box has left in it.
             EnterVolume(box.x, box.y, on.editor.tables_.functions.volume);
             on.editor.RedrawFunctions();
             return false;
         },
         "*VOLUME BF"},
        {"Klaxon", &FlagEntry<&FunctionFlag<&config::FunctionSettings::horn>, ShowFunctions>,
         "*KLAXON"},
        {"Haut parleur",
         &FlagEntry<&FunctionFlag<&config::FunctionSettings::speaker>, ShowFunctions>,
         "*HAUT PARLEUR"},
        {"Touche M/A",
         &FlagEntry<&FunctionFlag<&config::FunctionSettings::onOffKey>, ShowFunctions>,
         "*TOUCHE M/A"},
    }};
    return entries;
}

Entries Editor::SynthesizerEntries() {
    // The two delays differ only in their setting id, one for transmission and one for reception;
    // the dialog label is the same for both.
    static const std::array<Entry, 2> entries{{
        {platform::Text("Tempo à l'émission"_cp),
         [](On& on) {
             on.editor.AskSetting(on.Item(), "Durée de la tempo."_cp,
                                  config::SettingId::SynthTxDelay);
             on.editor.RedrawFunctions();
             return false;
         },
         "*TEMPO EMI"},
        {platform::Text("Tempo à la réception"_cp),
         [](On& on) {
             on.editor.AskSetting(on.Item(), "Durée de la tempo."_cp,
                                  config::SettingId::SynthRxDelay);
             on.editor.RedrawFunctions();
             return false;
         },
         "*TEMPO RECEP"},
    }};
    return entries;
}

void Editor::ScanningChoice(Place item) {
    static const std::array<Entry, 2> entries{{
        {"OUI",
         [](On& on) {
             Editor& editor = on.editor;
             // The flag is set and drawn before the scanning window opens, because that window
             // covers the upper rows of the functions window: columns 34 to 78 and rows 3 to 9,
             // against 35 to 79 and 3 to 18.
             editor.tables_.functions.scanning = true;
             editor.RedrawFunctions();
             ui::Window window;
             OpenAreaWindow(window, kScanningArea);
             ShowScanning(window, editor.tables_);
             // The place is still that of the OUI entry in the pick list, but the window to keep
             // clear of is now the scanning window. Closing this sub-menu leaves scanning switched
             // on.
             editor.SubMenu(on.Item(), ScanningEntries(), window);
             window.Done();
             return false;
         },
         {}},
        {"NON",
         [](On& on) {
             // Only the flag is cleared; the other scan settings keep their values and are found
             // again when scanning is switched back on.
             on.editor.tables_.functions.scanning = false;
             on.editor.RedrawFunctions();
             return true;
         },
         {}},
    }};
    YesNoPickList(item, functionsWindow_, entries);
}

Entries Editor::ScanningEntries() {
    static const std::array<Entry, 7> entries{{
        {platform::Text("Tonalité d'arrêt"_cp),
         [](On& on) {
             const Place at = on.Item();
             const Place box = DialogPlace(at.x, at.y, 25);
             // The tone chosen here decides how the next entry reads and limits the waiting time,
             // so the two belong together. The 25 is the width for which the box is placed.
             ui::EnterToneDigit(box.x, box.y, true, on.editor.tables_.scan.stopTone);
             on.editor.Redraw(on.window, ShowScanning);
             return false;
         },
         "*TONALITE ARRET"},
        {platform::Text("Durée d'arrêt"_cp),
         [](On& on) {
             // The range and unit depend on the stop tone at this moment, which is why the entry
             // uses AskToneWait and not the fixed description behind AskSetting.
             on.editor.AskToneWait(on.Item());
             on.editor.Redraw(on.window, ShowScanning);
             return false;
         },
         "*DUREE ARRET"},
        {platform::Text("Présence à la mise ss tension"_cp),
         &FlagEntry<&ScanFlag<&config::ScanSettings::atPowerOn>, ShowScanning>, "*PRES MISE TENS"},
        {platform::Text("Arrêt par alternat"_cp),
         &FlagEntry<&ScanFlag<&config::ScanSettings::stopByPtt>, ShowScanning>, "*ARRET ALTERNAT"},
        {platform::Text("Arrêt par \"incrément canal\""_cp),
         &FlagEntry<&ScanFlag<&config::ScanSettings::stopByIncrement>, ShowScanning>,
         "*ARRET INCR CANAL"},
        {platform::Text("Reprise par \"incrément canal\""_cp),
         &FlagEntry<&ScanFlag<&config::ScanSettings::resumeByIncrement>, ShowScanning>,
         "*REP INCR CANAL"},
        {"Reprise par perte OC",
         &FlagEntry<&ScanFlag<&config::ScanSettings::resumeOnBusyLoss>, ShowScanning>,
         "*REP PERTE OC"},
    }};
    return entries;
}

}  // namespace

void ApplySecretPreset(int preset, config::ComConditions& com) {
    // at() checks the number: one outside the table, including a negative one, which converts to a
    // huge index, throws std::out_of_range before any condition is changed.
    const SecretPreset& p = kSecretPresets.at(static_cast<std::size_t>(preset));
    // The members are copied one by one because the preset covers only part of the conditions:
    // afterRinging is not among them and keeps its value.
    com.onCallReceived = p.onCallReceived;
    com.onIndividualCall = p.onIndividualCall;
    com.onReturnCallDecoded = p.onReturnCallDecoded;
    com.onBusyReceived = p.onBusyReceived;
    com.onPtt = p.onPtt;
    com.endOnSequence = p.endOnSequence;
    com.endBusyWait = p.endBusyWait;
    com.endOnHpKey = p.endOnHpKey;
}

void AddFunctionsMenuTopics(std::vector<std::string_view>& topics) {
    // Topics are added to the caller's list, and no Editor is created for it.
    Editor::AddTopics(topics);
}

void RunFunctionsMenu(config::WorkingTables& tables, ui::Window& functionsWindow, std::int16_t x,
                      std::int16_t y) {
    // The editor is made anew for each run, so the sequence slot starts at 1 again. The functions
    // window must already be open, since sub-menus are placed around it and entries draw into it.
    // The call returns when the top menu closes.
    Editor editor(tables, functionsWindow);
    editor.FunctionsMenu({x, y});
}

}  // namespace tr8::editors::functions
