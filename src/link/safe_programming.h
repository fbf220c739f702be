#pragma once

// Programming that spares the radio: the radio is read first, completely, and what it held is
// kept as a backup before anything is written; the image sent may keep the radio's own memory
// wherever the configuration has nothing to say; the programming is then checked by reading the
// radio back. The batch command and the EEPROM menu both go through these steps.

#include <functional>

#include "config/image.h"
#include "link/radio_exchange.h"

namespace tr8::link {

enum class SafeStep { Read, Program, Verify };

struct SafeProgramming {
    bool keepRadioWords = false;
    // Called as each step begins (a place to say so on the screen).
    std::function<void(SafeStep)> stepBegins;
    // Keeps what the radio held and what is about to be sent, before anything is written to it;
    // false when what the radio held could not be kept: nothing is then written to the radio,
    // since its memory would exist nowhere else.
    std::function<bool(const config::Image& before, const config::Image& sent)> backup;
};

enum class SafeOutcome {
    Verified,        // programmed, and the radio read back as sent
    ReadFailed,      // the first read did not complete: nothing was written
    ReadIncomplete,  // the first read ended without every word 0..1263: nothing was written
    BackupFailed,    // what the radio held could not be kept: nothing was written
    ProgramFailed,   // the programming did not complete
    VerifyFailed,    // the read back did not complete
    Different,       // the radio read back differs from what was sent
};

struct SafeProgramResult {
    SafeOutcome outcome = SafeOutcome::ReadFailed;
    LinkResult link;         // the failed step's outcome
    VerifyResult verify;     // after the verification step
    config::Image before{};  // what the radio held (after a complete read)
    config::Image sent{};    // what was sent (after the read)
    bool Ok() const { return outcome == SafeOutcome::Verified; }
};

// Read, backup, (merge,) program, verify, on a connected radio.
SafeProgramResult ProgramSparingTheRadio(RadioExchange& exchange, const config::Image& file,
                                         const SafeProgramming& how);

}  // namespace tr8::link
