#pragma once

// Texts laid out for a terminal of 80 columns: the help of the commands and the list of ports.
// Texts are UTF-8; each character takes one column.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tr8::cli {

inline constexpr std::size_t kTerminalColumns = 80;

// The columns a UTF-8 text takes: one per character.
std::size_t Columns(std::string_view utf8);
// The first `columns` characters of a UTF-8 text, whole characters only.
std::string FirstColumns(std::string_view utf8, std::size_t columns);

// `words` as lines of at most 80 columns, separated by single blanks: the first line begins with
// `first`, the others with `rest`; every line ends with a line feed. A word longer than a whole
// line is cut at the line's end and goes on at the start of the next.
std::string Wrapped(std::span<const std::string> words, std::string_view first,
                    std::string_view rest);
// The same for a text, its words being what blanks separate.
std::string WrappedText(std::string_view text, std::string_view first, std::string_view rest);

// A text of paragraphs and examples, each line ended by a line feed: the lines of a paragraph
// (lines that begin with no blank, up to an empty line or an indented one) are laid out anew in
// 80 columns; empty and indented lines (examples) stay as they are.
std::string Reflowed(std::string_view text);

}  // namespace tr8::cli
