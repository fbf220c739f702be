#include "config/config_diff.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "config/frequency.h"
#include "config/report_labels.h"
#include "config/working_tables.h"
#include "platform/cp437.h"

namespace tr8::config {

namespace {

using namespace platform::literals;

using FrequencyPair = std::pair<std::uint16_t, std::uint16_t>;

// The entries 1..N - 1 of a table indexed from 1.
template <typename T, std::size_t N>
std::vector<T> FromOne(const std::array<T, N>& table) {
    return std::vector<T>(table.begin() + 1, table.end());
}

std::string Raw(long value) {
    return std::to_string(value);
}
std::string Raw(std::uint8_t value) {
    return std::to_string(value);
}
std::string Raw(char value) {
    return std::string(1, value);
}
std::string Raw(bool value) {
    return value ? "1" : "0";
}
std::string Raw(const FrequencyPair& value) {
    return std::to_string(value.first) + "/" + std::to_string(value.second);
}
template <typename T>
std::string Raw(const std::vector<T>& values) {
    std::string raw;
    for (const T& value : values) {
        if (!raw.empty()) raw += ',';
        raw += Raw(value);
    }
    return raw;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}

std::string YesNo(bool flag) {
    return flag ? "oui" : "non";
}

std::string Number(long value) {
    return std::to_string(value);
}

std::string TimesTen(long value) {
    return std::to_string(value * 10);
}

std::string ChannelFrequency(const FrequencyPair& value) {
    if (value.first == kNoFrequency) return "aucune";
    return FrequencyText(value.first, value.second);
}

std::string Ctcss(long value) {
    return value == kNoCtcss ? std::string("aucun") : Number(value);
}

std::string Tone(char tone) {
    return std::string(1, tone);
}

std::string Tones(const std::vector<char>& digits) {
    return std::string(digits.begin(), digits.end());
}

std::string VariableFlags(const std::vector<bool>& flags) {
    std::string text;
    for (const bool variable : flags) text += variable ? 'V' : 'F';
    return text;
}

std::string ToneSystem(long system) {
    static constexpr std::array<std::string_view, 4> kSystems = {"CCIR", "ZVEI1", "ZVEI2", "ZVEI3"};
    return system >= 0 && system < 4 ? std::string(kSystems[static_cast<std::size_t>(system)])
                                     : Number(system);
}

std::string Model(bool mobile) {
    return mobile ? "TR_8" : "TRX8P";
}

// The name of a sequence by its number; 0 is none.
std::string SequenceName(const WorkingTables& tables, long n) {
    if (n == 0) return "aucune";
    if (n < 1 || n > kSequenceTotal) return Number(n);
    return std::string(Trim(tables.sequences[static_cast<std::size_t>(n)].name));
}

// Collects the lines of the differences.
class Differences {
  public:
    // A line when the field differs: "context / label : before -> after". When the two values
    // read the same (a value no screen shows apart), their stored form follows each.
    template <typename T, typename Format>
    void Field(std::string_view context, std::string_view label, const T& a, const T& b,
               Format format) {
        if (a == b) return;
        std::string shownA = format(a);
        std::string shownB = format(b);
        if (shownA == shownB) {
            shownA += " (" + Raw(a) + ")";
            shownB += " (" + Raw(b) + ")";
        }
        std::string line;
        if (!context.empty()) {
            line += context;
            line += " / ";
        }
        line += label;
        line += " : ";
        line += shownA;
        line += " -> ";
        line += shownB;
        lines_.push_back(std::move(line));
    }

    void Line(std::string line) { lines_.push_back(std::move(line)); }

    std::vector<std::string> Take() { return std::move(lines_); }

  private:
    std::vector<std::string> lines_;
};

void Channels(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Field("", labels::kChannelCount, long{a.channelCount}, long{b.channelCount}, Number);
    d.Field("", labels::kPreferredChannel, long{a.preferredChannel}, long{b.preferredChannel},
            Number);
    for (std::size_t n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& x = a.channels[n];
        const ChannelRecord& y = b.channels[n];
        const std::string channel = std::string(labels::kChannel) + std::to_string(n);
        d.Field(channel, labels::kTxFrequency, FrequencyPair{x.txFreq, x.txFine},
                FrequencyPair{y.txFreq, y.txFine}, ChannelFrequency);
        d.Field(channel, labels::kRxFrequency, FrequencyPair{x.rxFreq, x.rxFine},
                FrequencyPair{y.rxFreq, y.rxFine}, ChannelFrequency);
        d.Field(channel, labels::kTxCtcss, long{x.txCtcss}, long{y.txCtcss}, Ctcss);
        d.Field(channel, labels::kRxCtcss, long{x.rxCtcss}, long{y.rxCtcss}, Ctcss);
    }
}

void Sequences(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    for (std::size_t k = 1; k <= kSequenceTotal; ++k) {
        const ToneSequence& x = a.sequences[k];
        const ToneSequence& y = b.sequences[k];
        const std::string name = SequenceName(a, static_cast<long>(k));
        if (k == kRelaySequence) d.Field(name, labels::kMonoTone, x.monoTone, y.monoTone, YesNo);
        const bool timed = k <= kIdentitySequence;
        if (timed) {
            d.Field(name, "standard", long{x.toneSystem}, long{y.toneSystem}, ToneSystem);
        }
        d.Field(name, "tons", FromOne(x.digits), FromOne(y.digits), Tones);
        if (k <= kCallSequence) {
            d.Field(name, "tons variables", FromOne(x.variable), FromOne(y.variable),
                    VariableFlags);
        }
        if (timed) {
            d.Field(name, labels::kFirstToneTime, long{x.firstToneTime}, long{y.firstToneTime},
                    TimesTen);
            d.Field(name, std::string("durées (en ms) "_cp) + std::string(labels::kOtherToneTime),
                    long{x.otherToneTime}, long{y.otherToneTime}, TimesTen);
            d.Field(name, labels::kGapTime, long{x.gapTime}, long{y.gapTime}, TimesTen);
        }
    }
}

void SelectiveCalling(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    d.Field("", labels::kSelCallPresent, a.selCallPresent, b.selCallPresent, YesNo);
    Sequences(d, a, b);
    const auto names = [&a](long n) { return SequenceName(a, n); };
    d.Field("", labels::kCallTrain, FromOne(a.callTrain), FromOne(b.callTrain),
            [&names](const std::vector<std::uint8_t>& train) {
                std::string text;
                for (const std::uint8_t n : train) {
                    if (n == 0) break;
                    if (!text.empty()) text += " + ";
                    text += names(n);
                }
                return text.empty() ? std::string("vide") : text;
            });
    d.Field("", labels::kEeaForCcir, a.eeaForCcir, b.eeaForCcir, YesNo);
    d.Field("", labels::kRelayCheck, a.relayCheck, b.relayCheck, YesNo);
    d.Field("", labels::kReturnCallSequence, long{a.returnCallSequence}, long{b.returnCallSequence},
            names);
    d.Field("", labels::kGroupTone, a.groupCall.tone, b.groupCall.tone, Tone);
    d.Field("", labels::kGroupSend, a.groupCall.send, b.groupCall.send, YesNo);
    d.Field("", labels::kGroupDecode, a.groupCall.decode, b.groupCall.decode, YesNo);
    d.Field("", labels::kGeneralCall, a.generalCall, b.generalCall, YesNo);
    d.Field("", labels::kStatusTone, a.statusCodes.tone, b.statusCodes.tone, Tone);
    d.Field("", labels::kStatusSend, a.statusCodes.send, b.statusCodes.send, YesNo);
    d.Field("", labels::kStatusDecode, a.statusCodes.decode, b.statusCodes.decode, YesNo);
    d.Field("", labels::kFleetReturnCall, a.fleetReturnCall, b.fleetReturnCall, YesNo);
    d.Field("", labels::kAudioOnSelCall, a.audioOnSelCall, b.audioOnSelCall, YesNo);
}

void Functions(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    const auto names = [&a](long n) { return SequenceName(a, n); };
    const PttSettings& p = a.ptt;
    const PttSettings& q = b.ptt;
    d.Field("", labels::kStandbySequence, long{p.standbySequence}, long{q.standbySequence}, names);
    d.Field("", labels::kComSequence, long{p.comSequence}, long{q.comSequence}, names);
    d.Field("", labels::kCarrierOverride, p.carrierOverride, q.carrierOverride, YesNo);
    d.Field("", labels::kOverrideAutomatic, p.overrideAutomatic, q.overrideAutomatic, YesNo);
    d.Field("", labels::kTxOnBusy, p.txOnBusy, q.txOnBusy, YesNo);
    d.Field("", labels::kRogerBeep, p.rogerBeep, q.rogerBeep, YesNo);

    const ComConditions& c = a.com;
    const ComConditions& e = b.com;
    d.Field(labels::kComStart, labels::kOnCallReceived, c.onCallReceived, e.onCallReceived, YesNo);
    d.Field(labels::kComStart, labels::kAfterRinging, c.afterRinging, e.afterRinging, YesNo);
    d.Field(labels::kComStart, labels::kOnIndividualCall, c.onIndividualCall, e.onIndividualCall,
            YesNo);
    d.Field(labels::kComStart, labels::kOnReturnCallDecoded, c.onReturnCallDecoded,
            e.onReturnCallDecoded, YesNo);
    d.Field(labels::kComStart, labels::kOnPtt, c.onPtt, e.onPtt, YesNo);
    d.Field(labels::kComStart, labels::kOnBusyReceived, c.onBusyReceived, e.onBusyReceived, YesNo);
    d.Field(labels::kComEnd, labels::kEndBusyWait, long{c.endBusyWait}, long{e.endBusyWait},
            Number);
    d.Field(labels::kComEnd, labels::kEndOnSequence, c.endOnSequence, e.endOnSequence, YesNo);
    d.Field(labels::kComEnd, labels::kEndOnHpKey, c.endOnHpKey, e.endOnHpKey, YesNo);

    const FunctionSettings& f = a.functions;
    const FunctionSettings& g = b.functions;
    d.Field("", labels::kAntiBabble, long{f.antiBabble}, long{g.antiBabble}, Number);
    d.Field("", labels::kRingIndividual, long{f.ringIndividual}, long{g.ringIndividual}, Number);
    d.Field("", labels::kRingGroup, long{f.ringGroup}, long{g.ringGroup}, Number);
    d.Field("", labels::kRingReturn, f.ringReturn, g.ringReturn, YesNo);
    d.Field("", labels::kBeepInterval, long{f.beepInterval}, long{g.beepInterval}, Number);
    d.Field("", labels::kVolume, long{f.volume}, long{g.volume}, Number);
    d.Field("", labels::kHorn, f.horn, g.horn, YesNo);
    d.Field("", labels::kSpeaker, f.speaker, g.speaker, YesNo);
    d.Field("", labels::kOnOffKey, f.onOffKey, g.onOffKey, YesNo);
    d.Field("", labels::kEconomy, f.economy, g.economy, YesNo);
    d.Field("", labels::kSynthTxDelay, long{f.synthTxDelay}, long{g.synthTxDelay}, TimesTen);
    d.Field("", labels::kSynthRxDelay, long{f.synthRxDelay}, long{g.synthRxDelay}, TimesTen);

    const ScanSettings& s = a.scan;
    const ScanSettings& t = b.scan;
    d.Field("", labels::kScanning, f.scanning, g.scanning, YesNo);
    d.Field("", labels::kStopTone, s.stopTone, t.stopTone, Tone);
    // The same stored wait is a time in 10 ms with a stop tone and in seconds without one.
    const bool toneA = s.stopTone != kNoTone;
    const bool toneB = t.stopTone != kNoTone;
    if (toneA && toneB) {
        d.Field("", labels::kToneWait, long{s.toneWait}, long{t.toneWait}, TimesTen);
    } else if (!toneA && !toneB) {
        d.Field("", labels::kListenTime, long{s.toneWait}, long{t.toneWait}, Number);
    } else if (s.toneWait != t.toneWait) {
        const auto shown = [](bool tone, long wait) {
            return tone ? TimesTen(wait) + " ms" : Number(wait) + " s";
        };
        d.Line(std::string(labels::kToneWait) + " / " + std::string(labels::kListenTime) + " : " +
               shown(toneA, s.toneWait) + " -> " + shown(toneB, t.toneWait));
    }
    d.Field("", labels::kAtPowerOn, s.atPowerOn, t.atPowerOn, YesNo);
    d.Field("", labels::kStopByPtt, s.stopByPtt, t.stopByPtt, YesNo);
    d.Field("", labels::kStopByIncrement, s.stopByIncrement, t.stopByIncrement, YesNo);
    d.Field("", labels::kResumeByIncrement, s.resumeByIncrement, t.resumeByIncrement, YesNo);
    d.Field("", labels::kResumeOnBusyLoss, s.resumeOnBusyLoss, t.resumeOnBusyLoss, YesNo);
}

void Display(Differences& d, const WorkingTables& a, const WorkingTables& b) {
    const auto shown = [&a](const std::vector<std::uint8_t>& positions) {
        std::string text = "\"";
        for (const std::uint8_t symbol : positions) {
            // A position holding no known symbol shows a blank.
            text += symbol >= 1 && symbol <= 4 ? a.displaySymbols[symbol].character : ' ';
        }
        return text + "\"";
    };
    d.Field("", labels::kDisplay, FromOne(a.displayPositions), FromOne(b.displayPositions), shown);
    for (std::size_t i = 1; i <= kDisplayPositions; ++i) {
        d.Field("", std::string(labels::kCallButton) + " " + std::to_string(i), a.callButtons[i],
                b.callButtons[i], YesNo);
    }
    d.Field("", labels::kModel, a.model, b.model, Model);
    d.Field("", std::string(labels::kModel) + " (seconde copie)", a.modelCopy, b.modelCopy, Model);
}

// The image as a load and a programming send it: decoded, and encoded back over itself.
Image AsSent(const Image& image, WorkingTables& tables) {
    tables = StartupTables();
    DecodeImage(image, tables);
    Image sent = image;
    EncodeImage(tables, sent);
    return sent;
}

void CarriedWords(Differences& d, const Image& a, const Image& b, const WorkingTables& tablesB) {
    // B's settings over A's image: what differs from B itself is content the tables do not hold.
    Image mixed = a;
    EncodeImage(tablesB, mixed);
    std::size_t w = 0;
    while (w < kImageWords) {
        if (mixed[w] == b[w]) {
            ++w;
            continue;
        }
        std::size_t last = w;
        while (last + 1 < kImageWords && mixed[last + 1] != b[last + 1]) ++last;
        if (last == w) {
            d.Line("mot " + std::to_string(w) + std::string(", contenu non interprété : "_cp) +
                   std::to_string(a[w]) + " -> " + std::to_string(b[w]));
        } else {
            d.Line("mots " + std::to_string(w) + std::string(" à "_cp) + std::to_string(last) +
                   std::string(", contenu non interprété différent"_cp));
        }
        w = last + 1;
    }
}

}  // namespace

std::vector<std::string> DiffConfigurations(const Image& before, const Image& after) {
    WorkingTables a;
    WorkingTables b;
    const Image sentA = AsSent(before, a);
    const Image sentB = AsSent(after, b);
    Differences d;
    Channels(d, a, b);
    SelectiveCalling(d, a, b);
    Functions(d, a, b);
    Display(d, a, b);
    CarriedWords(d, sentA, sentB, b);
    return d.Take();
}

}  // namespace tr8::config
