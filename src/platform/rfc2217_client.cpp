/*
 * Speaks telnet with the COM-PORT option over a TCP socket, so that a serial port on another
 * machine can be set up, read and written. Open comes first: it connects, sends the negotiation
 * and the settings in one burst, then decodes what arrives until the five settings are answered or
 * time runs out. Outgoing bytes pass through SendRaw, whose mutex keeps commands and line data
 * from mixing. Incoming bytes pass through Decode, shared by Open and Read, which keeps its place
 * between reads and hands commands to Command and Subnegotiation, so reading can also send
 * replies. Close asks for RTS and DTR to be dropped before the socket goes.
 */
#include "platform/rfc2217_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <string_view>

namespace tr8::platform {

namespace {

// Telnet (RFC 854) and its COM-PORT option (RFC 2217).
constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251, kSb = 250,
                       kSe = 240;
// Echo is accepted from the server but refused when the server asks it of this end; see Command.
constexpr std::uint8_t kBinary = 0, kEcho = 1, kSuppressGoAhead = 3, kComPort = 44;
// Client-to-server codes; the server answers each with the code plus 100.
constexpr std::uint8_t kSetBaud = 1, kSetDataSize = 2, kSetParity = 3, kSetStopSize = 4,
                       kSetControl = 5;
// A reply to kSetBaud (1) thus arrives as code 101, one to kSetControl (5) as 105.
constexpr std::uint8_t kServerOffset = 100;
constexpr std::uint8_t kParityNone = 1, kStopOne = 1;
// Flow control, DTR and RTS share the one code kSetControl, so only the value tells a request, or
// its answer, from another.
constexpr std::uint8_t kFlowNone = 1, kDtrOn = 8, kDtrOff = 9, kRtsOn = 11, kRtsOff = 12;
constexpr std::uint32_t kBaud = 9600;
// Bytes beyond this are dropped while the decoder goes on looking for the end marker, so a server
// that never ends a subnegotiation cannot make sub_ grow without limit.
constexpr std::size_t kLongestSubnegotiation = 64;

using Clock = std::chrono::steady_clock;

// Clamped at zero because poll takes a negative timeout as "wait for ever", which would turn a
// deadline just passed into no deadline at all.
int MsLeft(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Numeric on both parts, so no reverse lookup is made and two names of one host give the same
// text. Empty when the address cannot be converted.
std::string AddressText(const sockaddr* address) {
    char host[NI_MAXHOST] = {};
    char service[NI_MAXSERV] = {};
    const socklen_t size =
        address->sa_family == AF_INET6 ? sizeof(sockaddr_in6) : sizeof(sockaddr_in);
    if (::getnameinfo(address, size, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return {};
    return std::string(host) + " " + service;
}

// Owns the list getaddrinfo allocates and frees it at the end of its scope. Copying is barred
// because two owners would free the same list twice.
struct AddressList {
    addrinfo* first = nullptr;
    int error = 0;
    AddressList(const NetworkEndpoint& endpoint, int socketType) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = socketType;
        const std::string service = std::to_string(endpoint.port);
        error = ::getaddrinfo(endpoint.host.c_str(), service.c_str(), &hints, &first);
        // A null `first` is how callers recognise a failed lookup, and it also keeps the
        // destructor from freeing anything.
        if (error != 0) first = nullptr;
    }
    ~AddressList() {
        if (first) ::freeaddrinfo(first);
    }
    AddressList(const AddressList&) = delete;
    AddressList& operator=(const AddressList&) = delete;
};

// A non-blocking connection to one address within `end`; the descriptor, or -1 with errno set.
int ConnectOne(const addrinfo& address, Clock::time_point end) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK,
                            address.ai_protocol);
    if (fd < 0) return -1;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        // A non-blocking connect normally reports EINPROGRESS and goes on in the background;
        // another error is final for this address.
        if (errno != EINPROGRESS) {
            // Kept aside because close may overwrite errno, which Open reads to classify the
            // failure.
            const int error = errno;
            ::close(fd);
            errno = error;
            return -1;
        }
        pollfd wait{fd, POLLOUT, 0};
        int ready = 0;
        do {
            ready = ::poll(&wait, 1, MsLeft(end));
        } while (ready < 0 && errno == EINTR);
        // Stands unless poll reports the socket ready: a wait that runs out is thus a timeout.
        // When it is ready, SO_ERROR replaces it with the outcome of the connect, 0 for success;
        // writability alone does not mean connected.
        int error = ETIMEDOUT;
        socklen_t size = sizeof error;
        if (ready > 0) ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) {
            ::close(fd);
            errno = error;
            return -1;
        }
    }
    return fd;
}

// The first line of printable text a server said before it closed, short enough for a message:
// ser2net says why it turns a client away ("Port already in use", a device it cannot open).
std::string FirstWords(const std::vector<std::uint8_t>& text) {
    std::string line;
    for (const auto byte : text) {
        // Line ends before the first text are skipped and the next one stops the scan: "\r\nPort
        // already in use\r\nbye" gives "Port already in use".
        if (byte == '\r' || byte == '\n') {
            if (!line.empty()) break;
            continue;
        }
        if (byte >= 0x20 && byte < 0x7f && line.size() < 80) line += static_cast<char>(byte);
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// Compared in lower case, so the wording is found whatever its capitals.
bool ContainsInUse(const std::vector<std::uint8_t>& text) {
    std::string lower;
    for (const auto byte : text) lower += static_cast<char>(std::tolower(byte));
    return lower.find("in use") != std::string::npos;
}

}  // namespace

std::vector<std::string> ResolvedAddresses(const NetworkEndpoint& endpoint) {
    std::vector<std::string> addresses;
    const AddressList list(endpoint, SOCK_STREAM);
    for (const addrinfo* a = list.first; a; a = a->ai_next) {
        std::string text = AddressText(a->ai_addr);
        // Linear search keeps the resolver's order while dropping repeats, which a name listed
        // twice for one address would give.
        if (!text.empty() && std::find(addresses.begin(), addresses.end(), text) == addresses.end())
            addresses.push_back(std::move(text));
    }
    return addresses;
}

Rfc2217Client::~Rfc2217Client() {
    Close();
}

std::optional<RemoteFailure> Rfc2217Client::Open(const NetworkEndpoint& endpoint,
                                                 int connectLimitMs, int settingsLimitMs) {
    // Lets an open client be opened again without leaking the earlier socket.
    Close();
    const AddressList list(endpoint, SOCK_STREAM);
    if (!list.first) return RemoteFailure{RemoteError::Unresolved, list.error, {}};
    // One deadline for all the addresses together: with 5000 ms, a first address that uses 4000
    // leaves 1000 for the rest. The name lookup comes before it and is not counted.
    const auto connectEnd = Clock::now() + std::chrono::milliseconds(connectLimitMs);
    int lastError = 0;
    bool refused = false;
    for (const addrinfo* a = list.first; a && fd_ < 0; a = a->ai_next) {
        fd_ = ConnectOne(*a, connectEnd);
        if (fd_ < 0) {
            lastError = errno;
            // Remembered across addresses, since a refusal proves a host answered: refused on one
            // address and timed out on the next is still reported as Refused.
            refused = refused || lastError == ECONNREFUSED;
        }
    }
    if (fd_ < 0) {
        if (refused) return RemoteFailure{RemoteError::Refused, ECONNREFUSED, {}};
        if (lastError == ETIMEDOUT || lastError == ENETUNREACH || lastError == EHOSTUNREACH)
            return RemoteFailure{RemoteError::Unreachable, lastError, {}};
        return RemoteFailure{RemoteError::Other, lastError, {}};
    }
    // Every line is one small write that must leave at once.
    const int on = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);

    // A previous connection may have ended in the middle of a command; without this reset the
    // first bytes of the new one would be taken as its continuation.
    decoding_ = Decoding::Data;
    std::fill(std::begin(willSent_), std::end(willSent_), false);
    std::fill(std::begin(doSent_), std::end(doSent_), false);
    baud_.reset();
    dataSize_.reset();
    parity_.reset();
    stopSize_.reset();
    flow_.reset();
    dtrConfirmed_.store(false);
    textBeforeOption_.clear();
    sawTelnet_ = false;

    // Marked before the request goes out, so that the server's DO or WILL in reply is no change of
    // state and Command does not answer it again.
    willSent_[kComPort] = willSent_[kBinary] = doSent_[kBinary] = true;
    std::vector<std::uint8_t> request = {kIac,    kWill, kComPort, kIac,   kWill,
                                         kBinary, kIac,  kDo,      kBinary};
    // Frames one setting as IAC SB COM-PORT code value IAC SE. A 255 within the value is doubled,
    // or the server would read it as the start of a command.
    const auto sub = [&request](std::uint8_t code, std::initializer_list<std::uint8_t> value) {
        request.insert(request.end(), {kIac, kSb, kComPort, code});
        for (const auto byte : value) {
            request.push_back(byte);
            if (byte == kIac) request.push_back(kIac);
        }
        request.insert(request.end(), {kIac, kSe});
    };
    // The speed goes as four bytes, highest first: 9600 is 0x2580, sent as 0, 0, 0x25, 0x80.
    sub(kSetBaud, {static_cast<std::uint8_t>(kBaud >> 24), static_cast<std::uint8_t>(kBaud >> 16),
                   static_cast<std::uint8_t>(kBaud >> 8), static_cast<std::uint8_t>(kBaud)});
    sub(kSetDataSize, {8});
    sub(kSetParity, {kParityNone});
    sub(kSetStopSize, {kStopOne});
    sub(kSetControl, {kFlowNone});
    sub(kSetControl, {kDtrOn});
    // Taken before the send, so that the round trip covers both directions; the settings limit
    // counts from here too.
    const auto asked = Clock::now();
    // A server that refuses the client at once may have closed already: what it said is read
    // all the same.
    (void)SendRaw(request);

    const auto settingsEnd = asked + std::chrono::milliseconds(settingsLimitMs);
    // Means answered, not agreed to: the values are compared after the loop. DTR is not waited
    // for, since some servers never confirm it.
    const auto confirmed = [this] { return baud_ && dataSize_ && parity_ && stopSize_ && flow_; };
    std::uint8_t buffer[512];
    while (!confirmed()) {
        pollfd wait{fd_, POLLIN, 0};
        const int ready = ::poll(&wait, 1, MsLeft(settingsEnd));
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) break;
        const long got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        // Zero is an orderly close by the server and carries no errno; a negative count is a
        // failure such as a reset.
        if (got <= 0) {
            const int error = got < 0 ? errno : 0;
            const bool busy = ContainsInUse(textBeforeOption_);
            std::string words = FirstWords(textBeforeOption_);
            // A reset throws away what the server said and was not read yet.
            const bool unanswered = !busy && words.empty();
            ::close(fd_);
            fd_ = -1;
            return RemoteFailure{busy ? RemoteError::Busy : RemoteError::Lost, error,
                                 std::move(words), unanswered};
        }
        // Decode may fill baud_ through Subnegotiation, so its state is noted first; the round
        // trip is then measured only on the read that brought the speed's answer.
        const bool hadBaud = baud_.has_value();
        std::uint8_t data[sizeof buffer];
        const std::size_t count = Decode(buffer, static_cast<std::size_t>(got), data);
        textBeforeOption_.insert(textBeforeOption_.end(), data, data + count);
        if (!hadBaud && baud_)
            roundTrip_ =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - asked);
    }
    std::optional<RemoteFailure> failure;
    // The order matters: a busy notice is plain text and would otherwise pass for a server without
    // telnet. One that spoke telnet but left a setting unanswered ends in the last case.
    if (!confirmed()) {
        if (ContainsInUse(textBeforeOption_))
            failure = RemoteFailure{RemoteError::Busy, 0, {}};
        else if (!sawTelnet_)
            failure = RemoteFailure{RemoteError::NoComPort, 0, {}};
        else
            failure = RemoteFailure{RemoteError::SettingsRefused, 0, "pas de confirmation"};
    } else if (*baud_ != kBaud) {
        failure = RemoteFailure{RemoteError::SettingsRefused, 0,
                                std::to_string(*baud_) + " bit/s au lieu de 9600"};
    } else if (*dataSize_ != 8 || *parity_ != kParityNone || *stopSize_ != kStopOne) {
        failure = RemoteFailure{RemoteError::SettingsRefused, 0, "format 8N1 refusé"};
    } else if (*flow_ != kFlowNone) {
        failure = RemoteFailure{RemoteError::SettingsRefused, 0, "contrôle de flux imposé"};
    }
    if (failure) {
        ::close(fd_);
        fd_ = -1;
        return failure;
    }
    // Bytes that came before the port was set up are not the radio's answer to anything.
    textBeforeOption_.clear();
    return std::nullopt;
}

bool Rfc2217Client::SendRaw(const std::vector<std::uint8_t>& bytes) {
    // Held for the whole buffer, not for each send: a partial send followed by another thread's
    // bytes would split a telnet command or a line. Replies sent while decoding come through here
    // as well.
    std::lock_guard lock(writeMutex_);
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a connection closed by the server an error returned here rather than
        // a SIGPIPE, which by default ends the program.
        const long sent = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && errno == EAGAIN) {
            pollfd wait{fd_, POLLOUT, 0};
            // The 5 s apply to each wait for room, not to the whole buffer, so a slow connection
            // that keeps taking bytes is not cut off.
            if (::poll(&wait, 1, 5000) <= 0) return false;
            continue;
        }
        if (sent <= 0) return false;
        done += static_cast<std::size_t>(sent);
    }
    return true;
}

bool Rfc2217Client::SendControl(std::uint8_t value) {
    // The value is not escaped: the callers pass only control codes from 9 to 12, never 255.
    return SendRaw({kIac, kSb, kComPort, kSetControl, value, kIac, kSe});
}

bool Rfc2217Client::SetRts(bool on) {
    return SendControl(on ? kRtsOn : kRtsOff);
}

bool Rfc2217Client::Write(std::span<const std::uint8_t> bytes) {
    std::vector<std::uint8_t> escaped;
    escaped.reserve(bytes.size() + 8);
    for (const auto byte : bytes) {
        escaped.push_back(byte);
        // For example 0x41 0xFF leaves as 0x41 0xFF 0xFF, which the server's decoder turns back
        // into the two bytes.
        if (byte == kIac) escaped.push_back(kIac);
    }
    return SendRaw(escaped);
}

SerialReadResult Rfc2217Client::Read(std::span<std::uint8_t> buffer, int cancelFd) {
    if (fd_ < 0) return {SerialReadStatus::Closed, 0};
    for (;;) {
        pollfd waits[2] = {{fd_, POLLIN, 0}, {cancelFd, POLLIN, 0}};
        // No time limit: without a `cancelFd` (negative) only data or the end of the connection
        // wakes this wait.
        const int ready = ::poll(waits, cancelFd >= 0 ? 2 : 1, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return {SerialReadStatus::Closed, 0};
        }
        // Checked before the socket, so a cancel wins over data that arrived with it; that data
        // stays unread in the socket.
        if (cancelFd >= 0 && (waits[1].revents & POLLIN)) return {SerialReadStatus::Cancelled, 0};
        std::uint8_t raw[512];
        // Reading no more than `buffer` holds is enough of a bound, because Decode never yields
        // more bytes than it takes. `buffer` must not be empty: a receive of zero bytes returns 0,
        // just as a closed connection does.
        const long got = ::recv(fd_, raw, std::min(sizeof raw, buffer.size()), MSG_DONTWAIT);
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got <= 0) return {SerialReadStatus::Closed, 0};
        // A server that passes a reply on in several small segments, waiting for each to be
        // acknowledged before the next (Nagle's rule), would otherwise wait for our delayed
        // acknowledgement, some 40 ms a reply. The system turns quick acknowledgement off again
        // by itself, so it is asked for after every read.
        const int on = 1;
        ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
        return {SerialReadStatus::Data, Decode(raw, static_cast<std::size_t>(got), buffer.data())};
    }
}

// Works byte by byte with its state in decoding_, so a command cut anywhere between two reads is
// still recognised: a read ending in 0xFF yields nothing for it, and a 0xFF opening the next read
// then yields one data byte. `out` needs room for `size` bytes.
std::size_t Rfc2217Client::Decode(const std::uint8_t* data, std::size_t size, std::uint8_t* out) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte = data[i];
        switch (decoding_) {
            case Decoding::Data:
                if (byte == kIac)
                    decoding_ = Decoding::Iac;
                else
                    out[count++] = byte;
                break;
            case Decoding::Iac:
                sawTelnet_ = true;
                // Tested before the verbs, since 255 would also satisfy the range check that
                // follows for WILL to DONT (251 to 254).
                if (byte == kIac) {
                    out[count++] = byte;
                    decoding_ = Decoding::Data;
                } else if (byte >= kWill) {
                    verb_ = byte;
                    decoding_ = Decoding::Verb;
                } else if (byte == kSb) {
                    sub_.clear();
                    decoding_ = Decoding::Sub;
                } else {
                    decoding_ = Decoding::Data;  // NOP, GA and the like carry nothing
                }
                break;
            case Decoding::Verb:
                Command(verb_, byte);
                decoding_ = Decoding::Data;
                break;
            case Decoding::Sub:
                if (byte == kIac)
                    decoding_ = Decoding::SubIac;
                else if (sub_.size() < kLongestSubnegotiation)
                    sub_.push_back(byte);
                break;
            case Decoding::SubIac:
                if (byte == kIac) {
                    if (sub_.size() < kLongestSubnegotiation) sub_.push_back(byte);
                    decoding_ = Decoding::Sub;
                } else {
                    // Only IAC SE completes a subnegotiation; after any other byte what was
                    // collected is ignored and decoding returns to line data.
                    if (byte == kSe) Subnegotiation();
                    decoding_ = Decoding::Data;
                }
                break;
        }
    }
    return count;
}

void Rfc2217Client::Command(std::uint8_t verb, std::uint8_t option) {
    // Only a change of state is answered, so that two ends never answer each other forever.
    const bool ours = option == kBinary || option == kSuppressGoAhead || option == kComPort;
    const bool theirs = option == kBinary || option == kSuppressGoAhead || option == kEcho;
    switch (verb) {
        case kDo:
            // After Open, a DO for COM-PORT finds the option already marked and gets no reply. One
            // for suppress-go-ahead is accepted once, and one for an option not supported here is
            // refused each time.
            if (ours && !willSent_[option]) {
                willSent_[option] = true;
                (void)SendRaw({kIac, kWill, option});
            } else if (!ours) {
                (void)SendRaw({kIac, kWont, option});
            }
            break;
        case kDont:
            // Switching off is acknowledged only if the option was on; the mark is cleared so that
            // a later DO can switch it on again.
            if (willSent_[option]) {
                willSent_[option] = false;
                (void)SendRaw({kIac, kWont, option});
            }
            break;
        case kWill:
            if (theirs && !doSent_[option]) {
                doSent_[option] = true;
                (void)SendRaw({kIac, kDo, option});
            } else if (!theirs) {
                (void)SendRaw({kIac, kDont, option});
            }
            break;
        case kWont:
            if (doSent_[option]) {
                doSent_[option] = false;
                (void)SendRaw({kIac, kDont, option});
            }
            break;
        default:
            break;
    }
}

void Rfc2217Client::Subnegotiation() {
    // Three bytes are the least that carry an option, a code and one value byte, which makes
    // value[0] valid in the cases below.
    if (sub_.size() < 3 || sub_[0] != kComPort) return;
    const std::uint8_t code = sub_[1];
    const std::span<const std::uint8_t> value(sub_.data() + 2, sub_.size() - 2);
    switch (code) {
        case kServerOffset + kSetBaud:
            // The speed needs all four bytes; a shorter answer leaves baud_ unset, and so
            // unconfirmed. 0, 0, 0x25, 0x80 gives 0x2580, or 9600.
            if (value.size() >= 4)
                baud_ = (std::uint32_t{value[0]} << 24) | (std::uint32_t{value[1]} << 16) |
                        (std::uint32_t{value[2]} << 8) | value[3];
            break;
        case kServerOffset + kSetDataSize:
            dataSize_ = value[0];
            break;
        case kServerOffset + kSetParity:
            parity_ = value[0];
            break;
        case kServerOffset + kSetStopSize:
            stopSize_ = value[0];
            break;
        case kServerOffset + kSetControl:
            // 1 to 3: outbound flow control; 7 to 9: DTR; 10 to 12: RTS.
            if (value[0] >= 1 && value[0] <= 3) flow_ = value[0];
            // May arrive after Open has returned, during a Read, and still counts.
            if (value[0] == kDtrOn) dtrConfirmed_.store(true);
            break;
        default:
            break;  // line and modem-state notifications: nothing the exchange needs
    }
}

void Rfc2217Client::Close() {
    // Makes a second call, or one on a client never opened, do nothing.
    if (fd_ < 0) return;
    (void)SendControl(kRtsOff);
    (void)SendControl(kDtrOff);
    // Taken only after the two requests, because SendRaw locks the same mutex, which is not
    // recursive. It keeps a concurrent write from using the descriptor while it is closed.
    std::lock_guard lock(writeMutex_);
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tr8::platform
