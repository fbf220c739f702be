// The options file reader on any bytes: it stores at most one value a line, leaves the values
// after a fault as they were, and what it stored is written back and read again unchanged.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "options/options_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::options;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    OptionValues before{};
    for (std::size_t i = 0; i < before.size(); ++i) before[i] = static_cast<std::uint8_t>(0xA0 + i);
    OptionValues values = before;
    const std::size_t stored = ParseOptionValues(text, values);

    Check(stored <= kOptionValueCount);
    for (std::size_t i = stored; i < values.size(); ++i) Check(values[i] == before[i]);

    OptionValues reread{};
    Check(ParseOptionValues(FormatOptionValues(values), reread) == kOptionValueCount);
    Check(reread == values);
    return 0;
}
