/*
 * Breaks UTF-8 text into terminal lines, counting characters rather than bytes, so that a cut
 * falls between characters. Reflowed gathers the lines of each paragraph and hands them to
 * WrappedText, which splits them into words and passes these to Wrapped, where the lines are
 * filled. A caller with its own word list can go to Wrapped directly. No state outlives a call.
 */
#include "cli/text_layout.h"

#include <vector>

namespace tr8::cli {

namespace {

// In UTF-8 the bytes after a character's first have the form 10xxxxxx. Counting the other bytes
// counts characters, so "é", two bytes, is one column.
bool Continues(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The bytes of the first `columns` characters of `text`.
std::size_t BytesOfColumns(std::string_view text, std::size_t columns) {
    std::size_t pos = 0;
    for (std::size_t taken = 0; pos < text.size() && taken < columns; ++taken) {
        ++pos;
        while (pos < text.size() && Continues(text[pos])) ++pos;
    }
    return pos;
}

// French puts a blank before » : ; ? ! and after «; a line never starts with the former nor
// ends with the latter, so each is kept with its word.
bool JoinsPrevious(std::string_view word) {
    // The closing quote is matched as a prefix, so "»," is held too; the other marks must stand
    // alone as a word.
    return word.starts_with("»") || word == ":" || word == ";" || word == "?" || word == "!";
}

// The words of `text` between blanks, French punctuation held to its word.
std::vector<std::string> Words(std::string_view text) {
    std::vector<std::string> words;
    bool joinNext = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, end - start);
        // The blank goes inside the joined word, so "« mot »" is a single entry that Wrapped
        // measures whole.
        if (!words.empty() && (joinNext || JoinsPrevious(word)))
            words.back() += " " + std::string(word);
        else
            words.emplace_back(word);
        joinNext = word == "«";
        pos = end;
    }
    return words;
}

}  // namespace

std::size_t Columns(std::string_view utf8) {
    std::size_t columns = 0;
    for (const char c : utf8) columns += Continues(c) ? 0 : 1;
    return columns;
}

std::string FirstColumns(std::string_view utf8, std::size_t columns) {
    return std::string(utf8.substr(0, BytesOfColumns(utf8, columns)));
}

std::string Wrapped(std::span<const std::string> words, std::string_view first,
                    std::string_view rest) {
    std::string text;
    std::string line(first);
    bool empty = true;  // no word on the line yet
    const auto finish = [&] {
        text += line;
        text += '\n';
        line = rest;
        empty = true;
    };
    for (const std::string& each : words) {
        std::string_view word = each;
        // A line that holds just its prefix is not ended here, or a too long word would leave that
        // prefix standing alone.
        if (!empty && Columns(line) + 1 + Columns(word) > kTerminalColumns) finish();
        if (!empty) line += ' ';
        // A word wider than a line goes on over the next ones.
        while (Columns(line) + Columns(word) > kTerminalColumns) {
            const std::size_t room = kTerminalColumns - std::min(kTerminalColumns, Columns(line));
            // With `first` and `rest` of 4 columns, a word of 100 characters puts 76 on one line
            // and 24 on the next.
            const std::size_t cut = BytesOfColumns(word, std::max<std::size_t>(room, 1));
            line += word.substr(0, cut);
            word.remove_prefix(cut);
            finish();
        }
        line += word;
        empty = false;
    }
    // No words still give one line, made of `first`.
    if (!empty || text.empty()) finish();
    return text;
}

std::string WrappedText(std::string_view text, std::string_view first, std::string_view rest) {
    const std::vector<std::string> words = Words(text);
    return Wrapped(words, first, rest);
}

std::string Reflowed(std::string_view text) {
    std::string laidOut;
    std::string paragraph;
    const auto flush = [&] {
        // Without this test an empty paragraph would come out as an empty line, as Wrapped gives
        // one for no words.
        if (!paragraph.empty()) laidOut += WrappedText(paragraph, "", "");
        paragraph.clear();
    };
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        if (line.empty() || line.front() == ' ') {
            flush();
            laidOut += line;
            laidOut += '\n';
            continue;
        }
        if (!paragraph.empty()) paragraph += ' ';
        paragraph += line;
    }
    flush();
    return laidOut;
}

}  // namespace tr8::cli
