#include "ui/dialogs.h"

#include <algorithm>
#include <array>

namespace tr8::ui {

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
    if (text.empty() || text.size() > 3) return false;
    if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    return std::find(kTrains.begin(), kTrains.end(), DecimalValue(text)) != kTrains.end();
}

}  // namespace tr8::ui
