#pragma once

// A simulated radio: 1280 words of memory behind the radio's programming interface. It answers
// the tool's command lines and records as the radio does, and can be told to misbehave.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "link/radio_image.h"

namespace tr8::radiosim {

struct SimFaults {
    bool silent = false;          // answers nothing at all
    int ignoreGreetings = 0;      // the first N greetings go unanswered (a radio still starting)
    bool refuseGreeting = false;  // "NOOK" to every greeting
    bool refuseProg = false;      // "NOOK" to "PROG"
    bool refuseRead = false;      // "NOOK" to "LECTURE"
    bool refuseFin = false;       // "NOOK" to "FIN"
    bool silentFin = false;       // no answer to "FIN"
    // Programming: "NOOK" to record N (0-based, by its address: words 8N..8N+7) each time it
    // comes; the others are taken.
    int refuseRecord = -1;
    int silentFromRecord = -1;    // programming: no answer from record N on;
                                  // reading: nothing more is sent from record N on
    int badChecksumRecord = -1;   // reading: record N goes out with a wrong checksum
    bool noise = false;           // 00h and FFh slipped into every line it sends
    bool lowerCase = false;       // reading: records in lower-case hexadecimal
    bool unendedReplies = false;  // every line goes out without its line end
    bool paced = false;           // on a pseudo-terminal: bytes pass at 9600 bit/s
    // On a pseudo-terminal: what it sends arrives this much later, as through an adapter that
    // hands bytes over late; it goes on taking what the tool sends meanwhile.
    int replyDelayMs = 0;
    // On a pseudo-terminal: a radio slow to answer: it takes this long over every line it sends,
    // one after another (the reply to "LECTURE" and the first record each take it).
    int lineDelayMs = 0;
    // Reading: record N goes out as this line instead (without its line end), good or not.
    std::map<int, std::string> replaceRecord;
};

struct SimStats {
    int greetings = 0;
    int programmings = 0;            // programmings ended by "FIN"
    int recordsStored = 0;           // records accepted while programming
    int reads = 0;                   // reads ended by the "S9" line
    std::vector<std::string> lines;  // every line received, without its carriage return
};

class RadioSim {
  public:
    explicit RadioSim(SimFaults faults = {});

    // Takes bytes the tool sent; returns what the radio sends back.
    std::string Receive(std::string_view bytes);

    link::RadioImage& Memory() { return memory_; }
    const link::RadioImage& Memory() const { return memory_; }
    SimFaults& Faults() { return faults_; }
    const SimStats& Stats() const { return stats_; }

    // Called after each programming ended by "FIN".
    std::function<void()> onProgrammed;

  private:
    enum class Mode { Idle, Programming, Reading };

    void HandleLine(const std::string& line, std::string& out);
    void Reply(bool positive, std::string& out) const;
    void SendLine(std::string line, std::string& out) const;
    void SendNextRecord(std::string& out);

    SimFaults faults_;
    SimStats stats_;
    link::RadioImage memory_{};
    Mode mode_ = Mode::Idle;
    std::string pending_;
    int recordNumber_ = 0;  // programming: records received; reading: records sent
};

// The image of a configuration file: 1280 decimal numbers, one a line. Nothing when the text is
// not that.
std::optional<link::RadioImage> ParseImageLines(std::string_view text);
// 1280 decimal lines, each ended by CR LF.
std::string FormatImageLines(const link::RadioImage& image);

}  // namespace tr8::radiosim
