#pragma once

// The processor time of this process, for the benchmarks that set it against the time taken.

#include <sys/resource.h>

namespace tr8::bench {

// User and system time of this process so far, in seconds.
inline double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace tr8::bench
