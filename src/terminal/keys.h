#pragma once

// Keys as the DOS keyboard gives them: a plain key is its CP437 code; an extended key is the
// byte 0 followed by its scan code.

#include <cstdint>

namespace tr8::terminal {

struct Key {
    std::uint8_t code = 0;  // 0 for an extended key
    std::uint8_t scan = 0;  // the scan code of an extended key
    bool Extended() const { return code == 0; }
    friend bool operator==(const Key&, const Key&) = default;
};

constexpr Key PlainKey(std::uint8_t code) {
    return {code, 0};
}
constexpr Key ExtendedKey(std::uint8_t scan) {
    return {0, scan};
}

namespace keys {
inline constexpr std::uint8_t Bell = 7;
inline constexpr std::uint8_t Backspace = 8;
inline constexpr std::uint8_t Tab = 9;
inline constexpr std::uint8_t Enter = 13;
inline constexpr std::uint8_t Esc = 27;
}  // namespace keys

namespace scan {
inline constexpr std::uint8_t ShiftTab = 15;
inline constexpr std::uint8_t F1 = 59;
inline constexpr std::uint8_t F2 = 60;
inline constexpr std::uint8_t F3 = 61;
inline constexpr std::uint8_t F4 = 62;
inline constexpr std::uint8_t F5 = 63;
inline constexpr std::uint8_t F6 = 64;
inline constexpr std::uint8_t F7 = 65;
inline constexpr std::uint8_t F8 = 66;
inline constexpr std::uint8_t F9 = 67;
inline constexpr std::uint8_t F10 = 68;
inline constexpr std::uint8_t Home = 71;
inline constexpr std::uint8_t Up = 72;
inline constexpr std::uint8_t PgUp = 73;
inline constexpr std::uint8_t Left = 75;
inline constexpr std::uint8_t Right = 77;
inline constexpr std::uint8_t End = 79;
inline constexpr std::uint8_t Down = 80;
inline constexpr std::uint8_t PgDn = 81;
inline constexpr std::uint8_t Ins = 82;
inline constexpr std::uint8_t Del = 83;
inline constexpr std::uint8_t F11 = 133;
inline constexpr std::uint8_t F12 = 134;
}  // namespace scan

}  // namespace tr8::terminal
