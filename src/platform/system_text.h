#pragma once

// Texts the platform gives the rest of the program: an operating-system error in French, and a
// name from outside (a file name, a cell of a file) made safe to show on a screen or a terminal.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>
#include <system_error>

namespace tr8::platform {

// An errno value in French, CP437, as a user would want to read it ("disque plein",
// "accès refusé"); an unusual value is "erreur système N". Never the English strerror text.
std::string SystemErrorText(int error);
// Also the writer's refusals (platform/files.h WriteRefusal).
std::string SystemErrorText(const std::error_code& error);

// CP437 text with every control byte (below 20h, and 7Fh), which a console or a terminal would
// obey, shown as "?". A line feed in a file name can then never move a cursor out of its box.
std::string WithoutControlBytes(std::string_view text);

// The same for UTF-8 text from outside (a cell of a spreadsheet, a key of a JSON text), so that a
// message on a UTF-8 terminal is valid UTF-8 and shows every character it holds: control bytes
// as WithoutControlBytes shows them, and the C1 controls, the characters that reorder the text
// around them (bidirectional marks and overrides, line and paragraph separators) and every byte
// that is not part of a UTF-8 character, each as "?".
std::string WithoutControlCharacters(std::string_view utf8);

// A name from the disk (UTF-8, any byte may occur) as the screens show it: CP437, control bytes
// as "?".
std::string ShownName(std::string_view name);

// A stream for messages to a terminal: what is written goes on to `target` with every control
// byte but the line feed that ends a message shown as "?", so no text from outside (a file
// name, an argument) can move the cursor, ring the bell or send an escape sequence.
class MessageStream final : public std::ostream {
  public:
    explicit MessageStream(std::ostream& target);
    MessageStream(const MessageStream&) = delete;
    MessageStream& operator=(const MessageStream&) = delete;

  private:
    class Filter final : public std::streambuf {
      public:
        explicit Filter(std::ostream& target) : target_(target) {}

      protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

      private:
        std::ostream& target_;
    };
    Filter filter_;
};

}  // namespace tr8::platform
