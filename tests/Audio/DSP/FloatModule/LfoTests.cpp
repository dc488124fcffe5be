/*
 * Checks the sample-exact output of an LFO that reads a wave object through a pointer and maps it
 * to an output range, 0 to 1 by default. The first tests render whole cycles and compare them with
 * formulas; later ones change cycle time, shape or range in mid-run and follow the move to the new
 * course. Phase, glides and ramps live in the LFO, so consecutive process calls continue one
 * signal, and the expected numbers depend on how many samples were rendered before. The last test
 * makes cycle and range changes under a real-time guard.
 */
#include "Source/Audio/DSP/FloatModule/LFO/LFO.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vqxfrm;

namespace
{
// Renders on from the LFO's current state and cuts the last block short: 22050 samples are 43
// blocks of 512 and one of 34.
std::vector<float> render (LFO& lfo, int samples, int block = 512)
{
    std::vector<float> out ((size_t) samples);
    for (int done = 0; done < samples; done += block)
        lfo.process (out.data() + done, std::min (block, samples - done));
    return out;
}
} // namespace

TEST (LFO, SquareEdgesBecome147SampleLinesEndingAtTheEdge)
{
    SquareWave square;
    LFO lfo;
    lfo.setWave (&square);
    EXPECT_EQ (lfo.getRampSamples(), 147);
    const auto out = render (lfo, 2 * 44100);
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        const int base = cycle * 44100;
        // A line of 147 samples that ends at the edge at 22050 starts at 22050 - 147 = 21903. Its
        // first sample is still 1, and 0 is reached on the edge itself.
        for (int k = 0; k < 21903; ++k)
            ASSERT_EQ (out[(size_t) (base + k)], 1.0f) << k;
        for (int k = 21903; k < 22050; ++k)
            ASSERT_NEAR (out[(size_t) (base + k)], 1.0f - (float) (k - 21903) / 147.0f, 1e-5f) << k;
        for (int k = 22050; k < 43953; ++k)
            ASSERT_EQ (out[(size_t) (base + k)], 0.0f) << k;
        for (int k = 43953; k < 44100; ++k)
            ASSERT_NEAR (out[(size_t) (base + k)], (float) (k - 43953) / 147.0f, 1e-5f) << k;
    }
    EXPECT_EQ (out[44100], 1.0f);
}

TEST (LFO, TriangleRunsFromZeroToOneAtMidCycleWithoutGlides)
{
    TriangleWave triangle;
    LFO lfo;
    lfo.setWave (&triangle);
    std::vector<float> out;
    for (int b = 0; b < 2 * 44100 / 441; ++b)
    {
        std::vector<float> block (441);
        lfo.process (block.data(), 441);
        ASSERT_FALSE (lfo.isGliding()) << b;
        out.insert (out.end(), block.begin(), block.end());
    }
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        const size_t base = (size_t) cycle * 44100;
        EXPECT_NEAR (out[base], 0.0f, 1e-6f);
        EXPECT_NEAR (out[base + 11025], 0.5f, 1e-4f);
        EXPECT_NEAR (out[base + 22050], 1.0f, 1e-6f);
        EXPECT_NEAR (out[base + 33075], 0.5f, 1e-4f);
    }
}

TEST (LFO, CycleChangesKeepThePhaseAndGlideToTheNewWave)
{
    TriangleWave triangle;
    LFO lfo;
    lfo.setWave (&triangle);
    render (lfo, 22050);
    EXPECT_EQ (lfo.getPhase(), 22050);
    // Halving the period from 44100 to 22050 samples scales the phase with it, so the LFO stays at
    // the triangle's peak. It glides all the same, because the target is the wave 147 samples
    // ahead: 2 x 10878 / 22050 = 0.98667.
    lfo.setCycleTime (500.0f, true);
    EXPECT_EQ (lfo.getPhase(), 11025);
    EXPECT_TRUE (lfo.isGliding());
    const auto out = render (lfo, 400);
    // The wave at 11025 + 147 of a 22050-sample period, in output units.
    const float landing = 0.5f * (4.0f * (22050.0f - 11172.0f) / 22050.0f - 1.0f) + 0.5f;
    const float from = 1.0f;
    for (int k = 0; k < 147; ++k)
        ASSERT_NEAR (out[(size_t) k], from + (landing - from) * (float) k / 147.0f, 1e-4f) << k;
    EXPECT_NEAR (out[147], landing, 1e-4f);
    EXPECT_FALSE (lfo.isGliding());

    LFO keep;
    TriangleWave t2;
    keep.setWave (&t2);
    render (keep, 22050);
    // The request for 250 ms ends at 500 ms here. Phase 11025 of 22050 is the same half cycle as
    // 22050 of 44100, and the new period is written into the wave object too.
    keep.setCycleTimeKeepingPhase (250.0f);
    EXPECT_FLOAT_EQ (keep.getCycleMs(), 500.0f);
    EXPECT_EQ (keep.getPhase(), 11025);
    EXPECT_EQ (t2.getPeriod(), 22050);
}

TEST (LFO, ShapeAndRestartRules)
{
    TriangleWave triangle;
    LFO lfo;
    lfo.setWave (&triangle);
    render (lfo, 1000);
    lfo.setWaveParameter (0.3f); // a triangle has no shape: nothing happens
    EXPECT_FALSE (lfo.isGliding());

    // A range of 0 to 0.5 means depth 0.25 and offset 0.25, so the triangle's peak becomes 1 x
    // 0.25 + 0.25 = 0.5. restart (false) puts both at these targets at once.
    lfo.setOutputRange (0.0f, 0.5f);
    EXPECT_TRUE (lfo.getDepth().isRamping());
    EXPECT_FLOAT_EQ (lfo.getBoundHigh(), 1.0f); // the old range is still covered while ramping
    lfo.restart (false);
    EXPECT_EQ (lfo.getPhase(), 0);
    EXPECT_FALSE (lfo.getDepth().isRamping());
    EXPECT_FLOAT_EQ (lfo.getDepth().getCurrent(), 0.25f);
    EXPECT_FLOAT_EQ (lfo.getOffset().getCurrent(), 0.25f);
    const auto out = render (lfo, 22051);
    EXPECT_NEAR (out[0], 0.0f, 1e-6f);
    EXPECT_NEAR (out[22050], 0.5f, 1e-6f);
    EXPECT_FLOAT_EQ (lfo.getBoundHigh(), 0.5f);

    // A square's duty change glides to the new shape.
    SquareWave square;
    LFO s;
    s.setWave (&square);
    // Sample 15000 lies before the falling line at 21903, so the glide starts from exactly 1.
    render (s, 15000);
    s.setWaveParameter (0.25f); // the edge moves to 11025, behind the phase: value -1
    EXPECT_TRUE (s.isGliding());
    const auto glide = render (s, 147);
    EXPECT_NEAR (glide[0], 1.0f, 1e-6f);
    EXPECT_NEAR (render (s, 1)[0], 0.0f, 1e-6f);
}

TEST (LFO, ProcessPassesTheRealtimeGuard)
{
    SquareWave square;
    LFO lfo;
    lfo.setWave (&square);
    lfo.setBufferSize (256);
    std::vector<float> out (256);
    // Clears what earlier tests may have recorded, so the count below belongs to this loop alone.
    testkit::RealtimeGuard::resetViolations();
    {
        testkit::RealtimeGuard guard;
        for (int b = 0; b < 600; ++b)
        {
            // Block 300 gets a new cycle time and a new range together, the only block where both
            // changes meet.
            if (b % 50 == 0)
                lfo.setCycleTime (b % 100 == 0 ? 250.0f : 333.0f, true);
            if (b == 300)
                lfo.setOutputRange (0.2f, 0.9f);
            lfo.process (out.data(), 256);
        }
    }
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    for (float v : out)
        EXPECT_TRUE (v >= 0.2f - 1e-6f && v <= 0.9f + 1e-6f) << v;
}
