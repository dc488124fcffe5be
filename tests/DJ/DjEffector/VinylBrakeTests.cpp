#include "ReleaseFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/VinylBrake/VinylBrakeCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace vqxfrm;
using fxtest::ReleaseFxRig;

namespace
{
constexpr double kBrakeToneHz = 1000.0;
constexpr double kBrakeRate = 44100.0;

float brakeTone (long long frame) { return (float) (0.5 * std::sin (2.0 * M_PI * kBrakeToneHz * (double) frame / kBrakeRate)); }

// A brake from the start of a block after a second of a 1 kHz tone: the
// output and the speed of every frame from the turn-on. `atFrame` and
// `newDecayMs` change DECAY TIME before the block that starts there.
struct Brake
{
    explicit Brake (float decayMs, int block = 512, long long frames = 2 * 44100, long long atFrame = -1,
                    float newDecayMs = 0.0f)
        : rig ([decayMs] (RingBuffer*) -> EffectBase* {
              auto* e = new VinylBrakeCore (44100, 512);
              e->setParameter (0, decayMs);
              return e;
          })
    {
        rig.render (44100, block, brakeTone, brakeTone);
        turnOnFrame = rig.frame;
        rig.effect->turnOn (0.0f);
        const auto& core = static_cast<VinylBrakeCore&> (*rig.effect);
        out = rig.render (frames, block, brakeTone, brakeTone, [&] (long long start, int n) {
            speeds.insert (speeds.end(), core.getSpeeds(), core.getSpeeds() + n);
            if (atFrame >= 0 && start + n - turnOnFrame == atFrame)
                rig.effect->setParameter (0, newDecayMs);
        });
    }

    ReleaseFxRig rig;
    long long turnOnFrame = 0;
    ReleaseFxRig::Stereo out;
    std::vector<float> speeds;
};

long long firstBelow (const std::vector<float>& s, float v, long long from = 0)
{
    return std::find_if (s.begin() + from, s.end(), [v] (float x) { return x < v; }) - s.begin();
}
} // namespace

TEST (VinylBrake, LoudnessFollowsTheSpeed)
{
    const struct
    {
        float speed, gain;
    } cases[] = { { 0.0f, 0.0f }, { 0.01f, 0.0f }, { 0.03f, 0.25f }, { 0.05f, 0.5f }, { 0.08f, 0.5f },
                  { 0.125f, 0.5f }, { 0.5f, 0.7142857f }, { 1.0f, 1.0f }, { 1.2f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_NEAR (VinylBrakeCore::loudnessOf (c.speed), c.gain, 1e-5f) << c.speed;
}

TEST (VinylBrake, SlidesA1kHzToneDownTo125HzThenStopsOnTimeThenIsSilent)
{
    Brake brake (500.0f);
    const auto& s = brake.speeds;
    // Braking over 0.875 x 500 ms, then the final stop over 0.125 / 0.2055921 s.
    const long long braked = firstBelow (s, 0.125f) + 1;
    EXPECT_NEAR ((double) braked, 19294.0, 2.0);
    const long long stopped = std::find (s.begin() + braked, s.end(), 0.0f) - s.begin();
    EXPECT_NEAR ((double) (stopped - braked), 26812.0, 2.0);

    // On the audio: each period of the output covers one millisecond of the
    // recording (44.1 frames at the speeds of the frames it spans), down to
    // the quiet end of the stop.
    const auto& out = brake.out.left;
    std::vector<double> crossings;
    for (size_t i = 1; i < (size_t) stopped; ++i)
        if (out[i - 1] < 0.0f && out[i] >= 0.0f)
            crossings.push_back ((double) i - 1.0 + out[i - 1] / ((double) out[i - 1] - out[i]));
    int good = 0, counted = 0;
    double periodAtBrakeEnd = 0.0;
    for (size_t k = 1; k < crossings.size(); ++k)
    {
        const auto a = (size_t) crossings[k - 1], b = (size_t) crossings[k];
        if (s[a] < 0.05f || a < 200)
            continue;
        double recording = 0.0;
        for (size_t i = a; i < b; ++i)
            recording += s[i];
        ++counted;
        good += std::abs (recording - kBrakeRate / kBrakeToneHz) < 0.03 * kBrakeRate / kBrakeToneHz ? 1 : 0;
        if ((long long) a <= braked && braked < (long long) b)
            periodAtBrakeEnd = crossings[k] - crossings[k - 1];
    }
    EXPECT_GT (counted, 100);
    EXPECT_GE (good, counted * 95 / 100);
    EXPECT_NEAR (kBrakeRate / periodAtBrakeEnd, 125.0, 4.0) << "the tone at the end of the braking";

    // Loudness held at 0.5 from speed 0.125 down to 0.05 (the tone filter
    // dulls it a little); silent from the block after the stop.
    const long long slow = firstBelow (s, 0.05f);
    float loudest = 0.0f;
    for (long long i = braked + 400; i < slow; ++i)
        loudest = std::max (loudest, std::abs (out[(size_t) i]));
    EXPECT_LT (loudest, 0.5f * 0.5f * 1.02f);
    EXPECT_GT (loudest, 0.5f * 0.5f * 0.8f);
    for (size_t i = (size_t) stopped + 512; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << "frame " << i;
}

TEST (VinylBrake, DecayTimeChangeAppliesAtOnce)
{
    // 500 ms, then 2000 ms from frame 5120: the slope drops to a quarter.
    Brake brake (500.0f, 512, 20000, 5120, 2000.0f);
    const auto& s = brake.speeds;
    EXPECT_NEAR (s[5118] - s[5119], 1.0f / 22050.0f, 1e-6f);
    EXPECT_NEAR (s[5119] - s[5120], 1.0f / 88200.0f, 1e-6f);
}

class VinylBrakeBlocks : public ::testing::TestWithParam<int>
{
};

TEST_P (VinylBrakeBlocks, StopsAtTheSameFrameAtAnyBlockSize)
{
    Brake brake (500.0f, GetParam());
    const long long braked = firstBelow (brake.speeds, 0.125f) + 1;
    EXPECT_NEAR ((double) braked, 19294.0, 2.0);
    // The stop starts from the first speed below 0.125, up to one braking
    // step (1 / 22050) below it, wherever the block edges fell: it lasts
    // that speed / 0.2055921 s, 26809 to 26813 frames.
    const long long stopped = std::find (brake.speeds.begin() + braked, brake.speeds.end(), 0.0f) - brake.speeds.begin();
    EXPECT_GE (stopped - braked, 26808);
    EXPECT_LE (stopped - braked, 26813);
}

INSTANTIATE_TEST_SUITE_P (VinylBrake, VinylBrakeBlocks, ::testing::Values (64, 441, 512));
