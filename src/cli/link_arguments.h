#pragma once

// The arguments of program, read and verify, each option read once into its field.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "config/expected.h"
#include "config/config_diff.h"

namespace tr8::cli {

struct LinkArguments {
    std::string file;
    std::optional<std::string> port;  // the first --port
    std::vector<std::string> ports;   // every --port, in the order given
    bool allPorts = false;            // every USB serial port there is
    std::optional<int> waitSeconds;   // nothing: kDefaultWaitSeconds, or no limit with `repeat`
    bool repeat = false;              // one radio after another
    bool readFirst = false;           // read the radio, keep it, program, verify
    bool keepRadioWords = false;      // the radio's own value wherever the file has no setting
    bool force = false;               // program even an image never read from a radio
    // One radio after another:
    bool askSerial = false;                  // ask each radio's serial number first
    bool confirm = false;                    // wait for Enter before each radio
    std::optional<std::string> log;          // a CSV row per radio
    char separator = ',';                    // of the CSV log
    std::optional<std::string> reports;      // a report file per radio programmed
    bool json = false;                       // verify: the differences as JSON
    std::size_t words = config::kSentWords;  // verify: the words compared
    std::optional<std::string> backupDir;    // where backups go; nothing: the usual folder
};

// The parsed arguments as the session uses them.
LinkArguments FromArguments(const Arguments& arguments);

// The options that only a run of one radio after another takes, when one is given without it.
std::optional<std::string> RepeatOnly(const Arguments& arguments);

// The command's own arguments read by the command line's parser; a usage error is its message.
config::Expected<LinkArguments, std::string> ParseLinkArguments(std::string_view name,
                                                                std::span<const std::string> args);

// A usage error of the command `name`, told with its usage line.
int Usage(std::string_view name, const std::string& message, Output& io);

}  // namespace tr8::cli
