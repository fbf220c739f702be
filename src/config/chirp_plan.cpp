/*
 * Translates between CHIRP's CSV columns and the plan's channel fields, in both directions. On
 * import, FromHeading finds the columns and Cells turns one row at a time into the text cells of a
 * plan row, with ToneNumber looking up tones; Tell then reports what was counted meanwhile. Export
 * goes straight from the tables to text. CHIRP gives tones in hertz and the tables hold numbers,
 * so a tone in either direction needs a CtcssList, in which its position is its number.
 * Frequencies are worked out in whole hertz and tones in whole tenths, so nothing is rounded.
 */
#include "config/chirp_plan.h"

#include <algorithm>
#include <cstddef>

#include "config/frequency.h"

namespace tr8::config {

namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number of at most `wholeDigits` digits before an optional "." (or ",") and any
// digits after it, as units of 10^-`decimals`; digits beyond `decimals` must be 0.
std::optional<long long> FixedPoint(std::string_view text, std::size_t wholeDigits,
                                    std::size_t decimals) {
    const std::size_t point = text.find_first_of(".,");
    const std::string_view whole = text.substr(0, point);
    const std::string_view after =
        point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
    const auto digits = [](std::string_view part) {
        return std::all_of(part.begin(), part.end(), IsDigit);
    };
    // "145." and ".5" pass, but "." and an empty text do not. A sign, a blank or a second point
    // fails the digit test. The limit on whole digits keeps the value well inside a long long: 11
    // digits at most for ChirpHertz.
    if (whole.size() + after.size() == 0 || whole.size() > wholeDigits || !digits(whole) ||
        !digits(after))
        return std::nullopt;
    // With six decimals "145.01250000" passes, while "145.0125001" is refused rather than rounded.
    if (after.size() > decimals &&
        after.substr(decimals).find_first_not_of('0') != std::string_view::npos)
        return std::nullopt;
    long long value = 0;
    for (const char c : whole) value = value * 10 + (c - '0');
    // Missing decimals count as 0: "88.5" with one decimal gives 885, "145.5" with six gives
    // 145500000.
    for (std::size_t i = 0; i < decimals; ++i)
        value = value * 10 + (i < after.size() ? after[i] - '0' : 0);
    return value;
}

// A frequency as CHIRP writes it (MHz with up to six decimals), in hertz.
std::optional<long long> ChirpHertz(std::string_view text) {
    return FixedPoint(text, 5, 6);
}

// Hertz as MHz with six decimals, as CHIRP writes a frequency and as the plan's own frequency
// cells are read.
std::string MegahertzText(long long hertz) {
    // Expects no negative value; Cells refuses those first. For 145012500 the remainder 12500 is
    // padded to "012500", giving "145.012500".
    std::string decimals = std::to_string(hertz % 1'000'000);
    decimals.insert(0, 6 - decimals.size(), '0');
    return std::to_string(hertz / 1'000'000) + "." + decimals;
}

// Tones in tenths of a hertz, the position being the CTCSS number: 670, or 67.0 Hz, is number 0.
// Moving an entry would renumber tones.
constexpr std::array<int, 38> kEia38 = {670,  719,  744,  770,  797,  825,  854,  885,  915,  948,
                                        974,  1000, 1035, 1072, 1109, 1148, 1188, 1230, 1273, 1318,
                                        1365, 1413, 1462, 1514, 1567, 1622, 1679, 1738, 1799, 1862,
                                        1928, 2035, 2107, 2181, 2257, 2336, 2418, 2503};
static_assert(kEia38.size() == kMaxCtcssNumber + 1);

// The columns CHIRP has written since 2023, in its order, but Power: the plan holds no power,
// and CHIRP of some versions takes a row with an empty Power for a fault and drops it, while
// every CHIRP gives its default power to a file without the column.
constexpr std::array<std::string_view, 20> kChirpColumns = {
    "Location",  "Name",     "Frequency",    "Duplex",     "Offset",    "Tone",  "rToneFreq",
    "cToneFreq", "DtcsCode", "DtcsPolarity", "RxDtcsCode", "CrossMode", "Mode",  "TStep",
    "Skip",      "Comment",  "URCALL",       "RPT1CALL",   "RPT2CALL",  "DVCODE"};

// The columns ChirpRows reads, by its Column order, and whether a row needs them.
struct ReadColumn {
    std::string_view name;
    bool needed;
};
// The order must be that of ChirpRows::Column, whose values index this array and index_. Without a
// Name or CrossMode column, Cells reads those cells as empty.
constexpr std::array<ReadColumn, 10> kReadColumns = {{
    {"Location", true},
    {"Name", false},
    {"Frequency", true},
    {"Duplex", true},
    {"Offset", true},
    {"Tone", true},
    {"rToneFreq", true},
    {"cToneFreq", true},
    {"CrossMode", false},
    {"Mode", true},
}};

std::string NoListMessage() {
    return "le plan donne ses tons en Hz : nommez la liste des tons de la radio avec "
           "--ctcss-list (eia38, ou un fichier d'un ton par ligne dans l'ordre de la radio)";
}

}  // namespace

CtcssList Eia38CtcssList() {
    return {std::string(kEia38ListName), std::vector<int>(kEia38.begin(), kEia38.end())};
}

// Each tone takes the next number, from 0. The first problem met ends the reading and is returned
// in place of the list.
Expected<CtcssList, PlanProblem> ReadCtcssList(std::string_view bytes, std::string name) {
    // Saved by the same programs as the plans, and read as they are.
    std::string decoded;
    const std::string_view text = PlanText(bytes, decoded);
    CtcssList list{std::move(name), {}};
    int line = 0;
    int blankSince = 0;  // the first of the blank lines read since the last tone
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view cell = text.substr(pos, end - pos);
        pos = end;
        // CR LF is stepped over as one line end; a CR or an LF alone ends a line as well.
        if (pos < text.size() && text[pos] == '\r' && pos + 1 < text.size() &&
            text[pos + 1] == '\n')
            ++pos;
        if (pos < text.size()) ++pos;
        ++line;
        while (!cell.empty() && (cell.front() == ' ' || cell.front() == '\t'))
            cell.remove_prefix(1);
        while (!cell.empty() && (cell.back() == ' ' || cell.back() == '\t')) cell.remove_suffix(1);
        if (cell.empty()) {
            if (blankSince == 0) blankSince = line;
            continue;
        }
        if (blankSince != 0 && !list.tenths.empty()) {
            return Unexpected{
                PlanProblem{blankSince,
                            "ligne vide entre deux tons : chaque ligne donne le ton du numéro "
                            "suivant"}};
        }
        blankSince = 0;
        const auto tenths = FixedPoint(cell, 4, 1);
        if (!tenths || *tenths == 0) {
            return Unexpected{PlanProblem{
                line, "ton illisible : " + QuotedCell(cell) + " (des hertz, au dixième : 67.0)"}};
        }
        const int tone = static_cast<int>(*tenths);
        // The import looks a number up by its tone, so the same tone twice would leave the second
        // number out of reach.
        const auto twice = std::find(list.tenths.begin(), list.tenths.end(), tone);
        if (twice != list.tenths.end()) {
            return Unexpected{PlanProblem{line, "ton " + ToneText(tone, ',') +
                                                    " Hz déjà donné pour le numéro " +
                                                    std::to_string(twice - list.tenths.begin())}};
        }
        // Tested before the tone is added: with 38 tones held, numbers 0 to 37, a 39th is refused.
        if (list.tenths.size() > static_cast<std::size_t>(kMaxCtcssNumber)) {
            return Unexpected{PlanProblem{line, "plus de " + std::to_string(kMaxCtcssNumber + 1) +
                                                    " tons : la radio numérote ses tons de 0 à " +
                                                    std::to_string(kMaxCtcssNumber)}};
        }
        list.tenths.push_back(tone);
    }
    if (list.tenths.empty()) return Unexpected{PlanProblem{1, "la liste ne donne aucun ton"}};
    return list;
}

std::string ToneText(int tenths, char decimalMark) {
    return std::to_string(tenths / 10) + decimalMark + std::to_string(tenths % 10);
}

// The names are compared exactly, capitals included, unlike the headings of the tool's own plan.
// Two columns suffice here, so that a CHIRP heading lacking others gets FromHeading's message
// about them.
bool IsChirpHeading(const CsvRow& heading) {
    const auto has = [&](std::string_view name) {
        return std::find(heading.cells.begin(), heading.cells.end(), name) != heading.cells.end();
    };
    return has("Location") && has("Frequency");
}

// Keeps the pointer and not a copy, so the list must outlive the rows. It may be null as long as
// no row needs a tone. One fault names all the missing columns together.
std::optional<ChirpRows> ChirpRows::FromHeading(const CsvRow& heading, const CtcssList* list,
                                                PlanFaults& faults) {
    ChirpRows rows;
    rows.list_ = list;
    for (std::size_t i = 0; i < heading.cells.size(); ++i) {
        for (std::size_t c = 0; c < kReadColumns.size(); ++c)
            if (heading.cells[i] == kReadColumns[c].name && !rows.index_[c]) rows.index_[c] = i;
    }
    std::string missing;
    for (std::size_t c = 0; c < kReadColumns.size(); ++c) {
        if (!kReadColumns[c].needed || rows.index_[c]) continue;
        if (!missing.empty()) missing += ", ";
        missing += QuotedCell(kReadColumns[c].name);
    }
    if (missing.empty()) return rows;
    std::string seen;
    for (const std::string& cell : heading.cells) {
        if (cell.empty()) continue;
        if (!seen.empty()) seen += ", ";
        seen += QuotedCell(cell);
    }
    faults.Add({heading.line,
                "plan de CHIRP sans les colonnes " + missing + " (colonnes lues : " + seen + ")"});
    return std::nullopt;
}

std::optional<std::string> ChirpRows::ToneNumber(const CsvRow& row, Column column,
                                                 PlanFaults& faults) {
    if (!list_) {
        // Told once for the whole import, as each row with a tone would repeat it. Later rows get
        // nullopt and no fault of their own; the one already added refuses the plan.
        if (!noListTold_) faults.Add({row.line, NoListMessage()});
        noListTold_ = true;
        return std::nullopt;
    }
    const std::string& cell = row.cells[*IndexOf(column)];
    const std::string_view name = kReadColumns[static_cast<std::size_t>(column)].name;
    const auto tenths = FixedPoint(cell, 4, 1);
    if (!tenths) {
        faults.Add({row.line, std::string(name) + " illisible : " + QuotedCell(cell)});
        return std::nullopt;
    }
    const auto found = std::find(list_->tenths.begin(), list_->tenths.end(), *tenths);
    if (found == list_->tenths.end()) {
        faults.Add({row.line, "ton " + ToneText(static_cast<int>(*tenths), ',') + " Hz (" +
                                  std::string(name) + ") absent de la liste " + list_->name});
        return std::nullopt;
    }
    // "88.5" reads as 885, which stands at position 7 of the EIA list, so the cell becomes "7".
    const auto number = static_cast<std::size_t>(found - list_->tenths.begin());
    // A number beyond the radio's is refused with the row, as any plan's CTCSS number.
    if (number < used_.size()) used_[number] = true;
    return std::to_string(number);
}

// Goes on after a fault, with an unreadable Frequency taken as 0, so that one pass can tell
// several faults of a row; the row is refused at the end.
std::optional<PlanCells> ChirpRows::Cells(const CsvRow& row, PlanFaults& faults) {
    using enum Column;
    const auto cell = [&](Column column) -> std::string_view {
        const auto index = IndexOf(column);
        return index ? std::string_view(row.cells[*index]) : std::string_view();
    };
    // The counts are compared because ToneNumber adds faults of its own, which `refuse` does not
    // see. Both are summed so that a fault counted in `more` shows as well.
    const std::size_t before = faults.shown.size() + static_cast<std::size_t>(faults.more);
    const auto refuse = [&](std::string message) { faults.Add({row.line, std::move(message)}); };

    const std::string_view mode = cell(Mode);
    if (mode != "FM" && mode != "NFM") {
        refuse("Mode " + QuotedCell(mode) + " refusé : la radio ne fait que la FM (FM ou NFM)");
    }
    PlanCells cells;
    cells.channel = std::string(cell(Location));
    cells.fields.line = row.line;
    const auto receive = ChirpHertz(cell(Frequency));
    if (!receive) refuse("Frequency illisible : " + QuotedCell(cell(Frequency)));
    const std::string_view duplex = cell(Duplex);
    const long long rx = receive.value_or(0);
    long long tx = rx;
    if (duplex == "+" || duplex == "-" || duplex == "split") {
        const auto offset = ChirpHertz(cell(Offset));
        if (!offset) {
            refuse("Offset illisible : " + QuotedCell(cell(Offset)));
        } else if (duplex == "split") {
            // For "split", Offset holds the transmit frequency itself. Otherwise it is a distance:
            // 145.600000 with "-" and 0.600000 transmits on 145.000000.
            tx = *offset;
        } else {
            tx = duplex == "+" ? rx + *offset : rx - *offset;
            // `receive` is tested so that an unreadable Frequency, taken as 0, does not bring a
            // second fault here.
            if (receive && tx <= 0) refuse("émission sous 0 MHz (Frequency - Offset)");
        }
    } else if (duplex == "off") {
        refuse("Duplex « off » refusé : un canal sans émission, la radio émet sur chacun");
    } else if (!duplex.empty()) {
        refuse("Duplex " + QuotedCell(duplex) + " refusé (vide, « + », « - » ou « split »)");
    }

    const std::string_view tone = cell(Tone);
    std::optional<Column> txTone;
    std::optional<Column> rxTone;
    // "Tone" sends the tone of rToneFreq and receives without one; "TSQL" uses cToneFreq both
    // ways.
    if (tone == "Tone") {
        txTone = RTone;
    } else if (tone == "TSQL") {
        txTone = CTone;
        rxTone = CTone;
    } else if (tone == "Cross") {
        // An absent or empty CrossMode stands for Tone->Tone. The left side is the tone sent, from
        // rToneFreq, and the right side the tone received, from cToneFreq.
        const std::string_view cross = cell(Cross).empty() ? "Tone->Tone" : cell(Cross);
        if (cross == "Tone->Tone" || cross == "Tone->") txTone = RTone;
        if (cross == "Tone->Tone" || cross == "->Tone") rxTone = CTone;
        if (!txTone && !rxTone) {
            refuse("CrossMode " + QuotedCell(cross) +
                   " refusé : la radio n'a que le CTCSS, pas de DCS (Tone->Tone, Tone-> ou "
                   "->Tone)");
        }
    } else if (tone.starts_with("DTCS")) {
        refuse("Tone " + QuotedCell(tone) + " refusé : la radio n'a pas de DCS");
    } else if (!tone.empty()) {
        refuse("Tone " + QuotedCell(tone) + " refusé (vide, « Tone », « TSQL » ou « Cross »)");
    }
    PlanRow& fields = cells.fields;
    // Empty and not absent: a CHIRP row without tones clears the channel's CTCSS instead of
    // leaving the present one.
    fields.txCtcss = "";
    fields.rxCtcss = "";
    if (txTone) {
        if (const auto number = ToneNumber(row, *txTone, faults)) fields.txCtcss = *number;
    }
    if (rxTone) {
        if (const auto number = ToneNumber(row, *rxTone, faults)) fields.rxCtcss = *number;
    }

    const bool refused = faults.shown.size() + static_cast<std::size_t>(faults.more) != before;
    if (refused) return std::nullopt;
    if (!cell(Name).empty()) ++namesDropped_;
    // The frequencies go back to text, to be judged by the same rules as the cells of the tool's
    // own plan.
    fields.rx = MegahertzText(rx);
    fields.tx = MegahertzText(tx);
    return cells;
}

const PlanFieldNames& ChirpRows::FieldNames() const {
    static constexpr PlanFieldNames kNames = {"émission (Frequency, Duplex, Offset)",
                                              "réception (Frequency)", "CTCSS émission (Hz)",
                                              "CTCSS réception (Hz)"};
    return kNames;
}

// tonesUsed comes out in rising order, each number once, as it is read off the flags.
void ChirpRows::Tell(PlanImportResult& result) const {
    result.chirp = true;
    result.namesDropped = namesDropped_;
    result.tonesUsed.clear();
    for (std::size_t n = 0; n < used_.size(); ++n)
        if (used_[n]) result.tonesUsed.push_back(static_cast<int>(n));
}

// Returns the message of the first channel that cannot be written, and no text. `list` may be null
// as long as no written channel has a CTCSS number.
Expected<std::string, std::string> ExportChirpPlan(const WorkingTables& tables,
                                                   const CtcssList* list) {
    constexpr long long kSplitBeyond = 70'000'000;  // Hz between the two frequencies
    // `freq` counts steps of 100 kHz and `fine` steps of 100 Hz: 1450 and 125 give 145012500.
    const auto hertz = [](std::uint16_t freq, std::uint16_t fine) {
        return freq * 100'000LL + fine * 100LL;
    };
    std::string text;
    for (const std::string_view column : kChirpColumns) {
        if (!text.empty()) text += ',';
        text += column;
    }
    text += "\r\n";
    for (int n = 1; n <= kChannelTotal; ++n) {
        const ChannelRecord& channel = tables.channels[static_cast<std::size_t>(n)];
        if (!ChannelPresent(channel)) continue;
        const long long receive = hertz(channel.rxFreq, channel.rxFine);
        const long long transmit = hertz(channel.txFreq, channel.txFine);
        const long long shift = transmit - receive;
        std::string duplex;
        long long offset = 0;
        // A shift of exactly 70 MHz is still "+" or "-". Receiving on 145.6 and sending on 145.0
        // gives "-" and 0.600000; sending on 430 gives "split" and 430.000000.
        if (shift > kSplitBeyond || -shift > kSplitBeyond) {
            duplex = "split";
            offset = transmit;
        } else if (shift != 0) {
            duplex = shift > 0 ? "+" : "-";
            offset = shift > 0 ? shift : -shift;
        }
        std::array<std::string, 2> tones = {"88.5", "88.5"};  // CHIRP's own when none is used
        const std::array<std::uint8_t, 2> numbers = {channel.txCtcss, channel.rxCtcss};
        // Side 0 is transmit, for rToneFreq, and side 1 receive, for cToneFreq, as Cells reads
        // them for a cross.
        for (std::size_t side = 0; side < 2; ++side) {
            if (numbers[side] == kNoCtcss) continue;
            if (!list) {
                return Unexpected{"canal " + std::to_string(n) + " : CTCSS n° " +
                                  std::to_string(numbers[side]) + " : " + NoListMessage()};
            }
            if (numbers[side] >= list->tenths.size()) {
                return Unexpected{
                    "canal " + std::to_string(n) + " : CTCSS n° " + std::to_string(numbers[side]) +
                    " hors de la liste " + list->name + " (" + std::to_string(list->tenths.size()) +
                    " tons, numéros 0 à " + std::to_string(list->tenths.size() - 1) + ")"};
            }
            tones[side] = ToneText(list->tenths[numbers[side]]);
        }
        const bool txTone = channel.txCtcss != kNoCtcss;
        const bool rxTone = channel.rxCtcss != kNoCtcss;
        std::string mode;
        std::string cross = "Tone->Tone";
        // The inverse of the cases in Cells: equal tones give TSQL, two different ones Cross with
        // Tone->Tone, a receive tone alone Cross with ->Tone.
        if (txTone && rxTone && channel.txCtcss == channel.rxCtcss) {
            mode = "TSQL";
        } else if (txTone && !rxTone) {
            mode = "Tone";
        } else if (txTone || rxTone) {
            mode = "Cross";
            if (!txTone) cross = "->Tone";
        }
        // The order decides for a frequency that fits both steps: 145.000 gets 12.50, 145.020 gets
        // 10.00 and 145.005 gets 5.00.
        const std::string step = receive % 12'500 == 0   ? "12.50"
                                 : receive % 10'000 == 0 ? "10.00"
                                                         : "5.00";
        // The cells follow kChirpColumns one for one; the six commas at the end make the six empty
        // columns from Skip to DVCODE. A column added there needs a cell here.
        text += std::to_string(n) + ",," + MegahertzText(receive) + ',' + duplex + ',' +
                MegahertzText(offset) + ',' + mode + ',' + tones[0] + ',' + tones[1] +
                ",023,NN,023," + cross + ",FM," + step + ",,,,,,\r\n";
    }
    return text;
}

}  // namespace tr8::config
