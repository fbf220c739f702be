#pragma once

// The four windows of the functions editor: the functions window beside the functions menu, and
// the "Alternat", conditions ("Secrets") and scanning windows opened over it. Each window is a
// list of rows that depends only on the working tables; drawing puts them into the window's rows
// from the first on.

#include <string>
#include <vector>

#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::functions {

// One row of a window: its text (CP437) and whether the row is cleared first, for a row whose
// text can be shorter than what it showed before.
struct WindowRow {
    std::string text;
    bool cleared = false;

    friend bool operator==(const WindowRow&, const WindowRow&) = default;
};
using WindowRows = std::vector<WindowRow>;

// A window's interior on the screen (1-based, inclusive).
struct WindowArea {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

inline constexpr WindowArea kFunctionsArea{35, 3, 79, 18};
inline constexpr WindowArea kAlternatArea{39, 3, 78, 7};
inline constexpr WindowArea kComConditionsArea{40, 3, 78, 13};
inline constexpr WindowArea kScanningArea{34, 3, 78, 9};

// The rows of each window: 16, 5, 11 and 7 rows.
WindowRows FunctionsRows(const config::WorkingTables& tables);
WindowRows AlternatRows(const config::WorkingTables& tables);
WindowRows ComConditionsRows(const config::WorkingTables& tables);
WindowRows ScanningRows(const config::WorkingTables& tables);

// Puts the rows into the window's rows from the first on, in its colours.
void DrawRows(const ui::Window& window, const WindowRows& rows);

// Draw each window's rows into it.
void ShowFunctions(const ui::Window& window, const config::WorkingTables& tables);
void ShowAlternat(const ui::Window& window, const config::WorkingTables& tables);
void ShowComConditions(const ui::Window& window, const config::WorkingTables& tables);
void ShowScanning(const ui::Window& window, const config::WorkingTables& tables);

// Opens a window of the editor on the area: framed in double lines, no shadow, the screen under
// it saved, light grey with black text.
void OpenAreaWindow(ui::Window& window, const WindowArea& area);

}  // namespace tr8::editors::functions
