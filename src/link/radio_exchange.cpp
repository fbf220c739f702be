/*
 * Holds a conversation of text lines with the radio over a serial port: greets it until it
 * answers, programs an image record by record, reads one back, compares the two, or waits until
 * the radio falls silent. Operations send a line, then wait for a line, a key or the loss of the
 * port, and report a LinkResult with French text. The port's ledger counts the replies still owed,
 * so that a late one is not taken for the answer to a later line. ESC sets `abandon_`, and
 * `portFailure_` holds a failure until PortFailed reports it.
 */
#include "link/radio_exchange.h"

#include <algorithm>
#include <exception>

#include "platform/cp437.h"

namespace tr8::link {

using namespace tr8::platform::literals;

namespace {

constexpr std::uint8_t kLineFeed = 0x0A;
constexpr std::size_t kRecordBytes = 16;
constexpr std::size_t kRecordWords = kRecordBytes / 2;
constexpr std::size_t kRecordsSent = kProgrammedWords / kRecordWords;

// The decimal part is cut from 1000 + the rest so that its leading zeros survive: 1500 gives "1,5
// s", 50 gives 1050, then "050", then "0,05 s". The rest is not zero here, so the loop that strips
// zeros stops at a digit.
std::string Seconds(int ms) {
    std::string text = std::to_string(ms / 1000);
    if (ms % 1000 != 0) {
        std::string fraction = std::to_string(1000 + ms % 1000).substr(1);
        while (fraction.back() == '0') fraction.pop_back();
        text += "," + fraction;
    }
    return text + " s";
}

// A negative limit means no limit, and then the message names no time.
std::string Within(int limitMs) {
    return limitMs >= 0 ? " en " + Seconds(limitMs) : std::string();
}

LinkResult Failure(LinkStatus status, std::string detail) {
    return LinkResult{status, std::move(detail), std::nullopt};
}

// `w` is the index of the record's first word, while the user sees records counted from 1: with 8
// words to a record, word 16 begins record 3.
std::string RecordName(std::size_t w) {
    return platform::Text("l'enregistrement "_cp) + std::to_string(w / kRecordWords + 1) + "/" +
           std::to_string(kRecordsSent) + " (adresse " + HexWord(RadioAddress(w)) + ")";
}

std::string ProgLine() {
    return "la commande de programmation (PROG)";
}

std::string FinLine() {
    return "la ligne de fin (FIN)";
}

// Data and End are no faults and give an empty text; ReadRadio asks for the text after a refused
// record.
std::string RecordFault(RecordKind kind) {
    switch (kind) {
        case RecordKind::NotARecord:
            return platform::Text("ligne reçue de la radio qui n'est pas un enregistrement"_cp);
        case RecordKind::Truncated:
            return platform::Text("enregistrement reçu incomplet"_cp);
        case RecordKind::BadChecksum:
            return platform::Text("enregistrement reçu avec une somme de contrôle fausse"_cp);
        case RecordKind::BadLength:
            return platform::Text("enregistrement reçu de longueur incorrecte"_cp);
        case RecordKind::OutsideImage:
            return platform::Text("enregistrement reçu hors de la mémoire de configuration"_cp);
        case RecordKind::Data:
        case RecordKind::End:
            break;
    }
    return {};
}

}  // namespace

// The limit given can lengthen the waits for the replies to PROG and LECTURE and for the end line,
// but does not shorten them below their defaults. The greeting is cut to one second at most unless
// `keepGreeting` is set. A negative limit passes through as "no limit" for the greeting and the
// records.
ExchangeTiming BatchTiming(int limitMs, bool keepGreeting) {
    ExchangeTiming timing;
    timing.connectLimitMs = keepGreeting ? limitMs : std::min(limitMs, 1000);
    timing.progReplyMs = std::max(limitMs, timing.progReplyMs);
    timing.readReplyMs = std::max(limitMs, timing.readReplyMs);
    // Rounded up, so that the slices cover the whole limit: with slices of 500 ms, a limit of 1200
    // ms takes 3 of them, not 2.
    timing.finSlices =
        std::max(timing.finSlices, (limitMs + timing.finSliceMs - 1) / timing.finSliceMs);
    timing.finWholeSlices = false;
    timing.recordLimitMs = limitMs;
    return timing;
}

RadioExchange::RadioExchange(SerialPort& port, LinkClock& clock, KeyHook& keys, ExchangeView& view,
                             ExchangeTiming timing)
    : port_(port), clock_(clock), keys_(keys), view_(view), timing_(timing) {}

// A failure noted at opening or sending comes first; when none was noted, the port was lost during
// a wait and is asked for the reason itself.
LinkResult RadioExchange::PortFailed() {
    LinkResult result{LinkStatus::PortFailure, {}, portFailure_};
    if (!result.port) result.port = port_.LostFailure();
    result.detail = PortFailureText(*result.port);
    return result;
}

// The line feed stays on the line. When the queue runs empty first, what was there is returned
// without one, perhaps an empty string.
std::string RadioExchange::TakeLine() {
    std::string line;
    std::uint8_t byte = 0;
    while (port_.GetByte(port_.ReceiveQueue(), byte)) {
        line += static_cast<char>(byte);
        if (byte == kLineFeed) break;
    }
    return line;
}

void RadioExchange::TakeKey() {
    if (!keys_.KeyWaiting()) return;
    const std::uint8_t key = keys_.ReadKey();
    // A zero announces a key of two codes. The second is read and dropped, or it would be taken
    // for a key of its own at the next call.
    if (key == 0) {
        (void)keys_.ReadKey();
        return;
    }
    if (key == kEscKey) abandon_ = true;
}

// Keys typed ahead are read up to the first ESC, so that an ESC pressed before the exchange stops
// it while nothing has been sent yet.
bool RadioExchange::StoppedBeforeStart() {
    while (keys_.KeyWaiting() && !abandon_) TakeKey();
    return abandon_;
}

void RadioExchange::CountProgress(std::uint8_t every) {
    // The test is for equality, so a count already at or above `every` would run past it. Going
    // from 3 for the records to 4 for the end line is fine, since the count is then 2 at most; the
    // operations set it to 0 before their first record.
    if (++progressCount_ == every) {
        view_.ProgressDot();
        progressCount_ = 0;
    }
}

bool RadioExchange::AwaitLine(int limitMs) {
    // No key hook is passed, so a key cannot cut this wait short; it stays unread for a later
    // TakeKey.
    return port_.WaitForLineOrKey(limitMs, nullptr, clock_) == WaitResult::Line;
}

// Sends a line without booking a reply in the ledger; SendOwed does that for lines whose answers
// are counted. A failure is left in `portFailure_` for PortFailed.
bool RadioExchange::SendCommand(char kind, std::string_view text) {
    const std::string line = CommandLine(kind, text);
    port_.ClearQueue(port_.TransmitQueue());
    if (auto failure = port_.OpenPort()) {
        portFailure_ = failure;
        return false;
    }
    for (const char c : line) port_.PutByte(port_.TransmitQueue(), static_cast<std::uint8_t>(c));
    if (!port_.SendQueued()) {
        portFailure_ = port_.LostFailure();
        return false;
    }
    // Set only once PROG has gone out: from then on the radio may be in programming, and an
    // exception must still send the end line.
    if (kind == '0' && text == "PROG") endLineOwed_ = true;
    if (kind == '9') endLineOwed_ = false;
    return true;
}

bool RadioExchange::ReadReply() {
    const std::string line = TakeLine();
    // The third character decides: "O" is a yes. A line shorter than three characters, an empty
    // one included, counts as a refusal.
    return line.size() >= 3 && line[2] == 'O';
}

RadioExchange::Reply RadioExchange::TakeReply() {
    Reply reply;
    reply.positive = ReadReply();
    // The ledger tells whether a sent line was still owed this reply. One that nobody was owed is
    // noted with the last line sent, and makes ProgramRadio withhold its confirmation at the end.
    reply.asked = port_.Ledger().Heard(clock_.NowMs());
    if (!reply.asked) NoteUnasked();
    return reply;
}

// `replies` is how many lines the radio is to send back: 1 for most commands, 2 for LECTURE, 0 for
// NOOK. They are booked only after the line has gone out, so a failed send leaves no debt.
bool RadioExchange::SendOwed(char kind, std::string_view text, int replies, bool greeting) {
    if (!SendCommand(kind, text)) return false;
    port_.Ledger().Sent(clock_.NowMs(), replies, greeting);
    return true;
}

void RadioExchange::NoteUnasked() {
    // Only the first place is kept, since the replies after it may already be shifted by one.
    if (!unaskedAfter_) unaskedAfter_ = lastLine_;
}

int RadioExchange::ReplyWaitMs(int baseMs) const {
    // A radio that has proved slow gets more time than the base wait: its quiet time plus the time
    // for a reply line.
    return std::max(baseMs, port_.Ledger().QuietMs() + kReplyLineMs);
}

// Lets late replies pass before something else is sent, without judging them or noting them as
// unasked. Ends when nothing is owed, when the radio has been quiet long enough or when the port
// is lost; in each case the queue and the ledger start afresh.
void RadioExchange::AwaitOwedReplies() {
    ExchangeLedger& ledger = port_.Ledger();
    while (ledger.Owed() > 0) {
        if (port_.ReceiveQueue().LinesWaiting() > 0) {
            (void)TakeLine();
            ledger.Heard(clock_.NowMs());
            continue;
        }
        // A line feed dropped at a full queue is no line to take.
        port_.ClearLineReceived();
        // The quiet counts from the last activity, not from this call: with a quiet of 800 ms and
        // the last activity 300 ms ago, 500 ms are left to wait.
        const std::int64_t rest = ledger.QuietMs() - (clock_.NowMs() - ledger.LastActivity());
        if (rest <= 0) break;
        if (port_.WaitForLineOrKey(static_cast<int>(rest), nullptr, clock_) != WaitResult::Line)
            break;
    }
    port_.ClearQueue(port_.ReceiveQueue());
    ledger.Reset();
}

// Unlike AwaitOwedReplies, this does not wait, and it passes each line through TakeReply, so that
// a reply too many is noted against `lastLine_`. It must therefore run before `lastLine_` changes.
void RadioExchange::TakeWaitingReplies() {
    while (port_.ReceiveQueue().LinesWaiting() > 0) (void)TakeReply();
    port_.ClearLineReceived();
}

// The radio may have taken the command although its reply never came, so it is sent the end line.
// Its late replies are then waited out so that they do not answer the next exchange.
void RadioExchange::EndAfterMissingReply() {
    if (SendOwed('9', "FIN", 1)) AwaitOwedReplies();
}

// Sends the greeting at a steady interval until a positive reply, ESC, the time limit or a port
// failure. The limit is tested after a greeting has had its whole interval, so even a limit of 0
// lets one go out.
LinkResult RadioExchange::ConnectRadio() {
    connected_ = false;
    portFailure_.reset();
    if (auto failure = port_.OpenPort()) {
        portFailure_ = failure;
        return PortFailed();
    }
    clock_.Delay(timing_.greetingPauseMs);
    abandon_ = false;
    port_.ClearQueue(port_.ReceiveQueue());
    // Perhaps another radio: its pace is learnt anew.
    port_.Ledger().Reset(true);
    const std::int64_t start = clock_.NowMs();
    LinkResult result;
    bool answered = false;
    do {
        TakeKey();
        if (!SendOwed('0', kGreetingText, 1, true)) {
            result = PortFailed();
            break;
        }
        if (abandon_) break;
        const std::int64_t sent = clock_.NowMs();
        view_.Waiting(sent - start);
        const auto keepPace = [&] {
            // With an interval of 1000 ms, say, and a greeting sent 300 ms ago, 700 ms are waited;
            // nothing when the interval is already over.
            const auto rest = timing_.greetingIntervalMs - (clock_.NowMs() - sent);
            if (rest > 0) clock_.Delay(static_cast<int>(rest));
        };
        const WaitResult waited =
            port_.WaitForLineOrKey(timing_.greetingIntervalMs, &keys_, clock_);
        if (waited == WaitResult::Lost) {
            result = PortFailed();
            break;
        }
        // A key ends the wait early; it is read at the next round, after this greeting's time.
        if (waited == WaitResult::Key) keepPace();
        // Tested after a key too, since the reply may have come while the rest of the interval was
        // waited out.
        if (port_.LineReceived()) answered = TakeReply().positive;
        if (!answered) {
            // A refusal that came early still leaves the greetings their usual pace.
            keepPace();
            if (timing_.connectLimitMs >= 0 && clock_.NowMs() - start >= timing_.connectLimitMs) {
                result = Failure(
                    LinkStatus::TimedOut,
                    platform::Text("pas de réponse de la radio au message d'accueil"_cp) +
                        Within(timing_.connectLimitMs) +
                        platform::Text(" ; vérifiez qu'elle est branchée et sous tension"_cp));
                break;
            }
        }
    } while (!answered && !abandon_);
    // Keys pressed during the greetings must not act on the exchange that follows.
    keys_.FlushKeys();
    // ESC leaves the loop with `result` still Ok, so it is told apart from success by `abandon_`
    // just below.
    if (!result.Ok()) return result;
    connected_ = !abandon_;
    if (!connected_) return Failure(LinkStatus::Abandoned, platform::Text("liaison abandonnée"_cp));
    // No more greetings go out; the answers still owed to those that did are let pass.
    AwaitOwedReplies();
    return {};
}

// Sends one record and waits for it to be accepted. A key other than ESC does not end the wait,
// and neither does a refusal; both leave the time limit running from the moment the record was
// sent.
LinkResult RadioExchange::SendDataRecord(const RadioImage& image, std::size_t count,
                                         std::size_t w) {
    CountProgress(3);
    const std::string record = DataRecord(image, w, count);
    port_.ClearQueue(port_.TransmitQueue());
    // Every line sent has had its reply or its whole wait: a line still waiting is one more.
    TakeWaitingReplies();
    port_.ClearQueue(port_.ReceiveQueue());
    if (auto failure = port_.OpenPort()) {
        portFailure_ = failure;
        return PortFailed();
    }
    for (const char c : record) port_.PutByte(port_.TransmitQueue(), static_cast<std::uint8_t>(c));
    if (!port_.SendQueued()) return PortFailed();
    port_.Ledger().Sent(clock_.NowMs());
    // Changed only now, so that the replies taken above were still noted against the line before
    // this record.
    lastLine_ = RecordName(w);

    const std::int64_t sent = clock_.NowMs();
    bool refused = false;
    for (;;) {
        int limit = -1;
        // The time left is worked out anew at each turn: with a limit of 2000 ms and a refusal
        // after 600 ms, 1400 ms remain. It is held at 0 because a negative value would mean
        // waiting without limit.
        if (timing_.recordLimitMs >= 0)
            limit = static_cast<int>(
                std::max<std::int64_t>(0, timing_.recordLimitMs - (clock_.NowMs() - sent)));
        switch (port_.WaitForLineOrKey(limit, &keys_, clock_)) {
            case WaitResult::Line:
                port_.ClearLineReceived();
                // A refusal is not an end: the radio may still accept the record (though that
                // second reply is one nobody asked for).
                if (TakeReply().positive) return {};
                refused = true;
                break;
            case WaitResult::Key:
                TakeKey();
                if (abandon_)
                    return Failure(LinkStatus::Abandoned,
                                   platform::Text("programmation abandonnée"_cp));
                break;
            case WaitResult::Timeout:
                // An earlier refusal only changes the text here; the status is TimedOut either
                // way.
                return Failure(
                    LinkStatus::TimedOut,
                    (refused ? platform::Text("la radio a refusé "_cp) + RecordName(w)
                             : platform::Text("pas de réponse de la radio à "_cp) + RecordName(w)) +
                        Within(timing_.recordLimitMs));
            case WaitResult::Lost:
                return PortFailed();
        }
    }
}

// Sends PROG, the records and FIN, and reports success only when FIN is confirmed and no reply
// came that nobody was owed. A failure or ESC among the records still leads to FIN, except when
// the port itself has failed.
LinkResult RadioExchange::ProgramRadio(const RadioImage& image) {
    // Memory that runs out anywhere from "PROG" to the end line (an exception that leaves the
    // programming) still sends the end line, with what unwinding has given back, so that the
    // radio leaves programming.
    struct EndLineOnUnwind {
        RadioExchange& exchange;
        ~EndLineOnUnwind() {
            // `endLine` is declared first and so destroyed last, after the other locals have given
            // back their memory. An ordinary return sends nothing here, and a second exception is
            // swallowed because one leaving a destructor during unwinding ends the program.
            if (!exchange.endLineOwed_ || std::uncaught_exceptions() == 0) return;
            try {
                (void)exchange.SendCommand('9', "FIN");
            } catch (...) {
            }
        }
    } endLine{*this};
    endLineOwed_ = false;
    abandon_ = false;
    portFailure_.reset();
    unaskedAfter_.reset();
    // Nothing has been sent yet, so the radio needs no end line and the status is NotStarted
    // instead of Abandoned.
    if (StoppedBeforeStart())
        return Failure(LinkStatus::NotStarted,
                       platform::Text("programmation abandonnée avant son début"_cp));
    port_.ClearQueue(port_.ReceiveQueue());
    port_.Ledger().Reset();
    lastLine_ = ProgLine();
    if (!SendOwed('0', "PROG", 1)) return PortFailed();
    const int progWaitMs = ReplyWaitMs(timing_.progReplyMs);
    AwaitLine(progWaitMs);
    if (!port_.LineReceived()) {
        EndAfterMissingReply();
        return Failure(LinkStatus::Refused, std::string("pas de réponse de la radio à "_cp) +
                                                ProgLine() + Within(progWaitMs));
    }
    if (!TakeReply().positive) {
        endLineOwed_ = false;  // a radio that refuses "PROG" does not go into programming
        return Failure(LinkStatus::Refused, platform::Text("la radio a refusé "_cp) + ProgLine());
    }
    port_.ClearLineReceived();
    progressCount_ = 0;

    LinkResult records;
    // Only whole records are sent; the condition matches the rounded-down kRecordsSent, so the
    // progress shown ends at its total.
    for (std::size_t w = 0; w + kRecordWords <= kProgrammedWords && !abandon_; w += kRecordWords) {
        records = SendDataRecord(image, kRecordBytes, w);
        if (!records.Ok()) break;
        view_.RecordsDone(w / kRecordWords + 1, kRecordsSent);
    }
    if (records.status == LinkStatus::PortFailure) {
        if (records.port) {
            // FIN cannot be sent over a failed port. The text is made again after the mark is set,
            // since it was first written without it.
            records.port->endUnsent = true;
            records.detail = PortFailureText(*records.port);
        }
        return records;
    }

    // The end line goes out whatever happened to the records, so the radio leaves programming.
    // What came before it is no answer to it.
    TakeWaitingReplies();
    // Kept for the last message: `lastLine_` becomes FIN before FIN is sent, so that a stray reply
    // from here on is noted against it.
    const std::string lastRecord = lastLine_;
    lastLine_ = FinLine();
    // When the records had already failed, that failure is reported instead of the port's, since
    // it came first.
    if (!SendOwed('9', "FIN", 1)) return records.Ok() ? PortFailed() : records;
    // After failed records the default number of slices is enough, whatever limit the batch asked
    // for; the next line still raises it to cover a slow radio's quiet time.
    int slices = records.Ok() ? timing_.finSlices : ExchangeTiming{}.finSlices;
    slices = std::max(slices, (ReplyWaitMs(0) + timing_.finSliceMs - 1) / timing_.finSliceMs);
    bool confirmed = false;
    for (int i = 0; i < slices && !confirmed; ++i) {
        const std::int64_t begun = clock_.NowMs();
        const WaitResult waited = port_.WaitForLineOrKey(timing_.finSliceMs, nullptr, clock_);
        // FIN has already gone out, so a port lost here ends as a missing confirmation, not as a
        // port failure.
        if (waited == WaitResult::Lost) break;
        CountProgress(4);
        if (port_.LineReceived()) {
            port_.ClearLineReceived();
            const Reply reply = TakeReply();
            // FIN's own reply: no line before it is still owed one. After records that did not
            // go through (a reply still owed to the last), any positive reply ends the wait.
            confirmed =
                reply.positive && (!records.Ok() || (reply.asked && port_.Ledger().Owed() == 0));
            const auto rest = timing_.finSliceMs - (clock_.NowMs() - begun);
            // A refusal that comes early must not use up a slice: 100 ms into one of 500 ms, the
            // other 400 ms are still waited. A confirmation ends the wait at once unless whole
            // slices are asked for.
            if ((!confirmed || timing_.finWholeSlices) && rest > 0)
                clock_.Delay(static_cast<int>(rest));
        }
    }
    if (!records.Ok()) return records;
    if (!confirmed) {
        return Failure(
            LinkStatus::Unconfirmed,
            platform::Text("pas de réponse positive de la radio à la ligne de fin (FIN)"_cp) +
                Within(slices * timing_.finSliceMs));
    }
    // A reply that comes after FIN's, within the radio's quiet, was owed by no line: the replies
    // were taken for lines they did not answer.
    if (port_.WaitForLineOrKey(port_.Ledger().QuietMs(), nullptr, clock_) == WaitResult::Line)
        TakeWaitingReplies();
    // Even with each record accepted, one reply too many means that an earlier "yes" may have
    // belonged to another line, so success is not claimed.
    if (unaskedAfter_) {
        std::string where = *unaskedAfter_;
        if (where == FinLine()) where += ", qui suit " + lastRecord;
        return Failure(LinkStatus::Unconfirmed,
                       platform::Text("fin non confirmée : une réponse de la radio que rien "
                                      "n'attendait est venue après "_cp) +
                           where);
    }
    return {};
}

// Takes one line, stores it if it holds data, and answers it. Failures to send are not returned:
// they stay in `portFailure_`, which ReadRadio tests after each call.
RadioExchange::RecordOutcome RadioExchange::ReceiveRecord(RadioImage& image) {
    const std::string line = TakeLine();
    port_.Ledger().Heard(clock_.NowMs());
    lastRecord_ = ParseReceivedRecord(line);
    if (lastRecord_.kind == RecordKind::End) {
        readFinished_ = true;
        std::uint8_t byte = 0;
        // Whatever follows the end record is thrown away, so that it is not read as part of the
        // next exchange. The end record itself gets no answer.
        while (port_.GetByte(port_.ReceiveQueue(), byte)) {
        }
        if (auto failure = port_.OpenPort()) portFailure_ = failure;
        return RecordOutcome::End;
    }
    if (lastRecord_.kind == RecordKind::Data) {
        StoreRecord(lastRecord_, image);
        // Words are marked one by one because a record may hold fewer than 8; VerifyRadio later
        // needs to know exactly which ones came.
        for (std::size_t k = 0; k < lastRecord_.WordCount(); ++k)
            received_.set(lastRecord_.firstWord + k);
        CountProgress(3);
        // Answered by the next record, or by the end line.
        SendOwed('0', "OK", 1);
        return RecordOutcome::Stored;
    }
    SendOwed('0', "NOOK", 0);
    // Stops the reading loop. ReadRadio returns BadRecord before it looks at `abandon_`, so this
    // is not reported as an ESC.
    abandon_ = true;
    return RecordOutcome::Refused;
}

// Sends LECTURE, then takes records until the end record, answering each. On a failure `image`
// keeps the words stored so far, and words that never came keep what the caller had put there.
LinkResult RadioExchange::ReadRadio(RadioImage& image) {
    abandon_ = false;
    readFinished_ = false;
    received_.reset();
    portFailure_.reset();
    if (StoppedBeforeStart())
        return Failure(LinkStatus::NotStarted,
                       platform::Text("lecture abandonnée avant son début"_cp));
    port_.ClearQueue(port_.ReceiveQueue());
    port_.Ledger().Reset();
    // Answered by its reply and by the first record.
    if (!SendOwed('0', "LECTURE", 2)) return PortFailed();
    const int readWaitMs = ReplyWaitMs(timing_.readReplyMs);
    AwaitLine(readWaitMs);
    if (!port_.LineReceived()) {
        EndAfterMissingReply();
        return Failure(
            LinkStatus::Refused,
            std::string("pas de réponse de la radio à la commande de lecture (LECTURE)"_cp) +
                Within(readWaitMs));
    }
    if (!TakeReply().positive)
        return Failure(LinkStatus::Refused,
                       platform::Text("la radio a refusé la commande de lecture (LECTURE)"_cp));
    port_.ClearLineReceived();
    progressCount_ = 0;

    std::size_t records = 0;
    while (!readFinished_ && !abandon_) {
        const WaitResult waited = port_.WaitForLineOrKey(timing_.recordLimitMs, &keys_, clock_);
        if (waited == WaitResult::Lost) return PortFailed();
        if (waited == WaitResult::Timeout) {
            return Failure(LinkStatus::TimedOut,
                           platform::Text("pas de réponse de la radio : enregistrement "_cp) +
                               std::to_string(records + 1) + " attendu" +
                               Within(timing_.recordLimitMs));
        }
        // Called for a line as well as for a key, so ESC is noticed even when lines follow each
        // other without a pause. A line that is already there is still handled.
        TakeKey();
        if (port_.LineReceived()) {
            port_.ClearLineReceived();
            const RecordOutcome outcome = ReceiveRecord(image);
            if (outcome == RecordOutcome::Refused)
                return Failure(LinkStatus::BadRecord, RecordFault(lastRecord_.kind));
            if (outcome == RecordOutcome::Stored) {
                ++records;
                // The total is the whole image, where programming counts only the words it sends.
                view_.RecordsDone(records, kImageWords / kRecordWords);
            }
            if (portFailure_) return PortFailed();
        }
    }
    // An ESC that arrives together with the end record is ignored: the reading is complete.
    if (abandon_ && !readFinished_)
        return Failure(LinkStatus::Abandoned, platform::Text("lecture abandonnée"_cp));
    return {};
}

// Counts from the last ReadRadio, and leaves out words beyond those that programming sends.
std::size_t RadioExchange::ProgrammedWordsReceived() const {
    std::size_t count = 0;
    for (std::size_t w = 0; w < kProgrammedWords; ++w) count += received_.test(w) ? 1 : 0;
    return count;
}

// Greets the radio until no greeting has been answered for `quietMs`. It has no time limit of its
// own: a radio that goes on answering keeps it running until ESC or a port failure. The greetings
// are not booked in the ledger, as any line at all counts as a sign of life.
LinkResult RadioExchange::AwaitRadioGone(int quietMs) {
    abandon_ = false;
    connected_ = false;
    portFailure_.reset();
    port_.ClearQueue(port_.ReceiveQueue());
    // When the first of the greetings that have gone unanswered since the last answer went out.
    std::optional<std::int64_t> unansweredSince;
    const std::int64_t start = clock_.NowMs();
    while (!abandon_) {
        TakeKey();
        if (abandon_) break;
        if (!SendCommand('0', kGreetingText)) return PortFailed();
        const std::int64_t sent = clock_.NowMs();
        view_.Waiting(sent - start);
        bool answered = false;
        for (;;) {
            // The round lasts its whole interval even after an answer, so that the greetings keep
            // their pace and further lines are taken with it.
            const std::int64_t rest = timing_.greetingIntervalMs - (clock_.NowMs() - sent);
            if (rest <= 0) break;
            const WaitResult waited =
                port_.WaitForLineOrKey(static_cast<int>(rest), &keys_, clock_);
            if (waited == WaitResult::Lost) return PortFailed();
            if (waited == WaitResult::Timeout) break;
            if (waited == WaitResult::Key) {
                TakeKey();
                if (abandon_) break;
                continue;
            }
            while (port_.LineReceived()) {
                (void)TakeLine();
                port_.ClearLineReceived();
            }
            answered = true;
        }
        if (abandon_) break;
        if (answered) {
            unansweredSince.reset();
            continue;
        }
        if (!unansweredSince) unansweredSince = sent;
        // With an interval of 1000 ms and a `quietMs` of 3000, greetings unanswered at 0, 1000 and
        // 2000 ms end the wait at about 3000 ms. One answer in between starts the count again.
        if (clock_.NowMs() - *unansweredSince >= quietMs) break;
    }
    keys_.FlushKeys();
    if (abandon_) return Failure(LinkStatus::Abandoned, platform::Text("attente abandonnée"_cp));
    return {};
}

// Reads the radio into a copy of its own and stops at the first word that differs, so `image` is
// not touched and later differences are not reported.
VerifyResult RadioExchange::VerifyRadio(const RadioImage& image) {
    VerifyResult result;
    RadioImage copy{};
    copy.fill(0xFFFF);
    result.link = ReadRadio(copy);
    if (!result.link.Ok()) {
        const bool abandoned = result.link.status == LinkStatus::Abandoned ||
                               result.link.status == LinkStatus::NotStarted;
        result.outcome = abandoned ? VerifyOutcome::Abandoned : VerifyOutcome::LinkFailure;
        return result;
    }
    for (std::size_t w = 0; w < kProgrammedWords; ++w) {
        // A word that never came is a difference even if `image` holds 0xFFFF, the value the copy
        // was filled with. `found` then stays empty, which tells a missing word from a wrong one.
        if (!received_.test(w) || copy[w] != image[w]) {
            result.outcome = VerifyOutcome::Different;
            result.firstDifference = w;
            result.expected = image[w];
            if (received_.test(w)) result.found = copy[w];
            return result;
        }
    }
    result.outcome = VerifyOutcome::Equal;
    return result;
}

}  // namespace tr8::link
