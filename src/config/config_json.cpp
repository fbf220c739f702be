#include "config/config_json.h"

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/cp437.h"

namespace tr8::config {

std::string JsonString(std::string_view utf8) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string json = "\"";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            json += '\\';
            json += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            json += "\\u00";
            json += kHex[byte >> 4];
            json += kHex[byte & 0xF];
        } else {
            json += c;
        }
    }
    return json + "\"";
}

namespace {

using Members = std::vector<std::pair<std::string_view, std::string>>;

std::string Bool(bool value) {
    return value ? "true" : "false";
}

std::string Number(long value) {
    return std::to_string(value);
}

// A JSON string of a CP437 text.
std::string String(std::string_view cp437) {
    return JsonString(platform::Cp437ToUtf8(cp437));
}

std::string Char(char c) {
    return String(std::string_view(&c, 1));
}

// Elements 1..count of a table indexed from 1.
template <typename Table, typename Format>
std::string InlineArray(const Table& table, std::size_t count, Format format) {
    std::string json = "[";
    for (std::size_t i = 1; i <= count; ++i) {
        if (i > 1) json += ", ";
        json += format(table[i]);
    }
    return json + "]";
}

std::string InlineObject(const Members& members) {
    std::string json = "{";
    for (const auto& [name, value] : members) {
        if (json.size() > 1) json += ", ";
        json += "\"";
        json += name;
        json += "\": ";
        json += value;
    }
    return json + "}";
}

std::string Indent(int depth) {
    return std::string(static_cast<std::size_t>(depth) * 2, ' ');
}

// An object with one member a line, its members at `depth` + 1.
std::string BlockObject(const Members& members, int depth) {
    std::string json = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        json += i == 0 ? "\n" : ",\n";
        json += Indent(depth + 1) + "\"";
        json += members[i].first;
        json += "\": ";
        json += members[i].second;
    }
    return json + "\n" + Indent(depth) + "}";
}

// An array with one element a line.
std::string BlockArray(const std::vector<std::string>& elements, int depth) {
    std::string json = "[";
    for (std::size_t i = 0; i < elements.size(); ++i) {
        json += i == 0 ? "\n" : ",\n";
        json += Indent(depth + 1) + elements[i];
    }
    return json + "\n" + Indent(depth) + "]";
}

std::string Channel(const ChannelRecord& channel) {
    return InlineObject({
        {"present", Bool(channel.present)},
        {"txFreq", Number(channel.txFreq)},
        {"txFine", Number(channel.txFine)},
        {"rxFreq", Number(channel.rxFreq)},
        {"rxFine", Number(channel.rxFine)},
        {"txCtcss", Number(channel.txCtcss)},
        {"rxCtcss", Number(channel.rxCtcss)},
    });
}

std::string Sequence(const ToneSequence& sequence) {
    return InlineObject({
        {"monoTone", Bool(sequence.monoTone)},
        {"kind", Number(sequence.kind)},
        {"name", String(sequence.name)},
        {"digits", InlineArray(sequence.digits, kToneTotal, Char)},
        {"toneSystem", Number(sequence.toneSystem)},
        {"firstToneTime", Number(sequence.firstToneTime)},
        {"otherToneTime", Number(sequence.otherToneTime)},
        {"digitCount", Number(sequence.digitCount)},
        {"gapTime", Number(sequence.gapTime)},
        {"variable", InlineArray(sequence.variable, kToneTotal, Bool)},
    });
}

std::string Feature(const ToneFeature& feature, int depth) {
    return BlockObject(
        {
            {"present", Bool(feature.present)},
            {"send", Bool(feature.send)},
            {"decode", Bool(feature.decode)},
            {"tone", Char(feature.tone)},
        },
        depth);
}

std::string Symbol(const DisplaySymbol& symbol) {
    return InlineObject({
        {"character", Char(symbol.character)},
        {"width", Number(symbol.width)},
        {"mandatory", Bool(symbol.mandatory)},
        {"placed", Bool(symbol.placed)},
    });
}

}  // namespace

std::string ConfigJson(const WorkingTables& t) {
    constexpr int kDepth = 1;
    std::vector<std::string> channels;
    for (std::size_t n = 1; n <= kChannelTotal; ++n) channels.push_back(Channel(t.channels[n]));
    std::vector<std::string> sequences;
    for (std::size_t k = 1; k <= kSequenceTotal; ++k) sequences.push_back(Sequence(t.sequences[k]));
    std::vector<std::string> symbols;
    for (std::size_t s = 1; s < t.displaySymbols.size(); ++s)
        symbols.push_back(Symbol(t.displaySymbols[s]));

    const auto& ptt = t.ptt;
    const auto& com = t.com;
    const auto& f = t.functions;
    const auto& scan = t.scan;
    const auto& limits = t.freqLimits;
    const Members members = {
        {"channels", BlockArray(channels, kDepth)},
        {"channelCount", Number(t.channelCount)},
        {"preferredChannel", Number(t.preferredChannel)},
        {"sequences", BlockArray(sequences, kDepth)},
        {"selCallPresent", Bool(t.selCallPresent)},
        {"callTrain", InlineArray(t.callTrain, 3, Number)},
        {"relayCheck", Bool(t.relayCheck)},
        {"returnCallSequence", Number(t.returnCallSequence)},
        {"fleetReturnCall", Bool(t.fleetReturnCall)},
        {"generalCall", Bool(t.generalCall)},
        {"audioOnSelCall", Bool(t.audioOnSelCall)},
        {"eeaForCcir", Bool(t.eeaForCcir)},
        {"GroupCall", Feature(t.groupCall, kDepth)},
        {"StatusCodes", Feature(t.statusCodes, kDepth)},
        {"PttSettings", BlockObject(
                            {
                                {"standbySequence", Number(ptt.standbySequence)},
                                {"comSequence", Number(ptt.comSequence)},
                                {"carrierOverride", Bool(ptt.carrierOverride)},
                                {"overrideAutomatic", Bool(ptt.overrideAutomatic)},
                                {"txOnBusy", Bool(ptt.txOnBusy)},
                                {"rogerBeep", Bool(ptt.rogerBeep)},
                            },
                            kDepth)},
        {"ComConditions", BlockObject(
                              {
                                  {"onCallReceived", Bool(com.onCallReceived)},
                                  {"onIndividualCall", Bool(com.onIndividualCall)},
                                  {"afterRinging", Bool(com.afterRinging)},
                                  {"onReturnCallDecoded", Bool(com.onReturnCallDecoded)},
                                  {"onBusyReceived", Bool(com.onBusyReceived)},
                                  {"onPtt", Bool(com.onPtt)},
                                  {"endOnSequence", Bool(com.endOnSequence)},
                                  {"endBusyWait", Number(com.endBusyWait)},
                                  {"endOnHpKey", Bool(com.endOnHpKey)},
                              },
                              kDepth)},
        {"FunctionSettings", BlockObject(
                                 {
                                     {"scanning", Bool(f.scanning)},
                                     {"antiBabble", Number(f.antiBabble)},
                                     {"economy", Bool(f.economy)},
                                     {"synthTxDelay", Number(f.synthTxDelay)},
                                     {"synthRxDelay", Number(f.synthRxDelay)},
                                     {"horn", Bool(f.horn)},
                                     {"volume", Number(f.volume)},
                                     {"speaker", Bool(f.speaker)},
                                     {"onOffKey", Bool(f.onOffKey)},
                                     {"ringIndividual", Number(f.ringIndividual)},
                                     {"ringGroup", Number(f.ringGroup)},
                                     {"ringReturn", Bool(f.ringReturn)},
                                     {"beepInterval", Number(f.beepInterval)},
                                 },
                                 kDepth)},
        {"ScanSettings", BlockObject(
                             {
                                 {"stopTone", Char(scan.stopTone)},
                                 {"toneWait", Number(scan.toneWait)},
                                 {"atPowerOn", Bool(scan.atPowerOn)},
                                 {"stopByIncrement", Bool(scan.stopByIncrement)},
                                 {"stopByPtt", Bool(scan.stopByPtt)},
                                 {"resumeByIncrement", Bool(scan.resumeByIncrement)},
                                 {"resumeOnBusyLoss", Bool(scan.resumeOnBusyLoss)},
                             },
                             kDepth)},
        {"displaySymbols", BlockArray(symbols, kDepth)},
        {"displayPositions", InlineArray(t.displayPositions, kDisplayPositions, Number)},
        {"callButtons", InlineArray(t.callButtons, kDisplayPositions, Bool)},
        {"model", Bool(t.model)},
        {"modelCopy", Bool(t.modelCopy)},
        {"freqMinMHz", Number(limits.freqMinMHz)},
        {"freqMaxMHz", Number(limits.freqMaxMHz)},
        {"freqMinText", String(limits.freqMinText)},
        {"freqMaxText", String(limits.freqMaxText)},
        {"rasterA", Number(limits.rasterA)},
        {"rasterB", Number(limits.rasterB)},
    };
    return BlockObject(members, 0) + "\n";
}

}  // namespace tr8::config
