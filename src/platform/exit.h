#pragma once

// The exit procedure: what has to be put back when the program ends (the terminal, the serial
// port, ...), on every way out: a normal end, a run-time error, a terminating signal
// (SIGTERM, SIGHUP, SIGINT, SIGQUIT) or an uncaught exception.

#include <csignal>
#include <functional>
#include <optional>
#include <string_view>
#include <system_error>

namespace tr8::platform {

using ExitActionId = int;

// The signals that end the program, which every handler of this program watches together.
inline constexpr int kTerminatingSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT};

// Adds an action to the exit procedure. Actions run newest first (the reverse of setting up),
// each at most once. The first call also makes a normal end of the program run them.
ExitActionId AddExitAction(std::function<void()> action);
// Takes an action out without running it (what it put back has been put back already).
void RemoveExitAction(ExitActionId id);
// Runs and forgets every registered action, newest first. An action that itself ends the program
// does not make the others run twice.
void RunExitActions();

// A programming error inside the toolkit (200 bad geometry or mode, 210 and 211 and 220
// positions out of range): runs the exit procedure, writes "Runtime error N" on standard error
// and ends the program with exit code N.
[[noreturn]] void RunTimeError(int code);

// The user ended the program where no menu could (the request to enlarge a terminal too small
// for the screen): runs the exit procedure and ends the program with exit code 0.
[[noreturn]] void QuitNow();

// Memory exhausted: runs the exit procedure, writes "tr8: mémoire insuffisante" on standard
// error and ends the program with exit code 1. Never an abort.
[[noreturn]] void OutOfMemory();

// Runs `body` and returns its result; a std::bad_alloc that leaves it, or a thread that could not
// be started (std::system_error of EAGAIN or ENOMEM), ends the program as OutOfMemory does, after
// the objects it made have put back what they changed.
int RunGuardingMemory(const std::function<int()>& body);

// True when `error` is a thread that could not be started for want of memory or of the
// resources a thread takes (EAGAIN, ENOMEM): the program is then out of memory.
bool OutOfResources(const std::system_error& error);

// For the batch commands: an uncaught exception (in any thread) runs the exit procedure, which
// puts back every port and the terminal, then ends the program as OutOfMemory does for a
// bad_alloc or a thread that could not be started, else with the abort. A little memory is set
// aside for it.
void InstallTerminateHandler();

// Installs the handlers once: SIGTERM, SIGHUP, SIGINT and SIGQUIT ask for the exit procedure
// (the next key wait or delay runs it and ends the program; in raw mode Ctrl-C and Ctrl-\ are
// keys, not signals), SIGPIPE is ignored, an exhausted heap ends
// the program through OutOfMemory (with a little memory set aside for the exit procedure), and
// an uncaught exception runs the exit procedure before the abort (OutOfMemory for bad_alloc).
// A second terminating signal while the first is pending ends the program at once, after the
// emergency restores.
void InstallExitHandlers();

// Until InstallExitHandlers: SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program at once, after
// the emergency restores, with "tr8: interrompu par SIG..." on standard error and exit code 1.
// For the batch commands, which have nothing else to put back; their exchanges with the radio
// watch these signals themselves while they run (platform/serial_device.h InterruptWatch).
void EndAtOnceOnTerminatingSignals();

// True when a terminating signal has come and the exit procedure is due.
bool InterruptPending();
// Readable while a terminating signal is pending, for waits that watch other descriptors too
// (-1 before InstallExitHandlers).
int InterruptFd();
// When a terminating signal is pending: runs the exit procedure and ends the program (with the
// exit code set below, else by the signal itself).
void ExitIfInterrupted();
// The exit code after a terminating signal; none (the default) ends the program by the signal.
void SetInterruptExitCode(std::optional<int> code);

// While one lives, work is under way that must end by its own steps before the program may (an
// exchange with the radio: the end line of a programming, its failure told). A terminating
// signal then ends no wait in the exit procedure: the waits return at once, the work takes the
// signal (InterruptPending) as its Esc and ends, and `Finish` ends the program as the signal
// asks. Without `Finish`, the next wait after the last one has gone does.
class OrderlyEnd {
  public:
    OrderlyEnd();
    ~OrderlyEnd();
    OrderlyEnd(const OrderlyEnd&) = delete;
    OrderlyEnd& operator=(const OrderlyEnd&) = delete;

    // When a terminating signal has come: runs the exit procedure, writes "tr8: interrompu par
    // SIG... : " and `failure` (UTF-8) on standard error and ends the program as the signal asks.
    // Otherwise returns, the work no longer under way.
    void Finish(std::string_view failure);

  private:
    bool finished_ = false;
};

// True while an OrderlyEnd lives.
bool OrderlyEndUnderway();

// Registers an async-signal-safe restore (only calls such as tcsetattr and write) for the
// emergency end on a second signal. At most eight.
void AddEmergencyRestore(void (*restore)());

}  // namespace tr8::platform
