#pragma once

// The screens of the channel editor: the frequency and spacing entries, the channel window, the
// channel list and the preferential line. Each entry box opens near the menu item at (x, y) that
// asked for it and puts the screen back when it closes.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "config/frequency.h"
#include "config/working_tables.h"
#include "ui/window.h"

namespace tr8::editors::channels {

// The frequency rules are the configuration's, shared with the channel plan import.
using config::ChannelPresent;
using config::Frequency;
using config::ListFrequencyText;
using config::ParseBandStep;
using config::ParseFrequency;
using config::RecountChannels;
using config::Side;
using config::StoreFrequency;
using config::WindowFrequencyText;

// What the channel menu acts on, set by each item of the "Canaux" menu before use.
struct EditorState {
    std::uint8_t currentChannel = 0;  // the channel, or the first channel of a band
    std::uint8_t bandExtra = 0;       // further channels after currentChannel
    std::uint16_t bandStep = 0;       // band spacing, units of 100 Hz
    std::uint16_t listTop = 1;        // first channel the list shows, 1..80
};

// The last channel the list can start at, so that channel 99 is its last row.
inline constexpr int kLastListTop = 80;
inline constexpr int kListRows = 20;
inline constexpr int kListColumns = 38;

// "Nouvelle fréquence en Mhz : " in a one-row box below the item, asked again (with the alarm)
// until the text is a valid frequency; nothing on Esc or an empty text.
std::optional<Frequency> EnterFrequency(int x, int y, const config::FrequencyLimits& limits);

// "Espacement canaux en Hz :" in a one-row box below the item; a spacing that is not whole
// hundreds of hertz gives the alarm and is asked again. state.bandStep := the spacing in units of
// 100 Hz, or 0 on Esc or an empty text.
void EnterBandStep(int x, int y, EditorState& state);

// The channel window's five rows for state.currentChannel (its `present` recomputed first).
void ShowChannel(ui::Window& window, config::WorkingTables& tables, const EditorState& state);

// The list window's 20 rows from state.listTop.
void ShowChannelList(ui::Window& window, const config::WorkingTables& tables,
                     const EditorState& state);

// "Canal préférentiel : " and the channel right-aligned in 3 columns.
void ShowPreferential(ui::Window& window, const config::WorkingTables& tables);

// The list window: opens it, moves through the channels with Up / PgUp (towards higher numbers)
// and Down / PgDn until Esc, closes it.
void RunChannelList(const config::WorkingTables& tables, EditorState& state);

// The alert box "erreur" naming the channel whose computed frequency a band cannot take; waits
// for a key.
void ShowRefusedChannel(int x, int y, int channel);

// The help topics of the "Canaux" menu's entries and of the channel menu's.
std::vector<std::string_view> ChannelMenuTopics();

// The four-item "Canaux" menu with its item area at (x, y); returns when it closes.
void RunChannelsMenu(config::WorkingTables& tables, EditorState& state, ui::Window& preferential,
                     int x, int y);

}  // namespace tr8::editors::channels
