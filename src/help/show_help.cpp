/*
 * Shows a help topic in a framed window and holds it until a key is pressed. ShowHelp and the
 * start-up check take the directories from one shared location, which SetHelpLocation replaces and
 * CurrentHelpLocation fills with the default on first need.
 */
#include "help/show_help.h"

#include <optional>
#include <utility>
#include <vector>

#include "help/topics.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "terminal/terminal.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::help {
namespace {

using namespace platform::literals;

constexpr std::int16_t kLeft = 20;
// The right column is inclusive: 20 + 45 - 1 = 64 gives exactly 45 columns.
constexpr std::int16_t kRight = kLeft + static_cast<std::int16_t>(HelpLineWidth) - 1;
constexpr std::int16_t kTop = 8;
constexpr std::uint8_t kBackground = 15;
constexpr std::uint8_t kForeground = 0;

// An empty value means that no location has been set or worked out yet.
std::optional<HelpLocation>& Location() {
    static std::optional<HelpLocation> location;
    return location;
}

}  // namespace

void SetHelpLocation(HelpLocation location) {
    Location() = std::move(location);
}

const HelpLocation& CurrentHelpLocation() {
    // The default is computed once, and not at all if a location was set before the first look-up.
    if (!Location()) Location() = DefaultHelpLocation();
    return *Location();
}

void ShowHelp(std::string_view topic) {
    ui::MessageLine loading("Chargement de l'aide"_cp);
    const std::optional<HelpText> text = LoadTopic(CurrentHelpLocation(), topic);
    loading.Done();
    // The loading message is already gone here, so a file that cannot be opened shows nothing and
    // waits for no key.
    if (!text) return;

    ui::MessageLine hint("Appuyez sur une touche"_cp);
    const auto rows = static_cast<std::int16_t>(text->lines.size());
    // The window is as tall as the text: 3 lines take rows 8 to 10, the maximum of 15 ends at row
    // 22. ReadTopic returns at least one line, so the bottom never lies above the top.
    ui::Window window(kLeft, kTop, kRight, static_cast<std::int16_t>(kTop + rows - 1),
                      {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    window.SetTitle("AIDE");
    // Control bytes in the file show as characters instead of moving the cursor.
    for (int row = 1; row <= rows; ++row)
        window.Put(1, row, text->lines[static_cast<std::size_t>(row - 1)]);
    terminal::WaitForKey(-1);
    // Keys still waiting are dropped so that they do not act on whatever runs after the help.
    ui::FlushKeyboard();
    window.Done();
    hint.Done();
}

bool CheckHelpAtStartup() {
    if (!HelpFileAvailable(CurrentHelpLocation())) return false;
    ShowHelp(PreliminaryTopic);
    return true;
}

std::string MissingHelpFileMessage(const HelpLocation& location) {
    std::vector<std::filesystem::path> searched{location.startDirectory};
    searched.insert(searched.end(), location.dataDirectories.begin(),
                    location.dataDirectories.end());
    return platform::MissingFileMessage("fichier d'aide " + std::string(HelpFileName), searched);
}

}  // namespace tr8::help
