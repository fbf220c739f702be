/*
 * Runs the radio's serial link through an RFC 2217 server and chooses between such a line and a
 * local device. A port name is parsed into host and port, NetworkLine connects to them, and a
 * reader thread hands arriving bytes to the SerialPort while Send works on the caller's thread.
 * The threads share the client and lost_, which the reader sets when the connection ends. Close
 * has to stop the reader before the client is closed or opened again. LineFor picks the kind of
 * line, and ChosenLine switches between kinds when the two ports differ.
 */
#include "link/network_line.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <utility>

#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::link {

using namespace tr8::platform::literals;

namespace {

// A byte on the line: a start bit, 8 data bits and a stop bit at 9600 bit/s.
constexpr std::int64_t kByteMicroseconds = 10'000'000 / 9600;
// How long a port the server calls busy is tried again before it is taken for busy.
constexpr std::chrono::milliseconds kBusyPatience{1000};

// Only the name is lowered, so the scheme constant itself has to be in lower case to match.
bool StartsWithScheme(std::string_view name) {
    if (name.size() < kNetworkPortScheme.size()) return false;
    for (std::size_t i = 0; i < kNetworkPortScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) != kNetworkPortScheme[i])
            return false;
    return true;
}

// An IPv6 host contains colons, so it is put in brackets to keep the port's colon distinct; other
// hosts read like "radio:2217".
std::string Shown(const platform::NetworkEndpoint& endpoint) {
    const bool v6 = endpoint.host.find(':') != std::string::npos;
    return (v6 ? "[" + endpoint.host + "]" : endpoint.host) + ":" + std::to_string(endpoint.port);
}

}  // namespace

// Looks at the scheme alone. A malformed address still counts as a network port, so that Open can
// answer BadAddress instead of the name being tried as a device.
bool IsNetworkPort(std::string_view name) {
    return StartsWithScheme(name);
}

std::optional<platform::NetworkEndpoint> ParseNetworkPort(std::string_view name) {
    if (!StartsWithScheme(name)) return std::nullopt;
    std::string_view rest = name.substr(kNetworkPortScheme.size());
    // One closing slash is accepted, as in a web address; a second one would end up in the port
    // text and be refused.
    if (!rest.empty() && rest.back() == '/') rest.remove_suffix(1);
    platform::NetworkEndpoint endpoint;
    std::string_view portText;
    if (rest.starts_with('[')) {
        const auto close = rest.find(']');
        // The bracket must be followed directly by a colon. The length is tested first, so the
        // character after the bracket is not read past the end.
        if (close == std::string_view::npos || close + 1 >= rest.size() || rest[close + 1] != ':')
            return std::nullopt;
        endpoint.host = std::string(rest.substr(1, close - 1));
        // Brackets are kept for IPv6 hosts, so "[radio]:2217" is refused.
        if (endpoint.host.find(':') == std::string::npos) return std::nullopt;
        portText = rest.substr(close + 2);
    } else {
        // The last colon divides host and port; earlier ones stay in the host.
        const auto colon = rest.rfind(':');
        if (colon == std::string_view::npos) return std::nullopt;
        endpoint.host = std::string(rest.substr(0, colon));
        portText = rest.substr(colon + 1);
    }
    const bool hostOk = !endpoint.host.empty() &&
                        std::all_of(endpoint.host.begin(), endpoint.host.end(), [](char c) {
                            // std::isalnum needs a value that fits unsigned char, and its answer
                            // above 7Fh depends on the locale, hence the separate limit.
                            const auto u = static_cast<unsigned char>(c);
                            return u < 0x80 && (std::isalnum(u) || c == '.' || c == '-' ||
                                                c == '_' || c == ':' || c == '%');
                        });
    unsigned port = 0;
    // Parsing stops at the first character that is not a digit, so the end is compared too:
    // "2217x" is refused there, "70000" by the range, and a number too big for unsigned by the
    // error code.
    const auto [end, error] =
        std::from_chars(portText.data(), portText.data() + portText.size(), port);
    if (!hostOk || portText.empty() || error != std::errc{} ||
        end != portText.data() + portText.size() || port == 0 || port > 65535)
        return std::nullopt;
    endpoint.port = static_cast<std::uint16_t>(port);
    return endpoint;
}

std::string ShownNetworkPort(std::string_view name) {
    if (const auto endpoint = ParseNetworkPort(name)) return Shown(*endpoint);
    return platform::WithoutControlCharacters(name);
}

// Characters other than letters, digits, dots and dashes become underscores, so the colons of an
// IPv6 host do not reach the file name. Host "radio" with port 2217 gives "radio-2217".
std::string NetworkPortFileName(std::string_view name) {
    const auto endpoint = ParseNetworkPort(name);
    if (!endpoint) return "reseau";
    std::string text;
    for (const char c : endpoint->host) {
        const auto u = static_cast<unsigned char>(c);
        text += std::isalnum(u) || c == '.' || c == '-' ? c : '_';
    }
    return text + "-" + std::to_string(endpoint->port);
}

// Goes from cheap to costly: the addresses are looked up only when the ports agree and the host
// texts differ. One address in common is enough, and a host that yields no address matches
// nothing.
bool SameNetworkPort(std::string_view first, std::string_view second) {
    const auto a = ParseNetworkPort(first);
    const auto b = ParseNetworkPort(second);
    // When either name is not a valid network address, only identical text counts as the same
    // port.
    if (!a || !b) return first == second;
    if (a->port != b->port) return false;
    if (a->host == b->host) return true;
    const auto addressesA = platform::ResolvedAddresses(*a);
    for (const auto& address : platform::ResolvedAddresses(*b))
        if (std::find(addressesA.begin(), addressesA.end(), address) != addressesA.end())
            return true;
    return false;
}

// Builds the message from the error kind. The server's own words in detail are used only for
// refused settings and a lost connection, the system error only in the default case.
std::string NetworkFailureText(const PortFailure& failure) {
    const std::string& where = failure.device;
    switch (failure.error) {
        case PortError::BadAddress:
            return platform::Text("adresse de port réseau invalide : "_cp) + where +
                   platform::Text(" ; la forme est rfc2217://MACHINE:PORT"_cp);
        case PortError::Unresolved:
            return where + platform::Text(
                               " : nom d'hôte introuvable ; vérifiez le nom ou donnez l'adresse "
                               "de la machine"_cp);
        case PortError::Refused:
            return platform::Text("connexion refusée par "_cp) + where +
                   platform::Text(
                       " ; vérifiez que ser2net y sert le port (accepteur telnet(rfc2217))"_cp);
        case PortError::Unreachable:
            return platform::Text("pas de réponse de "_cp) + where +
                   platform::Text(" ; vérifiez le réseau et l'adresse"_cp);
        case PortError::RemoteBusy:
            return platform::Text("port occupé sur "_cp) + where +
                   platform::Text(
                       " : un autre client y est connecté ; fermez-le puis recommencez"_cp);
        case PortError::SettingsRefused:
            return where +
                   platform::Text(" refuse le réglage 9600 bit/s 8N1 sans contrôle de flux ("_cp) +
                   failure.detail + ")";
        case PortError::NotRfc2217:
            return where + platform::Text(
                               " ne répond pas en RFC 2217 ; dans ser2net, l'accepteur doit être "
                               "telnet(rfc2217)"_cp);
        case PortError::Lost: {
            std::string text = platform::Text("liaison perdue avec "_cp) + where;
            if (!failure.detail.empty())
                text += platform::Text(" (le serveur a dit « "_cp) + failure.detail +
                        platform::Text(" »)"_cp);
            text += platform::Text(" ; vérifiez le réseau et le serveur"_cp);
            if (failure.endUnsent) text += EndUnsentText();
            return text;
        }
        default:
            return where + platform::Text(" : connexion impossible ("_cp) +
                   platform::SystemErrorText(failure.systemError) + ")";
    }
}

NetworkLine::NetworkLine(std::string name) : name_(std::move(name)) {}

// Destroying a std::thread that is still joinable ends the program, and the reader uses this
// object, so it has to be joined first.
NetworkLine::~NetworkLine() {
    Close();
}

namespace {

// Kinds without a counterpart become PortError::Other, which NetworkFailureText explains by the
// system error.
PortError ErrorOf(platform::RemoteError error) {
    switch (error) {
        case platform::RemoteError::Unresolved:
            return PortError::Unresolved;
        case platform::RemoteError::Refused:
            return PortError::Refused;
        case platform::RemoteError::Unreachable:
            return PortError::Unreachable;
        case platform::RemoteError::Busy:
            return PortError::RemoteBusy;
        case platform::RemoteError::SettingsRefused:
            return PortError::SettingsRefused;
        case platform::RemoteError::NoComPort:
            return PortError::NotRfc2217;
        case platform::RemoteError::Lost:
            return PortError::Lost;
        case platform::RemoteError::Other:
            break;
    }
    return PortError::Other;
}

}  // namespace

std::optional<PortFailure> NetworkLine::Open(std::uint16_t portNumber, SerialPort& port) {
    // An open line that still works is kept. After a loss the client may still count as open, so
    // lost_ is asked too.
    if (client_.IsOpen() && !lost_.load()) return std::nullopt;
    // Joins a reader left from a lost connection; assigning a new thread to reader_ while the old
    // one is joinable would end the program.
    Close();
    const auto endpoint = ParseNetworkPort(name_);
    if (!endpoint) {
        PortFailure failure{PortError::BadAddress, DeviceName(portNumber), 0};
        failure.remote = true;
        return failure;
    }
    // ser2net keeps a port a moment after its client has gone, while it puts the device back:
    // a command right after another is turned away as busy for that moment. Its notice may be
    // lost to the reset that follows it: a connection closed before a word is asked again too,
    // and once the server has said the port is busy, a later silent close means the same.
    auto failure = client_.Open(*endpoint);
    // The patience is counted from the end of the first attempt. With a pause of 20 ms before each
    // new one, at most 50 more are started.
    const auto giveUp = std::chrono::steady_clock::now() + kBusyPatience;
    const auto again = [](const std::optional<platform::RemoteFailure>& f) {
        return f && (f->error == platform::RemoteError::Busy || f->unanswered);
    };
    bool saidBusy = failure && failure->error == platform::RemoteError::Busy;
    while (again(failure) && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        failure = client_.Open(*endpoint);
        saidBusy = saidBusy || (failure && failure->error == platform::RemoteError::Busy);
    }
    if (failure && failure->unanswered && saidBusy) failure->error = platform::RemoteError::Busy;
    if (failure) {
        PortFailure explained{ErrorOf(failure->error), Shown(*endpoint), failure->systemError};
        explained.remote = true;
        explained.detail = failure->detail;
        return explained;
    }
    // Cleared before the reader starts; done afterwards, it could wipe out a loss the reader had
    // already noted.
    lost_.store(false);
    // Starting a thread can throw. The connection is closed then, so that the line is not left
    // open with nobody reading it.
    try {
        // The reader keeps this pointer, so the port has to outlive it, until Close has joined the
        // thread.
        reader_ = std::thread(&NetworkLine::ReaderLoop, this, &port);
    } catch (...) {
        Close();
        throw;
    }
    return std::nullopt;
}

// Raises RTS, writes, waits for as long as the bytes take at 9600 bit/s, then lowers RTS. The
// caller is blocked for that time.
bool NetworkLine::Send(std::span<const std::uint8_t> bytes) {
    if (!client_.IsOpen() || lost_.load()) return false;
    // Taken before RTS is raised, so the time spent on the two calls counts towards the wait. Ten
    // bytes at 1041 microseconds each end the wait 10410 microseconds after this moment.
    const auto started = std::chrono::steady_clock::now();
    if (!client_.SetRts(true) || !client_.Write(bytes)) return false;
    // The server cannot say when the bytes have left its port: they take their time on the line.
    std::this_thread::sleep_until(
        started +
        std::chrono::microseconds(kByteMicroseconds * static_cast<std::int64_t>(bytes.size())));
    // Asks again for a loss, because the reader may have noted one during the wait.
    return client_.SetRts(false) && !lost_.load();
}

// The order matters: the notification wakes the reader out of its read, the join makes sure it no
// longer uses the client, and only then is the client closed. Must not be called from the reader
// thread, which cannot join itself. A second call finds no thread to join.
void NetworkLine::Close() {
    if (reader_.joinable()) {
        stopReader_.Notify();
        reader_.join();
        // Takes the notification back, or the next reader would be cancelled at its first read.
        stopReader_.Drain();
    }
    client_.Close();
}

std::string NetworkLine::DeviceName(std::uint16_t portNumber) const {
    (void)portNumber;
    return ShownNetworkPort(name_);
}

PortFailure NetworkLine::LostFailure(std::uint16_t portNumber) const {
    PortFailure failure{PortError::Lost, DeviceName(portNumber), 0};
    failure.remote = true;
    return failure;
}

int NetworkLine::ReplyAllowanceMs() const {
    if (!client_.IsOpen()) return 0;
    // Rounds up, so that a short round trip does not become no allowance: 1 gives 1, 1500 gives 2.
    return static_cast<int>((client_.RoundTrip().count() + 999) / 1000);
}

std::string NetworkLine::TakeNotice() {
    // Open and Close leave noticeGiven_ alone, so reconnecting does not repeat the notice. A call
    // that comes while the line is closed does not use it up.
    if (noticeGiven_ || !client_.IsOpen() || client_.ModemLinesConfirmed()) return {};
    noticeGiven_ = true;
    return DeviceName(0) +
           platform::Text(
               " ne confirme pas les réglages de DTR et RTS (c'est le cas devant un "
               "pseudo-terminal) : ils sont envoyés sans attendre de confirmation"_cp);
}

// Body of the reader thread. It ends when Close cancels the read or when the connection closes;
// only the second counts as a loss.
void NetworkLine::ReaderLoop(SerialPort* port) {
    std::uint8_t buffer[256];
    for (;;) {
        const auto result = client_.Read(buffer, stopReader_.Fd());
        if (result.status == platform::SerialReadStatus::Cancelled) return;
        if (result.status == platform::SerialReadStatus::Closed) {
            // Set before the wake-up, so that whoever wakes already finds the line lost.
            lost_.store(true);
            port->WakeWaiter();
            return;
        }
        // Delivered one by one in the order of arrival, since the replies are read as a byte
        // stream.
        for (std::size_t i = 0; i < result.count; ++i) port->Deliver(buffer[i]);
    }
}

namespace {

// COM 1 and COM 2 when either is on the network: the line of the port chosen, made anew when
// the choice moves to the other.
class ChosenLine final : public SerialLine {
  public:
    ChosenLine(PortDevices devices, platform::DiscoveryContext context)
        : devices_(std::move(devices)), context_(std::move(context)) {}

    std::optional<PortFailure> Open(std::uint16_t portNumber, SerialPort& port) override {
        // Chosen again at every opening, because the device found for a port may have changed
        // since the last one.
        const std::string name = ChooseDevice(portNumber, devices_, context_);
        // The same name keeps its line object, so an open line stays open and what it remembers,
        // such as a notice already given, is not lost.
        if (!line_ || name != name_) {
            if (line_) line_->Close();
            name_ = name;
            // The first arm is spelled as a SerialLine pointer because the two arms of the
            // conditional need a common type.
            line_ = IsNetworkPort(name) ? std::unique_ptr<SerialLine>(new NetworkLine(name))
                                        : std::make_unique<DeviceLine>(devices_, context_);
        }
        return line_->Open(portNumber, port);
    }
    // Before the first Open there is no line, so this and the calls below answer as a closed line
    // would.
    bool Send(std::span<const std::uint8_t> bytes) override { return line_ && line_->Send(bytes); }
    void Close() override {
        if (line_) line_->Close();
    }
    bool IsOpen() const override { return line_ && line_->IsOpen(); }
    bool Lost() const override { return line_ && line_->Lost(); }
    std::vector<std::string> OpenNotes() const override {
        return line_ ? line_->OpenNotes() : std::vector<std::string>();
    }
    std::string DeviceName(std::uint16_t portNumber) const override {
        // An open line names itself; otherwise the choice is made afresh, so a name can be given
        // before anything was opened.
        if (line_ && line_->IsOpen()) return line_->DeviceName(portNumber);
        const std::string name = ChooseDevice(portNumber, devices_, context_);
        return IsNetworkPort(name) ? ShownNetworkPort(name) : name;
    }
    PortFailure LostFailure(std::uint16_t portNumber) const override {
        return line_ ? line_->LostFailure(portNumber) : SerialLine::LostFailure(portNumber);
    }
    int ReplyAllowanceMs() const override { return line_ ? line_->ReplyAllowanceMs() : 0; }
    std::string TakeNotice() override { return line_ ? line_->TakeNotice() : std::string(); }

  private:
    PortDevices devices_;
    platform::DiscoveryContext context_;
    std::string name_;
    std::unique_ptr<SerialLine> line_;
};

}  // namespace

std::unique_ptr<SerialLine> LineFor(const std::string& name) {
    if (IsNetworkPort(name)) return std::make_unique<NetworkLine>(name);
    return DeviceLine::Fixed(name);
}

// ChosenLine is needed only when at least one of the two ports is on the network; two local ports
// are left to DeviceLine.
std::unique_ptr<SerialLine> LineFor(const PortDevices& devices,
                                    const platform::DiscoveryContext& context) {
    if (!IsNetworkPort(devices.com1) && !IsNetworkPort(devices.com2))
        return std::make_unique<DeviceLine>(devices, context);
    return std::make_unique<ChosenLine>(devices, context);
}

}  // namespace tr8::link
