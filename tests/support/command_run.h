#pragma once

// Runs the command line as `tr8 ARGS...` would, in the test's own process, and keeps what it
// wrote on each stream.

#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace tr8::testing {

struct CommandResult {
    int code;
    std::string out;
    std::string err;
};

// `input` is what the command reads for a file given as "-".
inline CommandResult InvokeCommand(const std::vector<std::string>& args,
                                   const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::Run(args, in, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace tr8::testing
