#include "config/plan_rules.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>

#include "config/editor_rules.h"
#include "config/frequency.h"

namespace tr8::config {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number in a canonical spelling, so that two spellings of one value compare equal:
// "," taken as ".", leading zeros of the whole part and trailing zeros of the decimals dropped.
// Nothing when the text is not digits with at most one decimal mark.
std::optional<std::string> CanonicalNumber(std::string_view text) {
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    const std::size_t point = number.find('.');
    std::string whole = number.substr(0, point);
    std::string decimals = point == std::string::npos ? std::string() : number.substr(point + 1);
    const auto digits = [](const std::string& part) {
        return std::all_of(part.begin(), part.end(), IsDigit);
    };
    if (number.empty() || !digits(whole) || !digits(decimals) ||
        whole.size() + decimals.size() == 0)
        return std::nullopt;
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
    if (whole.empty()) whole = "0";
    decimals.erase(std::min(decimals.find_last_not_of('0') + 1, decimals.size()));
    return decimals.empty() ? whole : whole + "." + decimals;
}

// Whether a cell gives the value the export writes for the field now.
bool SameAsExported(std::string_view cell, const std::string& exported) {
    if (cell.empty() || exported.empty()) return cell.empty() && exported.empty();
    const auto a = CanonicalNumber(cell);
    const auto b = CanonicalNumber(exported);
    return a && b && *a == *b;
}

// The value of a cell of digits only, held at a ceiling so that a long run cannot wrap.
std::optional<int> WholeNumber(std::string_view cell) {
    if (cell.empty() || !std::all_of(cell.begin(), cell.end(), IsDigit)) return std::nullopt;
    int value = 0;
    for (const char c : cell) value = std::min(value * 10 + (c - '0'), 100000);
    return value;
}

std::string FrequencyRule(const FrequencyLimits& limits) {
    return "il faut un nombre de MHz d'au moins " + limits.freqMinText + " et de moins de " +
           limits.freqMaxText + ", sur la trame de 10 kHz ou de 12,5 kHz";
}

// A frequency as a French spreadsheet shows it: a decimal comma and at least two decimals,
// without the zeros after them ("145,0125", "145,01", "146,50").
std::string ShortFrequencyText(std::uint16_t freq, std::uint16_t fine) {
    std::string text = PlanFrequencyText(freq, fine, ',');
    const std::size_t comma = text.find(',');
    while (comma != std::string::npos && text.size() > comma + 3 && text.back() == '0')
        text.pop_back();
    return text;
}

// Below one step of the 12.5 kHz raster, in units of 100 Hz: a change this small is what a
// column shown with two decimals and saved as shown makes of a frequency.
constexpr long kRoundingSuspect = 125;

// One frequency cell into a side of a channel; a refusal is returned as its message. A new
// frequency less than one raster step from the one it replaces adds a warning.
std::optional<std::string> TakeFrequency(std::string_view cell, std::string_view column,
                                         ChannelRecord& channel, Side side,
                                         const FrequencyLimits& limits,
                                         std::optional<std::string>& warning) {
    const bool tx = side == Side::Transmit;
    std::uint16_t& freq = tx ? channel.txFreq : channel.rxFreq;
    const std::uint16_t fine = tx ? channel.txFine : channel.rxFine;
    if (SameAsExported(cell, PlanFrequencyText(freq, fine))) return std::nullopt;
    if (cell.empty()) {
        // As the channel editor deletes: the frequency is no longer set, its rest stays.
        freq = kNoFrequency;
        return std::nullopt;
    }
    const auto typed = ParseFrequency(cell, limits);
    if (!typed) {
        return std::string(column) + " refusée : " + QuotedCell(cell) + " (" +
               FrequencyRule(limits) + ")";
    }
    if (freq != kNoFrequency) {
        const long was = freq * 1000L + fine;
        const long now = typed->freq * 1000L + typed->fine;
        if (was != now && std::abs(was - now) < kRoundingSuspect) {
            warning = ShortFrequencyText(freq, fine) + " -> " +
                      ShortFrequencyText(typed->freq, typed->fine) + ", arrondi du tableur ?";
        }
    }
    StoreSide(channel, side, *typed);
    return std::nullopt;
}

std::optional<std::string> TakeCtcss(std::string_view cell, std::string_view column,
                                     std::uint8_t& ctcss) {
    if (SameAsExported(cell, PlanCtcssText(ctcss))) return std::nullopt;
    if (cell.empty()) {
        ctcss = kNoCtcss;
        return std::nullopt;
    }
    const auto number = WholeNumber(cell);
    if (!number || *number > kMaxCtcssNumber) {
        return std::string(column) + " refusé : " + QuotedCell(cell) + " (un numéro de 0 à " +
               std::to_string(kMaxCtcssNumber) + ", ou vide pour aucun CTCSS)";
    }
    ctcss = static_cast<std::uint8_t>(*number);
    return std::nullopt;
}

// The channels a plan's rows go to, and what their rows made of them so far.
struct ChannelRows {
    WorkingTables updated;
    std::array<int, kChannelTotal + 1> givenOnLine{};
    int rank = 0;  // data rows seen, for --renumber
};

// One row of a plan, of either kind, into its channel: the one way a row becomes a channel.
void TakeRow(const PlanCells& cells, int line, bool renumber, const PlanFieldNames& names,
             ChannelRows& rows, PlanImportResult& result, PlanFaults& faults) {
    ++rows.rank;
    int n = rows.rank;
    if (renumber) {
        if (n > kChannelTotal) {
            faults.Add({line, "plus de " + std::to_string(kChannelTotal) +
                                  " lignes : --renumber numérote les canaux 1 à " +
                                  std::to_string(kChannelTotal)});
            return;
        }
    } else {
        const auto number = WholeNumber(cells.channel);
        if (!number || *number < 1 || *number > kChannelTotal) {
            faults.Add({line, "numéro de canal refusé : " + QuotedCell(cells.channel) +
                                  " (de 1 à " + std::to_string(kChannelTotal) + ")"});
            return;
        }
        n = *number;
    }
    if (rows.givenOnLine[static_cast<std::size_t>(n)] != 0) {
        faults.Add({line, "le canal " + std::to_string(n) + " est déjà donné ligne " +
                              std::to_string(rows.givenOnLine[static_cast<std::size_t>(n)])});
        return;
    }
    rows.givenOnLine[static_cast<std::size_t>(n)] = line;
    ++result.rowsRead;
    PlanRow row = cells.fields;
    row.line = line;
    row.channel = n;
    for (PlanProblem& problem : TakePlanRow(row, rows.updated, result.warnings, names))
        faults.Add(std::move(problem));
}

}  // namespace

std::string PlanFrequencyText(std::uint16_t freq, std::uint16_t fine, char decimalMark) {
    if (freq == kNoFrequency) return {};
    // In units of 100 Hz; a rest beyond 100 kHz (a value the editor cannot give) is added as
    // it stands, so the text is the frequency the two words make.
    const long units = freq * 1000L + fine;
    std::string decimals = std::to_string(units % 10000);
    decimals.insert(0, 4 - decimals.size(), '0');
    return std::to_string(units / 10000) + decimalMark + decimals;
}

std::string PlanCtcssText(std::uint8_t ctcss) {
    return ctcss == kNoCtcss ? std::string() : std::to_string(ctcss);
}

void PlanFaults::Add(PlanProblem problem) {
    if (shown.size() < kShownPlanProblems) {
        shown.push_back(std::move(problem));
    } else {
        ++more;
    }
}

std::vector<PlanProblem> TakePlanRow(const PlanRow& row, WorkingTables& tables,
                                     std::vector<PlanProblem>& warnings,
                                     const PlanFieldNames& names) {
    const std::string channelName = "canal " + std::to_string(row.channel) + " : ";
    if (row.channel < 1 || row.channel > kChannelTotal) {
        return {{row.line, "numéro de canal refusé : " + QuotedCell(std::to_string(row.channel)) +
                               " (de 1 à " + std::to_string(kChannelTotal) + ")"}};
    }
    ChannelRecord channel = tables.channels[static_cast<std::size_t>(row.channel)];
    std::vector<std::optional<std::string>> refusals;
    std::optional<std::string> txWarning;
    std::optional<std::string> rxWarning;
    if (row.tx)
        refusals.push_back(TakeFrequency(*row.tx, names.tx, channel, Side::Transmit,
                                         tables.freqLimits, txWarning));
    if (row.rx)
        refusals.push_back(
            TakeFrequency(*row.rx, names.rx, channel, Side::Receive, tables.freqLimits, rxWarning));
    // The same rounding on both sides is told once.
    if (rxWarning == txWarning) rxWarning.reset();
    for (const auto& warning : {txWarning, rxWarning})
        if (warning) warnings.push_back({row.line, channelName + *warning});
    if (row.txCtcss) refusals.push_back(TakeCtcss(*row.txCtcss, names.txCtcss, channel.txCtcss));
    if (row.rxCtcss) refusals.push_back(TakeCtcss(*row.rxCtcss, names.rxCtcss, channel.rxCtcss));
    std::vector<PlanProblem> problems;
    for (const auto& refusal : refusals)
        if (refusal) problems.push_back({row.line, channelName + *refusal});
    if (!problems.empty()) return problems;
    FollowChannelEditor(channel);
    tables.channels[static_cast<std::size_t>(row.channel)] = channel;
    return problems;
}

bool BlankRow(const CsvRow& row) {
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const std::string& cell) { return cell.empty(); });
}

Expected<PlanImportResult, PlanFaults> TakePlanRows(CsvReader& reader, const CsvRow& heading,
                                                    PlanDialect& dialect, WorkingTables& tables,
                                                    bool renumber) {
    PlanFaults faults;
    PlanImportResult result;
    const std::size_t width = heading.cells.size();
    ChannelRows rows{tables};
    while (const auto row = reader.Next()) {
        if (BlankRow(*row)) continue;
        const bool extraFilled =
            row->cells.size() > width &&
            std::any_of(row->cells.begin() + static_cast<std::ptrdiff_t>(width), row->cells.end(),
                        [](const std::string& cell) { return !cell.empty(); });
        if (row->cells.size() < width || extraFilled) {
            ++rows.rank;
            faults.Add({row->line, "la ligne a " + std::to_string(row->cells.size()) +
                                       " cellules, l'en-tête en a " + std::to_string(width)});
            continue;
        }
        const auto cells = dialect.Cells(*row, faults);
        if (!cells) {
            ++rows.rank;
            continue;
        }
        TakeRow(*cells, row->line, renumber, dialect.FieldNames(), rows, result, faults);
    }
    if (reader.Fault()) {
        // A text that cannot be read is told alone: its rows so far say nothing.
        PlanFaults unreadable;
        unreadable.Add(*reader.Fault());
        return Unexpected{std::move(unreadable)};
    }
    if (!faults.Empty()) return Unexpected{std::move(faults)};

    dialect.Tell(result);
    for (int n = 1; n <= kChannelTotal; ++n) {
        const auto i = static_cast<std::size_t>(n);
        if (!(rows.updated.channels[i] == tables.channels[i])) ++result.channelsChanged;
    }
    if (result.channelsChanged > 0) {
        RecountChannels(rows.updated);
        tables = std::move(rows.updated);
    }
    return result;
}

void EncodeChangedWords(const WorkingTables& before, const WorkingTables& after, Image& image) {
    Image was = image;
    EncodeImage(before, was);
    Image now = image;
    EncodeImage(after, now);
    for (std::size_t w = 0; w < kImageWords; ++w)
        if (now[w] != was[w]) image[w] = now[w];
}

}  // namespace tr8::config
