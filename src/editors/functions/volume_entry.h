#pragma once

// The entry of the power-on audio volume ("Volume BF"): one digit, within the bounds of the
// volume's setting (1..7), typed in a one-row box.

#include <cstdint>
#include <string>

namespace tr8::editors::functions {

// The hint line of the entry: "Esc: menu précédent Entrez la nouvelle valeur entre 1 & 7", with
// "Esc", the "E" of "Entrez" and both bounds highlighted.
std::string VolumeHint();

// Opens a framed box 33 columns wide whose interior starts at (x, y + 2), with the hint line,
// and asks "Nouvelle valeur du volume BF : " for one digit: 1..7 is stored into `volume`; 0, 8
// and 9 are refused with the alarm and asked again; Esc leaves `volume` as it was. The box and
// the hint line then close, leaving the screen as it was.
void EnterVolume(std::int16_t x, std::int16_t y, std::uint8_t& volume);

}  // namespace tr8::editors::functions
