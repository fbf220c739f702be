#include "config/radio_words.h"

namespace tr8::config {

namespace {

constexpr std::size_t kChannelsEnd = 495;   // words 0..494: the 99 channels
constexpr std::size_t kSettingsEnd = 1047;  // words 1024..1046: calling, functions, display, model

// Words 1024..1046, each with the bits it carries as settings.
constexpr std::uint16_t kSettingBits[kSettingsEnd - kSequenceBase] = {
    0xFFFF, 0xF3FF, 0xFFFF, 0x3F8F,  // sequence 1; 1025 bits 11..10, 1027 bits 15..14 and 6..4
    0xFFFF, 0xF3FF, 0xFFFF, 0x3FFF,  // sequence 2; 1031 bits 15..14
    0xFFFF, 0xF3FF, 0xFFFF,          // sequence 3
    0xFFFF, 0xFFFF, 0xFFFF,          // fleet codes 1 and 2
    0xFFFF,                          // 1038: return call, call train, display codes
    0xFF3F,                          // 1039: bits 7..6 free
    0xFF7F,                          // 1040: bit 7 free
    0x6FFF,                          // 1041: bits 15 and 12 free
    0xFFFF,                          // 1042: ringing
    0x77FF,                          // 1043: bits 15 and 11 free
    0x0DFF,                          // 1044: bits 15..12 and 9 free
    0x3EFF,                          // 1045: bits 15..14 and 8 free
    0xFF33,                          // 1046: bits 7..6 and 3..2 free
};

}  // namespace

std::uint16_t InterpretedBits(std::size_t w) {
    if (w < kChannelsEnd) return 0xFFFF;
    if (w >= kSequenceBase && w < kSettingsEnd) return kSettingBits[w - kSequenceBase];
    return 0;
}

Image KeepRadioWords(const Image& file, const Image& radio) {
    Image merged{};
    for (std::size_t w = 0; w < kImageWords; ++w) {
        const std::uint16_t mine = InterpretedBits(w);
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
