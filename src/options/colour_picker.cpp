/*
 * Runs the colour picker from a menu entry to the stored choice. The entry's pair becomes an
 * attribute, the picker's `Init` holds control in a key loop until Enter or Esc, and only Enter
 * passes a new attribute back to be stored. On each pass the loop calls a preview procedure chosen
 * by entry, which draws a sample in the candidate colours. The preview window and its `first` flag
 * last for the whole loop, while the cursor window is opened and closed on each pass.
 */
#include "options/colour_picker.h"

#include <string>

#include "terminal/console.h"
#include "terminal/keys.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/screen.h"

namespace tr8::options {

namespace {

// The picker's interior and where the "x" of cell (f, b) stands on the screen.
constexpr std::int16_t kLeft = 10;
constexpr std::int16_t kTop = 5;
constexpr std::int16_t kRight = 44;
constexpr std::int16_t kBottom = 14;
constexpr std::uint8_t kPickerBackground = 0;
constexpr std::uint8_t kPickerForeground = 3;
constexpr std::uint8_t kFooterForeground = 11;

// Must agree with `DrawGrid`, which starts at interior column 2, screen column 11, and writes a
// blank before each "x": the first "x" stands at 12, the last at 42.
constexpr int CellColumn(int foreground) {
    return 12 + 2 * foreground;
}
// Interior row b + 2 of a window whose interior starts at row 5 is screen row 6 + b, so the rows
// run from 6 to 13.
constexpr int CellRow(int background) {
    return 6 + background;
}

ui::ColourPair PairOfAttribute(std::uint8_t attribute) {
    return PairOf(CellOf(attribute));
}

// The four sample lines of a menu preview, one on each row of the preview's interior.
void WriteMenuSample(const ui::Window& preview, ui::ColourPair window, ui::ColourPair letter,
                     ui::ColourPair rest, ui::ColourPair active) {
    for (int line = 1; line <= 4; ++line) {
        const std::string number(1, static_cast<char>('0' + line));
        if (line == 3) {
            preview.Put(1, line, "Choix  " + number, active);
        } else {
            preview.Put(1, line, "C", letter);
            preview.Put(2, line, "hoix  " + number, rest);
        }
    }
    ui::ApplyColours(window);
}

// Opens the preview on the first call and redraws it on later ones, its interior cleared in
// `colours`.
void OpenOrRedraw(ui::Window& window, std::int16_t x1, std::int16_t y1, std::int16_t x2,
                  std::int16_t y2, bool doubleLine, bool shadow, ui::ColourPair colours,
                  bool& first) {
    // The flag belongs to the caller and is cleared here, so the position, frame and shadow count
    // only on the first call; later calls change nothing but the colours.
    if (first) {
        window.Init(x1, y1, x2, y2,
                    {.frame = doubleLine ? ui::Frame::Double : ui::Frame::Single,
                     .shadow = shadow,
                     .colours = colours});
        first = false;
        return;
    }
    window.style.colours = colours;
    ui::ApplyColours(colours);
    window.Draw();
}

}  // namespace

ColourPicker::~ColourPicker() {
    // Left open only when the picker was cut short: close the windows newest first.
    cursorWindow.Done();
    // After a completed `Init` these windows have been closed once already, so `Done` has to bear
    // being repeated.
    previewWindow.Done();
    ColourPicker::Done();
}

bool ColourPicker::Init(const PreviewProcedure& preview, std::uint8_t& attribute,
                        std::string_view footer) {
    hint.Init(kColourPickerHint);
    Window::Init(kLeft, kTop, kRight, kBottom,
                 {.frame = ui::Frame::Double,
                  .shadow = true,
                  .colours = {kPickerBackground, kPickerForeground}});
    SetTitle(kColourPickerTitle);
    terminal::TextColor(kFooterForeground);
    SetFooter(footer);
    DrawGrid();

    // `attribute` itself stays untouched while the user moves about; the cell carries the choice
    // until Enter.
    PickerCell cell = CellOf(attribute);
    bool first = true;
    std::uint8_t key = 0;
    do {
        // The cursor is moved by closing its window and opening it at the new cell, so each pass
        // has to close what it opened, the last one included.
        OpenCursor(cell);
        preview(previewWindow, AttributeOf(cell), first);
        key = terminal::ReadKey();
        // A zero from `ReadKey` announces an extended key, whose scan code the second call
        // fetches. `key` stays 0, so the loop goes on even if that code equals Enter or Esc.
        if (key == 0) cell = MoveCell(cell, terminal::ReadKey());
        cursorWindow.Done();
    } while (key != terminal::keys::Enter && key != terminal::keys::Esc);
    previewWindow.Done();
    const bool chosen = key == terminal::keys::Enter;
    if (chosen) attribute = AttributeOf(cell);
    Done();
    return chosen;
}

// Leaves the cursor and preview windows alone; `Init` and the destructor close those before
// calling it.
void ColourPicker::Done() {
    hint.Done();
    Window::Done();
}

void ColourPicker::DrawGrid() {
    ui::WindowWriter out(*this);
    for (std::uint8_t b = 0; b <= 7; ++b) {
        out.MoveTo(2, b + 2);
        // The pair is written background first, the reverse of `PickerCell`.
        for (std::uint8_t f = 0; f <= 15; ++f) out.Write(" x", {b, f});
        // A closing blank gives the last "x" the same margin on its right as the others have.
        out.Write(" ", {b, 15});
    }
}

void ColourPicker::OpenCursor(PickerCell cell) {
    const auto column = static_cast<std::int16_t>(CellColumn(cell.foreground));
    const auto row = static_cast<std::int16_t>(CellRow(cell.background));
    // The interior is the single screen cell of the "x", with the frame on the cells around it.
    // For the corner cell (15, 7) that is column 42, row 13, and the frame reaches column 43 and
    // row 14, still inside the picker.
    cursorWindow.Init(column, row, column, row, {.frame = ui::Frame::Single, .colours = {0, 15}});
    const ui::ColourPair colours = PairOf(cell);
    ui::ApplyColours(colours);
    // The window covers the grid's own "x", so it is written again in the cell's colours.
    cursorWindow.Put(1, 1, "x", colours);
}

// The candidate fills the window and the plain text; the first letters and the active line keep
// their current pairs, so the user sees how they go together.
void PreviewInactiveItem(ui::Window& window, std::uint8_t attribute, bool& first) {
    const ui::ColourPair candidate = PairOfAttribute(attribute);
    OpenOrRedraw(window, 50, 5, 57, 8, false, true, candidate, first);
    WriteMenuSample(window, candidate, ui::MainMenuColours.firstLetter, candidate,
                    ui::MainMenuColours.active);
}

void PreviewActiveItem(ui::Window& window, std::uint8_t attribute, bool& first) {
    const ui::ColourPair inactive = ui::MainMenuColours.inactive;
    OpenOrRedraw(window, 50, 6, 57, 9, false, true, inactive, first);
    WriteMenuSample(window, inactive, ui::MainMenuColours.firstLetter, inactive,
                    PairOfAttribute(attribute));
}

void PreviewFirstLetter(ui::Window& window, std::uint8_t attribute, bool& first) {
    const ui::ColourPair inactive = ui::MainMenuColours.inactive;
    OpenOrRedraw(window, 50, 7, 57, 10, false, true, inactive, first);
    WriteMenuSample(window, inactive, PairOfAttribute(attribute), inactive,
                    ui::MainMenuColours.active);
}

// A one-row box with a double frame and no shadow, unlike the menu samples.
void PreviewAlertWindow(ui::Window& window, std::uint8_t attribute, bool& first) {
    const ui::ColourPair candidate = PairOfAttribute(attribute);
    OpenOrRedraw(window, 50, 8, 60, 8, true, false, candidate, first);
    window.Put(1, 1, "   erreur");
}

PreviewProcedure PreviewOf(ColourEntry entry) {
    switch (entry) {
        case ColourEntry::InactiveItem:
            return PreviewInactiveItem;
        case ColourEntry::ActiveItem:
            return PreviewActiveItem;
        case ColourEntry::FirstLetter:
            return PreviewFirstLetter;
        case ColourEntry::AlertWindow:
            return PreviewAlertWindow;
    }
    return PreviewAlertWindow;
}

bool ChooseColours(ColourEntry entry) {
    // The attribute holds only dark backgrounds, so a pair with background 12 starts the picker on
    // row 4.
    std::uint8_t attribute = AttributeOf(StartPair(entry));
    ColourPicker picker;
    // Only Enter sets anything: a pair outside the grid (the alert box's light red) stays as it
    // is on Esc instead of falling back to its dark colour.
    if (!picker.Init(PreviewOf(entry), attribute, FooterOf(entry))) return false;
    // `Init` has closed the picker's windows by now, so the new colours are shown only after they
    // are gone.
    SetChosenPair(entry, PairOf(CellOf(attribute)));
    return true;
}

}  // namespace tr8::options
