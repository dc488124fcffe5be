// The timecode input adjuster: level and phase calibration on a 1 kHz
// quadrature carrier, run on a simulated clock (timer callbacks between
// blocks of 441 samples, 10 ms, so every 20 ms step lands on a block edge).
#include "Source/Audio/DSP/FloatModule/Adjuster/InputAdjusterUnit.h"

#include "support/SimulatedTimers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

using namespace vqxfrm;

namespace
{
constexpr double kRate = 44100.0;
constexpr int kBlock = 441;
constexpr double kBlockMs = 1000.0 * kBlock / kRate;
constexpr double kCarrier = 1000.0;

double db (double x) { return 20.0 * std::log10 (x); }

struct Outcome : InputAdjusterUnit::AutoCalibrationListener
{
    int starts = 0;
    double finishedMs = -1.0, failedMs = -1.0;
    double nowMs = 0.0;
    void onStartCalibration() override { ++starts; }
    void onCalibrationFinished() override { finishedMs = nowMs; }
    void onCalibrationFailed() override { failedMs = nowMs; }
};

// Left = a sin, right = b sin shifted so that its rising zero crossings
// trail the left's by `lag` of a period (0.75: the right is the cosine).
struct Carrier
{
    double left = 0.5, right = 0.5, lag = 0.75;
    long long frame = 0;
    void fill (float* l, float* r, int n)
    {
        for (int i = 0; i < n; ++i, ++frame)
        {
            // Started 0.05 samples in: at 44.1 samples per period no
            // sample then lands on a zero crossing, where the edge rule
            // (two samples below -t, then one above t) would miss an edge.
            const double phase = 2.0 * M_PI * kCarrier * ((double) frame + 0.05) / kRate;
            l[i] = (float) (left * std::sin (phase));
            r[i] = (float) (right * std::sin (phase - 2.0 * M_PI * lag));
        }
    }
};

// Calibrates for `seconds` of audio from time 0; `after` sees each output block.
struct CalibrationRun
{
    InputAdjusterUnit unit;
    Outcome outcome;
    testkit::SimulatedTimers timers { unit, { InputAdjusterUnit::kLevelTimer, InputAdjusterUnit::kPhaseTimer,
                                              InputAdjusterUnit::kTimeoutTimer } };
    juce::AudioBuffer<float> buffer { 2, kBlock };
    juce::MidiBuffer midi;

    CalibrationRun()
    {
        unit.prepareToPlay (kRate, kBlock);
        unit.addListener (&outcome);
        unit.startAutoCalibration();
        timers.restart (0.0);
    }

    void run (double seconds, const std::function<void (float*, float*, int)>& source,
              const std::function<void (double, const float*, const float*)>& after = {})
    {
        const int blocks = (int) std::lround (seconds * 1000.0 / kBlockMs);
        for (int b = 0; b < blocks; ++b)
        {
            timers.runUntil (outcome.nowMs);
            source (buffer.getWritePointer (0), buffer.getWritePointer (1), kBlock);
            unit.processBlock (buffer, midi);
            if (after)
                after (outcome.nowMs, buffer.getReadPointer (0), buffer.getReadPointer (1));
            outcome.nowMs += kBlockMs;
        }
    }
};

double rmsOf (const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += (double) v * v;
    return std::sqrt (sum / (double) x.size());
}
} // namespace

TEST (InputAdjusterUnit, RightChannelThreeDecibelsLowIsRaisedUntilTheLevelsMeet)
{
    CalibrationRun run;
    Carrier carrier;
    carrier.right = 0.5 * std::pow (10.0, -3.0 / 20.0);
    // The output of the last 100 ms before the end.
    std::vector<float> left, right;
    const double seconds = 9.0;
    run.run (seconds, [&] (float* l, float* r, int n) { carrier.fill (l, r, n); },
             [&] (double ms, const float* l, const float* r)
             {
                 if (ms >= seconds * 1000.0 - 100.0)
                 {
                     left.insert (left.end(), l, l + kBlock);
                     right.insert (right.end(), r, r + kBlock);
                 }
             });

    EXPECT_EQ (run.outcome.starts, 1);
    EXPECT_LT (run.outcome.failedMs, 0.0);
    ASSERT_GT (run.outcome.finishedMs, 0.0);
    // 1 s until the first step, then 0.01 dB per 20 ms for 3 dB plus the
    // 0.25 dB by which the one-second RMS window trails the climb.
    EXPECT_NEAR (run.outcome.finishedMs, 7500.0, 150.0);
    EXPECT_FLOAT_EQ (run.unit.getGainLeft(), 1.0f);
    const double above = db (rmsOf (right)) - db (rmsOf (left));
    EXPECT_NEAR (above, 0.25, 0.05);
    std::printf ("calibration: finished after %.0f ms, right gain %+.3f dB, right output %+.3f dB against the left, "
                 "cross-feed %.4f, phase ratio %.4f\n",
                 run.outcome.finishedMs, db (run.unit.getGainRight()), above, run.unit.getCrossFeed(),
                 run.unit.getPhaseRatio());
}

TEST (InputAdjusterUnit, LeftChannelLouderLeavesTheLeftGainAtOne)
{
    CalibrationRun run;
    Carrier carrier;
    carrier.left = 0.5 * std::pow (10.0, 1.0 / 20.0);
    std::vector<double> rightGainsDb;
    run.run (2.0, [&] (float* l, float* r, int n) { carrier.fill (l, r, n); },
             [&] (double ms, const float*, const float*)
             {
                 if (std::fmod (ms, 20.0) < 0.5 && ms >= 1000.0)
                     rightGainsDb.push_back (db (run.unit.getGainRight()));
             });
    EXPECT_FLOAT_EQ (run.unit.getGainLeft(), 1.0f);
    // 0.01 dB per 20 ms from 1 s on.
    ASSERT_GT (rightGainsDb.size(), 40u);
    EXPECT_NEAR (rightGainsDb.back() - rightGainsDb.front(), 0.01 * (double) (rightGainsDb.size() - 1), 0.011);
}

TEST (InputAdjusterUnit, PhaseCalibrationTurnsTheCrossFeedUntilTheRightTrailsByThreeQuarters)
{
    CalibrationRun run;
    Carrier carrier;
    carrier.lag = 0.70;
    run.run (0.9, [&] (float* l, float* r, int n) { carrier.fill (l, r, n); });
    EXPECT_NEAR (run.unit.getPhaseRatio(), 0.70, 0.01);
    run.run (8.0, [&] (float* l, float* r, int n) { carrier.fill (l, r, n); });
    ASSERT_GT (run.outcome.finishedMs, 0.0);
    EXPECT_GT (run.unit.getCrossFeed(), 0.05f);
    EXPECT_NEAR (run.unit.getPhaseRatio(), 0.75, 0.01);
    std::printf ("phase calibration from 0.70: finished after %.0f ms, cross-feed %.4f, phase ratio %.4f\n",
                 run.outcome.finishedMs, run.unit.getCrossFeed(), run.unit.getPhaseRatio());
}

TEST (InputAdjusterUnit, SilenceFailsAtTenSecondsAndTheGainsReturnToOne)
{
    CalibrationRun run;
    float gainAtNineSeconds = 0.0f, crossFeedAtNineSeconds = 0.0f;
    run.run (10.5, [] (float* l, float* r, int n)
             {
                 std::fill (l, l + n, 0.0f);
                 std::fill (r, r + n, 0.0f);
             },
             [&] (double ms, const float*, const float*)
             {
                 if (std::abs (ms - 9000.0) < 1.0)
                 {
                     gainAtNineSeconds = std::max (run.unit.getGainLeft(), run.unit.getGainRight());
                     crossFeedAtNineSeconds = run.unit.getCrossFeed();
                 }
             });
    EXPECT_LT (run.outcome.finishedMs, 0.0);
    EXPECT_NEAR (run.outcome.failedMs, 10000.0, kBlockMs);
    EXPECT_GT (gainAtNineSeconds, 1.0f);
    EXPECT_GT (crossFeedAtNineSeconds, 0.1f);   // the ratio stays undefined: the cross-feed climbs
    EXPECT_EQ (run.unit.getGainLeft(), 1.0f);
    EXPECT_EQ (run.unit.getGainRight(), 1.0f);
    EXPECT_EQ (run.unit.getCrossFeed(), 0.0f);
    EXPECT_FALSE (run.unit.isCalibrating());
}

TEST (InputAdjusterUnit, TapReceivesTheAdjustedSignal)
{
    InputAdjusterUnit unit;
    unit.setTap (std::make_unique<StereoSampleFifo> (4096));
    unit.prepareToPlay (kRate, kBlock);
    juce::AudioBuffer<float> buffer (2, kBlock);
    juce::MidiBuffer midi;
    Carrier carrier;
    carrier.fill (buffer.getWritePointer (0), buffer.getWritePointer (1), kBlock);
    juce::AudioBuffer<float> copy (buffer);
    unit.processBlock (buffer, midi);
    std::vector<float> l (kBlock), r (kBlock);
    ASSERT_EQ (unit.getTap()->read (l.data(), r.data(), kBlock), kBlock);
    for (int i = 0; i < kBlock; ++i)
    {
        EXPECT_EQ (l[(size_t) i], copy.getSample (0, i));
        EXPECT_EQ (r[(size_t) i], copy.getSample (1, i));
    }
}
