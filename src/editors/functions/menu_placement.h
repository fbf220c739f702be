#pragma once

// Where the functions editor opens what an item asks for. A menu or pick list opens three
// columns right of and two rows below the item's text; it is moved so that its frame and shadow
// stay on the screen between the menu bar (row 1) and the status line (the last two rows are the
// status line's and the hint line's), and so that it does not cover the window its items redraw
// while it is open: a redraw under an open menu would be written over the menu and then be undone
// by the menu's closing. A dialog box (interior two rows below its reference) is kept on the
// screen above the hint line.

#include <cstdint>

#include "ui/window.h"

namespace tr8::editors::functions {

struct Place {
    std::int16_t x = 0;
    std::int16_t y = 0;
    friend bool operator==(const Place&, const Place&) = default;
};

// A screen rectangle of cells (1-based, inclusive), as a window's frame and shadow cover it.
struct CellRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// The cells a window covers, frame and shadow included.
CellRect CoveredCells(const ui::Window& window);

// The upper-left corner of the item area of a menu of `width` columns and `rows` items, with or
// without a shadow, opened from the item at (itemX, itemY); `avoid`, when given, is a rectangle
// the menu keeps clear of when it can (to its left, else below it).
Place MenuPlace(int itemX, int itemY, int width, int rows, bool shadow,
                const CellRect* avoid = nullptr);

// The reference position of a dialog whose box interior reaches `rightOffset` columns right of
// the reference column, opened from the item at (itemX, itemY).
Place DialogPlace(int itemX, int itemY, int rightOffset);

}  // namespace tr8::editors::functions
