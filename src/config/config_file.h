#pragma once

// Configuration files (*.TR8): the 1280 image words as text, one unsigned decimal number per line,
// each line ended by CR LF, nothing else. Reading is more lenient than writing: for each word it
// skips blanks, tabs and line ends, reads one number (a sign is allowed, "-1" is FFFFh, the value
// is taken modulo 65536) and skips the rest of its line. A number ends at a blank, a tab or the
// line end; LF, CR LF and CR line ends are all read, and a DOS end-of-file byte (1Ah) ends the
// text. When the text ends before 1280 numbers the remaining words are 0, and what follows the
// 1280th number's line is not read. A token that is not a decimal number, or a number outside the
// 32-bit signed range, refuses the whole file, naming its line: an image is never loaded in part.
// A file of more than 1 MiB (platform::kTextInputLimit) is refused whole, and read no further
// than that: an endless device or pipe ends the reading.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/expected.h"
#include "config/image.h"
#include "config/working_tables.h"
#include "platform/files.h"

namespace tr8::config {

enum class FileErrorKind {
    CannotOpen,   // the file cannot be opened or read
    NotANumber,   // a token that is not a decimal number
    OutOfRange,   // a number outside -2147483648..2147483647
    CannotWrite,  // the file cannot be written; the old file, if any, is unchanged
    TooLarge,     // a text read whole holds more than platform::kTextInputLimit bytes
};

struct FileError {
    FileErrorKind kind = FileErrorKind::CannotOpen;
    int line = 0;         // 1-based line of the fault; 0 when the fault is not on a line
    int systemError = 0;  // errno for CannotOpen / CannotWrite, else 0
    // CannotWrite: a target the writer refuses although the system would let it be replaced.
    std::optional<platform::WriteRefusal> refusal;
    // CannotWrite: the reason as the writer tells it (it names a link it refused).
    std::string reason;
    int wordsRead = 0;  // numbers read before the fault
    std::string token;  // the refused token (its first 40 bytes), for NotANumber / OutOfRange

    friend bool operator==(const FileError&, const FileError&) = default;
};

// For CannotOpen and CannotWrite: the system's reason, or the writer's refusal, in French
// (CP437), e.g. "disque plein", "ce n'est pas un fichier ordinaire".
std::string FileErrorReason(const FileError& error);

// What went wrong, in French (CP437), without the file name and line, e.g.
// "ce n'est pas un nombre : 12a".
std::string DescribeFileError(const FileError& error);

// The image held by a file's text, or why the text is not a configuration.
Expected<Image, FileError> ParseImageText(std::string_view text);
// The file text of an image: 1280 lines of unsigned decimal numbers, each ended by CR LF.
std::string FormatImageText(const Image& image);

Expected<Image, FileError> ReadImageFile(const std::filesystem::path& path);
// A write of `path` that failed with `error` (platform::WriteFileAtomically's), as CannotWrite.
FileError WriteFailure(const std::filesystem::path& path, const std::error_code& error);
// Writes the file atomically: a crash or a full disk leaves the old file, never a half one.
Status<FileError> WriteImageFile(const std::filesystem::path& path, const Image& image);

// A load of the file menu: reads the file into a scratch image and decodes it into scratch
// tables; only when the whole file is good do they replace `image` and `tables`. On an error
// both are untouched.
Status<FileError> LoadConfigurationFile(const std::filesystem::path& path, Image& image,
                                        WorkingTables& tables);

inline constexpr std::string_view kDefaultConfigurationName = "PROGDEF.TR8";

struct DefaultConfiguration {
    Image image{};
    std::filesystem::path path;  // where PROGDEF.TR8 was found
};

// The start-up load: PROGDEF.TR8 found by platform::FindDataFile (start directory, name matched
// without regard to case, then the data directories). A missing file is CannotOpen (ENOENT); a
// damaged one is refused as ReadImageFile refuses it. The second form searches the given
// directories in order.
Expected<DefaultConfiguration, FileError> LoadDefaultConfiguration();
Expected<DefaultConfiguration, FileError> LoadDefaultConfiguration(
    const std::vector<std::filesystem::path>& dirs);

// The configuration shipped as PROGDEF.TR8: no channel, no selective calling, the functions set to
// everyday values, the mobile model, and FFFFh (the radio's erased memory) in every word and bit
// the program does not interpret.
Image DefaultConfigurationImage();

}  // namespace tr8::config
