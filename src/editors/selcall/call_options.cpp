#include "editors/selcall/call_options.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editors/selcall/tone_rules.h"
#include "help/show_help.h"
#include "platform/console.h"
#include "platform/cp437.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::editors::selcall {
namespace {

using namespace platform::literals;

void WriteYesNoLine(ui::WindowWriter& out, std::string_view label, bool flag) {
    out.Write(label);
    out.Write(ui::YesNoText(flag));
    out.NewLine();
}

// The three rows of an enabled feature, or three cleared rows.
void ShowFeature(ui::WindowWriter& out, const config::ToneFeature& feature,
                 std::string_view toneLabel, std::string_view sendLabel,
                 std::string_view decodeLabel) {
    if (feature.present) {
        out.Write(toneLabel);
        out.Write(std::string(1, feature.tone));
        out.NewLine();
        WriteYesNoLine(out, sendLabel, feature.send);
        WriteYesNoLine(out, decodeLabel, feature.decode);
    } else {
        for (int row = 0; row < 3; ++row) {
            out.ClearToEnd();
            out.NewLine();
        }
    }
}

// Which record the feature pick list and menu edit.
enum class Feature { GroupCall = 1, StatusCodes = 2 };

class OptionsEditor {
  public:
    explicit OptionsEditor(config::WorkingTables& tables) : tables_(tables) {}

    // What the entries of the options menus work on: the editor and the menu whose entry is
    // chosen.
    struct Menu {
        OptionsEditor& editor;
        ui::VerticalMenu& menu;
    };
    using Entries = ui::MenuEntries<Menu>;

    void Run(std::int16_t x, std::int16_t y) {
        window_.Init(kOptionsWindowLeft, kOptionsWindowTop, kOptionsWindowRight,
                     kOptionsWindowBottom, {.frame = ui::Frame::Double, .colours = {15, 0}});
        ShowCallOptions(window_, tables_);
        Open(x, y, OptionEntries());
        window_.Done();
    }

    static void AddTopics(std::vector<std::string_view>& topics) {
        for (const Entries entries :
             {OptionEntries(), ReturnCallEntries(), GroupCallEntries(), StatusCodeEntries()}) {
            ui::AddTopics(topics, entries);
        }
    }

  private:
    void Open(std::int16_t x, std::int16_t y, Entries entries) {
        ui::PullDownMenu menu;
        Menu on{*this, menu};
        menu.Init(x, y, entries, on, help::ShowHelp, &ui::MainMenuColours);
    }

    void Redraw() {
        const std::uint8_t attribute = platform::TextAttr();
        window_.Activate();
        ShowCallOptions(window_, tables_);
        platform::SetTextAttr(attribute);
    }

    // The entry's step at the entry, then the options window drawn again; the menu stays.
    template <void (*Step)(OptionsEditor& editor, std::int16_t x, std::int16_t y)>
    static bool ThenRedraw(Menu& on) {
        const ui::ItemPlace at = ui::ItemAt(on.menu);
        Step(on.editor, at.x, at.y);
        on.editor.Redraw();
        return false;
    }

    static std::int16_t Beside(std::int16_t x) { return static_cast<std::int16_t>(x + 3); }

    template <bool config::WorkingTables::*Flag>
    static void AskYesNo(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        ui::StoreYesNo(ui::ChooseYesNo(Beside(x), y), editor.tables_.*Flag);
    }

    template <Feature Of>
    static void AskFeature(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        editor.current_ = Of;
        editor.ChooseFeature(Beside(x), y);
    }

    static void OpenReturnCall(OptionsEditor& editor, std::int16_t x, std::int16_t y) {
        editor.Open(x, static_cast<std::int16_t>(y + 2), ReturnCallEntries());
    }

    static Entries OptionEntries() {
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

    template <std::uint8_t Sequence>
    static bool ChooseReturnCall(Menu& on) {
        on.editor.tables_.returnCallSequence = Sequence;
        return true;
    }

    static Entries ReturnCallEntries() {
        static const std::array<ui::MenuEntry<Menu>, 4> entries{{
            {platform::Text("Déclench. relais"_cp), &ChooseReturnCall<1>, "*SEQUENCE"},
            {platform::Text("Appel"_cp), &ChooseReturnCall<2>, "*SEQUENCE"},
            {platform::Text("Signature"_cp), &ChooseReturnCall<3>, "*SEQUENCE"},
            {platform::Text("Pas de séquence"_cp), &ChooseReturnCall<0>, "*SEQUENCE"},
        }};
        return entries;
    }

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
        config::ToneFeature& feature = editor.CurrentFeature();
        char tone = feature.tone;
        ui::EnterToneDigit(x, y, false, tone);
        SetFeatureTone(feature, tone);
    }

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
    Feature current_ = Feature::GroupCall;
};

}  // namespace

void ShowCallOptions(const ui::Window& window, const config::WorkingTables& tables) {
    ui::WindowWriter out(window);
    WriteYesNoLine(out, "Vérif du déclenchement relais       : "_cp, tables.relayCheck);

    out.ClearToEnd();
    if (tables.returnCallSequence != 0) {
        out.Write("Séquence de retour appel       : "_cp);
        out.Write(tables.sequences.at(tables.returnCallSequence).name);
    } else {
        out.Write("Pas de séquence de retour appel."_cp);
    }
    out.NewLine();

    WriteYesNoLine(out, "Appel de groupe                     : ", tables.groupCall.present);
    ShowFeature(
        out, tables.groupCall, "  Tonalité de groupe                :   "_cp,
        "  Envoi d'appel de groupe           : ", "  Décodage d'appel de groupe        : "_cp);
    WriteYesNoLine(out, "Appel général                       : "_cp, tables.generalCall);
    WriteYesNoLine(out, "Code d'état                         : "_cp, tables.statusCodes.present);
    ShowFeature(out, tables.statusCodes, "  Ton utilisé pour les codes d'état :   "_cp,
                "  Emission de codes d'état          : "_cp,
                "  Décodage de codes d'état          : "_cp);
    WriteYesNoLine(out, "Retour d'appel sur appel de flotte  : ", tables.fleetReturnCall);
    out.Write("Ouverture BF sur récep. d'un A. S.  : "_cp);
    out.Write(ui::YesNoText(tables.audioOnSelCall));
}

void AddCallOptionTopics(std::vector<std::string_view>& topics) {
    OptionsEditor::AddTopics(topics);
}

void RunCallOptions(config::WorkingTables& tables, std::int16_t x, std::int16_t y) {
    OptionsEditor editor(tables);
    editor.Run(x, y);
}

}  // namespace tr8::editors::selcall
