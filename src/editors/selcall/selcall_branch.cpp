/*
 * Runs the selective-call part of the setup, from the question whether it is present down to the
 * tones of each sequence. "OUI" marks it present and opens a menu leading either to the sequence
 * editor or to the call options; "NON" marks it absent and closes the menu. All levels change the
 * same working tables, and each window is drawn again from them after a change. Menus nest as
 * function calls, so code after an inner menu runs once that menu has closed, which is where the
 * code symbol is updated.
 */
#include "editors/selcall/selcall_branch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/setting_lines.h"
#include "editors/selcall/call_options.h"
#include "editors/selcall/sequence_window.h"
#include "editors/selcall/tone_rules.h"
#include "help/show_help.h"
#include "terminal/console.h"
#include "platform/cp437.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/window.h"

namespace tr8::editors::selcall {
namespace {

using namespace platform::literals;

// The area windows: light grey with black text.
constexpr std::uint8_t kWindowBackground = 15;
constexpr std::uint8_t kWindowForeground = 0;

// Inner menus open two rows under the chosen item, so an item on row 5 opens its menu on row 7.
// The cast is needed because the addition is done in int.
std::int16_t Below(std::int16_t y) {
    return static_cast<std::int16_t>(y + 2);
}
// Three columns to the right, used where the answer list stands beside the item instead of under
// it.
std::int16_t Beside(std::int16_t x) {
    return static_cast<std::int16_t>(x + 3);
}

// Everything under "Programmation": the sequence window and its menus. The current sequence is
// the one last chosen in the "Séquences" menu.
class SequenceEditor {
  public:
    explicit SequenceEditor(config::WorkingTables& tables) : tables_(tables) {}

    // What the entries of the menus under "Programmation" work on: the editor and the menu
    // whose entry is chosen.
    struct Menu {
        SequenceEditor& editor;
        // Gives the entry the place of the chosen item, from which the next menu or dialog is
        // positioned.
        ui::PullDownMenu& menu;
    };
    using Entries = ui::MenuEntries<Menu>;

    // Redraw relies on the window opened here, so no menu of this class may run before Init or
    // after Done.
    void Run(std::int16_t x, std::int16_t y) {
        window_.Init(
            kSequenceWindowLeft, kSequenceWindowTop, kSequenceWindowRight, kSequenceWindowBottom,
            {.frame = ui::Frame::Double, .colours = {kWindowBackground, kWindowForeground}});
        ShowSequences(window_, tables_);
        Open(x, y, ProgrammingEntries());
        window_.Done();
    }

    // Each table is named once, even the multi-tone one that several sequences open. A menu added
    // to this class must be added here for its topics to be included.
    static void AddTopics(std::vector<std::string_view>& topics) {
        for (const Entries entries :
             {ProgrammingEntries(), SequenceEntries(), RelayModeEntries(), MultiToneEntries(),
              SingleToneEntries(), FleetEntries(), StandardEntries()}) {
            ui::AddTopics(topics, entries);
        }
    }

  private:
    // Looked up at each call, so it follows current_; at() throws on an index outside the table.
    config::ToneSequence& Current() { return tables_.sequences.at(current_); }

    // Does not return until the menu has closed, which lets callers draw the window again right
    // after it.
    void Open(std::int16_t x, std::int16_t y, Entries entries) {
        ui::PullDownMenu menu;
        Menu on{*this, menu};
        menu.Init(x, y, entries, on, help::ShowHelp, &ui::MainMenuColours);
    }

    // Keeps the text attribute of the menu that is still open, since drawing the sequences changes
    // it.
    void Redraw() {
        const std::uint8_t attribute = terminal::TextAttr();
        window_.Activate();
        ShowSequences(window_, tables_);
        terminal::SetTextAttr(attribute);
    }

    // The entry's step, then the sequence window drawn again; the menu stays.
    template <void (*Step)(SequenceEditor& editor, ui::ItemPlace at)>
    static bool ThenRedraw(Menu& on) {
        Step(on.editor, ui::ItemAt(on.menu));
        on.editor.Redraw();
        return false;
    }

    static Entries ProgrammingEntries() {
        static const std::array<ui::MenuEntry<Menu>, 3> entries{{
            {platform::Text("Séquences"_cp),
             [](Menu& on) {
                 const ui::ItemPlace at = ui::ItemAt(on.menu);
                 on.editor.Open(at.x, Below(at.y), SequenceEntries());
                 // Covers changes made in the inner menus that did not draw the window themselves.
                 on.editor.Redraw();
                 return false;
             },
             "*SEQUENCES"},
            {platform::Text("Train d'appel"_cp), &ThenRedraw<&SequenceEditor::EnterCallTrain>,
             "*TRAIN APPEL"},
            {platform::Text("EEA pour CCIR"_cp), &ThenRedraw<&SequenceEditor::ChooseEeaForCcir>,
             "*EEA CCIR"},
        }};
        return entries;
    }

    template <int Sequence>
    static bool ChooseSequence(Menu& on) {
        const ui::ItemPlace at = ui::ItemAt(on.menu);
        // Must come before the inner menu opens, because its steps act on Current() and on
        // current_.
        on.editor.current_ = static_cast<std::size_t>(Sequence);
        // The sequence is known at compile time, so each instance keeps just the one branch that
        // opens its menu.
        if constexpr (Sequence == config::kRelaySequence) {
            on.editor.Open(at.x, Below(at.y), RelayModeEntries());
        } else if constexpr (Sequence == config::kCallSequence) {
            on.editor.Open(at.x, Below(at.y), MultiToneEntries());
        } else if constexpr (Sequence == config::kIdentitySequence) {
            // The identity has no variable tones: the first four entries only.
            on.editor.Open(at.x, Below(at.y), MultiToneEntries().first(4));
        } else {
            // Reached for the two fleet sequences, which offer only entering and deleting tones.
            on.editor.Open(at.x, Below(at.y), FleetEntries());
        }
        // The list of sequences stays open, so another one can be picked straight away.
        return false;
    }

    static Entries SequenceEntries() {
        static const std::array<ui::MenuEntry<Menu>, 5> entries{{
            {platform::Text("Relais"_cp), &ChooseSequence<config::kRelaySequence>, "*RELAIS"},
            {platform::Text("Appel"_cp), &ChooseSequence<config::kCallSequence>, "*APPEL"},
            {platform::Text("Identité"_cp), &ChooseSequence<config::kIdentitySequence>,
             "*IDENTITE"},
            {platform::Text("Flotte 1"_cp), &ChooseSequence<config::kFleet1Sequence>, "*FLOTTE 1"},
            {platform::Text("Flotte 2"_cp), &ChooseSequence<config::kFleet2Sequence>, "*FLOTTE 2"},
        }};
        return entries;
    }

    static Entries RelayModeEntries() {
        static const std::array<ui::MenuEntry<Menu>, 2> entries{{
            {std::string("\" Multi tons \""),
             [](Menu& on) {
                 const ui::ItemPlace at = ui::ItemAt(on.menu);
                 // The mode is switched and shown before the inner menu opens; closing that menu
                 // without entering anything does not undo the switch.
                 UseMultiTone(on.editor.tables_);
                 on.editor.Redraw();
                 on.editor.Open(at.x, Below(at.y), MultiToneEntries());
                 return false;
             },
             "*MULTI TON"},
            {std::string("\" Mono ton \""),
             [](Menu& on) {
                 const ui::ItemPlace at = ui::ItemAt(on.menu);
                 // Switching comes first here too, so the single-tone entries work on a relay
                 // sequence already in that mode.
                 UseSingleTone(on.editor.tables_);
                 on.editor.Redraw();
                 on.editor.Open(at.x, Below(at.y), SingleToneEntries());
                 return false;
             },
             "*MONO TON"},
        }};
        return entries;
    }

    // The call sequence and the relay in multi-tone mode have the five entries; the identity
    // no variable tones, so only the first four.
    static Entries MultiToneEntries() {
        // The order matters: the identity takes the first four entries, so "Variables" has to stay
        // last and a new entry placed before it would also appear there or push one out.
        static const std::array<ui::MenuEntry<Menu>, 5> entries{{
            {platform::Text("Blanc de modulation"_cp), &ThenRedraw<&SequenceEditor::EnterGap>,
             "*BLANC"},
            {platform::Text("Standard"_cp),
             [](Menu& on) {
                 const ui::ItemPlace at = ui::ItemAt(on.menu);
                 on.editor.Open(at.x, Below(at.y), StandardEntries());
                 // ChooseStandard only stores the system and closes its menu, so the new value is
                 // drawn here.
                 on.editor.Redraw();
                 return false;
             },
             "*STANDARD"},
            {platform::Text("tons"_cp), &ThenRedraw<&SequenceEditor::EnterTones>, "*TONS"},
            {platform::Text("Durées"_cp), &ThenRedraw<&SequenceEditor::EnterMultiToneDurations>,
             "*DUREES"},
            {platform::Text("Variables"_cp), &ThenRedraw<&SequenceEditor::EnterVariableTones>,
             "*VARIABLES"},
        }};
        return entries;
    }

    static Entries SingleToneEntries() {
        // Reuses the gap and variable-tone steps of the multi-tone menu; only the tone and its
        // duration need steps of their own.
        static const std::array<ui::MenuEntry<Menu>, 4> entries{{
            {platform::Text("Blanc de modulation"_cp), &ThenRedraw<&SequenceEditor::EnterGap>,
             "*BLANC"},
            {platform::Text("Ton"_cp), &ThenRedraw<&SequenceEditor::EnterSingleTone>, "*TON MONO"},
            {platform::Text("Durée"_cp), &ThenRedraw<&SequenceEditor::EnterSingleToneDuration>,
             "*DUREE TON"},
            {platform::Text("Variable"_cp), &ThenRedraw<&SequenceEditor::EnterVariableTones>,
             "*VARIABLE TON"},
        }};
        return entries;
    }

    static Entries FleetEntries() {
        static const std::array<ui::MenuEntry<Menu>, 2> entries{{
            {platform::Text("Tons"_cp), &ThenRedraw<&SequenceEditor::EnterTones>, "*TONS"},
            {platform::Text("Suppression"_cp), &ThenRedraw<&SequenceEditor::DeleteTones>,
             "*SUPPRESSION"},
        }};
        return entries;
    }

    // Writes to whichever sequence is current and returns true, so that one choice closes the
    // menu.
    template <std::uint8_t System>
    static bool ChooseStandard(Menu& on) {
        on.editor.Current().toneSystem = System;
        return true;
    }

    static Entries StandardEntries() {
        // The template argument is the number stored in toneSystem, 0 for CCIR and 1 to 3 for ZVEI
        // 1 to 3.
        static const std::array<ui::MenuEntry<Menu>, 4> entries{{
            {"CCIR", &ChooseStandard<0>, "*CCIR"},
            {"ZVEI 1", &ChooseStandard<1>, "*ZVEI1"},
            {"ZVEI 2", &ChooseStandard<2>, "*ZVEI2"},
            {"ZVEI 3", &ChooseStandard<3>, "*ZVEI3"},
        }};
        return entries;
    }

    static void EnterCallTrain(SequenceEditor& editor, ui::ItemPlace at) {
        bool given = false;
        std::string train;
        ui::EnterCallTrain(at.x, at.y, given, train);
        // Without an answer the stored train is kept; the flag, not the text, tells whether one
        // was given.
        if (given) SetCallTrain(editor.tables_, train);
    }

    static void ChooseEeaForCcir(SequenceEditor& editor, ui::ItemPlace at) {
        ui::StoreYesNo(ui::ChooseYesNo(Beside(at.x), at.y), editor.tables_.eeaForCcir);
    }

    static void EnterSingleTone(SequenceEditor& editor, ui::ItemPlace at) {
        // The blank stands for no tone entered, so a blank left by the dialog changes nothing.
        char tone = ' ';
        ui::EnterTone(at.x, at.y, tone);
        // The relay is named directly because the single-tone menu opens only from the relay's
        // modes. The braces pass the one character as a sequence of length 1.
        if (tone != ' ') SetTones(editor.tables_, config::kRelaySequence, {&tone, 1});
    }

    // Asks for no more durations than there are tones, and at most two, the first tone's and the
    // one shared by the others: 0 tones give 0, 1 gives 1 and 5 give 2.
    static void EnterMultiToneDurations(SequenceEditor& editor, ui::ItemPlace at) {
        editor.EnterToneDurations(at, std::min<int>(editor.Current().digitCount, 2));
    }

    // Limited to the first tone's duration, or to none while the sequence has no tone.
    static void EnterSingleToneDuration(SequenceEditor& editor, ui::ItemPlace at) {
        editor.EnterToneDurations(at, std::min<int>(editor.Current().digitCount, 1));
    }

    static void DeleteTones(SequenceEditor& editor, ui::ItemPlace) {
        // An empty set of tones clears the sequence. EnterTones ignores empty input, so leaving
        // its dialog blank cannot delete anything.
        SetTones(editor.tables_, static_cast<int>(editor.current_), {});
    }

    // The gap belongs to the current sequence, so each sequence keeps its own, within 0 to
    // kGapTimeMax.
    static void EnterGap(SequenceEditor& editor, ui::ItemPlace at) {
        ui::EnterValue(at.x, at.y, "durée du blanc"_cp, false, {0, config::kGapTimeMax},
                       editor.Current().gapTime);
    }

    static void EnterTones(SequenceEditor& editor, ui::ItemPlace at) {
        std::string tones;
        ui::EnterSequence(at.x, at.y, tones);
        if (!tones.empty()) SetTones(editor.tables_, static_cast<int>(editor.current_), tones);
    }

    static void EnterVariableTones(SequenceEditor& editor, ui::ItemPlace at) {
        const config::ToneSequence& seq = editor.Current();
        std::array<bool, config::kToneTotal> answers{};
        // The record counts tones from 1 and the answers from 0: answers[0] is variable[1]. The
        // loading gives the dialog the present flags as its starting answers.
        for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = seq.variable[i + 1];
        ui::AskVariableTones(at.x, at.y, seq.digitCount, answers);
        // The whole set goes through SetVariableTones and not straight into the record, which is
        // only read here.
        SetVariableTones(editor.tables_, static_cast<int>(editor.current_), answers);
    }

    // Both arrays have six places, but only the first two are used: place 0 for the first tone,
    // place 1 for the others. The durations start from the stored values, and a value is copied
    // back only if its flag in given is set.
    void EnterToneDurations(ui::ItemPlace at, int count) {
        config::ToneSequence& seq = Current();
        std::array<bool, 6> given{};
        std::array<std::uint8_t, 6> durations{seq.firstToneTime, seq.otherToneTime};
        ui::EnterDurations(
            at.x, at.y, count, {config::kFirstToneTimeMin, config::kFirstToneTimeMax},
            {config::kOtherToneTimeMin, config::kOtherToneTimeMax}, given, durations);
        if (given[0]) seq.firstToneTime = durations[0];
        if (given[1]) seq.otherToneTime = durations[1];
    }

    config::WorkingTables& tables_;
    ui::Window window_;
    // Index into tables_.sequences, starting at the relay until ChooseSequence sets it.
    std::size_t current_ = config::kRelaySequence;
};

// "Programmation" and "Fonctionnalités", under "OUI". The menu stands below the personalisation
// entry, clear of the sequence and options windows it opens.
struct YesMenu {
    config::WorkingTables& tables;
    ui::PullDownMenu& menu;
};

const std::array<ui::MenuEntry<YesMenu>, 2>& YesEntries() {
    static const std::array<ui::MenuEntry<YesMenu>, 2> entries{{
        {platform::Text("Programmation"_cp),
         [](YesMenu& on) {
             const ui::ItemPlace at = ui::ItemAt(on.menu);
             // A new editor for each visit, so the current sequence starts at the relay again;
             // what was entered is kept, as it lives in the tables.
             SequenceEditor editor(on.tables);
             editor.Run(at.x, Below(at.y));
             return false;
         },
         "*AS PROG"},
        {platform::Text("Fonctionnalités"_cp),
         [](YesMenu& on) {
             const ui::ItemPlace at = ui::ItemAt(on.menu);
             RunCallOptions(on.tables, at.x, Below(at.y));
             return false;
         },
         "*AS FONCTIO"},
    }};
    return entries;
}

// Returns when the menu has closed, so the caller can then bring up to date whatever depends on
// the sequences.
void RunSelCallYesMenu(config::WorkingTables& tables, std::int16_t x, std::int16_t y) {
    ui::PullDownMenu menu;
    YesMenu on{tables, menu};
    menu.Init(x, y, ui::MenuEntries<YesMenu>(YesEntries()), on, help::ShowHelp,
              &ui::MainMenuColours);
}

// What the presence menu's "OUI" and "NON" work on: the presence window shows the answer.
struct PresenceMenu {
    config::WorkingTables& tables;
    ui::PullDownMenu& menu;
    ui::Window& window;
    // Column of the entry that opened the branch. With 10, the presence menu stands at column 13
    // and the menu under "OUI" goes back to 10.
    std::int16_t entryX;
};

// Stores the answer and draws the presence window before going further, so the window already
// shows it while the menu under "OUI" is open. "NON" closes the presence menu; "OUI" leaves it
// open, so the answer can still be changed.
template <bool Yes>
bool AnswerPresence(PresenceMenu& on) {
    SetSelCallPresent(on.tables, Yes);
    const std::uint8_t attribute = terminal::TextAttr();
    on.window.Activate();
    ShowSelCallPresence(on.window, on.tables);
    terminal::SetTextAttr(attribute);
    if (!Yes) return true;
    RunSelCallYesMenu(on.tables, on.entryX, Below(ui::ItemAt(on.menu).y));
    // The sequences may have changed under "OUI".
    config::UpdateCodeSymbol(on.tables);
    return false;
}

const std::array<ui::MenuEntry<PresenceMenu>, 2>& PresenceEntries() {
    static const std::array<ui::MenuEntry<PresenceMenu>, 2> entries{{
        {"OUI", &AnswerPresence<true>, "*AS OUI"},
        {"NON", &AnswerPresence<false>, "*AS NON"},
    }};
    return entries;
}

}  // namespace

void ShowSelCallPresence(const ui::Window& window, const config::WorkingTables& tables) {
    // Takes the first line of the group, so SettingLines has to return at least one for it.
    window.Put(1, 1, config::SettingLines(tables, config::LineGroup::SelCallPresence)[0].text);
}

void RunSelCallBranch(config::WorkingTables& tables, int x, int y) {
    ui::Window window;
    window.Init(kPresenceWindowLeft, kPresenceWindowRow, kPresenceWindowRight, kPresenceWindowRow,
                {.frame = ui::Frame::Double, .colours = {kWindowBackground, kWindowForeground}});
    ShowSelCallPresence(window, tables);
    ui::PullDownMenu menu;
    // The window is passed along because AnswerPresence draws it again while this function is
    // still waiting in the menu.
    PresenceMenu on{tables, menu, window, static_cast<std::int16_t>(x)};
    menu.Init(Beside(on.entryX), static_cast<std::int16_t>(y),
              ui::MenuEntries<PresenceMenu>(PresenceEntries()), on, help::ShowHelp,
              &ui::MainMenuColours);
    window.Done();
}

// Gathers the topics from the same tables the menus run on, from the presence question downwards,
// so a topic changed in an entry changes here as well.
std::vector<std::string_view> SelCallMenuTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, ui::MenuEntries<PresenceMenu>(PresenceEntries()));
    ui::AddTopics(topics, ui::MenuEntries<YesMenu>(YesEntries()));
    SequenceEditor::AddTopics(topics);
    AddCallOptionTopics(topics);
    return topics;
}

}  // namespace tr8::editors::selcall
