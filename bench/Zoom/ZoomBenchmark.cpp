// The zoomed waveform's cost per display frame: both decks' 400-column
// frames prepared while the decks play (each frame scrolls by 16.7 ms), and
// at a zoom change (every column anew), on generated source columns. Mean
// from the benchmark; "p99_us", "worst_us" and "share_pct" (the mean as a
// share of a 60 Hz frame, 16.7 ms) as counters. Then the UI timer's 8 ms
// tick over 10 s: the median and 99th percentile of its intervals.

#include "Source/DJSystemFunction/UI/DJSystemFunctionCallBack.h"
#include "Source/DJSystemFunction/UI/djplay_UiTimer.h"
#include "Source/DJSystemFunction/UI/djplay_WaveZoom.h"
#include "tests/DJSystemFunction/UI/GeneratedZoomSource.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;
constexpr int kColumns = 400;
constexpr double kFrameUs = 1.0e6 / 60.0;

struct Deck
{
    Deck (int index, int zoomMs) : source (20 * 60 * 1000, bridgetest::GeneratedZoomSource::Pattern::scrambled), zoom (index)
    {
        zoom.setViewSize (kColumns);
        zoom.setZoom (zoomMs);
        zoom.setColumnSource (&source);
        zoom.setCallBack (&callback);
        sources.fill (djplay::WaveZoom::kNoMarker);
        sources[4] = 0;
        sources[15] = -1;
    }
    void prepare (int ms)
    {
        sources[0] = ms;
        benchmark::DoNotOptimize (zoom.prepareFrame (sources, ms, ms));
    }
    bridgetest::GeneratedZoomSource source;
    djplay::DJSystemFunctionCallBack callback;
    djplay::WaveZoom zoom;
    djplay::WaveZoom::Markers sources;
};

void report (benchmark::State& state, std::vector<double>& us)
{
    if (us.empty())
        return;
    std::sort (us.begin(), us.end());
    double sum = 0.0;
    for (double u : us)
        sum += u;
    state.counters["p99_us"] = us[(size_t) ((double) (us.size() - 1) * 0.99)];
    state.counters["worst_us"] = us.back();
    state.counters["share_pct"] = sum / (double) us.size() / kFrameUs * 100.0;
}

// Times `frame` (given both decks and the frame number) once an iteration.
template <typename Frame>
void timeFrames (benchmark::State& state, Frame&& frame)
{
    const int zoomMs = (int) state.range (0);
    Deck decks[2] { Deck (0, zoomMs), Deck (1, zoomMs) };
    std::vector<double> us;
    us.reserve (1 << 20);
    std::int64_t count = 0;
    for (auto _ : state)
    {
        const int ms = 60000 + (int) (++count * 1000 / 60 % (15 * 60 * 1000));
        const auto start = Clock::now();
        frame (decks, zoomMs, count, ms);
        if (us.size() < us.capacity())
            us.push_back (std::chrono::duration<double, std::micro> (Clock::now() - start).count());
    }
    report (state, us);
}

// Both decks playing: every frame moves 16.7 ms on, so 6 or 7 new columns
// per deck at zoom 1,000 (the argument).
void BM_ZoomScroll (benchmark::State& state)
{
    timeFrames (state, [] (Deck (&decks)[2], int, std::int64_t, int ms) {
        decks[0].prepare (ms);
        decks[1].prepare (ms + 333);
    });
}
BENCHMARK (BM_ZoomScroll)->Arg (1000)->Arg (3000)->Arg (36000)->Unit (benchmark::kMicrosecond);

// A zoom change every frame: both decks' 400 columns computed anew, between
// the argument and a quarter more.
void BM_ZoomChange (benchmark::State& state)
{
    timeFrames (state, [] (Deck (&decks)[2], int zoomMs, std::int64_t frame, int ms) {
        const int z = frame % 2 == 0 ? zoomMs : zoomMs + zoomMs / 4;
        for (auto& deck : decks)
        {
            deck.zoom.setZoom (z);
            deck.prepare (ms);
        }
    });
}
BENCHMARK (BM_ZoomChange)->Arg (1000)->Arg (3000)->Arg (28800)->Unit (benchmark::kMicrosecond);

// The UI timer at 8 ms for 10 s: its intervals (ms), median and p99.
struct TickTimes : djplay::UiTimerCallback
{
    TickTimes() { times.reserve (4096); }
    void onUiTimer (std::uint32_t) override
    {
        if (times.size() < times.capacity())
            times.push_back (Clock::now());
    }
    std::vector<Clock::time_point> times;
};

void BM_UiTimerTick (benchmark::State& state)
{
    for (auto _ : state)
    {
        TickTimes ticks;
        auto& timer = djplay::UiTimer::getInstance();
        timer.addListener (&ticks);
        timer.start (8);
        std::this_thread::sleep_for (std::chrono::seconds (10));
        timer.stop();
        timer.removeListener (&ticks);
        std::vector<double> intervals;
        for (size_t i = 1; i < ticks.times.size(); ++i)
            intervals.push_back (std::chrono::duration<double, std::milli> (ticks.times[i] - ticks.times[i - 1]).count());
        std::sort (intervals.begin(), intervals.end());
        if (! intervals.empty())
        {
            state.counters["ticks"] = (double) ticks.times.size();
            state.counters["median_ms"] = intervals[intervals.size() / 2];
            state.counters["p99_ms"] = intervals[(size_t) ((double) (intervals.size() - 1) * 0.99)];
            state.counters["worst_ms"] = intervals.back();
        }
    }
    djplay::UiTimer::deleteInstance();
}
BENCHMARK (BM_UiTimerTick)->Iterations (1)->UseRealTime()->Unit (benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
