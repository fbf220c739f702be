#pragma once

// What a command driving several ports at once shows while it runs: one line per port (its
// device, a bar, the share done and what the port is doing), drawn from the ports' state by a
// render function. The ports' threads only change the state and hand in message lines; the
// command's own loop draws. On a terminal the lines are redrawn in place, at most every 100 ms;
// elsewhere (a file, a pipe) each change of a port's state is one plain line.

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace tr8::cli {

struct PortLine {
    std::string device;  // as shown: UTF-8, no control bytes
    std::size_t done = 0;
    std::size_t total = 0;  // 0: no bar yet
    std::string state;      // "attente de la radio", "programmation", "programmée", ...
};

// "[#####.....]": `width` cells, those of the share done filled (none while `total` is 0).
std::string Bar(std::size_t done, std::size_t total, std::size_t width);

// The lines of the board, one per port: the device names padded to the longest, a bar of
// `barWidth` cells, the percentage and the state.
std::vector<std::string> RenderBoard(std::span<const PortLine> ports, std::size_t barWidth = 20);

// A port's change of state as a plain line: "DEVICE : STATE".
std::string PlainEvent(const PortLine& port);

class PortBoard {
  public:
    // `devices` as shown (UTF-8, no control bytes). `terminal`: where the board is redrawn in
    // place; nothing: each event is a plain line on `events`. Message lines go to `out` or to
    // `events` as they are handed in.
    PortBoard(std::vector<std::string> devices, std::ostream* terminal, std::ostream& out,
              std::ostream& events);

    // Safe from any thread.
    void Progress(std::size_t port, std::size_t done, std::size_t total);
    // `newStep`: the bar starts again (else it stays where it is, as at the end).
    void State(std::size_t port, std::string state, bool newStep = true);
    // A whole line (without its line feed) for standard output (`toOut`) or the messages.
    void Message(bool toOut, const std::string& line);

    // From the command's loop: redraws the board when something changed and `nowMs` is at least
    // 100 ms after the last drawing. `final` draws whatever the time, for the last time.
    void Draw(std::int64_t nowMs, bool final = false);

  private:
    void EraseLocked();

    std::mutex mutex_;
    std::vector<PortLine> ports_;
    std::ostream* terminal_;
    std::ostream& out_;
    std::ostream& events_;
    bool dirty_ = true;
    int drawnLines_ = 0;  // lines of the board on the terminal now
    std::int64_t lastDrawMs_ = -1000;
    bool closed_ = false;
};

}  // namespace tr8::cli
