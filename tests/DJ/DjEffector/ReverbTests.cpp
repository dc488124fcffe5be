/*
 * Tests the reverbs from the inside out: first the comb and all-pass filters, then the voicing
 * numbers of the core, then the beat and colour effects built for the layers. Decay is measured on
 * an impulse response that impulseResponse records and midBand narrows, since decay can differ
 * between frequencies. The filters and the beat reverb put out silence for a clearing phase of
 * 5672 frames, so impulses and level checks are placed after it. Parameters are set before the rig
 * is built around an effect, and later changes are made between process calls.
 */
#include "DirectFxSupport.h"
#include "EchoFxMeasure.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/BeatFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ColorFxReverb.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ReverbAllPassFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Reverb/ReverbCombFilter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

using namespace vqxfrm;
using fxtest::knobAt;

namespace
{
constexpr int kReverbRate = 44100;
constexpr int kReverbBlock = 512;

// The 500 Hz .. 2 kHz band of a signal (two second-order sections each
// side).
std::vector<float> midBand (std::vector<float> x)
{
    // The filters work on two channels in place. The copy only serves as the second channel and is
    // thrown away; the result is the first.
    std::vector<float> y (x);
    IirHpf2ndOrder h1 (kReverbRate, 500.0f), h2 (kReverbRate, 500.0f);
    IirLpf2ndOrder l1 (kReverbRate, 2000.0f), l2 (kReverbRate, 2000.0f);
    for (IirFilter* f : { (IirFilter*) &h1, (IirFilter*) &h2, (IirFilter*) &l1, (IirFilter*) &l2 })
        f->processInPlace (x.data(), y.data(), (int) x.size());
    return x;
}

// The wet impulse response of an effect from `at`, `seconds` long.
std::vector<float> impulseResponse (EffectBase& fx, size_t at, double seconds)
{
    // The `at` frames of silence in front let the clearing phase and the start ramps pass before
    // the impulse arrives.
    const size_t n = at + (size_t) (seconds * kReverbRate);
    std::vector<float> l (n, 0.0f), r (n, 0.0f);
    l[at] = r[at] = 1.0f;
    for (size_t pos = 0; pos < n; pos += kReverbBlock)
        fx.process (l.data() + pos, r.data() + pos, (int) std::min<size_t> (kReverbBlock, n - pos));
    // Index 0 of the result is the frame of the impulse itself, so a dry path shows up there.
    return std::vector<float> (l.begin() + (long) at, l.end());
}
} // namespace

// ------------------------------------------------------------------ building blocks

TEST (ReverbComb, LeftImpulseLeavesAfterTheLeftDelayAndRecirculatesThroughTheRightLine)
{
    ReverbCombFilter comb (kReverbRate, kReverbBlock);
    comb.setDelayTimes (10.0f, 20.0f); // 441 and 882 frames
    comb.setFeedbackGains (0.5f, 0.5f);
    const int n = 16 * kReverbBlock;
    // The outputs start at 7 so that a frame the comb fails to write, or only adds to, shows up as
    // an error.
    std::vector<float> inL (n, 0.0f), inR (n, 0.0f), outL (n, 7.0f), outR (n, 7.0f);
    // Past the clearing phase (5672 frames) and the delay ramps.
    const size_t at = 6000;
    inL[at] = 1.0f;
    for (int pos = 0; pos < n; pos += kReverbBlock)
        comb.process (inL.data() + pos, inR.data() + pos, outL.data() + pos, outR.data() + pos, kReverbBlock);
    for (size_t i = at; i < at + 2000; ++i)
    {
        // The impulse crosses sides on each pass and loses half its level: left at 441 with 0.5,
        // right at 441 + 882 = 1323 with 0.25, left again at 1764 with 0.125. The next arrival, at
        // 2646, lies outside the 2000 frames checked.
        const float l = i == at + 441 ? 0.5f : i == at + 441 + 882 + 441 ? 0.125f : 0.0f;
        const float r = i == at + 441 + 882 ? 0.25f : 0.0f;
        ASSERT_NEAR (outL[i], l, 1e-6f) << i;
        ASSERT_NEAR (outR[i], r, 1e-6f) << i;
    }
}

TEST (ReverbComb, DelayBelowOneFrameOutputsSilenceInsteadOfStaleScratch)
{
    // Delays not yet set (0): the block cannot be chunked.
    ReverbCombFilter comb (kReverbRate, kReverbBlock);
    std::vector<float> in (kReverbBlock, 1.0f), outL (kReverbBlock, 7.0f), outR (kReverbBlock, 7.0f);
    comb.process (in.data(), in.data(), outL.data(), outR.data(), kReverbBlock);
    for (int i = 0; i < kReverbBlock; ++i)
    {
        ASSERT_EQ (outL[(size_t) i], 0.0f);
        ASSERT_EQ (outR[(size_t) i], 0.0f);
    }
}

TEST (ReverbAllPass, DelayBelowOneFrameOutputsSilenceAndReturns)
{
    ReverbAllPassFilter allPass (kReverbRate, kReverbBlock);
    std::vector<float> l (kReverbBlock, 1.0f), r (kReverbBlock, 1.0f);
    // The filter works in place, so the ones in the buffers are input and stale output at once and
    // must be overwritten with zeros.
    allPass.process (l.data(), r.data(), kReverbBlock);
    for (int i = 0; i < kReverbBlock; ++i)
        ASSERT_EQ (l[(size_t) i], 0.0f);
}

TEST (ReverbAllPass, IsAnAllPassOnceCleared)
{
    ReverbAllPassFilter allPass (kReverbRate, kReverbBlock);
    allPass.setDelayAndGain (5.0f, 7.0f, 0.7f, 0.7f);
    allPass.reset();
    const auto tone = testkit::sine (1000.0, kReverbRate, (size_t) kReverbRate, 0.5);
    std::vector<float> l (tone), r (tone);
    for (size_t pos = 0; pos < l.size(); pos += kReverbBlock)
        allPass.process (l.data() + pos, r.data() + pos, (int) std::min<size_t> (kReverbBlock, l.size() - pos));
    // The first delay of 5 ms is 220.5 frames; the check for silence stops 220 frames before the
    // clearing phase is over.
    for (size_t i = 0; i < 5672 - 220; ++i)
        ASSERT_EQ (l[i], 0.0f) << i;
    // An all-pass changes phase but not level, so a steady sine must keep its RMS. Reading from
    // frame 20000 skips the clearing phase and the build-up.
    EXPECT_NEAR (testkit::rmsDb (l.data() + 20000, 20000), testkit::rmsDb (tone.data() + 20000, 20000), 0.05);
}

TEST (ReverbCore, StandardVoicingValues)
{
    EXPECT_NEAR (ReverbCore::standardInputGain (1.0f), 0.0072066f, 1e-6f);
    EXPECT_NEAR (ReverbCore::standardDelayScale (1.0f), 0.3824934f, 1e-6f);
    // The gain at 55 is above those at 1 and at 100, so these points rule out a law that only
    // rises with the size.
    EXPECT_NEAR (ReverbCore::standardInputGain (55.0f), 0.2f, 1e-7f);
    EXPECT_NEAR (ReverbCore::standardInputGain (100.0f), 0.0826446f, 1e-6f);
    EXPECT_NEAR (ReverbCore::standardDelayScale (100.0f), 2.0802915f, 1e-6f);
    // Telling entries of the decay table (comb 1 left, comb 2 left, comb 1
    // right at sizes 1, 25, 50, 75, 100), within 1e-4: the rule from the
    // decay times rounded to the millisecond gives them to about 3e-5.
    using Calc = MultiBeatFxReverb::CoreParameterCalculator;
    const int sizes[] = { 1, 25, 50, 75, 100 };
    const float comb1Left[] = { 0.926510f, 0.938559f, 0.983330f, 0.996077f, 0.998729f };
    const float comb2Left[] = { 0.871204f, 0.891778f, 0.970092f, 0.992925f, 0.997705f };
    const float comb1Right[] = { 0.874974f, 0.894982f, 0.971014f, 0.993145f, 0.997776f };
    for (int k = 0; k < 5; ++k)
    {
        // The first argument alternates sides: 0 is comb 1 left, 1 is comb 1 right, 2 is comb 2
        // left. The gains grow with the size but stay below 1, as a loop that has to die away
        // needs.
        EXPECT_NEAR (Calc::decayGain (0, sizes[k]), comb1Left[k], 1e-4f) << sizes[k];
        EXPECT_NEAR (Calc::decayGain (2, sizes[k]), comb2Left[k], 1e-4f) << sizes[k];
        EXPECT_NEAR (Calc::decayGain (1, sizes[k]), comb1Right[k], 1e-4f) << sizes[k];
    }
}

// ------------------------------------------------------------------ beat reverb

namespace
{
double beatReverbRt60 (float size)
{
    MultiBeatFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, 1.0f); // LEVEL / DEPTH at the end: wet only
    fx.setParameter (1, size);
    fxtest::DirectRig rig (fx);
    const auto h = midBand (impulseResponse (fx, 8192, 14.0));
    // The fall is taken between -5 and -35 dB and stated for 60 dB, which keeps the onset and the
    // faint end of the tail out of the figure.
    return fxtest::decayTime (h, kReverbRate, -5.0, -35.0, 60.0);
}
} // namespace

TEST (BeatReverb, ReverbTimeFollowsTheSize)
{
    // Size 45: one beat at 120 BPM as the multi layer sets it.
    const double rt45 = beatReverbRt60 (45.0f);
    const double rt30 = beatReverbRt60 (30.0f);
    RecordProperty ("rt60size45", std::to_string (rt45));
    RecordProperty ("rt60size30", std::to_string (rt30));
    EXPECT_NEAR (rt45, 6.056, 6.056 * 0.1);
    EXPECT_NEAR (rt30, 1.994, 1.994 * 0.1);
}

TEST (BeatReverb, SilentForTheClearingPhaseAfterTurnOn)
{
    MultiBeatFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, 1.0f);
    fx.setParameter (1, 45.0f);
    fxtest::DirectRig rig (fx);
    // The input starts after the turn-on ramp of the dry level (to 0 at
    // LEVEL / DEPTH 1): what comes out is the reverb alone.
    auto music = testkit::chordPad (0, false, kReverbRate, 1.0);
    std::fill (music.begin(), music.begin() + 256, 0.0f);
    const auto out = rig.run (music);
    for (size_t i = 0; i < 5672; ++i)
        ASSERT_EQ (out[i], 0.0f) << i;
    EXPECT_GT (fxtest::energy (out, 5672, 4096), 1e-6);
}

TEST (BeatReverb, LevelLaw)
{
    MultiBeatFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, 0.5f);
    fx.activate (false, 1.0f);
    fx.turnOn (0.0f);
    std::vector<float> l (kReverbBlock, 0.0f), r (kReverbBlock, 0.0f);
    fx.process (l.data(), r.data(), kReverbBlock);
    // The levels are read after a process call each time, never straight after setParameter. At
    // 0.5 the dry signal is still full while the wet one stands at 2/3.
    auto levels = fx.getDryWetLevels();
    EXPECT_EQ (levels.dry, 1.0f);
    EXPECT_NEAR (levels.wet, 0.6666667f, 1e-6f);
    fx.setParameter (0, 0.0f);
    fx.process (l.data(), r.data(), kReverbBlock);
    EXPECT_EQ (fx.getDryWetLevels().wet, 0.0f);
}

TEST (BeatReverb, SizeWalksFrom50To100InFiftyOneStepsWithoutAClick)
{
    MultiBeatFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, 0.5f);
    fx.setParameter (1, 50.0f);
    fxtest::DirectRig rig (fx);
    const auto tone = testkit::sine (100.0, kReverbRate, (size_t) 345 * kReverbBlock, 0.5);
    std::vector<float> l (tone), r (tone);
    const size_t start = (size_t) kReverbBlock * 40;
    int moves = 0, lastSize = 50;
    size_t settledAt = 0;
    for (size_t pos = 0; pos < l.size(); pos += kReverbBlock)
    {
        if (pos == start)
            fx.setParameter (1, 100.0f);
        fx.process (l.data() + pos, r.data() + pos, kReverbBlock);
        const auto& core = fx.getCore();
        // Looking once per block misses no step: 1.618 s over 51 steps is about 1399 frames each,
        // more than two blocks.
        if (core.currentSize != lastSize)
        {
            ++moves;
            lastSize = core.currentSize;
        }
        // Size 100 is reached when the last step begins, so `settled` is needed as well to time
        // its end.
        if (pos >= start && settledAt == 0 && core.settled && core.currentSize == 100)
            settledAt = pos + kReverbBlock;
    }
    // If the glide never settles, settledAt stays 0, the unsigned subtraction wraps to a huge
    // number and the time check fails.
    const double seconds = (double) (settledAt - start) / kReverbRate;
    RecordProperty ("glideSeconds", std::to_string (seconds));
    EXPECT_EQ (moves, 50); // plus the first step, still at 50: 51 steps
    EXPECT_NEAR (seconds, 1.618, (double) kReverbBlock / kReverbRate + 0.005);

    // Two high-passes at 4 kHz all but remove the 100 Hz tone, so what remains is the splatter a
    // click would make. The 1.7 s window covers the whole glide.
    IirHpf2ndOrder a (kReverbRate, 4000.0f), b (kReverbRate, 4000.0f);
    std::vector<float> hl (l), hr (l);
    a.processInPlace (hl.data(), hr.data(), (int) hl.size());
    b.processInPlace (hl.data(), hr.data(), (int) hl.size());
    float peak = 0.0f;
    for (size_t i = start; i < start + (size_t) (1.7 * kReverbRate); ++i)
        peak = std::max (peak, std::abs (hl[i]));
    // Relative to the tone's amplitude of 0.5, so -40 dB is a peak of 0.005. The floor of 1e-12
    // keeps log10 away from zero.
    const double hf = 20.0 * std::log10 (std::max ((double) peak, 1e-12) / 0.5);
    RecordProperty ("glideAbove4kHzDb", std::to_string (hf));
    EXPECT_LT (hf, -40.0);
}

// ------------------------------------------------------------------ colour reverb

namespace
{
double colourReverbFall26 (float colour)
{
    ColorFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, colour);
    fxtest::DirectRig rig (fx);
    auto h = impulseResponse (fx, 16384, 14.0);
    // This effect passes its input at full level beside the reverb. Left in, the impulse would
    // outweigh the tail and spoil the decay reading.
    h[0] -= 1.0f; // the dry impulse
    return fxtest::decayTime (midBand (h), kReverbRate, -5.0, -35.0, 26.06);
}
} // namespace

TEST (ColorReverb, TailFallsAboutTwentySixDecibelsInTheReverbTime)
{
    const double left = colourReverbFall26 (0.0f);
    const double right = colourReverbFall26 (1.0f);
    RecordProperty ("fall26dbLeftSeconds", std::to_string (left));
    RecordProperty ("fall26dbRightSeconds", std::to_string (right));
    // At 4.0 s for 26.06 dB the left tail reaches -35 dB after about 5.4 s, and the right one
    // after about 6.8 s, both well inside the 14 s recorded.
    EXPECT_NEAR (left, 4.0, 0.4);
    EXPECT_NEAR (right, 5.09, 0.509);
}

TEST (ColorReverb, RoomGlidesFrom10To38InStepsOf147Frames)
{
    ColorFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, 0.5f);
    fxtest::DirectRig rig (fx);
    std::vector<float> l (kReverbBlock, 0.0f), r (kReverbBlock, 0.0f);
    fx.process (l.data(), r.data(), kReverbBlock);
    fx.setParameter (0, 0.0f);
    std::vector<size_t> changes;
    float room = fx.getCore().getCurrentRoom();
    EXPECT_EQ (room, 10.0f);
    size_t frame = 0, lastChangeEnd = 0;
    // One frame per call finds the exact frame of each change; whole blocks would blur the spacing
    // of 147.
    for (; frame < 8000; ++frame)
    {
        float x = 0.0f, y = 0.0f;
        fx.process (&x, &y, 1);
        const float now = fx.getCore().getCurrentRoom();
        if (now != room)
        {
            EXPECT_EQ (now, room + 1.0f);
            changes.push_back (frame);
            room = now;
        }
    }
    // From 10 to 38 there are 28 steps of 1, done within about 28 x 147 = 4116 frames. The rest of
    // the 8000 shows that the room then stays put.
    ASSERT_EQ (changes.size(), 28u);
    for (size_t k = 1; k < changes.size(); ++k)
        EXPECT_EQ (changes[k] - changes[k - 1], 147u) << k;
    EXPECT_EQ (room, 38.0f);
    (void) lastChangeEnd;
}

TEST (ColorReverb, CentreLetsNothingInAndPassesTheInput)
{
    ColorFxReverb fx (kReverbRate, kReverbBlock);
    fx.setParameter (0, knobAt (127));
    fxtest::DirectRig rig (fx);
    const auto music = testkit::chordPad (4, false, kReverbRate, 2.0);
    const auto out = rig.run (music);
    // Equality is exact, so even a trace of reverb fails. The first 1024 frames are left out of
    // the comparison.
    for (size_t i = 1024; i < out.size(); ++i)
        ASSERT_EQ (out[i], music[i]) << i;
}

TEST (ColorReverb, KeepsTheBaseName)
{
    ColorFxReverb fx (kReverbRate, kReverbBlock);
    EXPECT_STREQ (fx.getName(), "EFFECT BASE");
    // The tests above set only parameter 0, the colour; the second one keeps its default there.
    EXPECT_EQ (fx.getNumParameters(), 2);
}
