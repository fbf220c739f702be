#pragma once

// Time in milliseconds: real in the program, virtual in tests, so that no test waits for real.

#include <chrono>
#include <cstdint>
#include <string>

namespace tr8::platform {

// `when` in local time, as strftime writes `format` ("%Y-%m-%d %H:%M:%S").
std::string LocalTimeText(std::chrono::system_clock::time_point when, const char* format);

class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since an arbitrary start; never goes back.
    virtual std::int64_t NowMs() = 0;
    // Waits ms milliseconds. The real clock ends the wait early when a terminating signal comes
    // (the caller checks for it).
    virtual void Sleep(int ms) = 0;
};

class RealClock final : public Clock {
  public:
    std::int64_t NowMs() override;
    void Sleep(int ms) override;
};

// Time moves only when the program waits.
class VirtualClock final : public Clock {
  public:
    std::int64_t NowMs() override { return now_; }
    void Sleep(int ms) override {
        if (ms > 0) now_ += ms;
    }
    void Advance(std::int64_t ms) { now_ += ms; }

  private:
    std::int64_t now_ = 0;
};

}  // namespace tr8::platform
