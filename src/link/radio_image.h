#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tr8::link {

// The configuration image as the radio holds it: 1280 words from radio address AE00h upwards,
// high byte first.
using RadioImage = std::array<std::uint16_t, 1280>;

inline constexpr std::size_t kImageWords = 1280;
// A programming sends words 0..1263; the last sixteen stay as the radio holds them.
inline constexpr std::size_t kProgrammedWords = 1264;
inline constexpr std::uint16_t kRadioBaseAddress = 0xAE00;

}  // namespace tr8::link
