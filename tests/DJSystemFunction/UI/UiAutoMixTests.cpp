#include "BridgeTestRig.h"

#include "Source/DJSystemFunction/UI/djplay_CrossFaderComp.h"
#include "Source/DJSystemFunction/UI/djplay_UiAutoMixingManager.h"
#include "Source/DJSystemFunction/UI/djplay_UiMixer.h"
#include "Source/controller/ScriptedController.h"
#include "Source/mixer/DjMixerUnit.h"

#include "support/Signals.h"
#include "support/SimulatedTimers.h"
#include "support/ToneMeasure.h"

#include <cmath>
#include <optional>

namespace
{
constexpr double kRate = 44100.0, kToneA = 440.0, kToneB = 660.0;

// Deck 0 (side A) plays a 440 Hz tone at 126 BPM, deck 1 (side B) holds a
// 660 Hz tone at 120 BPM; the crossfader in the middle. The automix driver's
// steps run on a simulated clock in step with the audio, millisecond by
// millisecond, and every report is noted with its time.
struct AutoMixRig : bridgetest::BridgeRig
{
    AutoMixRig()
    {
        rig.loadDeck (0, rig.writeTrack ("a.wav", testkit::sine (kToneA, kRate, 30 * 44100, 0.5f)), 126.0);
        rig.loadDeck (1, rig.writeTrack ("b.wav", testkit::sine (kToneB, kRate, 30 * 44100, 0.5f)), 120.0);
        player (0).eventPlay();
        settle();
        delegate.take();
    }

    djplay::CrossFaderComp& crossFader() { return *manager->getMixer()->getCrossFader(); }
    float engineCrossFader() { return engine.getSystem()->getMixer()->getCrossFader(); }
    bool plays (int index) { return (state (index).getPlayMode() & ~0x10000u) == 0x110u; }

    // Starts the transition and runs it until its end message or `untilMs`;
    // with `holdPaused` the test pauses the incoming deck whenever it plays.
    bool run (int deck, int beats, int untilMs, bool holdPaused = false)
    {
        if (! manager->startAutoMix (deck, beats))
            return false;
        auto& driver = *manager->getAutoMix();
        remaining = driver.getRemainingMs();
        testkit::SimulatedTimers timers (driver, { djplay::UiAutoMixingManager::kStepTimer });
        timers.restart (0.0);
        note (0);
        for (int ms = 1; ms <= untilMs && ! ended; ++ms)
        {
            if (holdPaused && plays (deck))
                this->deck (deck).pause (player (deck).getClient());
            while (renderedMs < ms)
            {
                rig.render (1, &left, &right);
                renderedMs += rig.blockFrames() * 1000.0 / kRate;
            }
            if (! playingAt && plays (deck))
                playingAt = ms;
            timers.runUntil (ms);
            note (ms);
        }
        return true;
    }

    void note (int ms)
    {
        if (! firstMoveAt && crossFader().getSlider().getValue() != 0.0)
            firstMoveAt = ms;
        if (! targetAt && std::abs (engineCrossFader() - 1.0f) < 1e-6f)
            targetAt = ms;
        for (const auto& message : delegate.take())
            if (message == "automix end")
                ended = ms;
            else if (message.rfind ("slider 2 ", 0) == 0)
                reports.push_back ({ ms, std::stof (message.substr (9)) });
    }

    // The level (dB) of a tone in the recorded mix over [fromMs, fromMs + 100).
    double toneDb (double hz, double fromMs)
    {
        const auto start = (std::size_t) (fromMs * kRate / 1000.0);
        return 20.0 * std::log10 (std::max (1e-9, testkit::toneAmplitude (left.data() + start, 4410, hz, kRate)));
    }

    struct Report { int ms; float position; };
    std::vector<Report> reports;
    std::vector<float> left, right;
    double renderedMs = 0.0;
    int remaining = 0;
    std::optional<int> ended, playingAt, firstMoveAt, targetAt;
};
} // namespace

// Four beats of the outgoing deck at 126 BPM: 1,904 ms in 64 steps of 1/64
// every 30 ms, the last one shortened to what is left.
TEST (UiAutoMix, CrossfadesOverTheOutgoingDecksBeats)
{
    AutoMixRig r;
    r.player (1).eventPlay();
    r.settle();
    ASSERT_TRUE (r.plays (1));
    ASSERT_TRUE (r.run (1, 4, 4000));
    EXPECT_EQ (r.remaining, 1904);
    EXPECT_EQ (r.manager->getAutoMix()->getStep(), 1.0 / 64.0);
    // Step k (k/64) reported 30 ms after it was made, the 64th after the
    // remaining 14 ms, and the end once more 30 ms later.
    ASSERT_EQ (r.reports.size(), 65u);
    for (int k = 1; k <= 63; ++k)
    {
        EXPECT_EQ (r.reports[(std::size_t) k - 1].ms, 30 * k) << k;
        EXPECT_EQ (r.reports[(std::size_t) k - 1].position, (float) k / 64.0f) << k;
    }
    EXPECT_EQ (r.reports[63].ms, 1904);
    EXPECT_EQ (r.reports[63].position, 1.0f);
    EXPECT_EQ (r.reports[64].ms, 1934);
    EXPECT_EQ (r.reports[64].position, 1.0f);
    EXPECT_EQ (r.ended, 1934);
    EXPECT_EQ (r.targetAt, 1890);
    EXPECT_FALSE (r.manager->isAutoMixRunning());
    EXPECT_TRUE (r.delegate.allOnMessageThread());

    // In the mix A's tone falls and B's rises step by step, to A gone and B
    // at its side's full level.
    r.rig.renderMs (200.0, &r.left, &r.right);
    const double aStart = r.toneDb (kToneA, 0.0), bStart = r.toneDb (kToneB, 0.0);
    double a = aStart, b = bStart;
    for (double ms = 100.0; ms < 1900.0; ms += 100.0)
    {
        const double aNow = r.toneDb (kToneA, ms), bNow = r.toneDb (kToneB, ms);
        EXPECT_LE (aNow, a + 0.5) << ms;
        EXPECT_GE (bNow, b - 0.5) << ms;
        a = aNow;
        b = bNow;
    }
    EXPECT_LT (r.toneDb (kToneA, 1934.0), aStart - 60.0);
    EXPECT_GE (r.toneDb (kToneB, 1934.0), bStart - 0.5);
}

// A paused incoming deck is started first; stepping begins within one
// 50 ms poll of the deck playing.
TEST (UiAutoMix, StartsAPausedIncomingDeckFirst)
{
    AutoMixRig r;
    ASSERT_FALSE (r.plays (1));
    ASSERT_TRUE (r.run (1, 4, 6000));
    ASSERT_TRUE (r.playingAt.has_value());
    ASSERT_TRUE (r.firstMoveAt.has_value());
    EXPECT_GE (*r.firstMoveAt, *r.playingAt);
    EXPECT_LE (*r.firstMoveAt - *r.playingAt, 50);
    ASSERT_TRUE (r.ended.has_value());
    EXPECT_EQ (*r.ended - *r.firstMoveAt, 1934);
    EXPECT_EQ (r.reports.back().position, 1.0f);
    EXPECT_TRUE (r.delegate.allOnMessageThread());
}

TEST (UiAutoMix, EndsAfterTheLengthAndFiveSecondsWhenTheDeckNeverPlays)
{
    AutoMixRig r;
    ASSERT_TRUE (r.run (1, 4, 10000, true));
    EXPECT_FALSE (r.plays (1));
    ASSERT_EQ (r.reports.size(), 1u);
    EXPECT_EQ (r.reports[0].position, 0.0f);
    EXPECT_EQ (r.ended, 6950); // the first 50 ms poll past 1,904 + 5,000
    EXPECT_EQ (r.crossFader().getSlider().getValue(), 0.0);
}

// A transition of no length reaches the target on its first step.
TEST (UiAutoMix, ZeroBeatsFinishAtOnceAtTheTarget)
{
    AutoMixRig r;
    r.crossFader().setValue (0.5, false);
    ASSERT_TRUE (r.run (0, 0, 1000));
    EXPECT_EQ (r.remaining, 0);
    EXPECT_EQ (r.crossFader().getSlider().getValue(), -1.0);
    EXPECT_EQ (r.targetAt, std::nullopt);
    ASSERT_TRUE (r.ended.has_value());
    for (const auto& report : r.reports)
        EXPECT_EQ (report.position, -1.0f) << report.ms;
    EXPECT_NEAR (r.engineCrossFader(), 0.0f, 1e-6f);
}

// While the driver runs, neither the controller nor an unforced screen
// value moves the crossfader; a second start is refused; stopping ends it
// without reports.
TEST (UiAutoMix, OnlyTheDriverMovesTheCrossfaderMeanwhile)
{
    AutoMixRig r;
    ASSERT_TRUE (r.manager->startAutoMix (1, 4));
    r.deck (1).pause (r.player (1).getClient()); // the deck never starts: the driver keeps waiting
    ASSERT_TRUE (r.manager->isAutoMixRunning());
    EXPECT_FALSE (r.manager->startAutoMix (0, 4));
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    controller.value (0, "CrossFader", 0);
    testkit::pumpMessages (20);
    r.crossFader().setValue (-1.0, false);
    EXPECT_EQ (r.crossFader().getSlider().getValue(), 0.0);
    EXPECT_NEAR (r.engineCrossFader(), 0.5f, 1.0f / 1023.0f);
    r.manager->getAutoMix()->stop();
    r.delegate.take();
    testkit::pumpMessages (100);
    EXPECT_TRUE (r.delegate.take().empty());
    // Afterwards the controller moves it again.
    controller.value (0, "CrossFader", 0);
    testkit::pumpMessages (20);
    EXPECT_NEAR (r.engineCrossFader(), 0.0f, 1e-6f);
    controller.disconnect();
}
