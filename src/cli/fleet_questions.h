#pragma once

// The questions of a run of one radio after another (--confirm, --ask-serial) and the lines
// typed in answer.

#include <mutex>
#include <optional>
#include <string>

#include "cli/commands.h"
#include "cli/link_arguments.h"
#include "cli/link_session.h"

namespace tr8::cli {

// The line of the terminal a person types at, without its surrounding blanks; nothing at the
// end of the input.
std::optional<std::string> ReadAnswer(Output& io);

// The next line typed; nothing at the end of the input or, with `interrupts`, once a signal has
// come, whichever thread it reached.
std::optional<std::string> AnswerLine(Output& io, const Interrupts* interrupts);

// Asks for the serial number of the next radio until six digits come; nothing when the input
// ends (Ctrl-D, Ctrl-C).
std::optional<std::string> AskSerial(Session& session, const std::string& radio, bool confirm,
                                     Output& io);

// Asks for the next radio (`next`: "radio 2", "radio suivante") as the run's options want: its
// serial number (--ask-serial, into `serial`) or Enter (--confirm), one question at a time
// across the ports (`questions`); else only says to plug it in. False when the input ends or a
// signal comes.
bool AwaitNextRadio(Session& session, const LinkArguments& arguments, const std::string& next,
                    std::mutex& questions, std::string& serial, Output& io);

}  // namespace tr8::cli
