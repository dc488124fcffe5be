#include "StretchHarness.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "support/CheckLog.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

#include <memory>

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
