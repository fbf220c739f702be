#pragma once

// `tr8 ports`: the serial ports a radio's cable may be on, as the technician needs to know them:
// one line per USB serial port with its stable name, what the adapter says it is, its driver,
// whether this account may open it and which program holds it; the devices COM 1 and COM 2 would
// use are marked. `--json` gives the same for scripts.

#include "cli/commands.h"
#include "platform/serial_discovery.h"

namespace tr8::cli {

// The command on the machine seen through `context`.
int RunPortsWith(const Options& options, const Arguments& arguments, Output& io,
                 const platform::DiscoveryContext& context);
int RunPorts(const Options& options, const Arguments& arguments, Output& io);

}  // namespace tr8::cli
