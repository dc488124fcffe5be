// From a press of the header's settings button to the settings menu's first
// drawn frame: the deck screen headless at 1334 x 750 points (scale 1) on
// JUCE's software renderer, a touch on the button (down and up), then one layout and
// paint of the whole window (the frame that first holds the menu). The menu
// is dismissed between runs (not timed).
//
// Reported: the median of 10 presses in milliseconds ("median_ms"), and the
// mean and 99th percentile.

#include "Source/Platform/Foundation/UserDefaults.h"
#include "Source/Platform/UI/Button.h"
#include "Source/Platform/UI/Clock.h"
#include "Source/Platform/UI/NavigationController.h"
#include "Source/Platform/UI/Screen.h"
#include "Source/Platform/UI/Window.h"
#include "Source/screens/deck/DeckButton_Various.h"
#include "Source/screens/deck/JogHeaderView.h"
#include "Source/screens/deck/JogMainViewController.h"
#include "Source/screens/settings/PreferenceMenuViewController.h"

#include "bench/FrameTimes.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <chrono>
#include <vector>

namespace
{
constexpr int kWidth = 1334, kHeight = 750;

void ClickToSettingsMenuFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto defaultsFile = juce::File::createTempFile (".json");
    platform::UserDefaults::setStandardFile (defaultsFile);
    ui::Clock::shared().setManual (true);
    ui::Screen::setMain ({ 0, 0, (double) kWidth, (double) kHeight }, 1.0);
    auto window = std::make_shared<ui::Window> (ui::Rect (0, 0, kWidth, kHeight));
    auto screen = deck::JogMainViewController::sharedInstance();
    window->setRootViewController (screen);
    window->makeKey();
    screen->DeckBtnVarious->makeSettingsMenu = [] { return settings::PreferenceMenuViewController::makeSettingsMenu(); };
    juce::Image image (juce::Image::ARGB, kWidth, kHeight, true);
    {
        juce::Graphics g (image);
        window->render (g); // the deck screen's own first frame is not counted
    }
    auto& button = *screen->JogHeaderView_->SettingBtn_;
    const auto centre = button.convertPointTo (button.getBounds().getCentre(), nullptr);
    std::vector<double> ms;
    bool failed = false;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        window->touchBegan (0, centre);
        window->touchEnded (0, centre);
        {
            juce::Graphics g (image);
            window->render (g);
        }
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        failed = failed || screen->presentedViewController() == nullptr;
        ui::Clock::shared().advance (0.5);
        screen->dismiss (false);
        ui::Clock::shared().advance (0.5);
        state.ResumeTiming();
    }
    if (failed)
        state.SkipWithError ("the settings button showed no menu");
    auto sorted = ms;
    std::sort (sorted.begin(), sorted.end());
    state.counters["median_ms"] = sorted.empty() ? 0.0 : sorted[sorted.size() / 2];
    benchsupport::reportFrameTimes (state, ms);
    screen->DeckBtnVarious->makeSettingsMenu = nullptr;
    window->setRootViewController (nullptr);
    platform::UserDefaults::setStandardFile ({});
    defaultsFile.deleteFile();
}
} // namespace

BENCHMARK (ClickToSettingsMenuFrame)->Unit (benchmark::kMillisecond)->Iterations (10);

BENCHMARK_MAIN();
