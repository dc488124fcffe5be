// Jog chains on a real deck's audio blocks, driven by djmix's jog words:
// what the deck plays while the platter is touched, turned and let go.
#include "DJ/DjPlayer/DeckTestRig.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

constexpr double kRate = 44100.0;

// The frequency of the left channel between two times of the run.
double frequencyBetween (const std::vector<float>& left, double fromMs, double toMs)
{
    const auto from = (std::size_t) (fromMs * kRate / 1000.0), to = (std::size_t) (toMs * kRate / 1000.0);
    return testkit::medianCrossingFrequency (left.data() + from, std::min (to, left.size()) - from, kRate);
}

struct JogRun
{
    std::vector<float> left;
    std::vector<double> positionMs; // the deck's position after each block
};

// Deck 1 holds a 5 s 440 Hz tone (paused at its start unless the script
// says otherwise); the script's lines follow.
JogRun runWithTone (const std::string& lines, double lengthMs)
{
    decktest::DeckRig rig (256);
    JogRun run;
    const auto tone = rig.writeSine ("tone.wav", 440.0, 5.0);
    run.left = rig.runScript ("0 deck1 load " + tone + "\n" + lines, lengthMs, [&] (std::int64_t) {
        run.positionMs.push_back (decktest::position (rig.deck (0)) * 1000.0 / kRate);
    });
    return run;
}

} // namespace

TEST (JogOnDeck, TouchedPlatterAtItsNominalSpeedPlaysTheTrackAtPitch)
{
    struct Case
    {
        const char* settings;
        double frequency;
    };
    // +3 every 12.870 ms is 233.1 counts/s: one platter turn in 1.8 s, 33.3 rpm.
    for (const auto& c : { Case { "", 440.0 }, Case { "0 deck1 jogset Rpm 45\n", 440.0 * 33.3 / 45.0 } })
    {
        const auto run = runWithTone (std::string ("0 deck1 jogchain scratch usb\n") + c.settings
                                          + "0 deck1 jogtouch on\n20 deck1 jog 3 12.870 1200\n",
                                      1200.0);
        EXPECT_NEAR (frequencyBetween (run.left, 150.0, 1150.0), c.frequency, c.frequency * 0.01) << c.settings;
    }
}

TEST (JogOnDeck, PlatterTurnedBackMovesThePositionBack)
{
    const auto run = runWithTone ("0 deck1 seek 3000\n10 deck1 jogchain scratch usb\n10 deck1 jogtouch on\n"
                                  "20 deck1 jog -3 12.870 1200\n",
                                  1200.0);
    const auto blockMs = 256 * 1000.0 / kRate;
    const auto at = [&] (double ms) { return run.positionMs[(std::size_t) (ms / blockMs)]; };
    const double slope = (at (1100.0) - at (300.0)) / 800.0;
    EXPECT_NEAR (slope, -1.0, 0.01);
}

TEST (JogOnDeck, BluetoothBurstsPlayAtTheirAverageSpeed)
{
    // +1 per message, four messages every 20 ms: 200 counts/s, 0.858 of 33.3 rpm.
    std::string lines = "0 deck1 jogchain scratch ble\n0 deck1 jogtouch on\n";
    for (int i = 0; i < 4; ++i)
        lines += "20 deck1 jog 1 20 1500\n";
    const auto run = runWithTone (lines, 1500.0);
    EXPECT_NEAR (frequencyBetween (run.left, 300.0, 1450.0), 440.0 * 0.858, 440.0 * 0.858 * 0.01);
}

TEST (JogOnDeck, ReleasedFastPlatterCarriesThePlayingDeckUntilItSlowsBelowTheDeck)
{
    // Touched and turned at 1.5 times the nominal speed (the deck plays on
    // while the platter's speed ramps up through its own), let go at 400 ms
    // still at 1.5, slowed to 0.9 at 700 ms.
    const auto run = runWithTone ("0 deck1 play\n0 deck1 jogchain scratch usb\n0 deck1 jogtouch on\n"
                                  "0 deck1 jog 3 8.58 700\n400 deck1 jogtouch off\n708.58 deck1 jog 3 14.3 1400\n",
                                  1400.0);
    EXPECT_NEAR (frequencyBetween (run.left, 420.0, 700.0), 660.0, 6.6) << "the released platter carries the deck";
    // The platter's slower counts reach the deck after the time stamps'
    // queue; from then the deck plays on its own within 60 ms.
    double handedBackMs = 0.0;
    for (double t = 700.0; t < 1300.0 && handedBackMs == 0.0; t += 5.0)
        if (std::abs (frequencyBetween (run.left, t, t + 20.0) - 440.0) < 4.4)
            handedBackMs = t;
    ASSERT_GT (handedBackMs, 0.0);
    RecordProperty ("handedBackAfterMs", std::to_string (handedBackMs - 700.0));
    EXPECT_LT (handedBackMs - 700.0, 60.0 + 56.0 + 30.0);
    EXPECT_NEAR (frequencyBetween (run.left, handedBackMs + 20.0, 1380.0), 440.0, 4.4);
}

TEST (JogOnDeck, TouchedPlatterOnAPlayingDeckFollowsItsTurnsBothWays)
{
    // Deck playing; the platter touched, turned forward at the nominal
    // speed for 1 s, then back at the same speed for 1 s.
    const auto run = runWithTone ("0 deck1 seek 1000\n10 deck1 play\n10 deck1 jogchain scratch usb\n20 deck1 jogtouch on\n"
                                  "30 deck1 jog 3 12.870 1030\n1030 deck1 jog -3 12.870 2030\n",
                                  2100.0);
    const auto blockMs = 256 * 1000.0 / kRate;
    const auto at = [&] (double ms) { return run.positionMs[(std::size_t) (ms / blockMs)]; };
    EXPECT_NEAR ((at (900.0) - at (400.0)) / 500.0, 1.0, 0.02) << "forward with the platter";
    EXPECT_NEAR ((at (1900.0) - at (1300.0)) / 600.0, -1.0, 0.02) << "back with the platter";
}

TEST (JogOnDeck, AJogChainThatGoesLetsGoOfItsDeck)
{
    // A touched platter turned back, then its chain removed (its controller
    // unplugged) while still touched and turning: the deck no longer moves
    // when paused, and plays on at its own speed when it was playing.
    struct Case
    {
        const char* what;
        const char* chain;
        bool playing;
    };
    for (const auto& c : { Case { "usb, paused", "usb", false }, Case { "usb, playing", "usb", true },
                           Case { "ble, paused", "ble", false }, Case { "ble, playing", "ble", true } })
    {
        std::string lines = std::string ("0 deck1 seek 3000\n") + (c.playing ? "10 deck1 play\n" : "")
                            + "10 deck1 jogchain scratch " + c.chain + "\n20 deck1 jogtouch on\n"
                            + "30 deck1 jog -3 12.870 1000\n500 deck1 jogchain search usb\n";
        const auto run = runWithTone (lines, 1500.0);
        const auto blockMs = 256 * 1000.0 / kRate;
        const auto at = [&] (double ms) { return run.positionMs[(std::size_t) (ms / blockMs)]; };
        EXPECT_LT (at (450.0) - at (250.0), -150.0) << c.what << ": the platter moves the deck back";
        EXPECT_NEAR ((at (1450.0) - at (800.0)) / 650.0, c.playing ? 1.0 : 0.0, 0.02) << c.what;
    }
}
