// The configuration file reader and the image codec on any bytes: the reader gives an image or a
// fault on a line of the text; an image it gives is written and read back unchanged, and a decode
// and encode of it is stable after the first pass.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "config/config_file.h"
#include "config/working_tables.h"

namespace {

void Check(bool condition) {
    if (!condition) std::abort();
}

tr8::config::Image RoundTrip(const tr8::config::Image& image) {
    tr8::config::WorkingTables tables = tr8::config::StartupTables();
    tr8::config::DecodeImage(image, tables);
    tr8::config::Image out = image;
    tr8::config::EncodeImage(tables, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tr8::config;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto image = ParseImageText(text);
    if (!image) {
        const FileError& error = image.error();
        Check(error.kind == FileErrorKind::NotANumber || error.kind == FileErrorKind::OutOfRange);
        Check(error.line >= 1 && error.wordsRead >= 0 && error.wordsRead < 1280);
        // The fault is on a line of the text, and the token shown is taken from it.
        int lines = 1;
        for (std::size_t i = 0; i < text.size(); ++i) {
            // LF, CR LF and a lone CR each end a line.
            if (text[i] == '\n' ||
                (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')))
                ++lines;
        }
        Check(error.line <= lines);
        Check(!error.token.empty() && error.token.size() <= 40);
        Check(text.find(error.token) != std::string_view::npos);
        Check(!DescribeFileError(error).empty());
        return 0;
    }
    const auto reread = ParseImageText(FormatImageText(*image));
    Check(reread && *reread == *image);
    const Image once = RoundTrip(*image);
    Check(RoundTrip(once) == once);
    return 0;
}
