/*
 * Runs twelve beat effects through the same two stress tests, one checking for clicks and
 * real-time violations during control changes, the other for finite and bounded output over long
 * runs. The test parameter is an index into allEffects(), whose factories BeatFxRig uses to build
 * its layer. GuardedRun then renders stretch after stretch on the rig's running frame count, with
 * the control calls made between stretches, and worstHighBandDb() looks for energy that a 100 Hz
 * tone cannot contain.
 */
#include "BeatFxRig.h"

#include "Source/Audio/DSP/FloatModule/IIR/IirFilter.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxDownEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxReverseDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/MultiBeatFxUpEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/ReleaseEcho.h"
#include "Source/DJ/DjEffector/FxComponent/MultiTapDelay/GroupMultiTapDelay.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxReverseRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Roll/MultiBeatFxSlipRoll.h"
#include "Source/DJ/DjEffector/FxComponent/Spiral/BeatFxSpiral.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxPan.h"
#include "Source/DJ/DjEffector/FxComponent/Trans/MultiBeatFxTrans.h"

#include "tests/support/RealtimeGuard.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace vqxfrm;
using fxtest::BeatFxRig;

namespace
{
constexpr int kBlock = 512;
constexpr int kRate = 44100;

// The name labels the test and its failures, and also tells the first test which effect is
// RELEASEECHO.
struct Case
{
    const char* name;
    BeatFxRig::Make make;
};

// For effects that need no ring buffer; the argument is accepted only so that both kinds of
// factory have the same signature.
template <typename Fx>
BeatFxRig::Make plain (float level)
{
    return [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
        auto* e = new Fx (rate, frames);
        e->setParameter (0, level);
        return e;
    };
}

// For the roll effects, which read the layer's ring buffer. They need a rig built with a ring
// length; both tests use 9000.
template <typename Fx>
BeatFxRig::Make withRing (float level)
{
    return [level] (int rate, int frames, RingBuffer* ring) -> EffectBase* {
        auto* e = new Fx (rate, frames, ring);
        e->setParameter (0, level);
        return e;
    };
}

// The order fixes which index means which effect, and the number of entries must match the range
// given where the suite is instantiated.
std::vector<Case> allEffects (float level)
{
    return { { "DELAY", plain<MultiBeatFxDelay> (level) },
             { "REV DELAY", plain<MultiBeatFxReverseDelay> (level) },
             { "UP ECHO", plain<MultiBeatFxUpEcho> (level) },
             { "DOWN ECHO", plain<MultiBeatFxDownEcho> (level) },
             { "SPIRAL",
               [level] (int rate, int frames, RingBuffer*) -> EffectBase* {
                   // Built by hand because it needs a second parameter besides the level.
                   auto* e = new BeatFxSpiral (rate, frames);
                   e->setParameter (BeatFxSpiral::levelDepth, level);
                   e->setParameter (BeatFxSpiral::delayTime, 500.0f);
                   return e;
               } },
             { "MULTI TAP DELAY", plain<GroupMultiTapDelay> (level) },
             { "ROLL", withRing<MultiBeatFxRoll> (level) },
             { "SLIP ROLL", withRing<MultiBeatFxSlipRoll> (level) },
             { "REV ROLL", withRing<MultiBeatFxReverseRoll> (level) },
             { "TRANS", plain<MultiBeatFxTrans> (level) },
             { "PAN", plain<MultiBeatFxPan> (level) },
             { "RELEASEECHO", [] (int rate, int frames, RingBuffer*) -> EffectBase* {
                  // Takes no level: the argument of allEffects() has no influence on this entry.
                  auto* e = new ReleaseEcho (rate, frames);
                  e->setParameter (ReleaseEcho::echoTime, 500.0f);
                  return e;
              } } };
}

// Drives a rig block by block under the real-time guard; the steps between
// stretches are control calls made outside it.
struct GuardedRun
{
    explicit GuardedRun (BeatFxRig& r) : rig (r), left (kBlock), right (kBlock) {}

    // Renders whole blocks only, so a stretch is rounded up: 44100 frames become 87 blocks or
    // 44544 frames. `keep` may be null and collects the left channel.
    void render (long long frames, const std::function<float (long long)>& input, std::vector<float>* keep)
    {
        for (long long done = 0; done < frames; done += kBlock)
        {
            // The input is asked for by absolute frame, so a tone keeps its phase from one stretch
            // to the next and adds no click of its own.
            for (int i = 0; i < kBlock; ++i)
                left[(size_t) i] = right[(size_t) i] = input (rig.frame + i);
            {
                // The guard covers the audio call alone. Its scope has to end before the insert
                // below, which may allocate.
                testkit::RealtimeGuard guard;
                fxtest::runBlock (rig.unit, left.data(), right.data(), kBlock);
            }
            // Advanced here because the block goes to the unit directly, not through the rig's own
            // render().
            rig.frame += kBlock;
            if (keep != nullptr)
                keep->insert (keep->end(), left.begin(), left.end());
            // Once false this stays false, so a single bad sample in either channel is still known
            // at the end of the run.
            for (int i = 0; i < kBlock; ++i)
                finite = finite && std::isfinite (left[(size_t) i]) && std::isfinite (right[(size_t) i]);
        }
    }

    BeatFxRig& rig;
    std::vector<float> left, right;
    bool finite = true;
};

// The loudest 1024-frame stretch above 4 kHz, in dB relative to the tone.
double worstHighBandDb (const std::vector<float>& out, double toneRms)
{
    // The filters work on a stereo pair; the second copy only serves as the other channel and is
    // not read afterwards.
    std::vector<float> high = out, other = out;
    IirHpf2ndOrder a (kRate, 4000.0f), b (kRate, 4000.0f), c (kRate, 4000.0f);
    // Three second-order stages fall by 36 dB an octave, which puts the 100 Hz tone nominally some
    // 190 dB down, so what remains was added by the effect.
    for (auto* f : { &a, &b, &c })
        f->processInPlace (high.data(), other.data(), (int) high.size());
    double worst = -300.0;
    // Starts at 2048 to leave out the filters' own settling. Windows overlap by half, so a short
    // click does not get split between two of them unnoticed.
    for (size_t s = 2048; s + 1024 <= high.size(); s += 512)
    {
        double e = 0.0;
        for (size_t i = 0; i < 1024; ++i)
            e += (double) high[s + i] * high[s + i];
        // The small constant keeps the logarithm of a silent window finite. A high-band RMS of
        // 0.001 against a tone of 0.354 gives -60 + 9 = -51 dB, which passes the limit of -40.
        worst = std::max (worst, 10.0 * std::log10 (e / 1024.0 + 1e-30) - 20.0 * std::log10 (toneRms));
    }
    return worst;
}
} // namespace

class BeatFxCommon : public ::testing::TestWithParam<size_t>
{
};

// Walks through the transitions that could click: on, a shorter and a longer beat while on, off,
// on again, reselection while on, and off. Everything goes into one buffer, so the transitions are
// measured along with the steady parts.
TEST_P (BeatFxCommon, SwitchingOnOffAndBeatChangesAddNothingAbove4kHzAndStayRealtimeSafe)
{
    const auto c = allEffects (0.5f)[GetParam()];
    BeatFxRig rig (c.make, 9000, true);
    const bool release = std::string (c.name) == "RELEASEECHO";
    GuardedRun run (rig);
    const auto tone = [] (long long f) { return (float) (0.5 * std::sin (2.0 * M_PI * 100.0 * (double) f / kRate)); };
    std::vector<float> out;
    rig.unit.getBpmManager()->setBpm (120.0);
    rig.unit.setBeat (0, { 1, 2 });
    rig.unit.selectEffect (0, 0);
    // Cleared after the setup calls, so the count at the end belongs to the rendering below.
    testkit::RealtimeGuard::resetViolations();
    run.render (kRate, tone, &out);
    rig.unit.turnOn (0);
    run.render (3 * kRate, tone, &out);
    // The release echo had its time set as a parameter by its factory and skips the beat changes.
    if (! release)
    {
        rig.unit.setBeat (0, { 1, 4 });
        run.render (2 * kRate, tone, &out);
        rig.unit.setBeat (0, { 1, 1 });
        run.render (2 * kRate, tone, &out);
    }
    rig.unit.turnOff (0);
    run.render (kRate, tone, &out);
    rig.unit.turnOn (0);
    run.render (kRate, tone, &out);
    rig.unit.selectEffect (0, 0);   // a switch to a fresh instance
    run.render (kRate, tone, &out);
    rig.unit.turnOff (0);
    run.render (kRate, tone, &out);

    EXPECT_EQ (testkit::RealtimeGuard::violationCount(), 0u) << testkit::RealtimeGuard::describeViolations();
    EXPECT_TRUE (run.finite);
    // The RMS of a sine is its peak over the square root of two, here about 0.354.
    const double high = worstHighBandDb (out, 0.5 / std::sqrt (2.0));
    RecordProperty ("highBandDb", std::to_string (high));
    EXPECT_LT (high, -40.0) << c.name;
}

TEST_P (BeatFxCommon, FiniteAfterThirtySecondsOfMusicAndTwoMinutesOfSilence)
{
    const auto c = allEffects (1.0f)[GetParam()];
    BeatFxRig rig (c.make, 9000, true);
    GuardedRun run (rig);
    const auto music = testkit::chordPad (3, true, kRate, 30.0, 440.0, 2.0, 0.7);
    rig.unit.getBpmManager()->setBpm (128.0);
    rig.unit.setBeat (0, { 1, 2 });
    rig.unit.selectEffect (0, 0);
    // One silent block between selecting and turning on, as the effect is not switched on before
    // the unit has run.
    run.render (kBlock, [] (long long) { return 0.0f; }, nullptr);
    rig.unit.turnOn (0);
    // The rig has already rendered a block, so the music is indexed from this frame; otherwise its
    // beginning would be lost.
    const long long start = rig.frame;
    run.render ((long long) music.size(), [&] (long long f) {
        const long long i = f - start;
        // The last block can reach past the end of the music and gets zeros there.
        return i >= 0 && i < (long long) music.size() ? music[(size_t) i] : 0.0f;
    }, nullptr);
    std::vector<float> tail;
    // The first 118 s of silence are only checked for finite samples; the last 2 s are kept for
    // the level check.
    run.render (120 * kRate - 2 * kRate, [] (long long) { return 0.0f; }, nullptr);
    run.render (2 * kRate, [] (long long) { return 0.0f; }, &tail);
    EXPECT_TRUE (run.finite) << c.name;
    // Not a test for silence: the tail may still sound, but feedback that grows would pass this
    // bound.
    for (float x : tail)
        ASSERT_LT (std::abs (x), 4.0f) << c.name;
}

// The upper end is exclusive, so the indices are 0 to 11.
INSTANTIATE_TEST_SUITE_P (AllEffects, BeatFxCommon, ::testing::Range<size_t> (0, 12),
                          [] (const ::testing::TestParamInfo<size_t>& info) {
                              std::string name = allEffects (0.5f)[info.param].name;
                              // Parameter names may hold only letters, digits and underscores, so
                              // "REV DELAY" becomes "REV_DELAY".
                              for (auto& ch : name)
                                  if (ch == ' ')
                                      ch = '_';
                              return name;
                          });
