/*
 * Turns errors and outside text into something a screen or terminal can show without obeying it.
 * Errors pass through a table of errno values, with the file writer's own refusals told apart
 * first by their category. Text passes through one byte filter, WithoutControlBytes, which the
 * UTF-8, file name and stream versions all end in, each doing its own decoding, conversion or line
 * splitting before it.
 */
#include "platform/system_text.h"

#include <cerrno>

#include "platform/cp437.h"
#include "platform/files.h"

namespace tr8::platform {

using namespace literals;

// Plain literals here are pure ASCII; those with accents go through _cp and Text. An errno without
// a case keeps its number, so 200 ends in "200".
std::string SystemErrorText(int error) {
    switch (error) {
        case 0:
            return "erreur inconnue";
        case ENOENT:
            return Text("fichier ou répertoire introuvable"_cp);
        case EACCES:
        case EPERM:
            return Text("accès refusé"_cp);
        case EISDIR:
            return Text("c'est un répertoire"_cp);
        case ENOTDIR:
            return Text("un élément du chemin n'est pas un répertoire"_cp);
        case ENOSPC:
            return "disque plein";
        case EDQUOT:
            return Text("quota disque dépassé"_cp);
        case EROFS:
            return "support en lecture seule";
        case EIO:
            return Text("erreur d'entrée-sortie"_cp);
        case ENAMETOOLONG:
            return "nom trop long";
        case EMFILE:
        case ENFILE:
            return "trop de fichiers ouverts";
        case EBUSY:
            return Text("occupé par un autre programme"_cp);
        case ENODEV:
        case ENXIO:
            return Text("périphérique absent"_cp);
        case EXDEV:
            return Text("pas sur le même support"_cp);
        case ELOOP:
            return "trop de liens symboliques";
        case EEXIST:
            return Text("existe déjà"_cp);
        case ENOMEM:
            return Text("mémoire insuffisante"_cp);
        case ETXTBSY:
            return Text("fichier en cours d'utilisation"_cp);
        case EFBIG:
            return "fichier trop grand";
        case EINVAL:
            return Text("opération refusée par le système"_cp);
        case ETIMEDOUT:
            return Text("délai dépassé"_cp);
        default:
            return Text("erreur système "_cp) + std::to_string(error);
    }
}

// The category must be tested first, since a refusal's number could equal an unrelated errno.
std::string SystemErrorText(const std::error_code& error) {
    if (error.category() == WriteRefusalCategory()) {
        switch (static_cast<WriteRefusal>(error.value())) {
            case WriteRefusal::NotRegularFile:
                return "ce n'est pas un fichier ordinaire";
            case WriteRefusal::UnprotectedLink:
                return Text("lien d'un autre utilisateur dans un dossier partagé, non suivi"_cp);
            case WriteRefusal::SeveralLinks:
                return Text(
                    "fichier à plusieurs liens physiques, que l'enregistrement séparerait ; "
                    "enregistrez sous un autre nom"_cp);
        }
    }
    // Any other category is read by its value alone, as an errno.
    return SystemErrorText(error.value());
}

std::string WithoutControlBytes(std::string_view text) {
    std::string shown(text);
    for (char& c : shown) {
        // Where char is signed, "é" (82h in CP437) would compare as -126, below 20h, and every
        // accented letter would become "?".
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) c = '?';
    }
    return shown;
}

namespace {

// Wider than its name: C1 controls, direction marks, embeddings, overrides and isolates, line and
// paragraph separators, and U+FEFF.
bool Reorders(char32_t code) {
    return (code >= 0x80 && code < 0xA0) || code == 0x200E || code == 0x200F ||
           (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
           code == 0x2028 || code == 0x2029 || code == 0xFEFF;
}

}  // namespace

// The loop relies on the decoder moving `pos` on, even when it finds no character. Accepted
// characters are copied as their original bytes.
std::string WithoutControlCharacters(std::string_view utf8) {
    std::string shown;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        const std::size_t start = pos;
        const auto code = DecodeWellFormedUtf8(utf8, pos);
        if (!code || Reorders(*code))
            shown += '?';
        else
            shown.append(utf8.substr(start, pos - start));
    }
    // Safe on UTF-8: bytes of a multibyte character are all 80h or above, so only whole ASCII
    // controls, tab and line feed included, are replaced.
    return WithoutControlBytes(shown);
}

// Converted first, so that the filter judges the very bytes to be shown.
std::string ShownName(std::string_view name) {
    return WithoutControlBytes(Utf8ToCp437(name));
}

// The base class is built before filter_, so it starts with no buffer; rdbuf then attaches the
// filter and clears the error state that the missing buffer had set.
MessageStream::MessageStream(std::ostream& target) : std::ostream(nullptr), filter_(target) {
    rdbuf(&filter_);
}

// The filter sets up no buffer of its own, so characters put singly arrive here. An eof argument
// carries nothing to write and counts as success.
MessageStream::Filter::int_type MessageStream::Filter::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    const char ch = traits_type::to_char_type(c);
    return xsputn(&ch, 1) == 1 ? c : traits_type::eof();
}

// Splits at line feeds, which the byte filter would turn into "?": "a", ESC, "b", line feed, "c"
// goes out as "a?b", line feed, "c".
std::streamsize MessageStream::Filter::xsputn(const char* text, std::streamsize count) {
    std::string_view rest(text, static_cast<std::size_t>(count));
    while (!rest.empty()) {
        const std::size_t end = rest.find('\n');
        const std::string_view line = rest.substr(0, end);
        target_ << WithoutControlBytes(line);
        if (end == std::string_view::npos) break;
        target_.put('\n');
        rest.remove_prefix(end + 1);
    }
    // Counts the bytes taken in; 0 tells the stream that the target failed.
    return target_ ? count : 0;
}

int MessageStream::Filter::sync() {
    target_.flush();
    return target_ ? 0 : -1;
}

}  // namespace tr8::platform
