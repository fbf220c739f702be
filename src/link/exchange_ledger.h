#pragma once

// The exchange's account of the lines it sends and the replies it takes. The radio answers every
// line with one reply, in the order the lines went out (a read's "LECTURE" with its reply and the
// first record), so the replies are matched with the lines by count: a reply is owed by the
// oldest line not yet answered, and a reply that no line owes is one nobody asked for.
//
// From the times of both the account learns the radio's pace: how long the radio takes over one
// reply line. A reply to a line that went out while the radio was still busy with the one before
// took the time since that one's reply; a reply to a line that found the radio idle took the time
// since the line went out. Greetings are the exception: a radio still starting lets some go
// unanswered, so the first answer may belong to a later greeting than the ledger supposes, and
// the time it shows is only a guess (bounded by `kSlowestLineMs`), used until a reply shows the
// pace for sure.

#include <cstdint>
#include <deque>
#include <optional>

namespace tr8::link {

// How late a radio (or the adapter between) may answer and still be understood, whatever its
// pace: the shortest quiet that gives up a reply still owed.
inline constexpr int kLateAnswerMs = 250;

// The longest time over a line that a single answer to a greeting is taken to show.
inline constexpr int kSlowestLineMs = 1000;

class ExchangeLedger {
  public:
    // A line went out at `now`, owed `replies` replies. `mayGoUnanswered`: a greeting.
    void Sent(std::int64_t now, int replies = 1, bool mayGoUnanswered = false);
    // A reply was taken at `now`: false when no line owed one.
    bool Heard(std::int64_t now);
    int Owed() const { return static_cast<int>(owed_.size()); }
    // When the last line went out or the last reply came.
    std::int64_t LastActivity() const;

    // A new exchange: the replies still owed are given up; the pace seen so far stays (it is
    // the same radio) unless `newRadio`.
    void Reset(bool newRadio = false);

    // The longest time the radio has been seen to take over one reply line; 0 before any reply.
    int PaceMs() const { return measured_ ? *measured_ : guessedMs_; }
    // How long the line must stay quiet before a reply still owed is given up, or before an
    // exchange's end is taken as confirmed: twice the radio's pace, `kLateAnswerMs` at least.
    int QuietMs() const;

  private:
    struct OwedReply {
        std::int64_t sent;
        bool mayGoUnanswered;
    };
    std::deque<OwedReply> owed_;
    std::optional<std::int64_t> lastHeard_;
    std::int64_t lastSent_ = 0;
    std::optional<int> measured_;
    int guessedMs_ = 0;
};

}  // namespace tr8::link
