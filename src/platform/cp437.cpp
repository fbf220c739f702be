/*
 * Converts text between UTF-8 and CP437 and tests whether text is well-formed UTF-8. The loops
 * over UTF-8 rely on the header's DecodeUtf8 moving pos on by at least one byte, even on bad
 * input. The strict decoder runs that same lenient one and then refuses what it let through.
 */
#include "platform/cp437.h"

namespace tr8::platform {

std::string Utf8ToCp437(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t pos = 0; pos < utf8.size();) {
        // A malformed byte decodes to U+FFFD, which is not in the CP437 table, so it also comes
        // out as '?'.
        const auto code = UnicodeToCp437(DecodeUtf8(utf8, pos));
        out.push_back(code ? static_cast<char>(*code) : '?');
    }
    return out;
}

std::optional<char32_t> DecodeWellFormedUtf8(std::string_view text, std::size_t& pos) {
    const std::size_t start = pos;
    const char32_t code = DecodeUtf8(text, pos);
    const std::size_t length = pos - start;
    // U+FFFD from the decoder is a byte that starts no character, unless the text holds one.
    const bool stray = code == 0xFFFD && text.substr(start, length) != "\xEF\xBF\xBD";
    // DecodeUtf8 takes F5h..FFh as leads of four bytes; UTF-8 has no such lead.
    const bool badLead = static_cast<unsigned char>(text[start]) > 0xF4;
    // The fewest bytes that can hold the code point: C0h 80h decodes to 0 from two bytes where one
    // is enough, and is refused.
    const std::size_t needed = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (stray || badLead || length != needed || code > 0x10FFFF ||
        (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return code;
}

bool IsUtf8(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();)
        if (!DecodeWellFormedUtf8(text, pos)) return false;
    return true;
}

void AppendUtf8(char32_t code, std::string& out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        // U+2500 becomes E2h 94h 80h: the top four bits go into the lead, then six into each
        // following byte.
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string Cp437ToUtf8(std::string_view cp437) {
    std::string out;
    // Only a first guess: accented letters take two bytes but line-drawing characters three, and
    // the string grows when needed.
    out.reserve(cp437.size() * 2);
    for (const char c : cp437) AppendUtf8(Cp437ToUnicode(static_cast<std::uint8_t>(c)), out);
    return out;
}

std::string Text(std::string_view cp437) {
    return std::string(cp437);
}

}  // namespace tr8::platform
