#include "shell/personalisation_menu.h"

#include <array>
#include <string>

#include "help/menu_help.h"
#include "platform/cp437.h"
#include "shell/status_line.h"
#include "ui/colours.h"
#include "ui/menus.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

void RunModelMenu(ProgramState& program, std::int16_t x, std::int16_t y) {
    static const std::array<std::string, 2> items{std::string("Mobile TR_8"_cp),
                                                  std::string("Portatif TRX8"_cp)};
    ui::PullDownMenu menu;
    menu.Init(
        x, y, items,
        [&program](int entry) {
            ChooseModel(program, entry);
            return false;
        },
        help::ModelHelp, &ui::MainMenuColours);
}

}  // namespace

void ChooseModel(ProgramState& program, int entry) {
    const bool mobile = entry == 1;
    program.tables.model = mobile;
    program.tables.modelCopy = mobile;
    ShowModel();
}

void RunPersonalisationMenu(ProgramState& program, std::int16_t x, std::int16_t y) {
    static const std::array<std::string, 5> items{
        std::string("Divers"_cp), std::string("Canaux"_cp), std::string("Appel Sélectif"_cp),
        std::string("Fonctionnalités"_cp), std::string("Affichage"_cp)};
    ui::PullDownMenu menu;
    menu.Init(
        x, y, items,
        [&program, &menu](int entry) {
            std::int16_t itemX = 0;
            std::int16_t itemY = 0;
            menu.ItemPosition(itemX, itemY);
            switch (entry) {
                case 1:
                    RunModelMenu(program, static_cast<std::int16_t>(itemX + 10),
                                 static_cast<std::int16_t>(itemY + 2));
                    break;
                default:
                    break;
            }
            return false;
        },
        help::PersonalisationHelp, &ui::MainMenuColours);
}

}  // namespace tr8::shell
