// CPU per frame of the two-deck zoom view on the 1334 x 750 horizontal
// layout (a 1134 x 416 view at scale 1): each frame hands both decks' pixel
// columns of a playing generated track (mixed colour, a beat every 63
// columns, a cue, two hot cues, a loop and two phrases) to the view, which
// rebuilds its drawers, and renders the drawers into the drawable, as a
// running view does on each display tick. The play position moves 17 ms a
// frame.
//
// Reported per frame: mean and 99th percentile in milliseconds, for the
// geometry alone and for geometry and rendering.

#include "Source/Platform/UI/Screen.h"
#include "Source/screens/shell/SizeCompatibility.h"
#include "Source/waveform/views/WaveZoomTwinView.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace
{
constexpr int kWidth = 1134, kHeight = 416, kSpanMs = 4500;

struct Host : waveform::WaveZoomTwinHost
{
    int displayMode() const override { return 1; }
    int connectDeviceType() const override { return 0; }
    double screenWidth() const override { return 1334.0; }
    std::vector<std::uint64_t> beats (int) const override { return beatList; }
    std::uint32_t playMode (int) const override { return 0x1010; }
    bool isSlipMode (int) const override { return false; }
    void eventJogTouch (int, int, int) override {}
    void touchTwinWave (int, int, bool) override {}
    std::vector<std::uint64_t> beatList;
};

void frames (benchmark::State& state, bool render)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ui::Screen::setMain ({ 0, 0, 1334, 750 }, 1.0);
    shell::ScreenGeometry geometry;
    geometry.screenSize = { 1334, 750 };
    geometry.mainScreenWidth = 1334;
    geometry.mainScreenHeight = 750;
    shell::SizeCompatibility::useGeometry (&geometry);

    Host host;
    for (int i = 0; i < 400; ++i)
        host.beatList.push_back ((std::uint64_t) (i * 500) << 32 | (std::uint64_t) (i % 4 + 1));
    host.isDisplayPhrase = { true, true };
    host.PhraseArray[0] = { { 1, 1, 1 }, { 33, 1, 5 } };
    host.PhraseArray[1] = host.PhraseArray[0];
    waveform::WaveZoomTwinView::Widths widths;
    widths.Hwidth = widths.HdataWidth = kWidth;
    ui::View parent;
    const ui::Rect frame { 0, 0, kWidth, kHeight };
    auto view = std::make_shared<waveform::WaveZoomTwinView> (frame, &host, widths);
    view->setZoomViewTag (1);
    view->setWaveViewRect_ (frame);
    parent.addSubview (view);
    view->getMetalView().setPaused (true);
    for (auto& m : view->decks)
    {
        m.CueInTime = 20000;
        m.HotCueInTime[0] = 21000;
        m.HotCueInTime[3] = 23000;
        m.LoopInTime = 22000;
        m.LoopOutTime = 24000;
    }

    std::vector<std::vector<int>> columns (7, std::vector<int> (kWidth, 0));
    std::array<int, 16> pos {};
    std::vector<double> ms;
    int play = 20000;
    for (auto _ : state)
    {
        const int start = play - kSpanMs / 2;
        for (int i = 0; i < kWidth; ++i)
        {
            const double t = start + (double) i * kSpanMs / kWidth;
            const float amplitude = 0.25f + 0.75f * (float) std::abs (std::sin (t * 0.002));
            columns[0][(size_t) i] = (int) (amplitude * 32767);
            columns[1][(size_t) i] = -(int) (amplitude * 32767);
            columns[2][(size_t) i] = 1;
            columns[3][(size_t) i] = (int) (1000 * amplitude);
            columns[4][(size_t) i] = (int) (400 * amplitude);
            columns[5][(size_t) i] = (int) (200 * amplitude);
            columns[6][(size_t) i] = (int) std::fmod (t, 500.0) < 4 ? 1 + ((int) (t / 500) % 4 != 0) : 0;
        }
        pos = { play, start, start + kSpanMs, kSpanMs, 0 };
        waveform::WaveZoomTwinView::DeckFrame deck;
        for (int k = 0; k < 7; ++k)
            deck.arrays[k] = columns[(size_t) k].data();
        deck.pos = pos.data();
        deck.backPlayTime = play;

        const auto begin = std::chrono::steady_clock::now();
        view->onZoom (deck, deck);
        if (render)
            view->getMetalView().doDrawCurrent();
        ms.push_back (std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - begin).count());
        play += 17;
    }
    std::sort (ms.begin(), ms.end());
    double sum = 0.0;
    for (auto v : ms)
        sum += v;
    state.counters["mean_ms"] = ms.empty() ? 0.0 : sum / (double) ms.size();
    state.counters["p99_ms"] = ms.empty() ? 0.0 : ms[std::min (ms.size() - 1, (size_t) ((double) ms.size() * 0.99))];
    shell::SizeCompatibility::useGeometry (nullptr);
}

void GeometryOnly (benchmark::State& state) { frames (state, false); }
void GeometryAndRender (benchmark::State& state) { frames (state, true); }
} // namespace

BENCHMARK (GeometryOnly)->Unit (benchmark::kMillisecond)->Iterations (300);
BENCHMARK (GeometryAndRender)->Unit (benchmark::kMillisecond)->Iterations (300);

BENCHMARK_MAIN();
