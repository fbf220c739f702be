#include "platform/printer_device.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/epoll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/exit.h"
#include "platform/fd.h"
#include "platform/files.h"
#include "platform/system_text.h"

extern char** environ;

namespace tr8::platform {

using namespace literals;

namespace {

// Character-device major numbers of the parallel printer driver (lp) and the USB printer class
// driver (usblp); only these are asked for a printer status.
constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;

enum class DeviceFamily { Parallel, Usb, Other };

// The French reason for a system error, as the user can act on it: what it means for a printer,
// else the common text.
std::string Reason(int error, PrinterKind kind) {
    switch (error) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return std::string(kind == PrinterKind::Device ? "imprimante absente"_cp
                                                           : "dossier introuvable"_cp);
        case EACCES:
        case EPERM:
            return std::string(kind == PrinterKind::Device
                                   ? "accès refusé : le compte doit être du groupe lp"_cp
                                   : "accès refusé"_cp);
        case EBUSY:
            return platform::Text("occupée par un autre programme"_cp);
        case ENOSPC:
            return std::string(kind == PrinterKind::Device ? "plus de papier"_cp
                                                           : "disque plein"_cp);
        case EIO:
            return std::string(kind == PrinterKind::Device ? "imprimante hors ligne ou en défaut"_cp
                                                           : "erreur d'écriture sur le support"_cp);
        default:
            return SystemErrorText(error);
    }
}

PrinterError SystemError(std::string_view name, PrinterKind kind, int error) {
    return {platform::Text("impression impossible sur "_cp) + Utf8ToCp437(name),
            Reason(error, kind)};
}

// Writes everything, going on after interrupted and partial writes; the errno of the failure
// otherwise.
int WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

// Keeps SIGPIPE from ending the program while writing into a command that may have stopped
// reading: the signal is held for this thread, and one raised meanwhile is taken away before the
// previous mask comes back. The write then fails with EPIPE instead.
class SigPipeHold {
  public:
    SigPipeHold() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        alreadyPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe_, &previous_);
    }
    SigPipeHold(const SigPipeHold&) = delete;
    SigPipeHold& operator=(const SigPipeHold&) = delete;
    ~SigPipeHold() {
        if (!alreadyPending_) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) == SIGPIPE) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
    }

  private:
    sigset_t pipe_{};
    sigset_t previous_{};
    bool alreadyPending_ = false;
};

// The longest single wait of a print between two looks at its progress and the user's keys.
constexpr int kWatchStepMs = 100;
// How long a command that is asked to stop may take before it is killed.
constexpr int kEndGraceMs = 500;

// A limit as the user reads it: "30 s", or "300 ms" below a second.
std::string LimitText(int ms) {
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The waits of a print on another program. The descriptors waited on are watched through one
// (an epoll set, readable when one of them is ready), so that the user's keys can be read in the
// same wait; the time counts from the print's last progress.
class PrintWatch {
  public:
    enum class Result { GoOn, Abandoned, Stalled };

    PrintWatch(const PrintWait& wait, int limitMs)
        : wait_(wait), limitMs_(limitMs), set_(::epoll_create1(EPOLL_CLOEXEC)) {
        Moved();
    }
    bool Valid() const { return set_.Valid(); }
    void Watch(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        ::epoll_ctl(set_.Get(), EPOLL_CTL_ADD, fd, &event);
    }
    void Unwatch(int fd) { ::epoll_ctl(set_.Get(), EPOLL_CTL_DEL, fd, nullptr); }
    // The print went on: the time without progress starts again.
    void Moved() { last_ = std::chrono::steady_clock::now(); }
    // One wait, of at most kWatchStepMs.
    Result Wait() {
        const int left = limitMs_ - Elapsed();
        if (left <= 0) return Result::Stalled;
        const int step = std::min(left, kWatchStepMs);
        if (wait_) {
            if (wait_(set_.Get(), step)) return Result::Abandoned;
        } else {
            pollfd ready{set_.Get(), POLLIN, 0};
            ::poll(&ready, 1, step);
        }
        return Elapsed() >= limitMs_ ? Result::Stalled : Result::GoOn;
    }

  private:
    int Elapsed() const {
        return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now() - last_)
                                    .count());
    }

    const PrintWait& wait_;
    int limitMs_;
    Fd set_;
    std::chrono::steady_clock::time_point last_;
};

struct Fed {
    PrintWatch::Result end = PrintWatch::Result::GoOn;
    int error = 0;  // the errno of a failed write
};

// Writes all of `bytes` into a descriptor that does not block (a pipe), waiting through `watch`
// while it is full.
Fed FeedWithoutBlocking(int fd, std::string_view bytes, PrintWatch& watch) {
    watch.Watch(fd, EPOLLOUT);
    Fed fed;
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(written));
            watch.Moved();
        } else if (written < 0 && errno == EINTR) {
            continue;
        } else if (written < 0 && errno != EAGAIN) {
            fed.error = errno;
            break;
        } else if (fed.end = watch.Wait(); fed.end != PrintWatch::Result::GoOn) {
            break;
        }
    }
    watch.Unwatch(fd);
    return fed;
}

// The process group of the print command running now, for the end at once on a second signal.
std::atomic<pid_t> runningCommand{0};

void KillRunningCommand() {
    if (const pid_t group = runningCommand.load(); group > 0) ::kill(-group, SIGKILL);
}

// A print command: started in a process group of its own, so that it can be ended with all it
// started, and ended by the exit procedure on every way out while it runs. Reaped by Wait or
// when it goes, never earlier, so that its process group is never another's.
class CommandProcess {
  public:
    explicit CommandProcess(pid_t pid) : pid_(pid) {
        pidFd_.Reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
        static const bool emergency = [] {
            AddEmergencyRestore(KillRunningCommand);
            return true;
        }();
        (void)emergency;
        runningCommand.store(pid_);
        exitAction_ = AddExitAction([this] { End(); });
    }
    CommandProcess(const CommandProcess&) = delete;
    CommandProcess& operator=(const CommandProcess&) = delete;
    ~CommandProcess() {
        if (!reaped_) {
            End();
            Wait();
        }
    }

    // Readable once the command has ended; -1 where the system has no such descriptor.
    int EndFd() const { return pidFd_.Get(); }
    bool Ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }
    // Asks the command and everything in its group to stop, and kills what has not stopped
    // within a moment (a stopped process is woken to take the request).
    void End() {
        if (reaped_) return;
        ::kill(-pid_, SIGTERM);
        ::kill(-pid_, SIGCONT);
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(kEndGraceMs);
        while (!Ended() && std::chrono::steady_clock::now() < until) {
            if (pidFd_.Valid()) {
                pollfd ended{pidFd_.Get(), POLLIN, 0};
                ::poll(&ended, 1, kWatchStepMs);
            } else {
                const timespec pause{0, 10'000'000};
                ::nanosleep(&pause, nullptr);
            }
        }
        ::kill(-pid_, SIGKILL);
    }
    // Waits for the command's end and gives its status.
    int Wait() {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        reaped_ = true;
        runningCommand.store(0);
        RemoveExitAction(exitAction_);
        return status;
    }

  private:
    pid_t pid_;
    Fd pidFd_;
    bool reaped_ = false;
    ExitActionId exitAction_ = 0;
};

// The first line of what a command wrote on its error output.
std::string FirstLine(int fd) {
    std::string text;
    if (::lseek(fd, 0, SEEK_SET) < 0) return text;
    char buffer[512];
    while (text.size() < 4096) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, static_cast<std::size_t>(got));
        if (text.find('\n') != std::string::npos) break;
    }
    if (const auto end = text.find_first_of("\r\n"); end != std::string::npos) text.resize(end);
    return text;
}

std::optional<PrinterError> PrintThroughCommand(const std::string& command, std::string_view bytes,
                                                const PrintWait& wait, int limitMs) {
    const PrinterError notStarted{
        platform::Text("la commande d'impression n'a pas pu être lancée"_cp), {}};
    PrintWatch watch(wait, limitMs);
    if (!watch.Valid()) return notStarted;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return notStarted;
    Fd readEnd(ends[0]);
    Fd writeEnd(ends[1]);
    // What the command says on its error output explains a failure; kept aside in a scratch
    // file so that a talkative command can never block on a full pipe.
    std::FILE* errors = std::tmpfile();
    if (errors == nullptr) return notStarted;
    const int errorFd = ::fileno(errors);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, readEnd.Get(), STDIN_FILENO);
    // Whatever the command prints (such as a print queue's job number) must not reach the
    // terminal the screen is drawn on.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errorFd, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(
        &attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    std::string script = command;
    char* argv[] = {shell.data(), dashC.data(), script.data(), nullptr};
    pid_t child = -1;
    const int spawned = posix_spawn(&child, shell.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    readEnd.Reset();
    if (spawned != 0) {
        std::fclose(errors);
        return notStarted;
    }
    CommandProcess process(child);
    const std::string shown = "|" + Utf8ToCp437(WithoutControlBytes(command));

    Fed fed;
    if (const int flags = ::fcntl(writeEnd.Get(), F_GETFL); flags >= 0)
        ::fcntl(writeEnd.Get(), F_SETFL, flags | O_NONBLOCK);
    {
        SigPipeHold hold;
        fed = FeedWithoutBlocking(writeEnd.Get(), bytes, watch);
    }
    writeEnd.Reset();
    PrintWatch::Result end = fed.end;
    std::string stalled;
    if (end == PrintWatch::Result::Stalled) {
        stalled = platform::Text(" : rien lu du rapport en "_cp) + LimitText(limitMs);
    } else if (end == PrintWatch::Result::GoOn) {
        // The time a command may take to finish counts from the end of its input.
        watch.Moved();
        if (process.EndFd() >= 0) watch.Watch(process.EndFd(), EPOLLIN);
        while (!process.Ended() && (end = watch.Wait()) == PrintWatch::Result::GoOn) {
        }
        if (end == PrintWatch::Result::Stalled)
            stalled = platform::Text(" : toujours en cours "_cp) + LimitText(limitMs) +
                      platform::Text(" après la fin du rapport"_cp);
    }
    if (end != PrintWatch::Result::GoOn) process.End();
    const int status = process.Wait();
    const std::string said = Utf8ToCp437(FirstLine(errorFd));
    std::fclose(errors);

    if (end == PrintWatch::Result::Abandoned)
        return PrinterError{platform::Text("impression abandonnée"_cp),
                            shown + platform::Text(" : commande arrêtée"_cp), false, true};
    if (end == PrintWatch::Result::Stalled)
        return PrinterError{platform::Text("imprimante non prête"_cp),
                            shown + stalled + platform::Text(" : commande arrêtée"_cp), true};

    const int writeError = fed.error;
    PrinterError failed{platform::Text("la commande d'impression a échoué"_cp), {}};
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        // A command that stops reading early and still ends well has done what it was asked.
        if (writeError == 0 || writeError == EPIPE) return std::nullopt;
        failed.detail = Reason(writeError, PrinterKind::Command);
    } else if (WIFEXITED(status)) {
        // The print queue's own refusal (no such queue, the queue stopped): its printer is not
        // ready for this report.
        failed = {
            platform::Text("imprimante non prête"_cp),
            shown + platform::Text(" : code de sortie "_cp) + std::to_string(WEXITSTATUS(status)),
            true};
    } else if (WIFSIGNALED(status)) {
        failed.detail =
            platform::Text("arrêtée par le signal "_cp) + std::to_string(WTERMSIG(status));
    }
    if (!said.empty()) failed.detail += (failed.detail.empty() ? "" : " : ") + said;
    return failed;
}

// Opens a named pipe for writing without waiting for a reader; -1 with errno set (ENXIO: nobody
// reads it) on failure.
int OpenPipe(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

// A pipe nobody reads, or whose reader takes nothing more: the printer is not ready.
PrinterError PipeNotReady(std::string_view name, std::string_view why) {
    return {platform::Text("imprimante non prête"_cp),
            Utf8ToCp437(WithoutControlBytes(name)) + std::string(why), true};
}

// Feeds an open pipe (`pipe`, or -1 and the reason it did not open).
std::optional<PrinterError> PrintThroughPipe(std::string_view name, int pipe, int openError,
                                             std::string_view bytes, const PrintWait& wait,
                                             int limitMs) {
    if (pipe < 0) {
        if (openError == ENXIO)
            return PipeNotReady(name, platform::Text(" : personne ne lit ce tube"_cp));
        return SystemError(name, PrinterKind::Pipe, openError);
    }
    PrintWatch watch(wait, limitMs);
    if (!watch.Valid()) return SystemError(name, PrinterKind::Pipe, errno);
    Fed fed;
    {
        SigPipeHold hold;
        fed = FeedWithoutBlocking(pipe, bytes, watch);
    }
    switch (fed.end) {
        case PrintWatch::Result::Abandoned:
            return PrinterError{platform::Text("impression abandonnée"_cp),
                                Utf8ToCp437(WithoutControlBytes(name)), false, true};
        case PrintWatch::Result::Stalled:
            return PipeNotReady(
                name, platform::Text(" : rien lu du rapport en "_cp) + LimitText(limitMs));
        case PrintWatch::Result::GoOn:
            break;
    }
    if (fed.error == EPIPE)
        return PipeNotReady(name, platform::Text(" : plus personne ne lit ce tube"_cp));
    if (fed.error != 0) return SystemError(name, PrinterKind::Pipe, fed.error);
    return std::nullopt;
}

// Opens a printer device for writing without waiting for it; -1 with errno set on failure.
int OpenDevice(const std::string& path) {
    return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

DeviceFamily FamilyOf(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode)) return DeviceFamily::Other;
    if (major(info.st_rdev) == kParallelPrinterMajor) return DeviceFamily::Parallel;
    if (major(info.st_rdev) == kUsbPrinterMajor) return DeviceFamily::Usb;
    return DeviceFamily::Other;
}

}  // namespace

PrinterDestination ParsePrinterDestination(std::string_view text) {
    if (text.starts_with("|")) return {PrinterKind::Command, std::string(text.substr(1))};
    PrinterDestination destination{PrinterKind::File, std::string(text)};
    struct stat info {};
    if (::stat(destination.target.c_str(), &info) == 0) {
        if (S_ISCHR(info.st_mode)) destination.kind = PrinterKind::Device;
        if (S_ISFIFO(info.st_mode)) destination.kind = PrinterKind::Pipe;
    } else if (text.starts_with("/dev/")) {
        destination.kind = PrinterKind::Device;
    }
    return destination;
}

bool PrinterStatusReady(int status, bool usbPrinter) {
    const bool selected = (status & LP_PSELECD) != 0;
    const bool paperOut = (status & LP_POUTPA) != 0;
    const bool error = (status & LP_PERRORP) == 0;  // the error line is active low
    const bool busy = (status & LP_PBUSY) == 0;     // and so is the busy line
    return selected && !paperOut && !error && (usbPrinter || !busy);
}

PrinterDevice::PrinterDevice(std::string_view destination, PrinterText text)
    : name_(destination), text_(text) {}

PrinterDevice::~PrinterDevice() {
    if (readyPipe_ >= 0) ::close(readyPipe_);
}

bool PrinterDevice::Ready() {
    const PrinterDestination destination = ParsePrinterDestination(name_);
    if (destination.kind == PrinterKind::Pipe) {
        if (readyPipe_ < 0) readyPipe_ = OpenPipe(destination.target);
        return readyPipe_ >= 0;
    }
    if (destination.kind != PrinterKind::Device) return true;
    Fd device(OpenDevice(destination.target));
    if (!device.Valid()) return false;
    const DeviceFamily family = FamilyOf(device.Get());
    // Any other device (a serial printer, /dev/null) has no printer status and is ready once it
    // opens.
    if (family == DeviceFamily::Other) return true;
    int status = 0;
    if (::ioctl(device.Get(), LPGETSTATUS, &status) != 0) return false;
    return PrinterStatusReady(status, family == DeviceFamily::Usb);
}

std::optional<PrinterError> PrinterDevice::Print(std::string_view cp437, const PrintWait& wait) {
    const PrinterDestination destination = ParsePrinterDestination(name_);
    const bool keepCp437 = destination.kind == PrinterKind::Device || text_ == PrinterText::Cp437;
    const std::string converted = keepCp437 ? std::string() : Cp437ToUtf8(cp437);
    const std::string_view bytes = keepCp437 ? cp437 : std::string_view(converted);
    Fd readyPipe(std::exchange(readyPipe_, -1));
    switch (destination.kind) {
        case PrinterKind::Command:
            return PrintThroughCommand(destination.target, bytes, wait, stallLimitMs_);
        case PrinterKind::Pipe: {
            if (!readyPipe.Valid()) readyPipe.Reset(OpenPipe(destination.target));
            const int openError = readyPipe.Valid() ? 0 : errno;
            return PrintThroughPipe(name_, readyPipe.Get(), openError, bytes, wait, stallLimitMs_);
        }
        case PrinterKind::File: {
            // Reports are added in place, each whole or not at all: on a full disk the file
            // keeps its size.
            AppendFile file;
            std::error_code error = file.Open(destination.target);
            if (!error) error = file.AppendFlushed(bytes);
            if (!error) return std::nullopt;
            if (error.category() == std::generic_category())
                return SystemError(name_, destination.kind, error.value());
            return PrinterError{Text("impression impossible sur "_cp) + Utf8ToCp437(name_),
                                WriteErrorText(destination.target, error)};
        }
        case PrinterKind::Device: {
            Fd device(OpenDevice(destination.target));
            if (!device.Valid()) return SystemError(name_, destination.kind, errno);
            // Written blocking, as fast as the printer takes it; a parallel printer that fails
            // meanwhile (paper out, off line) ends the write with an error instead of the driver
            // waiting for it without end.
            const int flags = ::fcntl(device.Get(), F_GETFL);
            if (flags >= 0) ::fcntl(device.Get(), F_SETFL, flags & ~O_NONBLOCK);
            if (FamilyOf(device.Get()) == DeviceFamily::Parallel) ::ioctl(device.Get(), LPABORT, 1);
            if (const int error = WriteAll(device.Get(), bytes); error != 0)
                return SystemError(name_, destination.kind, error);
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace tr8::platform
