/*
 * Formats wall-clock times as local text and implements the real clock, whose sleep is a poll on
 * the interrupt descriptor, so that a terminating signal ends it early.
 */
#include "platform/clock.h"

#include <poll.h>

#include <chrono>
#include <ctime>

#include "platform/exit.h"

namespace tr8::platform {

std::string LocalTimeText(std::chrono::system_clock::time_point when, const char* format) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[64];
    const std::size_t length = std::strftime(text, sizeof text, format, &local);
    return std::string(text, length);
}

std::int64_t RealClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(int ms) {
    const std::int64_t end = NowMs() + ms;
    // A poll may return before its time, so what is left is worked out anew from the steady clock;
    // without a descriptor (-1) the poll watches nothing and just times out.
    for (std::int64_t left = ms; left > 0 && !InterruptPending(); left = end - NowMs()) {
        pollfd fd{InterruptFd(), POLLIN, 0};
        ::poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

}  // namespace tr8::platform
