#pragma once

// Configurations as JSON, for scripts and version control, both ways.
//
// The text (version 2) is one object: "format" ("tr8-configuration") and "version" (2), then the
// settings in the units a technician reads: the 99 channels, numbered, each on a line of its own
// with its frequencies as MHz strings ("145.0125", null when not set) and its CTCSS numbers
// (null for none); the five tone sequences with their tones as text ("12345F", "F" = no tone) and
// their durations in ms; the selective-call options; "ptt", "com", "functions" and "scan" with
// durations in the units the editors ask for (ms or s, as the key says; scan.toneWait is in ms
// with a stop tone and in seconds without one); the display as four characters of " CAR"; the
// model as "TR_8" or "TRX8". Every key is lowerCamelCase. Last comes "words": the image words,
// by number, that the settings do not give and that differ from the shipped default
// configuration (content the program does not interpret, the rest of a frequency not set, a
// 10 Hz digit no entry gives), so that nothing is lost. The text is of the image as it reaches
// the radio (NormalizedImage): the same configuration always gives the same bytes.
//
// Reading starts from a base image (the shipped default, or a file): the "words" go over it,
// the settings are decoded from the result, and every setting the text gives replaces its
// value. Only what the text changes is judged, against the base as it reaches the radio: a
// value that is the base's, in the dump's form, is no change; any other value is checked as the
// editor of that setting would check it, words that hold settings included; the tables made are
// then those the editors would leave (FollowEditors of editor_rules.h: a frequency given is
// entered, derived values follow; `modelCopy` and `channelCount` left at the base's follow
// what they derive from) and must keep the rules the editors keep between settings
// (BrokenRules), judged on the state after every change of the text. Members left out keep the
// base's values. A key given twice, or a version other than the integer 2, refuses the text;
// the first value refused refuses the whole text. A configuration dumped and read back over
// itself is its normalised self, whatever the image; over the shipped default too when its
// settings keep the editors' rules.

#include <cstddef>
#include <string>
#include <string_view>

#include "config/expected.h"
#include "config/image.h"

namespace tr8::config {

inline constexpr std::string_view kJsonFormat = "tr8-configuration";
inline constexpr int kJsonVersion = 2;

// The configuration held by `image` as the JSON text above (UTF-8, ended by a line feed).
std::string ConfigJson(const Image& image);

// Why a text was refused: the path of the first bad value ("channels[3].tx", "functions.volume",
// empty for the text as a whole) and what is wrong with it, in French (UTF-8).
struct JsonProblem {
    std::string path;
    std::string message;

    friend bool operator==(const JsonProblem&, const JsonProblem&) = default;
};

// "path: message", or the message alone for the text as a whole.
std::string DescribeJsonProblem(const JsonProblem& problem);

// The image a JSON text makes over `base`.
Expected<Image, JsonProblem> ReadConfigJson(std::string_view text, const Image& base);

struct SettingDescription;
struct WorkingTables;

// A plain setting's value as the dump writes it, as JSON text ("true", "150", "\"3\"", null).
std::string SettingJson(const SettingDescription& setting, const WorkingTables& tables);

// A JSON string (with its quotes) of a CP437 text.
std::string JsonString(std::string_view cp437);

// A JSON string (with its quotes) of a UTF-8 text: quotes, backslashes and control bytes
// escaped, a byte that is not UTF-8 replaced.
std::string JsonUtf8String(std::string_view utf8);

}  // namespace tr8::config
