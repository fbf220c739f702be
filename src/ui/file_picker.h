#pragma once

// The file and directory pickers, and the choosers that walk through directories with them.
//
// A picker is a modal, framed window of 57 x 11 in the list colours that shows one directory as
// a grid of 4 columns, paged by 44 entries, with the chosen entry highlighted and scroll marks
// on the frame's right corners. Its title is the full path it shows. It reads the directory once,
// runs its key loop and closes (the screen under it comes back) before Init returns. Names are
// returned whole, exactly as they are on disk, whatever the grid shows of them.

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/file_name_list.h"
#include "ui/window.h"

namespace tr8::ui {

// What the two pickers share: the window, the entries, the chosen entry and the hint line.
class Picker : public Window {
  public:
    Picker() = default;
    ~Picker() override;

    // Releases the entries, closes the window, then the hint line.
    void Done() override;
    // Draws the page that holds the chosen entry, and the scroll marks.
    virtual void DrawItems();
    // Moves the choice n entries on, only when there are that many after it.
    virtual void Forward(std::size_t n);
    // Moves the choice n entries back, only when there are that many before it.
    virtual void Back(std::size_t n);

    FileNameList names;
    // 1-based number of the chosen entry.
    std::size_t selected = 1;
    MessageLine hint;

  protected:
    enum class Ending { Enter, Esc, F10 };

    // Opens the hint line and the window at interior (x, y), writes the title, reads the
    // directory and clears the interior with the first entry chosen.
    void Open(int x, int y, std::string_view hintText, std::string_view fullPath,
              std::string_view mask, std::string_view path, bool directoriesOnly);
    // The key loop: arrows, Home, End, PgUp, PgDn move the choice; Enter and Esc end it, and F10
    // as well when `f10Ends`.
    Ending RunKeys(bool f10Ends);
    // The chosen entry without the mark of a sub-directory; the empty text when there is none.
    std::string ChosenName();
};

// Shows the files of `path` that match `mask` (without regard to case), the parent entry and the
// sub-directories.
class FilePicker : public Picker {
  public:
    // The chosen entry: a file name, or a directory as its name followed by "/" ("../" for the
    // parent); the empty text on Esc or when the directory shows nothing.
    std::string Init(int x, int y, std::string_view mask, std::string_view path);
};

// Shows the parent entry and the sub-directories of `path`.
class DirectoryPicker : public Picker {
  public:
    // The chosen entry as its name followed by "/" ("../" for the parent). After F10 the name
    // has the character 255 in front, which tells that F10, not Enter, ended the choice; the
    // empty text after Esc, and at once when there is no entry at all.
    std::string Init(int x, int y, std::string_view path);

    // True when F10 ended the choice (the name alone cannot tell it from a directory whose own
    // name starts with character 255).
    bool chosenWithF10 = false;
};

// Walks through directories from `path` (empty: the current directory) with a file picker until
// the user chooses a file or presses Esc. Returns the file name (the empty text after Esc);
// `path` is left as the full directory shown last, without a final "/" (except the root "/").
std::string ChooseFile(std::string_view mask, std::string& path);

// Walks through directories from `path` with a directory picker: Enter on an entry goes into it,
// F10 on an entry chooses it, Esc chooses the directory in the title. Returns the chosen
// directory, full, without a final "/" (except the root "/").
std::string ChooseDirectory(std::string_view path);

}  // namespace tr8::ui
