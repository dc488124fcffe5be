#include "SamplerTestRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

using namespace vqxfrm;
using namespace samplertest;

namespace
{
constexpr double kMasterBpm = 120.0;

// Seconds each case renders: 20 by default (twenty passes: a pass one
// sample short shows in every period); DJ_SAMPLER_LOOP_SECONDS=600 runs the
// ten minutes (about 70 s a case in the sanitizer build).
double loopSeconds()
{
    return secondsFromEnvironment ("DJ_SAMPLER_LOOP_SECONDS", 20.0, 10.0);
}
constexpr double kToneAmplitude = 0.4;

// A loop of two beats at `gridBpm` whose left channel is a steady tone of a
// whole number of periods (so that the loop itself has no seam) and whose
// right channel is a ramp from 0 to 1 over the clip: the ramp's value tells
// which clip sample is heard.
struct LoopClip
{
    explicit LoopClip (double gridBpm)
        : length (int (std::lround (2.0 * 60.0 / gridBpm * kRate))),
          toneCycles (std::round (441.0 * length / kRate)),
          beatLength (length / 2.0)
    {
        tone.resize (std::size_t (length));
        ramp.resize (std::size_t (length));
        for (int i = 0; i < length; ++i)
        {
            tone[std::size_t (i)] = float (kToneAmplitude * std::sin (2.0 * M_PI * toneCycles * i / length));
            ramp[std::size_t (i)] = float (i) / float (length);
        }
    }

    const int length;
    const double toneCycles;
    const double beatLength; // clip samples
    std::vector<float> tone, ramp;
};

// Watches a looped clip's output pair block by block, without storing it:
// the tone's level at every sample, the ramp's wraps (where the clip
// restarts) and the distance of the heard clip sample from where the
// master's beat phase puts it. A phase correction of the synchroniser shows
// as a step of that distance.
class LoopWatch
{
public:
    LoopWatch (const LoopClip& clipIn, double speedIn)
        : expectedPeriod (clipIn.length / speedIn), omega (2.0 * M_PI * clipIn.toneCycles / clipIn.length * speedIn)
    {
    }

    // `beatAt` gives the master's beat at a sample of the block.
    template <typename BeatAt>
    void feed (const float* left, const float* right, int count, BeatAt&& beatAt)
    {
        for (int i = 0; i < count; ++i, ++sample)
        {
            if (onset < 0)
            {
                if (std::abs (left[i]) < 1.0e-3f && right[i] < 1.0e-3f)
                    continue;
                onset = sample;
            }
            watchTone (left[i]);
            watchRamp (right[i], beatAt (i));
        }
    }

    // Level of the tone from 200 samples after the clip started (its
    // fade-in): the instantaneous amplitude of a sine from a sample and its
    // neighbours, sqrt(x^2 + ((x[n+1] - x[n-1]) / (2 sin w))^2).
    double lowestLevelDb() const { return 20.0 * std::log10 (lowest / kToneAmplitude); }
    double highestLevelDb() const { return 20.0 * std::log10 (highest / kToneAmplitude); }

    int wraps() const { return wrapCount; }
    double meanPeriod() const { return (lastWrap - firstWrap) / std::max (1, wrapCount - 1); }
    double shortestPeriod() const { return shortest; }
    double longestPeriod() const { return longest; }

    // Largest distance of a wrap from the master's nearest beat, in ms.
    double worstOffsetMs() const { return worstOffset * 60000.0 / kMasterBpm; }
    // Passes whose length is off by more than two samples: the play head was
    // moved (a phase correction).
    int corrections() const { return steps; }

private:
    void watchTone (float x)
    {
        if (sample - onset >= 2)
        {
            const double derivative = (x - before) / (2.0 * std::sin (omega));
            const double level = std::sqrt (double (middle) * middle + derivative * derivative);
            if (sample - onset > 200)
            {
                lowest = std::min (lowest, level);
                highest = std::max (highest, level);
            }
        }
        before = middle;
        middle = x;
    }

    void watchRamp (float value, double masterBeat)
    {
        // A wrap: the ramp falls through 0.5 (placed between the samples).
        if (previousRamp > 0.5f && value <= 0.5f && sample > onset)
        {
            const double fraction = (previousRamp - 0.5) / (previousRamp - value);
            const double at = double (sample - 1) + fraction;
            // The clip starts on a master beat: so does every pass.
            const double beat = previousBeat + fraction * (masterBeat - previousBeat);
            worstOffset = std::max (worstOffset, std::abs (beat - std::round (beat)));
            if (wrapCount > 0)
            {
                const double period = at - lastWrap;
                shortest = std::min (shortest, period);
                longest = std::max (longest, period);
                if (std::abs (period - expectedPeriod) > 4.0)
                    ++steps;
            }
            else
            {
                firstWrap = at;
            }
            lastWrap = at;
            ++wrapCount;
        }
        previousRamp = value;
        previousBeat = masterBeat;
    }

    const double expectedPeriod;
    const double omega;
    std::int64_t sample = 0;
    std::int64_t onset = -1;
    float before = 0.0f, middle = 0.0f;
    double lowest = std::numeric_limits<double>::max(), highest = 0.0;
    float previousRamp = 0.0f;
    int wrapCount = 0;
    double firstWrap = 0.0, lastWrap = 0.0;
    double shortest = std::numeric_limits<double>::max(), longest = 0.0;
    double previousBeat = 0.0;
    double worstOffset = 0.0; // beats
    int steps = 0;
};

struct LoopCase
{
    int block;
    double gridBpm; // 120: the clip plays at speed 1; 125: at 0.96
};

std::ostream& operator<< (std::ostream& os, const LoopCase& c)
{
    return os << "block " << c.block << ", grid " << c.gridBpm << " BPM";
}

class SamplerLoop : public ::testing::TestWithParam<LoopCase>
{
};
} // namespace

// A synced loop clip launched on a beat of a 120 BPM master plays on (ten
// minutes with DJ_SAMPLER_LOOP_SECONDS=600): it wraps from its last sample to its first without a dip, every
// pass lasts exactly its length at its speed, and it stays on the master's
// beat phase without a correction.
TEST_P (SamplerLoop, LoopWrapsSeamlesslyAndStaysOnTheMastersBeat)
{
    const auto param = GetParam();
    testkit::TemporaryFolder folder;
    SamplerRig rig (true, SamplerRig::defaultConfig(), kMasterBpm);
    const LoopClip loop (param.gridBpm);
    const double speed = double (float (kMasterBpm / param.gridBpm));

    auto clip = makeClip (writeClipFile (folder, "loop.wav", loop.tone, loop.ramp), kClipPlayModeLoop,
                          param.gridBpm, 3);
    // A silent synced loop starts the sampler's clock, which locks to the
    // master before the clip under test is launched on a beat.
    auto keeper = makeClip (writeClipFile (folder, "silent.wav", std::vector<float> (44100, 0.0f)),
                            kClipPlayModeLoop, kMasterBpm, 3);
    rig.track (0).loadClip (clip.get(), 0);
    rig.track (1).loadClip (keeper.get(), 0);
    rig.track (1).launchClip (1.0f, -1, false, 0);
    rig.renderBlocks (50, param.block, [] (const juce::AudioBuffer<float>&) {});
    rig.track (0).launchClip (1.0f, -1, false, 0);
    // Once the clip under test plays, it keeps the clock running alone.
    rig.renderBlocks (2 * int (kRate) / param.block, param.block, [] (const juce::AudioBuffer<float>&) {});
    rig.track (1).stopClip (true, false);

    LoopWatch watch (loop, speed);
    const int blocks = int (loopSeconds() * kRate / param.block);
    rig.renderBlocks (blocks, param.block, [&] (const juce::AudioBuffer<float>& out) {
        watch.feed (out.getReadPointer (2), out.getReadPointer (3), out.getNumSamples(),
                    [&] (int i) { return rig.master.beatAt (i); });
    });

    // The tone keeps its level through every wrap (a fade to silence at the
    // wrap would take it down by tens of dB); the reader's gain at a speed
    // other than 1 sets that level a little below the clip's.
    EXPECT_GT (watch.lowestLevelDb(), -0.3);
    EXPECT_LT (watch.highestLevelDb() - watch.lowestLevelDb(), 0.01);

    // Every pass lasts the clip's length at the clip's speed.
    const double period = loop.length / speed;
    EXPECT_GE (watch.wraps(), int (loopSeconds() * kRate / period) - 1);
    EXPECT_NEAR (watch.meanPeriod(), period, 0.01);
    EXPECT_GT (watch.shortestPeriod(), period - 1.0);
    EXPECT_LT (watch.longestPeriod(), period + 1.0);

    // On the master's beat phase, within 1 ms, with no correction.
    EXPECT_LT (watch.worstOffsetMs(), 1.0);
    EXPECT_EQ (watch.corrections(), 0);

    std::cout << param << ": level " << watch.lowestLevelDb() << " .. " << watch.highestLevelDb() << " dB, "
              << watch.wraps() << " wraps, period " << watch.meanPeriod() << " (" << watch.shortestPeriod() << " .. "
              << watch.longestPeriod() << ", wanted " << period << "), offset " << watch.worstOffsetMs()
              << " ms, corrections " << watch.corrections() << "\n";
}

INSTANTIATE_TEST_SUITE_P (BlocksAndSpeeds, SamplerLoop,
                          ::testing::Values (LoopCase { 256, 120.0 }, LoopCase { 441, 120.0 },
                                             LoopCase { 256, 125.0 }, LoopCase { 441, 125.0 }));
