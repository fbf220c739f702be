/*
 * Moves bytes between the exchange and a serial device, and words the failures of opening one in
 * French. Outgoing bytes gather in the transmit queue until `SendQueued` hands them to the line as
 * one batch. Incoming bytes arrive on a reader thread, started by `DeviceLine::Open`, which puts
 * them in the receive queue and wakes `WaitForLineOrKey` at each line feed. The threads share that
 * queue, the wake signal and the lost flag. After a loss the reader ends, and the next `Open` must
 * close the old device and join that thread before starting another.
 */
#include "link/serial_port.h"

#include <cerrno>
#include <filesystem>
#include <utility>
#include <vector>

#include "platform/cp437.h"
#include "platform/system_text.h"

namespace tr8::link {

using namespace tr8::platform::literals;

// Gives an empty text for `Allowed` and `Missing`, where there is no right to ask for. The group
// goes into the command as it stands: "dialout" gives "sudo usermod -aG dialout $USER".
std::string AccessAdvice(platform::PortAccess access, const std::string& group) {
    switch (access) {
        case platform::PortAccess::Allowed:
        case platform::PortAccess::Missing:
            break;
        case platform::PortAccess::JoinGroup:
            return std::string("ajoutez votre compte au groupe "_cp) + group +
                   " (sudo usermod -aG " + group + " $USER) puis ouvrez une nouvelle session";
        case platform::PortAccess::ReopenSession:
            return std::string("votre compte est dans le groupe "_cp) + group +
                   std::string(", mais pas cette session, ouverte avant : reconnectez-vous"_cp);
        case platform::PortAccess::GroupHasNothing:
            return std::string("les droits du périphérique ne donnent rien à son groupe "_cp) +
                   group +
                   std::string(
                       " ; demandez à l'administrateur une règle udev qui les lui donne"_cp);
    }
    return {};
}

// Adds to a failure what `PortFailureText` needs for its advice. The error, device and system
// error must already be set, since the lookups start from them; errors without a case here are
// left unchanged.
void ExplainPortFailure(PortFailure& failure, const platform::DiscoveryContext& context) {
    switch (failure.error) {
        case PortError::Busy: {
            platform::PortUsage usage = platform::FindPortUse(failure.device, context);
            failure.holders = std::move(usage.holders);
            // Only exclusive mode makes an opening fail with EBUSY.
            failure.exclusiveLeftOver =
                failure.systemError == EBUSY && usage.use == platform::PortUse::Free;
            break;
        }
        case PortError::PermissionDenied: {
            // This call also fills in the group's name. When neither flag below becomes true,
            // `PortFailureText` falls back on the advice to join the group.
            const platform::PortAccess access =
                platform::DeviceAccess(failure.device, context, &failure.group);
            failure.groupHasNothing = access == platform::PortAccess::GroupHasNothing;
            failure.sessionPredatesGroup = access == platform::PortAccess::ReopenSession;
            break;
        }
        case PortError::NotFound:
            failure.brailleDriver = platform::BrailleDriverInstalled(context);
            break;
        default:
            break;
    }
}

// Known holders come first: the left-over exclusive mode is mentioned only when no process was
// found, since stopping a program would not lift it.
std::string PortBusyText(const PortFailure& failure) {
    if (failure.holders.empty() && failure.exclusiveLeftOver) {
        return platform::Text(
            "port resté en mode exclusif après la fin du programme qui le tenait ; relancez le "
            "programme à l'autre bout de la liaison (socat, ser2net) ou ouvrez le port en "
            "administrateur, qui lève ce mode"_cp);
    }
    if (failure.holders.empty()) {
        return platform::Text(
            "port occupé par un autre programme (gestionnaire de modem, pilote braille...) ; "
            "arrêtez-le puis recommencez"_cp);
    }
    return platform::Text("port occupé par "_cp) +
           platform::Utf8ToCp437(HolderList(failure.holders)) +
           platform::Text(" ; arrêtez-le puis recommencez"_cp);
}

// Gives for example "abc (pid 12), def (pid 34)", or an empty text without holders. The names stay
// in UTF-8 here, so callers that build CP437 messages convert the result.
std::string HolderList(const std::vector<platform::PortHolder>& holders) {
    std::string text;
    for (const auto& holder : holders) {
        if (!text.empty()) text += ", ";
        text += holder.name + " (pid " + std::to_string(holder.pid) + ")";
    }
    return text;
}

std::string EndUnsentText() {
    return platform::Text(
        " ; la ligne de fin (FIN) n'a pas pu être envoyée : la radio attend encore la fin de sa "
        "programmation, éteignez-la et rallumez-la avant de recommencer"_cp);
}

// Builds one CP437 sentence that begins with the device's name, so each case adds only what
// follows it. Failures of a remote line leave at once and get none of the advice below.
std::string PortFailureText(const PortFailure& failure, PortAdvice advice) {
    if (failure.remote) return NetworkFailureText(failure);
    // The device as every message shows it (UTF-8 from the system, here in CP437).
    std::string text =
        failure.device.empty() ? std::string("le port") : platform::ShownName(failure.device);
    switch (failure.error) {
        case PortError::NotFound:
            text +=
                " : port introuvable ; branchez l'adaptateur série ou indiquez le port avec "_cp;
            text += advice == PortAdvice::PortOption ? "--port" : "--com1 ou --com2";
            text += " ; tr8 ports liste les ports série présents"_cp;
            if (failure.brailleDriver)
                text +=
                    " ; le pilote braille brltty, installé ici, peut s'emparer des adaptateurs "
                    "CH340 et CP210x : désinstallez-le s'il ne sert pas"_cp;
            break;
        case PortError::PermissionDenied: {
            std::string group = failure.group;
            // An unknown group or root is replaced by dialout, so the command shown never tells
            // the user to join root.
            if (group.empty() || group == "root") group = "dialout";
            text += " : accès refusé ; "_cp;
            // A group without rights outranks the other two cases, because neither joining it nor
            // logging in again would open the device.
            text +=
                AccessAdvice(failure.groupHasNothing        ? platform::PortAccess::GroupHasNothing
                             : failure.sessionPredatesGroup ? platform::PortAccess::ReopenSession
                                                            : platform::PortAccess::JoinGroup,
                             group);
            break;
        }
        case PortError::Busy:
            text += " : " + PortBusyText(failure);
            break;
        case PortError::Locked:
            // Without a holder the lock named no process, so the file itself is shown for the user
            // to judge.
            if (failure.holders.empty()) {
                text += " : port verrouillé par le fichier "_cp;
                text += platform::Utf8ToCp437(failure.lockFile);
                text += " ; supprimez-le s'il ne sert plus"_cp;
            } else {
                text += " : port verrouillé par "_cp;
                text += platform::Utf8ToCp437(HolderList(failure.holders));
                text += " ; fermez-le puis recommencez"_cp;
            }
            break;
        case PortError::InUse:
            text += " : port utilisé par "_cp;
            text += platform::Utf8ToCp437(HolderList(failure.holders));
            text += " : fermez-le"_cp;
            break;
        case PortError::NotSerial:
            text += " n'est pas un port série"_cp;
            break;
        case PortError::Lost:
            text += " : liaison perdue ; vérifiez le câble et l'adaptateur"_cp;
            break;
        default:
            text += " : ouverture impossible ("_cp;
            text += platform::SystemErrorText(failure.systemError);
            text += ")";
            break;
    }
    // Added after whichever cause was given above, because the radio then needs switching off and
    // on whatever broke the link.
    if (failure.endUnsent) text += EndUnsentText();
    return text;
}

namespace {

// `relative_path` drops the leading slash; joining an absolute path would discard the root. With
// root "/tmp/r", "/dev/ttyS1" is looked up as "/tmp/r/dev/ttyS1". An error during the look counts
// as not there, as no exception is thrown.
bool ExistsBelow(const std::string& device, const platform::DiscoveryContext& context) {
    std::error_code error;
    return std::filesystem::exists(context.root / std::filesystem::path(device).relative_path(),
                                   error);
}

}  // namespace

// Port number 0 means COM1, any other number COM2. A configured name wins over a discovered port,
// and that over the ttyS default. With nothing configured and only "/dev/ttyUSB0" discovered, COM1
// is that device; COM2 is "/dev/ttyS1" if it exists, otherwise "/dev/ttyUSB0" again.
std::string ChooseDevice(std::uint16_t portNumber, const PortDevices& devices,
                         const platform::DiscoveryContext& context) {
    const auto ports = platform::DiscoverSerialPorts(context, false);
    const std::string com1 = !devices.com1.empty() ? devices.com1
                             : !ports.empty()      ? ports[0].device
                                                   : "/dev/ttyS0";
    if (portNumber == 0) return com1;
    // Returned without checking that it exists, so a wrong name fails at opening instead of
    // quietly turning into COM1.
    if (!devices.com2.empty()) return devices.com2;
    const std::string com2 = ports.size() >= 2 ? ports[1].device : "/dev/ttyS1";
    // As on a PC without a second port, COM2 then means COM1's device.
    return ExistsBelow(com2, context) ? com2 : com1;
}

namespace {

// `Other` leaves the switch and shares the last return with any value outside the enumeration.
PortError ErrorOf(platform::SerialOpenError error) {
    switch (error) {
        case platform::SerialOpenError::NotFound:
            return PortError::NotFound;
        case platform::SerialOpenError::PermissionDenied:
            return PortError::PermissionDenied;
        case platform::SerialOpenError::Busy:
            return PortError::Busy;
        case platform::SerialOpenError::Locked:
            return PortError::Locked;
        case platform::SerialOpenError::InUse:
            return PortError::InUse;
        case platform::SerialOpenError::NotSerial:
            return PortError::NotSerial;
        case platform::SerialOpenError::Other:
            break;
    }
    return PortError::Other;
}

}  // namespace

DeviceLine::DeviceLine(PortDevices devices, platform::DiscoveryContext context,
                       platform::SerialOps& ops)
    : devices_(std::move(devices)), context_(std::move(context)), device_(ops) {}

// The same path serves as COM1 and COM2, so the port number makes no difference to the device
// chosen.
std::unique_ptr<DeviceLine> DeviceLine::Fixed(const std::string& path, platform::SerialOps& ops) {
    return std::make_unique<DeviceLine>(PortDevices{path, path}, platform::ThisAccount(), ops);
}

// Destroying a `std::thread` that is still joinable ends the program, so the reader has to be
// joined first.
DeviceLine::~DeviceLine() {
    Close();
}

// Returns nothing on success. The reader keeps the pointer to `port` until `Close` joins it, so
// `port` must live at least that long.
std::optional<PortFailure> DeviceLine::Open(std::uint16_t portNumber, SerialPort& port) {
    // The settings were applied at opening and nothing changes them while the device is held
    // exclusively: applying them again before every line would cost a USB round trip each.
    if (device_.IsOpen() && !lost_.load() && openPortNumber_ == portNumber) return std::nullopt;
    // Needed after a loss too: the reader has returned by then but is still joinable, and
    // assigning a new thread over it would end the program.
    Close();
    const std::string path = ChooseDevice(portNumber, devices_, context_);
    if (auto failure = device_.Open(path, context_)) {
        PortFailure explained{ErrorOf(failure->error), path, failure->systemError};
        explained.holders = std::move(failure->holders);
        if (failure->error == platform::SerialOpenError::Locked) {
            // A process number of 0 means the lock names no process; the message then shows the
            // file's path, with control characters removed.
            if (failure->lock.pid != 0) {
                explained.holders.push_back({failure->lock.name, failure->lock.pid});
            } else {
                explained.lockFile =
                    platform::WithoutControlCharacters(failure->lock.file.string());
            }
        } else {
            // Only what is not there is not found; a file there that is no device is no port,
            // whatever the opening said (a file the account may not write refuses it first).
            std::error_code error;
            if (std::filesystem::exists(path, error)) {
                if (!platform::CharacterDeviceNumber(path))
                    explained.error = PortError::NotSerial;
                else if (explained.error == PortError::NotFound)
                    explained.error = PortError::Other;
            }
            // Runs after the error has been corrected above, so the lookups match the error
            // reported. Holders that the opening itself found are kept.
            if (explained.holders.empty()) ExplainPortFailure(explained, context_);
        }
        return explained;
    }
    // Cleared before the reader starts; done afterwards, it could wipe out a loss the new thread
    // had just noted.
    lost_.store(false);
    openPortNumber_ = portNumber;
    try {
        reader_ = std::thread(&DeviceLine::ReaderLoop, this, &port);
    } catch (...) {
        // Out of memory for a thread: the device is put back before the program ends.
        Close();
        throw;
    }
    return std::nullopt;
}

// The result is held until RTS has been dropped, so a failed write does not leave the line raised.
bool DeviceLine::Send(std::span<const std::uint8_t> bytes) {
    if (!device_.IsOpen() || lost_.load()) return false;
    device_.SetRts(true);
    const bool sent = device_.Write(bytes);
    device_.SetRts(false);
    return sent;
}

// The reader is woken and joined before the device closes, so it is never reading from a closed
// one. The signal is then drained, or it would cancel the next reader at its first read. A second
// call finds no thread to join. It must not run on the reader thread, which cannot join itself.
void DeviceLine::Close() {
    if (reader_.joinable()) {
        stopReader_.Notify();
        reader_.join();
        stopReader_.Drain();
    }
    device_.Close();
    openPortNumber_.reset();
}

std::vector<std::string> DeviceLine::OpenNotes() const {
    std::vector<std::string> notes;
    for (const platform::SerialOpenNote note : device_.OpenNotes()) {
        switch (note) {
            case platform::SerialOpenNote::LockFolderRefused:
                notes.push_back(
                    platform::Utf8ToCp437(context_.lockFolder.string()) +
                    platform::Text(" : dossier des verrous interdit en écriture ; le port est "
                                   "utilisé sans fichier de verrou"_cp));
                break;
            case platform::SerialOpenNote::StaleExclusiveCleared:
                notes.push_back(device_.Path() +
                                platform::Text(" : mode exclusif laissé par un programme qui "
                                               "n'est plus là, levé"_cp));
                break;
        }
    }
    return notes;
}

// While a device is open its path is given whatever number is asked for. Otherwise the choice is
// made afresh, and the answer may change as adapters come and go.
std::string DeviceLine::DeviceName(std::uint16_t portNumber) const {
    if (device_.IsOpen()) return device_.Path();
    return ChooseDevice(portNumber, devices_, context_);
}

// Runs on the reader thread until `Close` cancels it or the device goes away. Only the second case
// counts as a loss.
void DeviceLine::ReaderLoop(SerialPort* port) {
    std::uint8_t buffer[256];
    for (;;) {
        const auto result = device_.Read(buffer, stopReader_.Fd());
        if (result.status == platform::SerialReadStatus::Cancelled) return;
        if (result.status == platform::SerialReadStatus::Closed) {
            // The flag goes up before the waiter is woken; the other way round, it could look,
            // find nothing wrong and go back to sleep.
            lost_.store(true);
            port->WakeWaiter();
            return;
        }
        for (std::size_t i = 0; i < result.count; ++i) port->Deliver(buffer[i]);
    }
}

SerialPort::SerialPort(std::unique_ptr<SerialLine> line) : line_(std::move(line)) {
    SerialDefaults();
}

// The line is closed while the queues and the wake signal still exist, since a running reader
// delivers into them.
SerialPort::~SerialPort() {
    ClosePort();
}

// Emptying the queues drops bytes not yet sent or read. The line itself is not touched, so a
// device already open stays open.
void SerialPort::SerialDefaults() {
    portNumber = 0;
    baud = 9600;
    stopBits = 1;
    parity = 0;
    dataBits = 8;
    ClearQueue(transmit_);
    ClearQueue(receive_);
}

// Cheap to repeat before each line sent: `DeviceLine::Open` returns at once when the same port
// number is already open and not lost.
std::optional<PortFailure> SerialPort::OpenPort() {
    return line_->Open(portNumber, *this);
}

void SerialPort::ClosePort() {
    line_->Close();
}

void SerialPort::ClearQueue(ByteQueue& queue) {
    queue.Clear();
}

// The queue is emptied before the line is tried, so a failed batch is gone and a second call would
// not send it again.
bool SerialPort::SendQueued() {
    std::vector<std::uint8_t> batch;
    std::uint8_t byte = 0;
    while (transmit_.GetByte(byte)) batch.push_back(byte);
    // With nothing queued the line is left alone: RTS does not move, and the call succeeds even on
    // a lost port.
    if (batch.empty()) return true;
    if (!line_->Send(batch)) return false;
    // Only batches the line accepted are counted.
    bytesSent_.fetch_add(batch.size(), std::memory_order_release);
    return true;
}

// Waits for a loss, a key, a whole line or the time limit, and reports them in that order when
// several are true. A null `keys` means that keys are not looked at, and a negative limit means no
// limit.
WaitResult SerialPort::WaitForLineOrKey(int timeoutMs, KeyHook* keys, LinkClock& clock) {
    const std::int64_t start = clock.NowMs();
    // The allowance is added only to a real limit; added to -1, it would turn an endless wait into
    // a short one.
    if (timeoutMs >= 0) timeoutMs += line_->ReplyAllowanceMs();
    // Lowered before looking, so a line that arrives after the look raises it again and the wait
    // below returns at once. A wait that ran out saw nothing raised, so nothing needs lowering:
    // a greeting costs one call less each time.
    wake_.Drain();
    for (;;) {
        if (Lost()) return WaitResult::Lost;
        // The key first: on a loaded machine the radio's answer is often in before the wait
        // begins, and a line told first would keep Esc (or a signal) unseen to the last record.
        if (keys && keys->KeyWaiting()) return WaitResult::Key;
        if (LineReceived()) return WaitResult::Line;
        int remaining = -1;
        if (timeoutMs >= 0) {
            const std::int64_t elapsed = clock.NowMs() - start;
            // Tested after the line, so a reply that is in when the limit passes still counts.
            if (elapsed >= timeoutMs) return WaitResult::Timeout;
            // Each round waits only for what is left: with a limit of 300 ms in all and a wake
            // after 120 ms, 180 ms remain, so repeated wakes do not lengthen the wait.
            remaining = static_cast<int>(timeoutMs - elapsed);
        }
        const int fds[2] = {wake_.Fd(), keys ? keys->WaitFd() : -1};
        // The signal is drained before the loop looks again, so a line arriving during that look
        // raises it anew and is not missed. A wake alone decides nothing; the tests above do.
        if (clock.WaitReadable(fds, remaining)) wake_.Drain();
    }
}

// Called by the reader thread for each byte received.
void SerialPort::Deliver(std::uint8_t byte) {
    receive_.PutByte(byte);
    // Counted after the byte is in the queue, so a count that has caught up means all is there.
    bytesDelivered_.fetch_add(1, std::memory_order_release);
    // Only a line feed wakes the waiter, so half a reply leaves it asleep. The wake comes last,
    // when the whole line is already in the queue.
    if (byte == 0x0A) wake_.Notify();
}

}  // namespace tr8::link
