#pragma once

// Raw images as a radio's memory may hold them, for properties that must hold on every image:
// words at random, some with the erased memory (FFFFh) of a radio never programmed past its
// channels, some with small fields (every nibble low), and some with selective calling absent
// over words that still hold what an earlier configuration left in them.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <random>

#include "config/image.h"

namespace tr8::testing {

// An image every word of which differs from its neighbours, and from another seed's: what a
// test sends and reads back to see that each word arrived at its own place.
inline config::Image PatternImage(std::uint16_t seed) {
    config::Image image{};
    for (std::size_t w = 0; w < image.size(); ++w)
        image[w] = static_cast<std::uint16_t>((w * 40503u) ^ seed);
    return image;
}

inline config::Image RandomImage(std::mt19937& random) {
    config::Image image{};
    for (std::uint16_t& word : image) word = static_cast<std::uint16_t>(random());
    switch (random() % 4) {
        case 1:
            std::fill(image.begin() + 100 + static_cast<long>(random() % 400), image.end(), 0xFFFF);
            break;
        case 2:
            for (std::uint16_t& word : image) word &= 0x0F0F;
            break;
        case 3:
            // The pattern that says selective calling is absent; words 1031 and 1038 keep
            // their leftovers.
            for (std::size_t w = 1024; w <= 1037; ++w)
                if (w != 1031) image[w] = 0;
            for (const std::size_t w : {1025u, 1029u, 1033u}) image[w] = 0x00FF;
            for (const std::size_t w : {1026u, 1030u, 1034u, 1035u, 1036u, 1037u})
                image[w] = 0xFFFF;
            image[config::kSelCallOptionsWord] = 0x0F0F;
            break;
        default:
            break;
    }
    return image;
}

}  // namespace tr8::testing
