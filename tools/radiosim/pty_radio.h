#pragma once

// A simulated radio behind a pseudo-terminal: the tool opens the slave side as it would open a
// serial adapter, and a thread answers on the master side. The radio holds only the master side:
// nothing but the tool has the device open, as with a radio on a cable.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

struct termios;

#include "platform/serial_device.h"
#include "radiosim/radio_sim.h"

namespace tr8::radiosim {

class PtyRadio {
  public:
    explicit PtyRadio(RadioSim& radio);
    ~PtyRadio();
    PtyRadio(const PtyRadio&) = delete;
    PtyRadio& operator=(const PtyRadio&) = delete;

    // Opens the pseudo-terminal and starts answering; an error message (English, for the
    // developer) when the system has no pseudo-terminal to give.
    std::string Start();
    void Stop();
    // The device the tool opens.
    const std::string& SlavePath() const { return slavePath_; }
    // The settings (termios) of that device, as the tool finds them when it opens it and leaves
    // them when it closes it: read and set through the radio's side, so that a test never holds
    // the device open beside the tool. False when the system refuses.
    bool DeviceSettings(termios& settings) const;
    bool SetDeviceSettings(const termios& settings) const;

    // True when the radio has taken `sent` bytes and answered all of them, and everything it
    // answered (`delivered` bytes) has reached the tool: nothing more will come until the tool
    // sends again.
    bool Settled(std::uint64_t sent, std::uint64_t delivered) const {
        return bytesRead_.load(std::memory_order_acquire) == sent &&
               bytesWritten_.load(std::memory_order_acquire) == delivered;
    }

    // Runs `action` on the radio while the answering thread keeps off it.
    template <typename Action>
    auto WithRadio(Action action) {
        std::lock_guard lock(mutex_);
        return action(radio_);
    }

  private:
    void Run();
    void Write(const std::string& bytes);

    RadioSim& radio_;
    std::mutex mutex_;
    int master_ = -1;
    std::string slavePath_;
    platform::WakeSignal stop_;
    std::thread thread_;
    // Bytes taken are counted only once their answer has been written.
    std::atomic<std::uint64_t> bytesRead_{0};
    std::atomic<std::uint64_t> bytesWritten_{0};
    std::chrono::steady_clock::time_point lineFree_{};
};

}  // namespace tr8::radiosim
