/*
 * Asks the person at the terminal for the next radio of a series and reads what is typed back.
 * AwaitNextRadio picks the form of the question from the options and, for serial numbers, leaves
 * the asking to AskSerial, which repeats until CheckSerialNumber accepts. An empty optional means
 * the input ended or a signal came, and it travels up as false, which ends the series.
 */
#include "cli/fleet_questions.h"

#include <iostream>

#include "cli/report_command.h"
#include "platform/serial_device.h"

namespace tr8::cli {

std::optional<std::string> ReadAnswer(Output& io) {
    std::string line;
    // An empty line comes back as an empty string, not as nothing, so a bare Enter counts as an
    // answer.
    if (!std::getline(io.Input(), line)) return std::nullopt;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    while (!line.empty() && line.front() == ' ') line.erase(0, 1);
    return line;
}

std::optional<std::string> AnswerLine(Output& io, const Interrupts* interrupts) {
    if (interrupts && &io.Input() == &std::cin) {
        // Lines already buffered would not wake a wait for new input, so the buffer is looked at
        // first.
        while (std::cin.rdbuf()->in_avail() <= 0) {
            const platform::Arrival arrival = platform::WaitInputOrWake(interrupts->Fd());
            // Checked before the arrival, so a signal wins over a line that came with it.
            if (interrupts->Interrupted()) return std::nullopt;
            if (arrival == platform::Arrival::Input) break;
        }
    }
    return ReadAnswer(io);
}

std::optional<std::string> AskSerial(Session& session, const std::string& radio, bool confirm,
                                     Output& io) {
    for (;;) {
        session.Ask(confirm ? "branchez la " + radio +
                                  ", mettez-la sous tension, puis tapez son numéro de série (6 "
                                  "chiffres) et Entrée ; Ctrl-C pour terminer"
                            : radio +
                                  " : numéro de série (6 chiffres) et Entrée ; Ctrl-C pour "
                                  "terminer",
                    io);
        const auto answer = session.Answer(io);
        if (!answer) return std::nullopt;
        const auto refused = CheckSerialNumber(*answer);
        if (!refused) return answer;
        session.Ask(*refused, io);
    }
}

bool AwaitNextRadio(Session& session, const LinkArguments& arguments, const std::string& next,
                    std::mutex& questions, std::string& serial, Output& io) {
    if (!arguments.askSerial && !arguments.confirm) {
        session.Say("branchez la " + next + " et mettez-la sous tension (" + session.Device() +
                    ") ; Ctrl-C pour terminer");
        return true;
    }
    // Held until the answer is in, retries included, so another port's question cannot slip
    // between this one and its reply.
    std::lock_guard question(questions);
    if (arguments.askSerial) {
        const auto given = AskSerial(session, next, arguments.confirm, io);
        if (!given) return false;
        serial = *given;
        return true;
    }
    session.Ask("branchez la " + next +
                    ", mettez-la sous tension, puis appuyez sur Entrée ; Ctrl-C pour terminer",
                io);
    return session.Answer(io).has_value();
}

}  // namespace tr8::cli
