/*
 * Checks the channel tone controls by sending sine tones through them and comparing the gain at
 * chosen frequencies with the lookup tables and expected curves. Knobs run from 0 to 255, with
 * parameter 0 for high, 1 for mid and 2 for low. A knob is set before the measurement, and the
 * same object, with its filter state, often serves several measurements in a row. EqIso selects a
 * control by mode and makes the change inside process, so a requested mode shows only once audio
 * runs.
 */
#include "Source/mixer/EqIso.h"
#include "Source/mixer/EqTables.h"
#include "support/Signals.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace vqxfrm;

namespace
{
template <typename Component>
double gainDb (Component& c, double f, int blockSize = 512)
{
    return testkit::stereoGainDb ([&] (float* l, float* r, int n) { c.processStereo (l, r, n); }, f, 44100.0, blockSize);
}

double eqIsoGainDb (EqIso& eq, double f)
{
    return testkit::stereoGainDb ([&] (float* l, float* r, int n)
    {
        float* ch[] = { l, r };
        eq.process ({ ch, 2, n });
    }, f);
}

const double kSweep[] = { 20, 31.5, 50, 80, 125, 200, 284, 315, 500, 800, 1000, 1250, 2000, 3150,
                          4649, 5000, 8000, 10000, 13000, 16000, 20000 };
} // namespace

TEST (EqTables, GainAndQAtTheirTellingIndexes)
{
    EXPECT_NEAR (eqtables::gainDb()[0], -26.375, 0.001);
    // Entry 238 is the flat point and must be exactly zero; 238 entries of cut lie below it and
    // 249 of boost lead up to 487.
    EXPECT_EQ (eqtables::gainDb()[238], 0.0f);
    EXPECT_NEAR (eqtables::gainDb()[487], 6.0032, 0.0001);
    EXPECT_NEAR (eqtables::qTable (0)[238], 0.08019, 1e-5);
    EXPECT_NEAR (eqtables::qTable (0)[0], 1.6706, 1e-4);
    EXPECT_NEAR (eqtables::qTable (2)[487], 0.16006, 1e-5);
    EXPECT_NEAR (eqtables::qTable (1)[238], 0.11026119, 1e-7);
    // Eight knob steps share the flat entry, so a knob slightly off its centre still changes
    // nothing.
    for (int k = 124; k <= 131; ++k)
        EXPECT_EQ (eqtables::knobIndex()[(size_t) k], 238);
    EXPECT_EQ (eqtables::isolatorGain()[0], 0.0f);
    // 1.9952623 is 10^(6/20), a boost of 6 dB, already reached at step 253.
    EXPECT_NEAR (eqtables::isolatorGain()[255], 1.9952623f, 1e-6);
    EXPECT_NEAR (eqtables::isolatorGain()[253], 1.9952623f, 1e-6);
}

TEST (Equalizer, LowKnobAtItsEnds)
{
    Equalizer eq;
    eq.setParameter (2, 0.0f);
    EXPECT_NEAR (gainDb (eq, 70.0), -26.375, 0.01);
    eq.setParameter (2, 255.0f);
    // The index moves one entry per 14 samples, so going from 0 to 487 takes 6818 samples, about
    // 155 ms; the expected gain holds only after that walk.
    EXPECT_NEAR (gainDb (eq, 70.0), 6.003, 0.01);
    for (float k : { 124.0f, 127.0f, 131.0f })
    {
        eq.setParameter (2, k);
        EXPECT_NEAR (gainDb (eq, 70.0), 0.0, 1e-4) << k;
    }
}

TEST (Equalizer, HighAndMidKnobsAtTheirCentres)
{
    Equalizer eq;
    eq.setParameter (0, 0.0f);
    EXPECT_NEAR (gainDb (eq, 13000.0), -26.375, 0.01);
    eq.setParameter (0, 127.0f);
    eq.setParameter (1, 255.0f);
    EXPECT_NEAR (gainDb (eq, 1000.0), 6.003, 0.01);
}

TEST (Equalizer, KnobJumpWalksOneEntryPerFourteenSamples)
{
    Equalizer eq;
    eq.setParameter (1, 0.0f);
    std::vector<float> l (512, 0.0f), r (512, 0.0f);
    eq.processStereo (l.data(), r.data(), 512);
    // 512 / 14 is 36.6 and the group already begun counts as a step, so the index has gone from
    // 238 to 201 on its way to 0.
    EXPECT_EQ (eq.getCurrentIndex (1), 238 - 37);
}

TEST (Isolator, KilledLowBandAndUntouchedMids)
{
    Isolator iso;
    iso.setParameter (2, 0.0f);
    EXPECT_NEAR (gainDb (iso, 60.0), -54.0, 0.3);
    // 14.1 dB less than at 60 Hz over 0.585 of an octave is a slope of about 24 dB per octave.
    EXPECT_NEAR (gainDb (iso, 40.0), -68.1, 0.3);
    EXPECT_NEAR (gainDb (iso, 1000.0), 0.0, 0.1);
    iso.setParameter (2, 255.0f);
    EXPECT_NEAR (gainDb (iso, 30.0), 6.0, 0.1);
}

TEST (ChannelToneControls, AllKnobsAtCentreAreFlat)
{
    for (int mode : { 0, 1, 3 })
    {
        EqIso eq (44100.0, 512);
        eq.requestMode (mode);
        for (double f : kSweep)
            EXPECT_NEAR (eqIsoGainDb (eq, f), 0.0, 0.05) << "mode " << mode << " at " << f << " Hz";
    }
}

TEST (EqualizerQRB2, ShelfLawAndBlocksAboveCapacity)
{
    EXPECT_NEAR (EqualizerQRB2::shelfGainDb (0.0f), -26.0, 1e-4);
    EXPECT_EQ (EqualizerQRB2::shelfGainDb (126.0f), 0.0);
    EXPECT_EQ (EqualizerQRB2::shelfGainDb (129.0f), 0.0);
    EXPECT_NEAR (EqualizerQRB2::shelfGainDb (255.0f), 6.0, 1e-4);

    EqualizerQRB2 eq;   // prepared for 512-sample blocks
    eq.setParameter (2, 0.0f);
    // A 2048-sample block is processed in pieces, not left untouched.
    const double low = gainDb (eq, 40.0, 2048);
    EXPECT_LT (low, -20.0);
    EXPECT_EQ (eq.processStereo (nullptr, nullptr, 0), 0);
}

TEST (EqIso, ModeSwitchFadesOutAndIn)
{
    EqIso eq (44100.0, 512);
    eq.requestMode (3);
    std::vector<float> l (512, 0.5f), r (512, 0.5f);
    float* ch[] = { l.data(), r.data() };
    eq.process ({ ch, 2, 512 });
    // A DC input: 145 samples fade to silence, 145 fade back in.
    EXPECT_NEAR (l[0], 0.5f, 1e-3);
    EXPECT_NEAR (l[145], 0.0f, 1e-3);
    // Both fades end by sample 290, so sample 400 lies well past them.
    EXPECT_GT (l[400], 0.45f);
    EXPECT_EQ (eq.getParameter (0), 127.0f);

    // An unknown mode fades out and back in on the same control.
    eq.requestMode (7);
    // process works in place, so the input is written again; filling keeps the storage, and the
    // pointers in ch stay valid.
    std::fill (l.begin(), l.end(), 0.5f);
    std::fill (r.begin(), r.end(), 0.5f);
    eq.process ({ ch, 2, 512 });
    EXPECT_NEAR (l[145], 0.0f, 1e-3);
    EXPECT_GT (l[400], 0.45f);
}
