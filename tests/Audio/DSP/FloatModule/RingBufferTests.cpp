/*
 * Checks a ring of interleaved stereo frames that has a forward head, 0, and a backward head, 1,
 * each with its own write and read position. The tests write counting ramps, so a sample's value
 * tells which write put it into which frame, and then look at the memory, the heads or what a read
 * returns. Sizes are given in floats, two per frame, while heads and counts are in frames. The
 * last tests cover a variant that stops when full, and the rule that leaving out stores of silence
 * must not change the ring's contents.
 */
#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace vqxfrm;

namespace
{
std::vector<float> ramp (int n, float start)
{
    std::vector<float> v ((size_t) n);
    for (int i = 0; i < n; ++i)
        v[(size_t) i] = start + (float) i;
    return v;
}

// The left sample of a frame is at an even index, with its right partner just after it.
float leftAt (const RingBuffer& r, int frame)
{
    return r.getData()[2 * frame];
}
} // namespace

TEST (RingBuffer, ForwardWritesWrapWhetherCopiedInOneBlockOrStepwise)
{
    // 16 frames; write 10 then 6 (exactly last - head + 1: stepwise path, head back at first), then 4 more.
    RingBuffer r (32, 8);
    auto a = ramp (10, 100.0f);
    r.write (a.data(), 10);
    EXPECT_EQ (r.getWriteHead (0), 10);
    auto b = ramp (6, 200.0f);
    r.write (b.data(), 6);
    EXPECT_EQ (r.getWriteHead (0), 0);
    EXPECT_FLOAT_EQ (leftAt (r, 15), 205.0f);
    auto c = ramp (4, 300.0f);
    r.write (c.data(), 4);
    EXPECT_FLOAT_EQ (leftAt (r, 0), 300.0f);
    EXPECT_FLOAT_EQ (leftAt (r, 3), 303.0f);
    // Frame 4 still holds the fifth sample of the first write, so the last write stopped after
    // frames 0 to 3.
    EXPECT_FLOAT_EQ (leftAt (r, 4), 104.0f);

    // Stereo writes fill both slots; mono writes leave the right slot alone.
    RingBuffer s (8, 4);
    auto l = ramp (3, 1.0f), rr = ramp (3, 11.0f);
    s.write (l.data(), rr.data(), 3);
    // reset takes the write head back to frame 0 but does not clear the memory. That is why the
    // right slots still hold 11, 12 and 13 after the mono write.
    s.reset();
    auto m = ramp (3, 21.0f);
    s.write (m.data(), 3);
    std::vector<float> outL (3), outR (3);
    s.readStereo (outL.data(), outR.data(), 3, 0);
    EXPECT_EQ (outL, m);
    EXPECT_EQ (outR, rr);
}

TEST (RingBuffer, BackwardWriteFromFirstWrapsToLastAndBackwardReadsMirrorIt)
{
    RingBuffer r (20, 4); // 10 frames
    auto a = ramp (5, 1.0f);
    r.writeMono (a.data(), 5, 1); // frames 9, 8, 7, 6, 5
    // The head names the next frame to write: after 9, 8, 7, 6 and 5 that is 4.
    EXPECT_EQ (r.getWriteHead (1), 4);
    EXPECT_FLOAT_EQ (leftAt (r, 9), 1.0f);
    EXPECT_FLOAT_EQ (leftAt (r, 5), 5.0f);

    RingBuffer w (20, 4);
    auto one = ramp (1, 7.0f);
    w.writeMono (one.data(), 1, 1); // at last
    auto more = ramp (9, 20.0f);
    w.writeMono (more.data(), 9, 1); // down to first
    // One frame at 9 and nine more at 8 down to 0 fill the ring; the head then steps from 0 round
    // to 9, where the next write begins.
    EXPECT_EQ (w.getWriteHead (1), 9);
    auto two = ramp (2, 50.0f);
    w.writeMono (two.data(), 2, 1); // 9 then 8
    EXPECT_FLOAT_EQ (leftAt (w, 9), 50.0f);
    EXPECT_EQ (w.getWriteHead (1), 7);

    // A backward read from frame 1 steps 1, 0, 9, 8.
    r.setReadPosition (1, 1.0);
    std::vector<float> out (4);
    r.readMono (out.data(), 4, 1);
    EXPECT_FLOAT_EQ (out[2], 1.0f);
    EXPECT_FLOAT_EQ (out[3], 2.0f);
    EXPECT_DOUBLE_EQ (r.getReadPosition (1), 7.0);
}

TEST (RingBuffer, InterpolatedAndVariableSpeedReadsBlendNeighbouringFrames)
{
    RingBuffer r (64, 8); // 32 frames holding 0, 1, 2, ...
    auto a = ramp (32, 0.0f);
    r.write (a.data(), 32);

    // As each frame holds its own index, a read returns its position: 0.75 x 10 + 0.25 x 11 =
    // 10.25.
    r.setReadPosition (0, 10.25);
    std::vector<float> out (4);
    r.readInterpolated (out.data(), 4, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (out[(size_t) i], 10.25f + (float) i);
    EXPECT_DOUBLE_EQ (r.getReadPosition (0), 14.25);

    // Over the end: frame 31 blends with frame 0.
    r.setReadPosition (0, 31.5);
    r.readInterpolated (out.data(), 2, 0);
    EXPECT_FLOAT_EQ (out[0], 15.5f);
    EXPECT_FLOAT_EQ (out[1], 0.5f);
    // 31.5 + 2 = 33.5, less the 32 frames of the ring.
    EXPECT_DOUBLE_EQ (r.getReadPosition (0), 1.5);

    r.setReadPosition (0, 2.5);
    // One increment per output frame; the position moves on by it after the frame is read, so five
    // steps of 1 lead from 2.5 to 7.5.
    std::vector<float> inc (5, 1.0f);
    std::vector<float> v (5);
    r.readVariableSpeed (v.data(), 5, inc.data(), 1.0f);
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ (v[(size_t) i], 2.5f + (float) i);
    EXPECT_DOUBLE_EQ (r.getReadPosition (0), 7.5);

    // Half speed across the end wraps the position into the range.
    r.setReadPosition (0, 30.0);
    std::vector<float> half (6, 0.5f);
    std::vector<float> w (6);
    r.readVariableSpeed (w.data(), 6, half.data(), 0.5f);
    EXPECT_FLOAT_EQ (w[3], 15.5f); // frame 31 blended with frame 0
    EXPECT_FLOAT_EQ (w[4], 0.0f);
    EXPECT_DOUBLE_EQ (r.getReadPosition (0), 1.0);
}

TEST (RingBuffer, ForbiddenOverwritingCapturesOneFillUntilReset)
{
    RingBufferForbiddenOverwriting r (200, 8); // 100 frames
    auto a = ramp (60, 1.0f), b = ramp (60, 1000.0f);
    r.write (a.data(), a.data(), 60);
    EXPECT_EQ (r.getWritten(), 60);
    r.write (b.data(), b.data(), 60);
    // Only 40 frames were free, so 1000 to 1039 of b land in frames 60 to 99.
    EXPECT_EQ (r.getWritten(), 100);
    EXPECT_TRUE (r.isFull());
    EXPECT_FLOAT_EQ (leftAt (r, 99), 1039.0f);
    EXPECT_FLOAT_EQ (leftAt (r, 0), 1.0f); // the 41st..60th of b went nowhere
    auto c = ramp (5, -5.0f);
    r.write (c.data(), c.data(), 5);
    EXPECT_FLOAT_EQ (leftAt (r, 0), 1.0f);
    // reset is what allows writing again; it starts over at frame 0.
    r.reset();
    EXPECT_FALSE (r.isFull());
    r.write (c.data(), c.data(), 5);
    EXPECT_FLOAT_EQ (leftAt (r, 0), -5.0f);
}

// A ring that holds silence skips the stores of silent writes; a second ring
// that is handed its writable memory before every step (which ends that
// knowledge) always stores. Through sound, silence longer than the ring,
// negative zeros, the other head, mono writes, a reset, a write through the
// memory and a resize, both hold the same bits and heads after every step.
TEST (RingBuffer, SilentWritesThatSkipTheirStoresLeaveTheSameRingAsStoredOnes)
{
    constexpr int kFrames = 40;
    RingBuffer skipping (2 * kFrames, 8), storing (2 * kFrames, 8);
    // -0.0f compares equal to 0.0f but has another sign bit, so a store skipped on a plain
    // comparison would leave different bits behind.
    const std::vector<float> zeros (64, 0.0f), negativeZeros (64, -0.0f);
    const auto sound = ramp (64, 1.0f);
    enum Step { soundOn0, silenceOn0, negativeZerosOn0, soundOn1, silenceOn1, monoSound, monoSilence, reset, poke, shrink };
    struct Case
    {
        Step step;
        int frames;
    };
    // The lengths are chosen around the ring's 40 frames. After the first sound, silences of 30
    // and 9 frames cover 39, so frame 14 still holds its last sample; a ring that took itself for
    // silent there would skip the store that the next write has to make.
    const Case script[] = { { silenceOn0, 30 }, { soundOn0, 25 }, { silenceOn0, 30 }, { silenceOn0, 9 }, { silenceOn0, 64 },
                            { silenceOn0, 7 }, { negativeZerosOn0, 5 }, { silenceOn0, 50 }, { silenceOn0, 13 }, { soundOn1, 6 },
                            { silenceOn0, 45 }, { silenceOn0, 3 }, { reset, 0 }, { silenceOn0, 20 }, { soundOn0, 3 },
                            { silenceOn0, 41 }, { silenceOn1, 5 }, { silenceOn0, 41 }, { monoSound, 4 }, { silenceOn0, 40 },
                            { monoSilence, 40 }, { silenceOn0, 17 }, { poke, 0 }, { silenceOn0, 20 }, { silenceOn0, 40 },
                            { shrink, 0 }, { silenceOn0, 10 }, { soundOn0, 30 }, { silenceOn0, 30 }, { silenceOn0, 30 } };
    int index = 0;
    for (const auto& c : script)
    {
        SCOPED_TRACE (index++);
        for (auto* ring : { &skipping, &storing })
        {
            // Must come before the step, not after it, so that this ring cannot rely on what it
            // knew from the step before.
            if (ring == &storing)
                (void) storing.getData();
            switch (c.step)
            {
                // The right channel runs one sample ahead of the left, so exchanged channels would
                // differ.
                case soundOn0: ring->writeStereo (sound.data(), sound.data() + 1, c.frames, 0); break;
                case silenceOn0: ring->writeStereo (zeros.data(), zeros.data(), c.frames, 0); break;
                case negativeZerosOn0: ring->writeStereo (zeros.data(), negativeZeros.data(), c.frames, 0); break;
                case soundOn1: ring->writeStereo (sound.data(), sound.data(), c.frames, 1); break;
                case silenceOn1: ring->writeStereo (zeros.data(), zeros.data(), c.frames, 1); break;
                case monoSound: ring->writeMono (sound.data(), c.frames, 0); break;
                case monoSilence: ring->writeMono (zeros.data(), c.frames, 0); break;
                case reset: ring->reset(); break;
                // Puts sound into the right slot of frame 11 behind the back of the write calls.
                // The skipping ring must forget its silence here, or the next 60 silent frames
                // would leave the 0.5 in place.
                case poke: ring->getData()[2 * 11 + 1] = 0.5f; break;
                case shrink: ring->resize (2 * (kFrames - 8)); break;
            }
        }
        // Const references choose the read-only getData. The writable one would end the skipping
        // ring's knowledge after each step, and the two rings would then do the same thing.
        const RingBuffer& a = skipping;
        const RingBuffer& b = storing;
        // Stops the test at once, because comparing memory of different sizes below would make no
        // sense.
        ASSERT_EQ (a.getFrames(), b.getFrames());
        EXPECT_EQ (a.getWriteHead (0), b.getWriteHead (0));
        EXPECT_EQ (a.getWriteHead (1), b.getWriteHead (1));
        // Compares bytes, not float values, so a lost sign of a zero counts as a difference.
        EXPECT_EQ (std::memcmp (a.getData(), b.getData(), sizeof (float) * (size_t) a.getAllocated()), 0);
    }
}
