#pragma once

// What the radio link needs from around it: time, the keyboard and a place to show progress.
// The program gives it the real ones; tests give it virtual time and scripted keys.

#include <cstddef>
#include <cstdint>
#include <span>

namespace tr8::link {

class LinkClock {
  public:
    virtual ~LinkClock() = default;
    // Milliseconds on a clock that never goes back.
    virtual std::int64_t NowMs() = 0;
    virtual void Delay(int ms) = 0;
    // Blocks until one of `fds` (negative entries ignored) is readable or `timeoutMs` pass
    // (negative: no limit); true when one is readable.
    virtual bool WaitReadable(std::span<const int> fds, int timeoutMs) = 0;
};

// The steady clock of the machine, with real waits.
class SystemLinkClock final : public LinkClock {
  public:
    std::int64_t NowMs() override;
    void Delay(int ms) override;
    bool WaitReadable(std::span<const int> fds, int timeoutMs) override;
};

// What `KeyHook::WaitFd` gives when its keys come through the program's terminal rather than a
// descriptor of their own; the `LinkClock` that goes with it knows how to wait for them.
inline constexpr int kTerminalKeysFd = -2;

// The keyboard as the exchange sees it: DOS-style key bytes, an extended key being 0 followed by
// its scan code.
class KeyHook {
  public:
    virtual ~KeyHook() = default;
    // A descriptor that becomes readable when a key may be waiting, so that one wait can watch
    // the keyboard and the serial line together; negative when there is none.
    virtual int WaitFd() const = 0;
    virtual bool KeyWaiting() = 0;
    virtual std::uint8_t ReadKey() = 0;
    virtual void FlushKeys() = 0;
};

// A keyboard nobody types on.
class NoKeys final : public KeyHook {
  public:
    int WaitFd() const override { return -1; }
    bool KeyWaiting() override { return false; }
    std::uint8_t ReadKey() override { return 0; }
    void FlushKeys() override {}
};

// What the screens show while an exchange runs.
class ExchangeView {
  public:
    virtual ~ExchangeView() = default;
    // One "." in the exchange's window.
    virtual void ProgressDot() = 0;
    // `done` of about `total` records have gone through.
    virtual void RecordsDone(std::size_t done, std::size_t total) {
        (void)done;
        (void)total;
    }
    // A greeting has gone out, `elapsedMs` after the wait for a radio (or for its going) began.
    virtual void Waiting(std::int64_t elapsedMs) { (void)elapsedMs; }
};

class NoView final : public ExchangeView {
  public:
    void ProgressDot() override {}
};

inline constexpr std::uint8_t kEscKey = 27;

}  // namespace tr8::link
