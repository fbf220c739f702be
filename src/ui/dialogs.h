#pragma once

// Prompts and value-entry dialogs. The editors never read values themselves: they call one of
// these, which opens a one-row framed box near the item being edited (interior on row y + 2,
// light grey with black text), shows a hint line with the allowed range on the bottom row,
// reads the value with ReadLine, refuses a bad value with the alarm and asks again, and closes
// the box and the hint line, leaving the screen as it was. Values come back through
// out-parameters, untouched when the user presses Esc (except EnterTone, which then stores a
// blank).

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/window.h"

namespace tr8::ui {

// A typed number: each decimal digit times its power of ten, added up, as an unsigned 16-bit
// value (the fields hold at most 3 digits). Only digits are ever passed in.
std::uint16_t DecimalValue(std::string_view digits);

// One, two or three different sequence numbers 1, 2, 3 in any order: 1, 2, 3, 12, 13, 21, 23,
// 31, 32, 123, 132, 213, 231, 312, 321.
bool IsCallTrain(std::string_view text);

// The reference position (x, y) is normally that of the menu item being edited; each box's
// interior lies on row y + 2, its columns given with each dialog. The box and its frame must stay
// clear of the bottom row, which the hint line covers.

// Waits for O or N (either case) at the cursor and echoes it: true for O. Esc is ignored and
// Enter beeps: the question cannot be cancelled.
bool AskYesNo();

// Answers of ChooseYesNo.
inline constexpr std::uint8_t kYes = 1;
inline constexpr std::uint8_t kNo = 2;
inline constexpr std::uint8_t kNoAnswer = 3;  // Esc

// The OUI/NON pick list at (x, y) in the yes/no colours: kYes, kNo, or kNoAnswer on Esc.
std::uint8_t ChooseYesNo(std::int16_t x, std::int16_t y);
// flag := true for kYes, false for kNo, unchanged otherwise.
void StoreYesNo(std::uint8_t choice, bool& flag);
// "oui" or "non".
std::string_view YesNoText(bool flag);

// "label : " and a number of at most len(maxText) digits, kept when minText <= it <= maxText
// (both read as numbers); box columns x .. x + len(label) + 8. The number must also fit the
// byte it goes into.
void EnterNumber(std::int16_t x, std::int16_t y, std::string_view label, std::string_view minText,
                 std::string_view maxText, std::uint8_t& value);

// "Nouvelle label: " and a number of at most len(maxText) digits, kept when min <= it <= max;
// the unit ("s" with seconds, "* 10 ms" otherwise) stands five columns right of the field.
// Box columns x .. x + len(label) + 24; the hint shows minText and maxText.
void EnterValue(std::int16_t x, std::int16_t y, std::string_view label, bool seconds,
                std::string_view minText, std::string_view maxText, std::uint8_t min,
                std::uint8_t max, std::uint8_t& value);

// The bounds of a number an entry takes, in stored units (0..255).
struct NumberRange {
    int min = 0;
    int max = 0;
};

// EnterValue with the bounds written as numbers.
void EnterValue(std::int16_t x, std::int16_t y, std::string_view label, bool seconds,
                NumberRange range, std::uint8_t& value);

// "Nouveau ton : " and one of 1..4 (Enter on an empty field gives nothing); tone := that
// character, or a blank when nothing was typed. Box columns x .. x + 19.
void EnterTone(std::int16_t x, std::int16_t y, char& tone);

// "Nouveau ton : " and one tone digit 0..9 or A..E (A..F with allowF), lower case raised; the
// first allowed key ends it, Enter only beeps. tone := the digit, unchanged on Esc. Box columns
// x + 5 .. x + 25.
void EnterToneDigit(std::int16_t x, std::int16_t y, bool allowF, char& tone);

// Durations of a sequence's tones, in units of 10 ms, indices 0..5 for tones 1..6. Every given
// flag is cleared first; then count (at most 2) values are asked in a fresh box each (columns
// x - 3 .. x + 44): the first tone's duration within `first` (Esc goes on to the next), then the
// duration shared by the other tones within `others`, each of at most as many digits as its
// largest value. A value typed sets its given flag and duration.
void EnterDurations(std::int16_t x, std::int16_t y, int count, NumberRange first,
                    NumberRange others, std::array<bool, 6>& given,
                    std::array<std::uint8_t, 6>& durations);

// "Nouvelle séquence : " and up to 6 tones 0..9, A..E (lower case raised); sequence := what
// was typed, the empty text on Esc. Box columns x - 5 .. x + 27.
void EnterSequence(std::int16_t x, std::int16_t y, std::string& sequence);

// "Nouveau train d'appel : " and up to three different sequence numbers 1..3; a train given
// sets given and train, Esc leaves given false and train as it was. Box columns x .. x + 36.
void EnterCallTrain(std::int16_t x, std::int16_t y, bool& given, std::string& train);

// For each of the first count tones in turn, a fresh box (columns x .. x + 24) asking
// "Ton i variable O/N ?" with AskYesNo into variable[i - 1].
void AskVariableTones(std::int16_t x, std::int16_t y, int count, std::span<bool> variable);

// An alert or message box: lines of text in a framed box that sizes itself to them, with a hint
// line on the bottom row. Each box of the program is one such set-up:
//
//     ui::AlertBox box;
//     box.lines = {"fréquence refusée"_cp, "pour le canal n° 12"_cp};
//     box.left = x;  box.top = y + 2;  box.endBlanks = 1;  box.alarm = true;
//     ui::ShowAlertBox(box);
//
// The interior is as wide as the longest line with its blanks (indent + line + endBlanks), at
// least minWidth and at most maxWidth; it has one row for each line, as many as fit above the
// last two rows (the status line and the hint line). A line too long for it is cut so that its
// blanks stay. Lines are put into the box's cells (Window::Put), so a line filling the last
// column of the last row leaves the box as it is.
struct AlertBox {
    std::vector<std::string> lines;     // CP437
    std::string_view title = "erreur";  // in the top border; empty: none
    int left = 0;                       // the interior's first column; 0: centred on the screen
    int top = 12;                       // the interior's first row
    int indent = 0;                     // blanks before each line
    int endBlanks = 0;                  // blank columns kept after the longest line
    int minWidth = 0;
    int maxWidth = 0;  // 0: as wide as the screen leaves room for
    bool doubleLine = true;
    ColourPair colours = AlertColours;
    std::string_view hint = kDriveNotReadyHint;  // "Appuyez sur une touche"; empty: no hint line
    bool alarm = false;  // the alarm sounds once the box is up (ShowAlertBox)
};

// An alert box on the screen until Close (or its destruction), for a box that stays up while
// something else goes on. Close puts back every cell the box and its hint line covered.
class OpenAlertBox {
  public:
    OpenAlertBox() = default;
    explicit OpenAlertBox(const AlertBox& box) { Open(box); }
    OpenAlertBox(const OpenAlertBox&) = delete;
    OpenAlertBox& operator=(const OpenAlertBox&) = delete;
    ~OpenAlertBox() { Close(); }

    void Open(const AlertBox& box);
    void Close();
    bool IsOpen() const { return window_.isOpen; }

  private:
    Window window_;
    MessageLine hint_;
};

// Shows the box until a key is pressed; the key and anything typed after it are discarded.
void ShowAlertBox(const AlertBox& box);

// Cuts a text (CP437) into lines of at most `width` characters at blanks, for a box's lines; a
// word longer than a line is cut. An empty text gives no line.
std::vector<std::string> Wrap(std::string_view text, std::size_t width);

// The alert box "erreur" with the lines and a blank column after the longest, its interior from
// (left, top) (left 0: centred), with the alarm, until a key is pressed.
void ShowAlertAt(int left, int top, std::vector<std::string> lines);

// The alert box "erreur" / "lecteur non pret" until a key is pressed; the key and anything
// typed after it are discarded. A reason, when given, is a second line below the first.
void ShowDriveNotReady(std::string_view reason = {});

}  // namespace tr8::ui
