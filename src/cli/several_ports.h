#pragma once

// program and verify given several ports (--port over and over, or --all-ports): the radio of
// each driven at once, every port with its own session, thread and waits, on a board.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/commands.h"
#include "cli/link_arguments.h"
#include "cli/link_commands.h"
#include "cli/link_results.h"
#include "cli/link_session.h"

namespace tr8::cli {

// The devices of a command given several ports (--port over and over, or --all-ports); empty
// after a usage error or when none is found (told, with `code` set).
std::vector<std::string> PortsOf(std::string_view command, const LinkArguments& arguments,
                                 LinkEnvironment& environment, Output& io, int noPortCode,
                                 int& code);

using PortJob = std::function<PortOutcome(Session& session, Output& io)>;

// Runs `job` on every port of `devices` at once, each in its own session and thread, so that
// no port ever waits for another; a board shows them all, and a result line per port on
// standard output ends the run. Every port is opened before anything is sent on any: one that
// cannot be, and nothing is sent (`openFailureCode`). The same device twice, under any of its
// names, is a usage error. The exit code: the highest of the ports', and 1 after a signal unless
// a signal is how the run ends (`signalEnds`, a run of one radio after another).
int OnEveryPort(std::string_view command, const Options& options, const LinkArguments& arguments,
                const std::vector<std::string>& devices, Output& io, LinkEnvironment& environment,
                int openFailureCode, const PortJob& job, bool signalEnds = false);

}  // namespace tr8::cli
