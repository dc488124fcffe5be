#include "Source/mixer/MixerCurves.h"
#include "Source/mixer/MixerGainStages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace vqxfrm;
namespace curves = vqxfrm::mixercurves;

namespace
{
double db (double gain) { return 20.0 * std::log10 (gain); }

// A block of `channels` channels, `n` samples, every sample `value`.
struct TestBlock
{
    TestBlock (int channels, int n, float value) : data ((size_t) channels, std::vector<float> ((size_t) n, value))
    {
        for (auto& c : data)
            pointers.push_back (c.data());
    }
    MixerBlock view() { return { pointers.data(), (int) pointers.size(), (int) data[0].size() }; }
    std::vector<std::vector<float>> data;
    std::vector<float*> pointers;
};

float settledGain (AbstractMixerComponent& component, int channel = 0, int channels = 2)
{
    for (int i = 0; i < 4; ++i)
    {
        TestBlock block (channels, 512, 1.0f);
        component.process (block.view());
    }
    TestBlock block (channels, 512, 1.0f);
    component.process (block.view());
    return block.data[(size_t) channel][511];
}
} // namespace

TEST (MixerCurves, TrimSteps)
{
    EXPECT_NEAR (curves::trimCurve()[127], 0.36351085f, 1e-6);
    EXPECT_NEAR (db (curves::trimCurve()[127]), -8.79, 0.005);
    EXPECT_NEAR (db (curves::trimCurve()[203]), -3.97, 0.005);
    EXPECT_NEAR (db (curves::trimCurve()[249]), -0.15, 0.005);
    for (int s : { 253, 254, 255 })
        EXPECT_EQ (curves::trimCurve()[(size_t) s], 1.0f);
    EXPECT_EQ (curves::trimCurve()[0], 0.0f);
}

TEST (MixerCurves, FaderCurvesAtTheirTellingSteps)
{
    struct Row { int step; double c0, c1, c2; };
    const Row rows[] = { { 10, -78.24, -90.00, -90.00 }, { 64, -40.62, -72.53, -71.82 }, { 128, -28.16, -55.40, -54.84 },
                         { 256, -16.05, -31.21, -33.30 }, { 384, -10.49, -17.81, -24.00 }, { 512, -7.12, -12.00, -19.12 },
                         { 640, -4.70, -8.94, -14.25 }, { 768, -2.81, -5.88, -9.37 }, { 896, -1.26, -2.82, -4.50 },
                         { 960, -0.58, -1.29, -2.06 }, { 1000, -0.18, -0.33, -0.53 } };
    for (const auto& row : rows)
    {
        EXPECT_NEAR (db (curves::faderCurve (0)[(size_t) row.step]), row.c0, 0.01) << row.step;
        EXPECT_NEAR (db (curves::faderCurve (1)[(size_t) row.step]), row.c1, 0.01) << row.step;
        EXPECT_NEAR (db (curves::faderCurve (2)[(size_t) row.step]), row.c2, 0.01) << row.step;
    }
    EXPECT_NEAR (db (curves::faderCurve (0)[6]), -93.01, 0.01);
    EXPECT_EQ (curves::faderCurve (0)[5], 0.0f);
    EXPECT_EQ (curves::faderCurve (1)[9], 0.0f);
    EXPECT_EQ (curves::faderCurve (2)[9], 0.0f);
    EXPECT_LT (curves::faderCurve (0)[1018], 1.0f);
    EXPECT_EQ (curves::faderCurve (0)[1019], 1.0f);
    for (int c : { 1, 2 })
    {
        EXPECT_LT (curves::faderCurve (c)[1013], 1.0f);
        EXPECT_EQ (curves::faderCurve (c)[1014], 1.0f);
    }
    for (int c = 0; c < 3; ++c)
        for (int s = 1; s < 1024; ++s)
            EXPECT_GE (curves::faderCurve (c)[(size_t) s], curves::faderCurve (c)[(size_t) s - 1]);
}

TEST (MixerCurves, MasterCurveAtItsTellingSteps)
{
    const std::pair<int, double> rows[] = { { 100, -51.87 }, { 256, -28.48 }, { 400, -17.53 }, { 512, -11.49 },
                                            { 600, -7.61 },  { 700, -3.84 },  { 800, -0.58 },  { 818, -0.04 },
                                            { 819, -0.01 },  { 820, 0.02 },   { 900, 2.29 },   { 1000, 4.86 },
                                            { 1019, 5.00 },  { 1023, 5.00 } };
    for (const auto& [step, expected] : rows)
        EXPECT_NEAR (db (curves::masterGain (step)), expected, 0.01) << step;
    EXPECT_NEAR (curves::masterGain (512), 0.26646784f, 1e-6);
    for (int s = 0; s <= 4; ++s)
        EXPECT_EQ (curves::masterGain (s), 0.0f);
    EXPECT_EQ (curves::masterCurve()[0], 32767);   // step 1023 lives at index 0
}

TEST (MixerCurves, CrossFaderCurvesFollowTheirFormulas)
{
    for (int i = 0; i < 1024; ++i)
    {
        EXPECT_EQ (curves::crossFaderCurve (0, 0)[(size_t) i], i <= 1019 ? 32767 : 0);
        EXPECT_EQ (curves::crossFaderCurve (0, 1)[(size_t) i],
                   i <= 451 ? 32767 : (i >= 1020 ? 0 : (int) std::floor (32767.0f * (float) (1020 - i) / 569.0f)));
        EXPECT_EQ (curves::crossFaderCurve (0, 2)[(size_t) i],
                   i <= 5 ? 32767 : (i >= 1020 ? 0 : (int) std::floor (32767.0f * (float) (1020 - i) / 1015.0f)));
    }
    const double knees[] = { 0, 28, 56, 84, 112, 141, 169, 197, 225, 253, 281, 309, 337, 366, 394, 422, 450.6,
                             486, 522, 557, 593, 629, 665, 701, 736, 772, 808, 844, 880, 916, 951, 987, 1022 };
    for (int c = 0; c < 33; ++c)
        for (int i = 0; i < 1024; ++i)
        {
            const int expected = (double) i <= knees[c] ? 32767 : (int) std::lround (32767.0 * (1023 - i) / (1023.0 - knees[c]));
            ASSERT_EQ (curves::crossFaderCurve (1, c)[(size_t) i], expected) << c << " " << i;
        }
    EXPECT_EQ (curves::crossFaderCurve (1, 0)[512], 16367);
    EXPECT_EQ (curves::crossFaderCurve (1, 0)[511], 16400);
}

TEST (MixerCurves, HeadphoneCurves)
{
    EXPECT_NEAR (db (curves::headphoneLevelCurve()[127]), -15.74, 0.005);
    EXPECT_NEAR (curves::headphoneLevelCurve()[127], std::pow (125.0 / 251.0, 2.6), 1e-6);
    for (int s : { 0, 1, 2 })
    {
        EXPECT_EQ (curves::headphoneLevelCurve()[(size_t) s], 0.0f);
        EXPECT_EQ (curves::headphoneMixCurve()[(size_t) s], 0.0f);
    }
    EXPECT_EQ (curves::headphoneMixCurve()[124], 1.0f);
    EXPECT_NEAR (curves::headphoneMixCurve()[63], 61.0 / 122.0, 1e-7);
}

TEST (Trim, DefaultAndGainOffset)
{
    Trim trim;
    EXPECT_NEAR (settledGain (trim), 0.36351085f, 1e-6);
    trim.setParameter (1, 8.79f);
    EXPECT_NEAR (db (settledGain (trim)), 0.0, 0.01);
    trim.setParameter (1, 0.0f);
    trim.setParameter (0, 254.0f);
    EXPECT_EQ (settledGain (trim), 1.0f);
    EXPECT_EQ (trim.getNumParameters(), 2);
    EXPECT_EQ (trim.getParameterMax (0), 255.0f);
}

TEST (ChannelFader, CurveChooserAndSteps)
{
    ChannelFader fader;
    EXPECT_EQ (settledGain (fader), 1.0f);
    fader.setParameter (0, 5.0f);
    EXPECT_EQ (settledGain (fader), 0.0f);
    fader.setParameter (0, 2000.0f);   // clamped to the top
    EXPECT_EQ (fader.getParameter (0), 1023.0f);
    fader.setParameter (1, 0.1f);
    EXPECT_EQ (fader.getParameter (1), 2.0f);
    fader.setParameter (0, 10.0f);
    EXPECT_NEAR (db (settledGain (fader)), -90.0, 0.01);
    fader.selectCurve (7);   // recorded, table kept
    EXPECT_EQ (fader.getCurve(), 7);
    EXPECT_NEAR (db (settledGain (fader)), -90.0, 0.01);
}

TEST (MasterVolume, DisabledIsUnityAndReportsStep818)
{
    MasterVolume master;
    EXPECT_NEAR (settledGain (master), 0.26646784f, 1e-6);
    master.setEnabled (false);
    EXPECT_EQ (settledGain (master), 1.0f);
    EXPECT_EQ (master.getParameter (0), 818.0f);
    master.setEnabled (true);
    EXPECT_EQ (master.getParameter (0), 512.0f);
    EXPECT_NEAR (settledGain (master), 0.26646784f, 1e-6);
}

TEST (CrossFaderVolumeControl, SidesFollowPositionAndThroughPasses)
{
    CrossFaderVolumeControl xf;
    for (float pos : { 0.0f, 2.0f, 512.0f, 1023.0f })
    {
        xf.setParameter (0, pos);
        const auto& t = curves::crossFaderCurve (0, 0);
        EXPECT_FLOAT_EQ (settledGain (xf, 0, 6), t[(size_t) pos] / 32767.0f);
        EXPECT_FLOAT_EQ (settledGain (xf, 2, 6), t[(size_t) (1023 - pos)] / 32767.0f);
        EXPECT_EQ (settledGain (xf, 4, 6), 1.0f);
    }
    xf.selectCurve (1, 0);
    xf.setParameter (0, 512.0f);
    EXPECT_FLOAT_EQ (settledGain (xf, 0, 6), 16367.0f / 32767.0f);
    EXPECT_FLOAT_EQ (settledGain (xf, 2, 6), 16400.0f / 32767.0f);
}

TEST (CrossFaderAssign, SwitchFadesOutThenIn)
{
    CrossFaderAssign assign;
    EXPECT_EQ (assign.process (TestBlock (2, 16, 1.0f).view()), 1);   // refuses a block that is not 6 channels

    assign.requestAssignment (CrossFaderAssign::sideA);
    TestBlock block (6, 400, 1.0f);
    assign.process (block.view());
    EXPECT_EQ (assign.getAssignmentInForce(), CrossFaderAssign::sideA);
    const auto& through = block.data[0];
    const auto& a = block.data[2];
    EXPECT_EQ (through[0], 1.0f);
    EXPECT_NEAR (through[144], 1.0f / 145.0f, 1e-5);
    EXPECT_EQ (through[145], 0.0f);
    for (int i = 0; i <= 145; ++i)
        EXPECT_EQ (a[(size_t) i], 0.0f) << i;
    EXPECT_NEAR (a[146], 1.0f / 145.0f, 1e-5);
    EXPECT_EQ (a[290], 1.0f);
    EXPECT_EQ (block.data[4][200], 0.0f);
    EXPECT_EQ (assign.getParameter (0), 0.0f);
    EXPECT_EQ (assign.getParameter (2), -1.0f);
}

TEST (CrossFaderAssign, RequestDuringSwitchWaits)
{
    CrossFaderAssign assign;
    assign.requestAssignment (CrossFaderAssign::sideA);
    TestBlock first (6, 64, 1.0f);
    assign.process (first.view());
    assign.requestAssignment (CrossFaderAssign::sideB);
    TestBlock second (6, 64, 1.0f);
    assign.process (second.view());
    EXPECT_EQ (assign.getAssignmentInForce(), CrossFaderAssign::sideA);
    for (int i = 0; i < 4; ++i)
    {
        TestBlock b (6, 64, 1.0f);
        assign.process (b.view());
    }
    TestBlock later (6, 64, 1.0f);
    assign.process (later.view());
    EXPECT_EQ (assign.getAssignmentInForce(), CrossFaderAssign::sideB);
}

TEST (Limitter, RidesAConstantOverload)
{
    Limitter limiter;
    TestBlock block (2, 200, 1.5f);
    limiter.process (block.view());
    const auto& out = block.data[0];
    EXPECT_EQ (out[0], 1.5f);
    EXPECT_NEAR (out[1] / out[0], 0.99247, 1e-5);
    int above = 0;
    for (float v : out)
        above += v > 1.0f ? 1 : 0;
    EXPECT_EQ (above, 54);
    EXPECT_NEAR (out[54], 0.9973f, 1e-4);
    EXPECT_EQ (out[100], out[54]);   // held between -3 dB and the ceiling
    EXPECT_EQ (limiter.getNumParameters(), 0);
    EXPECT_EQ (limiter.setParameter (0, 1.0f), 2);
}

TEST (Limitter, HoldsFiftyMillisecondsThenReleases)
{
    Limitter limiter;
    TestBlock loud (2, 200, 1.5f);
    limiter.process (loud.view());
    const float reduced = limiter.getGain();
    TestBlock quiet (2, 2205, 0.1f);   // exactly the hold
    limiter.process (quiet.view());
    EXPECT_EQ (limiter.getGain(), reduced);
    TestBlock more (2, 44100, 0.1f);
    limiter.process (more.view());
    EXPECT_GT (limiter.getGain(), reduced);
}

// At rest the limiter lets quiet blocks through without riding them: block
// by block, the same samples and gain as a limiter that rides every sample,
// through silence, quiet and loud music, its hold and release, samples at
// the hold threshold and a NaN.
TEST (Limitter, ASkippedRestGivesTheSameSamplesAsTheWholeRide)
{
    std::vector<float> left, right;
    const auto add = [&] (int n, float amplitude, float hz) {
        for (int i = 0; i < n; ++i)
        {
            const float v = amplitude * (float) std::sin (2.0 * 3.141592653589793 * hz * (double) (left.size()) / 44100.0);
            left.push_back (v);
            right.push_back (-0.5f * v);
        }
    };
    add (4410, 0.0f, 0.0f);
    add (8820, 0.5f, 220.0f);
    add (4410, 0.70794576f, 0.0f);   // silence, as sin (0) is 0
    add (4410, 1.4f, 330.0f);
    add (88200, 0.3f, 110.0f);        // the hold, then the release to unity
    left.push_back (0.70794576f);     // at the threshold: quiet
    right.push_back (-0.70794576f);
    left.push_back (std::nanf (""));
    right.push_back (0.0f);
    add (4410, 0.0f, 0.0f);
    for (const int blockSize : { 1, 64, 256, 1000 })
    {
        SCOPED_TRACE (blockSize);
        Limitter skipping, whole;
        whole.setSkipsAtRest (false);
        int restingBlocks = 0;
        for (size_t pos = 0; pos < left.size(); pos += (size_t) blockSize)
        {
            const int n = (int) std::min ((size_t) blockSize, left.size() - pos);
            TestBlock a (2, n, 0.0f), b (2, n, 0.0f);
            for (auto* block : { &a, &b })
            {
                std::copy_n (left.begin() + (std::ptrdiff_t) pos, n, block->data[0].begin());
                std::copy_n (right.begin() + (std::ptrdiff_t) pos, n, block->data[1].begin());
            }
            restingBlocks += skipping.atRest() ? 1 : 0;
            skipping.process (a.view());
            whole.process (b.view());
            for (int c = 0; c < 2; ++c)
                ASSERT_EQ (std::memcmp (a.data[(size_t) c].data(), b.data[(size_t) c].data(), sizeof (float) * (size_t) n), 0) << pos;
            ASSERT_EQ (skipping.getGain(), whole.getGain()) << pos;
        }
        EXPECT_LT (skipping.getGain(), 1.0f + 1e-6f);
        EXPECT_GT ((size_t) restingBlocks * (size_t) blockSize, left.size() / 4);
    }
}

TEST (HeadPhoneVolume, CueAndMasterMix)
{
    HeadPhoneVolume hp (2);
    hp.setCue (0, true);
    // mix 0: cue only at the level curve
    EXPECT_NEAR (db (settledGain (hp, 0, 6)), -15.74, 0.005);
    hp.setCue (1, false);
    hp.setMasterCue (true);
    hp.setParameter (0, 127.0f);   // both at full mix gain
    // master 1 + deck 0 cue 1, both at level 127
    EXPECT_NEAR (settledGain (hp, 0, 6), 2.0f * curves::headphoneLevelCurve()[127], 1e-5);
    hp.setParameter (1, 2.0f);
    EXPECT_EQ (settledGain (hp, 0, 6), 0.0f);
    EXPECT_EQ (hp.setParameter (2, 0.0f), 3);
    EXPECT_EQ (hp.getParameter (2), -1.0f);
}

TEST (LevelMeter, StoresLargestMagnitudeOfTheBlock)
{
    LevelMeter meter;
    TestBlock block (2, 2, 0.0f);
    block.data[0] = { -0.8f, 0.5f };
    block.pointers[0] = block.data[0].data();
    meter.process (block.view());
    EXPECT_FLOAT_EQ (meter.getPeak (0), 0.8f);
    meter.resetPeak (0);
    EXPECT_EQ (meter.getPeak (0), 0.0f);
}
