// The configuration file reader on any bytes: it either gives an image that is written and read
// back unchanged, or refuses the text naming a line of it and the token it could not read.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto result = ParseImageText(text);

    if (result) {
        const auto reread = ParseImageText(FormatImageText(*result));
        Check(reread.has_value() && *reread == *result);
        return 0;
    }
    const FileError& error = result.error();
    Check(error.kind == FileErrorKind::NotANumber || error.kind == FileErrorKind::OutOfRange);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    Check(error.line >= 1 && error.line <= lines);
    Check(error.wordsRead >= 0 && error.wordsRead < static_cast<int>(kImageWords));
    Check(!error.token.empty() && error.token.size() <= 40);
    Check(text.find(error.token) != std::string_view::npos);
    Check(!DescribeFileError(error).empty());
    return 0;
}
