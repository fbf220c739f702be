/*
 * Works out which entries a picker page covers, and cuts names and paths to the widths the grid
 * can show.
 */
#include "ui/file_picker_grid.h"

#include <algorithm>

#include "platform/system_text.h"
#include "ui/file_name_list.h"
#include "ui/screen.h"

namespace tr8::ui {

PickerPage PageOf(std::size_t selected, std::size_t count) {
    PickerPage page;
    if (count <= kPickerPageSize) {
        page.last = count;
        return page;
    }
    // Entry 0 would make the unsigned subtraction below wrap round to a huge page number.
    if (selected < 1) selected = 1;
    // The division drops the remainder: entry 50 of 100 gives 1 + 49 / 44 * 44 = 45, and the page
    // ends at min(88, 100) = 88.
    page.first = 1 + (selected - 1) / kPickerPageSize * kPickerPageSize;
    page.last = std::min(page.first + kPickerPageSize - 1, count);
    page.entriesBefore = page.first > 1;
    page.entriesAfter = page.last < count;
    return page;
}

std::string PickerCell(std::string_view entry) {
    std::string shown;
    if (!entry.empty() && entry.front() == kDirectoryMark) {
        shown.push_back(kDirectoryMark);
        entry.remove_prefix(1);
    }
    shown += platform::ShownName(entry);
    std::string cell = " " + FitName(shown, kPickerCellWidth - 1);
    cell.resize(kPickerCellWidth, ' ');
    return cell;
}

std::string PickerTitle(std::string_view fullPath) {
    std::string title = platform::ShownName(fullPath);
    if (title.size() > kPickerTitleWidth) {
        title = "..." + title.substr(title.size() - (kPickerTitleWidth - 3));
    }
    return title;
}

}  // namespace tr8::ui
