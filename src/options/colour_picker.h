#pragma once

// The colour picker: a grid of every text colour 0..15 on every background 0..7 with a cursor
// the arrows move, and next to it a preview of what the candidate colours would look like. Enter
// takes the colours under the cursor, Esc leaves them.

#include <cstdint>
#include <functional>
#include <string_view>

#include "options/colour_choice.h"
#include "platform/cp437.h"
#include "ui/window.h"

namespace tr8::options {

using namespace platform::literals;

// "Esc: sortie sans modification   ↑ ↓ ← →: déplacements   <─┘: validation"
inline constexpr std::string_view kColourPickerHint =
    "\x00"
    "Esc\x01: sortie sans modification   \x00\x18\x01 \x00\x19\x01 \x00\x1b\x01 \x00\x1a\x01"
    ": déplacements   \x00<─┘\x01: validation"_cp;
inline constexpr std::string_view kColourPickerTitle = "Couleurs disponibles"_cp;

// Draws the preview for one candidate attribute (background x 16 + text colour) into `window`:
// opens it when `first` is set, and then clears `first`; later calls only redraw it.
using PreviewProcedure =
    std::function<void(ui::Window& window, std::uint8_t attribute, bool& first)>;

class ColourPicker : public ui::Window {
  public:
    ColourPicker() = default;
    ~ColourPicker() override;

    // Runs the picker on the candidate `attribute` and closes it before returning. On Enter
    // `attribute` becomes the cell chosen; on Esc it is left as it was. The grid shows only
    // backgrounds 0..7: a light background starts on its dark one. `footer` is at most 33
    // characters. True when the user chose with Enter.
    bool Init(const PreviewProcedure& preview, std::uint8_t& attribute, std::string_view footer);
    // Closes the hint line, then the picker's window.
    void Done() override;

    ui::Window previewWindow;
    ui::Window cursorWindow;
    ui::MessageLine hint;

  private:
    void DrawGrid();
    void OpenCursor(PickerCell cell);
};

// The previews of the four colour entries. The three menu previews show four sample menu lines
// "Choix  1" .. "Choix  4" in a window right of the picker; the alert preview shows a small
// alert box.
void PreviewInactiveItem(ui::Window& window, std::uint8_t attribute, bool& first);
void PreviewActiveItem(ui::Window& window, std::uint8_t attribute, bool& first);
void PreviewFirstLetter(ui::Window& window, std::uint8_t attribute, bool& first);
void PreviewAlertWindow(ui::Window& window, std::uint8_t attribute, bool& first);
PreviewProcedure PreviewOf(ColourEntry entry);

// Runs the picker for a colour entry, from the pair it starts on, with its footer and preview;
// on Enter puts the pair chosen into every setting of the entry. True when a pair was chosen.
bool ChooseColours(ColourEntry entry);

}  // namespace tr8::options
