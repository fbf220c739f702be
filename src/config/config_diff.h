#pragma once

// The differences between two configurations, as a technician reads them: first every setting of
// the working tables that differs, one line each with the report's French label and both values
// ("canal n°5 / Fréquence d'émission en Mhz : 145,0125 -> 145,0250"), channel by channel and
// field by field in the order the report lists them; then the words of the image whose contents
// the program does not interpret but carries to the radio, as ranges of consecutive words.
//
// Both configurations are compared as they would reach the radio: each image is decoded and
// encoded back over itself, as a load followed by a programming does, so bits that encoding
// always rewrites are not reported.

#include <string>
#include <vector>

#include "config/image.h"

namespace tr8::config {

// The lines (CP437, without line ends) that tell `before` from `after`; none when they program
// a radio the same way.
std::vector<std::string> DiffConfigurations(const Image& before, const Image& after);

}  // namespace tr8::config
