#pragma once

// The file menu: loading and saving configuration files, and printing the report. A load reads
// and decodes the whole file before anything changes, so a damaged file leaves the image, the
// working tables and the file name as they were; a save encodes the working tables into the
// image and writes the file atomically, so a failed save keeps the old file.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_file.h"
#include "config/drives.h"
#include "config/expected.h"
#include "config/image.h"
#include "config/working_tables.h"
#include "ui/menus.h"

namespace tr8::screens {

inline constexpr std::string_view kConfigurationMask = "*.TR8";
inline constexpr std::string_view kConfigurationExtension = ".TR8";

// What the file menu works on. The image, the working tables and the current file name (CP437,
// as the status line and the report show it) are the program's; `printReport` prints the report
// of the working tables, `showStatus` shows the model and the file name on the status line,
// `showHelp` the help topic of an entry ("*CHARGEMENT", ...). Any of them may be left empty.
// `writeImage` writes a saved file; empty: WriteImageFile (a stand-in can be as slow as a USB
// stick or a network folder).
struct FileMenuContext {
    config::Image& image;
    config::WorkingTables& tables;
    std::string& currentFileName;
    config::Drives drives;
    std::function<void()> printReport;
    std::function<void()> showStatus;
    std::function<void(std::string_view topic)> showHelp;
    std::function<config::Status<config::FileError>(const std::filesystem::path&,
                                                    const config::Image&)>
        writeImage;
};

// The file menu. Every entry keeps the menu open; Esc closes it. The drive, the directory and
// the name are asked anew for every load and every save.
class FileMenu {
  public:
    explicit FileMenu(FileMenuContext& context) : context_(context) {}

    // Opens the menu "Chargement", "Sauvegarde", "Impression" with its items from (x, y) and
    // runs it until Esc.
    void Run(std::int16_t x, std::int16_t y);
    // The help topics of the menu's entries and of the drive question.
    static std::vector<std::string_view> Topics();

    // The drive question, next to the current entry of the menu: sets selectedDrive to "A:",
    // "B:" or "C:", or leaves it "0" on Esc. With a single possible drive nothing is asked.
    void ChooseDrive();
    // Tests the drive, lets the user pick a file and loads it whole; a bad file is shown and
    // changes nothing.
    void LoadConfiguration();
    // Encodes the tables into the image, lets the user pick a directory and type a name, asks
    // before replacing anything that exists there, and writes the file atomically.
    void SaveConfiguration();

    std::string selectedDrive = "0";
    std::string workDirectory;  // the directory being worked in, without a final "/"
    std::string chosenName;     // the file picked for a load, or the name typed for a save

  private:
    // "Chargement" and "Sauvegarde": the drive question, then the load or the save on the drive
    // chosen, then the status line.
    static ui::MenuEntries<FileMenu> Entries();
    template <void (FileMenu::*Work)()>
    static bool OnChosenDrive(FileMenu& file);
    // The topic of every entry of the drive question, whose entries are the drives there are.
    static constexpr std::string_view kDriveTopic = "*SELECTION";

    FileMenuContext& context_;
    ui::PullDownMenu* menu_ = nullptr;  // while Run shows it
};

// The overwrite question "remplacement du fichier existant : O/N? ", the existing file's name
// (CP437, when given) in the box's top border: true for O.
bool AskReplace(std::string_view existingName = {});

// The box of a file that cannot be loaded: it names the file and, when the fault is on a line,
// the line, says what is wrong and waits for a key.
void ShowLoadError(std::string_view fileName, const config::FileError& error);

// The name question of a save ("sauvegarde dans", the directory as footer): up to 8 letters,
// digits or "_", letters in upper case; the empty text on Esc or when nothing is typed.
std::string AskSaveName(std::string_view directory);

// A text cut for a field of `width` characters: whole when it fits, otherwise "..." and its end.
std::string FitForDisplay(std::string_view text, int width);

}  // namespace tr8::screens
