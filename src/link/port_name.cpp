/*
 * Turns the text a user gives for a port into one PortName, then derives from it the name shown,
 * the comparison and the backup name. NamePort follows links and finds stable names; the other
 * functions work from its fields, though SamePort still looks up device numbers. A network port is
 * handed to the functions of network_line.h and is never looked up in the file system.
 */
#include "link/port_name.h"

#include <cctype>
#include <filesystem>
#include <system_error>

#include "link/network_line.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::link {

PortName NamePort(std::string given, const platform::DiscoveryContext* machine) {
    PortName name;
    name.given = std::move(given);
    if (IsNetworkPort(name.given)) {
        name.network = true;
        return name;
    }
    std::error_code error;
    const std::string resolved = std::filesystem::canonical(name.given, error).string();
    // A failed lookup leaves `resolved` empty, as does a name that is already the node itself; a
    // stable name is looked for in these two cases.
    if (!error && resolved != name.given) {
        name.resolved = resolved;
    } else if (machine) {
        if (const auto number = platform::CharacterDeviceNumber(name.given)) {
            for (const auto& port : platform::DiscoverSerialPorts(*machine, false))
                if (!port.StableName().empty() &&
                    platform::CharacterDeviceNumber(port.StableName()) == number)
                    name.stable = port.StableName();
        }
    }
    return name;
}

std::string ShownDeviceName(std::string_view device) {
    return platform::Cp437ToUtf8(platform::ShownName(device));
}

std::string ShownPort(const PortName& name, Beside beside) {
    if (name.network) return ShownNetworkPort(name.given);
    // With Beside::Resolved a known stable name is not shown, even when there is no link to
    // follow.
    const std::string& other =
        !name.resolved.empty() || beside == Beside::Resolved ? name.resolved : name.stable;
    const std::string shown = ShownDeviceName(name.given);
    return other.empty() ? shown : shown + " (" + ShownDeviceName(other) + ")";
}

bool SamePort(const PortName& first, const PortName& second) {
    if (first.network || second.network)
        return first.network && second.network && SameNetworkPort(first.given, second.given);
    if (first.given == second.given) return true;
    const auto number = platform::CharacterDeviceNumber(first.given);
    // Without the test of `number`, two names that are no device would both give nothing and
    // compare equal.
    return number && number == platform::CharacterDeviceNumber(second.given);
}

std::string PortFileName(const PortName& name) {
    if (name.network) return NetworkPortFileName(name.given);
    const std::filesystem::path path = name.resolved.empty() ? name.given : name.resolved;
    const std::filesystem::path below = path.lexically_relative("/dev");
    // "/dev/pts/3" becomes "pts/3" here; "/tmp/radio1" would become "../tmp/radio1", so its last
    // part is taken instead.
    const std::string text = below.empty() || below.native().starts_with("..")
                                 ? path.filename().string()
                                 : below.string();
    std::string file;
    for (const char c : text)
        if (std::isalnum(static_cast<unsigned char>(c)) && static_cast<unsigned char>(c) < 0x80)
            file += c;
    if (file.empty()) file = "port";
    return file;
}

}  // namespace tr8::link
