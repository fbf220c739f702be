#pragma once

// Which bits of the image the configuration interprets, and the two rules built on that: an
// image sent to a radio can keep the radio's own memory wherever the configuration has nothing
// to say, and an image whose uninterpreted memory is still all erased has never come from a radio.

#include <cstddef>
#include <cstdint>

#include "config/image.h"

namespace tr8::config {

// The bits of word `w` that the configuration reads or writes as a setting; 0 for a word it
// does not interpret at all. Bits marked as not interpreted inside a word of settings are not
// part of it, even where the encoder writes them as 0.
std::uint16_t InterpretedBits(std::size_t w);

// The image to send to a radio that holds `radio`: the settings of `file` in every interpreted
// bit, the radio's own value in every other bit and word.
Image KeepRadioWords(const Image& file, const Image& radio);

// True when every word the configuration does not interpret is still FFFFh, the erased state:
// the shipped default, or a file made from it, never read from a radio.
bool NeverReadFromRadio(const Image& image);

}  // namespace tr8::config
