#include "ui/file_picker.h"

#include "platform/cp437.h"
#include "platform/directory.h"
#include "platform/exit.h"
#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/file_picker_grid.h"
#include "ui/hints.h"
#include "ui/screen.h"

namespace tr8::ui {

using namespace platform::literals;

namespace {

// Where the choosers open their pickers (interior corner).
constexpr int kChooserX = 10;
constexpr int kChooserY = 5;

// Cells for the frame's right corners: a scroll mark when entries lie beyond the page that way,
// else the corner piece that belongs there.
constexpr std::uint8_t kUpMark = 24;
constexpr std::uint8_t kDownMark = 25;
constexpr std::uint8_t kUpperRightCorner = 187;
constexpr std::uint8_t kLowerRightCorner = 188;

// An empty name, as after Esc, is not a directory, which lets ChooseFile's loop end on it.
bool IsDirectoryEntry(std::string_view entry) {
    return !entry.empty() && entry.back() == '/';
}

std::string WithoutFinalSlash(std::string name) {
    if (!name.empty() && name.back() == '/') name.pop_back();
    return name;
}

}  // namespace

Picker::~Picker() {
    if (isOpen) Picker::Done();
}

// The hint line was set up before the window, so it goes last. The entry texts are released here,
// so the chosen name must be copied out beforehand.
void Picker::Done() {
    names.Done();
    Window::Done();
    hint.Done();
}

void Picker::Open(int x1, int y1, std::string_view hintText, std::string_view fullPath,
                  std::string_view mask, std::string_view path, bool directoriesOnly) {
    HideCursor();
    hint.Init(hintText);
    Window::Init(static_cast<std::int16_t>(x1), static_cast<std::int16_t>(y1),
                 static_cast<std::int16_t>(x1 + kPickerInteriorWidth - 1),
                 static_cast<std::int16_t>(y1 + kPickerInteriorHeight - 1),
                 {.frame = Frame::Double, .colours = ListColours.normal});
    // The title is written over the window's background in the colour of the highlight's
    // background.
    terminal::TextColor(ListColours.highlight.background);
    SetTitle(PickerTitle(fullPath));
    terminal::TextColor(ListColours.normal.foreground);

    Put(10, 10, "Veuillez patienter S.V.P."_cp);
    // A slow directory (a network mount, a large stick) shows the request while it is read.
    terminal::Present();
    names.InitDir(mask, path, directoriesOnly);

    Clear();
    selected = 1;
}

// A step that would pass the last entry is dropped whole, not shortened. In an empty list selected
// stays at 1.
void Picker::Forward(std::size_t n) {
    if (selected + n <= names.Count()) selected += n;
}

// The strict test keeps selected at 1 or more and the unsigned subtraction from wrapping.
void Picker::Back(std::size_t n) {
    if (n < selected) selected -= n;
}

void Picker::DrawItems() {
    const std::size_t count = names.Count();
    const PickerPage page = PageOf(selected, count);

    if (count > kPickerPageSize) {
        terminal::Console& console = terminal::TheConsole();
        const int markColumn = LowerRight().x + 1;
        ApplyColours(page.entriesAfter ? ListColours.highlight : ListColours.normal);
        console.PutCell(markColumn, LowerRight().y + 1,
                        page.entriesAfter ? kDownMark : kLowerRightCorner);
        ApplyColours(page.entriesBefore ? ListColours.highlight : ListColours.normal);
        console.PutCell(markColumn, y - 1, page.entriesBefore ? kUpMark : kUpperRightCorner);
    }
    Select();
    ApplyColours(ListColours.normal);

    if (!names.GoTo(page.first - 1)) platform::RunTimeError(210);
    WindowWriter out(*this);
    for (std::size_t i = page.first; i <= page.last; ++i) {
        if (i != page.first && (i - 1) % kPickerColumns == 0) {
            out.ClearToEnd();
            out.NewLine();
        }
        out.Write(PickerCell(names.CurrentText()),
                  i == selected ? ListColours.highlight : ListColours.normal);
        names.Next();
    }
    // The rows below the page's last entry, and the rest of its own row, are emptied.
    out.ClearToEnd();
    for (int row = out.Row() + 1; row <= kPickerInteriorHeight; ++row) PutRow(row, "");
}

Picker::Ending Picker::RunKeys(bool f10Ends) {
    for (;;) {
        DrawItems();
        const std::uint8_t key = terminal::ReadKey();
        if (key == terminal::keys::Enter) return Ending::Enter;
        if (key == terminal::keys::Esc) return Ending::Esc;
        if (key != 0) continue;
        const std::size_t count = names.Count();
        switch (terminal::ReadKey()) {
            case terminal::scan::Down:
                Forward(kPickerColumns);
                break;
            case terminal::scan::Up:
                Back(kPickerColumns);
                break;
            case terminal::scan::Right:
                Forward(1);
                break;
            case terminal::scan::Left:
                Back(1);
                break;
            case terminal::scan::Home:
                selected = 1;
                break;
            case terminal::scan::End:
                if (count > 0) selected = count;
                break;
            case terminal::scan::PgDn:
                if (selected + kPickerPageSize <= count) {
                    Forward(kPickerPageSize);
                } else {
                    while (selected + kPickerColumns <= count) Forward(kPickerColumns);
                }
                break;
            case terminal::scan::PgUp:
                if (selected > kPickerPageSize) {
                    Back(kPickerPageSize);
                } else {
                    while (selected > kPickerColumns) Back(kPickerColumns);
                }
                break;
            case terminal::scan::F10:
                if (f10Ends) return Ending::F10;
                break;
            default:
                break;
        }
    }
}

std::string Picker::ChosenName() {
    if (names.Count() == 0) return {};
    std::string name(names.TextAt(selected));
    // Only sub-directory entries carry the mark; a file whose own name starts with the same
    // byte keeps it.
    if (IsDirectoryEntry(name) && name.front() == kDirectoryMark) name.erase(0, 1);
    return name;
}

std::string FilePicker::Init(int x1, int y1, std::string_view mask, std::string_view path) {
    const std::string fullPath = platform::JoinPath(platform::ExpandPath(path), mask);
    Open(x1, y1, kFilePickerHint, fullPath, mask, path, false);
    std::string name;
    if (RunKeys(false) != Ending::Esc) name = ChosenName();
    Done();
    return name;
}

std::string DirectoryPicker::Init(int x1, int y1, std::string_view path) {
    const std::string fullPath = platform::JoinPath(platform::ExpandPath(path), "");
    chosenWithF10 = false;
    Open(x1, y1, kDirectoryPickerHint, fullPath, "", path, true);
    std::string name;
    // Without entries no key is read and the name stays empty, which ChooseDirectory takes like
    // Esc.
    if (names.Count() > 0) {
        const Ending ending = RunKeys(true);
        if (ending != Ending::Esc) name = ChosenName();
        if (ending == Ending::F10) {
            name.insert(name.begin(), kDirectoryMark);
            chosenWithF10 = true;
        }
    }
    Done();
    return name;
}

// Each step into a directory is expanded at once, so the path stays the full one the title shows
// however far the user walks up and down.
std::string ChooseFile(std::string_view mask, std::string& path) {
    std::string name;
    for (;;) {
        FilePicker picker;
        name = picker.Init(kChooserX, kChooserY, mask, path);
        if (!IsDirectoryEntry(name)) break;
        path = platform::ExpandPath(platform::JoinPath(path, WithoutFinalSlash(name)));
    }
    // Still needed when no directory was entered: path is then as the caller gave it, perhaps
    // empty or relative.
    path = platform::ExpandPath(path);
    return name;
}

std::string ChooseDirectory(std::string_view path) {
    std::string directory(path);
    for (;;) {
        DirectoryPicker picker;
        std::string name = picker.Init(kChooserX, kChooserY, directory);
        if (name.empty()) break;
        if (picker.chosenWithF10) name.erase(0, 1);
        // F10 takes this step too before the loop ends, so the highlighted directory is returned
        // rather than the one in the title.
        if (IsDirectoryEntry(name)) {
            directory =
                platform::ExpandPath(platform::JoinPath(directory, WithoutFinalSlash(name)));
        }
        if (picker.chosenWithF10) break;
    }
    return platform::ExpandPath(directory);
}

}  // namespace tr8::ui
