#pragma once

// A port as the user names it, looked at once: a device, a link to one (a stable name under
// /dev/serial/by-id, a bridge's link), or a port on the network (rfc2217://HOST:PORT). Every
// message, board line, result line and backup name is made from this one value.

#include <string>
#include <string_view>

#include "platform/serial_discovery.h"

namespace tr8::link {

struct PortName {
    std::string given;     // as the user gave it
    std::string resolved;  // the device node a link given leads to; empty: none, or the network
    std::string stable;    // the stable name of the device given, when `resolved` is empty
    bool network = false;  // rfc2217://HOST:PORT
};

// The port `given`, its link followed once; without `machine` no stable name is looked for.
PortName NamePort(std::string given, const platform::DiscoveryContext* machine = nullptr);

// A device name as every message shows it: the characters a screen can show, the others (C0
// and C1 controls, bytes that are no UTF-8) as "?"; UTF-8.
std::string ShownDeviceName(std::string_view device);

// What is shown beside the name given, in brackets.
enum class Beside {
    Resolved,          // the node a link leads to ("radio1 (/dev/pts/36)")
    ResolvedOrStable,  // that, or else the device's stable name
};

// The port as the user is told of it: "GIVEN (OTHER)", a network port as HOST:PORT.
std::string ShownPort(const PortName& name, Beside beside);

// True when two names reach one port: the same text, the same device node, or the same
// address and port on the network.
bool SamePort(const PortName& first, const PortName& second);

// The short name of a port for a backup's name: a device's name below /dev with only its
// letters and digits ("/dev/ttyUSB0": "ttyUSB0", "/dev/pts/3": "pts3"), links followed, so that
// two names of one device give one name; "port" when nothing is left. A network port: HOST-PORT.
std::string PortFileName(const PortName& name);

}  // namespace tr8::link
