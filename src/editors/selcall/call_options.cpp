#include "editors/selcall/call_options.h"

#include <array>
#include <cstddef>
#include <string>

#include "config/setting_lines.h"
#include "editors/selcall/tone_rules.h"
#include "help/menu_help.h"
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

class OptionsEditor {
  public:
    explicit OptionsEditor(config::WorkingTables& tables) : tables_(tables) {}

    void Run(std::int16_t x, std::int16_t y) {
        window_.Init(kOptionsWindowLeft, kOptionsWindowTop, kOptionsWindowRight,
                     kOptionsWindowBottom, {.frame = ui::Frame::Double, .colours = {15, 0}});
        ShowCallOptions(window_, tables_);
        static const std::array<std::string, 7> items{
            platform::Text("Vérif. du déclench. relais"_cp),
            platform::Text("Accusé de réception d'appel"_cp),
            platform::Text("Appel de groupe"_cp),
            platform::Text("Appel général"_cp),
            platform::Text("Codes états"_cp),
            platform::Text("Retour appel flotte"_cp),
            platform::Text("Ouverture BF sur récep. d'AS"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                std::int16_t itemX = 0;
                std::int16_t itemY = 0;
                menu.ItemPosition(itemX, itemY);
                OnOption(entry, itemX, itemY);
                Redraw();
                return false;
            },
            help::HelpFor(help::HelpMenu::SelCallOptions), &ui::MainMenuColours);
        window_.Done();
    }

  private:
    void Redraw() {
        const std::uint8_t attribute = terminal::TextAttr();
        window_.Activate();
        ShowCallOptions(window_, tables_);
        terminal::SetTextAttr(attribute);
    }

    void OnOption(int entry, std::int16_t x, std::int16_t y) {
        const auto beside = static_cast<std::int16_t>(x + 3);
        switch (entry) {
            case 1:
                ui::StoreYesNo(ui::ChooseYesNo(beside, y), tables_.relayCheck);
                break;
            case 2:
                ChooseReturnCall(x, static_cast<std::int16_t>(y + 2));
                break;
            case 3:
                current_ = Feature::GroupCall;
                ChooseFeature(beside, y);
                break;
            case 4:
                ui::StoreYesNo(ui::ChooseYesNo(beside, y), tables_.generalCall);
                break;
            case 5:
                current_ = Feature::StatusCodes;
                ChooseFeature(beside, y);
                break;
            case 6:
                ui::StoreYesNo(ui::ChooseYesNo(beside, y), tables_.fleetReturnCall);
                break;
            case 7:
                ui::StoreYesNo(ui::ChooseYesNo(beside, y), tables_.audioOnSelCall);
                break;
            default:
                break;
        }
    }

    void ChooseReturnCall(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 4> items{
            platform::Text("Déclench. relais"_cp), platform::Text("Appel"_cp),
            platform::Text("Signature"_cp), platform::Text("Pas de séquence"_cp)};
        static constexpr std::array<std::uint8_t, 4> kSequenceOf{1, 2, 3, 0};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this](int entry) {
                tables_.returnCallSequence = kSequenceOf.at(static_cast<std::size_t>(entry - 1));
                return true;
            },
            help::HelpFor(help::HelpMenu::ReturnCallSequence), &ui::MainMenuColours);
    }

    config::ToneFeature& CurrentFeature() {
        return current_ == Feature::GroupCall ? tables_.groupCall : tables_.statusCodes;
    }

    // "OUI" enables the feature and opens its menu, and the list stays open after it; "NON"
    // disables it and closes the list.
    void ChooseFeature(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 2> items{"OUI", "NON"};
        ui::PickList list;
        list.Init(
            x, y, items,
            [this, &list](int entry) {
                if (entry == 2) {
                    DisableFeature(CurrentFeature());
                    Redraw();
                    return true;
                }
                EnableFeature(CurrentFeature());
                Redraw();
                std::int16_t itemX = 0;
                std::int16_t itemY = 0;
                list.ItemPosition(itemX, itemY);
                RunFeatureMenu(itemX, static_cast<std::int16_t>(itemY + 2));
                return false;
            },
            &ui::MainMenuColours);
    }

    void RunFeatureMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 3> items{platform::Text("Tonalité"_cp),
                                                      platform::Text("Envoi"_cp),
                                                      platform::Text("Décodage"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                std::int16_t itemX = 0;
                std::int16_t itemY = 0;
                menu.ItemPosition(itemX, itemY);
                config::ToneFeature& feature = CurrentFeature();
                switch (entry) {
                    case 1: {
                        char tone = feature.tone;
                        ui::EnterToneDigit(itemX, itemY, false, tone);
                        SetFeatureTone(feature, tone);
                        break;
                    }
                    case 2:
                        ui::StoreYesNo(ui::ChooseYesNo(static_cast<std::int16_t>(itemX + 3), itemY),
                                       feature.send);
                        break;
                    case 3:
                        ui::StoreYesNo(ui::ChooseYesNo(static_cast<std::int16_t>(itemX + 3), itemY),
                                       feature.decode);
                        break;
                    default:
                        break;
                }
                Redraw();
                return false;
            },
            help::HelpFor(current_ == Feature::GroupCall ? help::HelpMenu::GroupCall
                                                         : help::HelpMenu::StatusCodes),
            &ui::MainMenuColours);
    }

    config::WorkingTables& tables_;
    ui::Window window_;
    Feature current_ = Feature::GroupCall;
};

}  // namespace

void ShowCallOptions(const ui::Window& window, const config::WorkingTables& tables) {
    ui::WindowWriter out(window);
    const auto lines = config::SettingLines(tables, config::LineGroup::SelCallOptions);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].variable) out.ClearToEnd();
        out.Write(lines[i].text);
        // The last row is the window's last: a new line there would scroll it.
        if (i + 1 < lines.size()) out.NewLine();
    }
}

void RunCallOptions(config::WorkingTables& tables, std::int16_t x, std::int16_t y) {
    OptionsEditor editor(tables);
    editor.Run(x, y);
}

}  // namespace tr8::editors::selcall
