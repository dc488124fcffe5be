#include "Source/DJ/DjEffector/Common/Delay/DelayModule.h"
#include "Source/DJ/DjEffector/Common/Delay/ReverseDelayModule.h"
#include "Source/DJ/DjEffector/Common/Delay/SmoothingDelayModule.h"
#include "support/CheckLog.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vqxfrm;

namespace
{
// Input sample k: a sine with no zero runs, so a delay is read off exactly.
float input (long k)
{
    return 0.5f + 0.25f * std::sin ((float) k * 0.01f);
}

// Runs the module for `samples` samples in blocks of `block`, read then write,
// appending to `out`; `next` is the index of the next input sample.
void run (DelayModule& m, long& next, int samples, int block, std::vector<float>& out)
{
    std::vector<float> in ((size_t) block), o ((size_t) block);
    for (int done = 0; done < samples; done += block)
    {
        const int n = std::min (block, samples - done);
        for (int i = 0; i < n; ++i)
            in[(size_t) i] = input (next + i);
        m.read (o.data(), n);
        m.write (in.data(), n);
        out.insert (out.end(), o.begin(), o.begin() + n);
        next += n;
    }
}
} // namespace

TEST (DelayModule, NewModuleStaysSilentForOneDelayThenFadesInOnTheDelayedInput)
{
    DelayModule m (44100, 512, 1000.0f);
    EXPECT_EQ (m.getDelaySamples(), 2205);
    EXPECT_EQ (m.getGate().getGain().getLength(), 147);
    long next = 0;
    std::vector<float> out;
    run (m, next, 44100, 512, out);

    // Silent until the first block after one delay of input has been read.
    const int opened = 2560; // 5 blocks of 512: the first block boundary past 2205
    for (int k = 0; k < opened; ++k)
        ASSERT_EQ (out[(size_t) k], 0.0f) << k;
    // A rising line over 147 samples, then the input exactly one delay late.
    for (int k = opened; k < opened + 147; ++k)
    {
        const float g = (float) (k - opened) / 147.0f;
        ASSERT_NEAR (out[(size_t) k], g * input (k - 2205), 1e-4f) << k;
    }
    for (int k = opened + 147; k < 44100; ++k)
        ASSERT_FLOAT_EQ (out[(size_t) k], input (k - 2205)) << k;
}

TEST (DelayModule, ChangingTheDelayFadesOutJumpsWhileSilentAndFadesBackIn)
{
    DelayModule m (44100, 512, 1000.0f);
    long next = 0;
    std::vector<float> out;
    run (m, next, 44100, 512, out); // running at 50 ms, all of the ring filled once
    const long t0 = next;
    m.setDelayTime (250.0f);
    EXPECT_TRUE (m.isChangePending());
    out.clear();
    run (m, next, 44100, 512, out);

    EXPECT_EQ (m.getDelaySamples(), 11025);
    // Fade out: a falling line over the old delay, silent from sample 147 on.
    for (int k = 0; k < 147; ++k)
        ASSERT_NEAR (out[(size_t) k], (1.0f - (float) k / 147.0f) * input (t0 + k - 2205), 1e-4f) << k;
    EXPECT_EQ (out[147], 0.0f);
    // It reopens at once over the new delay and then reads exactly 11025 behind.
    for (int k = 147; k < 294; ++k)
        ASSERT_NEAR (out[(size_t) k], (float) (k - 147) / 147.0f * input (t0 + k - 11025), 1e-4f) << k;
    for (int k = 294; k < 44100; ++k)
        ASSERT_FLOAT_EQ (out[(size_t) k], input (t0 + k - 11025)) << k;
}

TEST (DelayModule, RefusedAndUnchangedDelayTimesLeaveTheModuleAlone)
{
    DelayModule m (44100, 512, 1000.0f);
    testkit::CheckLog log;
    for (float bad : { 0.0f, -5.0f, 1000.5f })
        m.setDelayTime (bad);
    EXPECT_EQ (log.count ("DelayModule - setDelayTime"), 3);
    EXPECT_FALSE (m.isChangePending());
    m.setDelayTime (50.0f); // the delay in force
    EXPECT_FALSE (m.isChangePending());
    m.setDelayTime (1000.0f); // the maximum is allowed
    EXPECT_TRUE (m.isChangePending());
    m.write (nullptr, 4);
    EXPECT_TRUE (log.contains ("DelayModule - write"));
}

TEST (DelayModule, ReadAndWritePassTheRealtimeGuard)
{
    DelayModule m (48000, 256, 2000.0f);
    m.setInterpolate (true);
    std::vector<float> in (256, 0.3f), out (256);
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::RealtimeGuard guard;
        for (int b = 0; b < 400; ++b)
        {
            if (b == 100)
                m.setDelayTime (700.0f);
            m.read (out.data(), 256);
            m.write (in.data(), 256);
        }
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    EXPECT_EQ (m.getDelaySamples(), 33600);
    EXPECT_FLOAT_EQ (out[255], 0.3f);
}

TEST (ReverseDelayModule, PlaysTheNewestInputBackwardsAndRestartsBeforeTheHeadsMeet)
{
    ReverseDelayModule m (44100, 512, 1000.0f);
    testkit::CheckLog log;
    m.setDelayTime (6.0f); // not above two gate ramps (6.67 ms)
    EXPECT_TRUE (log.contains ("ReverseDelayModule - setDelayTime"));
    EXPECT_FALSE (m.isChangePending());

    // Input sample k has the value k + 1; one sample per call so the gate
    // state of every output sample is known.
    const int total = 200000;
    float previous = -1.0f;
    bool previousOpen = false;
    int restarts = 0, openSamples = 0;
    long lastInput = 0;
    for (long k = 0; k < total; ++k)
    {
        const bool open = m.getGate().getState() == SignalGate::State::open;
        float out = 0.0f;
        m.read (&out, 1);
        if (open)
        {
            ++openSamples;
            if (previousOpen)
            {
                // Backwards, one sample per sample, down to the silence before the first input.
                ASSERT_EQ (out, previous > 1.0f ? previous - 1.0f : 0.0f) << k;
            }
            else
            {
                // A new run starts at the newest input; it has run back one fade-in since.
                EXPECT_GE (out, (float) (lastInput - 2 * 148)) << k;
                ++restarts;
            }
            previous = out;
        }
        previousOpen = open;
        const float in = (float) (k + 1);
        m.write (&in, 1);
        lastInput = k + 1;
        // The fade-out starts when the heads are a block apart and lasts one gate ramp.
        ASSERT_LE (2 * m.getSegmentCounter(), m.getRing().getFrames() - 512 + 2 * 148) << k;
    }
    // 93200 frames: a run lasts at most (93200 - 512) / 2 samples.
    EXPECT_GE (restarts, 4);
    EXPECT_GT (openSamples, total * 9 / 10);
}

TEST (SmoothingDelayModule, ReadsOneSampleAtAFractionalDelayWithASmoothedGain)
{
    SmoothingDelayModule m (44100, 64);
    std::vector<float> in (1000);
    for (int k = 0; k < 1000; ++k)
        in[(size_t) k] = (float) k;
    m.getRing().write (in.data(), 1000);

    float out = -1.0f;
    const float oneSample = 1000.0f / 44100.0f;
    m.readCore (&out, &oneSample);
    EXPECT_EQ (out, 999.0f); // the last sample written, unchanged at gain 1
    const float tenMs = 10.0f;
    m.readCore (&out, &tenMs);
    EXPECT_EQ (out, 559.0f);

    m.setInterpolate (true);
    const float tenAndAHalf = 10.5f * 1000.0f / 44100.0f;
    m.readCore (&out, &tenAndAHalf);
    EXPECT_NEAR (out, 989.5f, 1e-3f);

    // A gain ramp to 0 multiplies each read by its present value, then lands on 0.
    m.setInterpolate (false);
    m.getGain().setTarget (0.0f);
    const int length = m.getGain().getLength();
    EXPECT_EQ (length, 147);
    for (int k = 0; k < length; ++k)
    {
        m.readCore (&out, &oneSample);
        ASSERT_NEAR (out, 999.0f * (1.0f - (float) k / (float) length), 1e-2f) << k;
    }
    m.readCore (&out, &oneSample);
    EXPECT_EQ (out, 0.0f);

    testkit::CheckLog log;
    m.readCore (&out, nullptr);
    EXPECT_TRUE (log.contains ("SmoothingDelayModule - readCore"));
}
