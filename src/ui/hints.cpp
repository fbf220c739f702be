#include "ui/hints.h"

#include "platform/exit.h"
#include "terminal/console.h"

namespace tr8::ui {

namespace {

// "Esc: <first> Entrez ", with Esc and the E of Entrez highlighted.
std::string EscEntrez(std::string_view first, std::string_view rest) {
    std::string text = Highlighted("Esc");
    text += ": ";
    text += first;
    text += ' ';
    // The E is a span of its own, so the rest passed in starts at the second letter of the word
    // ("ntrez ...").
    text += Highlighted("E");
    text += rest;
    return text;
}

std::string Bounds(std::string text, std::string_view minText, std::string_view joiner,
                   std::string_view maxText) {
    text += Highlighted(minText);
    text += joiner;
    text += Highlighted(maxText);
    return text;
}

constexpr std::string_view kPrevious = "menu précédent"_cp;

}  // namespace

std::string Highlighted(std::string_view text) {
    std::string marked;
    marked.reserve(text.size() + 2);
    marked.push_back(kHighlightStart);
    marked += text;
    marked.push_back(kHighlightEnd);
    return marked;
}

// Counts bytes other than the two marks: Esc as a marked span followed by ": " is 7 bytes and
// gives 5.
int VisibleLength(std::string_view marked) {
    int length = 0;
    for (const char c : marked) {
        if (c != kHighlightStart && c != kHighlightEnd) ++length;
    }
    return length;
}

void WriteMarked(std::string_view marked, ColourPair normal, ColourPair highlight) {
    ApplyColours(normal);
    while (!marked.empty()) {
        const std::size_t start = marked.find(kHighlightStart);
        if (start == std::string_view::npos) {
            terminal::Write(marked);
            return;
        }
        terminal::Write(marked.substr(0, start));
        const std::size_t end = marked.find(kHighlightEnd, start + 1);
        if (end == std::string_view::npos) platform::RunTimeError(210);
        ApplyColours(highlight);
        terminal::Write(marked.substr(start + 1, end - start - 1));
        ApplyColours(normal);
        marked.remove_prefix(end + 1);
    }
}

std::string EnterNumberHint(std::string_view minText, std::string_view maxText) {
    return Bounds(EscEntrez(kPrevious, "ntrez un nombre entre "), minText, " & ", maxText);
}

std::string EnterValueHint(std::string_view minText, std::string_view maxText) {
    return Bounds(EscEntrez(kPrevious, "ntrez un nombre entre "), minText, " et ", maxText);
}

std::string EnterFirstDurationHint(std::string_view minText, std::string_view maxText) {
    return Bounds(EscEntrez("durée suivante"_cp, "ntrez un nombre entre "), minText, " & ",
                  maxText);
}

std::string EnterOtherDurationsHint(std::string_view minText, std::string_view maxText) {
    return EnterNumberHint(minText, maxText);
}

std::string EnterToneHint() {
    return Bounds(EscEntrez(kPrevious, "ntrez la tonalité entre "_cp), "1", " & ", "4");
}

std::string EnterToneDigitHint(bool allowF) {
    return Bounds(EscEntrez(kPrevious, "ntrez la tonalité entre "_cp), "0", " & ",
                  allowF ? "F" : "E");
}

std::string EnterSequenceHint() {
    return Bounds(EscEntrez(kPrevious, "ntrez au max 6 tons chaque ton entre "), "0", " & ", "E");
}

std::string EnterCallTrainHint() {
    return EscEntrez(kPrevious, "ntrez au max 3 numéros de séquences"_cp);
}

}  // namespace tr8::ui
