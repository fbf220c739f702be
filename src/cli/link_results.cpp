/*
 * Turns finished link results into the French phrases that tell the user how an operation ended.
 * The functions only build text: they write to no stream and keep no state. They work from a
 * result, the bitset of words received and, where a device name or a stored error is needed, the
 * session that ran the exchange. SafeFailure draws on MissingWords and ProgramConsequence for
 * parts of its sentences.
 */
#include "cli/link_results.h"

namespace tr8::cli {

namespace {

// The plural starts at 2, as in French, so Tally(1, 0) gives "1 radio programmée, 0 échec".
std::string Count(int n, std::string_view one, std::string_view many) {
    return std::to_string(n) + ' ' + std::string(n > 1 ? many : one);
}

}  // namespace

std::string MissingWords(const std::bitset<link::kImageWords>& received, std::size_t first,
                         std::size_t last, bool addresses) {
    std::string list;
    std::size_t w = first;
    while (w <= last) {
        if (received.test(w)) {
            ++w;
            continue;
        }
        // `end` grows to the last missing word of the run without passing `last`. With only 16 to
        // 18 and 20 missing from 0 to 20, the runs are 16-18 and 20-20, giving "16 à 18, 20".
        std::size_t end = w;
        while (end + 1 <= last && !received.test(end + 1)) ++end;
        if (!list.empty()) list += ", ";
        list += std::to_string(w);
        if (end > w) list += " à " + std::to_string(end);
        if (addresses) {
            list += " (" + link::HexWord(link::RadioAddress(w));
            if (end > w) list += " à " + link::HexWord(link::RadioAddress(end));
            list += ")";
        }
        w = end + 1;
    }
    return list;
}

std::string_view BackupNote(bool written) {
    return written ? "" : " ; aucune sauvegarde écrite";
}

std::string IncompleteRead(const Session& session, const std::bitset<link::kImageWords>& received,
                           std::size_t last) {
    return session.Device() + " : lecture incomplète : la radio a fini sans envoyer les mots " +
           MissingWords(received, 0, last, true);
}

// Expects a result that failed: a status other than the three tested gets the "partially
// programmed" wording.
std::string_view ProgramConsequence(const link::LinkResult& result) {
    if (result.status == link::LinkStatus::Unconfirmed)
        return "la programmation n'est pas confirmée";
    if (result.status == link::LinkStatus::Refused) return "la radio n'a pas été programmée";
    if (result.status == link::LinkStatus::NotStarted) return "rien n'a été envoyé à la radio";
    return "la radio n'est que partiellement programmée";
}

std::string SafeFailure(const Session& session, const link::SafeProgramResult& result,
                        const std::bitset<link::kImageWords>& received) {
    switch (result.outcome) {
        case link::SafeOutcome::Verified:
            break;
        case link::SafeOutcome::ReadFailed:
            return session.Describe(result.link) + " ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::BackupFailed:
            // The backup callback of ProgramSparingTheRadio stored this text, so `session` must be
            // the one that ran the programming.
            return session.KeptError() + " ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::ReadIncomplete:
            // The list stops at the last programmed word; gaps above it are not named.
            return "lecture de la radio incomplète (mots " +
                   MissingWords(received, 0, link::kProgrammedWords - 1, true) +
                   " non envoyés) ; rien n'a été écrit dans la radio";
        case link::SafeOutcome::ProgramFailed:
            return session.Describe(result.link) + " ; " +
                   std::string(ProgramConsequence(result.link));
        case link::SafeOutcome::VerifyFailed:
            return session.Describe(result.link) + " ; la programmation n'est pas vérifiée";
        case link::SafeOutcome::Different: {
            std::string text =
                "vérification : le mot " + std::to_string(result.verify.firstDifference) +
                " diffère : envoyé " + std::to_string(result.verify.expected) + ", radio ";
            // `found` is empty when there is no value from the radio to show for that word.
            text += result.verify.found ? std::to_string(*result.verify.found) : "non envoyé";
            return text + " ; recommencez";
        }
    }
    return {};
}
std::string Tally(int programmed, int failed) {
    return Count(programmed, "radio programmée", "radios programmées") + ", " +
           Count(failed, "échec", "échecs");
}

}  // namespace tr8::cli
