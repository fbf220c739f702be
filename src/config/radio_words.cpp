/*
 * Splits each word of an image by a mask of interpreted bits, to merge a file's image with a
 * radio's or to see whether the rest is still erased.
 */
#include "config/radio_words.h"

#include "config/working_tables.h"

namespace tr8::config {

std::uint16_t InterpretedBits(std::size_t w, bool selCallPresent) {
    return SettingBits(w, selCallPresent);
}

Image KeepRadioWords(const Image& file, const Image& radio) {
    const bool selCallPresent = !SelCallAbsent(file);
    Image merged{};
    for (std::size_t w = 0; w < kImageWords; ++w) {
        const std::uint16_t mine = InterpretedBits(w, selCallPresent);
        // With a mask of 00FFh, file 1234h and radio ABCDh merge to AB34h.
        merged[w] = static_cast<std::uint16_t>((file[w] & mine) | (radio[w] & ~mine));
    }
    return merged;
}

bool NeverReadFromRadio(const Image& image) {
    for (std::size_t w = 0; w < kImageWords; ++w) {
        if (InterpretedBits(w) == 0 && image[w] != 0xFFFF) return false;
    }
    return true;
}

}  // namespace tr8::config
