#include "config/file_menu.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "platform/console.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::config {

using namespace platform::literals;

namespace {

// The load-error box: interior columns on the screen, rows from kErrorTop.
constexpr std::int16_t kErrorLeft = 6;
constexpr std::int16_t kErrorRight = 75;
constexpr std::int16_t kErrorTop = 11;

// The save-name box, interior on one row.
constexpr std::int16_t kNameLeft = 5;
constexpr std::int16_t kNameRight = 30;
constexpr std::int16_t kNameRow = 12;

// A row of the error box: a blank, then the text, short of the last column (a character there
// would move the cursor on and scroll the row away).
std::string ErrorRow(std::string_view text) {
    return " " + FitForDisplay(text, kErrorRight - kErrorLeft - 1);
}

}  // namespace

// Decodes into a copy of the tables, so that a file that cannot be read leaves both `image` and
// `tables` as they were. The two are replaced together, after the decoding, and so keep describing
// the same configuration.
Status<FileError> LoadConfigurationFile(const std::filesystem::path& path, Image& image,
                                        WorkingTables& tables) {
    auto read = ReadImageFile(path);
    if (!read) return Unexpected{read.error()};
    WorkingTables decoded = tables;
    DecodeImage(*read, decoded);
    image = *read;
    tables = std::move(decoded);
    return {};
}

// Keeps the end of the text, where a path or file name tells most. With width 10, "configuration"
// (13 bytes) gives "...uration": three dots and the last 7 bytes. A width of 3 or less has no room
// for text after the dots and gets the bare end; a negative width counts as 0 and gives an empty
// string.
std::string FitForDisplay(std::string_view text, int width) {
    const auto room = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() <= room) return std::string(text);
    if (room <= 3) return std::string(text.substr(text.size() - room));
    return "..." + std::string(text.substr(text.size() - (room - 3)));
}

void ShowLoadError(std::string_view fileName, const FileError& error) {
    std::string where = platform::Utf8ToCp437(fileName);
    if (error.line > 0) where += ", ligne " + std::to_string(error.line);
    where += " :";
    ui::Window box(kErrorLeft, kErrorTop, kErrorRight, kErrorTop + 1, true, true, true, false,
                   ui::AlertColours.background, ui::AlertColours.foreground);
    box.SetTitle("erreur");
    platform::Write(ErrorRow(where));
    platform::GotoXY(1, 2);
    platform::Write(ErrorRow(DescribeFileError(error)));
    ui::MessageLine hint(ui::kDriveNotReadyHint);
    platform::WaitForKey(-1);
    ui::FlushKeyboard();
    hint.Done();
    box.Done();
}

std::string AskSaveName(std::string_view directory) {
    ui::Window box(kNameLeft, kNameRow, kNameRight, kNameRow, true, true, true, false, 15, 0);
    box.SetTitle("sauvegarde dans");
    // The footer's blanks on each side must stay within the frame.
    box.SetFooter(FitForDisplay(platform::Utf8ToCp437(directory), kNameRight - kNameLeft - 1));
    ui::MessageLine hint("Entrez le nom du fichier");
    box.Activate();
    ui::ShowCursor();
    ui::ClearLine();
    ui::CharSet allowed;
    allowed.AddRange('0', '9').AddRange('A', 'Z').AddRange('a', 'z').Add("_");
    std::string name = ui::ReadLine(allowed, 8, false, true);
    ui::HideCursor();
    hint.Done();
    box.Done();
    return name;
}

}  // namespace tr8::config
