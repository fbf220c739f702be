/*
 * Shows the selective-call options in a window and runs the tree of menus that changes them. Each
 * menu entry is a plain function that receives the editor and the open menu, changes the working
 * tables directly and returns whether its menu closes. Steps that change a field are wrapped so
 * that the window is drawn again from the tables afterwards. Group call and status codes share one
 * set of steps, which find their record through the editor's current feature, so that must be set
 * before their menus open.
 */
#include "editors/selcall/call_options.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/setting_lines.h"
#include "editors/selcall/tone_rules.h"
#include "help/show_help.h"
#include "terminal/console.h"
#include "platform/cp437.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::editors::selcall {
namespace {

using namespace platform::literals;

// Which record the feature pick list and menu edit.
enum class Feature { GroupCall = 1, StatusCodes = 2 };

// Lives for one visit to the options. The entry tables are static and hold no state of their own,
// so everything an entry needs reaches it through Menu.
class OptionsEditor {
  public:
    explicit OptionsEditor(config::WorkingTables& tables) : tables_(tables) {}

    // What the entries of the options menus work on: the editor and the menu whose entry is
    // chosen.
    struct Menu {
        OptionsEditor& editor;
        // The common menu type lets the same entries run in a pull-down menu and in a pick list.
        ui::VerticalMenu& menu;
    };
    using Entries = ui::MenuEntries<Menu>;

    // The window is opened and filled before the menu runs over it, and closed only once the menu
    // has ended.
    void Run(std::int16_t x, std::int16_t y) {
        window_.Init(kOptionsWindowLeft, kOptionsWindowTop, kOptionsWindowRight,
                     kOptionsWindowBottom, {.frame = ui::Frame::Double, .colours = {15, 0}});
        ShowCallOptions(window_, tables_);
        Open(x, y, OptionEntries());
        window_.Done();
    }

    // The "OUI"/"NON" list of ChooseFeature is left out because its entries have no topic. A new
    // menu with topics has to be added to this list.
    static void AddTopics(std::vector<std::string_view>& topics) {
        for (const Entries entries :
             {OptionEntries(), ReturnCallEntries(), GroupCallEntries(), StatusCodeEntries()}) {
            ui::AddTopics(topics, entries);
        }
    }

  private:
    // The menu is a local object, so nested menus live on the call stack: an entry that opens
    // another one returns only when the inner menu has closed.
    void Open(std::int16_t x, std::int16_t y, Entries entries) {
        ui::PullDownMenu menu;
        Menu on{*this, menu};
        menu.Init(x, y, entries, on, help::ShowHelp, &ui::MainMenuColours);
    }

    // Drawing the window changes the text attribute, so the one in use by the menu still open is
    // saved first and put back at the end.
    void Redraw() {
        const std::uint8_t attribute = terminal::TextAttr();
        window_.Activate();
        ShowCallOptions(window_, tables_);
        terminal::SetTextAttr(attribute);
    }

    // The entry's step at the entry, then the options window drawn again; the menu stays.
    template <void (*Step)(OptionsEditor& editor, std::int16_t x, std::int16_t y)>
    static bool ThenRedraw(Menu& on) {
        // The place is taken from the menu whose entry was chosen, before the step can open
        // anything of its own.
        const ui::ItemPlace at = ui::ItemAt(on.menu);
        Step(on.editor, at.x, at.y);
        on.editor.Redraw();
        return false;
    }

    static std::int16_t Beside(std::int16_t x) { return static_cast<std::int16_t>(x + 3); }

    // The flag is a template argument, so each setting gets its own plain function that fits in
    // the entry table. The answer goes to StoreYesNo together with the field it is meant for.
    template <bool config::WorkingTables::*Flag>
    static void AskYesNo(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        ui::StoreYesNo(ui::ChooseYesNo(Beside(x), y), editor.tables_.*Flag);
    }

    template <Feature Of>
    static void AskFeature(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        // Set before the list opens: its entries and the menu under "OUI" read it through
        // CurrentFeature.
        editor.current_ = Of;
        editor.ChooseFeature(Beside(x), y);
    }

    // The choice made in the inner menu appears in the window when ThenRedraw draws it after this
    // returns.
    static void OpenReturnCall(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        editor.Open(x, static_cast<std::int16_t>(y + 2), ReturnCallEntries());
    }

    static Entries OptionEntries() {
        // Static, so the table is built on the first call and still exists while the menu reads it
        // after this function has returned.
        static const std::array<ui::MenuEntry<Menu>, 7> entries{{
            {platform::Text("Vérif. du déclench. relais"_cp),
             &ThenRedraw<&AskYesNo<&config::WorkingTables::relayCheck>>, "*VERIF DECL"},
            {platform::Text("Accusé de réception d'appel"_cp), &ThenRedraw<&OpenReturnCall>,
             "*ACCUSE"},
            {platform::Text("Appel de groupe"_cp), &ThenRedraw<&AskFeature<Feature::GroupCall>>,
             "*APPEL GROUPE"},
            {platform::Text("Appel général"_cp),
             &ThenRedraw<&AskYesNo<&config::WorkingTables::generalCall>>, "*APPEL GENERAL"},
            {platform::Text("Codes états"_cp), &ThenRedraw<&AskFeature<Feature::StatusCodes>>,
             "*CODE ETAT"},
            {platform::Text("Retour appel flotte"_cp),
             &ThenRedraw<&AskYesNo<&config::WorkingTables::fleetReturnCall>>, "*RA FLOTTE"},
            {platform::Text("Ouverture BF sur récep. d'AS"_cp),
             &ThenRedraw<&AskYesNo<&config::WorkingTables::audioOnSelCall>>, "*OUVERTURE BF"},
        }};
        return entries;
    }

    // Stores its own number and closes the menu with true. It does not draw anything, as the entry
    // that opened the menu does so on return.
    template <std::uint8_t Sequence>
    static bool ChooseReturnCall(Menu& on) {
        on.editor.tables_.returnCallSequence = Sequence;
        return true;
    }

    static Entries ReturnCallEntries() {
        // The stored number is not the row: the first three entries store 1 to 3, and the fourth
        // stores 0 for no sequence.
        static const std::array<ui::MenuEntry<Menu>, 4> entries{{
            {platform::Text("Déclench. relais"_cp), &ChooseReturnCall<1>, "*SEQUENCE"},
            {platform::Text("Appel"_cp), &ChooseReturnCall<2>, "*SEQUENCE"},
            {platform::Text("Signature"_cp), &ChooseReturnCall<3>, "*SEQUENCE"},
            {platform::Text("Pas de séquence"_cp), &ChooseReturnCall<0>, "*SEQUENCE"},
        }};
        return entries;
    }

    // Returns a reference into the working tables, so what callers change through it is changed
    // there at once.
    config::ToneFeature& CurrentFeature() {
        return current_ == Feature::GroupCall ? tables_.groupCall : tables_.statusCodes;
    }

    // "OUI" enables the feature and opens its menu, and the list stays open after it; "NON"
    // disables it and closes the list.
    void ChooseFeature(std::int16_t x, std::int16_t y) {
        static const std::array<ui::MenuEntry<Menu>, 2> entries{{
            {"OUI",
             [](Menu& on) {
                 EnableFeature(on.editor.CurrentFeature());
                 // Drawn before the inner menu opens, so the window already shows the feature
                 // enabled while its details are being set.
                 on.editor.Redraw();
                 const ui::ItemPlace at = ui::ItemAt(on.menu);
                 on.editor.Open(at.x, static_cast<std::int16_t>(at.y + 2),
                                on.editor.current_ == Feature::GroupCall ? GroupCallEntries()
                                                                         : StatusCodeEntries());
                 return false;
             },
             {}},
            {"NON",
             [](Menu& on) {
                 DisableFeature(on.editor.CurrentFeature());
                 on.editor.Redraw();
                 return true;
             },
             {}},
        }};
        ui::PickList list;
        Menu on{*this, list};
        list.Init(x, y, Entries(entries), on, &ui::MainMenuColours);
    }

    static void EnterFeatureTone(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        // The tone is edited in a copy and handed to SetFeatureTone, which is called even when the
        // digit was left as it was.
        config::ToneFeature& feature = editor.CurrentFeature();
        char tone = feature.tone;
        ui::EnterToneDigit(x, y, false, tone);
        SetFeatureTone(feature, tone);
    }

    // Combines a fixed field with the current feature: after "Codes états", "Envoi" works on
    // tables_.statusCodes.send.
    template <bool config::ToneFeature::*Flag>
    static void AskFeatureYesNo(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        ui::StoreYesNo(ui::ChooseYesNo(Beside(x), y), editor.CurrentFeature().*Flag);
    }

    // "Tonalité", "Envoi", "Décodage" of the group call or of the status codes, each with its
    // topics.
    template <std::size_t N>
    static std::array<ui::MenuEntry<Menu>, 3> FeatureEntries(
        const std::array<std::string_view, N>& topics) {
        return {{
            {platform::Text("Tonalité"_cp), &ThenRedraw<&EnterFeatureTone>, topics[0]},
            {platform::Text("Envoi"_cp), &ThenRedraw<&AskFeatureYesNo<&config::ToneFeature::send>>,
             topics[1]},
            {platform::Text("Décodage"_cp),
             &ThenRedraw<&AskFeatureYesNo<&config::ToneFeature::decode>>, topics[2]},
        }};
    }

    static Entries GroupCallEntries() {
        // Same labels and steps as the status codes; a separate static table is needed only
        // because the help topics differ.
        static const auto entries = FeatureEntries(
            std::array<std::string_view, 3>{"*TON GROUPE", "*ENVOI GROUPE", "*DECODAGE GROUPE"});
        return entries;
    }

    static Entries StatusCodeEntries() {
        static const auto entries = FeatureEntries(
            std::array<std::string_view, 3>{"*TON ETAT", "*ENVOI ETAT", "*DECODAGE ETAT"});
        return entries;
    }

    config::WorkingTables& tables_;
    ui::Window window_;
    // AskFeature replaces this starting value before any step reads it.
    Feature current_ = Feature::GroupCall;
};

}  // namespace

void ShowCallOptions(const ui::Window& window, const config::WorkingTables& tables) {
    ui::WindowWriter out(window);
    const auto lines = config::SettingLines(tables, config::LineGroup::SelCallOptions);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // A variable line can be shorter than the text it replaces, so the row is cleared first to
        // leave no old characters behind it.
        if (lines[i].variable) out.ClearToEnd();
        out.Write(lines[i].text);
        // The last row is the window's last: a new line there would scroll it.
        if (i + 1 < lines.size()) out.NewLine();
    }
}

void AddCallOptionTopics(std::vector<std::string_view>& topics) {
    OptionsEditor::AddTopics(topics);
}

void RunCallOptions(config::WorkingTables& tables, std::int16_t x, std::int16_t y) {
    OptionsEditor editor(tables);
    editor.Run(x, y);
}

}  // namespace tr8::editors::selcall
