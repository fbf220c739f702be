#pragma once

// Time, keys and a view for driving the radio link in tests without waiting for real.

#include <poll.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "link/exchange_host.h"
#include "link/records.h"

namespace tr8::testing {

inline bool AnyReadable(std::span<const int> fds) {
    std::vector<pollfd> polled;
    for (const int fd : fds)
        if (fd >= 0) polled.push_back({fd, POLLIN, 0});
    return ::poll(polled.data(), polled.size(), 0) > 0;
}

// Virtual time for a line whose answers are already there when the send returns: a wait that
// finds nothing readable lets its whole time pass at once. A wait without a limit on nothing would
// never end, so it fails the test instead.
class VirtualLinkClock : public link::LinkClock {
  public:
    std::int64_t NowMs() override { return now_; }
    void Delay(int ms) override {
        if (ms > 0) now_ += ms;
        delays.push_back(ms);
    }
    bool WaitReadable(std::span<const int> fds, int timeoutMs) override {
        if (AnyReadable(fds)) return true;
        if (timeoutMs < 0) throw std::runtime_error("a wait without a limit on a silent line");
        now_ += timeoutMs;
        return false;
    }
    std::vector<int> delays;

  protected:
    std::int64_t now_ = 1'000'000;
};

// Virtual time over a line that answers from another thread: a wait blocks for real until a
// descriptor is readable, and lets its time pass at once only when `settled` says nothing more
// can come. Before that, `whenSettled` (when set) may make something happen; when it says it
// did, the wait returns as if woken.
class SettlingLinkClock final : public VirtualLinkClock {
  public:
    explicit SettlingLinkClock(std::function<bool()> settled) : settled_(std::move(settled)) {}
    std::function<bool()> whenSettled;
    bool WaitReadable(std::span<const int> fds, int timeoutMs) override {
        std::vector<pollfd> polled;
        for (const int fd : fds)
            if (fd >= 0) polled.push_back({fd, POLLIN, 0});
        for (;;) {
            // Looked at before the poll: once settled, whatever arrived is already readable.
            const bool settled = settled_();
            if (::poll(polled.data(), polled.size(), settled ? 0 : 1) > 0) return true;
            if (!settled) continue;
            if (whenSettled && whenSettled()) return true;
            if (timeoutMs < 0) throw std::runtime_error("a wait without a limit on a silent line");
            now_ += timeoutMs;
            return false;
        }
    }

  private:
    std::function<bool()> settled_;
};

// Keys typed when something has happened: each key becomes waiting once its condition holds.
class ScriptedKeys final : public link::KeyHook {
  public:
    void Type(
        std::uint8_t key, std::function<bool()> when = [] { return true; }) {
        keys_.push_back({key, std::move(when)});
    }
    int WaitFd() const override { return -1; }
    bool KeyWaiting() override { return !keys_.empty() && keys_.front().when(); }
    std::uint8_t ReadKey() override {
        if (keys_.empty()) throw std::runtime_error("a key read with none waiting");
        const std::uint8_t key = keys_.front().key;
        keys_.pop_front();
        ++read;
        return key;
    }
    void FlushKeys() override {
        while (KeyWaiting()) keys_.pop_front();
        ++flushes;
    }
    int read = 0;
    int flushes = 0;

  private:
    struct Key {
        std::uint8_t key;
        std::function<bool()> when;
    };
    std::deque<Key> keys_;
};

// An S1 line as a radio would send it (without its line end), with the checksum right for
// whatever count, address and data it is given.
inline std::string RadioRecord(std::uint8_t count, std::uint16_t address,
                               std::vector<std::uint8_t> data) {
    std::vector<std::uint8_t> bytes = {count, static_cast<std::uint8_t>(address >> 8),
                                       static_cast<std::uint8_t>(address & 0xFF)};
    bytes.insert(bytes.end(), data.begin(), data.end());
    std::string line = "S1";
    for (const auto b : bytes) line += link::HexByte(b);
    return line + link::HexByte(link::RecordChecksum(bytes.data(), bytes.size()));
}

class CountingView final : public link::ExchangeView {
  public:
    void ProgressDot() override { ++dots; }
    int dots = 0;
};

}  // namespace tr8::testing
