#include "screens/file_menu.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/system_text.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/file_picker.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::screens {

using namespace tr8::config;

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

// What the entries of the drive question work on: each entry is the drive of its text.
struct DriveChoice {
    std::string& selectedDrive;
    const std::vector<std::string>& drives;
    ui::ShortPullDownMenu& menu;
};

bool ChooseThisDrive(DriveChoice& choice) {
    choice.selectedDrive = choice.drives[static_cast<std::size_t>(choice.menu.Current() - 1)];
    return true;
}

// A directory as the pickers take it: generic form, no final "/" except for the root.
std::string DirectoryText(const std::filesystem::path& directory) {
    std::string text = directory.generic_string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

}  // namespace

std::string FitForDisplay(std::string_view text, int width) {
    const auto room = static_cast<std::size_t>(std::max(width, 0));
    if (text.size() <= room) return std::string(text);
    if (room <= 3) return std::string(text.substr(text.size() - room));
    return "..." + std::string(text.substr(text.size() - (room - 3)));
}

void ShowLoadError(std::string_view fileName, const FileError& error) {
    std::string where = platform::ShownName(fileName);
    if (error.line > 0) where += ", ligne " + std::to_string(error.line);
    where += " :";
    // Each text after a blank, its end kept when it is too long for the box.
    const int room = kErrorRight - kErrorLeft;
    ui::AlertBox box;
    box.lines = {FitForDisplay(where, room), FitForDisplay(DescribeFileError(error), room)};
    box.left = kErrorLeft;
    box.top = kErrorTop;
    box.indent = 1;
    box.minWidth = room + 1;
    ui::ShowAlertBox(box);
}

std::string AskSaveName(std::string_view directory) {
    ui::Window box(kNameLeft, kNameRow, kNameRight, kNameRow,
                   {.frame = ui::Frame::Double, .colours = {15, 0}});
    box.SetTitle("sauvegarde dans");
    // The footer's blanks on each side must stay within the frame.
    box.SetFooter(FitForDisplay(platform::ShownName(directory), kNameRight - kNameLeft - 1));
    ui::MessageLine hint("Entrez le nom du fichier");
    ui::ShowCursor();
    box.Prompt("");
    ui::CharSet allowed;
    allowed.AddRange('0', '9').AddRange('A', 'Z').AddRange('a', 'z').Add("_");
    std::string name = ui::ReadLine(allowed, 8, false, true);
    ui::HideCursor();
    hint.Done();
    box.Done();
    return name;
}

template <void (FileMenu::*Work)()>
bool FileMenu::OnChosenDrive(FileMenu& file) {
    file.ChooseDrive();
    if (file.selectedDrive != "0") (file.*Work)();
    if (file.context_.showStatus) file.context_.showStatus();
    return false;
}

ui::MenuEntries<FileMenu> FileMenu::Entries() {
    static const std::array<ui::MenuEntry<FileMenu>, 3> entries{{
        {"Chargement", &OnChosenDrive<&FileMenu::LoadConfiguration>, "*CHARGEMENT"},
        {"Sauvegarde", &OnChosenDrive<&FileMenu::SaveConfiguration>, "*SAUVEGARDE"},
        {"Impression",
         [](FileMenu& file) {
             ui::MessageLine printing("impression en cours");
             if (file.context_.printReport) file.context_.printReport();
             printing.Done();
             return false;
         },
         "*IMPRESSION"},
    }};
    return entries;
}

std::vector<std::string_view> FileMenu::Topics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, Entries());
    topics.push_back(kDriveTopic);
    return topics;
}

void FileMenu::Run(std::int16_t x, std::int16_t y) {
    ui::PullDownMenu menu;
    ui::PullDownMenu* const outer = std::exchange(menu_, &menu);
    menu.Init(x, y, Entries(), *this, context_.showHelp, &ui::MainMenuColours);
    menu_ = outer;
}

void FileMenu::ChooseDrive() {
    selectedDrive = "0";
    const std::vector<std::string> drives = DriveMenuEntries(context_.drives);
    std::vector<ui::MenuEntry<DriveChoice>> entries;
    for (const std::string& drive : drives)
        entries.push_back({drive, &ChooseThisDrive, kDriveTopic});
    if (drives.size() == 1) {
        selectedDrive = drives.front();
        return;
    }
    std::int16_t x = 1;
    std::int16_t y = 1;
    if (menu_ != nullptr) menu_->ItemPosition(x, y);
    ui::ShortPullDownMenu driveMenu;
    DriveChoice choice{selectedDrive, drives, driveMenu};
    driveMenu.Init(static_cast<std::int16_t>(x + 2), static_cast<std::int16_t>(y + 2),
                   ui::MenuEntries<DriveChoice>(entries), choice, context_.showHelp,
                   &ui::MainMenuColours);
}

void FileMenu::LoadConfiguration() {
    const auto directory = DriveDirectory(context_.drives, selectedDrive);
    if (!directory || !ui::WhileBusy([&] { return DriveReadable(*directory); })) {
        ui::ShowDriveNotReady();
        return;
    }
    workDirectory = DirectoryText(*directory);
    chosenName = ui::ChooseFile(kConfigurationMask, workDirectory);
    if (chosenName.empty()) return;
    const auto loaded = LoadConfigurationFile(std::filesystem::path(workDirectory) / chosenName,
                                              context_.image, context_.tables);
    if (!loaded) {
        ShowLoadError(chosenName, loaded.error());
        return;
    }
    context_.currentFileName = platform::ShownName(chosenName);
}

void FileMenu::SaveConfiguration() {
    EncodeImage(context_.tables, context_.image);
    const auto directory = DriveDirectory(context_.drives, selectedDrive);
    // A drive whose directory is gone (a stick pulled out) has nothing to pick from.
    std::error_code error;
    if (!directory || !std::filesystem::is_directory(*directory, error)) {
        ui::ShowDriveNotReady();
        return;
    }
    workDirectory = ui::ChooseDirectory(DirectoryText(*directory));
    chosenName = AskSaveName(workDirectory);
    if (chosenName.empty()) return;
    std::string fileName = chosenName + std::string(kConfigurationExtension);
    std::filesystem::path path = std::filesystem::path(workDirectory) / fileName;
    // Anything of that name in any case counts, even a file that cannot be read; a replace
    // writes over that one, so that no second file differing only in case is left beside it.
    if (const auto existing = platform::FindNameIn(workDirectory, fileName)) {
        if (!AskReplace(platform::ShownName(existing->filename().string()))) return;
        path = *existing;
        fileName = platform::ShownName(existing->filename().string());
    }
    ui::MessageLine saving("Sauvegarde en cours");
    const auto written = ui::WhileBusy([&] {
        return context_.writeImage ? context_.writeImage(path, context_.image)
                                   : WriteImageFile(path, context_.image);
    });
    saving.Done();
    if (!written) {
        ui::ShowDriveNotReady(FileErrorReason(written.error()));
        return;
    }
    context_.currentFileName = fileName;
}

bool AskReplace(std::string_view existingName) {
    ui::MessageLine hint("Tapez O ou N");
    ui::Window box(6, 12, 50, 12, {.frame = ui::Frame::Single, .colours = {15, 0}});
    // The title's blanks on each side must stay within the frame.
    if (!existingName.empty()) box.SetTitle(FitForDisplay(existingName, 50 - 6 - 1));
    ui::ShowCursor();
    box.Prompt("remplacement du fichier existant : O/N? ");
    const bool replace = ui::AskYesNo();
    ui::HideCursor();
    box.Done();
    hint.Done();
    return replace;
}

}  // namespace tr8::screens
