/*
 * Ties the link's clock to the machine: steady time, real sleeps, and waits on descriptors handed
 * on to the platform layer.
 */
#include "link/exchange_host.h"

#include <chrono>
#include <thread>

#include "platform/serial_device.h"

namespace tr8::link {

std::int64_t SystemLinkClock::NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void SystemLinkClock::Delay(int ms) {
    // Zero or a negative wait returns at once.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool SystemLinkClock::WaitReadable(std::span<const int> fds, int timeoutMs) {
    return platform::WaitReadable(fds, timeoutMs);
}

}  // namespace tr8::link
