#include "platform/clock.h"

#include <poll.h>

#include <chrono>

#include "platform/exit.h"

namespace tr8::platform {

std::int64_t RealClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void RealClock::Sleep(int ms) {
    const std::int64_t end = NowMs() + ms;
    for (std::int64_t left = ms; left > 0 && !InterruptPending(); left = end - NowMs()) {
        pollfd fd{InterruptFd(), POLLIN, 0};
        ::poll(&fd, fd.fd >= 0 ? 1 : 0, static_cast<int>(left));
    }
}

}  // namespace tr8::platform
