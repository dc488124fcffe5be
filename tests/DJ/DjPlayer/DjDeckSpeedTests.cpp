// The deck's speed model heard on generated tones: tempo with and without
// master tempo, vinyl start and stop ramps, bend slopes, the semitones of a
// tempo ratio and the refused key shift.
#include "DeckTestRig.h"

#include "support/Signals.h"

#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using decktest::DeckRig;

constexpr double kRate = 44100.0;

// Seconds between the first and the last sample above the threshold.
double audibleSeconds (const std::vector<float>& signal, float threshold = 0.02f)
{
    std::size_t first = signal.size(), last = 0;
    for (std::size_t i = 0; i < signal.size(); ++i)
        if (std::abs (signal[i]) > threshold)
        {
            first = std::min (first, i);
            last = i;
        }
    return first < last ? static_cast<double> (last - first) / kRate : 0.0;
}

// Only the end is clamped to the signal, so the signal must reach past fromSeconds; otherwise to -
// from would wrap around as an unsigned value.
double frequencyBetween (const std::vector<float>& signal, double fromSeconds, double toSeconds)
{
    const auto from = static_cast<std::size_t> (fromSeconds * kRate);
    const auto to = std::min (signal.size(), static_cast<std::size_t> (toSeconds * kRate));
    return testkit::peakFrequency (signal.data() + from, to - from, kRate);
}

float deckSpeed (DeckRig& rig, int deck = 0)
{
    return rig.deck (deck).getPlayState()->getXSpeed();
}

TEST (DeckTempo, WithoutMasterTempoThePitchFollowsTheTempo)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 10.0);
    const auto out = rig.runScript ("0 deck1 load " + track + "\n0 deck1 tempo 0.06\n0 deck1 play\n", 11000.0);

    // 440 Hz at 1.06 times the speed is 466.4 Hz. The 10 s track then lasts 10 / 1.06, about 9.43
    // s, checked to within one block of 512 samples.
    EXPECT_NEAR (frequencyBetween (out, 1.0, 5.0), 466.4, 466.4 * 0.0005);
    EXPECT_NEAR (audibleSeconds (out), 10.0 / 1.06, 512.0 / kRate);
}

TEST (DeckTempo, WithMasterTempoTheKeyStays)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 10.0);
    const auto out = rig.runScript (
        "0 deck1 load " + track + "\n0 deck1 mastertempo on\n0 deck1 tempo 0.06\n0 deck1 play\n", 11000.0);

    // Both checks are needed: the pitch must stay within a cent of 440 Hz while the length still
    // shrinks to about 9.43 s, which shows that the tempo change did take effect. The length may
    // be off by 0.5 percent, about 47 ms, which is wider than the one block allowed without master
    // tempo.
    EXPECT_NEAR (testkit::cents (frequencyBetween (out, 1.0, 5.0), 440.0), 0.0, 1.0);
    EXPECT_NEAR (audibleSeconds (out), 10.0 / 1.06, 10.0 / 1.06 * 0.005);
}

TEST (DeckVinyl, StartAndStopRampsAtOnePerSecond)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 8.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 vinylrates 0.001 0.001\n");
    rig.render (1);

    // A rate of 0.001 per millisecond is 1.0 per second, and a block lasts 512 / 44100 s. A full
    // ramp therefore needs 86.1 blocks: block 86 reaches 0.9985 and block 87 is cut to the end
    // value.
    const float step = 0.001f * 1000.0f * 512.0f / 44100.0f; // 0.01161
    std::vector<float> speeds;
    rig.command ("0 deck1 play");
    rig.render (87, nullptr, [&] (int) { speeds.push_back (deckSpeed (rig)); });
    // Index b holds the speed after block b + 1, so the first block already carries one whole
    // step.
    for (int b = 0; b < 86; ++b)
        ASSERT_NEAR (speeds[static_cast<std::size_t> (b)], step * static_cast<float> (b + 1), 1e-4f) << "start block " << b + 1;
    EXPECT_FLOAT_EQ (speeds[86], 1.0f); // block 87 plays exactly 1.0

    rig.render (40);
    // Emptied so that index 0 is the first block of the stop ramp; out likewise collects from the
    // pause on.
    speeds.clear();
    std::vector<int> levels;
    std::vector<float> out;
    rig.command ("0 deck1 pause");
    rig.render (90, &out, [&] (int) {
        speeds.push_back (deckSpeed (rig));
        levels.push_back (rig.deck (0).getCore().getFaderLevel());
    });

    for (int b = 0; b < 86; ++b)
        ASSERT_NEAR (speeds[static_cast<std::size_t> (b)], 1.0f - step * static_cast<float> (b + 1), 1e-4f) << "stop block " << b + 1;
    EXPECT_NEAR (speeds[85], 0.0015f, 1e-4f);
    // A further whole step would give about -0.010, so the ramp has to stop at exactly 0.
    EXPECT_EQ (speeds[86], 0.0f);
    // The fade-out runs inside block 87 and ends with its last sample.
    EXPECT_EQ (levels[85], vqxfrm::f2dsp::Attenuator::kFadeLength - 1);
    EXPECT_EQ (levels[86], 0);
    // Sample 87 * 512 is the first one after the fade's block, so the last three of the 90 blocks
    // must be exactly silent.
    for (std::size_t i = 87 * 512; i < out.size(); ++i)
        ASSERT_EQ (out[i], 0.0f) << "sample " << i;
    EXPECT_FALSE (rig.deck (0).getPlayState()->playing.load());
}

TEST (DeckBend, SlopeIntegratesEveryBlockUpToTheLimit)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 8.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 play\n");
    rig.render (20);

    std::vector<float> bends;
    auto* stretch = rig.deck (0).getStretchBehavior();
    rig.command ("0 deck1 slope 0.5");
    rig.render (10, nullptr, [&] (int) { bends.push_back (stretch->getBendRatioDiff()); });

    // The slope of 0.5 counts as 0.005 per millisecond, and a block lasts 512 / 44.1, about 11.6
    // ms.
    const float perBlock = 0.005f * 512.0f / 44.1f; // 0.0580
    for (int b = 0; b < 7; ++b)
        EXPECT_NEAR (bends[static_cast<std::size_t> (b)], perBlock * static_cast<float> (b + 1), 1e-4f) << "block " << b + 1;
    // Seven blocks add up to about 0.406; the eighth would make 0.464 and is held at the limit of
    // 0.42. The tenth block shows that the bend stays there while the slope is still on.
    EXPECT_FLOAT_EQ (bends[7], 0.42f);
    EXPECT_FLOAT_EQ (bends[9], 0.42f);

    std::vector<float> out;
    rig.render (100, &out);
    // Without master tempo the bend moves the pitch too: 440 * 1.42 is 624.8 Hz. The first 4096
    // samples are left out of the measurement.
    EXPECT_NEAR (testkit::peakFrequency (out.data() + 4096, out.size() - 4096, kRate), 624.8, 624.8 * 0.0005);
}

TEST (DeckTempo, SemitonesOfTheTempoRatio)
{
    DeckRig rig;
    auto* stretch = rig.deck (0).getStretchBehavior();
    EXPECT_EQ (stretch->getSemitoneBands().size(), 25u);

    // The semitones are 12 * log2 (1 + ratio), rounded: 0.06 gives 1.01 and so 1. Half a semitone
    // is a ratio of about 0.029302, which rounds up to 1, while 0.0293 lies just below it and
    // gives 0. A ratio of -1.0 means speed 0, which has no logarithm; -13 is expected for it.
    const struct
    {
        float ratio;
        int semitones;
    } cases[] = {
        { 0.06f, 1 }, { static_cast<float> (std::pow (2.0, 0.5 / 12.0) - 1.0), 1 }, { 0.0293f, 0 },
        { 0.0f, 0 },  { 1.0f, 12 },  { -1.0f, -13 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (stretch->convertSemitoneDiff (c.ratio), c.semitones) << c.ratio;

    // The script word refuses 1.5; the deck itself clamps it.
    std::string error;
    vqxfrm::MixCommand tooFast;
    // Parsing accepts the value; the range is checked only when the command is applied.
    ASSERT_EQ (vqxfrm::parseMixCommand ("deck1 tempo 1.5", tooFast), "");
    EXPECT_FALSE (vqxfrm::applyMixCommand (tooFast, rig.deck (0), error));
    EXPECT_EQ (error, "line 0: tempo takes a ratio difference from -1 to 1");
    static_cast<vqxfrm::IDjPlayerControl&> (rig.deck (0)).setBaseTempoRatio (nullptr, 1.5f);
    EXPECT_EQ (stretch->getBaseTempoRatioDiff(), 1.0f);
    EXPECT_EQ (stretch->getSemitoneDiff(), 12);
}

TEST (DeckKey, KeyShiftOnADeckWithoutThePitchShifterIsRefused)
{
    DeckRig rig;
    const auto track = rig.writeSine ("a.wav", 440.0, 6.0);
    rig.command ("0 deck1 load " + track + "\n0 deck1 play\n");
    rig.render (10);

    auto& deck = rig.deck (0);
    // The request and the direct call are both made, so the shift has to be refused on either
    // path. Three semitones would move the tone by 300 cents, far outside the one cent allowed
    // below.
    deck.getStretchBehavior()->reqShiftPlayKeySemitone (nullptr, 3, true);
    deck.getStretchBehavior()->doShiftPlayKeySemitone (nullptr, 3, true);

    std::vector<float> out;
    rig.render (100, &out);
    EXPECT_NEAR (testkit::cents (testkit::peakFrequency (out.data() + 4096, out.size() - 4096, kRate), 440.0), 0.0, 1.0);
    EXPECT_EQ (deck.getCore().getStretchableState().keyShift.load(), 0);
    EXPECT_EQ (deck.getCore().getStretchableState().masterTempoType.load(), 0);
}

} // namespace
