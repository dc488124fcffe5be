/*
 * Plays a short 440 Hz burst into the up and down echoes and measures pitch and level of the
 * repeats that come back. The burst starts at frame 0 of the recording, so repeat k is looked for
 * in the slot that begins k half beats later. Since a repeat passes through the shifter again, its
 * frequency is the start tone times a power of the ratio, and its level drops by a fixed amount
 * from one repeat to the next. The mapping from pitch steps to shifter amounts is checked
 * separately, without audio.
 */
#include "BeatFxRig.h"

#include "Source/DJ/DjEffector/FxComponent/Echo/Core/PitchEchoCore.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxUpEcho.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace vqxfrm;
using fxtest::BeatFxRig;

namespace
{
constexpr long long kHalfBeat = 11025; // 1/2 beat at 120 BPM
// Shorter than half a beat, so the dry burst ends before the first repeat begins.
constexpr size_t kBurst = 6000;
constexpr size_t kWindow = 2048;

template <typename Echo>
BeatFxRig::Make pitchEcho (float level)
{
    return [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
        auto* e = new Echo (rate, frames);
        e->setParameter (0, level);
        return e;
    };
}

struct Repeat
{
    double frequency, rmsDb;
};

// Each repeat of a 440 Hz burst: the frequency and level of the loudest
// window inside its delay slot (the shifter adds a little latency per pass).
std::vector<Repeat> repeatsOf (const std::vector<float>& out, int count)
{
    std::vector<Repeat> repeats;
    // Slot 0 holds the dry burst, so the search starts at 1.
    for (int k = 1; k <= count; ++k)
    {
        const size_t from = (size_t) (k * kHalfBeat), to = std::min (out.size(), (size_t) ((k + 1) * kHalfBeat));
        size_t best = from;
        double bestEnergy = -1.0;
        // Windows start 64 frames apart and stay inside the slot, so a neighbouring repeat is not
        // measured along with this one.
        for (size_t s = from; s + kWindow <= to; s += 64)
        {
            double e = 0.0;
            for (size_t i = 0; i < kWindow; ++i)
                e += (double) out[s + i] * out[s + i];
            if (e > bestEnergy)
                bestEnergy = e, best = s;
        }
        repeats.push_back ({ testkit::peakFrequency (out.data() + best, kWindow, 44100.0),
                             testkit::rmsDb (out.data() + best, kWindow) });
    }
    return repeats;
}

std::vector<float> runBurst (const BeatFxRig::Make& make, int repeats)
{
    BeatFxRig rig (make, 0, false);
    // Half a beat is 11025 frames at 120 BPM, the slot length that repeatsOf relies on.
    rig.select ({ 1, 2 });
    rig.render (kHalfBeat);
    rig.turnOn();
    // One beat passes between turning on and the burst, which keeps the switch-on away from the
    // measured part.
    rig.render (2 * kHalfBeat);
    auto burst = testkit::sine (440.0, 44100.0, kBurst, 0.5);
    // For five repeats the last slot ends at 6 x 11025 = 66150; the 4096 frames more leave room
    // behind it.
    return rig.render ((repeats + 1) * kHalfBeat + 4096, burst).left;
}

// The shifter splices its read head on the signal's period; on a rising
// shift the splices come often and move the measured peak of a 46 ms window
// by up to about 40 cents, while the falling shift stays within 10.
void expectClimb (const BeatFxRig::Make& make, double ratio, double toleranceCents)
{
    const auto out = runBurst (make, 5);
    const auto repeats = repeatsOf (out, 5);
    for (size_t k = 0; k < repeats.size(); ++k)
    {
        // At a ratio of 1.16 the repeats are expected at 510.4 Hz, 592.1 Hz and so on, up to about
        // 924 Hz for the fifth.
        const double want = 440.0 * std::pow (ratio, (double) (k + 1));
        ::testing::Test::RecordProperty ("repeat" + std::to_string (k + 1) + "Cents",
                                         std::to_string (testkit::cents (repeats[k].frequency, want)));
        EXPECT_NEAR (testkit::cents (repeats[k].frequency, want), 0.0, toleranceCents)
            << "repeat " << k + 1 << " at " << repeats[k].frequency << " Hz";
        // Levels are compared between neighbours, so the wet level cancels out and only the
        // feedback loss of 0.85, about -1.41 dB, remains.
        if (k > 0)
        {
            EXPECT_NEAR (repeats[k].rmsDb - repeats[k - 1].rmsDb, 20.0 * std::log10 (0.85), 0.5)
                << "repeat " << k + 1;
        }
    }
}
} // namespace

TEST (MultiBeatFxUpEcho, AtFullLevelEachRepeatClimbsBy116AndLoses141Db)
{
    expectClimb (pitchEcho<MultiBeatFxUpEcho> (1.0f), 1.16, 50.0);
}

TEST (MultiBeatFxDownEcho, AtFullLevelEachRepeatFallsBy092AndLoses141Db)
{
    expectClimb (pitchEcho<MultiBeatFxDownEcho> (1.0f), 0.92, 10.0);
}

TEST (MultiBeatFxUpEcho, AtAQuarterLevelTheEchoIsUnshiftedAtWet036)
{
    const auto out = runBurst (pitchEcho<MultiBeatFxUpEcho> (0.25f), 1);
    const auto repeats = repeatsOf (out, 1);
    EXPECT_NEAR (testkit::cents (repeats[0].frequency, 440.0), 0.0, 10.0);
    // The dry burst itself, in the same kind of window.
    const double dryDb = testkit::rmsDb (out.data() + 1000, kWindow);
    // The wet gain of 0.3598790 is about -8.88 dB against the dry burst.
    EXPECT_NEAR (repeats[0].rmsDb - dryDb, 20.0 * std::log10 (0.3598790), 0.3);
}

TEST (PitchEchoCore, PitchStepsMapToShifterAmounts)
{
    struct Case
    {
        float step, amount;
    };
    // The fraction of a step is dropped; a positive step then counts 1/100 and a negative one
    // 1/200. So 16.66667 gives 0.16 and -16.66667 gives -0.08, which match the ratios 1.16 and
    // 0.92 of the echo tests.
    for (auto c : { Case { -100.0f, -0.5f }, Case { -1.0f, -0.005f }, Case { 0.0f, 0.0f }, Case { 99.0f, 0.99f },
                    Case { 100.0f, 1.0f }, Case { 8.098f, 0.08f }, Case { -8.098f, -0.04f },
                    Case { 16.66667f, 0.16f }, Case { -16.66667f, -0.08f } })
        EXPECT_NEAR (PitchEchoCore::pitchAmountOf (c.step), c.amount, 1e-6f) << c.step;
}

TEST (MultiBeatFxUpEcho, NamesAndDefaults)
{
    MultiBeatFxUpEcho up (0, 512);
    MultiBeatFxDownEcho down (44100, 512);
    EXPECT_STREQ (up.getName(), "UP ECHO");
    EXPECT_STREQ (down.getName(), "DOWN ECHO");
    // A sampling rate of 0 given to the constructor is replaced by 44100.
    EXPECT_EQ (up.getSamplingRate(), 44100);
    EXPECT_STREQ (up.getParameterName (0), "LEVEL / DEPTH");
    EXPECT_EQ (up.resetBeatTime (0.0f), 0);
}
