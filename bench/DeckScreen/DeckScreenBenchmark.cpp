// CPU per paint of the whole deck screen (header, information bar with its
// meters and overviews, deck area) at 1334 x 750 points, scale 1, in the jog
// and the horizontal layouts, with the clock moved on a frame between paints
// so the load hints blink as they do on screen; and CPU per tick of the
// state poll without an engine (what the screen's own bookkeeping costs).
//
// Reported per paint or tick: mean and 99th percentile in milliseconds.

#include "Source/screens/deck/DeckButton_DisplayMode.h"

#include "bench/FrameTimes.h"
#include "bench/HeadlessDeckScreen.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace
{
template <typename Step>
void measure (benchmark::State& state, int mode, Step step)
{
    benchsupport::HeadlessDeckScreen headless;
    headless.screen->DeckBtnDisplayMode->switchTo (mode);
    std::vector<double> ms;
    for (auto _ : state)
    {
        ui::Clock::shared().advance (ui::Clock::frameInterval);
        const auto start = std::chrono::steady_clock::now();
        step (*headless.window, *headless.screen, headless.image);
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
    }
    benchsupport::reportFrameTimes (state, ms);
}

void paint (ui::Window& window, deck::JogMainViewController&, juce::Image& image)
{
    juce::Graphics g (image);
    window.render (g);
}

void JogLayoutPaint (benchmark::State& state) { measure (state, 0, paint); }
void HorizontalLayoutPaint (benchmark::State& state) { measure (state, 1, paint); }
void StatePollTick (benchmark::State& state)
{
    measure (state, 0, [] (ui::Window&, deck::JogMainViewController& screen, juce::Image&) { screen.confirmTimer(); });
}
} // namespace

BENCHMARK (JogLayoutPaint)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (HorizontalLayoutPaint)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (StatePollTick)->Unit (benchmark::kMillisecond)->Iterations (300);

BENCHMARK_MAIN();
