#pragma once

// Every text the program shows or prints is code page 437, one byte a character. Sources are
// UTF-8; the `_cp` literal turns a UTF-8 literal into its CP437 bytes while compiling, so
// `"Entrée"_cp` is a std::string_view of six bytes and a character with no CP437 form does not
// compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tr8::platform {

// Unicode code points of CP437 bytes 80h..FFh.
inline constexpr std::array<char32_t, 128> kCp437High = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// The Unicode code point a CP437 byte stands for in text (bytes below 80h are ASCII; control
// bytes stay control bytes, a screen backend gives them their glyphs itself).
constexpr char32_t Cp437ToUnicode(std::uint8_t byte) {
    return byte < 0x80 ? char32_t{byte} : kCp437High[byte - 0x80u];
}

// The CP437 byte of a code point, or nothing when CP437 has no such character.
constexpr std::optional<std::uint8_t> UnicodeToCp437(char32_t code) {
    if (code < 0x80) return static_cast<std::uint8_t>(code);
    for (std::size_t i = 0; i < kCp437High.size(); ++i) {
        if (kCp437High[i] == code) return static_cast<std::uint8_t>(0x80 + i);
    }
    return std::nullopt;
}

// Decodes one UTF-8 sequence at text[pos], advancing pos; a malformed sequence gives U+FFFD
// and consumes one byte.
constexpr char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || pos + length > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    char32_t code = lead & (0x7Fu >> length);
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(text[pos + i]);
        if ((next & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        code = (code << 6) | (next & 0x3Fu);
    }
    pos += length;
    return code;
}

// Decodes one character at text[pos] as DecodeUtf8 does, advancing pos as far; nothing when the
// bytes it took are no well-formed UTF-8: a byte that starts no character, a cut sequence, a
// character spelt with more bytes than it needs, a surrogate, or beyond U+10FFFF.
std::optional<char32_t> DecodeWellFormedUtf8(std::string_view text, std::size_t& pos);
// Whether the whole text is well-formed UTF-8.
bool IsUtf8(std::string_view text);

// Appends the UTF-8 form of a code point (at most U+10FFFF) to `out`.
void AppendUtf8(char32_t code, std::string& out);

// UTF-8 text as CP437; characters CP437 lacks become '?'.
std::string Utf8ToCp437(std::string_view utf8);
// CP437 bytes as UTF-8 text, for a person reading a batch command's output.
std::string Cp437ToUtf8(std::string_view cp437);

// A literal's bytes as a string of its own, for tables of menu items that outlive a call. Made at
// run time on purpose: clang 14 crashes when it tries to evaluate such tables of strings while
// compiling.
std::string Text(std::string_view cp437);

namespace detail {

template <std::size_t N>
struct Utf8Literal {
    char bytes[N]{};
    consteval Utf8Literal(const char (&text)[N]) {
        for (std::size_t i = 0; i < N; ++i) bytes[i] = text[i];
    }
    constexpr std::string_view View() const { return {bytes, N - 1}; }
};

template <Utf8Literal L>
consteval std::size_t Cp437Length() {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < L.View().size(); ++count) DecodeUtf8(L.View(), pos);
    return count;
}

template <Utf8Literal L>
struct Cp437Bytes {
    static constexpr std::size_t length = Cp437Length<L>();
    static constexpr std::array<char, length + 1> bytes = [] {
        std::array<char, length + 1> out{};
        std::size_t pos = 0;
        for (std::size_t i = 0; i < length; ++i) {
            const auto code = UnicodeToCp437(DecodeUtf8(L.View(), pos));
            // A character outside CP437 in a literal stops the build here.
            if (!code) throw "character without a CP437 form";
            out[i] = static_cast<char>(*code);
        }
        return out;
    }();
};

}  // namespace detail

namespace literals {

template <detail::Utf8Literal L>
consteval std::string_view operator""_cp() {
    return {detail::Cp437Bytes<L>::bytes.data(), detail::Cp437Bytes<L>::length};
}

}  // namespace literals

}  // namespace tr8::platform
