#include "shell/personalisation_menu.h"

#include <array>
#include <string>

#include "config/working_tables.h"
#include "editors/channels/channels_branch.h"
#include "editors/functions/display.h"
#include "editors/functions/functions_branch.h"
#include "editors/selcall/selcall_branch.h"
#include "help/menu_help.h"
#include "platform/cp437.h"
#include "shell/status_line.h"
#include "ui/colours.h"
#include "ui/menus.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

void RunModelMenu(ProgramState& program, std::int16_t x, std::int16_t y) {
    static const std::array<std::string, 2> items{platform::Text(config::ModelName(true)),
                                                  platform::Text(config::ModelName(false))};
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
        platform::Text("Divers"_cp), platform::Text("Canaux"_cp),
        platform::Text("Appel Sélectif"_cp), platform::Text("Fonctionnalités"_cp),
        platform::Text("Affichage"_cp)};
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
                case 2:
                    editors::channels::RunChannelsBranch(program.tables, itemX, itemY);
                    break;
                case 3:
                    editors::selcall::RunSelCallBranch(program.tables, itemX, itemY);
                    break;
                case 4:
                    editors::functions::RunFunctionsBranch(program.tables, itemX, itemY);
                    break;
                case 5:
                    editors::functions::RunDisplayBranch(program.tables, itemX, itemY);
                    break;
                default:
                    break;
            }
            return false;
        },
        help::PersonalisationHelp, &ui::MainMenuColours);
}

}  // namespace tr8::shell
