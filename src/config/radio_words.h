#pragma once

// Which bits of the image the configuration interprets, and the two rules built on that: an
// image sent to a radio can keep the radio's own memory wherever the configuration has nothing
// to say, and an image whose uninterpreted memory is still all erased has never come from a radio.

#include <cstddef>
#include <cstdint>

#include "config/image.h"

namespace tr8::config {

// The bits of word `w` that the configuration writes, as a setting or as the 0 the layout gives
// a bit beside one; 0 for a word it does not interpret at all. Without selective calling
// (`selCallPresent` false) the words of its absent pattern are written whole. Bits marked as
// not interpreted, and written as nothing, are not among them.
std::uint16_t InterpretedBits(std::size_t w, bool selCallPresent = true);

// The image to send to a radio that holds `radio`: `file` in every bit the configuration
// writes (so a radio read right after decodes and re-encodes as `file` does, erased or not), the
// radio's own value in every other bit and word.
Image KeepRadioWords(const Image& file, const Image& radio);

// True when every word the configuration does not interpret is still FFFFh, the erased state:
// the shipped default, or a file made from it, never read from a radio.
bool NeverReadFromRadio(const Image& image);

}  // namespace tr8::config
