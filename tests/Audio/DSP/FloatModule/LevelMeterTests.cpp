#include "Source/Audio/DSP/FloatModule/LevelMeter/LevelMeterSourceUnit.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

using namespace vqxfrm;

namespace
{
constexpr int kMeterBlock = 2205;   // 50 ms at 44100 Hz

// One detector fed stereo blocks on a simulated audio thread.
struct MeterRig
{
    MeterRig()
    {
        detector.prepareToPlay (44100.0, kMeterBlock);
        source = std::make_unique<LevelMeterSourceUnit> (&detector, false);
        index = source->addLevelMeter ({ 0, 1 });
        meter = source->getLevelMeter (index);
    }

    void feed (float left, float right, bool clickOnly = false)
    {
        std::vector<float> l ((size_t) kMeterBlock, clickOnly ? 0.0f : left), r ((size_t) kMeterBlock, clickOnly ? 0.0f : right);
        if (clickOnly)
        {
            l[0] = left;
            r[0] = right;
        }
        const float* channels[] = { l.data(), r.data() };
        audio.renderBlock ([&] (int) { detector.analyse (channels, 2, kMeterBlock); });
    }

    std::pair<int, int> level (int channel)
    {
        int bar = 12345, hold = 12345;
        meter->getLevel (&bar, &hold, channel);
        return { bar, hold };
    }

    PeakDetectorUnit detector;
    std::unique_ptr<LevelMeterSourceUnit> source;
    int index = -1;
    ILevelMeter* meter = nullptr;
    testkit::SimulatedAudioThread audio;
};

float dbToGain (double db) { return (float) std::pow (10.0, db / 20.0); }
} // namespace

TEST (LevelMeter, SixDecibelsBelowFullScaleReadsMinusSeven)
{
    MeterRig rig;
    rig.feed (dbToGain (-6.0), 0.0f);
    EXPECT_EQ (rig.level (0), std::make_pair (-7, -7));
    EXPECT_EQ (rig.level (1), std::make_pair (-100, -100));
}

TEST (LevelMeter, SnapsToTheSegmentTable)
{
    const std::pair<double, int> cases[] = { { 3.0, 2 }, { 0.0, 0 }, { -1.5, -2 }, { -30.0, -100 }, { 120.0, 100 } };
    for (const auto& [db, expected] : cases)
    {
        MeterRig rig;
        rig.feed (dbToGain (db), 0.0f);
        EXPECT_EQ (rig.level (0).first, expected) << db;
    }
}

TEST (LevelMeter, BarFallsOneSegmentPerTwoHundredMillisecondsAndHoldStaysTwoSeconds)
{
    MeterRig rig;
    rig.feed (1.0f, 1.0f, true);
    EXPECT_EQ (rig.level (0), std::make_pair (0, 0));

    std::vector<std::pair<int, int>> reads;   // one per 50 ms of silence
    for (int i = 0; i < 42; ++i)
    {
        rig.feed (0.0f, 0.0f);
        reads.push_back (rig.level (0));
    }
    // The peak was read at 50 ms; reads[k] is taken at (k + 2) x 50 ms. The
    // bar steps down whenever more than 200 ms have gathered since the peak.
    EXPECT_EQ (reads[2].first, 0);     // 200 ms
    EXPECT_EQ (reads[3].first, -1);    // 250 ms
    EXPECT_EQ (reads[7].first, -2);
    EXPECT_EQ (reads[11].first, -3);
    EXPECT_EQ (reads[15].first, -5);
    EXPECT_EQ (reads[19].first, -7);
    EXPECT_EQ (reads[37].second, 0);   // 1950 ms of audio since the peak
    EXPECT_EQ (reads[38].second, -100);
}

TEST (LevelMeter, NothingAttachedReadsTheBottomOfTheTable)
{
    GeneralLevelMeter meter (2);
    const int table[] = { -100, -10, 0, 100 };
    meter.setLevelSegments (table, 4);
    int bar = 1, hold = 1;
    meter.getLevel (&bar, &hold, 0);
    EXPECT_EQ (bar, -100);
    EXPECT_EQ (hold, -100);
    EXPECT_EQ (meter.getPeakDb (0), 0.0);
    EXPECT_EQ (meter.getPeak (5), 0.0f);
}

TEST (LevelMeter, PeakOlderThanAMinuteWithoutAReadIsForgotten)
{
    MeterRig rig;
    rig.feed (1.0f, 1.0f, true);
    for (int i = 0; i < 61 * 20; ++i)
        rig.feed (0.01f, 0.01f);
    EXPECT_LT (rig.meter->getPeakDb (0), -39.0);
}

TEST (LevelMeterSourceUnit, BadIndexAndBadChannel)
{
    testkit::CheckLog log;
    PeakDetectorUnit detector;
    LevelMeterSourceUnit source (&detector, false);
    const int i = source.addLevelMeter ({ 0, 2 });
    EXPECT_EQ (source.getLevelMeter (i + 1), nullptr);
    EXPECT_EQ (log.count ("LevelMeterSourceUnit - getLevelMeter"), 1);
    int bar = 0, hold = 0;
    source.getLevelMeter (i)->getLevel (&bar, &hold, 1);
    EXPECT_EQ (bar, -100);
}

TEST (PeakDetectorUnit, TaskIntakeAndMeteringAllocateNothingOnTheAudioThread)
{
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard inactive in this build";
    PeakDetectorUnit detector;
    detector.prepareToPlay (44100.0, 256);
    LevelMeterSourceUnit source (&detector, false);
    std::vector<float> l (256, 0.5f), r (256, 0.25f);
    const float* channels[] = { l.data(), r.data() };
    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();
    for (int round = 0; round < 20; ++round)
    {
        source.addLevelMeter ({ 0, 1 });   // queues two add tasks
        audio.renderBlocks (2, [&] (int) { detector.analyse (channels, 2, 256); });
    }
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_NEAR (source.getLevelMeter (19)->getPeak (1), 0.25f, 1e-6);
}

TEST (LevelMeterSourceUnit, SharedDetectorOutlivesItsSourceSafely)
{
    PeakDetectorUnit detector;
    std::vector<float> l (128, 0.5f), r (128, 0.5f);
    const float* channels[] = { l.data(), r.data() };
    {
        LevelMeterSourceUnit source (&detector, false);
        source.addLevelMeter ({ 0, 1 });
        detector.analyse (channels, 2, 128);
    }
    // The records are still listed until this block drops them; reading them
    // after the source unit is gone would be a use after free.
    detector.analyse (channels, 2, 128);
    detector.analyse (channels, 2, 128);
    detector.releaseConsumedTasks();
    SUCCEED();
}

// The detector's peak and its place in the count, for blocks whose largest
// magnitude is positive, negative, repeated, tied between the signs, beside
// a NaN, or not there at all (silence of either sign): the first place of
// the largest sample, else of the smallest, as a plain search finds them.
TEST (PeakDetectorUnit, PeakAndItsPlaceAreThoseOfAPlainSearch)
{
    constexpr int kBlock = 253; // not a whole number of vector lanes
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> samples; // over silence
        float peak;
        int position;
    };
    const Case cases[] = {
        { "silence", {}, 0.0f, 0 },
        { "negative zeros", { { 3, -0.0f }, { 200, -0.0f } }, 0.0f, 0 },
        { "positive click", { { 17, 0.75f } }, 0.75f, 17 },
        { "negative click", { { 90, -0.5f }, { 10, 0.25f } }, 0.5f, 90 },
        { "repeated peak", { { 40, 0.5f }, { 41, 0.5f }, { 5, 0.5f } }, 0.5f, 5 },
        { "tie between the signs", { { 30, 0.5f }, { 60, -0.5f } }, 0.5f, 60 },
        { "NaN beside a peak", { { 2, nan }, { 100, -0.125f }, { 101, nan } }, 0.125f, 100 },
        { "last sample", { { kBlock - 1, 1.0e-30f } }, 1.0e-30f, kBlock - 1 },
        { "NaN and a peak past the lanes", { { kBlock - 3, nan }, { kBlock - 2, -0.25f }, { 7, 0.125f } }, 0.25f, kBlock - 2 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PeakDetectorUnit detector (1);
        detector.prepareToPlay (44100.0, kBlock);
        PeakData data;
        detector.addPeakData (&data, 0);
        std::vector<float> block ((size_t) kBlock, 0.0f);
        const float* channels[] = { block.data() };
        detector.analyse (channels, 1, kBlock); // one block of silence first
        for (const auto& [at, value] : c.samples)
            block[(size_t) at] = value;
        detector.analyse (channels, 1, kBlock);
        EXPECT_EQ (data.working.peak, c.peak);
        EXPECT_EQ (data.working.peakPosition, c.peak > 0.0f ? kBlock + c.position : 0);
        EXPECT_EQ (data.working.samplesCounted, 2 * kBlock);
    }
}

// A block of silence told as such leaves the records as the same block read
// sample by sample does, bit for bit: with nothing metered yet, after a
// peak, just before and across the minute after which a peak is forgotten,
// with a reset asked for, with a rate change pending, on fewer channels than
// the detector meters, and with a peak arriving in the block after.
TEST (PeakDetectorUnit, SilenceToldGivesTheRecordsOfSilenceReadBitForBit)
{
    constexpr int kBlock = 256;
    struct Case
    {
        const char* name;
        float peakBefore;      // a block with this peak first (0: none)
        int minuteOffset;      // samples counted before, from a minute at the rate (-1: none)
        bool resetAsked;
        bool rateChange;
        int channelsTold;
    };
    const Case cases[] = {
        { "nothing metered", 0.0f, -1, false, false, 2 },
        { "after a peak", 0.5f, -1, false, false, 2 },
        { "just before the minute", 0.25f, -2 * kBlock, false, false, 2 },
        { "across the minute", 0.25f, -kBlock / 2, false, false, 2 },
        { "reset asked", 0.75f, -1, true, false, 2 },
        { "rate change pending", 0.5f, -1, false, true, 2 },
        { "one channel of two", 0.5f, -1, false, false, 1 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        PeakDetectorUnit told (2), read (2);
        PeakData toldData[2], readData[2];
        std::vector<float> block ((size_t) kBlock, 0.0f), zeros ((size_t) kBlock, 0.0f), negativeZeros ((size_t) kBlock, -0.0f);
        for (auto* d : { &told, &read })
            d->prepareToPlay (44100.0, kBlock);
        for (int ch = 0; ch < 2; ++ch)
        {
            told.addPeakData (&toldData[ch], ch);
            read.addPeakData (&readData[ch], ch);
        }
        if (c.peakBefore > 0.0f)
            block[10] = c.peakBefore;
        const float* loud[] = { block.data(), block.data() };
        told.analyse (loud, 2, kBlock);
        read.analyse (loud, 2, kBlock);
        if (c.minuteOffset != -1)
            for (auto* d : { &toldData[0], &toldData[1], &readData[0], &readData[1] })
                d->working.samplesCounted = 60 * 44100 + c.minuteOffset;
        for (auto* d : { &toldData[0], &readData[0] })
            d->resetRequested = c.resetAsked;
        if (c.rateChange)
            for (auto* d : { &told, &read })
                d->prepareToPlay (48000.0, kBlock);

        const float* silence[] = { zeros.data(), negativeZeros.data() };
        for (int b = 0; b < 4; ++b)
        {
            told.analyseSilence (c.channelsTold, kBlock);
            read.analyse (silence, c.channelsTold, kBlock);
        }
        block[3] = 0.125f;
        told.analyse (loud, 2, kBlock);
        read.analyse (loud, 2, kBlock);
        for (int ch = 0; ch < 2; ++ch)
            for (const auto& [t, r] : { std::pair { toldData[ch].working, readData[ch].working },
                                        std::pair { toldData[ch].published, readData[ch].published } })
            {
                EXPECT_EQ (std::bit_cast<std::uint32_t> (t.peak), std::bit_cast<std::uint32_t> (r.peak)) << ch;
                EXPECT_EQ (t.samplesCounted, r.samplesCounted) << ch;
                EXPECT_EQ (t.peakPosition, r.peakPosition) << ch;
                EXPECT_EQ (t.sampleRate, r.sampleRate) << ch;
                EXPECT_EQ (t.positionRate, r.positionRate) << ch;
            }
    }
}
