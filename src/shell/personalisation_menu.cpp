#include "shell/personalisation_menu.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "config/working_tables.h"
#include "editors/channels/channels_branch.h"
#include "editors/functions/display.h"
#include "editors/functions/functions_branch.h"
#include "editors/selcall/selcall_branch.h"
#include "help/show_help.h"
#include "platform/cp437.h"
#include "shell/status_line.h"
#include "ui/colours.h"
#include "ui/menus.h"

namespace tr8::shell {
namespace {

using namespace platform::literals;

struct ModelMenu {
    ProgramState& program;
};

const std::array<ui::MenuEntry<ModelMenu>, 2>& ModelEntries() {
    static const std::array<ui::MenuEntry<ModelMenu>, 2> entries{{
        {platform::Text(config::ModelName(true)),
         [](ModelMenu& menu) {
             ChooseModel(menu.program, 1);
             return false;
         },
         "*TR/TRX"},
        {platform::Text(config::ModelName(false)),
         [](ModelMenu& menu) {
             ChooseModel(menu.program, 2);
             return false;
         },
         "*TR/TRX"},
    }};
    return entries;
}

void RunModelMenu(ProgramState& program, std::int16_t x, std::int16_t y) {
    ModelMenu model{program};
    ui::PullDownMenu menu;
    menu.Init(x, y, ui::MenuEntries<ModelMenu>(ModelEntries()), model, help::ShowHelp,
              &ui::MainMenuColours);
}

// What the personalisation menu's entries work on: the program and where the current entry
// stands, from which each branch opens.
struct Personalisation {
    ProgramState& program;
    ui::PullDownMenu& menu;

    template <void (*Branch)(config::WorkingTables&, int, int)>
    static bool Open(Personalisation& p) {
        const ui::ItemPlace at = ui::ItemAt(p.menu);
        Branch(p.program.tables, at.x, at.y);
        return false;
    }
};

const std::array<ui::MenuEntry<Personalisation>, 5>& PersonalisationEntries() {
    static const std::array<ui::MenuEntry<Personalisation>, 5> entries{{
        {platform::Text("Divers"_cp),
         [](Personalisation& p) {
             const ui::ItemPlace at = ui::ItemAt(p.menu);
             RunModelMenu(p.program, static_cast<std::int16_t>(at.x + 10),
                          static_cast<std::int16_t>(at.y + 2));
             return false;
         },
         "*TR/TRX"},
        {platform::Text("Canaux"_cp), &Personalisation::Open<editors::channels::RunChannelsBranch>,
         "*CANAL"},
        {platform::Text("Appel Sélectif"_cp),
         &Personalisation::Open<editors::selcall::RunSelCallBranch>, "*APPEL SELECTIF"},
        {platform::Text("Fonctionnalités"_cp),
         &Personalisation::Open<editors::functions::RunFunctionsBranch>, "*FONCTIONNALITE"},
        {platform::Text("Affichage"_cp),
         &Personalisation::Open<editors::functions::RunDisplayBranch>, "*AFFICHAGE"},
    }};
    return entries;
}

}  // namespace

// Writes both model fields together so that they stay equal. An entry other than 1 counts as the
// portable set. ShowModel reads TheProgram() and not the argument, so the new text appears only
// when program is that object.
void ChooseModel(ProgramState& program, int entry) {
    const bool mobile = entry == 1;
    program.tables.model = mobile;
    program.tables.modelCopy = mobile;
    ShowModel();
}

void RunPersonalisationMenu(ProgramState& program, std::int16_t x, std::int16_t y) {
    ui::PullDownMenu menu;
    Personalisation personalisation{program, menu};
    menu.Init(x, y, ui::MenuEntries<Personalisation>(PersonalisationEntries()), personalisation,
              help::ShowHelp, &ui::MainMenuColours);
}

std::vector<std::string_view> PersonalisationTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, ui::MenuEntries<Personalisation>(PersonalisationEntries()));
    ui::AddTopics(topics, ui::MenuEntries<ModelMenu>(ModelEntries()));
    return topics;
}

}  // namespace tr8::shell
