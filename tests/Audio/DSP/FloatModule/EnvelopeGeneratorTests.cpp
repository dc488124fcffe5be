#include "Source/Audio/DSP/FloatModule/SideChain/EnvelopeGenerator.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"

#include <gtest/gtest.h>

#include <vector>

using vqxfrm::EnvelopeGenerator;

namespace
{
void feedSilence (EnvelopeGenerator& e, int samples, int block = 441)
{
    std::vector<float> z ((size_t) block, 0.0f);
    for (int pos = 0; pos < samples; pos += block)
        e.createEnvelope (z.data(), z.data(), std::min (block, samples - pos));
}
} // namespace

TEST (EnvelopeGenerator, SilenceHoldsTheStartLevelThenGlidesToZero)
{
    EnvelopeGenerator e (441, 9, 44100.0);
    feedSilence (e, 44100);   // 1 s
    EXPECT_FLOAT_EQ (e.getLevel(), 0.05f);
    EXPECT_EQ (e.getHeldLevel(), 0.0f);
    feedSilence (e, 44100 / 2);   // 1.5 s: the glide has started
    EXPECT_LT (e.getLevel(), 0.05f);
    EXPECT_GT (e.getLevel(), 0.0f);
    feedSilence (e, 44100 * 2);
    EXPECT_EQ (e.getLevel(), 0.0f);
}

TEST (EnvelopeGenerator, ClickLiftsBothLevelsWhenItsWindowClosesAndHoldsThem)
{
    EnvelopeGenerator e (441, 9, 44100.0);
    std::vector<float> click (441, 0.0f);
    click[0] = 1.0f;
    e.createEnvelope (click.data(), click.data(), 441);
    feedSilence (e, 1468);   // past the first window's end
    EXPECT_EQ (e.getLevel(), 1.0f);
    EXPECT_EQ (e.getHeldLevel(), 1.0f);
    feedSilence (e, 44100 / 2);   // still in the 24-window history
    EXPECT_EQ (e.getHeldLevel(), 1.0f);
    feedSilence (e, 44100 / 2);   // out of it: held follows, level waits
    EXPECT_EQ (e.getHeldLevel(), 0.0f);
    EXPECT_EQ (e.getLevel(), 1.0f);
}

TEST (EnvelopeGenerator, HighPassSideChainHearsLessBass)
{
    auto bass = testkit::sine (100.0, 44100.0, 22050, 0.5);
    EnvelopeGenerator low (512, 0, 44100.0), high (512, 1, 44100.0);
    for (int pos = 0; pos + 512 <= 22050; pos += 512)
    {
        low.createEnvelope (bass.data() + pos, bass.data() + pos, 512);
        high.createEnvelope (bass.data() + pos, bass.data() + pos, 512);
    }
    EXPECT_GT (low.getHeldLevel(), 0.4f);
    EXPECT_LT (high.getHeldLevel(), 0.01f);
}

TEST (EnvelopeGenerator, OversizedBlockIsAnalysedInPiecesWithoutAllocating)
{
    EnvelopeGenerator e (512, 0, 44100.0);
    auto tone = testkit::sine (100.0, 44100.0, 1024, 0.5);
    testkit::SimulatedAudioThread audio;
    testkit::RealtimeGuard::resetViolations();
    audio.renderBlock ([&] (int) { e.createEnvelope (tone.data(), tone.data(), 1024); });
    if (testkit::RealtimeGuard::isAvailable())
    {
        EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    }
    EXPECT_EQ (e.getBlockSize(), 512);
    EXPECT_EQ (e.getRectified().size(), 512u);
    feedSilence (e, 1024, 512);
    EXPECT_GT (e.getLevel(), 0.3f);   // the whole block was seen
}

// A generator at rest on silence skips its analysis and gives the same
// levels and rectified samples, block by block, as one that analyses every
// block whole: through a tone, the silence long enough to settle, and the
// tone again (in blocks that close the 33.3 ms windows at varying points,
// and in blocks longer than the prepared size).
TEST (EnvelopeGenerator, ASkippedRestGivesTheSameLevelsAsTheWholeAnalysis)
{
    struct Case { int type, prepared, block; };
    const Case cases[] = { { 0, 256, 256 }, { 1, 441, 100 }, { 3, 256, 1000 }, { 4, 512, 333 }, { 9, 256, 256 } };
    const auto tone = testkit::sine (150.0, 44100.0, 44100 / 2, 0.5);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.type);
        EnvelopeGenerator skipping (c.prepared, c.type, 44100.0), whole (c.prepared, c.type, 44100.0);
        whole.setSkipsAtRest (false);
        std::vector<float> input;
        input.insert (input.end(), tone.begin(), tone.end());
        input.resize (input.size() + 44100 * 5, 0.0f);
        input.insert (input.end(), tone.begin(), tone.end());
        input.resize (input.size() + 44100, 0.0f);
        int blocksAtRest = 0;
        for (size_t pos = 0; pos < input.size(); pos += (size_t) c.block)
        {
            const int n = (int) std::min ((size_t) c.block, input.size() - pos);
            blocksAtRest += skipping.atRest() ? 1 : 0;
            skipping.createEnvelope (input.data() + pos, input.data() + pos, n);
            whole.createEnvelope (input.data() + pos, input.data() + pos, n);
            ASSERT_EQ (skipping.getLevel(), whole.getLevel()) << pos;
            ASSERT_EQ (skipping.getHeldLevel(), whole.getHeldLevel()) << pos;
            ASSERT_EQ (skipping.getRectified(), whole.getRectified()) << pos;
        }
        // The skip was taken: over a second of the silences at rest.
        EXPECT_GT (blocksAtRest * c.block, 44100);
    }
}
