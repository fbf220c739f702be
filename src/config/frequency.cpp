/*
 * Turns typed text into a freq/fine pair, writes that pair into channel records and formats it
 * back for display. Text goes through ParseFrequency, which ends in FrequencyAllowed;
 * StoreFrequency puts each channel of a band through that same test before StoreSide writes it.
 * StoreSide keeps a channel's own `present` right but leaves the table's channelCount alone, so
 * RecountChannels has to follow once a change to the channels is complete.
 */
#include "config/frequency.h"

#include <algorithm>

namespace tr8::config {

namespace {

constexpr int kFinePerFreq = 1000;  // units of 100 Hz in 100 kHz

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// True for an empty run too, so "145", "145," and ",5" get past it; callers that need at least one
// character check for that themselves.
bool AllDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), IsDigit);
}

// The decimal value of a run of digits, held at a ceiling far above any limit so that a long
// run cannot wrap round into the accepted range.
long long DecimalValue(std::string_view digits) {
    constexpr long long kCeiling = 1'000'000'000;
    long long value = 0;
    for (const char c : digits) {
        // The ceiling is applied at each digit, so the product never exceeds about ten thousand
        // million, well inside a long long.
        value = std::min(value * 10 + (c - '0'), kCeiling);
    }
    return value;
}

// The padding keeps each digit in its decimal place: fine 50 must follow "145,0" as "050" to read
// 145,0050, not 145,050.
std::string ThreeDigits(int value) {
    std::string text = std::to_string(value);
    return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

std::string WholeAndFirstDecimal(Frequency frequency) {
    return std::to_string(frequency.freq / 10) + "," + std::to_string(frequency.freq % 10);
}

}  // namespace

bool FrequencyAllowed(Frequency frequency, const config::FrequencyLimits& limits) {
    const int mhz = frequency.freq / 10;
    if (mhz < limits.freqMinMHz || mhz >= limits.freqMaxMHz) return false;
    if (frequency.fine >= kFinePerFreq) return false;
    // Tens of hertz, the unit of the rasters: fine 125 gives 1250 and fits a raster of 1250, while
    // 130 gives 1300 and does not. A raster of 0 is skipped, which also avoids a division by zero.
    const int tens = frequency.fine * 10;
    return (limits.rasterA != 0 && tens % limits.rasterA == 0) ||
           (limits.rasterB != 0 && tens % limits.rasterB == 0);
}

std::optional<Frequency> ParseFrequency(std::string_view text,
                                        const config::FrequencyLimits& limits) {
    if (text.empty()) return std::nullopt;
    std::string typed(text);
    std::replace(typed.begin(), typed.end(), ',', '.');

    const std::size_t point = typed.find('.');
    // The pieces below are views into `typed`, so it must stay alive and unchanged until the
    // digits are read.
    const std::string_view all(typed);
    const std::string_view whole = all.substr(0, point);
    const std::string_view after =
        point == std::string_view::npos ? std::string_view() : all.substr(point + 1);
    if (!AllDigits(whole) || !AllDigits(after)) return std::nullopt;  // a second "." included
    const std::string_view decimals = after.substr(0, std::min<std::size_t>(after.size(), 4));
    const std::string_view beyond = after.substr(decimals.size());
    if (beyond.find_first_not_of('0') != std::string_view::npos) return std::nullopt;

    const long long mhz = DecimalValue(whole);
    // Judged before the narrowing to 16 bits below, where an overlong number could otherwise wrap
    // into range.
    if (mhz < limits.freqMinMHz || mhz >= limits.freqMaxMHz) return std::nullopt;

    int fine = 0;
    // Decimals two to four make `fine`, a missing one counting as 0: "145,01" gives first decimal
    // 0 and fine 100, that is 10 kHz.
    for (std::size_t i = 1; i < 4; ++i) {
        fine = fine * 10 + (i < decimals.size() ? decimals[i] - '0' : 0);
    }
    const int first = decimals.empty() ? 0 : decimals[0] - '0';
    const Frequency frequency{static_cast<std::uint16_t>(mhz * 10 + first),
                              static_cast<std::uint16_t>(fine)};
    if (!FrequencyAllowed(frequency, limits)) return std::nullopt;
    return frequency;
}

// Five characters at most keep the result to 999 (from 99900), less than one unit of `freq`.
// Leading zeros count towards the five, and "0" is accepted as a step of 0.
std::optional<std::uint16_t> ParseBandStep(std::string_view text) {
    if (text.empty() || text.size() > 5 || !AllDigits(text)) return std::nullopt;
    const long long hertz = DecimalValue(text);
    if (hertz % 100 != 0) return std::nullopt;
    return static_cast<std::uint16_t>(hertz / 100);
}

// Needs start.fine + step to be zero or more, since C++ division and remainder would not borrow
// from `freq`. For example 1459/990 plus 125 makes 1115, giving 1460/115.
Frequency AddStep(Frequency start, int step) {
    const int fine = start.fine + step;
    return {static_cast<std::uint16_t>(start.freq + fine / kFinePerFreq),
            static_cast<std::uint16_t>(fine % kFinePerFreq)};
}

std::string ListFrequencyText(Frequency frequency) {
    std::string text = WholeAndFirstDecimal(frequency);
    if (frequency.fine != 0) text += ThreeDigits(frequency.fine);
    return text;
}

std::string WindowFrequencyText(Frequency frequency) {
    return WholeAndFirstDecimal(frequency) +
           (frequency.fine != 0 ? ThreeDigits(frequency.fine) : std::string("0"));
}

std::string FrequencyText(std::uint16_t freq, std::uint16_t fine) {
    // A rest of 100 kHz or more (only a file gives one) is carried into the whole part, so the
    // printed frequency is the one the radio is given.
    const long whole = freq + fine / 1000L;
    // A held pair of 1450/1125 becomes 1451 and 125, printed as "145,1125".
    const long below = fine % 1000L;
    std::string text = std::to_string(whole / 10) + "," + std::to_string(whole % 10);
    if (below == 0) return text + "0";
    std::string rest = std::to_string(below);
    if (rest.size() < 3) rest.insert(0, 3 - rest.size(), '0');
    return text + rest;
}

// Only the `freq` parts decide; a side whose frequency was removed may still hold its old `fine`.
bool ChannelPresent(const config::ChannelRecord& channel) {
    return channel.txFreq != config::kNoFrequency && channel.rxFreq != config::kNoFrequency;
}

void StoreSide(config::ChannelRecord& channel, Side side, Frequency frequency) {
    if (side == Side::Transmit) {
        channel.txFreq = frequency.freq;
        channel.txFine = frequency.fine;
        channel.txEntered = true;
    } else {
        channel.rxFreq = frequency.freq;
        channel.rxFine = frequency.fine;
        channel.rxEntered = true;
    }
    // Worked out after the write, so giving the first side of an empty channel still leaves it not
    // present.
    channel.present = ChannelPresent(channel);
}

std::optional<int> StoreFrequency(config::WorkingTables& tables, Side side, int first, int extra,
                                  int step, Frequency start) {
    Frequency running = start;
    for (int n = first; n <= first + extra; ++n) {
        if (n < 1 || n > config::kChannelTotal || !FrequencyAllowed(running, tables.freqLimits)) {
            return n;
        }
        running = AddStep(running, step);
    }
    // The second pass repeats the same additions from `start`, so it stores exactly the values
    // just checked, and the first pass has already proved every index to be in range. A negative
    // `extra` runs neither loop and reports success.
    running = start;
    for (int n = first; n <= first + extra; ++n) {
        StoreSide(tables.channels[static_cast<std::size_t>(n)], side, running);
        running = AddStep(running, step);
    }
    return std::nullopt;
}

void RecountChannels(config::WorkingTables& tables) {
    int count = 0;
    for (int n = 1; n <= config::kChannelTotal; ++n) {
        config::ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        channel.present = ChannelPresent(channel);
        // Keeps the highest number, not a tally: with only channels 1, 2 and 7 present the count
        // is 7.
        if (channel.present) count = n;
    }
    tables.channelCount = static_cast<std::uint8_t>(count);
    config::UpdateChannelSymbol(tables);
}

}  // namespace tr8::config
