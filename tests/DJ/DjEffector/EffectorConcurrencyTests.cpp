/*
 * Races a control thread, which sends random selections, switches, knob values and beat lengths,
 * against a simulated audio thread that renders the same unit. Both effect types write each beat
 * time they receive into one shared log. Once rendering has ended and the control thread is
 * joined, the test checks that each logged length is one somebody really set, that selections were
 * reported and that the audio thread broke no realtime rule.
 */
#include "FxTestSupport.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/BeatFxEcho.h"
#include "tests/support/RealtimeGuard.h"
#include "tests/support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <set>
#include <thread>

using namespace vqxfrm;

namespace
{
// Every beat time any effect received, logged from the audio thread without
// allocating.
struct BeatTimeLog
{
    static constexpr int kCapacity = 1 << 20;
    std::array<float, kCapacity> values {};
    std::atomic<int> count { 0 };

    void add (float ms) noexcept
    {
        // The atomic add gives each writer its own index. Relaxed order is enough, as the values
        // are read after the threads are done. The count runs on past the capacity, so a reader
        // has to clamp it.
        const int at = count.fetch_add (1, std::memory_order_relaxed);
        if (at < kCapacity)
            values[(size_t) at] = ms;
    }
};

BeatTimeLog& beatTimeLog()
{
    // Static because about a million floats, 4 MB, are too much for a stack, and because both
    // effect types write to the same log.
    static BeatTimeLog log;
    return log;
}

class LoggingProbe : public fxtest::ProbeEffect
{
public:
    using ProbeEffect::ProbeEffect;
    int setBeatTime (float timeMs, float) override
    {
        beatTimeLog().add (timeMs);
        return 0;
    }
};

class LoggingEcho : public MultiBeatFxEcho
{
public:
    using MultiBeatFxEcho::MultiBeatFxEcho;
    int setBeatTime (float timeMs, float offsetMs) override
    {
        beatTimeLog().add (timeMs);
        return MultiBeatFxEcho::setBeatTime (timeMs, offsetMs);
    }
};

struct CountingListener : IDjEffectStateListener
{
    void onFxChanged (int) override { ++changed; }
    void onFxStateChanged (int) override { ++states; }
    int changed = 0, states = 0;
};

// Repeats the rounding to whole frames, with 22050 frames to a beat, because the lengths are later
// looked up as exact floats. For 3/4 of a beat, 16537.5 rounds to the even 16538 frames, which is
// 375.0113 ms and not 375.
float msOf (double beats)
{
    return (float) (std::nearbyint (beats * 22050.0) * 1000.0 / 44100.0);
}
} // namespace

TEST (EffectorConcurrency, SelectionsSwitchesAndLengthsRaceTheAudioThreadSafely)
{
    // No numerator here over another entry's denominator gives an allowed length (1/4 or 5/2,
    // say), so a fraction read half old and half new would be caught.
    const std::array<BeatFraction, 4> fractions { BeatFraction { 1, 2 }, BeatFraction { 3, 4 }, BeatFraction { 5, 8 },
                                              BeatFraction { 7, 16 } };
    std::set<float> allowed { msOf (1.0) };
    for (const auto& f : fractions)
        allowed.insert (msOf ((double) f.numerator / f.denominator));

    AudioThreadCallbacker callbacker (65536);
    callbacker.stopTimer();
    fxtest::TestUnit unit (&callbacker, 2, 9000, 2, [] (int type, int rate, int frames) -> EffectBase* {
        if (type == 0)
        {
            auto* probe = new LoggingProbe (rate, frames, 0.5f, nullptr);
            probe->reserve (1 << 14);   // its own records must not allocate on the audio thread
            return probe;
        }
        auto* echo = new LoggingEcho (rate, frames);
        echo->outputHighPassEnabled = true;
        return echo;
    });
    CountingListener listener;
    unit.addListener (&listener);
    // Also makes sure the static log exists before the first block is rendered.
    beatTimeLog().count = 0;

    std::atomic<bool> stop { false };
    std::thread control ([&] {
        // The fixed seed repeats the sequence of commands, but how they interleave with the blocks
        // differs from run to run.
        std::mt19937 random (22);
        while (! stop.load())
        {
            const int layer = (int) (random() % 2);
            switch (random() % 6)
            {
                // Gives -1, 0 or 1: no effect, the probe or the echo.
                case 0: unit.selectEffect ((int) (random() % 3) - 1, layer); break;
                case 1: unit.turnOn (layer); break;
                case 2: unit.turnOff (layer); break;
                case 3: unit.setParameterRatio (layer, 0, (float) (random() % 256) / 255.0f); break;
                case 4: unit.unloadEffects (layer); break;
                default: unit.setBeat (layer, fractions[random() % fractions.size()]); break;
            }
            // About one request per block, so that effects get to run.
            std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    testkit::RealtimeGuard::resetViolations();
    {
        testkit::SimulatedAudioThread audio;
        std::vector<float> left (512), right (512);
        // 30 s of audio at the least; on a busy machine the control thread
        // may get few turns in that time, so go on (within a bound) until
        // enough beat lengths have reached the echo to judge them.
        const int blocks = 30 * 44100 / 512;
        for (int i = 0; i < blocks || (beatTimeLog().count.load() <= 20 && i < 40 * blocks); ++i)
        {
            audio.renderBlock ([&] (int) {
                // The phase runs on across blocks. At the upper bound of 40 x 2583 blocks the
                // frame number is about 52.9 million, well inside an int.
                for (int f = 0; f < 512; ++f)
                    left[(size_t) f] = right[(size_t) f] = std::sin (0.1f * (float) (i * 512 + f));
                fxtest::runBlock (unit, left.data(), right.data(), 512, 5);
            });
            if (i % 4 == 0)
                callbacker.timerCallback();
        }
    }
    stop = true;
    control.join();
    // Delivers what was queued after the last drain, while the unit and the listener both still
    // exist.
    callbacker.timerCallback();
    SystemThreadIdentifier::clearAudioThreadId();

    const int received = std::min (beatTimeLog().count.load(), BeatTimeLog::kCapacity);
    ASSERT_GT (received, 20);
    for (int i = 0; i < received; ++i)
    {
        // Only the size of the length is judged; its sign is dropped before the lookup.
        const float ms = std::abs (beatTimeLog().values[(size_t) i]);
        ASSERT_TRUE (allowed.count (ms) == 1) << "a length nobody wrote: " << ms << " ms";
    }
    EXPECT_GT (listener.changed, 0);
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    // The listener was declared after the unit and is destroyed before it, so it has to leave the
    // list first.
    unit.removeListener (&listener);
}
