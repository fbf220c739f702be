#pragma once

// The text screen as the toolkit sees it: a grid of cells, each a CP437 character byte and a PC
// attribute byte (bits 0..3 text colour, 4..6 background, 7 blink). Columns and rows count from 1.
// A terminal backend shows the grid; nothing here knows about terminals.

#include <cstdint>
#include <string_view>
#include <vector>

namespace tr8::terminal {

struct Cell {
    std::uint8_t character = ' ';
    std::uint8_t attribute = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A saved rectangle: its rows from top to bottom, each row's cells from left to right.
using ScreenBuffer = std::vector<Cell>;

class Screen {
  public:
    Screen(int columns = 80, int rows = 25);

    int Columns() const { return columns_; }
    int Rows() const { return rows_; }

    // Gives the grid a new size; every cell becomes a blank in attribute 07h.
    void Resize(int columns, int rows);
    void Fill(Cell cell);

    bool Contains(int x, int y) const { return x >= 1 && x <= columns_ && y >= 1 && y <= rows_; }
    // The cell at column x, row y; asking for a cell outside the grid is a programming error.
    Cell& At(int x, int y);
    const Cell& At(int x, int y) const;

    // Copies the cells of rows y1..y2, columns x1..x2 (nothing when y1 > y2 or x1 > x2). Cells
    // outside the grid read as blanks in attribute 07h and are never written.
    ScreenBuffer SaveRect(int y1, int x1, int y2, int x2) const;
    void RestoreRect(const ScreenBuffer& buffer, int y1, int x1, int y2, int x2);

    // Puts character bytes from (x, y) on, attributes untouched. Like video memory the text
    // runs on into the next row; it stops at the last cell of the grid.
    void PutChars(int x, int y, std::string_view chars);

    // The characters of row y as they are stored (CP437).
    std::string_view RowText(int y) const;

  private:
    int columns_;
    int rows_;
    std::vector<Cell> cells_;
    mutable std::vector<char> rowText_;
};

// The one screen of the program.
Screen& TheScreen();

}  // namespace tr8::terminal
