#pragma once

// A programming bench: one cable into which simulated radios are plugged one after another, on
// the virtual time of a test. A radio hears and answers only while it is plugged in; after its
// programming ends (its "FIN" line) it stays a while, then it is unplugged and the next one is
// plugged in a little later.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "link/exchange_host.h"
#include "link/serial_port.h"
#include "radiosim/radio_sim.h"

namespace tr8::testing {

class RadioBench {
  public:
    struct Radio {
        radiosim::RadioSim sim;
        // From the end of its first programming: how long it stays plugged in, and a time within
        // that when it says nothing (a radio starting again).
        int staysMs = 300;
        int quietFromMs = -1;
        int quietUntilMs = -1;

        std::optional<std::int64_t> pluggedAt;
        std::optional<std::int64_t> programAt;  // its first "PROG" line
        std::optional<std::int64_t> doneAt;     // its first "FIN" line
        std::optional<std::int64_t> unpluggedAt;
        int programLines = 0;  // "PROG" lines it heard
    };

    // `count` radios, the first plugged in at once; `gapMs` from one radio unplugged to the next
    // plugged in.
    RadioBench(link::LinkClock& clock, std::size_t count, int gapMs = 2500)
        : clock_(clock), gapMs_(gapMs) {
        for (std::size_t i = 0; i < count; ++i) radios.emplace_back();
        if (!radios.empty()) radios.front().pluggedAt = clock_.NowMs();
    }

    // The radio on the cable now; nothing between two radios and after the last.
    Radio* Plugged() {
        while (current_ < radios.size()) {
            Radio& radio = radios[current_];
            const std::int64_t now = clock_.NowMs();
            if (now < *radio.pluggedAt) return nullptr;
            if (!radio.doneAt) return &radio;
            const std::int64_t since = now - *radio.doneAt;
            if (since >= radio.staysMs) {
                radio.unpluggedAt = *radio.doneAt + radio.staysMs;
                if (++current_ < radios.size())
                    radios[current_].pluggedAt = *radio.unpluggedAt + gapMs_;
                continue;
            }
            if (since >= radio.quietFromMs && since < radio.quietUntilMs) return nullptr;
            return &radio;
        }
        return nullptr;
    }
    // True once every radio has been plugged in and unplugged again.
    bool AllGone() {
        (void)Plugged();
        return current_ >= radios.size();
    }

    std::unique_ptr<link::SerialLine> Line() { return std::make_unique<BenchLine>(*this); }

    std::deque<Radio> radios;

  private:
    class BenchLine final : public link::SerialLine {
      public:
        explicit BenchLine(RadioBench& bench) : bench_(bench) {}
        std::optional<link::PortFailure> Open(std::uint16_t, link::SerialPort& port) override {
            port_ = &port;
            return std::nullopt;
        }
        bool Send(std::span<const std::uint8_t> bytes) override {
            if (!port_) return false;
            Radio* radio = bench_.Plugged();
            if (!radio) return true;  // nobody on the other end
            const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            const std::size_t before = radio->sim.Stats().lines.size();
            const std::string reply = radio->sim.Receive(text);
            const auto& lines = radio->sim.Stats().lines;
            for (std::size_t i = before; i < lines.size(); ++i) {
                const std::int64_t now = bench_.clock_.NowMs();
                if (lines[i] == "S0PROG") {
                    ++radio->programLines;
                    if (!radio->programAt) radio->programAt = now;
                }
                if (lines[i] == "S9FIN" && !radio->doneAt) radio->doneAt = now;
            }
            for (const char c : reply) port_->Deliver(static_cast<std::uint8_t>(c));
            return true;
        }
        void Close() override { port_ = nullptr; }
        bool IsOpen() const override { return port_ != nullptr; }
        std::string DeviceName(std::uint16_t) const override { return "banc"; }

      private:
        RadioBench& bench_;
        link::SerialPort* port_ = nullptr;
    };

    link::LinkClock& clock_;
    int gapMs_;
    std::size_t current_ = 0;
};

}  // namespace tr8::testing
