// The JSON configuration reader on any bytes: it gives an image or names what it refused; an
// image it gives is one the dump writes back and the reader takes again, over that image, to the
// same image.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.h"
#include "config/config_json.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Image base = DefaultConfigurationImage();
    const auto image = ReadConfigJson(text, base);
    if (!image) {
        Check(!image.error().message.empty());
        return 0;
    }
    const auto again = ReadConfigJson(ConfigJson(*image), *image);
    Check(again.has_value());
    Check(*again == *image);
    return 0;
}
