#include "StretchHarness.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using stretchtest::SignalSource;
using vqxfrm::Float2;

namespace
{
// The engine rendered offline: after every block the test waits until the
// worker has answered, so results do not depend on the machine's load.
stretchtest::Rendering renderOffline (dsp::TimeStretchFGPR& engine, int start, int blocks, double speed,
                                      int blockSize = 512)
{
    engine.setWorkerPacing (false);
    engine.setSpeed (true, speed);
    engine.reset (start);
    return stretchtest::renderEngine (engine, start, blocks, blockSize, speed,
                                      [&] (int) { engine.waitUntilWorkerIdle (5000); });
}

std::unique_ptr<dsp::TimeStretchFGPR> makeEngine (SignalSource* source)
{
    auto engine = std::make_unique<dsp::TimeStretchFGPR>();
    engine->prepare (1024);
    engine->setAudioSource (source);
    return engine;
}
} // namespace

TEST (TimeStretchFGPR, MasterTempoKeepsEveryToneWithinOneCent)
{
    for (const double ratio : { 0.8, 0.92, 1.0, 1.08, 1.25 })
        for (const double frequency : { 100.0, 440.0, 1700.0, 3000.0, 8000.0 })
        {
            SCOPED_TRACE (testing::Message() << "ratio " << ratio << " frequency " << frequency);
            auto* source = SignalSource::fromMono (testkit::sine (frequency, 44100.0, 132300, 0.5));
            auto engine = makeEngine (source);
            const auto r = renderOffline (*engine, 1000, 120, ratio);
            EXPECT_TRUE (engine->isPlayingWorkerOutput());
            const auto steady = stretchtest::leftOf (r.output, 8192);
            EXPECT_NEAR (testkit::cents (testkit::peakFrequency (steady, 44100.0), frequency), 0.0, 1.0);
            EXPECT_NEAR (testkit::rmsDb (steady), testkit::rmsDb (testkit::sine (frequency, 44100.0, 4096, 0.5)), 3.0);
            // The source advanced by the ratio.
            EXPECT_NEAR ((double) (r.positionsAfter.back() - 1000), ratio * 120 * 512, 0.005 * ratio * 120 * 512);
        }
}

TEST (TimeStretchFGPR, ReportedPositionMatchesTheClicksHeard)
{
    for (const double ratio : { 0.8, 0.92, 1.0, 1.08, 1.25 })
    {
        SCOPED_TRACE (testing::Message() << "ratio " << ratio);
        const auto clicks = testkit::clickTrack (128.0, 44100.0, 264600, 5000);
        auto* source = SignalSource::fromMono (clicks);
        auto engine = makeEngine (source);
        const int blocks = (int) (240000 / ratio / 512);
        const auto r = renderOffline (*engine, 1000, blocks, ratio);
        // Clicks after the lead-in and the switch to the worker's output.
        const auto timing = stretchtest::matchClicks (clicks, r, 1000, dsp::TimeStretchFGPR::kLeadIn + dsp::TimeStretchFGPR::kSwitchOver);
        EXPECT_EQ (timing.unmatched, 0);
        EXPECT_EQ (timing.doubled, 0);
        EXPECT_EQ (timing.missing, 0);
        // The splicer lets the high band (the clicks) drift from the nominal
        // position by up to a splice before it corrects, and holds back
        // splices that would cross an attack.
        EXPECT_LE (timing.median(), 3.0 * 44.1);
        EXPECT_LE (timing.worst(), 5.0 * 44.1);
    }
}

TEST (TimeStretchFGPR, NoDriftOverAMinute)
{
    const double ratio = 1.08;
    const auto clicks = testkit::clickTrack (120.0, 44100.0, 60 * 44100 + 20000, 5000);
    auto* source = SignalSource::fromMono (clicks);
    auto engine = makeEngine (source);
    const int blocks = (int) (60.0 * 44100.0 / ratio / 512);
    const auto r = renderOffline (*engine, 1000, blocks, ratio);
    const auto timing = stretchtest::matchClicks (clicks, r, 1000, dsp::TimeStretchFGPR::kLeadIn + dsp::TimeStretchFGPR::kSwitchOver);
    ASSERT_GT (timing.errors.size(), 100u);
    EXPECT_EQ (timing.unmatched + timing.doubled + timing.missing, 0);
    EXPECT_LE (timing.worst(), 5.0 * 44.1);

    // The last ten clicks sit where the first ten did, within the splicer's
    // drift (about a millisecond on average over ten clicks).
    double early = 0.0, late = 0.0;
    for (std::size_t i = 0; i < 10; ++i)
    {
        early += timing.signedErrors[i];
        late += timing.signedErrors[timing.signedErrors.size() - 1 - i];
    }
    EXPECT_NEAR (early / 10.0, late / 10.0, 48.0);
}

TEST (TimeStretchFGPR, TempoStepIsHeardAtOnce)
{
    // A click track plays at 1.0 for three seconds, then steps to the ratio.
    // Were the output queued at the old ratio played out, the step would be
    // heard about 120 ms late: the position some 1060 frames off, the later
    // clicks 23 to 34 ms.
    struct Step
    {
        double ratio;
        int blockSize;
    };
    constexpr double kRate = 44100.0;
    for (const Step step : { Step { 0.8, 256 }, Step { 0.8, 512 }, Step { 1.2, 256 }, Step { 1.2, 512 } })
    {
        SCOPED_TRACE (testing::Message() << "ratio " << step.ratio << " block " << step.blockSize);
        const auto clicks = testkit::clickTrack (123.0, kRate, (std::size_t) (10.0 * kRate), 5000);
        auto* source = SignalSource::fromMono (clicks);
        auto engine = makeEngine (source);
        const int changeBlock = (int) (3.0 * kRate) / step.blockSize;
        const int blocks = changeBlock + (int) (5.0 * kRate) / step.blockSize;
        engine->setWorkerPacing (false);
        engine->setSpeed (true, 1.0);
        engine->reset (1000);
        const auto r = stretchtest::renderEngine (*engine, 1000, blocks, step.blockSize, 1.0, [&] (int b) {
            engine->waitUntilWorkerIdle (5000);
            if (b == changeBlock - 1)
                engine->setSpeed (true, step.ratio);
        });
        EXPECT_TRUE (engine->isPlayingWorkerOutput());

        // An instant step: from the output frame of the step on, the source
        // advances by the ratio from the position heard there.
        const double changeAt = (double) changeBlock * step.blockSize;
        const double heardAtChange = r.positionsAfter[(std::size_t) changeBlock - 1];
        const auto instant = [&] (double frame) { return heardAtChange + (frame - changeAt) * step.ratio; };

        // The reported position follows it: a step heard 10 ms late would
        // leave the position 10 ms x |1 - ratio| (88 frames) off.
        double positionOff = 0.0;
        for (int b = changeBlock; b < blocks; ++b)
            positionOff = std::max (positionOff, std::abs (r.positionsAfter[(std::size_t) b]
                                                           - instant ((double) (b + 1) * step.blockSize)));
        EXPECT_LE (positionOff, 10.0 * 44.1 * std::abs (1.0 - step.ratio));

        // Every click after the worker's output is back (the step restarts it;
        // the internal stretcher's straight segments play meanwhile) is heard
        // where the instant step puts it, within the drift the splicer lets
        // the high band (the clicks) gather before a splice corrects it
        // (measured: median 2.7 to 3.3 ms, worst 3.6 to 4.4 ms).
        const auto sourceClicks = testkit::onsets (clicks, 0.2f, 1500);
        const double restarted = changeAt + dsp::TimeStretchFGPR::kLeadIn + dsp::TimeStretchFGPR::kSwitchOver;
        std::vector<double> errorsMs;
        for (const auto onset : testkit::onsets (stretchtest::leftOf (r.output), 0.2f, 1500))
        {
            if ((double) onset < restarted || onset + 4096 > r.output.size())
                continue;
            const double heard = instant ((double) onset);
            double nearest = 1.0e9;
            for (const auto c : sourceClicks)
                nearest = std::min (nearest, std::abs ((double) c - heard));
            errorsMs.push_back (nearest / step.ratio / 44.1);
        }
        ASSERT_GE (errorsMs.size(), 6u);
        std::sort (errorsMs.begin(), errorsMs.end());
        std::printf ("step to %.1f, block %d: position off %.1f frames, clicks off median %.2f ms, worst %.2f ms\n",
                     step.ratio, step.blockSize, positionOff, errorsMs[errorsMs.size() / 2], errorsMs.back());
        EXPECT_LE (errorsMs[errorsMs.size() / 2], 3.5);
        EXPECT_LE (errorsMs.back(), 5.0);
    }
}

TEST (TimeStretchFGPR, TempoStepHasNoClick)
{
    // The restart after a step fades out of the worker's output: a sine has
    // no step between frames larger than the sine's own steepest slope.
    for (const double ratio : { 0.8, 1.2 })
    {
        SCOPED_TRACE (testing::Message() << "ratio " << ratio);
        constexpr double kFrequency = 440.0, kAmplitude = 0.5;
        auto* source = SignalSource::fromMono (testkit::sine (kFrequency, 44100.0, 6 * 44100, kAmplitude));
        auto engine = makeEngine (source);
        constexpr int changeBlock = 172;
        engine->setWorkerPacing (false);
        engine->setSpeed (true, 1.0);
        engine->reset (1000);
        const auto r = stretchtest::renderEngine (*engine, 1000, changeBlock + 86, 512, 1.0, [&] (int b) {
            engine->waitUntilWorkerIdle (5000);
            if (b == changeBlock - 1)
                engine->setSpeed (true, ratio);
        });
        const auto left = stretchtest::leftOf (r.output, (std::size_t) (changeBlock - 8) * 512);
        float steepest = 0.0f;
        for (std::size_t i = 1; i < left.size(); ++i)
            steepest = std::max (steepest, std::abs (left[i] - left[i - 1]));
        EXPECT_LE (steepest, 1.1 * kAmplitude * 2.0 * 3.14159265358979 * kFrequency / 44100.0);
        // Nor a gap: the level stays within 6 dB of the steady level before
        // the step through the restart and the switch back to the worker's
        // output (cross-fades between streams of different phase dip a little).
        const double steady = testkit::rmsDb (left.data(), 8 * 512);
        for (std::size_t b = 0; b < left.size() / 256; ++b)
            ASSERT_GT (testkit::rmsDb (left.data() + b * 256, 256), steady - 6.0) << b;
    }
}
