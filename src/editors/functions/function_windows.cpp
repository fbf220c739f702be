/*
 * Builds the text rows of the functions editor's windows from the working tables and draws them.
 * Rows are collected first as plain data and then put into a window, so the content can be
 * obtained without a screen. The drawing functions share one signature, which lets the editor pass
 * them as the way to redraw a window.
 */
#include "editors/functions/function_windows.h"

#include <cstddef>
#include <initializer_list>
#include <utility>

#include "config/setting_lines.h"
#include "ui/screen.h"

namespace tr8::editors::functions {
namespace {

// The order of the groups is the order of the rows on the screen.
WindowRows RowsOf(const config::WorkingTables& tables,
                  std::initializer_list<config::LineGroup> groups) {
    WindowRows rows;
    for (const config::LineGroup group : groups) {
        for (config::SettingLine& line : config::SettingLines(tables, group)) {
            // The text is moved out, so a source line must not be read after this. A line marked
            // variable becomes a row that is cleared before drawing.
            rows.push_back({std::move(line.text), line.variable});
        }
    }
    return rows;
}

}  // namespace

WindowRows FunctionsRows(const config::WorkingTables& tables) {
    // The scanning flag comes from a group of its own and is placed after the other functions, at
    // the bottom of the window.
    return RowsOf(tables, {config::LineGroup::Functions, config::LineGroup::ScanningFlag});
}

WindowRows AlternatRows(const config::WorkingTables& tables) {
    return RowsOf(tables, {config::LineGroup::Alternat});
}

WindowRows ComConditionsRows(const config::WorkingTables& tables) {
    return RowsOf(tables, {config::LineGroup::ComConditions});
}

WindowRows ScanningRows(const config::WorkingTables& tables) {
    return RowsOf(tables, {config::LineGroup::Scanning});
}

void DrawRows(const ui::Window& window, const WindowRows& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Index 0 goes to row 1, as window rows count from 1.
        const int row = static_cast<int>(i) + 1;
        // Without the clearing, a "5" written over a "12" would leave the "2" behind it.
        if (rows[i].cleared)
            window.PutRow(row, rows[i].text);
        else
            window.Put(1, row, rows[i].text);
    }
}

void ShowFunctions(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, FunctionsRows(tables));
}

void ShowAlternat(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, AlternatRows(tables));
}

void ShowComConditions(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, ComConditionsRows(tables));
}

void ShowScanning(const ui::Window& window, const config::WorkingTables& tables) {
    DrawRows(window, ScanningRows(tables));
}

void OpenAreaWindow(ui::Window& window, const WindowArea& area) {
    // The caller owns the window and must close it with Done.
    window.Init(static_cast<std::int16_t>(area.left), static_cast<std::int16_t>(area.top),
                static_cast<std::int16_t>(area.right), static_cast<std::int16_t>(area.bottom),
                {.frame = ui::Frame::Double, .colours = {15, 0}});
}

}  // namespace tr8::editors::functions
