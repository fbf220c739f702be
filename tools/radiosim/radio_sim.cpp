/*
 * Plays the radio's end of the serial dialogue: received bytes are gathered into lines, and the
 * answers to every completed line are returned as one string. The command lines set a mode, which
 * decides whether a data record or an S0OK is welcome. One record counter, reset by S0PROG and
 * S0LECTURE, serves both directions. Two free functions convert a memory image to decimal text and
 * back.
 */
#include "radiosim/radio_sim.h"

#include <cctype>

#include "link/records.h"

namespace tr8::radiosim {

namespace {
constexpr std::size_t kRecordWords = 8;
// 1280 words make 160 records, numbered 0 to 159.
constexpr int kRecordsInMemory = static_cast<int>(link::kImageWords / kRecordWords);
}  // namespace

RadioSim::RadioSim(SimFaults faults) : faults_(faults) {
    memory_.fill(0xFFFF);
}

std::string RadioSim::Receive(std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
        // Line feeds are dropped wherever they come, so CR and CR LF both end a line. An
        // unfinished line waits in `pending_` for the next call.
        if (c == '\n') continue;
        if (c != '\r') {
            pending_ += c;
            continue;
        }
        const std::string line = pending_;
        pending_.clear();
        stats_.lines.push_back(line);
        HandleLine(line, out);
    }
    return out;
}

void RadioSim::SendLine(std::string line, std::string& out) const {
    if (faults_.silent) return;
    // Inserting at position 1 of an empty string would throw, hence the check for an empty line.
    if (faults_.noise && !line.empty()) {
        line.insert(1, 1, '\x00');
        line += '\xFF';
    }
    out += line;
    if (!faults_.unendedReplies) out += "\r\n";
}

void RadioSim::Reply(bool positive, std::string& out) const {
    SendLine(positive ? "S0OK" : "S0NOOK", out);
}

void RadioSim::SendNextRecord(std::string& out) {
    // The counter stays put and the mode stays Reading, so later S0OKs meet silence too. With 160,
    // all records go out and only the end line is withheld.
    if (faults_.silentFromRecord >= 0 && recordNumber_ >= faults_.silentFromRecord) return;
    if (recordNumber_ >= kRecordsInMemory) {
        SendLine("S9030000FC", out);
        mode_ = Mode::Idle;
        ++stats_.reads;
        return;
    }
    std::string record =
        link::DataRecord(memory_, static_cast<std::size_t>(recordNumber_) * kRecordWords);
    record.pop_back();  // the carriage return; SendLine ends the line
    if (recordNumber_ == faults_.badChecksumRecord) {
        char& last = record.back();
        // Any digit but 0 becomes 0, and 0 becomes 1, so the checksum always changes.
        last = last == '0' ? '1' : '0';
    }
    if (faults_.lowerCase) {
        for (char& c : record) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        record[0] = 'S';
    }
    // Applied last, so the replacement goes out untouched by the checksum and lower-case faults;
    // noise can still be added.
    if (const auto replaced = faults_.replaceRecord.find(recordNumber_);
        replaced != faults_.replaceRecord.end())
        record = replaced->second;
    ++recordNumber_;
    SendLine(record, out);
}

void RadioSim::HandleLine(const std::string& line, std::string& out) {
    if (line.rfind("S1", 0) == 0) {
        if (mode_ != Mode::Programming) {
            Reply(false, out);
            return;
        }
        // Counts arrivals, refused and repeated ones included: if record 4 is refused and sent
        // again at once, the repeat is number 5 for `silentFromRecord`.
        const int number = recordNumber_++;
        if (faults_.silentFromRecord >= 0 && number >= faults_.silentFromRecord) return;
        const auto record = link::ParseReceivedRecord(line);
        if (record.kind != link::RecordKind::Data) {
            Reply(false, out);
            return;
        }
        // The record is known by its address, so that only that one is refused, however often
        // it comes and whatever came before it.
        if (static_cast<int>(record.firstWord / kRecordWords) == faults_.refuseRecord) {
            Reply(false, out);
            return;
        }
        link::StoreRecord(record, memory_);
        ++stats_.recordsStored;
        Reply(true, out);
        return;
    }
    if (line == "S9FIN") {
        // Kept before the mode is reset, because the reply and the count both depend on it.
        const bool programming = mode_ == Mode::Programming;
        mode_ = Mode::Idle;
        if (faults_.silentFin) return;
        Reply(programming && !faults_.refuseFin, out);
        if (programming) {
            ++stats_.programmings;
            // Runs inside `Receive`, before the reply is returned. Behind `PtyRadio` the mutex is
            // held here, so the callback must not call `WithRadio`.
            if (onProgrammed) onProgrammed();
        }
        return;
    }
    if (line == "S0tr8 V2.xx") {
        mode_ = Mode::Idle;
        // Ignored greetings count too: with `ignoreGreetings` at 2, the third is the first
        // answered.
        if (stats_.greetings++ < faults_.ignoreGreetings) return;
        Reply(!faults_.refuseGreeting, out);
        return;
    }
    if (line == "S0PROG") {
        if (faults_.refuseProg) {
            Reply(false, out);
            return;
        }
        mode_ = Mode::Programming;
        recordNumber_ = 0;
        Reply(true, out);
        return;
    }
    if (line == "S0LECTURE") {
        if (faults_.refuseRead) {
            Reply(false, out);
            return;
        }
        mode_ = Mode::Reading;
        recordNumber_ = 0;
        Reply(true, out);
        // The first record follows the reply at once.
        SendNextRecord(out);
        return;
    }
    if (mode_ == Mode::Reading && line == "S0OK") {
        SendNextRecord(out);
        return;
    }
    // Abandons the read without a reply, and it isn't counted in `reads`.
    if (mode_ == Mode::Reading && line == "S0NOOK") {
        mode_ = Mode::Idle;
        return;
    }
    Reply(false, out);
}

std::optional<link::RadioImage> ParseImageLines(std::string_view text) {
    link::RadioImage image{};
    std::size_t count = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Without a final line feed `find` gives npos, and `min` turns that into the end of the
        // text.
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.empty()) continue;
        unsigned long value = 0;
        for (const char c : line) {
            if (c < '0' || c > '9') return std::nullopt;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Checked after each digit, so `value` can't overflow however long the line is.
            if (value > 0xFFFF) return std::nullopt;
        }
        if (count == image.size()) return std::nullopt;
        image[count++] = static_cast<std::uint16_t>(value);
    }
    if (count != image.size()) return std::nullopt;
    return image;
}

std::string FormatImageLines(const link::RadioImage& image) {
    std::string text;
    for (const auto word : image) text += std::to_string(word) + "\r\n";
    return text;
}

}  // namespace tr8::radiosim
