#include "FxTestSupport.h"

#include "Source/DJ/DjEffector/FxComponent/Echo/BeatFxEcho.h"
#include "Source/DJ/DjEffector/FxComponent/Echo/Core/EchoCore.h"

#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

using namespace vqxfrm;

namespace
{
constexpr double kRate = 44100.0;

double db (double ratio)
{
    return 20.0 * std::log10 (std::abs (ratio));
}

// A unit with one layer that builds MULTI ECHO as the beat layers do: the
// output high-pass on at 30 Hz and the LEVEL / DEPTH knob set.
struct EchoRig
{
    explicit EchoRig (float level)
        : callbacker (65536),
          unit (&callbacker, 1, 0, 1, [level] (int, int rate, int frames) -> EffectBase* {
              auto* echo = new MultiBeatFxEcho (rate, frames);
              echo->outputHighPassCutoffHz = 30.0f;
              echo->outputHighPassEnabled = true;
              echo->setParameter (0, level);
              echo->setBeatTime (500.0f, 0.0f);
              return echo;
          })
    {
        callbacker.stopTimer();
    }

    std::vector<float> render (long long n, const std::vector<float>& input = {})
    {
        std::vector<float> out ((size_t) n);
        std::vector<float> left (512), right (512);
        for (long long done = 0; done < n;)
        {
            const int count = (int) std::min<long long> (512, n - done);
            for (int i = 0; i < count; ++i)
            {
                const size_t at = (size_t) (done + i);
                left[(size_t) i] = right[(size_t) i] = at < input.size() ? input[at] : 0.0f;
            }
            fxtest::runBlock (unit, left.data(), right.data(), count);
            std::copy (left.begin(), left.begin() + count, out.begin() + done);
            done += count;
        }
        frame += n;
        return out;
    }

    // Selects the echo at a length and tempo and turns it on at a window.
    void start (BeatFraction beats, double bpm)
    {
        unit.getBpmManager()->setBpm (bpm);
        unit.setBeat (0, beats);
        unit.selectEffect (0, 0);
        render (512);
        unit.turnOn (0);
        for (int i = 0; i < 400 && ! unit.isOn (0); ++i)
            render (512);
        ASSERT_TRUE (unit.isOn (0));
    }

    AudioThreadCallbacker callbacker;
    fxtest::TestUnit unit;
    long long frame = 0;
};

struct EchoCase
{
    int numerator, denominator;
    double bpm;
};
} // namespace

class MultiEchoRepeats : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P (MultiEchoRepeats, AnImpulseReturnsEveryBeatLengthAtTwoThirdsDecayingBy07)
{
    const auto c = GetParam();
    EchoRig rig (0.5f);
    rig.start ({ c.numerator, c.denominator }, c.bpm);
    const double beats = (double) c.numerator / c.denominator;
    const long long d = std::llround (beats * 60.0 * kRate / c.bpm);

    // Past the line's fill and the turn-on ramps, an impulse.
    rig.render (d + 4096);
    std::vector<float> input ((size_t) (8 * d + 64), 0.0f);
    input[0] = 1.0f;
    const auto out = rig.render ((long long) input.size(), input);

    EXPECT_NEAR (out[0], 1.0f, 1e-6f);   // the dry at full level
    for (int k = 1; k <= 8; ++k)
    {
        const double expected = 0.6666667 * std::pow (0.7, k - 1);
        const double got = out[(size_t) (k * d)];
        EXPECT_NEAR (db (got / expected), 0.0, 0.05) << "repeat " << k << " of " << d << " frames: " << got;
        // Nothing arrives a frame early or late.
        EXPECT_LT (std::abs (out[(size_t) (k * d - 1)]), 0.01 * expected) << "repeat " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (LengthsAndTempos, MultiEchoRepeats,
                          ::testing::Values (EchoCase { 1, 16, 90.0 }, EchoCase { 1, 16, 128.0 },
                                             EchoCase { 1, 16, 174.0 }, EchoCase { 1, 4, 90.0 },
                                             EchoCase { 1, 4, 174.0 }, EchoCase { 1, 2, 115.0 },
                                             EchoCase { 1, 1, 102.0 }, EchoCase { 1, 1, 128.0 },
                                             EchoCase { 3, 4, 128.0 }, EchoCase { 2, 1, 174.0 },
                                             EchoCase { 4, 1, 90.0 }, EchoCase { 4, 1, 174.0 }));

TEST (MultiBeatFxEcho, AtFullLevelTheDryDropsOnlyAfterTheFirstRepeat)
{
    EchoRig rig (1.0f);
    rig.start ({ 1, 1 }, 120.0);
    const long long d = 22050;
    std::vector<float> input ((size_t) (2 * d), 0.0f);
    input[10] = 1.0f;                      // just after turn-on: dry 1
    input[(size_t) (d - 1500)] = 1.0f;     // the first repeat is still on its way: dry 1
    input[(size_t) (d + 2048)] = 1.0f;     // after it: the dry is gone
    const auto out = rig.render ((long long) input.size(), input);
    EXPECT_NEAR (out[10], 1.0f, 1e-6f);
    EXPECT_NEAR (out[(size_t) (d - 1500)], 1.0f, 1e-6f);
    EXPECT_LT (std::abs (out[(size_t) (d + 2048)]), 1e-3f);
    // Its own repeat comes back at full wet level.
    EXPECT_NEAR (out[(size_t) (2 * d - 1500)], 1.0f, 0.01f);
}

TEST (MultiBeatFxEcho, AfterTurnOffTheRepeatsRingOutDecayingBy07)
{
    EchoRig rig (0.5f);
    rig.start ({ 1, 2 }, 120.0);
    const long long d = 11025;
    rig.render (d + 4096);
    std::vector<float> input ((size_t) (d + 1000), 0.0f);
    input[0] = 1.0f;
    rig.render ((long long) input.size(), input);
    rig.unit.turnOff (0);
    const auto out = rig.render (8 * d);
    // The impulse's repeats now fall at k x d - (d + 1000) in this render.
    std::vector<double> repeats;
    for (int k = 2; k <= 8; ++k)
        repeats.push_back (out[(size_t) (k * d - (d + 1000))]);
    for (size_t i = 1; i < repeats.size(); ++i)
        EXPECT_NEAR (db (repeats[i] / repeats[i - 1]), db (0.7), 0.05) << "repeat " << i;
    EXPECT_GT (repeats.back(), 0.01);
    EXPECT_FALSE (rig.unit.isOn (0));
}

TEST (MultiBeatFxEcho, LevelDepthLaw)
{
    struct Case
    {
        float position, dry, wet;
    };
    for (const auto& c : { Case { 0.0f, 1.0f, 0.0f }, Case { 0.5f, 1.0f, 0.6666667f },
                           Case { 0.75f, 1.0f, 0.9905913f } })
    {
        MultiBeatFxEcho echo (44100, 512);
        echo.setParameter (0, c.position);
        echo.activate (false, 1.0f);   // fills the settings record
        const auto levels = echo.getDryWetLevels();
        EXPECT_NEAR (levels.dry, c.dry, 1e-5f) << c.position;
        EXPECT_NEAR (levels.wet, c.wet, 1e-5f) << c.position;
    }
    MultiBeatFxEcho echo (0, 512);
    EXPECT_EQ (echo.getSamplingRate(), 44100);
    EXPECT_STREQ (echo.getName(), "MULTI ECHO");
    EXPECT_STREQ (echo.getParameterName (0), "LEVEL / DEPTH");
    EXPECT_EQ (echo.resetBeatTime (0.0f), 0);
}

TEST (EchoCore, BlocksLongerThanTheDelayKeepTheFeedbackSampleExact)
{
    EchoCore core (44100, 512, 1.0f);
    core.setBufferSize (512);
    core.getParameter (0)->setValue (1.0f);   // 44 frames
    core.getParameter (1)->setValue (1.0f);
    core.getParameter (2)->setValue (0.5f);
    core.getParameter (3)->setValue (0.5f);
    core.reset();
    std::vector<float> silence (512, 0.0f), l (512, 0.0f), r (512, 0.0f);
    // The gate opens once a delay has been read; fill first.
    for (int i = 0; i < 4; ++i)
    {
        l = silence;
        r = silence;
        core.processEffect (l.data(), r.data(), 512);
    }
    l = silence;
    r = silence;
    l[0] = r[0] = 1.0f;
    core.processEffect (l.data(), r.data(), 512);
    for (int k = 1; k <= 8; ++k)
        EXPECT_NEAR (l[(size_t) (44 * k)], std::pow (0.5, k - 1), 1e-6) << k;
    EXPECT_NEAR (l[43], 0.0f, 1e-7f);
}

TEST (EchoCore, WithFeedbackZeroThereIsExactlyOneRepeat)
{
    EchoCore core (44100, 256, 1.0f);
    core.setBufferSize (256);
    core.getParameter (0)->setValue (2.0f);   // 88 frames
    core.getParameter (1)->setValue (2.0f);
    core.reset();
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    core.processEffect (l.data(), r.data(), 256);
    std::fill (l.begin(), l.end(), 0.0f);
    std::fill (r.begin(), r.end(), 0.0f);
    l[5] = 1.0f;
    core.processEffect (l.data(), r.data(), 256);
    EXPECT_NEAR (l[93], 1.0f, 1e-6f);
    EXPECT_NEAR (l[181], 0.0f, 1e-7f);
}

// A core told its silent blocks whenever it says it rests gives what one
// processing every block gives, bit for bit: a long silence past the lines'
// fill, a delay change over silence, an impulse whose single repeat has to
// land one delay later, and the rest that follows once the lines hold
// silence again; in blocks shorter than the delay and longer than the
// core's block.
TEST (EchoCore, SilenceTakenAtRestGivesWhatProcessingItGives)
{
    constexpr long long kFrames = 600000, kImpulse = 300000, kDelayChange = 250000;
    for (const int block : { 64, 441, 700 })
    {
        SCOPED_TRACE (block);
        EchoCore resting (44100, 512, 1.0f), processing (44100, 512, 1.0f);
        for (auto* core : { &resting, &processing })
        {
            core->setBufferSize (512);
            core->getParameter (0)->setValue (100.0f);
            core->getParameter (1)->setValue (130.0f);
            core->getParameter (2)->setValue (0.0f);
            core->getParameter (3)->setValue (0.0f);
            core->reset();
        }
        long long restingFrames = 0, restingAfterImpulse = 0;
        std::vector<float> l1 ((size_t) block), r1 ((size_t) block), l2 ((size_t) block), r2 ((size_t) block);
        for (long long frame = 0; frame < kFrames; frame += block)
        {
            if (frame <= kDelayChange && kDelayChange < frame + block)
                for (auto* core : { &resting, &processing })
                {
                    core->getParameter (0)->setValue (250.0f);
                    core->getParameter (1)->setValue (40.0f);
                }
            std::fill (l1.begin(), l1.end(), 0.0f);
            std::fill (r1.begin(), r1.end(), 0.0f);
            const bool impulse = frame <= kImpulse && kImpulse < frame + block;
            if (impulse)
            {
                l1[(size_t) (kImpulse - frame)] = 1.0f;
                r1[(size_t) (kImpulse - frame)] = -0.5f;
            }
            l2 = l1;
            r2 = r1;
            if (! impulse && resting.restsOnSilence())
            {
                resting.takeSilence (block);
                restingFrames += block;
                restingAfterImpulse += frame > kImpulse ? block : 0;
            }
            else
                resting.processEffect (l1.data(), r1.data(), block);
            processing.processEffect (l2.data(), r2.data(), block);
            ASSERT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * (size_t) block), 0) << frame;
            ASSERT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * (size_t) block), 0) << frame;
            for (int i = 0; i < block; ++i)
            {
                // The one repeat of each channel, 250 ms and 40 ms after the impulse.
                const long long at = frame + i;
                ASSERT_EQ (l1[(size_t) i], at == kImpulse + 11025 ? 1.0f : 0.0f) << at;
                ASSERT_EQ (r1[(size_t) i], at == kImpulse + 1764 ? -0.5f : 0.0f) << at;
            }
        }
        EXPECT_GT (restingFrames, 200000);
        EXPECT_GT (restingAfterImpulse, 100000);
    }
}

// An echo told its silent blocks whenever it says it rests gives what one
// processing every block gives, bit for bit, with its gain stage: left in
// standby through a rest longer than its lines, its level and beat moved
// and switched on over silence, then tones that it repeats; with the output
// high-pass on and off, in blocks shorter than the fades and longer than
// the buffer.
TEST (MultiBeatFxEcho, SilenceTakenAtRestGivesWhatProcessingItGives)
{
    struct Event
    {
        long long frame;
        std::function<void (MultiBeatFxEcho&)> apply;
    };
    const std::vector<Event> events {
        { 200000, [] (auto& e) { e.setParameter (0, 0.9f); } },
        { 215000, [] (auto& e) { e.setBeatTime (250.0f, 0.0f); } },
        { 230000, [] (auto& e) { e.turnOn (0.0f); } },
        { 262000, [] (auto& e) { e.turnOff(); } },
    };
    constexpr long long kFrames = 280000;
    const auto tone = testkit::sine (330.0, 44100, (size_t) kFrames, 0.5);
    const auto toneAt = [&] (long long i) { return i < 8000 || (i >= 240000 && i < 250000) ? tone[(size_t) i] : 0.0f; };
    for (const bool highPass : { true, false })
        for (const int block : { 64, 256, 700 })
        {
            SCOPED_TRACE (highPass);
            SCOPED_TRACE (block);
            MultiBeatFxEcho resting (44100, 512), processing (44100, 512);
            for (auto* echo : { &resting, &processing })
            {
                echo->outputHighPassCutoffHz = 30.0f;
                echo->outputHighPassEnabled = highPass;
                echo->setParameter (0, 0.5f);
                echo->setBeatTime (500.0f, 0.0f);
                echo->activate (false, 1.0f);
            }
            long long restingFrames = 0;
            std::vector<float> l1 ((size_t) block), r1 ((size_t) block), l2 ((size_t) block), r2 ((size_t) block);
            for (long long frame = 0; frame < kFrames; frame += block)
            {
                for (const auto& event : events)
                    if (frame <= event.frame && event.frame < frame + block)
                    {
                        event.apply (resting);
                        event.apply (processing);
                    }
                bool silent = true;
                for (int i = 0; i < block; ++i)
                {
                    const float x = frame + i < kFrames ? toneAt (frame + i) : 0.0f;
                    l1[(size_t) i] = l2[(size_t) i] = x;
                    r1[(size_t) i] = r2[(size_t) i] = 0.5f * x;
                    silent = silent && x == 0.0f;
                }
                if (silent && resting.restsOnSilence())
                {
                    resting.takeSilence (block);
                    restingFrames += block;
                }
                else
                    resting.process (l1.data(), r1.data(), block);
                processing.process (l2.data(), r2.data(), block);
                ASSERT_EQ (std::memcmp (l1.data(), l2.data(), sizeof (float) * (size_t) block), 0) << frame;
                ASSERT_EQ (std::memcmp (r1.data(), r2.data(), sizeof (float) * (size_t) block), 0) << frame;
            }
            EXPECT_GT (restingFrames, 200000);
        }
}
