#pragma once

// Configuration files (*.TR8): the 1280 image words as text, one unsigned decimal number per line,
// each line ended by CR LF, nothing else. Reading is more lenient than writing: LF line ends,
// blanks, tabs and empty lines before a number, text after a blank behind a number, a sign
// ("-1" is FFFFh) and a DOS end-of-file byte (1Ah) are accepted. A file that is not a whole image
// (a token that is not a number, a value outside -32768..65535, fewer or more than 1280 numbers)
// is refused whole, naming the line; an image is never loaded in part.

#include <filesystem>
#include <string>
#include <string_view>

#include "config/expected.h"
#include "config/image.h"

namespace tr8::config {

enum class FileErrorKind {
    CannotOpen,   // the file cannot be opened or read
    NotANumber,   // a token that is not a decimal number
    OutOfRange,   // a number outside -32768..65535
    TooShort,     // the file ends before 1280 numbers
    TooLong,      // something other than blanks follows the 1280th number
    CannotWrite,  // the file cannot be written; the old file, if any, is unchanged
};

struct FileError {
    FileErrorKind kind = FileErrorKind::CannotOpen;
    int line = 0;         // 1-based line of the fault; 0 when the fault is not on a line
    int systemError = 0;  // errno for CannotOpen / CannotWrite, else 0
    int wordsRead = 0;    // numbers read before the fault

    friend bool operator==(const FileError&, const FileError&) = default;
};

// What went wrong, in French (CP437), without the file name and line, e.g.
// "fichier trop court : 1000 nombres au lieu de 1280".
std::string DescribeFileError(const FileError& error);

// The image held by a file's text, or why the text is not a configuration.
Expected<Image, FileError> ParseImageText(std::string_view text);
// The file text of an image: 1280 lines of unsigned decimal numbers, each ended by CR LF.
std::string FormatImageText(const Image& image);

Expected<Image, FileError> ReadImageFile(const std::filesystem::path& path);
// Writes the file atomically: a crash or a full disk leaves the old file, never a half one.
Status<FileError> WriteImageFile(const std::filesystem::path& path, const Image& image);

inline constexpr std::string_view kDefaultConfigurationName = "PROGDEF.TR8";

struct DefaultConfiguration {
    Image image{};
    std::filesystem::path path;  // where PROGDEF.TR8 was found
};

// The start-up load: PROGDEF.TR8 found by platform::FindDataFile (start directory, name matched
// without regard to case, then the data directories). A missing file is CannotOpen with the
// name as looked for; a damaged one is refused as ReadImageFile refuses it.
Expected<DefaultConfiguration, FileError> LoadDefaultConfiguration();

}  // namespace tr8::config
