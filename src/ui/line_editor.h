#pragma once

// The line editor with which every value of the program is typed. The field starts empty at
// the cursor and is drawn through the console in the current attribute; it never shows or edits
// a previous value.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tr8::ui {

// A set of CP437 characters.
class CharSet {
  public:
    CharSet() = default;
    explicit CharSet(std::string_view characters) { Add(characters); }
    CharSet& Add(std::string_view characters);
    CharSet& AddRange(std::uint8_t first, std::uint8_t last);
    bool Contains(std::uint8_t character) const { return bits_.test(character); }

  private:
    std::bitset<256> bits_;
};

// Reads a text of at most maxLen characters from allowed:
// - an allowed key is inserted at the cursor (insert mode) or replaces the character under it
//   (overwrite mode); the edit ends as soon as the text holds maxLen characters;
// - Esc ends at once with the empty text (the screen is left as it is);
// - Left and Right move through the text, Del and Backspace remove a character, Ins switches
//   between insert and overwrite for every later call too;
// - Enter ends the edit, unless mustFill is set: then only a full field or Esc end it;
// - with upperCase, a..z are taken as A..Z before the allowed test;
// - every other key, and a move or removal with nothing to act on, beeps.
std::string ReadLine(const CharSet& allowed, std::uint8_t maxLen, bool mustFill, bool upperCase);

// Insert mode is on when the program starts.
bool InsertMode();
void SetInsertMode(bool on);

}  // namespace tr8::ui
