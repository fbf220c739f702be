#include "shell/top_menu.h"

#include <array>
#include <string>

#include "help/menu_help.h"
#include "platform/cp437.h"
#include "shell/personalisation_menu.h"
#include "shell/status_line.h"
#include "ui/colours.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

}  // namespace

void RunTopMenu(TopMenuContext& context) {
    static const std::array<std::string, 5> items{
        std::string("Personnalisa."_cp), std::string("Fichier"_cp), std::string("EEPROM"_cp),
        std::string("Options"_cp), std::string("Sortie"_cp)};
    ui::ShowCursor();
    OpenStatusLine();
    ui::MenuBar bar;
    bar.Init(
        items,
        [&context, &bar](int entry) {
            std::int16_t x = 0;
            std::int16_t y = 0;
            if (entry <= 4) bar.ItemPosition(x, y);
            const auto below = static_cast<std::int16_t>(y + 2);
            switch (entry) {
                case 1:
                    RunPersonalisationMenu(context.program, 7, below);
                    return false;
                case 5:
                    return true;
                default:
                    return false;
            }
        },
        help::TopBarHelp, &ui::MainMenuColours);
    CloseStatusLine();
    ui::ShowCursor();
}

}  // namespace tr8::shell
