/*
 * Checks the DJ mixer by rendering tones through an OfflineMixerRig and measuring its outputs,
 * meters and reported state. Inputs 0/1 feed deck 0 and 2/3 deck 1; outputs 0/1 carry the master,
 * 2/3 the headphones and 4 the recorder feed. Controls are normalised floats that the mixer keeps
 * in steps of 1/255 or 1/1023, and setters return 0 for a change and 3 for a refusal or no change.
 * Some state settles only while audio runs and held levels move only on a meter tick, so the cases
 * render and tick before reading them.
 */
#include "Source/mixer/OfflineMixerRig.h"
#include "support/RealtimeGuard.h"
#include "support/Signals.h"
#include "support/SimulatedAudioThread.h"
#include "support/ToneMeasure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

using namespace vqxfrm;

namespace
{
constexpr double kRate = 44100.0;
using Signal = std::vector<float>;

Signal toneAt (double db, double f, long long n)
{
    // The level is that of the sine's peak: -20 dB gives an amplitude of 0.1.
    return testkit::sine (f, kRate, (size_t) n, std::pow (10.0, db / 20.0));
}

double levelDb (const Signal& s, double f, long long from)
{
    const auto n = (long long) s.size() - from;
    // A whole number of periods.
    const auto periods = std::floor ((double) n * f / kRate);
    const auto count = (size_t) std::lround (periods * kRate / f);
    return 20.0 * std::log10 (testkit::toneAmplitude (s.data() + from, count, f, kRate));
}

void setNeutral (DjMixerUnit& m, int channel)
{
    // Step 253 is the trim's unity point: with it the recorder feed comes out at the input level.
    m.setDigitalTrim (channel, 253.0f / 255.0f);
    for (int band = 0; band < 3; ++band)
        m.setEqualizer (channel, band, 127.0f / 255.0f);
    m.setChannelFader (channel, 1.0f);
    m.setCrossFaderAssign (channel, 2);
    // Step 818 is almost unity, about 0.04 dB down, which is why the master reads -20.04 for a -20
    // dB tone.
    m.setMasterVolume (818.0f / 1023.0f);
}

// Energy above 2 kHz relative to the tone's energy, in dB (direct DFT bins).
double highBandRelativeDb (const Signal& s, double tone)
{
    // The transform needs a power of two. Only whole frames are analysed, and a signal shorter
    // than one frame gives 0 / 0, so callers must pass at least 8192 samples.
    const size_t n = 8192;
    double total = 0.0, high = 0.0, toneEnergy = 0.0;
    for (size_t start = 0; start + n <= s.size(); start += n)
    {
        std::vector<std::complex<double>> x (n);
        for (size_t i = 0; i < n; ++i)
        {
            // A Hann window: without it the tone's own leakage would reach above 2 kHz and hide a
            // small click.
            const double w = 0.5 - 0.5 * std::cos (2.0 * M_PI * (double) i / (double) (n - 1));
            x[i] = s[start + i] * w;
        }
        // Radix-2 FFT.
        for (size_t i = 1, j = 0; i < n; ++i)
        {
            size_t bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap (x[i], x[j]);
        }
        // Merges transforms of half the length into ones of length len, doubling from 2 to 8192 in
        // 13 passes.
        for (size_t len = 2; len <= n; len <<= 1)
        {
            const auto w = std::polar (1.0, -2.0 * M_PI / (double) len);
            for (size_t i = 0; i < n; i += len)
            {
                std::complex<double> wk (1.0);
                for (size_t k = 0; k < len / 2; ++k, wk *= w)
                {
                    // Both values are read before either is overwritten, as the transform runs in
                    // place.
                    const auto u = x[i + k], v = x[i + k + len / 2] * wk;
                    x[i + k] = u + v;
                    x[i + k + len / 2] = u - v;
                }
            }
        }
        // Bin 0 is DC, and for real input the upper half mirrors the lower, so both are left out.
        for (size_t k = 1; k < n / 2; ++k)
        {
            const double f = (double) k * kRate / (double) n, e = std::norm (x[k]);
            total += e;
            if (f > 2000.0)
                high += e;
            // Bins are 5.38 Hz apart, so 30 Hz either side takes in the window's spread; for a 100
            // Hz tone these are bins 14 to 24.
            if (std::abs (f - tone) < 30.0)
                toneEnergy += e;
        }
    }
    (void) total;
    // The sums hold squared magnitudes, hence 10 rather than 20 times the logarithm.
    return 10.0 * std::log10 (high / toneEnergy);
}
} // namespace

TEST (DjMixerUnit, BuiltWithFourteenInputsAndEightOutputs)
{
    OfflineMixerRig rig;
    EXPECT_EQ (rig.getNumInputs(), 14);
    EXPECT_EQ (rig.getNumOutputs(), 8);
    DjMixerConfig big;
    big.numDeckChannels = 4;
    OfflineMixerRig four (kRate, 512, big);
    // Two decks give 2 * (2 + 3) + 4 = 14 inputs by the same sum, and four give 18.
    EXPECT_EQ (four.getNumInputs(), 2 * (4 + 3) + 4);
    EXPECT_EQ (four.getNumOutputs(), 10);
}

TEST (DjMixerUnit, FreshMixerDefaults)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    EXPECT_TRUE (m.isMixerEnabled());
    // Already enabled, so the call changes nothing and answers 3.
    EXPECT_EQ (m.setMixerEnabled (true), 3);
    // The lowest finite float means no level has been held yet; a channel outside the decks reads
    // 0 instead, as channel 7 does below.
    EXPECT_EQ (m.getMasterLevel (true), -3.4028235e38f);
    EXPECT_EQ (m.getChannelLevel (1, false), -3.4028235e38f);
    EXPECT_EQ (m.getChannelLevel (7, true), 0.0f);
    EXPECT_FLOAT_EQ (m.getMasterVolume(), 512.0f / 1023.0f);
    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (m.getCrossFaderAssign (ch), 2);
        EXPECT_EQ (m.getChannelFader (ch), 1.0f);
        EXPECT_FLOAT_EQ (m.getDigitalTrim (ch), 127.0f / 255.0f);
        EXPECT_FLOAT_EQ (m.getEqualizer (ch, 1), 127.0f / 255.0f);
        // There are three bands, 0 to 2; band 3 reads as step -1 on the 255 scale.
        EXPECT_FLOAT_EQ (m.getEqualizer (ch, 3), -1.0f / 255.0f);
        EXPECT_FALSE (m.isHeadphoneCue (ch));
    }
    EXPECT_EQ (m.getChannelFaderCurve(), 0);
    EXPECT_FLOAT_EQ (m.getHeadphoneCueLevel(), 127.0f / 255.0f);
    EXPECT_EQ (m.getRateHeadphoneCueMix(), 0.0f);
    EXPECT_FALSE (m.isHeadphoneMasterCue());
    EXPECT_FALSE (m.isSamplerCue());
    EXPECT_TRUE (m.isSamplerOnAir());
    EXPECT_EQ (m.unsupportedControl(), 2);
    EXPECT_EQ (m.getConfig().channelRecords.size(), 2u);
    EXPECT_EQ (m.getConfig().channelRecords[0].trim, 0.5f);
}

TEST (DjMixerUnit, ChannelIndexesOutsideTheDecksAreRefused)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    // Covers a negative index, the first one past the two decks and one far outside. Setters
    // answer 3 while getters fall back to zero, null or false.
    for (int bad : { -1, 2, 100 })
    {
        EXPECT_EQ (m.setDigitalTrim (bad, 0.5f), 3);
        EXPECT_EQ (m.setEqualizer (bad, 0, 0.5f), 3);
        EXPECT_EQ (m.setChannelFader (bad, 0.5f), 3);
        EXPECT_EQ (m.setCrossFaderAssign (bad, 0), 3);
        EXPECT_EQ (m.setHeadphoneCue (bad, true), 3);
        EXPECT_EQ (m.setChannelMute (bad, true), 3);
        EXPECT_EQ (m.setEffectUnit (nullptr, bad, 0), 3);
        EXPECT_EQ (m.getDigitalTrim (bad), 0.0f);
        EXPECT_EQ (m.getChannelFader (bad), 0.0f);
        EXPECT_EQ (m.getChannelLevelMeter (bad), nullptr);
        EXPECT_EQ (m.getChannelEnvelope (bad), nullptr);
        EXPECT_FALSE (m.isChannelOnAir (bad));
        EXPECT_FALSE (m.isChannelMuted (bad));
    }
    EXPECT_EQ (m.setEqualizer (0, 3, 0.5f), 3);
}

TEST (DjMixerUnit, NeutralPathAndDefaultsOnTheMasterOutput)
{
    const long long n = (long long) kRate;
    const auto tone = toneAt (-20.0, 1000.0, n);
    {
        OfflineMixerRig rig;
        setNeutral (rig.mixer(), 0);
        auto out = rig.render ({ tone, tone }, n);
        // Only the second half is measured, which leaves out the settling at the start.
        EXPECT_NEAR (levelDb (out[0], 1000.0, n / 2), -20.04, 0.01);
        EXPECT_NEAR (levelDb (out[1], 1000.0, n / 2), -20.04, 0.01);
        // The recorder feed (before the master volume) is the neutral strip.
        EXPECT_NEAR (levelDb (out[4], 1000.0, n / 2), -20.0, 0.005);
        EXPECT_LT (testkit::peakDb (out[6]), -200.0);
    }
    {
        OfflineMixerRig rig;
        auto out = rig.render ({ tone, tone }, n);
        EXPECT_NEAR (levelDb (out[0], 1000.0, n / 2), -40.28, 0.01);
    }
}

TEST (DjMixerUnit, NeutralPathWithMasterStageOffNullsAgainstTheInput)
{
    const long long n = (long long) kRate / 2;
    const auto tone = toneAt (-20.0, 1000.0, n);
    OfflineMixerRig rig;
    setNeutral (rig.mixer(), 1);
    rig.mixer().setMasterVolumeEnabled (false);
    // Switching the master stage off bypasses the volume but leaves the stored setting readable.
    EXPECT_FLOAT_EQ (rig.mixer().getMasterVolume(), 818.0f / 1023.0f);
    auto out = rig.render ({ {}, {}, tone, tone }, n);
    double worst = 0.0;
    // The first 4096 frames are skipped so that settling does not count as an error.
    for (long long i = 4096; i < n; ++i)
        worst = std::max (worst, (double) std::abs (out[0][(size_t) i] - tone[(size_t) i]));
    // -120 dB is a difference of one millionth of full scale, against a tone peak of 0.1. An exact
    // match has no finite level, so it is given -400.
    EXPECT_LT (worst > 0.0 ? 20.0 * std::log10 (worst) : -400.0, -120.0);
}

TEST (DjMixerUnit, HeadphoneCueIgnoresFaderAndCrossfader)
{
    const long long n = (long long) kRate / 2;
    const auto tone = toneAt (-20.0, 1000.0, n);
    // The second case has the fader fully down, yet the cue level must be the same as in the
    // others.
    for (auto [fader, xfader, assign] : { std::tuple { 1.0f, 0.0f, 2 }, { 0.0f, 1.0f, 0 }, { 0.3f, 0.5f, 1 } })
    {
        OfflineMixerRig rig;
        auto& m = rig.mixer();
        m.setDigitalTrim (0, 253.0f / 255.0f);
        m.setHeadphoneCue (0, true);
        m.setHeadphoneCueLevel (127.0f / 255.0f);
        m.setRateHeadphoneCueMix (0.0f);
        m.setChannelFader (0, fader);
        m.setCrossFader (xfader);
        m.setCrossFaderAssign (0, assign);
        auto out = rig.render ({ tone, tone }, n);
        // With neutral trim and a cue-only mix, the cue level at step 127 accounts for the whole
        // 15.74 dB of loss.
        EXPECT_NEAR (levelDb (out[2], 1000.0, n / 2), -20.0 - 15.74, 0.01) << fader << " " << xfader;
    }
}

TEST (DjMixerUnit, ControlChangesUnderALowToneDoNotClick)
{
    const long long n = 2 * (long long) kRate;
    const auto tone = toneAt (-6.0, 100.0, n);
    using Change = std::function<void (DjMixerUnit&)>;
    const std::vector<std::pair<const char*, Change>> changes {
        { "eq knob", [] (DjMixerUnit& m) { m.setEqualizer (0, 2, 0.0f); } },
        { "eq mode", [] (DjMixerUnit& m) { m.setEqualizerMode (3); } },
        { "isolator", [] (DjMixerUnit& m) { m.setEqualizerMode (0); } },
        { "assign", [] (DjMixerUnit& m) { m.setCrossFaderAssign (0, 1); } },
        { "fader", [] (DjMixerUnit& m) { m.setChannelFader (0, 0.3f); } },
        { "trim", [] (DjMixerUnit& m) { m.setDigitalTrim (0, 1.0f); } },
        { "mute", [] (DjMixerUnit& m) { m.setChannelMute (0, true); } },
    };
    for (const auto& [name, change] : changes)
    {
        OfflineMixerRig rig;
        setNeutral (rig.mixer(), 0);
        // The init-capture gives change a name of its own, since C++17 does not let a lambda
        // capture a structured binding directly.
        auto out = rig.render ({ tone, tone }, n, [&, &change = change] (long long frame)
        {
            if (frame == (long long) kRate + 512 * 3)
                change (rig.mixer());
        });
        // Dropping the first second keeps the start of the tone out of the measurement; the 44100
        // samples left hold five whole frames.
        const Signal second (out[0].begin() + (long) kRate, out[0].end());
        EXPECT_LT (highBandRelativeDb (second, 100.0), -60.0) << name;
    }
}

TEST (DjMixerUnit, MasterMeterAndHeldLevels)
{
    const long long n = 4410;
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    setNeutral (m, 0);
    m.setMasterVolumeEnabled (false);
    auto* meter = m.getMasterLevelMeter();
    ASSERT_NE (meter, nullptr);
    Signal left = toneAt (-6.0, 1000.0, n), right (n, 0.0f);
    rig.render ({ left, right }, n);
    int bar = 0, hold = 0;
    meter->getLevel (&bar, &hold, 0);
    // The meter reports whole decibels and reads -7 for this tone, while the held level below
    // keeps the fraction.
    EXPECT_EQ (bar, -7);
    EXPECT_EQ (hold, -7);
    // The held levels are updated by the tick, not by rendering; before it they would still show
    // no reading.
    rig.tickMeters();
    EXPECT_NEAR (m.getMasterLevel (true), -6.0, 0.05);
    // The right input is silent, so its side still has no held level.
    EXPECT_EQ (m.getMasterLevel (false), -3.4028235e38f);
    rig.render ({}, 512);
    rig.tickMeters();
    EXPECT_NEAR (m.getMasterLevel (true), -8.0, 0.05);   // falls 2 dB per tick
}

TEST (DjMixerUnit, ChannelMeterThroughTheStrip)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    setNeutral (m, 1);
    auto* meter = m.getChannelLevelMeter (1);
    ASSERT_NE (meter, nullptr);
    rig.render ({ {}, {}, toneAt (-6.0, 1000.0, 4410), Signal (4410, 0.0f) }, 4410);
    int bar = 0, hold = 0;
    meter->getLevel (&bar, &hold, 0);
    EXPECT_EQ (bar, -7);
    EXPECT_EQ (hold, -7);
    meter->getLevel (&bar, &hold, 1);
    // A silent side reads the meter's floor of -100, independently of the left side.
    EXPECT_EQ (bar, -100);
}

TEST (DjMixerUnit, AudibleAtMinusFortyFourButNotFortyFive)
{
    // The two levels bracket the threshold. The controls are the same in both runs, so the deck is
    // on air each time and only the measured level decides whether it is audible.
    for (auto [db, audible] : { std::pair { -43.5, true }, { -44.5, false } })
    {
        OfflineMixerRig rig;
        auto& m = rig.mixer();
        setNeutral (m, 0);
        const auto tone = toneAt (db, 1000.0, 8820);
        rig.render ({ tone, tone }, 8820);
        rig.tickMeters();
        EXPECT_TRUE (m.isChannelOnAir (0));
        EXPECT_EQ (m.isChannelAudible (0), audible) << db;
    }
}

TEST (DjMixerUnit, OnAirRules)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    EXPECT_TRUE (m.isChannelOnAir (0));
    m.setMasterVolume (22.0f / 1023.0f);
    // Master step 22 counts as closed and 23 as open.
    EXPECT_FALSE (m.isChannelOnAir (0));
    m.setMasterVolume (23.0f / 1023.0f);
    EXPECT_TRUE (m.isChannelOnAir (0));

    m.setCrossFaderAssign (0, 0);
    rig.render ({}, 1024);   // the assignment takes effect in the audio
    m.setCrossFader (1.0f);   // at the far end: the grace flag is set
    EXPECT_TRUE (m.isCrossFaderAtEdge());
    EXPECT_TRUE (m.isChannelOnAir (0));
    // Calling the timer directly ends the grace period without waiting; only then does the closed
    // crossfader take the deck off air.
    m.timerCallback (DjMixerUnit::kEdgeTimer);   // 300 ms later
    EXPECT_FALSE (m.isChannelOnAir (0));
    // 0.002 * 1023 is about 2, so a position near the end counts as the edge too.
    m.setCrossFader (0.002f);
    EXPECT_TRUE (m.isCrossFaderAtEdge());
    m.setCrossFader (0.0f);   // the next move clears it, even to an end
    EXPECT_FALSE (m.isCrossFaderAtEdge());

    // The crossfader goes back to the middle so that it cannot decide the checks that follow.
    m.setCrossFader (0.5f);
    m.setChannelFaderCurve (0);   // threshold 23
    m.setChannelFader (0, 22.0f / 1023.0f);
    EXPECT_FALSE (m.isChannelOnAir (0));
    m.setChannelFader (0, 1.0f);
    m.setEqualizerMode (0);
    for (int band = 0; band < 3; ++band)
        m.setEqualizer (0, band, 2.0f / 255.0f);
    // Mode 0 is the isolator, whose bands can be cut to silence, so three bands at step 2 close
    // the channel. In mode 1 the same knob positions leave it on air.
    EXPECT_FALSE (m.isChannelOnAir (0));
    m.setEqualizerMode (1);
    EXPECT_TRUE (m.isChannelOnAir (0));
    m.setDigitalTrim (0, 2.0f / 255.0f);
    EXPECT_FALSE (m.isChannelOnAir (0));
}

TEST (DjMixerUnit, DisablingPutsEachDeckOnItsOwnPairAndEnablingRestoresSettings)
{
    const long long n = (long long) kRate / 2;
    const auto tone = toneAt (-20.0, 1000.0, n);
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    m.setDigitalTrim (1, 0.7f);
    m.setEqualizerMode (3);
    m.setEqualizer (1, 0, 0.2f);
    m.setEqualizer (1, 2, 0.9f);
    m.setCrossFaderAssign (1, 1);
    m.setChannelFader (1, 0.6f);
    m.setHeadphoneCue (1, true);
    // Lets the assignment and the cue take effect in the audio before the mixer is switched off.
    rig.render ({}, 4096);

    EXPECT_EQ (m.setMixerEnabled (false), 0);
    EXPECT_FALSE (m.isMixerEnabled());
    EXPECT_TRUE (m.isChannelOnAir (1));
    m.setChannelFader (1, 0.4f);   // stored, comes back on enabling
    auto out = rig.render ({ {}, {}, tone, tone }, n);
    // Deck 1 on outputs 2/3 through its limiter, at trim 0.5 (step 128).
    const double trimDb = 20.0 * std::log10 (1.0 / 30.0 + 94.0 * 0.6 / 169.0);
    EXPECT_NEAR (levelDb (out[2], 1000.0, n / 2), -20.0 + trimDb, 0.02);
    // Deck 0 gets no input, so silence here shows that deck 1 no longer reaches the master pair.
    EXPECT_LT (testkit::peakDb (Signal (out[0].begin() + n / 2, out[0].end())), -200.0);

    EXPECT_EQ (m.setMixerEnabled (false), 3);
    EXPECT_EQ (m.setMixerEnabled (true), 0);
    EXPECT_NEAR (m.getDigitalTrim (1), std::nearbyint (0.7f * 255.0f) / 255.0f, 1e-6);
    EXPECT_EQ (m.getEqualizerMode(), 3);
    EXPECT_NEAR (m.getEqualizer (1, 0), std::nearbyint (0.2f * 255.0f) / 255.0f, 1e-6);
    EXPECT_NEAR (m.getEqualizer (1, 2), std::nearbyint (0.9f * 255.0f) / 255.0f, 1e-6);
    // The value set while the mixer was off wins over the earlier 0.6. It returns on the fader's
    // grid: 0.4 * 1023 = 409.2, kept as 409 / 1023 = 0.3998.
    EXPECT_NEAR (m.getChannelFader (1), std::nearbyint (0.4f * 1023.0f) / 1023.0f, 1e-6);
    // The assignment and the cue are read only after more audio has run, as they settle there.
    rig.render ({}, 4096);
    EXPECT_EQ (m.getCrossFaderAssign (1), 1);
    EXPECT_TRUE (m.isHeadphoneCue (1));
}

TEST (DjMixerUnit, DigitalTrimSwitch)
{
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    m.setDigitalTrim (0, 0.3f);
    EXPECT_EQ (m.setDigitalTrimEnabled (false), 0);
    // With trim switched off the getter reports unity, not the stored 0.3.
    EXPECT_EQ (m.getDigitalTrim (0), 1.0f);
    m.setDigitalTrim (0, 0.8f);   // only remembered while trim is off
    EXPECT_EQ (m.getDigitalTrim (0), 1.0f);
    m.setDigitalTrimEnabled (true);
    // The value set in the meantime comes back, not 0.3: 0.8 * 255 is step 204.
    EXPECT_NEAR (m.getDigitalTrim (0), std::nearbyint (0.8f * 255.0f) / 255.0f, 1e-6);
}

TEST (DjMixerUnit, BlockWhileTheGraphIsLockedIsSilentAndDoesNotWait)
{
    OfflineMixerRig rig;
    auto buffer = rig.makeBlockBuffer();
    testkit::SimulatedAudioThread audio;
    bool done = false;
    {
        // Held on this thread while the block is rendered through SimulatedAudioThread. JUCE's
        // CriticalSection is re-entrant, so rendering on the holding thread would get the lock and
        // prove nothing.
        const juce::ScopedLock held (rig.mixer().getInnerGraph().getCallbackLock());
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 0.5f, buffer.getNumSamples());
        audio.renderBlock ([&] (int)
        {
            rig.processBlock (buffer);
            done = true;
        });
    }
    EXPECT_TRUE (done);
    EXPECT_EQ (buffer.getMagnitude (0, buffer.getNumSamples()), 0.0f);
}

TEST (DjMixerUnit, RenderingAllocatesNothingAndTakesNoLock)
{
    // Without the guard nothing would be counted and the test would pass without checking
    // anything.
    if (! testkit::RealtimeGuard::isAvailable())
        GTEST_SKIP() << "real-time guard inactive in this build";
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    m.getChannelLevelMeter (0);
    auto buffer = rig.makeBlockBuffer();
    testkit::SimulatedAudioThread audio;
    const auto tone = toneAt (-10.0, 440.0, 512);
    auto fill = [&]
    {
        for (int c = 0; c < 4; ++c)
            buffer.copyFrom (c, 0, tone.data(), 512);
    };
    fill();
    audio.renderBlock ([&] (int) { rig.processBlock (buffer); });   // the graph sizes its buffers once
    // The first block may allocate while the graph sizes its buffers, so counting starts after it.
    testkit::RealtimeGuard::resetViolations();
    constexpr int blocks = 50;
    for (int i = 0; i < blocks; ++i)
    {
        // The changes are spread over the run so that blocks are rendered before, between and
        // after them: mode and assignment at 10, mixer off at 20 and on at 25, another mode at 30.
        if (i == 10)
        {
            m.setEqualizerMode (0);
            m.setCrossFaderAssign (0, 0);
            m.getChannelLevelMeter (1);
        }
        if (i == 20 || i == 25)
        {
            EXPECT_EQ (m.setMixerEnabled (i == 25), 0);
        }
        if (i == 30)
            m.setEqualizerMode (3);
        // Rendering overwrites the buffer, so the four deck inputs are filled again before each
        // block.
        fill();
        audio.renderBlock ([&] (int) { rig.processBlock (buffer); });
    }
    using Kind = testkit::RealtimeGuard::Kind;
    // Locks are printed as an average per block, allocations and frees as totals for the run.
    std::printf ("mixer render: %.1f locks, %llu allocations and %llu frees per %d blocks with a mixer toggle\n",
                 double (testkit::RealtimeGuard::violationCount (Kind::lock)) / blocks,
                 (unsigned long long) testkit::RealtimeGuard::violationCount (Kind::allocate),
                 (unsigned long long) testkit::RealtimeGuard::violationCount (Kind::free), blocks);
    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
}

namespace
{
// An effect unit that logs its tag and insert position on each call and halves the signal. Several
// units write to one log, which makes their order relative to each other visible. The log is held
// by reference and must outlive the unit.
struct RecordingFxUnit : AbstractFxUnit
{
    explicit RecordingFxUnit (std::vector<std::pair<int, int>>& log, int tag)
        : AbstractFxUnit (nullptr, nullptr, kNoUnitId), calls (log), tag (tag)
    {
    }
    void applySamplingRate() override { ++rateCalls; }
    void applyBufferSize() override {}
    int process (int position, ChannelSet& block) override
    {
        calls.emplace_back (tag, position);
        for (int c = 0; c < block.numChannels; ++c)
            for (int i = 0; i < block.numSamples; ++i)
                block.channels[c][i] *= 0.5f;
        return 0;
    }
    int getNumEffectLayers() const override { return 2; }
    // layer indexes layerIds directly, so it must stay below the two layers reported above.
    void setEffectLayerStripIdentity (int layer, int id) override { layerIds[(size_t) layer] = id; }

    std::vector<std::pair<int, int>>& calls;
    int tag;
    int rateCalls = 0;
    // -5 differs from the identities the test expects, so a layer that was never told its strip
    // stands out.
    std::array<int, 2> layerIds { -5, -5 };
};
} // namespace

TEST (DjMixerUnit, EffectUnitsRunAtEveryInsertInRowOrder)
{
    std::vector<std::pair<int, int>> calls;
    // Declared before the rig, so the units are destroyed after the mixer that holds pointers to
    // them.
    RecordingFxUnit beat (calls, 2), colour (calls, 0), master (calls, 9);
    OfflineMixerRig rig;
    auto& m = rig.mixer();
    // Row 2 is registered before row 0 on purpose, so that the expected order can come only from
    // the row.
    m.setEffectUnit (&beat, 1, 2);
    m.setEffectUnit (&colour, 1, 0);
    m.setMasterEffectUnit (&master, 1);
    EXPECT_EQ (beat.stripIdentity, 1);
    EXPECT_EQ (beat.layerIds[1], 1);
    // The master unit gets -4 as its strip, which no deck index can equal.
    EXPECT_EQ (master.stripIdentity, -4);
    EXPECT_EQ (beat.samplingRate, 44100.0);
    rig.render ({}, 512);

    std::vector<int> colourPositions, beatPositions;
    for (size_t i = 0; i < calls.size(); ++i)
    {
        if (calls[i].first == 0)
        {
            colourPositions.push_back (calls[i].second);
            // Guards the read of the next entry: a row 0 call at the very end of the log would
            // have no row 2 call after it.
            ASSERT_LT (i + 1, calls.size());
            EXPECT_EQ (calls[i + 1], std::make_pair (2, calls[i].second));   // row 2 right after row 0
        }
        if (calls[i].first == 2)
            beatPositions.push_back (calls[i].second);
    }
    // One block visits the deck's inserts in this order, so the positions follow the signal path
    // and do not simply count up.
    EXPECT_EQ (colourPositions, (std::vector<int> { 1, 2, 6, 3, 7 }));
    EXPECT_EQ (beatPositions, colourPositions);
    // The master unit runs once per block, at position 5, and not once for each deck.
    EXPECT_EQ (std::count (calls.begin(), calls.end(), std::make_pair (9, 5)), 1);
}
