/*
 * Pairs each reply with the oldest line still owed one and learns from the times how slow the
 * radio is. Sent queues the debts, Heard settles them and updates the pace, and QuietMs derives a
 * waiting time from it.
 */
#include "link/exchange_ledger.h"

#include <algorithm>
#include <limits>

namespace tr8::link {

void ExchangeLedger::Sent(std::int64_t now, int replies, bool mayGoUnanswered) {
    for (int i = 0; i < replies; ++i) owed_.push_back({now, mayGoUnanswered});
    lastSent_ = now;
}

bool ExchangeLedger::Heard(std::int64_t now) {
    if (owed_.empty()) {
        lastHeard_ = now;
        return false;
    }
    const OwedReply line = owed_.front();
    owed_.pop_front();
    // With lines sent at 0 and 10 and replies at 100 and 180, the second took 80 ms, not 170.
    const bool busy = lastHeard_ && *lastHeard_ > line.sent;
    const std::int64_t began = busy ? *lastHeard_ : line.sent;
    const int took =
        static_cast<int>(std::clamp<std::int64_t>(now - began, 0, std::numeric_limits<int>::max()));
    if (busy || !line.mayGoUnanswered)
        measured_ = std::max(measured_.value_or(0), took);
    else
        guessedMs_ = std::max(guessedMs_, std::min(took, kSlowestLineMs));
    lastHeard_ = now;
    return true;
}

std::int64_t ExchangeLedger::LastActivity() const {
    return std::max(lastSent_, lastHeard_.value_or(lastSent_));
}

void ExchangeLedger::Reset(bool newRadio) {
    owed_.clear();
    lastHeard_.reset();
    if (newRadio) {
        measured_.reset();
        guessedMs_ = 0;
    }
}

int ExchangeLedger::QuietMs() const {
    // Doubled in 64 bits to avoid overflow: a pace of 100 gives 250, one of 300 gives 600.
    const std::int64_t twice = 2 * static_cast<std::int64_t>(PaceMs());
    return static_cast<int>(std::clamp<std::int64_t>(twice, kLateAnswerMs, 1 << 30));
}

}  // namespace tr8::link
