#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Flanger/BeatFxFlanger.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/BeatFxPhaser.h"
#include "Source/DJ/DjEffector/FxComponent/Phaser/PhaserCore.h"
#include "tests/support/Signals.h"
#include "tests/support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <random>

using namespace vqxfrm;

namespace
{
constexpr int kFlangerRate = 44100;

std::vector<float> whiteNoise (size_t n, unsigned seed)
{
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    std::vector<float> out (n);
    for (auto& v : out)
        v = noise (random);
    return out;
}
} // namespace

TEST (Flanger, WetPathIsSilentFor100MsAfterActivationThenFadesIn)
{
    MultiBeatFxFlanger effect (kFlangerRate, 256);
    effect.setParameter (0, 0.25f / 1.0282259f); // LEVEL / DEPTH reads 0.25: dry = wet = 0.75
    effect.setBeatTime (500.0f, 0.0f);
    fxtest::DirectRig rig (effect);
    const auto input = whiteNoise (8192, 3);
    const auto out = rig.run (input, 256);
    // After the turn-on ramp the dry part is 0.75 x input exactly.
    size_t firstWet = 0;
    for (size_t i = 147; i < out.size(); ++i)
        if (out[i] != 0.75f * input[i])
        {
            firstWet = i;
            break;
        }
    EXPECT_NEAR ((double) firstWet, 4410.0, 1.0);
    // Then in over a gate ramp: the wet part reaches full level 147 frames on.
    double early = 0.0, late = 0.0;
    for (size_t i = 4411; i < 4411 + 40; ++i)
        early += std::abs (out[i] - 0.75f * input[i]);
    for (size_t i = 4411 + 160; i < 4411 + 200; ++i)
        late += std::abs (out[i] - 0.75f * input[i]);
    EXPECT_LT (early, late * 0.5);
}

TEST (Flanger, CombDelayIsOneFrameAtTheRestartAndFullHalfABeatLater)
{
    MultiBeatFxFlanger effect (kFlangerRate, 147);
    effect.setParameter (0, 0.25f / 1.0282259f);
    effect.setBeatTime (500.0f, 0.0f);
    fxtest::DirectRig rig (effect);
    const int beat = 22050;
    // Let the lines fill, then a quantise point at frame q.
    const int q = 147 * 60;
    std::vector<float> input ((size_t) (q + beat), 0.0f);
    // Clicks at known frames after the restart (the fade bottom, q + 147).
    const int restart = q + 147;
    // The last click's echo arrives at the top of the sweep, half a beat
    // after the restart.
    const std::vector<int> clickAt { restart + 400, restart + 800, restart + 1200, restart + 1600,
                                     restart + beat / 2 - 118 };
    for (int c : clickAt)
        input[(size_t) c] = 1.0f;
    std::vector<float> l (input), r (input);
    for (int pos = 0; pos < (int) l.size(); pos += 147)
    {
        if (pos == q)
            effect.setBeatTime (500.0f, 0.0f);
        effect.process (l.data() + pos, r.data() + pos, std::min (147, (int) l.size() - pos));
    }
    // The wet echo of each click: centroid of output - 0.75 x input.
    std::vector<double> delays;
    for (int c : clickAt)
    {
        double sum = 0.0, weighted = 0.0;
        for (int i = c; i < c + 200; ++i)
        {
            const double w = std::abs (l[(size_t) i] - 0.75 * input[(size_t) i]);
            sum += w;
            weighted += w * (i - c);
        }
        ASSERT_GT (sum, 0.0);
        delays.push_back (weighted / sum);
    }
    // The delay rises linearly from the restart: extrapolate back to it.
    // (An echo heard while the delay rises at s frames per frame arrives
    // 1 / (1 - s) later than the delay at the click.)
    const double slope = (delays[3] - delays[0]) / 1200.0;
    const double atRestart = delays[0] - slope * 400.0;
    EXPECT_NEAR (atRestart, 1.0, 0.3);
    EXPECT_NEAR (slope, (2.6666667 * 44.1 - 1.0) / (beat / 2.0), slope * 0.05);
    EXPECT_NEAR (delays[4], 2.6666667 * 44.1, 0.5);
    RecordProperty ("delay_at_restart_frames", std::to_string (atRestart));
    RecordProperty ("delay_half_beat_frames", std::to_string (delays[4]));
}

TEST (Flanger, ZeroLevelPassesTheInput)
{
    MultiBeatFxFlanger effect (kFlangerRate, 512);
    effect.setParameter (0, 0.0f);
    fxtest::DirectRig rig (effect);
    const auto input = whiteNoise (22050, 5);
    const auto out = rig.run (input);
    for (size_t i = 512; i < out.size(); ++i)
        ASSERT_EQ (out[i], input[i]);
}

namespace
{
// The phaser core with its sweep held at one end; the effect mixes it 0.75
// and 0.75 with the dry signal at LEVEL / DEPTH 0.25.
double notchNear (float held, double guess)
{
    TriangleWave waves[2];
    LFO lfos[2];
    for (int c = 0; c < 2; ++c)
    {
        lfos[c].setWave (&waves[c]);
        lfos[c].setBufferSize (512);
        lfos[c].setOutputRange (held, held);
        lfos[c].getDepth().setValue (lfos[c].getDepth().getTarget());
        lfos[c].getOffset().setValue (lfos[c].getOffset().getTarget());
    }
    const auto levelAt = [&lfos] (double f) {
        PhaserCore core (kFlangerRate, 512);
        core.setLfos (&lfos[0], &lfos[1]);
        core.parameter (PhaserCore::fcPeak).setValue (8058.9214f);
        core.parameter (PhaserCore::fcBottom).setValue (299.96146f);
        core.parameter (PhaserCore::feedbackLeft).setValue (0.0f);
        core.parameter (PhaserCore::feedbackRight).setValue (0.0f);
        core.parameter (PhaserCore::stagesLeft).setValue (6.0f);
        core.parameter (PhaserCore::stagesRight).setValue (6.0f);
        std::vector<float> dry (512);
        const auto process = [&core, &dry] (float* l, float* r, int n) {
            std::copy (l, l + n, dry.begin());
            core.process (l, r, n);
            for (int i = 0; i < n; ++i)
                l[i] = 0.75f * l[i] + 0.75f * dry[(size_t) i];
        };
        return testkit::stereoGainDb (process, f, kFlangerRate, 512, 0.8);
    };
    // Coarse, then fine around the best coarse point.
    double best = guess, bestLevel = 1e9;
    for (double f = guess * 0.96; f <= guess * 1.04; f *= 1.005)
        if (const double level = levelAt (f); level < bestLevel)
        {
            bestLevel = level;
            best = f;
        }
    const double coarse = best;
    for (double f = coarse * 0.995; f <= coarse * 1.005; f *= 1.0005)
        if (const double level = levelAt (f); level < bestLevel)
        {
            bestLevel = level;
            best = f;
        }
    return best;
}
} // namespace

TEST (Phaser, NotchesAtTheTopAndBottomOfTheSweep)
{
    EXPECT_NEAR (notchNear (1.0f, 2409.0), 2409.0, 2409.0 * 0.01);
    EXPECT_NEAR (notchNear (1.0f, 8059.0), 8059.0, 8059.0 * 0.01);
    EXPECT_NEAR (notchNear (0.0f, 80.5), 80.5, 80.5 * 0.01);
    EXPECT_NEAR (notchNear (0.0f, 300.0), 300.0, 300.0 * 0.01);
}

TEST (Phaser, StageChangeWaitsForTheFadeBottomAndLevelZeroPassesTheInput)
{
    MultiBeatFxPhaser effect (kFlangerRate, 512);
    effect.setParameter (0, 0.0f);
    fxtest::DirectRig rig (effect);
    EXPECT_EQ (effect.getCore().getStages (0), 2);
    const auto input = whiteNoise (22050, 9);
    const auto out = rig.run (input);
    EXPECT_EQ (effect.getCore().getStages (0), 6);
    for (size_t i = 512; i < out.size(); ++i)
        ASSERT_EQ (out[i], input[i]);
}

TEST (Phaser, BeatTimesAreClamped)
{
    MultiBeatFxPhaser effect (kFlangerRate, 512);
    fxtest::DirectRig rig (effect);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    for (auto c : { std::pair { 5.0f, 10.0f }, std::pair { 40000.0f, 32000.0f }, std::pair { 500.0f, 500.0f } })
    {
        effect.setBeatTime (c.first, 0.0f);
        effect.process (l.data(), r.data(), 512);
        EXPECT_FLOAT_EQ (effect.getCycleMs(), c.second);
    }
    EXPECT_EQ (effect.setRemainingBeatTime (100000.0f), fxresult::kBadArgument);
    EXPECT_FLOAT_EQ (effect.getCycleMs(), 500.0f);
}
