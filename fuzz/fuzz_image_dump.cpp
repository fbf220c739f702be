// The dump of any image a radio's memory may hold, read back: over the image itself it gives the
// normalised image byte for byte and dumps again to the same text; over the shipped default it
// gives the same image or names where and why it is refused.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "config/config_file.h"
#include "config/config_json.h"
#include "config/working_tables.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    // The bytes as the words of an image, little end first; words they do not reach are erased
    // memory.
    Image image;
    image.fill(0xFFFF);
    for (std::size_t w = 0; w < kImageWords && 2 * w + 1 < size; ++w)
        image[w] = static_cast<std::uint16_t>(data[2 * w] | (data[2 * w + 1] << 8));
    const Image normalised = NormalizedImage(image);
    const std::string text = ConfigJson(image);
    const auto back = ReadConfigJson(text, image);
    Check(back.has_value());
    Check(*back == normalised);
    Check(ConfigJson(*back) == text);
    const auto elsewhere = ReadConfigJson(text, DefaultConfigurationImage());
    if (elsewhere) {
        Check(*elsewhere == normalised);
    } else {
        Check(!elsewhere.error().path.empty() && !elsewhere.error().message.empty());
    }
    return 0;
}
