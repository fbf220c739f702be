/*
 * Reads the 1280 image words from text, writes them back as text, and builds the shipped
 * configuration in memory. Text from a file or a string goes through one Parse template, which
 * looks one byte ahead and yields either a whole image or a FileError. A load then decodes the
 * image into scratch tables before it replaces the caller's. Writes go through FormatImageText and
 * the platform's atomic writer, whose errors WriteFailure turns into the same FileError that
 * DescribeFileError puts into French.
 */
#include "config/config_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "config/working_tables.h"
#include "platform/cp437.h"
#include "platform/files.h"
#include "platform/system_text.h"

namespace tr8::config {

using namespace platform::literals;

namespace {

// Outside 0..255, so no byte of a text can be taken for the end.
constexpr int kEnd = -1;
constexpr std::size_t kTokenShown = 40;

// Bytes of a text held in memory.
class TextSource {
  public:
    explicit TextSource(std::string_view text) : text_(text) {}
    // Without the cast a byte FFh would come out as -1 where char is signed, and end the text
    // early. Past the end, further calls go on returning kEnd.
    int Next() { return pos_ < text_.size() ? static_cast<unsigned char>(text_[pos_++]) : kEnd; }

  private:
    // A view: the text must outlive the source.
    std::string_view text_;
    std::size_t pos_ = 0;
};

// Letters do not end a token, so "12a" is refused as a whole instead of being read as 12.
bool EndsToken(int c) {
    return c == kEnd || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == 0x1A;
}

// Passes one line end (LF, CR LF, or a CR alone as old editors write it) starting at `c`; returns
// the byte after it.
template <typename Source>
int SkipLineEnd(Source& source, int c, int& line) {
    // `c` must be a CR or an LF. CR LF counts as one line, while LF CR counts as two, the CR being
    // returned as the start of the next line end.
    ++line;
    const int next = source.Next();
    return c == '\r' && next == '\n' ? source.Next() : next;
}

// The reading rules of a configuration file over any byte source.
template <typename Source>
Expected<Image, FileError> Parse(Source& source) {
    Image image{};
    int line = 1;
    int c = source.Next();
    for (int k = 0; k < static_cast<int>(kImageWords); ++k) {
        // Empty lines use up no word but are counted, so that an error names the line an editor
        // shows.
        while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            c = c == ' ' || c == '\t' ? source.Next() : SkipLineEnd(source, c, line);
        }
        if (c == kEnd || c == 0x1A) break;  // the remaining words stay 0

        FileError fault;
        // Filled in before the token is read, so that both refusals below carry the place.
        fault.line = line;
        fault.wordsRead = k;
        bool negative = false;
        bool digits = false;
        bool valid = true;
        std::int64_t value = 0;
        if (c == '-' || c == '+') {
            negative = c == '-';
            fault.token += static_cast<char>(c);
            c = source.Next();
        }
        // A refused token is read no further than what its message shows.
        bool overflow = false;
        for (; !EndsToken(c); c = source.Next()) {
            // The verdict is taken before this byte: the byte that spoils the token is still
            // looked at, and what follows a spoiled token serves the message alone.
            const bool decided = !valid || overflow;
            if (fault.token.size() < kTokenShown) {
                fault.token += static_cast<char>(c);
            } else if (decided) {
                break;
            }
            if (c < '0' || c > '9') {
                valid = false;
                continue;
            }
            digits = true;
            if (decided) continue;  // read on only to show more of the token
            value = value * 10 + (c - '0');
            // Tested after each digit, so `value` stays below 22 thousand million and cannot
            // overflow 64 bits. A minus sign allows one more: -2147483648 passes, 2147483648 does
            // not.
            overflow = value > (negative ? 2147483648LL : 2147483647LL);
        }
        // A lone sign has no digits and is refused here. This test comes before the range, so
        // "99999999999x" is reported as not a number.
        if (!valid || !digits) {
            fault.kind = FileErrorKind::NotANumber;
            return Unexpected{fault};
        }
        if (overflow) {
            fault.kind = FileErrorKind::OutOfRange;
            return Unexpected{fault};
        }
        if (negative) value = -value;
        // Keeps the low 16 bits: -1 gives FFFFh, 65536 gives 0 and 65537 gives 1.
        image[static_cast<std::size_t>(k)] = static_cast<std::uint16_t>(value & 0xFFFF);

        while (c != kEnd && c != '\n' && c != '\r' && c != 0x1A) c = source.Next();
        // A 1Ah or the end of the text stays in `c`, and the next round stops on it.
        if (c == '\n' || c == '\r') c = SkipLineEnd(source, c, line);
    }
    return image;
}

}  // namespace

// The writer's own sentence comes first because it can name the link refused; the codes serve when
// there is none.
std::string FileErrorReason(const FileError& error) {
    if (!error.reason.empty()) return error.reason;
    return error.refusal ? platform::SystemErrorText(make_error_code(*error.refusal))
                         : platform::SystemErrorText(error.systemError);
}

std::string DescribeFileError(const FileError& error) {
    switch (error.kind) {
        case FileErrorKind::CannotOpen:
            return "lecture impossible : " + FileErrorReason(error);
        case FileErrorKind::NotANumber:
            return "ce n'est pas un nombre : " + platform::WithoutControlBytes(error.token);
        case FileErrorKind::OutOfRange:
            return "nombre hors limites : " + platform::WithoutControlBytes(error.token);
        case FileErrorKind::CannotWrite:
            return platform::Text("écriture impossible : "_cp) + FileErrorReason(error);
        case FileErrorKind::TooLarge:
            return "fichier trop grand (plus de 1 Mio) : un plan de canaux ou une configuration "
                   "tient en quelques kilo-octets";
    }
    // Reached by a value outside the enumeration alone: every enumerator returns above.
    return "erreur inconnue";
}

// An empty text is no error: it gives an image of zeros.
Expected<Image, FileError> ParseImageText(std::string_view text) {
    TextSource source(text);
    return Parse(source);
}

std::string FormatImageText(const Image& image) {
    std::string text;
    // At most five digits, CR and LF: "65535" takes 7 bytes, so the text does not grow past this.
    text.reserve(kImageWords * 7);
    for (const std::uint16_t word : image) {
        text += std::to_string(word);
        text += "\r\n";
    }
    return text;
}

Expected<Image, FileError> ReadImageFile(const std::filesystem::path& path) {
    const platform::ReadResult text = platform::ReadFileAtMost(path, platform::kTextInputLimit);
    if (!text.bytes) {
        FileError fault;
        fault.kind = text.tooLarge ? FileErrorKind::TooLarge : FileErrorKind::CannotOpen;
        fault.systemError = text.error.value();
        return Unexpected{fault};
    }
    return ParseImageText(*text.bytes);
}

// The error's category says which field takes its code; the other keeps its default.
FileError WriteFailure(const std::filesystem::path& path, const std::error_code& error) {
    FileError fault;
    fault.kind = FileErrorKind::CannotWrite;
    if (error.category() == platform::WriteRefusalCategory())
        fault.refusal = static_cast<platform::WriteRefusal>(error.value());
    else
        fault.systemError = error.value();
    fault.reason = platform::WriteErrorText(path, error);
    return fault;
}

Status<FileError> WriteImageFile(const std::filesystem::path& path, const Image& image) {
    const std::error_code error = platform::WriteFileAtomically(path, FormatImageText(image));
    if (error) return Unexpected{WriteFailure(path, error)};
    return {};
}

Status<FileError> LoadConfigurationFile(const std::filesystem::path& path, Image& image,
                                        WorkingTables& tables) {
    auto read = ReadImageFile(path);
    if (!read) return Unexpected{read.error()};
    // Starts as a copy of the caller's tables, so whatever decoding does not set keeps its present
    // value.
    WorkingTables decoded = tables;
    DecodeImage(*read, decoded);
    image = *read;
    tables = std::move(decoded);
    return {};
}

Expected<DefaultConfiguration, FileError> LoadDefaultConfiguration(
    const std::vector<std::filesystem::path>& dirs) {
    const auto path = platform::FindFileIn(kDefaultConfigurationName, dirs);
    if (!path) {
        FileError fault;
        // The kind is left at its default, CannotOpen.
        fault.systemError = ENOENT;
        return Unexpected{fault};
    }
    auto image = ReadImageFile(*path);
    if (!image) return Unexpected{image.error()};
    return DefaultConfiguration{*image, *path};
}

Expected<DefaultConfiguration, FileError> LoadDefaultConfiguration() {
    return LoadDefaultConfiguration(platform::DataSearchPath());
}

Image DefaultConfigurationImage() {
    WorkingTables tables = StartupTables();

    // "Secret 0": a communication opens on a call, an individual call, a busy channel or the
    // push-to-talk key, and ends on the "HP" key or after 5 s of free channel.
    tables.com.onCallReceived = true;
    tables.com.onIndividualCall = true;
    tables.com.onBusyReceived = true;
    tables.com.onPtt = true;
    tables.com.endBusyWait = 5;
    tables.com.endOnHpKey = true;

    tables.ptt.txOnBusy = true;

    tables.functions.volume = 4;
    tables.functions.speaker = true;
    tables.functions.onOffKey = true;
    tables.functions.ringIndividual = 5;
    tables.functions.ringGroup = 3;
    tables.functions.synthTxDelay = 2;
    tables.functions.synthRxDelay = 2;

    tables.scan.stopTone = kNoTone;

    tables.model = true;
    tables.modelCopy = true;

    Image image;
    // Must come before EncodeImage: the encoder writes over these words, and the bits it does not
    // touch stay at 1.
    image.fill(0xFFFF);
    // Without selective calling the encoder leaves this flag of the selective-call options alone;
    // the erased value would open the audio on a selective call.
    SetBit(6, false, false, image[kPttWord]);
    EncodeImage(tables, image);
    return image;
}

}  // namespace tr8::config
