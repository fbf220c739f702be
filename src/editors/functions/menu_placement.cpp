#include "editors/functions/menu_placement.h"

#include <algorithm>

#include "ui/screen.h"

namespace tr8::editors::functions {
namespace {

// Rows a frame may use: below the menu bar, above the status line and the hint line (the last
// two rows).
constexpr int kTopRow = 2;
constexpr int kRowsBelow = 2;

bool Overlap(const CellRect& a, const CellRect& b) {
    return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// The cells of a framed item area at (x, y).
CellRect Frame(int x, int y, int width, int rows, int shade) {
    return {x - 1, y - 1, x + width + shade, y + rows + shade};
}

}  // namespace

CellRect CoveredCells(const ui::Window& window) {
    return {window.frameTopLeft.x, window.frameTopLeft.y, window.frameBottomRight.x,
            window.frameBottomRight.y};
}

Place MenuPlace(int itemX, int itemY, int width, int rows, bool shadow, const CellRect* avoid) {
    const int shade = shadow ? 1 : 0;
    const int lastColumn = ui::ScreenColumns();
    const int lastRow = ui::ScreenRows() - kRowsBelow;
    // Corners that keep the frame on the screen.
    const int minX = 2;
    const int maxX = lastColumn - width - shade;
    const int minY = kTopRow + 1;
    const int maxY = lastRow - rows - shade;
    int x = std::clamp(itemX + 3, minX, std::max(minX, maxX));
    int y = std::clamp(itemY + 2, minY, std::max(minY, maxY));
    if (avoid != nullptr && Overlap(Frame(x, y, width, rows, shade), *avoid)) {
        const int leftX = avoid->left - 1 - width - shade;
        const int belowY = avoid->bottom + 2;
        if (leftX >= minX) {
            x = leftX;
        } else if (belowY <= maxY) {
            y = belowY;
        }
    }
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

Place DialogPlace(int itemX, int itemY, int rightOffset) {
    // The box's frame: columns x - 1 .. x + rightOffset + 1, rows y + 1 .. y + 3.
    const int maxX = ui::ScreenColumns() - rightOffset - 1;
    const int maxY = ui::ScreenRows() - 4;
    const int x = std::clamp(itemX, 2, std::max(2, maxX));
    const int y = std::clamp(itemY, 1, std::max(1, maxY));
    return {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y)};
}

}  // namespace tr8::editors::functions
