#pragma once

// Serial device calls for tests and benchmarks, put between the serial device and the system: one
// that counts them, and one that charges for each what a common USB serial adapter charges.

#include <termios.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <thread>

#include "platform/serial_device.h"

namespace tr8::testing {

// Counts every call, then makes it. A pseudo-terminal refuses the low-latency request and has no
// modem lines; with `driverTakesLowLatency` and `driverHasModemLines` the calls answer as a USB
// serial driver does instead.
class CountingSerialOps final : public platform::SerialOps {
  public:
    struct Counts {
        int opens = 0;
        int closes = 0;
        int settingsApplied = 0;  // tcsetattr
        int modemLineChanges = 0;
        int writes = 0;
        int drains = 0;
        int exclusiveSet = 0;
        int exclusiveCleared = 0;
        int lowLatencyAsked = 0;
        int lowLatencyOn = 0;
        int lowLatencyOff = 0;
    };

    bool driverTakesLowLatency = false;
    bool driverHasModemLines = false;
    bool lowLatency = false;  // the flag as such a driver holds it

    Counts Taken() const {
        std::lock_guard lock(mutex_);
        return counts_;
    }

    int Open(const char* path, int flags) override {
        Count(&Counts::opens);
        return SerialOps::Open(path, flags);
    }
    int Close(int fd) override {
        Count(&Counts::closes);
        return SerialOps::Close(fd);
    }
    int SetSettings(int fd, const termios& settings) override {
        Count(&Counts::settingsApplied);
        return SerialOps::SetSettings(fd, settings);
    }
    int SetModemLines(int fd, int lines, bool on) override {
        Count(&Counts::modemLineChanges);
        if (driverHasModemLines) return 0;
        return SerialOps::SetModemLines(fd, lines, on);
    }
    int SetExclusive(int fd, bool exclusive) override {
        Count(exclusive ? &Counts::exclusiveSet : &Counts::exclusiveCleared);
        return SerialOps::SetExclusive(fd, exclusive);
    }
    int GetLowLatency(int fd, bool& on) override {
        Count(&Counts::lowLatencyAsked);
        if (!driverTakesLowLatency) return SerialOps::GetLowLatency(fd, on);
        on = lowLatency;
        return 0;
    }
    int SetLowLatency(int fd, bool on) override {
        Count(on ? &Counts::lowLatencyOn : &Counts::lowLatencyOff);
        if (!driverTakesLowLatency) return SerialOps::SetLowLatency(fd, on);
        lowLatency = on;
        return 0;
    }
    long Write(int fd, const void* data, std::size_t size) override {
        Count(&Counts::writes);
        return SerialOps::Write(fd, data, size);
    }
    int Drain(int fd) override {
        Count(&Counts::drains);
        return SerialOps::Drain(fd);
    }

  private:
    void Count(int Counts::*field) {
        std::lock_guard lock(mutex_);
        ++(counts_.*field);
    }
    mutable std::mutex mutex_;
    Counts counts_;
};

// A common USB serial adapter in front of a pseudo-terminal: a drain returns once the bytes
// written would have left a 9600 bit/s line and one poll of the adapter (4 ms) has seen it
// empty; every settings or modem-line change is a USB control transfer of 1 ms; received bytes
// are handed over at the adapter's latency-timer ticks, every 16 ms, or every 1 ms once the
// driver has been asked for low latency. A pseudo-terminal passes all of this at once.
class UsbAdapterModel final : public platform::SerialOps {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto kByteTime = std::chrono::microseconds(1042);  // 10 bits at 9600 bit/s
    static constexpr auto kControlTransfer = std::chrono::milliseconds(1);
    static constexpr auto kDrainPoll = std::chrono::milliseconds(4);
    static constexpr auto kDefaultTick = std::chrono::milliseconds(16);
    static constexpr auto kLowLatencyTick = std::chrono::milliseconds(1);

    // `takesLowLatency` false: a driver that ignores the request (the 16 ms ticks stay).
    explicit UsbAdapterModel(bool takesLowLatency = true) : takesLowLatency_(takesLowLatency) {}

    int SetSettings(int fd, const termios& settings) override {
        std::this_thread::sleep_for(kControlTransfer);
        return SerialOps::SetSettings(fd, settings);
    }
    // An adapter has modem lines: each change is taken (and charged), whatever the pseudo-terminal
    // underneath says.
    int SetModemLines(int fd, int lines, bool on) override {
        std::this_thread::sleep_for(kControlTransfer);
        (void)SerialOps::SetModemLines(fd, lines, on);
        return 0;
    }
    int GetLowLatency(int, bool& on) override {
        on = lowLatency_;
        return 0;
    }
    int SetLowLatency(int, bool on) override {
        std::this_thread::sleep_for(kControlTransfer);
        if (takesLowLatency_) lowLatency_ = on;
        return 0;
    }
    long Write(int fd, const void* data, std::size_t size) override {
        const long written = SerialOps::Write(fd, data, size);
        if (written > 0) {
            std::lock_guard lock(mutex_);
            lineFree_ = std::max(lineFree_, Clock::now()) + written * kByteTime;
        }
        return written;
    }
    int Drain(int fd) override {
        const int drained = SerialOps::Drain(fd);
        Clock::time_point free;
        {
            std::lock_guard lock(mutex_);
            free = lineFree_;
        }
        std::this_thread::sleep_until(free);
        std::this_thread::sleep_for(kDrainPoll);
        return drained;
    }
    long Read(int fd, void* data, std::size_t size) override {
        // What has come is handed over at the next tick, with whatever comes until then.
        const auto tick = lowLatency_ ? kLowLatencyTick : kDefaultTick;
        const auto since = Clock::now() - epoch_;
        std::this_thread::sleep_until(epoch_ + (since / tick + 1) * tick);
        return SerialOps::Read(fd, data, size);
    }

  private:
    bool takesLowLatency_;
    std::atomic<bool> lowLatency_{false};
    const Clock::time_point epoch_ = Clock::now();
    std::mutex mutex_;
    Clock::time_point lineFree_{};
};

}  // namespace tr8::testing
