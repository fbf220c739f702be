#pragma once

// Channel frequencies as the technician types and reads them. A frequency is held as `freq`, in
// units of 100 kHz (MHz x 10 plus the first decimal), and `fine`, the rest below 100 kHz in units
// of 100 Hz (0..999): 145.0125 MHz is 1450 / 125. A typed frequency lies within the limits of the
// working tables and on one of their two channel rasters.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "config/working_tables.h"

namespace tr8::config {

struct Frequency {
    std::uint16_t freq = 0;
    std::uint16_t fine = 0;
    friend bool operator==(const Frequency&, const Frequency&) = default;
};

// A typed frequency in MHz: digits, at most one decimal separator ("," or "."), at most four
// decimals that count (any further ones must be "0"). Nothing when the text is empty, has any
// other character, lies outside limits.freqMinMHz <= MHz < limits.freqMaxMHz (judged on the whole
// part as typed, however long) or is off both rasters.
std::optional<Frequency> ParseFrequency(std::string_view text,
                                        const config::FrequencyLimits& limits);

// The test a typed frequency passes, applied to a held pair: the whole MHz within the limits
// and `fine` (as tens of hertz) a multiple of rasterA or of rasterB.
bool FrequencyAllowed(Frequency frequency, const config::FrequencyLimits& limits);

// The spacing of a band as typed in hertz, into units of 100 Hz. Only whole hertz that are a
// multiple of 100 are taken (12500 gives 125); a separator or any other spacing gives nothing.
std::optional<std::uint16_t> ParseBandStep(std::string_view text);

// The frequency `step` units of 100 Hz above `start`, with `fine` carried into `freq`.
Frequency AddStep(Frequency start, int step);

// The frequency as the channel list writes it: 145,0125, or 146,5 when `fine` is 0.
std::string ListFrequencyText(Frequency frequency);
// The frequency as the channel window writes it: 145,0125, or 145,50 when `fine` is 0.
std::string WindowFrequencyText(Frequency frequency);
// The frequency as the report prints it, from its `freq` (100 kHz) and `fine` (100 Hz) parts:
// 4513 and 125 give "451,3125", 1450 and 50 give "145,0050", 1465 and 0 give "146,50".
std::string FrequencyText(std::uint16_t freq, std::uint16_t fine);

enum class Side { Transmit, Receive };

// Whether both frequencies of the channel are set.
bool ChannelPresent(const config::ChannelRecord& channel);

// Stores a frequency given for one side of a channel, by whatever way it came in (typed, a
// band, a JSON text, a channel plan): the record holds it and the side counts as entered, so
// its word below 100 kHz is written as `fine` x 10 and a 10 Hz digit the image held there goes.
// `present` follows.
void StoreSide(config::ChannelRecord& channel, Side side, Frequency frequency);

// Stores `start` into the chosen side of channels first .. first + extra, each channel `step`
// above the one before (the spacing carried from `fine` into `freq`), and sets their `present`.
// Every channel's frequency is worked out first: when one of them would be refused as a typed
// frequency, nothing is stored and the answer is the first such channel.
std::optional<int> StoreFrequency(config::WorkingTables& tables, Side side, int first, int extra,
                                  int step, Frequency start);

// channelCount := the highest present channel (0 when none), every channel's `present` set from
// its frequencies, and the channel-number display symbol updated.
void RecountChannels(config::WorkingTables& tables);

}  // namespace tr8::config
