/*
 * Passes each batch from the port to the simulated radio and delivers the reply byte by byte
 * before Send returns, keeping sizes and bytes for inspection; Send refuses unless Open has
 * succeeded and Close has not followed.
 */
#include "radiosim/direct_line.h"

namespace tr8::radiosim {

std::optional<link::PortFailure> DirectLine::Open(std::uint16_t, link::SerialPort& port) {
    ++opens;
    if (openFailure) return openFailure;
    port_ = &port;
    open_ = true;
    return std::nullopt;
}

bool DirectLine::Send(std::span<const std::uint8_t> bytes) {
    if (!open_ || !port_) return false;
    batches.push_back(bytes.size());
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    sent += text;
    const std::string reply = radio_.Receive(text);
    for (const char c : reply) port_->Deliver(static_cast<std::uint8_t>(c));
    return true;
}

}  // namespace tr8::radiosim
