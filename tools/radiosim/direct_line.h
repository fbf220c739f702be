#pragma once

// A serial line straight into a simulated radio, in the same thread: what the port sends is
// answered before `Send` returns, so an exchange over it runs on virtual time alone.

#include "link/serial_port.h"
#include "radiosim/radio_sim.h"

namespace tr8::radiosim {

class DirectLine final : public link::SerialLine {
  public:
    explicit DirectLine(RadioSim& radio) : radio_(radio) {}

    std::optional<link::PortFailure> Open(std::uint16_t portNumber,
                                          link::SerialPort& port) override;
    bool Send(std::span<const std::uint8_t> bytes) override;
    void Close() override { open_ = false; }
    bool IsOpen() const override { return open_; }
    std::string DeviceName(std::uint16_t) const override { return deviceName; }
    std::vector<std::string> OpenNotes() const override { return openNotes; }

    std::string deviceName = "radiosim";
    int opens = 0;                                 // calls of Open
    std::optional<link::PortFailure> openFailure;  // what Open answers, when set
    std::vector<std::string> openNotes;            // what the opening had to say (CP437)
    std::vector<std::size_t> batches;              // size of every batch sent
    std::string sent;                              // every byte sent, in order

  private:
    RadioSim& radio_;
    link::SerialPort* port_ = nullptr;
    bool open_ = false;
};

}  // namespace tr8::radiosim
