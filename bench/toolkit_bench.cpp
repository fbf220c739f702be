// The toolkit's costs: bytes sent to the terminal when a menu's highlight moves or a window moves
// (the real terminal backend writing into a file), and the time to open and close a window on
// the grid.

#include <benchmark/benchmark.h>

#include <string>

#include "support/recording_terminal.h"
#include "terminal/console.h"
#include "ui/colours.h"
#include "ui/hints.h"
#include "ui/screen.h"
#include "ui/window.h"

using namespace tr8;

namespace {

constexpr int kItems = 10;

void DrawScreen() {
    ui::SetScreenMode(3);
    ui::HideCursor();
    ui::ApplyColours(ui::MainMenuColours.inactive);
    terminal::ClrScr();
    terminal::Write("Fichier  Personnalisation  EEPROM  Options  Sortie");
}

// The items of a pull-down menu, redrawn whole with `current` highlighted, as a menu does after
// every key.
void DrawItems(ui::Window& box, int current) {
    box.Select();
    for (int i = 1; i <= kItems; ++i) {
        terminal::GotoXY(1, i);
        const std::string text = " Canal de priorite " + std::to_string(i);
        if (i == current) {
            ui::ApplyColours(ui::MainMenuColours.active);
            terminal::Write(text);
        } else {
            ui::ApplyColours(ui::MainMenuColours.firstLetter);
            terminal::Write(text.substr(0, 2));
            ui::ApplyColours(ui::MainMenuColours.inactive);
            terminal::Write(text.substr(2));
        }
        terminal::ClrEol();
    }
}

void BM_MenuMoveBytes(benchmark::State& state) {
    test::RecordingTerminal terminal;
    if (!terminal.Open()) {
        state.SkipWithError(terminal.Error().c_str());
        return;
    }
    DrawScreen();
    ui::Window box(
        12, 3, 41, 2 + kItems,
        {.frame = ui::Frame::Single, .shadow = true, .colours = ui::MainMenuColours.inactive});
    ui::MessageLine hint(ui::kPullDownMenuHint);
    DrawItems(box, 1);
    terminal.Present();
    int current = 1;
    std::size_t bytes = 0;
    std::size_t moves = 0;
    for (auto _ : state) {
        current = current % kItems + 1;
        DrawItems(box, current);
        bytes += terminal.Present();
        ++moves;
    }
    state.counters["bytes_per_move"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(moves));
}
BENCHMARK(BM_MenuMoveBytes);

void BM_WindowMoveBytes(benchmark::State& state) {
    test::RecordingTerminal terminal;
    if (!terminal.Open()) {
        state.SkipWithError(terminal.Error().c_str());
        return;
    }
    DrawScreen();
    ui::Window box(
        12, 3, 41, 2 + kItems,
        {.frame = ui::Frame::Single, .shadow = true, .colours = ui::MainMenuColours.inactive});
    box.SetTitle("Personnalisation");
    DrawItems(box, 1);
    terminal.Present();
    std::size_t bytes = 0;
    std::size_t moves = 0;
    int step = 1;
    for (auto _ : state) {
        if (box.x + step > 45 || box.x + step < 3) step = -step;
        box.MoveTo(static_cast<std::int16_t>(box.x + step), box.y);
        bytes += terminal.Present();
        ++moves;
    }
    state.counters["bytes_per_move"] =
        benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(moves));
}
BENCHMARK(BM_WindowMoveBytes);

// Opening (save under, frame, shadow, cleared interior) and closing (exact restore) a window
// the size of a pull-down menu, on the grid alone.
void BM_OpenCloseWindow(benchmark::State& state) {
    DrawScreen();
    for (auto _ : state) {
        ui::Window box(12, 3, 41, 2 + kItems,
                       {.frame = ui::Frame::Single, .shadow = true, .colours = {1, 14}});
        box.SetTitle("Personnalisation");
        box.Done();
        benchmark::DoNotOptimize(terminal::TheScreen().At(12, 3));
    }
}
BENCHMARK(BM_OpenCloseWindow);

// The same for the largest box of the program's screens, a whole 132 x 43 screen less its edges.
void BM_OpenCloseLargeWindow(benchmark::State& state) {
    ui::SetScreenMode(ui::kMode132x43);
    for (auto _ : state) {
        ui::Window box(2, 2, 129, 40,
                       {.frame = ui::Frame::Double, .shadow = true, .colours = {1, 14}});
        box.Done();
        benchmark::DoNotOptimize(terminal::TheScreen().At(2, 2));
    }
}
BENCHMARK(BM_OpenCloseLargeWindow);

}  // namespace
