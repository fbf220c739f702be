#pragma once

// The exchange with the radio's programming interface: the greeting until the radio answers,
// programming it with a configuration image and reading its memory back. No screens here: what
// the user sees of an exchange goes through `ExchangeView`, and the outcome comes back as a value
// for the screens or the batch commands to show.
//
// Design notes: how the exchange sits on a serial device of today rather than a UART on the PC's
// bus.
// - Every line goes out as one batch: a command line (the greeting, PROG, LECTURE, FIN, the OK
//   and NOOK of a read) exactly as a data record, RTS raised, one write of the whole line, one
//   wait until it has left, RTS dropped. The bytes on the wire and their order are those of one
//   character at a time; only the gaps between them go, and with them a USB round trip per
//   character. The line settings are applied when the device is opened, not before every line.
// - The reply to "PROG" (40 ms on the PC) and the reply to "LECTURE" (20 ms) may come through a
//   USB adapter that hands received bytes over up to 16 ms late, and the reply itself takes
//   6.25 ms on the line. In the interactive tool each of these waits therefore ends as soon as
//   the complete reply line is in and, for a radio of the usual pace, lasts at most a little over
//   250 ms (see below); the batch
//   commands wait up to their time limit. The greeting pace, the 500 ms pause, the wait after
//   "FIN" and what counts as a positive reply are the PC's.
// - The exchange keeps a ledger of the lines it sends and the replies it takes (see
//   `ExchangeLedger`): every line is matched with exactly one reply, in order, by count, the
//   greetings included. A radio slow to send its lines, or an adapter that hands them over late,
//   answers greetings after the next have gone out. Once connected, the exchange takes the
//   answers still owed as they come, giving one up only when the line has been quiet for twice
//   the pace the radio has shown (the gaps seen between its answers), and drops them: a late
//   answer to a greeting is never taken for the answer to "PROG" or "LECTURE". From then on each
//   line goes out only after the previous one was answered or its wait ended, so every reply is
//   judged against the line it answers; a refusal is never taken for the answer to an earlier
//   record. The replies to "PROG", "LECTURE" and "FIN" are awaited at least as long as that
//   quiet and the reply's time on the line.
// - A programming succeeds only when every record and "FIN" were answered positively by their own
//   replies. After the answer to "FIN" the line is watched for the same quiet: a reply nobody
//   asked for, there or anywhere before, means the replies were not those of the lines they were
//   taken for, and the end is not confirmed.
// - A reply to "PROG" or "LECTURE" that does not come within its wait may still come later: the
//   end line follows, so that a radio that did accept does not stay in programming.

#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "link/exchange_host.h"
#include "link/exchange_ledger.h"
#include "link/radio_image.h"
#include "link/records.h"
#include "link/serial_port.h"

namespace tr8::link {

inline constexpr std::string_view kGreetingText = "tr8 V2.xx";

// A reply's time on the line and the adapter's hand-over, beyond the radio's own time.
inline constexpr int kReplyLineMs = 100;

// Every wait of an exchange, in milliseconds. The defaults are the interactive tool's: fixed
// limits where the radio must answer at once, no limit (Esc only) where it may take its time.
// A wait ends as soon as what it waits for has come.
struct ExchangeTiming {
    int greetingPauseMs = 500;     // before the first greeting
    int greetingIntervalMs = 100;  // from one greeting to the next
    int connectLimitMs = -1;       // greeting loop; negative: until the radio answers or Esc
    // Reply to "PROG" and to "LECTURE", at most: a reply `kLateAnswerMs` late, its time on the
    // line and the adapter's hand-over; longer for a radio that has shown a slower pace (see the
    // design notes).
    int progReplyMs = kLateAnswerMs + kReplyLineMs;
    int readReplyMs = kLateAnswerMs + kReplyLineMs;
    int finSliceMs = 100;        // the wait after "FIN" goes in slices ...
    int finSlices = 10;          // ... this many ...
    bool finWholeSlices = true;  // ... each lasting its whole time (else: up to the reply)
    int recordLimitMs = -1;      // each record's reply, each record read; negative: no limit
};

// Batch commands: every wait for the radio lasts up to `limitMs`; the greetings go on for that
// long with `keepGreeting`, otherwise for one second at most.
ExchangeTiming BatchTiming(int limitMs, bool keepGreeting);

enum class LinkStatus {
    Done,
    NotStarted,   // Esc (or an interrupt) came before "PROG" or "LECTURE": nothing was sent
    Abandoned,    // Esc (or an interrupt) during the exchange
    Refused,      // no positive, complete reply where the radio must answer at once
    TimedOut,     // a limit of the timing ran out
    BadRecord,    // a record read from the radio was refused ("NOOK" sent)
    Unconfirmed,  // every record went through, but "FIN" got no positive reply of its own
    PortFailure,  // the port could not be opened, or went away
};

struct LinkResult {
    LinkStatus status = LinkStatus::Done;
    // What went wrong, or what was awaited, in French (CP437); empty when done.
    std::string detail;
    std::optional<PortFailure> port;
    bool Ok() const { return status == LinkStatus::Done; }
};

enum class VerifyOutcome { Equal, Different, LinkFailure, Abandoned };

struct VerifyResult {
    VerifyOutcome outcome = VerifyOutcome::LinkFailure;
    std::size_t firstDifference = 0;  // when different: the first word that differs
    std::uint16_t expected = 0;       // its value in the image ...
    std::optional<std::uint16_t>
        found;  // ... and in the radio (nothing: the radio did not send it)
    LinkResult link;
};

class RadioExchange {
  public:
    RadioExchange(SerialPort& port, LinkClock& clock, KeyHook& keys, ExchangeView& view,
                  ExchangeTiming timing = {});

    // Opens the port, then greets the radio until it answers positively, Esc, or the timing's
    // limit. Done means connected.
    LinkResult ConnectRadio();
    // Sends image words 0..1263 as 158 records, then the end line and its wait. An Esc waiting
    // before "PROG" goes out (an interrupt that came while a backup was written) sends nothing.
    LinkResult ProgramRadio(const RadioImage& image);
    // Reads the radio's memory into `image`, record by record as they come; words the radio does
    // not send are left as they were (see `ReceivedWords`). As `ProgramRadio`, nothing is sent
    // after an Esc that came before "LECTURE".
    LinkResult ReadRadio(RadioImage& image);
    // Reads the radio into a copy and compares words 0..1263 with `image`.
    VerifyResult VerifyRadio(const RadioImage& image);
    // Greets at the pace of `ConnectRadio` until the greetings have gone unanswered for
    // `quietMs`, counted from the first that got no answer: the radio that was there has been
    // unplugged or switched off. Any line back counts as an answer, so a radio that falls silent
    // for less (while it starts again) is still the same radio. No limit but Esc.
    LinkResult AwaitRadioGone(int quietMs);

    // The steps of an exchange.
    // Sends one command line in one batch. False when the port failed.
    bool SendCommand(char kind, std::string_view text);
    // Takes the next reply line from the receive queue (up to its line feed, or all there is):
    // positive when its third character is the letter O.
    bool ReadReply();
    // Sends the record for words w .. w + count/2 - 1 and waits for a positive reply.
    LinkResult SendDataRecord(const RadioImage& image, std::size_t count, std::size_t w);
    enum class RecordOutcome { Stored, End, Refused };
    // Takes one received line while reading: stores a good record and answers "OK", notes the
    // end line, or answers "NOOK" and abandons.
    RecordOutcome ReceiveRecord(RadioImage& image);

    bool Connected() const { return connected_; }
    bool Abandon() const { return abandon_; }
    bool ReadFinished() const { return readFinished_; }
    const std::bitset<kImageWords>& ReceivedWords() const { return received_; }
    // How many of the words a programming sends (0..1263) the last read delivered; a read that
    // ended without all of them is incomplete, whatever its end line says.
    std::size_t ProgrammedWordsReceived() const;
    bool ReadComplete() const { return ProgrammedWordsReceived() == kProgrammedWords; }
    // The record the last `ReceiveRecord` judged.
    const ReceivedRecord& LastRecord() const { return lastRecord_; }

  private:
    std::string TakeLine();
    struct Reply {
        bool positive = false;
        bool asked = false;  // owed by a line sent (else nobody asked for it)
    };
    // `ReadReply`, entered in the ledger.
    Reply TakeReply();
    // `SendCommand`, entered in the ledger as owed `replies` replies.
    bool SendOwed(char kind, std::string_view text, int replies, bool greeting = false);
    // Reads a waiting key (both bytes of an extended key); Esc sets `Abandon`.
    void TakeKey();
    // Takes the keys waiting; true when one was Esc.
    bool StoppedBeforeStart();
    void CountProgress(std::uint8_t every);
    LinkResult PortFailed();
    bool AwaitLine(int limitMs);
    // The wait for a reply that must come at once: `baseMs`, or longer for a slow radio.
    int ReplyWaitMs(int baseMs) const;
    // Takes the replies still owed as they come, until none is owed or the line has been quiet
    // for the ledger's quiet time; then empties the receive queue and gives up what is owed.
    void AwaitOwedReplies();
    // After a reply to "PROG" or "LECTURE" that did not come in time: the end line, then the
    // replies owed are let pass.
    void EndAfterMissingReply();
    // Takes the whole lines waiting before the next line goes out, each a reply still owed or
    // one nobody asked for.
    void TakeWaitingReplies();
    // Notes that a reply nobody asked for has been seen, after the line last sent.
    void NoteUnasked();

    SerialPort& port_;
    LinkClock& clock_;
    KeyHook& keys_;
    ExchangeView& view_;
    ExchangeTiming timing_;

    bool abandon_ = false;
    bool connected_ = false;
    // "PROG" has gone out and the end line not yet: the radio is in programming.
    bool endLineOwed_ = false;
    bool readFinished_ = false;
    std::uint8_t progressCount_ = 0;
    std::bitset<kImageWords> received_;
    ReceivedRecord lastRecord_;
    std::optional<PortFailure> portFailure_;
    // The line last sent, as the user is told of it, and where a reply nobody asked for was
    // first seen: after that line.
    std::string lastLine_;
    std::optional<std::string> unaskedAfter_;
};

}  // namespace tr8::link
