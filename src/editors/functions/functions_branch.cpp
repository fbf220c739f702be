/*
 * Keeps the functions window open around the functions menu: the window is drawn first, then lent
 * to the menu, which redraws it after changes to the settings.
 */
#include "editors/functions/functions_branch.h"

#include "editors/functions/function_windows.h"
#include "editors/functions/functions_editor.h"
#include "ui/window.h"

namespace tr8::editors::functions {

void RunFunctionsBranch(config::WorkingTables& tables, int x, int y) {
    ui::Window window;
    OpenAreaWindow(window, kFunctionsArea);
    ShowFunctions(window, tables);
    RunFunctionsMenu(tables, window, static_cast<std::int16_t>(x),
                     static_cast<std::int16_t>(y + 2));
    window.Done();
}

}  // namespace tr8::editors::functions
