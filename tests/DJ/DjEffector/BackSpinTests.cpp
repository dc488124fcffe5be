#include "ReleaseFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/BackSpin/ReleaseFxBackSpin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vqxfrm;
using fxtest::ReleaseFxRig;

namespace
{
constexpr long long kSpinLead = 2 * 44100;
constexpr double kRampSteps = 65536.0;

// The left input counts its frames (exact in a float up to 65535 / 65536),
// the right is a steady 1.0: at speeds of 1 and more the tone filter passes
// both untouched and the loudness scales both alike, so left / right is the
// input frame the back spin is reading.
float spinRamp (long long frame) { return (float) ((double) (frame % 65536) / kRampSteps); }
float spinDc (long long) { return 1.0f; }

ReleaseFxRig::Make backSpin (float stopMs, float twoBeatsMs)
{
    return [=] (RingBuffer* ring) -> EffectBase* {
        auto* e = new ReleaseFxBackSpin (44100, 512, ring);
        e->setParameter (ReleaseFxBackSpin::stopTime, stopMs);
        e->setParameter (ReleaseFxBackSpin::twoBeatsTime, twoBeatsMs);
        return e;
    };
}

// A spin from the start of a block after two seconds of input: the output
// and the speed of every frame from the turn-on.
struct Spin
{
    Spin (float stopMs, float twoBeatsMs, int blockIn, long long frames) : rig (backSpin (stopMs, twoBeatsMs)), block (blockIn)
    {
        rig.render (kSpinLead, block, spinRamp, spinDc);
        turnOnFrame = rig.frame;
        rig.effect->turnOn (0.0f);
        const auto& core = static_cast<ReleaseFxBackSpin&> (*rig.effect).getCore();
        out = rig.render (frames, block, spinRamp, spinDc, [&] (long long, int n) {
            speeds.insert (speeds.end(), core.getSpeeds(), core.getSpeeds() + n);
        });
    }

    ReleaseFxRig rig;
    int block;
    long long turnOnFrame = 0;
    ReleaseFxRig::Stereo out;
    std::vector<float> speeds;
};
} // namespace

TEST (BackSpin, LoudnessFollowsTheSpeed)
{
    const struct
    {
        float speed;
        double h;
    } cases[] = { { -0.1f, 0.0 }, { 0.0f, 0.0 }, { 0.1f, 18.1651513899117 * 0.01 * 0.8 },
                  { 0.5f, 0.875 }, { 1.0f, 1.0 }, { 8.0f, 1.14 }, { 8.5f, 0.0 } };
    for (const auto& c : cases)
        EXPECT_NEAR (BackSpinCore::loudnessOf (c.speed, 8.0f), c.h, 1e-6) << c.speed;
    // The pieces meet.
    const float g = 0.28348485f;
    EXPECT_NEAR (BackSpinCore::loudnessOf (std::nextafter (g, 0.0f), 8.0f), BackSpinCore::loudnessOf (g, 8.0f), 1e-4);
}

TEST (BackSpin, RisesToEightTimesThenSlowsAndStopsOnTimeThenIsSilent)
{
    // STOP TIME 1000, TWO BEATS TIME 1000: up over 160 ms, down at the slope
    // that would reach 0 in 840 ms until 0.28235295, a stop of 0.1861 s.
    Spin spin (1000.0f, 1000.0f, 512, 3 * 44100);
    const auto& s = spin.speeds;
    const auto peak = std::max_element (s.begin(), s.end()) - s.begin();
    EXPECT_NEAR ((double) peak + 1, 7056.0, 2.0);
    EXPECT_NEAR (s[(size_t) peak], 8.0f, 1e-3f);
    // The slow-down ends where the speed's step shrinks to the stop's
    // (0.28235 / 8207 a frame against 8 / 37044).
    long long slowed = peak + 2;
    while (slowed < (long long) s.size() && s[(size_t) slowed - 1] - s[(size_t) slowed] > 1.0e-4f)
        ++slowed;
    EXPECT_NEAR ((double) (slowed - (peak + 1)), 35736.0, 2.0);
    EXPECT_NEAR (s[(size_t) slowed - 1], 0.28235295f, 2e-4f);
    const auto stopped = std::find (s.begin() + slowed, s.end(), 0.0f) - s.begin();
    EXPECT_NEAR ((double) (stopped - slowed), 8207.0, 2.0);

    // On the audio: the steady right channel carries the loudness, largest at
    // the top speed (0.98 + 0.02 x 8, times 0.5598); the last sound is the
    // last moving frame (the tone filter rings to the end of that block),
    // then exact silence while the input goes on.
    const auto& right = spin.out.right;
    // (From frame 1000: the dry input fades out over the first 147.)
    const auto loudest = std::max_element (right.begin() + 1000, right.begin() + 20000) - right.begin();
    EXPECT_NEAR ((double) loudest, (double) peak, 2.0);
    EXPECT_NEAR (right[(size_t) loudest], 1.14 * 0.5598009824752808, 1e-4);
    long long lastSound = -1;
    for (size_t i = 0; i < right.size(); ++i)
        if (right[i] != 0.0f || spin.out.left[i] != 0.0f)
            lastSound = (long long) i;
    EXPECT_GE (lastSound, stopped - 2);
    EXPECT_LT (lastSound, stopped + spin.block);
    EXPECT_LT (lastSound + 10000, (long long) right.size());
}

TEST (BackSpin, ShortStopTimeSharesItBetweenSpeedUpAndSlowDown)
{
    // STOP 100 < 2 x 160: 50 ms up, 50 ms down.
    Spin spin (100.0f, 1000.0f, 512, 44100);
    const auto peak = std::max_element (spin.speeds.begin(), spin.speeds.end()) - spin.speeds.begin();
    EXPECT_NEAR ((double) peak + 1, 2205.0, 2.0);
}

class BackSpinBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (BackSpinBlocks, ReversedAudioStartsAtTheFrameBeforeTheTurnOnBlock)
{
    const int block = GetParam();
    Spin spin (1000.0f, 1000.0f, block, 20000);
    // The turn-on block reads through the closed gate; from the next block
    // the reader walks back from the newest frame of the reverse copy by the
    // speed of each frame.
    double walked = 0.0;
    int checked = 0;
    for (size_t t = (size_t) block; t < spin.speeds.size(); ++t)
    {
        const float l = spin.out.left[t], r = spin.out.right[t];
        if (spin.speeds[t] >= 1.0f && walked < 40000.0 && r != 0.0f)
        {
            const long long read = std::llround ((double) l / (double) r * kRampSteps);
            const long long expected = (spin.turnOnFrame - 1 - (long long) std::ceil (walked)) % 65536;
            ASSERT_LE (std::abs (read - expected), 1) << "frame " << t << " after the turn-on, block " << block;
            ++checked;
        }
        walked += spin.speeds[t];
    }
    EXPECT_GT (checked, 5000);
}

INSTANTIATE_TEST_SUITE_P (BackSpin, BackSpinBlocks, ::testing::Values (64, 441, 512));
