/*
 * Runs the interactive screens through which channels are programmed, listed, deleted and given
 * CTCSS tones, directly in the working tables. The outer menu asks for a channel or a band,
 * records it in the shared EditorState and opens the channel menu over the channel window. Each
 * step there asks its question beside the menu item, changes the channels currentChannel to
 * currentChannel + bandExtra, and has the window redrawn. The state must therefore be set before
 * the channel menu starts, with that range ending at 99 or below. Parsing and storing of
 * frequencies is left to the configuration's own functions.
 */
#include "editors/channels/channel_editor.h"

#include <algorithm>
#include <array>
#include <string>

#include "config/report_labels.h"
#include "help/show_help.h"
#include "terminal/console.h"
#include "platform/cp437.h"
#include "terminal/console.h"
#include "terminal/terminal.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/hints.h"
#include "ui/line_editor.h"
#include "ui/menus.h"
#include "ui/screen.h"

namespace tr8::editors::channels {

using namespace platform::literals;

namespace {

// Every editor window: light grey (15 shows as 7) with black text.
constexpr std::uint8_t kBackground = 15;
constexpr std::uint8_t kForeground = 0;

// Where a box asked for by a menu item stands: its interior two rows below the item, shifted
// right so that the item's first letters stay in sight.
constexpr int kBoxShift = 3;
// The pick lists of a channel menu item open right of that menu, whose longest item is
// "Fréquence réception".
constexpr int kBesideChannelMenu = 21;

constexpr std::string_view kRefusedLine = "fréquence refusée"_cp;
constexpr std::string_view kRefusedChannel = "pour le canal n° "_cp;

// Item texts (held as views first: building a string straight from the literal trips up some
// compilers).
constexpr std::string_view kTransmitFrequency = "Fréquence émission"_cp;
constexpr std::string_view kReceiveFrequency = "Fréquence réception"_cp;
constexpr std::string_view kTransmitCtcss = "CTCSS émission"_cp;
constexpr std::string_view kReceiveCtcss = "CTCSS réception"_cp;
constexpr std::string_view kPreferentialItem = "Canal préférentiel"_cp;

// Sums of 16-bit coordinates are int in C++, so positions are narrowed back here explicitly. Meant
// for screen positions only: a value outside the 16-bit range would not survive the cast.
std::int16_t S16(int value) {
    return static_cast<std::int16_t>(value);
}

// Both the comma and the point are let through, as either may be typed for the decimal mark. The
// spacing entry uses the same set, so whether a text makes sense is decided by the parser and not
// here.
const ui::CharSet& FrequencyCharacters() {
    static const ui::CharSet characters = ui::CharSet(",.").AddRange('0', '9');
    return characters;
}

// A one-row framed box for typing, on row y + 2 from column x, `width` columns wide.
void OpenEntryBox(ui::Window& box, int x, int y, int width) {
    // Both corners are inclusive, hence the - 1: x = 10 with width 37 covers columns 10 to 46. The
    // top and bottom rows are the same because the box holds a single line.
    box.Init(S16(x), S16(y + 2), S16(x + width - 1), S16(y + 2),
             {.frame = ui::Frame::Single, .colours = {kBackground, kForeground}});
}

// 7 in width 3 gives two blanks and "7". A number longer than the width is returned whole, never
// cut; the size test also keeps the unsigned subtraction from wrapping.
std::string RightAligned(int value, std::size_t width) {
    std::string text = std::to_string(value);
    if (text.size() < width) text.insert(0, width - text.size(), ' ');
    return text;
}

// Rows 3 to 7 are the five lines that ShowChannel writes, so a further line there needs a taller
// window here.
void OpenChannelWindow(ui::Window& window) {
    window.Init(39, 3, 79, 7, {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
}

// The CTCSS number of the chosen side of every channel of the range.
void StoreCtcss(config::WorkingTables& tables, const EditorState& state, Side side,
                std::uint8_t number) {
    // The upper bound is inclusive: channel 10 with bandExtra 4 covers 10 to 14, and bandExtra 0
    // covers one channel. Nothing is checked here, so the caller must keep the sum within 99, the
    // last index of the array.
    for (int n = state.currentChannel; n <= state.currentChannel + state.bandExtra; ++n) {
        config::ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        (side == Side::Transmit ? channel.txCtcss : channel.rxCtcss) = number;
    }
}

// Asks first whether the side is to have a tone at all. "OUI" leads to the number entry, "NON"
// stores kNoCtcss over the whole range, and leaving the list without an answer changes nothing.
void ChooseCtcss(config::WorkingTables& tables, const EditorState& state, ui::Window& window,
                 Side side, int x, int y) {
    // The answer: 1 "OUI", 2 "NON", 0 none (Esc).
    static const std::array<ui::MenuEntry<int>, 2> kAnswers{{
        {"OUI",
         [](int& answer) {
             answer = 1;
             return true;
         },
         {}},
        {"NON",
         [](int& answer) {
             answer = 2;
             return true;
         },
         {}},
    }};
    // Must start at 0, since neither answer writes that value and both branches below are then
    // skipped.
    int chosen = 0;
    ui::PickList list;
    list.Init(S16(x + kBesideChannelMenu), S16(y), ui::MenuEntries<int>(kAnswers), chosen,
              &ui::MainMenuColours);
    if (chosen == 1) {
        ShowChannel(window, tables, state);
        std::uint8_t number = config::kNoCtcss;
        ui::EnterNumber(S16(x + kBoxShift), S16(y), "Nouveau numéro"_cp, "0",
                        std::to_string(config::kMaxCtcssNumber), number);
        // Tone 0 is a valid number, so it cannot stand for "nothing entered". 255 can, because it
        // lies outside the accepted 0 to 37; finding it unchanged means the tones already stored
        // are kept.
        if (number != config::kNoCtcss) StoreCtcss(tables, state, side, number);
    } else if (chosen == 2) {
        StoreCtcss(tables, state, side, config::kNoCtcss);
    }
}

// A channel counts as deleted once both of its frequencies hold kNoFrequency. The parts below 100
// kHz and the CTCSS numbers stay in the record, so code reading them must test the frequencies
// first.
void DeleteChannels(config::WorkingTables& tables, const EditorState& state, int x, int y) {
    if (ui::ChooseYesNo(S16(x + kBesideChannelMenu), S16(y)) != ui::kYes) return;
    for (int n = state.currentChannel; n <= state.currentChannel + state.bandExtra; ++n) {
        config::ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        channel.txFreq = config::kNoFrequency;
        channel.rxFreq = config::kNoFrequency;
        channel.present = false;
    }
}

// The typed frequency belongs to the first channel of the range; StoreFrequency works out the
// others of a band from bandStep. If one of them cannot take its frequency, its number comes back
// and is shown to the user.
void EnterChannelFrequency(config::WorkingTables& tables, const EditorState& state, Side side,
                           int x, int y) {
    const std::optional<Frequency> frequency = EnterFrequency(x + kBoxShift, y, tables.freqLimits);
    if (!frequency) return;
    const std::optional<int> refused = StoreFrequency(tables, side, state.currentChannel,
                                                      state.bandExtra, state.bandStep, *frequency);
    if (refused) ShowRefusedChannel(x + kBoxShift, y, *refused);
}

// What the channel menu's entries work on. Each entry opens what it asks for at the entry and
// shows the channel again.
struct ChannelMenu {
    // These refer to the arguments and locals of RunChannelMenu, so the object must not outlive
    // that call. The menu is included because a step needs the position of the item that started
    // it.
    config::WorkingTables& tables;
    EditorState& state;
    ui::Window& window;
    ui::PullDownMenu& menu;

    using Step = void (*)(ChannelMenu& channel, int itemX, int itemY);

    // Turns a step into a menu entry function. The step is a template argument, so each entry is a
    // plain function with nothing to capture. The item position is read before the step runs, and
    // the window is redrawn afterwards even if the step was cancelled.
    template <Step Do>
    static bool Entry(ChannelMenu& channel) {
        std::int16_t itemX = 0;
        std::int16_t itemY = 0;
        channel.menu.ItemPosition(itemX, itemY);
        Do(channel, itemX, itemY);
        ShowChannel(channel.window, channel.tables, channel.state);
        return false;
    }
};

// The side is fixed at compile time, so that both sides share one body and still match the Step
// signature, which has no room for a side.
template <Side Of>
void FrequencyStep(ChannelMenu& c, int x, int y) {
    EnterChannelFrequency(c.tables, c.state, Of, x, y);
}

template <Side Of>
void CtcssStep(ChannelMenu& c, int x, int y) {
    ChooseCtcss(c.tables, c.state, c.window, Of, x, y);
}

void DeleteStep(ChannelMenu& c, int x, int y) {
    DeleteChannels(c.tables, c.state, x, y);
}

void NextStep(ChannelMenu& c, int, int) {
    // The remainder is taken before adding 1, which keeps the result in 1 to 99: 98 gives 99, and
    // 99 gives 0 + 1 = 1. Index 0, unused in the tables, is never reached.
    c.state.currentChannel =
        static_cast<std::uint8_t>(c.state.currentChannel % config::kChannelTotal + 1);
}

// The order matters: RunChannelMenu cuts the table after five entries for a band, so "Canal
// suivant" must stay last.
const std::array<ui::MenuEntry<ChannelMenu>, 6>& ChannelEntries() {
    static const std::array<ui::MenuEntry<ChannelMenu>, 6> entries{{
        {std::string(kTransmitFrequency), &ChannelMenu::Entry<FrequencyStep<Side::Transmit>>,
         "*FREQUENCE"},
        {std::string(kReceiveFrequency), &ChannelMenu::Entry<FrequencyStep<Side::Receive>>,
         "*FREQUENCE"},
        {std::string(kTransmitCtcss), &ChannelMenu::Entry<CtcssStep<Side::Transmit>>, "*CTCSS"},
        {std::string(kReceiveCtcss), &ChannelMenu::Entry<CtcssStep<Side::Receive>>, "*CTCSS"},
        {"Suppression canal", &ChannelMenu::Entry<DeleteStep>, "*SUPPRESSION"},
        {"Canal suivant", &ChannelMenu::Entry<NextStep>, {}},
    }};
    return entries;
}

// The channel window over the channel menu of one channel (six entries) or of a band (the first
// five), with its item area at (x, y).
void RunChannelMenu(config::WorkingTables& tables, EditorState& state, bool band, int x, int y) {
    ui::Window window;
    OpenChannelWindow(window);
    ShowChannel(window, tables, state);
    ui::PullDownMenu menu;
    ChannelMenu channel{tables, state, window, menu};
    const ui::MenuEntries<ChannelMenu> all(ChannelEntries());
    // A band gets no "Canal suivant", because moving the start would move the end too: a band 90
    // to 99 has bandExtra 9, and starting it at 91 would reach index 100, past the array. Init
    // returns when the menu closes, so the window stays open until then.
    menu.Init(S16(x), S16(y), band ? all.first(5) : all, channel, help::ShowHelp,
              &ui::MainMenuColours);
    window.Done();
}

void ProgramOneChannel(config::WorkingTables& tables, EditorState& state, int x, int y) {
    // 0 is outside the accepted 1 to 99 and so marks an entry that was given up. Clearing
    // bandExtra matters as well, or the steps would still cover the range of an earlier band.
    state.currentChannel = 0;
    state.bandExtra = 0;
    ui::EnterNumber(S16(x + kBoxShift), S16(y), "Numéro de canal"_cp, "1", "99",
                    state.currentChannel);
    if (state.currentChannel == 0) return;
    RunChannelMenu(tables, state, false, x + kBoxShift, y + 2);
}

// Asks for the first channel, the number of channels and the spacing, in that order. Giving up
// either of the first two ends the entry; giving up the spacing leaves it 0 and the channel menu
// still opens.
void ProgramBand(config::WorkingTables& tables, EditorState& state, int x, int y) {
    constexpr std::uint8_t kNotGiven = 255;
    state.currentChannel = kNotGiven;
    state.bandExtra = 0;
    state.bandStep = 0;
    ui::EnterNumber(S16(x + kBoxShift), S16(y), "Canal de départ"_cp, "1", "98",
                    state.currentChannel);
    if (state.currentChannel == kNotGiven) return;
    std::uint8_t size = 0;
    ui::EnterNumber(S16(x + kBoxShift), S16(y), config::labels::kChannelCount, "2", "99", size);
    if (size == 0) return;
    // The size counts the first channel, bandExtra does not: 5 channels give 4.
    state.bandExtra = static_cast<std::uint8_t>(size - 1);
    // Keeps the loops over the range inside the table. From channel 95, 5 channels end at 99 and
    // pass; 6 would end at 100 and the entry stops here.
    if (state.currentChannel + state.bandExtra > config::kChannelTotal) return;
    EnterBandStep(x + kBoxShift, y, state);
    RunChannelMenu(tables, state, true, x + kBoxShift, y + 2);
}

}  // namespace

std::optional<Frequency> EnterFrequency(int x, int y, const config::FrequencyLimits& limits) {
    ui::Window box;
    // The prompt takes 28 of the 37 columns, leaving 9 for the typed text; a longer prompt needs a
    // wider box.
    OpenEntryBox(box, x, y, 37);
    ui::ShowCursor();
    ui::MessageLine hint;
    hint.Init(ui::EnterNumberHint(limits.freqMinText, limits.freqMaxText));
    box.Activate();
    std::optional<Frequency> frequency;
    std::string text;
    do {
        // The text is empty on the first pass, so no alarm sounds then. On a later pass it is the
        // refused entry, since an accepted or empty one would have ended the loop.
        if (!text.empty()) ui::AlarmBeep();
        box.Prompt("Nouvelle fréquence en Mhz : "_cp);
        text = ui::ReadLine(FrequencyCharacters(), 8, false, false);
        if (!text.empty()) frequency = ParseFrequency(text, limits);
    } while (!text.empty() && !frequency);
    ui::HideCursor();
    hint.Done();
    box.Done();
    return frequency;
}

void EnterBandStep(int x, int y, EditorState& state) {
    // Cleared before asking, so that giving up cannot leave the spacing of an earlier band in
    // force.
    state.bandStep = 0;
    ui::Window box;
    OpenEntryBox(box, x, y, 31);
    ui::ShowCursor();
    ui::MessageLine hint;
    hint.Init("Espacement canaux en Hz");
    box.Activate();
    std::optional<std::uint16_t> step;
    std::string text;
    do {
        if (!text.empty()) ui::AlarmBeep();
        box.Prompt("Espacement canaux en Hz :");
        text = ui::ReadLine(FrequencyCharacters(), 5, false, false);
        // The result is in units of 100 Hz: 12500 becomes 125, while 12550 is refused and asked
        // again.
        if (!text.empty()) step = ParseBandStep(text);
    } while (!text.empty() && !step);
    if (step) state.bandStep = *step;
    ui::HideCursor();
    hint.Done();
    box.Done();
}

void ShowChannel(ui::Window& window, config::WorkingTables& tables, const EditorState& state) {
    config::ChannelRecord& channel = tables.channels[state.currentChannel];
    // This is why the tables are not const here. The menu entries redraw after each step, so the
    // flag of the displayed channel follows its frequencies.
    channel.present = ChannelPresent(channel);
    window.Clear();
    window.Put(1, 1,
               std::string("               canal n°"_cp) + std::to_string(state.currentChannel));
    // Only the frequency word decides. A deleted channel may still hold a part below 100 kHz, and
    // its row must show the label alone.
    const auto frequency = [](std::uint16_t freq, std::uint16_t fine) {
        return freq != config::kNoFrequency ? WindowFrequencyText({freq, fine}) : std::string();
    };
    window.Put(1, 2,
               std::string("Fréquence d'émission en Mhz   : "_cp) +
                   frequency(channel.txFreq, channel.txFine));
    window.Put(1, 3,
               std::string("Fréquence de réception en Mhz : "_cp) +
                   frequency(channel.rxFreq, channel.rxFine));
    window.Put(
        1, 4,
        channel.txCtcss == config::kNoCtcss
            ? std::string("Absence du CTCSS en émission.   "_cp)
            : std::string("CTCSS en émission             : "_cp) + std::to_string(channel.txCtcss));
    window.Put(
        1, 5,
        channel.rxCtcss == config::kNoCtcss
            ? std::string("Absence du CTCSS en réception."_cp)
            : std::string("CTCSS en réception            : "_cp) + std::to_string(channel.rxCtcss));
}

void ShowChannelList(ui::Window& window, const config::WorkingTables& tables,
                     const EditorState& state) {
    window.Activate();
    for (int row = 1; row <= kListRows; ++row) {
        // With listTop at its highest, 80, row 20 shows channel 99. The test below keeps a larger
        // listTop from reading past the table.
        const int n = state.listTop + row - 1;
        // One-digit numbers get a second blank so that the colons line up with those of 10 and
        // above.
        std::string text =
            std::string(n <= 9 ? "n°  "_cp : "n° "_cp) + std::to_string(n) + std::string(":");
        if (n <= config::kChannelTotal) {
            const config::ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
            // Computed from the frequencies and not read from `present`, as the tables are const
            // here and the stored flag is refreshed elsewhere.
            if (ChannelPresent(channel)) {
                // The gap is three blanks wider when the transmit frequency has no part below 100
                // kHz, to make up for its shorter text and keep the Rx column in place.
                text += "Tx " + ListFrequencyText({channel.txFreq, channel.txFine}) +
                        ui::Spaces(channel.txFine != 0 ? 5 : 8) + "Rx " +
                        ListFrequencyText({channel.rxFreq, channel.rxFine});
            }
        }
        window.PutRow(row, text);
    }
}

void ShowPreferential(ui::Window& window, const config::WorkingTables& tables) {
    window.Activate();
    window.PutRow(1, std::string(config::labels::kPreferredChannel) + " : " +
                         RightAligned(tables.preferredChannel, 3));
}

void RunChannelList(const config::WorkingTables& tables, EditorState& state) {
    ui::Window window;
    window.Init(42, 3, 41 + kListColumns, 22,
                {.frame = ui::Frame::Double, .colours = {kBackground, kForeground}});
    state.listTop = 1;
    ShowChannelList(window, tables, state);
    for (;;) {
        // An extended key comes as 0 and then its scan code: the 0 is passed over and the scan
        // codes of Up, PgUp, Down and PgDn are the letters H, I, P and Q.
        int move = 0;
        const std::uint8_t key = terminal::ReadKey();
        switch (key) {
            case 'H':
                move = 1;
                break;
            case 'I':
                move = kListRows;
                break;
            case 'P':
                move = -1;
                break;
            case 'Q':
                move = -kListRows;
                break;
            case terminal::keys::Esc:
                break;
            default:
                continue;
        }
        // Reached only for a recognised key. Flushing after the leading 0 of an extended key could
        // throw away the scan code that follows it, which is why other keys go straight back to
        // reading.
        ui::FlushKeyboard();
        if (key == terminal::keys::Esc) break;
        // The sum is an int, so it may go below zero before it is clamped: 5 - 20 = -15 becomes 1,
        // and 75 + 20 = 95 becomes 80.
        state.listTop =
            static_cast<std::uint16_t>(std::clamp(state.listTop + move, 1, kLastListTop));
        ShowChannelList(window, tables, state);
    }
    window.Done();
}

void ShowRefusedChannel(int x, int y, int channel) {
    ui::ShowAlertAt(
        x, y + 2,
        {std::string(kRefusedLine), std::string(kRefusedChannel) + std::to_string(channel)});
}

namespace {

// What the "Canaux" menu's entries work on.
struct ChannelsMenu {
    // References to what RunChannelsMenu was given, plus its own menu. The preferential window
    // belongs to the caller and is only rewritten here, not opened or closed.
    config::WorkingTables& tables;
    EditorState& state;
    ui::Window& preferential;
    ui::PullDownMenu& menu;
};

// The table is static and outlives any one menu, so its functions capture nothing and reach the
// tables and the state through the ChannelsMenu argument.
const std::array<ui::MenuEntry<ChannelsMenu>, 4>& ChannelsEntries() {
    static const std::array<ui::MenuEntry<ChannelsMenu>, 4> entries{{
        {"Programmation",
         [](ChannelsMenu& c) {
             const auto [x, y] = ui::ItemAt(c.menu);
             ProgramOneChannel(c.tables, c.state, x, y);
             return false;
         },
         "*PROG CANAUX"},
        {"Liste des canaux",
         [](ChannelsMenu& c) {
             RunChannelList(c.tables, c.state);
             return false;
         },
         "*LISTE CANAUX"},
        {"Bande de canaux",
         [](ChannelsMenu& c) {
             const auto [x, y] = ui::ItemAt(c.menu);
             ProgramBand(c.tables, c.state, x, y);
             return false;
         },
         "*BANDE_CANAUX"},
        {std::string(kPreferentialItem),
         [](ChannelsMenu& c) {
             const auto [x, y] = ui::ItemAt(c.menu);
             // Writes straight into the table, with no marker value: an entry given up leaves the
             // previous channel, and the line is simply redrawn with it.
             ui::EnterNumber(S16(x + kBoxShift), y, "Numéro de canal"_cp, "1", "99",
                             c.tables.preferredChannel);
             ShowPreferential(c.preferential, c.tables);
             return false;
         },
         "*CANAL PREFERENTIEL"},
    }};
    return entries;
}

}  // namespace

void RunChannelsMenu(config::WorkingTables& tables, EditorState& state, ui::Window& preferential,
                     int x, int y) {
    ui::PullDownMenu menu;
    ChannelsMenu channels{tables, state, preferential, menu};
    menu.Init(S16(x), S16(y), ui::MenuEntries<ChannelsMenu>(ChannelsEntries()), channels,
              help::ShowHelp, &ui::MainMenuColours);
}

// Reads the same tables that the menus are built from, so a new entry's topic is included without
// a change here. Both tables are function statics, so views of their texts remain valid after the
// return.
std::vector<std::string_view> ChannelMenuTopics() {
    std::vector<std::string_view> topics;
    ui::AddTopics(topics, ui::MenuEntries<ChannelsMenu>(ChannelsEntries()));
    ui::AddTopics(topics, ui::MenuEntries<ChannelMenu>(ChannelEntries()));
    return topics;
}

}  // namespace tr8::editors::channels
