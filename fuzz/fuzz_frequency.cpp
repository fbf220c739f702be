// The typed-frequency and spacing parsers on any text. An accepted frequency lies within the
// limits and on a raster, and its written forms read back as the same frequency.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/frequency.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const tr8::config::FrequencyLimits limits;

    if (const auto frequency = ParseFrequency(text, limits)) {
        Check(FrequencyAllowed(*frequency, limits));
        Check(frequency->fine < 1000);
        Check(frequency->freq / 10 >= limits.freqMinMHz &&
              frequency->freq / 10 < limits.freqMaxMHz);
        Check(ParseFrequency(ListFrequencyText(*frequency), limits) == frequency);
        Check(ParseFrequency(WindowFrequencyText(*frequency), limits) == frequency);
    }
    if (const auto step = ParseBandStep(text)) {
        Check(*step <= 999);
        Check(text.size() >= 1 && text.size() <= 5);
    }
    return 0;
}
