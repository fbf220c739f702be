/*
 * Carries out one guarded write on a connected exchange: read, optional merge, optional backup,
 * programming, read back. Control leaves at the first step that falls short, so `ProgramRadio` is
 * reached only after a complete read and a backup that did not report failure. The images read and
 * sent stay in the result, where the caller finds them even after a later step fails.
 */
#include "link/safe_programming.h"

#include "config/radio_words.h"

namespace tr8::link {

SafeProgramResult ProgramSparingTheRadio(RadioExchange& exchange, const config::Image& file,
                                         const SafeProgramming& how) {
    const auto begin = [&](SafeStep step) {
        if (how.stepBegins) how.stepBegins(step);
    };
    SafeProgramResult result;
    begin(SafeStep::Read);
    // Words the radio does not send keep this FFFFh, so a partial read hands back defined values.
    result.before.fill(0xFFFF);
    result.link = exchange.ReadRadio(result.before);
    if (!result.link.Ok()) {
        result.outcome = SafeOutcome::ReadFailed;
        return result;
    }
    if (!exchange.ReadComplete()) {
        result.outcome = SafeOutcome::ReadIncomplete;
        return result;
    }
    result.sent = how.keepRadioWords ? config::KeepRadioWords(file, result.before) : file;
    if (how.backup && !how.backup(result.before, result.sent)) {
        result.outcome = SafeOutcome::BackupFailed;
        return result;
    }
    begin(SafeStep::Program);
    result.link = exchange.ProgramRadio(result.sent);
    if (!result.link.Ok()) {
        result.outcome = SafeOutcome::ProgramFailed;
        return result;
    }

    begin(SafeStep::Verify);
    result.verify = exchange.VerifyRadio(result.sent);
    result.link = result.verify.link;
    switch (result.verify.outcome) {
        case VerifyOutcome::Equal:
            result.outcome = SafeOutcome::Verified;
            break;
        case VerifyOutcome::Different:
            result.outcome = SafeOutcome::Different;
            break;
        case VerifyOutcome::LinkFailure:
        // An Esc here also ends as `VerifyFailed`: the radio has been written but not checked.
        case VerifyOutcome::Abandoned:
            result.outcome = SafeOutcome::VerifyFailed;
            break;
    }
    return result;
}

}  // namespace tr8::link
