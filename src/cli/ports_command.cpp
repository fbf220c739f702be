/*
 * Lists the USB serial ports of the machine and shows which of them COM 1 and COM 2 would use, as
 * text for a person or as JSON for a program. RunPortsWith discovers the ports, has
 * link::ChooseDevice settle a device for each COM number, pairs the two in a list of Listed, and
 * passes that list to WriteJson or WriteText. Both writers receive the chosen device names as
 * well, since a chosen device need not be among the discovered ports.
 */
#include "cli/ports_command.h"

#include <string>
#include <vector>

#include "config/config_json.h"
#include "link/serial_port.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

// Points into the vector of discovered ports without owning anything, so that vector must outlive
// the list and stay unchanged while it is in use.
struct Listed {
    const platform::SerialPortInfo* port;
    std::vector<int> com;  // the COM numbers that would use it
};

// Whether `name` (as --com1 gives it, or as chosen) is this port: its device or its stable name.
bool IsPort(const std::string& name, const platform::SerialPortInfo& port) {
    // Without the check for an empty byId, an empty name would match a port that has no stable
    // name.
    return name == port.device || (!port.byId.empty() && name == port.byId);
}

// Gives the fixed words of the JSON "access" field. They are separate from the French wording in
// WriteText, so that text can change without disturbing programs that read the JSON.
std::string_view AccessName(platform::PortAccess access) {
    switch (access) {
        case platform::PortAccess::Allowed:
            break;
        case platform::PortAccess::JoinGroup:
            return "join-group";
        case platform::PortAccess::GroupHasNothing:
            return "group-has-nothing";
        case platform::PortAccess::Missing:
            return "missing";
    }
    return "allowed";
}

// "FTDI FT232R USB UART, 0403:6001, n° de série A10KXYZ3, pilote ftdi_sio"
std::string Adapter(const platform::SerialPortInfo& port) {
    // Either name may be missing: the space goes in only between two names, and the substitute
    // text appears only when both are empty.
    std::string text = port.manufacturer;
    if (!port.product.empty()) text += (text.empty() ? "" : " ") + port.product;
    if (text.empty()) text = "adaptateur sans nom";
    text += ", " + port.vendorId + ":" + port.productId;
    text += port.serial.empty() ? std::string(", sans numéro de série")
                                : ", n° de série " + port.serial;
    if (!port.driver.empty()) text += ", pilote " + port.driver;
    return text;
}

// Writes one main line per port, with indented lines below it for the stable name and the advice
// on access where there are any. brailleDriver matters only for an empty list.
void WriteText(const std::vector<Listed>& listed, bool brailleDriver, const std::string& com1,
               const std::string& com2, Output& io) {
    if (listed.empty()) {
        io.out
            << "aucun port série USB trouvé (COM 1 serait " << com1 << ").\n"
            << "Causes habituelles : l'adaptateur n'est pas reconnu par le noyau (voyez dmesg) ;\n"
            << "le pilote braille brltty"
            << (brailleDriver ? std::string(", installé sur cette machine,") : std::string())
            << " s'empare des adaptateurs CH340 et CP210x ; un gestionnaire\n"
               "de modem (ModemManager) sonde les ports ttyACM quelques secondes après leur "
               "arrivée.\n";
        return;
    }
    // Remembers which COM numbers were matched to a listed port; the others get a line of their
    // own at the end.
    bool comShown[2] = {false, false};
    for (const Listed& each : listed) {
        const auto& port = *each.port;
        std::string mark;
        for (const int com : each.com) {
            mark += mark.empty() ? "COM " : "+";
            mark += std::to_string(com);
            // Relies on com being 1 or 2, the only numbers RunPortsWith puts in the list.
            comShown[com - 1] = true;
        }
        // Pads to a fixed column: "COM 1+2" takes 7 characters and gets 2 spaces, and a port
        // without a COM number gets 9. The indent further down has the same width, so the two must
        // change together.
        mark.resize(9, ' ');
        io.out << mark << port.device << "  " << Adapter(port) << "  ";
        switch (port.access) {
            case platform::PortAccess::Allowed:
                io.out << "accès permis";
                break;
            case platform::PortAccess::Missing:
                io.out << "absent de /dev";
                break;
            case platform::PortAccess::JoinGroup:
            case platform::PortAccess::GroupHasNothing:
                io.out << "accès refusé";
                break;
        }
        io.out << ", "
               << (port.holders.empty() ? "libre" : "occupé par " + link::HolderList(port.holders))
               << '\n';
        const std::string indent(9, ' ');
        if (!port.byId.empty()) io.out << indent << port.byId << '\n';
        // The advice is in code page 437, hence the conversion before it is written.
        const std::string advice = link::AccessAdvice(port.access, port.group);
        if (!advice.empty()) io.out << indent << platform::Cp437ToUtf8(advice) << '\n';
    }
    // Reached for a device outside the list, such as a port given with --com1 that discovery did
    // not find. COM 2 is left out when it is the same device as COM 1, as its line would only
    // repeat the name.
    if (!comShown[0]) io.out << "COM 1 : " << com1 << '\n';
    if (!comShown[1] && com2 != com1) io.out << "COM 2 : " << com2 << '\n';
}

void WriteJson(const std::vector<Listed>& listed, const std::string& com1, const std::string& com2,
               Output& io) {
    io.out << "{\n  \"com1\": " << config::JsonUtf8String(com1)
           << ",\n  \"com2\": " << config::JsonUtf8String(com2) << ",\n  \"ports\": [";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto& port = *listed[i].port;
        // The separator goes before each entry, so no comma trails the last one. A missing stable
        // name is written as null, while other missing texts stay empty strings.
        io.out << (i == 0 ? "\n" : ",\n")
               << "    {\"device\": " << config::JsonUtf8String(port.device) << ", \"by_id\": "
               << (port.byId.empty() ? "null" : config::JsonUtf8String(port.byId))
               << ", \"vendor_id\": " << config::JsonUtf8String(port.vendorId)
               << ", \"product_id\": " << config::JsonUtf8String(port.productId)
               << ", \"manufacturer\": " << config::JsonUtf8String(port.manufacturer)
               << ", \"product\": " << config::JsonUtf8String(port.product)
               << ", \"serial\": " << config::JsonUtf8String(port.serial)
               << ", \"driver\": " << config::JsonUtf8String(port.driver) << ", \"com\": [";
        for (std::size_t c = 0; c < listed[i].com.size(); ++c)
            io.out << (c ? ", " : "") << listed[i].com[c];
        io.out << "], \"access\": " << config::JsonUtf8String(AccessName(port.access))
               << ", \"group\": " << config::JsonUtf8String(port.group) << ", \"holders\": [";
        for (std::size_t h = 0; h < port.holders.size(); ++h) {
            io.out << (h ? ", " : "")
                   << "{\"name\": " << config::JsonUtf8String(port.holders[h].name)
                   << ", \"pid\": " << port.holders[h].pid << '}';
        }
        io.out << "]}";
    }
    // An empty list closes on the same line, as "ports": [].
    io.out << (listed.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

// The context is a parameter, so discovery and the choice of devices look at the same machine, and
// a caller can supply another one than RunPorts does.
int RunPortsWith(const Options& options, const Arguments& arguments, Output& io,
                 const platform::DiscoveryContext& context) {
    const auto ports = platform::DiscoverSerialPorts(context);
    // An empty string stands for an option that was not given; ParseCommandLine refuses empty
    // values, so the two cannot be confused.
    const link::PortDevices named{options.com1.value_or(""), options.com2.value_or("")};
    // ChooseDevice counts from 0, while the numbers shown and stored in Listed count from 1.
    const std::string com1 = link::ChooseDevice(0, named, context);
    const std::string com2 = link::ChooseDevice(1, named, context);
    std::vector<Listed> listed;
    // The loop must bind by reference: Listed keeps the address, and a copy would be gone after
    // each turn. One port can serve both numbers and then holds 1 and 2.
    for (const auto& port : ports) {
        Listed each{&port, {}};
        if (IsPort(com1, port)) each.com.push_back(1);
        if (IsPort(com2, port)) each.com.push_back(2);
        listed.push_back(std::move(each));
    }
    if (arguments.Flag("--json"))
        WriteJson(listed, com1, com2, io);
    else {
        // Names the adapters and the programs give themselves come from outside: on a terminal
        // their control bytes show as "?".
        platform::MessageStream shown(io.out);
        Output listing{shown, io.err, io.in};
        // The driver is looked up only when no port was found, the one case in which WriteText
        // mentions it.
        WriteText(listed, ports.empty() && platform::BrailleDriverInstalled(context), com1, com2,
                  listing);
    }
    // Comes before the port check, so a failure to finish the output gives kExitFailure even when
    // ports were found. An empty list also gives kExitFailure, in both formats, which lets a
    // script test for a port by the exit status alone.
    if (!FinishOutput(io)) return kExitFailure;
    return ports.empty() ? kExitFailure : kExitOk;
}

int RunPorts(const Options& options, const Arguments& arguments, Output& io) {
    return RunPortsWith(options, arguments, io, platform::ThisAccount());
}

}  // namespace tr8::cli
