/*
 * Lists the USB serial ports with what is known of each, and which of them COM 1 and COM 2 would
 * use. RunPortsWith discovers the ports, asks the link layer which device each COM number would
 * get, matches the two by name, then hands the same list to the text or the JSON writer. That list
 * points into the discovered ports, which must stay in place until the writing is done. Finding no
 * port still writes the output, but the exit code is a failure.
 */
#include "cli/ports_command.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cli/text_layout.h"
#include "config/config_json.h"
#include "link/serial_port.h"
#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::cli {

namespace {

// The pointer borrows from the vector of discovered ports in RunPortsWith. The numbers in com are
// 1, 2 or both, in that order; WriteText uses them as indexes after subtracting 1.
struct Listed {
    const platform::SerialPortInfo* port;
    std::vector<int> com;  // the COM numbers that would use it
};

// Whether `name` (as --com1 gives it, or as chosen) is this port: its device or one of its
// names under /dev/serial.
bool IsPort(const std::string& name, const platform::SerialPortInfo& port) {
    // A port without an alias holds an empty string there; the checks keep an empty name from
    // matching it.
    return name == port.device || (!port.byId.empty() && name == port.byId) ||
           (!port.byPath.empty() && name == port.byPath);
}

// These words are values that scripts read in the JSON, so changing one breaks its readers. With
// no default case, a compiler that checks switches can point out a new enumerator; until it gets a
// case it would read as "allowed".
std::string_view AccessName(platform::PortAccess access) {
    switch (access) {
        case platform::PortAccess::Allowed:
            break;
        case platform::PortAccess::JoinGroup:
            return "join-group";
        case platform::PortAccess::ReopenSession:
            return "reopen-session";
        case platform::PortAccess::GroupHasNothing:
            return "group-has-nothing";
        case platform::PortAccess::Missing:
            return "missing";
    }
    return "allowed";
}

// Built like AccessName: the value after the switch covers Free and whatever has no case.
std::string_view UseName(platform::PortUse use) {
    switch (use) {
        case platform::PortUse::Free:
            break;
        case platform::PortUse::Held:
            return "held";
        case platform::PortUse::HeldUnseen:
            return "held-unseen";
        case platform::PortUse::Unknown:
            return "unknown";
    }
    return "free";
}

// One line of a port's block: its label in a column of its own, the value laid out beside it.
std::string Detail(std::string_view label, std::string_view value) {
    std::string start = "  " + std::string(label);
    // resize counts bytes while the column is measured on screen, so the missing columns are added
    // to the byte length. The label "accès" with its indent is 8 bytes but 7 columns: 8 + 14 - 7 =
    // 15 bytes, which show as 14 columns. The min makes a longer label get no padding instead of a
    // wrapped subtraction.
    start.resize(start.size() + 14 - std::min<std::size_t>(14, Columns(start)), ' ');
    return WrappedText(value, start, std::string(14, ' '));
}

// A name to be copied (a device, a link of /dev/serial) beside its label when it fits, else
// whole on the line below: never cut, so that a copy gives all of it.
std::string NameDetail(std::string_view label, std::string_view name) {
    std::string line = Detail(label, "");
    // Takes off the line feed that ends a Detail line, so that the name can follow on the same
    // line.
    line.pop_back();
    if (Columns(line) + Columns(name) <= kTerminalColumns) return line + std::string(name) + '\n';
    return "  " + std::string(label) + "\n    " + std::string(name) + '\n';
}

// "QinHeng Electronics CH340 serial converter (1a86:7523)", or the numbers alone when the
// hardware database does not know the chip.
std::string Chip(const platform::SerialPortInfo& port) {
    // Either part may be empty: the space goes in only between two known parts, and the numbers
    // stand without parentheses when both are missing.
    std::string name = port.chipVendor;
    if (!port.chipModel.empty()) name += (name.empty() ? "" : " ") + port.chipModel;
    const std::string numbers = port.vendorId + ":" + port.productId;
    return name.empty() ? numbers : name + " (" + numbers + ")";
}

std::string Access(const platform::SerialPortInfo& port) {
    switch (port.access) {
        case platform::PortAccess::Allowed:
            return "permis";
        case platform::PortAccess::Missing:
            return "absent de /dev";
        case platform::PortAccess::JoinGroup:
        case platform::PortAccess::ReopenSession:
        case platform::PortAccess::GroupHasNothing:
            break;
    }
    // The three refusals share this ending, where the advice depends on the access value and the
    // group. It comes as CP437 and is converted, since the rest of the listing is UTF-8.
    return "refusé : " + platform::Cp437ToUtf8(link::AccessAdvice(port.access, port.group));
}

std::string Use(const platform::SerialPortInfo& port) {
    switch (port.use) {
        case platform::PortUse::Free:
            break;
        case platform::PortUse::Held:
            // Held is the one case that names the holders; the other busy or unknown cases have
            // only a fixed text.
            return "occupé par " + link::HolderList(port.holders);
        case platform::PortUse::HeldUnseen:
            return "occupé (processus invisible)";
        case platform::PortUse::Unknown:
            return "inconnu (les programmes des autres comptes ne se voient pas)";
    }
    return "libre";
}

// Each port a block of short lines, for a terminal of 80 columns:
//   COM 1    /dev/ttyUSB1
//     nom stable  /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10KXYZ3-if00-port0
//     adaptateur  FTDI FT232R USB UART
//     ...
void WriteText(const std::vector<Listed>& listed, bool brailleDriver, const std::string& com1,
               const std::string& com2, Output& io) {
    if (listed.empty()) {
        io.out << Reflowed(
            "aucun port série USB trouvé (COM 1 serait " + com1 +
            ").\n\nCauses habituelles : l'adaptateur n'est pas reconnu par le noyau "
            "(voyez dmesg) ; le pilote braille brltty" +
            (brailleDriver ? std::string(", installé sur cette machine,") : std::string()) +
            " s'empare des adaptateurs CH340 et CP210x ; un gestionnaire de modem "
            "(ModemManager) sonde les ports ttyACM quelques secondes après leur "
            "arrivée.\n");
        return;
    }
    // Remembers which COM numbers were marked on a listed port; the others get a line of their own
    // at the end.
    bool comShown[2] = {false, false};
    bool first = true;
    for (const Listed& each : listed) {
        const auto& port = *each.port;
        std::string mark;
        for (const int com : each.com) {
            // A port used by both becomes "COM 1+2": the first number brings the prefix, the
            // second only a plus sign. The resize below brings it to 9 characters, or to 9 spaces
            // for an unmarked port, so the devices line up.
            mark += mark.empty() ? "COM " : "+";
            mark += std::to_string(com);
            comShown[com - 1] = true;
        }
        mark.resize(9, ' ');
        if (!first) io.out << '\n';
        first = false;
        io.out << WrappedText(port.device, mark, "  ");
        if (!port.StableName().empty()) io.out << NameDetail("nom stable", port.StableName());
        // The path is left out when it already serves as the stable name, which would print it
        // twice.
        if (!port.byPath.empty() && port.byPath != port.StableName())
            io.out << NameDetail("chemin", port.byPath);
        if (!port.byId.empty() && port.byIdShared) {
            io.out << NameDetail("by-id", port.byId)
                   << Detail("attention",
                             "un adaptateur identique (mêmes identifiants, même numéro de série "
                             "ou aucun) partage ce nom by-id, qui désigne le dernier branché : "
                             "il ne dit pas quel câble c'est");
        }
        std::string adapter = port.manufacturer;
        if (!port.product.empty()) adapter += (adapter.empty() ? "" : " ") + port.product;
        io.out << Detail("adaptateur", adapter.empty() ? "sans nom" : adapter)
               << Detail("puce", Chip(port))
               << Detail("n° de série", port.serial.empty() ? "aucun" : port.serial);
        if (!port.location.empty()) io.out << Detail("prise USB", port.location);
        if (!port.driver.empty()) io.out << Detail("pilote", port.driver);
        io.out << Detail("accès", Access(port)) << Detail("état", Use(port));
    }
    if (!comShown[0]) io.out << "\nCOM 1 : " << com1 << '\n';
    // When both numbers lead to the same device, the COM 1 mark or line already tells it, so COM 2
    // gets no line. The blank line before this tail comes once: with COM 1 if that was printed,
    // otherwise here.
    if (!comShown[1] && com2 != com1)
        io.out << (comShown[0] ? "\n" : "") << "COM 2 : " << com2 << '\n';
}

// The JSON is put together by hand, so each text value must go through JsonUtf8String to be
// quoted. A missing by_id or by_path is null, while the other texts stay as empty strings.
void WriteJson(const std::vector<Listed>& listed, const std::string& com1, const std::string& com2,
               Output& io) {
    io.out << "{\n  \"com1\": " << config::JsonUtf8String(com1)
           << ",\n  \"com2\": " << config::JsonUtf8String(com2) << ",\n  \"ports\": [";
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const auto& port = *listed[i].port;
        // The separator comes before each entry, so none is left trailing after the last one.
        io.out << (i == 0 ? "\n" : ",\n")
               << "    {\"device\": " << config::JsonUtf8String(port.device) << ", \"by_id\": "
               << (port.byId.empty() ? "null" : config::JsonUtf8String(port.byId))
               << ", \"by_id_shared\": " << (port.byIdShared ? "true" : "false")
               << ", \"by_path\": "
               << (port.byPath.empty() ? "null" : config::JsonUtf8String(port.byPath))
               << ", \"location\": " << config::JsonUtf8String(port.location)
               << ", \"vendor_id\": " << config::JsonUtf8String(port.vendorId)
               << ", \"product_id\": " << config::JsonUtf8String(port.productId)
               << ", \"manufacturer\": " << config::JsonUtf8String(port.manufacturer)
               << ", \"product\": " << config::JsonUtf8String(port.product)
               << ", \"serial\": " << config::JsonUtf8String(port.serial)
               << ", \"driver\": " << config::JsonUtf8String(port.driver)
               << ", \"chip_vendor\": " << config::JsonUtf8String(port.chipVendor)
               << ", \"chip_model\": " << config::JsonUtf8String(port.chipModel) << ", \"com\": [";
        for (std::size_t c = 0; c < listed[i].com.size(); ++c)
            io.out << (c ? ", " : "") << listed[i].com[c];
        io.out << "], \"access\": " << config::JsonUtf8String(AccessName(port.access))
               << ", \"group\": " << config::JsonUtf8String(port.group)
               << ", \"use\": " << config::JsonUtf8String(UseName(port.use)) << ", \"holders\": [";
        for (std::size_t h = 0; h < port.holders.size(); ++h) {
            io.out << (h ? ", " : "")
                   << "{\"name\": " << config::JsonUtf8String(port.holders[h].name)
                   << ", \"pid\": " << port.holders[h].pid << '}';
        }
        io.out << "]}";
    }
    // With no port the bracket closes at once and gives "ports": []; otherwise it goes on a line
    // of its own.
    io.out << (listed.empty() ? "]\n}\n" : "\n  ]\n}\n");
}

}  // namespace

int RunPortsWith(const Options& options, const Arguments& arguments, Output& io,
                 const platform::DiscoveryContext& context) {
    const auto ports = platform::DiscoverSerialPorts(context);
    // An option that was not given reaches ChooseDevice as an empty name. The choice uses the same
    // context as the discovery, so that the names compared below belong to the same machine.
    const link::PortDevices named{options.com1.value_or(""), options.com2.value_or("")};
    const std::string com1 = link::ChooseDevice(0, named, context);
    const std::string com2 = link::ChooseDevice(1, named, context);
    std::vector<Listed> listed;
    for (const auto& port : ports) {
        // The address stays valid because ports is const and outlives listed. Both tests can
        // succeed, which is how one port carries two COM numbers.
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
        // Only the output stream is replaced; errors and input remain those of io. The JSON branch
        // writes to io.out directly.
        Output listing{shown, io.err, io.in};
        // The driver is looked up only when no port was found, the one case in which WriteText
        // uses the answer.
        WriteText(listed, ports.empty() && platform::BrailleDriverInstalled(context), com1, com2,
                  listing);
    }
    // A failed output comes first: it gives a failure even when ports were found.
    if (!FinishOutput(io)) return kExitFailure;
    return ports.empty() ? kExitFailure : kExitOk;
}

int RunPorts(const Options& options, const Arguments& arguments, Output& io) {
    return RunPortsWith(options, arguments, io, platform::ThisAccount());
}

}  // namespace tr8::cli
