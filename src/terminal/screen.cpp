/*
 * Keeps the character grid in one row-by-row vector and turns 1-based coordinates into offsets in
 * it. At checks its coordinates and aborts on a bad one, while the rectangle and text functions
 * clip instead. Resize keeps the vector's length equal to columns times rows, which all the offset
 * arithmetic relies on.
 */
#include "terminal/screen.h"

#include <cstdio>
#include <cstdlib>

namespace tr8::terminal {

Screen::Screen(int columns, int rows) : columns_(0), rows_(0) {
    Resize(columns, rows);
}

void Screen::Resize(int columns, int rows) {
    if (columns < 1 || rows < 1) {
        std::fprintf(stderr, "tr8: screen size %dx%d\n", columns, rows);
        std::abort();
    }
    columns_ = columns;
    rows_ = rows;
    cells_.assign(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), Cell{});
}

void Screen::Fill(Cell cell) {
    cells_.assign(cells_.size(), cell);
}

Cell& Screen::At(int x, int y) {
    if (!Contains(x, y)) {
        std::fprintf(stderr, "tr8: cell (%d, %d) outside the %dx%d screen\n", x, y, columns_,
                     rows_);
        std::abort();
    }
    // On 80 columns, cell (3, 2) is at offset 80 + 2 = 82.
    return cells_[static_cast<std::size_t>((y - 1) * columns_ + (x - 1))];
}

const Cell& Screen::At(int x, int y) const {
    return const_cast<Screen*>(this)->At(x, y);
}

ScreenBuffer Screen::SaveRect(int y1, int x1, int y2, int x2) const {
    ScreenBuffer buffer;
    if (y1 > y2 || x1 > x2) return buffer;
    buffer.reserve(static_cast<std::size_t>(y2 - y1 + 1) * static_cast<std::size_t>(x2 - x1 + 1));
    for (int y = y1; y <= y2; ++y) {
        // Cells outside still take a slot, so the buffer keeps the rectangle's full shape and
        // RestoreRect can walk it with a plain counter.
        for (int x = x1; x <= x2; ++x) buffer.push_back(Contains(x, y) ? At(x, y) : Cell{});
    }
    return buffer;
}

void Screen::RestoreRect(const ScreenBuffer& buffer, int y1, int x1, int y2, int x2) {
    if (y1 > y2 || x1 > x2) return;
    std::size_t i = 0;
    for (int y = y1; y <= y2; ++y) {
        for (int x = x1; x <= x2; ++x, ++i) {
            // A buffer shorter than the rectangle leaves the remaining cells as they are.
            if (i >= buffer.size()) return;
            if (Contains(x, y)) At(x, y) = buffer[i];
        }
    }
}

void Screen::PutChars(int x, int y, std::string_view chars) {
    // The offset may start before the grid: from (0, 1) it is -1, so the first byte is dropped and
    // the second lands in (1, 1).
    long offset = static_cast<long>(y - 1) * columns_ + (x - 1);
    const long end = static_cast<long>(cells_.size());
    for (const char c : chars) {
        if (offset >= end) return;
        if (offset >= 0)
            cells_[static_cast<std::size_t>(offset)].character = static_cast<std::uint8_t>(c);
        ++offset;
    }
}

// The view points into a buffer shared by all calls: the next RowText overwrites it, so copy the
// text to keep it.
std::string_view Screen::RowText(int y) const {
    rowText_.resize(static_cast<std::size_t>(columns_));
    for (int x = 1; x <= columns_; ++x) {
        rowText_[static_cast<std::size_t>(x - 1)] = static_cast<char>(At(x, y).character);
    }
    return {rowText_.data(), rowText_.size()};
}

Screen& TheScreen() {
    static Screen screen;
    return screen;
}

}  // namespace tr8::terminal
