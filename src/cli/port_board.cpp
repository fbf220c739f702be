/*
 * Holds the progress of several ports and shows it as a block of lines rewritten in place. Worker
 * threads change a port's entry and mark the board dirty; the command's loop calls Draw, which
 * renders the entries and notes how many lines it left, so that the next drawing or message knows
 * how much to erase. One mutex covers the entries, that count and the writes to the streams.
 * Without a terminal, Draw writes nothing and a change of state goes out at once as a plain line.
 */
#include "cli/port_board.h"

#include <algorithm>
#include <utility>

#include "cli/text_layout.h"
#include "platform/tty.h"

namespace tr8::cli {

namespace {

constexpr std::int64_t kRedrawMs = 100;

}  // namespace

std::string Bar(std::size_t done, std::size_t total, std::size_t width) {
    // Clamping done to total keeps filled within width, so the subtraction below cannot wrap. The
    // division rounds down: 3 of 8 over 20 cells gives 60 / 8 = 7, and the last cell fills only at
    // the end.
    const std::size_t filled = total == 0 ? 0 : std::min(done, total) * width / total;
    return "[" + std::string(filled, '#') + std::string(width - filled, '.') + "]";
}

std::vector<std::string> RenderBoard(std::span<const PortLine> ports, std::size_t barWidth) {
    std::size_t width = 0;
    for (const PortLine& port : ports) width = std::max(width, Columns(port.device));
    std::vector<std::string> lines;
    for (const PortLine& port : ports) {
        std::string line = port.device + std::string(width - Columns(port.device), ' ') + ' ' +
                           Bar(port.done, port.total, barWidth) + ' ';
        const std::size_t done = std::min(port.done, port.total);
        const std::string percent =
            port.total == 0 ? std::string() : std::to_string(done * 100 / port.total) + " %";
        // The longest text, "100 %", has 5 characters, so the padding never goes below zero; an
        // unknown total gives 5 spaces and the states stay aligned.
        line += std::string(5 - percent.size(), ' ') + percent;
        if (!port.state.empty()) line += "  " + port.state;
        while (line.back() == ' ') line.pop_back();
        lines.push_back(std::move(line));
    }
    return lines;
}

std::string PlainEvent(const PortLine& port) {
    return port.device + " : " + port.state;
}

PortBoard::PortBoard(std::vector<std::string> devices, std::ostream* terminal, std::ostream& out,
                     std::ostream& events)
    : terminal_(terminal), out_(out), events_(events) {
    for (std::string& device : devices) ports_.push_back({std::move(device), 0, 0, {}});
}

void PortBoard::Progress(std::size_t port, std::size_t done, std::size_t total) {
    std::lock_guard lock(mutex_);
    PortLine& line = ports_.at(port);
    if (line.done == done && line.total == total) return;
    line.done = done;
    line.total = total;
    dirty_ = true;
}

void PortBoard::State(std::size_t port, std::string state, bool newStep) {
    std::lock_guard lock(mutex_);
    PortLine& line = ports_.at(port);
    // A repeated state also skips the reset of the bar, even with newStep.
    if (line.state == state) return;
    line.state = std::move(state);
    if (newStep) {
        line.done = 0;
        line.total = 0;
    }
    dirty_ = true;
    if (!terminal_) events_ << PlainEvent(line) << '\n' << std::flush;
}

void PortBoard::Message(bool toOut, const std::string& line) {
    std::lock_guard lock(mutex_);
    // The board goes and comes back at the next drawing, under the message.
    EraseLocked();
    std::ostream& target = toOut ? out_ : events_;
    target << line << '\n' << std::flush;
}

// The caller holds mutex_, which cannot be locked twice. The cursor rests on the board's last
// line, hence one line fewer above it.
void PortBoard::EraseLocked() {
    if (!terminal_ || drawnLines_ == 0) return;
    *terminal_ << platform::ClearLinesAbove(drawnLines_ - 1) << std::flush;
    drawnLines_ = 0;
    dirty_ = true;
}

void PortBoard::Draw(std::int64_t nowMs, bool final) {
    std::lock_guard lock(mutex_);
    if (!terminal_ || closed_) return;
    if (!final && (!dirty_ || nowMs - lastDrawMs_ < kRedrawMs)) return;
    if (final && !dirty_) {
        // The board as it stands stays, and what follows goes under it.
        if (drawnLines_ > 0) *terminal_ << '\n' << std::flush;
        drawnLines_ = 0;
        closed_ = true;
        return;
    }
    std::string text = drawnLines_ > 0 ? platform::ClearLinesAbove(drawnLines_ - 1) : "";
    const auto lines = RenderBoard(ports_);
    // A line short of the last column never wraps, so that the board can be redrawn in place.
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i > 0 ? "\n" : "") + FirstColumns(lines[i], kTerminalColumns - 1);
    if (final) text += '\n';
    *terminal_ << text << std::flush;
    // A final board no longer counts as drawn, so a later Message leaves it on the screen.
    drawnLines_ = final ? 0 : static_cast<int>(lines.size());
    dirty_ = false;
    lastDrawMs_ = nowMs;
    closed_ = final;
}

}  // namespace tr8::cli
