// From a press of the header's settings button to the settings menu's first
// drawn frame: the deck screen headless at 1334 x 750 points (scale 1) on
// JUCE's software renderer, a touch on the button (down and up), then one
// layout and paint of the whole window (the frame that first holds the
// menu). The menu is dismissed between runs (not timed).
//
// Reported: the median of 10 presses in milliseconds ("median_ms"), and the
// mean and 99th percentile.

#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"

#include "bench/FrameTimes.h"
#include "bench/HeadlessDeckScreen.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <vector>

namespace
{
void ClickToSettingsMenuFrame (benchmark::State& state)
{
    benchsupport::HeadlessDeckScreen headless;
    auto& window = *headless.window;
    auto& screen = *headless.screen;
    screen.DeckBtnVarious->makeSettingsMenu = [] { return settings::PreferenceMenuViewController::makeSettingsMenu(); };
    {
        juce::Graphics g (headless.image);
        window.render (g); // the deck screen's own first frame is not counted
    }
    auto& button = *screen.JogHeaderView_->SettingBtn_;
    const auto centre = button.convertPointTo (button.getBounds().getCentre(), nullptr);
    std::vector<double> ms;
    bool failed = false;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        window.touchBegan (0, centre);
        window.touchEnded (0, centre);
        {
            juce::Graphics g (headless.image);
            window.render (g);
        }
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        failed = failed || screen.presentedViewController() == nullptr;
        ui::Clock::shared().advance (0.5);
        screen.dismiss (false);
        ui::Clock::shared().advance (0.5);
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError ("the settings button showed no menu");
    benchsupport::reportFrameTimes (state, ms); // sorts the times
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    screen.DeckBtnVarious->makeSettingsMenu = nullptr;
}
} // namespace

BENCHMARK (ClickToSettingsMenuFrame)->Unit (benchmark::kMillisecond)->Iterations (10);

BENCHMARK_MAIN();
