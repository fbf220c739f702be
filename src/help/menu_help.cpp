/*
 * Gives each menu a plain function pointer for its help, built at compile time from one template
 * instance per menu, and shows the topic found for the highlighted entry.
 */
#include "help/menu_help.h"

#include <array>
#include <cstddef>
#include <utility>

#include "help/show_help.h"

namespace tr8::help {
namespace {

template <std::size_t... I>
constexpr auto ProcedureTable(std::index_sequence<I...>) {
    return std::array<HelpProcedure, sizeof...(I)>{&MenuHelp<static_cast<HelpMenu>(I)>...};
}

}  // namespace

void ShowMenuHelp(HelpMenu menu, int entry) {
    if (const auto topic = TopicOf(menu, entry)) ShowHelp(*topic);
}

HelpProcedure HelpFor(HelpMenu menu) {
    static constexpr auto kProcedures = ProcedureTable(std::make_index_sequence<HelpMenuCount>());
    return kProcedures[static_cast<std::size_t>(menu)];
}

}  // namespace tr8::help
