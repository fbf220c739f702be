#pragma once

// The grid of the file and directory pickers: 11 rows of 4 cells of 14 characters, paged by 44
// entries, and what one cell or the title shows of a name. Names are kept whole in the list; only
// what is shown here is cut.

#include <cstddef>
#include <string>
#include <string_view>

namespace tr8::ui {

inline constexpr std::size_t kPickerColumns = 4;
inline constexpr std::size_t kPickerRows = 11;
inline constexpr std::size_t kPickerPageSize = kPickerColumns * kPickerRows;
inline constexpr std::size_t kPickerCellWidth = 14;
// Interior of a picker window: 57 columns, 11 rows.
inline constexpr int kPickerInteriorWidth = 57;
inline constexpr int kPickerInteriorHeight = 11;
// The longest title that stays between the frame's corners with its blank on either side.
inline constexpr std::size_t kPickerTitleWidth = kPickerInteriorWidth - 2;

// Entries first..last (1-based) shown on the page that holds entry `selected` of `count`; with
// no more than a page of entries, all of them. `count` 0 gives first 1, last 0.
struct PickerPage {
    std::size_t first = 1;
    std::size_t last = 0;
    bool entriesBefore = false;
    bool entriesAfter = false;
};
PickerPage PageOf(std::size_t selected, std::size_t count);

// The 14 CP437 characters of the cell that shows `entry`: a blank, then the entry's name as it
// shows on screen, blanks after it. A name too long for the cell is cut and ends with "~", so a
// cut name never passes for a whole one. Control characters show as "?".
std::string PickerCell(std::string_view entry);

// A full path as the picker's title shows it: CP437, at most `kPickerTitleWidth` characters; a
// longer path keeps its end (the directories nearest to the user) after "...".
std::string PickerTitle(std::string_view fullPath);

}  // namespace tr8::ui
