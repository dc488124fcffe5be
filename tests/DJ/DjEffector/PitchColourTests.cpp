#include "DirectFxSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxAutoTune.h"
#include "Source/DJ/DjEffector/FxComponent/Pitch/ColorFxPitch.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

using namespace vqxfrm;

namespace
{
constexpr double kPitchRate = 44100.0;
constexpr size_t kPitchSecond = 44100;

// Runs `seconds` of a sine through the effect and answers the frequency of
// the last second of the output (the knobs and the shifter have settled),
// read between the shifter's splices.
double shiftedFrequency (EffectBase& effect, double hz, double seconds = 2.0, int block = 512)
{
    fxtest::DirectRig rig (effect);
    const auto n = (size_t) (seconds * kPitchRate);
    const auto out = rig.run (testkit::sine (hz, kPitchRate, n, 0.5), block);
    return testkit::medianCrossingFrequency (out.data() + n - kPitchSecond, kPitchSecond, kPitchRate);
}

struct KnobCase
{
    float color, param;
    double expectedHz;
};

std::ostream& operator<< (std::ostream& os, const KnobCase& c)
{
    return os << "COLOR " << c.color << " PARAM " << c.param << " -> " << c.expectedHz << " Hz";
}

struct AutoTuneCase
{
    float color;
    double inputHz, expectedHz;
};

std::ostream& operator<< (std::ostream& os, const AutoTuneCase& c)
{
    return os << "COLOR " << c.color << ": " << c.inputHz << " Hz -> " << c.expectedHz << " Hz";
}
} // namespace

class ColourPitchKnobs : public ::testing::TestWithParam<KnobCase>
{
};

TEST_P (ColourPitchKnobs, ShiftsA440HzToneToTheKnobsPitch)
{
    const auto c = GetParam();
    ColorFxPitch pitch (44100, 512);
    pitch.setParameter (0, c.color);
    pitch.setParameter (1, c.param);
    const double out = shiftedFrequency (pitch, 440.0);
    EXPECT_NEAR (testkit::cents (out, c.expectedHz), 0.0, 5.0) << out << " Hz";
}

INSTANTIATE_TEST_SUITE_P (
    PitchColour, ColourPitchKnobs,
    ::testing::Values (KnobCase { 0.0f, 0.5f, 220.0 },                         // an octave down
                       KnobCase { 1.0f, 0.5f, 880.0 },                         // an octave up
                       KnobCase { 0.0f, 0.0f, 440.0 * std::exp2 (-2.0 / 12) }, // two semitones down
                       KnobCase { 1.0f, 0.0f, 440.0 * std::exp2 (2.0 / 12) },  // two semitones up
                       // Half-way down the left side: speed 1 - (1 - 2^-1) x (62 / 124).
                       KnobCase { fxtest::knobAt (62), 0.5f, 440.0 * 0.75 }));

TEST (PitchColour, FullRangeLeftPlaysAtAQuarterSpeed)
{
    // Two octaves down the shifter reads at speed 0.25: its splice window
    // (13 .. 23 ms) then holds under two periods of 110 Hz between splices,
    // and the splices pull the heard pitch up to about 130 Hz.
    ColorFxPitch pitch (44100, 512);
    pitch.setParameter (0, 0.0f);
    pitch.setParameter (1, 1.0f);
    const double out = shiftedFrequency (pitch, 440.0);
    EXPECT_FLOAT_EQ (pitch.getPitchAmount(), -0.75f);
    EXPECT_LT (out, 440.0 * std::exp2 (-1.5)) << out << " Hz";
    EXPECT_GT (out, 100.0) << out << " Hz";
}

TEST (PitchColour, CentreColourPassesTheInputUntouchedAtAnyBlockSize)
{
    for (int block : { 64, 441, 512 })
    {
        ColorFxPitch pitch (44100, 512);
        pitch.setParameter (0, 0.5f);
        pitch.setParameter (1, 0.9f);
        fxtest::DirectRig rig (pitch);
        const auto in = testkit::sine (440.0, kPitchRate, kPitchSecond, 0.5);
        const auto out = rig.run (in, block);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ (out[i], in[i]) << "block " << block << " frame " << i;
    }
}

TEST (PitchColour, StepsThroughTheKnobFromCentreToTheLeftEnd)
{
    // Color 0 from the centre: 127 steps of 14 samples, the amount changing
    // at each one; the output then settles an octave down.
    EXPECT_FLOAT_EQ (ColorFxPitch::amountOf (124, 12.0f, 0.3f), 0.0f);
    EXPECT_FLOAT_EQ (ColorFxPitch::amountOf (127, 12.0f, 0.3f), 0.3f);
    EXPECT_NEAR (ColorFxPitch::amountOf (0, ColorFxPitch::rangeOf (127), 0.0f), -0.5f, 1e-6f);
    EXPECT_NEAR (ColorFxPitch::amountOf (255, ColorFxPitch::rangeOf (127), 0.0f), 1.0f, 1e-5f);
    EXPECT_NEAR (ColorFxPitch::amountOf (0, ColorFxPitch::rangeOf (255), 0.0f), -0.75f, 1e-5f);

    ColorFxPitch pitch (44100, 512);
    pitch.setParameter (0, 0.0f);
    fxtest::DirectRig rig (pitch);
    rig.run (testkit::sine (440.0, kPitchRate, 127 * 14 - 20, 0.5));
    EXPECT_GT (pitch.getPitchAmount(), -0.5f);
    rig.run (testkit::sine (440.0, kPitchRate, 40, 0.5));
    EXPECT_FLOAT_EQ (pitch.getPitchAmount(), -0.5f);
}

class AutoTuneNotes : public ::testing::TestWithParam<AutoTuneCase>
{
};

TEST_P (AutoTuneNotes, PullsASteadyToneOntoTheNearestNoteOfTheKey)
{
    const auto c = GetParam();
    ColorFxAutoTune tune (44100, 512);
    tune.setParameter (0, c.color);
    const double out = shiftedFrequency (tune, c.inputHz);
    EXPECT_NEAR (testkit::cents (out, c.expectedHz), 0.0, 10.0) << out << " Hz";
}

// Key C at COLOR 0.55, C sharp at 0.65, A at 0.25; the notes A3 220 Hz,
// C4 261.63 Hz, C sharp 4 277.18 Hz.
INSTANTIATE_TEST_SUITE_P (PitchColour, AutoTuneNotes,
                          ::testing::Values (AutoTuneCase { 0.55f, 230.0, 220.0 }, // down onto A3
                                             AutoTuneCase { 0.55f, 210.0, 220.0 }, // up onto A3
                                             AutoTuneCase { 0.55f, 270.0, 261.63 },
                                             AutoTuneCase { 0.65f, 270.0, 277.18 },
                                             AutoTuneCase { 0.25f, 230.0, 220.0 },
                                             // An octave above the ten notes: folded down, and
                                             // pulled onto C5 by the same ratio.
                                             AutoTuneCase { 0.55f, 510.4, 523.25 }));

TEST (PitchColour, AutoTuneKeysNotesAndLimits)
{
    ColorFxAutoTune tune (44100, 512);
    EXPECT_EQ (tune.getUpdateInterval(), 470);
    EXPECT_EQ (tune.getQuietLimit(), 14);
    const struct
    {
        int step, key;
    } keys[] = { { 0, 6 }, { 2, 6 }, { 3, 7 }, { 27, 7 }, { 28, 8 }, { 102, 10 }, { 127, 11 },
                 { 128, 0 }, { 140, 0 }, { 153, 1 }, { 227, 3 }, { 252, 4 }, { 253, 5 }, { 255, 5 } };
    for (const auto& k : keys)
        EXPECT_EQ (ColorFxAutoTune::keyOf (k.step), k.key) << "step " << k.step;

    // Key C: G3 .. B4; key C sharp starts at G sharp 3 and ends on C5.
    const auto& c = tune.getNotePeriods (0);
    EXPECT_NEAR (c[0], 44100.0 / 195.9977, 1e-3);
    EXPECT_NEAR (c[1], 44100.0 / 220.0, 1e-3);
    EXPECT_NEAR (c[9], 44100.0 / 493.8833, 1e-3);
    const auto& cSharp = tune.getNotePeriods (1);
    EXPECT_NEAR (cSharp[0], 44100.0 / 207.6523, 1e-3);
    EXPECT_NEAR (cSharp[9], 44100.0 / 523.2511, 1e-3);

    // The speed is the ratio itself, lowering as fully as raising.
    EXPECT_NEAR (ColorFxAutoTune::amountOfRatio (0.95f), -0.05f, 1e-6f);
    EXPECT_NEAR (ColorFxAutoTune::amountOfRatio (1.05f), 0.05f, 1e-6f);
}

TEST (PitchColour, AutoTuneHoldsATuneToneAndPassesItAtItsPitch)
{
    ColorFxAutoTune tune (44100, 512);
    tune.setParameter (0, 0.55f);
    const double out = shiftedFrequency (tune, 220.0);
    EXPECT_NEAR (testkit::cents (out, 220.0), 0.0, 3.0) << out << " Hz";
    EXPECT_TRUE (tune.isHolding());
    EXPECT_EQ (tune.getHeldNote(), 1); // A3
    EXPECT_NEAR (tune.getCurrentRatio(), 1.0f, 0.005f);
}

TEST (PitchColour, AutoTuneReleasesTheNoteAfterQuietCrossingsButNotOnSilence)
{
    const double hz = 230.0;
    const auto periodFrames = kPitchRate / hz;
    for (const bool silence : { false, true })
    {
        ColorFxAutoTune tune (44100, 512);
        tune.setParameter (0, 0.55f);
        fxtest::DirectRig rig (tune);
        rig.run (testkit::sine (hz, kPitchRate, kPitchSecond, 0.5));
        ASSERT_EQ (tune.getHeldNote(), 1);

        // A tone whose band level stays far below 0.0001 (or digital silence),
        // frame by frame: the quiet crossings are counted one by one.
        const auto quiet = testkit::sine (hz, kPitchRate, kPitchSecond, silence ? 0.0 : 2.0e-5);
        int releasedAt = -1;
        for (size_t i = 0; i < quiet.size() && releasedAt < 0; ++i)
        {
            float l = quiet[i], r = quiet[i];
            tune.process (&l, &r, 1);
            if (tune.getHeldNote() < 0)
                releasedAt = (int) i;
        }
        if (silence)
        {
            // The band filters ring out loud for a few periods (which may
            // move the note), then nothing crosses: the note is not released.
            EXPECT_EQ (releasedAt, -1) << "no quiet crossings, no release";
            continue;
        }
        ASSERT_GE (releasedAt, 0);
        // 14 crossings, the first ones of the fade through the band filters
        // still loud.
        const double crossings = releasedAt / periodFrames;
        EXPECT_GE (crossings, 13.0);
        EXPECT_LE (crossings, 19.0);

        // Released: a quiet tone plays at its own pitch again.
        const auto n = 2 * kPitchSecond;
        auto rest = rig.run (testkit::sine (hz, kPitchRate, n, 2.0e-5));
        const double out = testkit::medianCrossingFrequency (rest.data() + n - kPitchSecond, kPitchSecond, kPitchRate);
        EXPECT_NEAR (testkit::cents (out, hz), 0.0, 5.0) << out << " Hz";
    }
}
