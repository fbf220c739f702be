#include "editors/selcall/selcall_branch.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "editors/selcall/call_options.h"
#include "editors/selcall/sequence_window.h"
#include "editors/selcall/tone_rules.h"
#include "help/menu_help.h"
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

std::int16_t Below(std::int16_t y) {
    return static_cast<std::int16_t>(y + 2);
}
std::int16_t Beside(std::int16_t x) {
    return static_cast<std::int16_t>(x + 3);
}

// The item of `menu` being chosen, where what it opens is placed.
struct ItemAt {
    std::int16_t x = 0;
    std::int16_t y = 0;
};
ItemAt PositionOf(ui::Menu& menu) {
    ItemAt at;
    menu.ItemPosition(at.x, at.y);
    return at;
}

// Everything under "Programmation": the sequence window and its menus. The current sequence is
// the one last chosen in the "Séquences" menu.
class SequenceEditor {
  public:
    explicit SequenceEditor(config::WorkingTables& tables) : tables_(tables) {}

    void Run(std::int16_t x, std::int16_t y) {
        window_.Init(
            kSequenceWindowLeft, kSequenceWindowTop, kSequenceWindowRight, kSequenceWindowBottom,
            {.frame = ui::Frame::Double, .colours = {kWindowBackground, kWindowForeground}});
        ShowSequences(window_, tables_);
        static const std::array<std::string, 3> items{platform::Text("Séquences"_cp),
                                                      platform::Text("Train d'appel"_cp),
                                                      platform::Text("EEA pour CCIR"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                switch (entry) {
                    case 1:
                        RunSequencesMenu(at.x, Below(at.y));
                        break;
                    case 2: {
                        bool given = false;
                        std::string train;
                        ui::EnterCallTrain(at.x, at.y, given, train);
                        if (given) SetCallTrain(tables_, train);
                        break;
                    }
                    case 3:
                        ui::StoreYesNo(ui::ChooseYesNo(Beside(at.x), at.y), tables_.eeaForCcir);
                        break;
                    default:
                        break;
                }
                Redraw();
                return false;
            },
            help::HelpFor(help::HelpMenu::SelCallProgramming), &ui::MainMenuColours);
        window_.Done();
    }

  private:
    config::ToneSequence& Current() { return tables_.sequences.at(current_); }

    void Redraw() {
        const std::uint8_t attribute = terminal::TextAttr();
        window_.Activate();
        ShowSequences(window_, tables_);
        terminal::SetTextAttr(attribute);
    }

    void RunSequencesMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 5> items{
            platform::Text("Relais"_cp), platform::Text("Appel"_cp), platform::Text("Identité"_cp),
            platform::Text("Flotte 1"_cp), platform::Text("Flotte 2"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                current_ = static_cast<std::size_t>(entry);
                switch (entry) {
                    case config::kRelaySequence:
                        RunRelayModeMenu(at.x, Below(at.y));
                        break;
                    case config::kCallSequence:
                        RunMultiToneMenu(at.x, Below(at.y), true);
                        break;
                    case config::kIdentitySequence:
                        RunMultiToneMenu(at.x, Below(at.y), false);
                        break;
                    default:
                        RunFleetMenu(at.x, Below(at.y));
                        break;
                }
                return false;
            },
            help::HelpFor(help::HelpMenu::Sequences), &ui::MainMenuColours);
    }

    void RunRelayModeMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 2> items{std::string("\" Multi tons \""),
                                                      std::string("\" Mono ton \"")};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                if (entry == 1) {
                    UseMultiTone(tables_);
                    Redraw();
                    RunMultiToneMenu(at.x, Below(at.y), true);
                } else {
                    UseSingleTone(tables_);
                    Redraw();
                    RunSingleToneMenu(at.x, Below(at.y));
                }
                return false;
            },
            help::HelpFor(help::HelpMenu::RelayMode), &ui::MainMenuColours);
    }

    // The call sequence and the relay in multi-tone mode have the five items; the identity has
    // no variable tones, so only the first four.
    void RunMultiToneMenu(std::int16_t x, std::int16_t y, bool withVariables) {
        static const std::array<std::string, 5> items{
            platform::Text("Blanc de modulation"_cp), platform::Text("Standard"_cp),
            platform::Text("tons"_cp), platform::Text("Durées"_cp), platform::Text("Variables"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, ui::MenuItems(items).first(withVariables ? 5 : 4),
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                switch (entry) {
                    case 1:
                        EnterGap(at);
                        break;
                    case 2:
                        RunStandardMenu(at.x, Below(at.y));
                        break;
                    case 3:
                        EnterTones(at);
                        break;
                    case 4:
                        EnterToneDurations(at, std::min<int>(Current().digitCount, 2));
                        break;
                    case 5:
                        EnterVariableTones(at);
                        break;
                    default:
                        break;
                }
                Redraw();
                return false;
            },
            help::HelpFor(help::HelpMenu::MultiToneSequence), &ui::MainMenuColours);
    }

    void RunSingleToneMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 4> items{
            platform::Text("Blanc de modulation"_cp), platform::Text("Ton"_cp),
            platform::Text("Durée"_cp), platform::Text("Variable"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                switch (entry) {
                    case 1:
                        EnterGap(at);
                        break;
                    case 2: {
                        char tone = ' ';
                        ui::EnterTone(at.x, at.y, tone);
                        if (tone != ' ') SetTones(tables_, config::kRelaySequence, {&tone, 1});
                        break;
                    }
                    case 3:
                        EnterToneDurations(at, std::min<int>(Current().digitCount, 1));
                        break;
                    case 4:
                        EnterVariableTones(at);
                        break;
                    default:
                        break;
                }
                Redraw();
                return false;
            },
            help::HelpFor(help::HelpMenu::SingleToneSequence), &ui::MainMenuColours);
    }

    void RunFleetMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 2> items{platform::Text("Tons"_cp),
                                                      platform::Text("Suppression"_cp)};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this, &menu](int entry) {
                const ItemAt at = PositionOf(menu);
                if (entry == 1) {
                    EnterTones(at);
                } else {
                    SetTones(tables_, static_cast<int>(current_), {});
                }
                Redraw();
                return false;
            },
            help::HelpFor(help::HelpMenu::Fleet), &ui::MainMenuColours);
    }

    void RunStandardMenu(std::int16_t x, std::int16_t y) {
        static const std::array<std::string, 4> items{"CCIR", "ZVEI 1", "ZVEI 2", "ZVEI 3"};
        ui::PullDownMenu menu;
        menu.Init(
            x, y, items,
            [this](int entry) {
                Current().toneSystem = static_cast<std::uint8_t>(entry - 1);
                return true;
            },
            help::HelpFor(help::HelpMenu::ToneStandard), &ui::MainMenuColours);
    }

    void EnterGap(ItemAt at) {
        ui::EnterValue(at.x, at.y, "durée du blanc"_cp, false, "0",
                       std::to_string(config::kGapTimeMax), 0, config::kGapTimeMax,
                       Current().gapTime);
    }

    void EnterTones(ItemAt at) {
        std::string tones;
        ui::EnterSequence(at.x, at.y, tones);
        if (!tones.empty()) SetTones(tables_, static_cast<int>(current_), tones);
    }

    void EnterToneDurations(ItemAt at, int count) {
        config::ToneSequence& seq = Current();
        std::array<bool, 6> given{};
        std::array<std::uint8_t, 6> durations{seq.firstToneTime, seq.otherToneTime};
        ui::EnterDurations(at.x, at.y, count, given, durations);
        if (given[0]) seq.firstToneTime = durations[0];
        if (given[1]) seq.otherToneTime = durations[1];
    }

    void EnterVariableTones(ItemAt at) {
        const config::ToneSequence& seq = Current();
        std::array<bool, config::kToneTotal> answers{};
        for (std::size_t i = 0; i < answers.size(); ++i) answers[i] = seq.variable[i + 1];
        ui::AskVariableTones(at.x, at.y, seq.digitCount, answers);
        SetVariableTones(tables_, static_cast<int>(current_), answers);
    }

    config::WorkingTables& tables_;
    ui::Window window_;
    std::size_t current_ = config::kRelaySequence;
};

// "Programmation" and "Fonctionnalités", under "OUI". The menu stands below the personalisation
// entry, clear of the sequence and options windows it opens.
void RunSelCallYesMenu(config::WorkingTables& tables, std::int16_t x, std::int16_t y) {
    static const std::array<std::string, 2> items{platform::Text("Programmation"_cp),
                                                  platform::Text("Fonctionnalités"_cp)};
    ui::PullDownMenu menu;
    menu.Init(
        x, y, items,
        [&tables, &menu](int entry) {
            const ItemAt at = PositionOf(menu);
            if (entry == 1) {
                SequenceEditor editor(tables);
                editor.Run(at.x, Below(at.y));
            } else {
                RunCallOptions(tables, at.x, Below(at.y));
            }
            return false;
        },
        help::HelpFor(help::HelpMenu::SelCallYes), &ui::MainMenuColours);
}

}  // namespace

void ShowSelCallPresence(const ui::Window& window, const config::WorkingTables& tables) {
    window.Put(1, 1,
               std::string("Présence d'appels sélectifs : "_cp) +
                   std::string(ui::YesNoText(tables.selCallPresent)));
}

void RunSelCallBranch(config::WorkingTables& tables, int x, int y) {
    ui::Window window;
    window.Init(kPresenceWindowLeft, kPresenceWindowRow, kPresenceWindowRight, kPresenceWindowRow,
                {.frame = ui::Frame::Double, .colours = {kWindowBackground, kWindowForeground}});
    ShowSelCallPresence(window, tables);
    const auto entryX = static_cast<std::int16_t>(x);
    static const std::array<std::string, 2> items{"OUI", "NON"};
    ui::PullDownMenu menu;
    menu.Init(
        Beside(entryX), static_cast<std::int16_t>(y), items,
        [&tables, &menu, &window, entryX](int entry) {
            const bool yes = entry == 1;
            SetSelCallPresent(tables, yes);
            const std::uint8_t attribute = terminal::TextAttr();
            window.Activate();
            ShowSelCallPresence(window, tables);
            terminal::SetTextAttr(attribute);
            if (!yes) return true;
            RunSelCallYesMenu(tables, entryX, Below(PositionOf(menu).y));
            // The sequences may have changed under "OUI".
            config::UpdateCodeSymbol(tables);
            return false;
        },
        help::HelpFor(help::HelpMenu::SelCallPresence), &ui::MainMenuColours);
    window.Done();
}

}  // namespace tr8::editors::selcall
