#pragma once

// The "Appel Sélectif" entry of the personalisation menu: the presence line and its "OUI" /
// "NON" menu; under "OUI" the sequences, the call train, the EEA choice and the selective-call
// options. Everything is edited in the working tables.

#include <cstdint>
#include <string_view>
#include <vector>

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::selcall {

// Where the presence line stands on the screen (its window's interior).
inline constexpr int kPresenceWindowLeft = 46;
inline constexpr int kPresenceWindowRight = 79;
inline constexpr int kPresenceWindowRow = 3;

// The whole branch for the entry whose text stands at column x of row y: opens the presence
// window, runs the "OUI" / "NON" menu on the entry's own row until it closes, closes the window.
void RunSelCallBranch(config::WorkingTables& tables, int x, int y);

// The help topics of the entries of every menu of the selective-calling branch.
std::vector<std::string_view> SelCallMenuTopics();

// Draws "Présence d'appels sélectifs : " and oui / non into the window's first row.
void ShowSelCallPresence(const ui::Window& window, const config::WorkingTables& tables);

}  // namespace tr8::editors::selcall
