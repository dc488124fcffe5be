/*
 * Checks the states, level ramps and argument handling that EffectBase gives an effect, through a
 * small subclass that doubles its input. With a constant input of 1.0, an output of 1 is all dry,
 * 2 is all wet, and a value between shows how far a ramp has got. Blocks are processed in place,
 * and commands such as turnOn or deactivate are given between them, so their effect is read from
 * the next block. The states are read after a block has run: activate leads to standby, then
 * turnOn to on.
 */
#include "FxTestSupport.h"

#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

using namespace vqxfrm;

namespace
{
// A transition-kind-0 effect whose DSP doubles the signal (wet level 1, dry
// level 0 while on), so its share of the output can be read off.
class DoublingEffect : public EffectBase
{
public:
    DoublingEffect (int rate, int frames, int kind = cutTail) : EffectBase (rate, frames, kind)
    {
        // The range runs from 0 to 3 inclusive, which the range test below sees as 4 values.
        steps.initialiseInteger (0, 3, 1, 1);
        addParameter (&steps);
    }
    const char* getName() const override { return "DOUBLE"; }
    // Frames that reached processCore, so a test can tell whether the DSP ran even where the
    // output would not show it.
    int coreFrames = 0;

protected:
    int onSamplingRateChanged (int, int) override { return 0; }
    int onBufferSizeChanged (int) override { return 0; }
    int processCore (float* left, float* right, int n) override
    {
        for (int i = 0; i < n; ++i)
        {
            left[i] *= 2.0f;
            right[i] *= 2.0f;
        }
        coreFrames += n;
        return 0;
    }
    void updateDryWetLevels() override
    {
        dryLevel = 0.0f;
        wetLevel = 1.0f;
    }

private:
    LinearParameter steps { "STEPS", "0", "3", 0, Parameter::integerKind };
};

struct Stereo
{
    // Members are initialised in declaration order, so left must stay declared before right: it
    // copies signal before right moves from it.
    explicit Stereo (std::vector<float> signal) : left (signal), right (std::move (signal)) {}
    explicit Stereo (size_t n, float value = 1.0f) : left (n, value), right (n, value) {}
    std::vector<float> left, right;
};

// Requires from + n to lie within the block. A failed ASSERT leaves only this helper, and the
// calling test goes on.
void run (EffectBase& effect, Stereo& block, size_t from, int n)
{
    ASSERT_EQ (effect.process (block.left.data() + from, block.right.data() + from, n), 0);
}
} // namespace

TEST (EffectBase, NeverActivatedEffectLeavesEveryBlockUnchanged)
{
    DoublingEffect effect (44100, 512);
    auto sine = testkit::sine (1000.0, 44100.0, 512);
    Stereo block (sine);
    run (effect, block, 0, 512);
    EXPECT_EQ (block.left, sine);
    EXPECT_EQ (effect.getState(), EffectBase::inactive);
}

TEST (EffectBase, TurnOnRampsDryToItsLevelAndWetInOver147Frames)
{
    DoublingEffect effect (44100, 512);
    effect.activate (false, 1.0f);
    Stereo first (512);
    run (effect, first, 0, 512);
    EXPECT_EQ (effect.getState(), EffectBase::standby);
    for (float v : first.left)
        ASSERT_FLOAT_EQ (v, 1.0f); // dry 1, wet 0 in standby

    effect.turnOn (0.0f);
    Stereo second (512);
    run (effect, second, 0, 512);
    EXPECT_EQ (effect.getState(), EffectBase::on);
    // dry 1 -> 0 and wet 0 -> 1 (x2) over 147 frames: 1 -> 2.
    EXPECT_FLOAT_EQ (second.left[0], 1.0f);
    // With both levels on straight lines, frame k is (1 - k/147) + 2k/147 = 1 + k/147: about 1.993
    // at frame 146 and 2 at frame 147.
    EXPECT_LT (second.left[146], 2.0f);
    EXPECT_NEAR (second.left[147], 2.0f, 1e-6f);
    EXPECT_NEAR (second.left[511], 2.0f, 1e-6f);
}

TEST (EffectBase, DelayedStartPassesTheFirst147FramesUntouched)
{
    DoublingEffect effect (44100, 512);
    effect.activate (true, 1.0f);
    Stereo block (512);
    run (effect, block, 0, 512);
    // The core gets only what follows the delay: 512 - 147 = 365 frames.
    EXPECT_EQ (effect.coreFrames, 512 - 147);
}

TEST (EffectBase, DeactivateRunsTheDspExactlyOneWindowMore)
{
    DoublingEffect effect (44100, 512);
    effect.activate (false, 1.0f);
    Stereo block (512);
    run (effect, block, 0, 512);
    // Cleared here so that the count covers only the 1024 frames after deactivate, of which 147
    // reach the DSP.
    effect.coreFrames = 0;
    effect.deactivate (1.0f);
    Stereo last (512), later (512);
    run (effect, last, 0, 512);
    run (effect, later, 0, 512);
    EXPECT_EQ (effect.coreFrames, 147);
    EXPECT_EQ (effect.getState(), EffectBase::inactive);
    for (float v : later.left)
        ASSERT_EQ (v, 1.0f);
}

TEST (EffectBase, BlockLongerThanPreparedIsProcessedInPiecesWithoutGrowing)
{
    DoublingEffect effect (44100, 256);
    effect.activate (false, 1.0f);
    effect.turnOn (0.0f);
    Stereo block (2000);
    // 2000 frames are seven pieces of 256 and one of 208; the frame count below shows that none is
    // dropped or run twice.
    run (effect, block, 0, 2000);
    EXPECT_EQ (effect.getBufferSize(), 256);
    EXPECT_NEAR (block.left[1999], 2.0f, 1e-6f);
    EXPECT_EQ (effect.coreFrames, 2000);
}

TEST (EffectBase, RatesStatesAndRanges)
{
    DoublingEffect effect (44100, 512);
    EXPECT_EQ (effect.setSamplingRate (22050), 3);
    EXPECT_EQ (effect.setSamplingRate (44100), 0);
    EXPECT_EQ (effect.setBufferSize (0), 3);
    const auto range = effect.getParameterRange (0);
    EXPECT_EQ (range.numValues, 4);
    EXPECT_EQ (range.kind, ParameterRange::integerKind);
    EXPECT_EQ (effect.getParameterRange (5).numValues, 0);
    EXPECT_STREQ (effect.getParameterName (0), "STEPS");
    // An index out of range gives an empty string, not null, on either side; EXPECT_STREQ would
    // fail on null.
    EXPECT_STREQ (effect.getParameterName (7), "");
    EXPECT_STREQ (effect.getParameterName (-1), "");
    EXPECT_EQ (effect.setParameter (3, 1.0f), 3);
    float v = 0.0f;
    EXPECT_EQ (effect.getParameter (0, nullptr), 3);
    EXPECT_EQ (effect.getParameter (0, &v), 0);
    EXPECT_EQ (effect.process (nullptr, nullptr, 10), 3);
    EXPECT_EQ (effect.setBeatTime (10.0f, 0.0f), 2);
}

TEST (EffectBase, KeepTailTurnOffClosesTheInputAndKeepsTheWet)
{
    DoublingEffect effect (44100, 512, EffectBase::keepTail);
    effect.activate (false, 1.0f);
    effect.turnOn (0.0f);
    Stereo a (512), b (512);
    run (effect, a, 0, 512);
    run (effect, b, 0, 512);
    effect.turnOff();
    Stereo c (512);
    // 100 frames end inside the 147-frame ramp, so the state is still on; the change completes in
    // the frames that follow.
    run (effect, c, 0, 100);
    EXPECT_EQ (effect.getState(), EffectBase::on);
    run (effect, c, 100, 412);
    Stereo d (512);
    run (effect, d, 0, 512);
    EXPECT_EQ (effect.getState(), EffectBase::standby);
    // Input closed: the doubled wet is silent, the dry is back at 1.
    EXPECT_NEAR (d.left[511], 1.0f, 1e-6f);
}

TEST (EffectBase, OutputHighPassRemovesDcFromTheWetOnly)
{
    DoublingEffect effect (44100, 512);
    effect.outputHighPassCutoffHz = 30.0f;
    effect.outputHighPassEnabled = true;
    effect.activate (false, 1.0f);
    effect.turnOn (0.0f);
    Stereo block (44100);
    // Only whole blocks run: 86 of 512 end at 44032, so 44031 is the last processed frame and the
    // 68 after it keep their input value.
    for (size_t at = 0; at + 512 <= block.left.size(); at += 512)
        run (effect, block, at, 512);
    // The wet DC (2.0) decays through the 30 Hz high-pass; no dry is left.
    EXPECT_LT (std::abs (block.left[44031]), 1e-3f);
}

TEST (EffectBase, SwitchingTheHighPassOffFadesBackToTheUnfilteredWet)
{
    DoublingEffect effect (44100, 512);
    effect.outputHighPassCutoffHz = 30.0f;
    effect.outputHighPassEnabled = true;
    effect.activate (false, 1.0f);
    effect.turnOn (0.0f);
    Stereo block (44100 + 1024);
    // Stops at frame 44032, where the two calls below carry on with the filter off.
    for (size_t at = 0; at + 512 <= 44100; at += 512)
        run (effect, block, at, 512);
    effect.outputHighPassEnabled = false;
    run (effect, block, 44032, 512);
    run (effect, block, 44544, 512);
    // The filtered wet fades out over 147 frames, then the unfiltered wet
    // is heard.
    EXPECT_NEAR (block.left[44544 + 511], 2.0f, 1e-5f);
}
