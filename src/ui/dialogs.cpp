/*
 * Asks for numbers, tones, sequences and yes/no answers in small framed boxes, and shows alert
 * boxes that wait for a key. A value dialog fills in a Field and hands it to AskField, which opens
 * the box, reads, checks and closes; an empty result means that nothing was given, and the dialog
 * decides what that does to the caller's variable. Alerts start from an AlertBox record, which
 * OpenAlertBox measures against the screen and ShowAlertBox keeps up until a key comes. Windows
 * that cover each other must close in the reverse order of their opening.
 */
#include "ui/dialogs.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/menus.h"
#include "ui/screen.h"
#include "ui/window.h"

namespace tr8::ui {

using namespace platform::literals;

namespace {

// The dialog box: light grey (background 15 shows as 7) with black text, single frame.
constexpr std::uint8_t kBoxBackground = 15;
constexpr std::uint8_t kBoxForeground = 0;

// The set is built on first use and lasts for the whole run, so Field::allowed can keep its
// address.
const CharSet& Digits() {
    static const CharSet digits = CharSet().AddRange('0', '9');
    return digits;
}

// What one value dialog asks: its box columns, hint, prompt, optional unit and field.
struct Field {
    int left = 0;
    int right = 0;
    std::string hint;
    std::string prompt;
    std::string_view unit;  // empty: none
    // Must be set before AskField, which dereferences it without a test, and must outlive that
    // call.
    const CharSet* allowed = nullptr;
    std::uint8_t maxLength = 1;
    bool mustFill = false;
    bool upperCase = false;
    // Without a check every input is taken as typed, with no second try.
    std::function<bool(std::string_view)> valid;
};

// Top and bottom are both y + 2, which makes a single interior row; the frame takes rows y + 1 and
// y + 3.
void OpenBox(Window& box, int left, int right, int y) {
    box.Init(static_cast<std::int16_t>(left), static_cast<std::int16_t>(y + 2),
             static_cast<std::int16_t>(right), static_cast<std::int16_t>(y + 2),
             {.frame = Frame::Single, .colours = {kBoxBackground, kBoxForeground}});
}

// Opens the box and its hint line, reads until the input is empty (Esc) or valid, refusing each
// bad input with the alarm and a fresh empty field, then closes both. Returns the input.
std::string AskField(int y, const Field& field) {
    Window box;
    OpenBox(box, field.left, field.right, y);
    ShowCursor();
    MessageLine hint;
    hint.Init(field.hint);
    box.Activate();
    std::string input;
    do {
        // Input is still empty on the first pass, so the alarm sounds only when the loop comes
        // back with a refused value.
        if (!input.empty()) AlarmBeep();
        box.Prompt(field.prompt);
        // Placed before reading, while the cursor still stands at the start of the field, from
        // which the five columns are counted.
        if (!field.unit.empty()) box.Put(terminal::WhereX() + 5, 1, field.unit);
        input = ReadLine(*field.allowed, field.maxLength, field.mustFill, field.upperCase);
    } while (!input.empty() && field.valid && !field.valid(input));
    HideCursor();
    // The hint line was opened over the box: it closes first, so that a box reaching the
    // bottom row is put back whole.
    hint.Done();
    box.Done();
    return input;
}

// Both bounds are inclusive and are copied into the returned check, which therefore stays valid
// after this call ends.
std::function<bool(std::string_view)> Between(int min, int max) {
    return [min, max](std::string_view input) {
        const int value = DecimalValue(input);
        return value >= min && value <= max;
    };
}

// Box texts are CP437, one byte for each character, so the size is also the width in columns. The
// signed result suits the column arithmetic.
int Length(std::string_view text) {
    return static_cast<int>(text.size());
}

}  // namespace

// Each step shifts the value one decimal place and adds the next digit: "412" runs through 4, 41
// and 412. An empty text gives 0.
std::uint16_t DecimalValue(std::string_view digits) {
    std::uint16_t value = 0;
    for (const char c : digits) {
        value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
    }
    return value;
}

bool IsCallTrain(std::string_view text) {
    static constexpr std::array<std::uint16_t, 15> kTrains = {1,  2,   3,   12,  13,  21,  23, 31,
                                                              32, 123, 132, 213, 231, 312, 321};
    // The length and digit tests come before the conversion, because DecimalValue subtracts '0'
    // from whatever character it gets.
    if (text.empty() || text.size() > 3) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return std::find(kTrains.begin(), kTrains.end(), DecimalValue(text)) != kTrains.end();
}

// An empty line, as Esc gives, simply starts the reading again. Input is raised to upper case, so
// comparing with "O" also covers a typed "o".
bool AskYesNo() {
    static const CharSet kAnswers("oOnN");
    std::string answer;
    while (answer.empty()) answer = ReadLine(kAnswers, 1, true, true);
    return answer == "O";
}

std::uint8_t ChooseYesNo(std::int16_t x, std::int16_t y) {
    static const std::array<std::string, 2> kItems{"OUI", "NON"};
    // This value survives when the list closes without calling the function below, as on Esc.
    std::uint8_t answer = kNoAnswer;
    PickList list;
    list.Init(
        x, y, kItems,
        [&answer](int index) {
            // The list's index is stored as the answer itself, so the order of kItems must agree
            // with kYes = 1 and kNo = 2.
            answer = static_cast<std::uint8_t>(index);
            return true;
        },
        &YesNoColours);
    return answer;
}

void StoreYesNo(std::uint8_t choice, bool& flag) {
    if (choice == kYes) flag = true;
    if (choice == kNo) flag = false;
}

std::string_view YesNoText(bool flag) {
    return flag ? "oui" : "non";
}

void EnterNumber(std::int16_t x, std::int16_t y, std::string_view label, std::string_view minText,
                 std::string_view maxText, std::uint8_t& value) {
    Field field;
    field.left = x;
    // A label of 5 characters at x = 10 gives columns 10..23, 14 in all: 8 for the label with " :
    // " and 6 left for the number.
    field.right = x + Length(label) + 8;
    field.hint = EnterNumberHint(minText, maxText);
    field.prompt = std::string(label) + " : ";
    field.allowed = &Digits();
    // The upper bound's text also sets the field's length: "99" allows two digits, "300" three,
    // although the check below then stops at 255.
    field.maxLength = static_cast<std::uint8_t>(maxText.size());
    // A bound above 255 cannot be stored in the byte: such a number is refused too.
    field.valid = Between(DecimalValue(minText), std::min<int>(DecimalValue(maxText), 255));
    const std::string input = AskField(y, field);
    if (!input.empty()) value = static_cast<std::uint8_t>(DecimalValue(input));
}

void EnterValue(std::int16_t x, std::int16_t y, std::string_view label, bool seconds,
                std::string_view minText, std::string_view maxText, std::uint8_t min,
                std::uint8_t max, std::uint8_t& value) {
    Field field;
    field.left = x;
    // The prompt text takes the label's length + 11 of the label's length + 25 columns. Of the 14
    // left, "* 10 ms" covers the 6th to the 12th, so the longer unit still fits.
    field.right = x + Length(label) + 24;
    field.hint = EnterValueHint(minText, maxText);
    field.prompt = "Nouvelle " + std::string(label) + ": ";
    field.unit = seconds ? "s" : "* 10 ms";
    field.allowed = &Digits();
    field.maxLength = static_cast<std::uint8_t>(maxText.size());
    // The check uses min and max, not the texts shown in the hint, so a caller must keep the two
    // in agreement. Both are bytes, so an accepted value fits its target.
    field.valid = Between(min, max);
    const std::string input = AskField(y, field);
    if (!input.empty()) value = static_cast<std::uint8_t>(DecimalValue(input));
}

void EnterValue(std::int16_t x, std::int16_t y, std::string_view label, bool seconds,
                NumberRange range, std::uint8_t& value) {
    // Hint texts and checked bounds come from the same range here; it must lie within 0..255, or
    // the casts would change the bounds.
    EnterValue(x, y, label, seconds, std::to_string(range.min), std::to_string(range.max),
               static_cast<std::uint8_t>(range.min), static_cast<std::uint8_t>(range.max), value);
}

void EnterTone(std::int16_t x, std::int16_t y, char& tone) {
    static const CharSet kTones = CharSet().AddRange('1', '4');
    Field field;
    field.left = x;
    field.right = x + 19;
    field.hint = EnterToneHint();
    field.prompt = "Nouveau ton : ";
    // No check is needed: the set admits only 1 to 4, and the field keeps its default length of
    // one character.
    field.allowed = &kTones;
    const std::string input = AskField(y, field);
    tone = input.empty() ? ' ' : input.front();
}

void EnterToneDigit(std::int16_t x, std::int16_t y, bool allowF, char& tone) {
    // Lower case letters have to be in the sets as well, since they are typed as such and raised
    // afterwards.
    static const CharSet kToE = CharSet().AddRange('0', '9').AddRange('A', 'E').AddRange('a', 'e');
    static const CharSet kToF = CharSet().AddRange('0', '9').AddRange('A', 'F').AddRange('a', 'f');
    Field field;
    field.left = x + 5;
    field.right = x + 25;
    field.hint = EnterToneDigitHint(allowF);
    field.prompt = "Nouveau ton : ";
    field.allowed = allowF ? &kToF : &kToE;
    field.mustFill = true;
    field.upperCase = true;
    const std::string input = AskField(y, field);
    if (!input.empty()) tone = input.front();
}

void EnterDurations(std::int16_t x, std::int16_t y, int count, NumberRange first,
                    NumberRange others, std::array<bool, 6>& given,
                    std::array<std::uint8_t, 6>& durations) {
    given.fill(false);
    // Only the first tone and the shared duration of the others are ever asked.
    count = std::clamp(count, 0, 2);
    for (int i = 0; i < count; ++i) {
        Field field;
        field.left = x - 3;
        field.right = x + 44;
        field.unit = "* 10 ms";
        field.allowed = &Digits();
        const NumberRange range = i == 0 ? first : others;
        const std::string minText = std::to_string(range.min);
        const std::string maxText = std::to_string(range.max);
        if (i == 0) {
            field.hint = EnterFirstDurationHint(minText, maxText);
            field.prompt = "Nouvelle durée du ton 1 : "_cp;
        } else {
            field.hint = EnterOtherDurationsHint(minText, maxText);
            field.prompt = "Nouvelle durée des autres tons : "_cp;
        }
        field.maxLength = static_cast<std::uint8_t>(maxText.size());
        field.valid = Between(range.min, range.max);
        const std::string input = AskField(y, field);
        if (!input.empty()) {
            // Entry 0 is the first tone and entry 1 stands for all the others together. Entries 2
            // to 5 are never given here, and their durations stay as they were.
            const auto index = static_cast<std::size_t>(i);
            given[index] = true;
            durations[index] = static_cast<std::uint8_t>(DecimalValue(input));
        }
    }
}

void EnterSequence(std::int16_t x, std::int16_t y, std::string& sequence) {
    static const CharSet kToE = CharSet().AddRange('0', '9').AddRange('A', 'E').AddRange('a', 'e');
    Field field;
    field.left = x - 5;
    field.right = x + 27;
    field.hint = EnterSequenceHint();
    field.prompt = "Nouvelle séquence : "_cp;
    field.allowed = &kToE;
    field.maxLength = 6;
    field.upperCase = true;
    // Assigned without a test, so Esc replaces the old sequence by an empty one. Any length from
    // one to six tones is taken.
    sequence = AskField(y, field);
}

void EnterCallTrain(std::int16_t x, std::int16_t y, bool& given, std::string& train) {
    // The set keeps out other digits but not repeats: "122" can be typed, and it is IsCallTrain
    // that refuses it.
    static const CharSet kSequences = CharSet().AddRange('1', '3');
    given = false;
    Field field;
    field.left = x;
    field.right = x + 36;
    field.hint = EnterCallTrainHint();
    field.prompt = "Nouveau train d'appel : ";
    field.allowed = &kSequences;
    field.maxLength = 3;
    field.valid = IsCallTrain;
    const std::string input = AskField(y, field);
    if (!input.empty()) {
        given = true;
        train = input;
    }
}

void AskVariableTones(std::int16_t x, std::int16_t y, int count, std::span<bool> variable) {
    // The clamp keeps the index i - 1 inside the caller's span; a count of zero or less asks
    // nothing.
    count = std::clamp(count, 0, static_cast<int>(variable.size()));
    for (int i = 1; i <= count; ++i) {
        MessageLine hint;
        hint.Init(kAskVariableTonesHint);
        Window box;
        OpenBox(box, x, x + 24, y);
        ShowCursor();
        box.Prompt("Ton " + std::to_string(i) + " variable O/N ?");
        variable[static_cast<std::size_t>(i - 1)] = AskYesNo();
        HideCursor();
        // Here the hint line was opened first, so the box closes before it.
        box.Done();
        hint.Done();
    }
}

void OpenAlertBox::Open(const AlertBox& box) {
    Close();
    const auto count = static_cast<int>(box.lines.size());
    // On 25 rows with top 12, at most 25 - 2 - 12 = 11 lines show, in rows 12..22 with the frame
    // on row 23. The inner max keeps the upper limit at 1 or more, as std::clamp needs it no lower
    // than the lower one.
    const int rows = std::clamp(count, 1, std::max(1, ScreenRows() - 2 - box.top));
    int width = box.minWidth;
    for (const std::string& line : box.lines) {
        width = std::max(width, box.indent + Length(line) + box.endBlanks);
    }
    // The frame stands one column left and right of the interior.
    const int room = std::max(1, box.left > 0 ? ScreenColumns() - box.left : ScreenColumns() - 2);
    // The screen's room wins over maxWidth, and both win over minWidth and the longest line.
    width = std::clamp(width, 1, box.maxWidth > 0 ? std::clamp(box.maxWidth, 1, room) : room);
    // Centred example: a width of 20 on 80 columns starts at 60 / 2 + 1 = 31 and ends at 50, with
    // 30 columns free on each side.
    const int left = box.left > 0 ? box.left : (ScreenColumns() - width) / 2 + 1;
    window_.Init(static_cast<std::int16_t>(left), static_cast<std::int16_t>(box.top),
                 static_cast<std::int16_t>(left + width - 1),
                 static_cast<std::int16_t>(box.top + rows - 1),
                 {.frame = box.doubleLine ? Frame::Double : Frame::Single, .colours = box.colours});
    if (!box.title.empty()) window_.SetTitle(box.title);
    // The text's share of the row, without its blanks on either side; it becomes 0 rather than
    // negative when the blanks alone fill the box.
    const auto shown = static_cast<std::size_t>(std::max(0, width - box.indent - box.endBlanks));
    for (int i = 0; i < rows && i < count; ++i) {
        window_.Put(
            1, i + 1,
            Spaces(box.indent) +
                std::string(
                    std::string_view(box.lines[static_cast<std::size_t>(i)]).substr(0, shown)));
    }
    if (!box.hint.empty()) {
        hint_.Init(box.hint);
        // The hint line was opened last, so the box is made the active window again.
        window_.Activate();
    }
}

// Also runs when nothing is open, since Open calls it first and the destructor calls it again;
// both Done calls must accept that.
void OpenAlertBox::Close() {
    // The hint line was opened over the box: it closes first.
    hint_.Done();
    window_.Done();
}

void ShowAlertBox(const AlertBox& box) {
    // The destructor takes the box off the screen on return, after the key has come and the
    // keyboard is flushed.
    OpenAlertBox shown(box);
    if (box.alarm) AlarmBeep();
    terminal::WaitForKey(-1);
    FlushKeyboard();
}

// The width must be at least 1, because each pass has to take something off the text.
std::vector<std::string> Wrap(std::string_view text, std::size_t width) {
    std::vector<std::string> lines;
    while (text.size() > width) {
        // The search includes position width itself, so a word that exactly fills the line stays
        // whole: "abc def" at width 3 gives "abc" and "def".
        std::size_t cut = text.rfind(' ', width);
        // With no blank in reach, or only one at the very start, the cut falls at the full width:
        // "abcdefgh" at width 3 gives "abc", "def" and "gh".
        if (cut == std::string_view::npos || cut == 0) cut = width;
        lines.emplace_back(text.substr(0, cut));
        text.remove_prefix(cut);
        while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    }
    if (!text.empty()) lines.emplace_back(text);
    return lines;
}

void ShowAlertAt(int left, int top, std::vector<std::string> lines) {
    AlertBox box;
    box.lines = std::move(lines);
    box.left = left;
    box.top = top;
    box.endBlanks = 1;
    // Keeps the box at least as wide as its title when the lines are shorter.
    box.minWidth = static_cast<int>(box.title.size());
    box.alarm = true;
    ShowAlertBox(box);
}

void ShowDriveNotReady(std::string_view reason) {
    AlertBox box;
    box.lines = {"lecteur non pret"};
    if (!reason.empty()) box.lines.emplace_back(reason);
    box.left = 6;
    box.top = 12;
    box.indent = 2;
    box.endBlanks = 2;
    // The first line fills this exactly, 2 + 16 + 2 columns; a reason longer than 16 characters
    // widens the box.
    box.minWidth = 20;
    ShowAlertBox(box);
}

}  // namespace tr8::ui
