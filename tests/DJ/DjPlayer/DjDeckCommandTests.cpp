// The deck's command interface and its published state: positions from
// milliseconds and ratios, the buffered-target guard, key-shift refusals,
// a full request buffer, the settings written directly, and the getters
// screens read.
#include "DeckTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerQuantizePolicy.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

namespace
{
using vqxfrm::DjPlayerUnit;
using decktest::position;
using Beats = vqxfrm::Fraction<unsigned short>;

// Loads `path` onto `deck` with an empty grid at `bpm` (or with `grid`).
void loadTrack (DjPlayerUnit& deck, const std::string& path, float bpm, vqxfrm::IBeatGrid* grid = nullptr)
{
    const auto& config = deck.getConfig();
    // The source is created for the deck's own output rate, so sample positions in the tests count
    // output samples. At 44100 Hz, 1000 ms is sample 44100.
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (
        config.createAudioSource (deck.getCore().getOutputSampleRate(), -1));
    // An ASSERT in a helper returns from the helper alone. The calling test carries on with a deck
    // that has no track, and its own expectations then fail.
    ASSERT_NE (source.get(), nullptr);
    ASSERT_TRUE (source->load (juce::String::fromUTF8 (path.c_str()), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.location = juce::String::fromUTF8 (path.c_str());
    info.tempo = bpm;
    // The grid pointer is passed on as it is. Nothing here deletes it, so a caller that writes
    // `new` gives it up with this call.
    info.beatGridData = grid;
    // The callers render at least one block after this request before they read positions or tempo
    // from the deck.
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
}

// Both kinds of move end in a whole sample index. A ratio is scaled by the last index, length
// minus one, so 1.0 lands on the final sample and not one past it.
TEST (DeckCommands, PositionsFromMillisecondsAndRatios)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    // The duration is written as a fraction to get exactly 88199 samples. The last index, 88198,
    // is even, so half of it needs no rounding.
    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 88199.0 / 44100.0), 120.0f);
    rig.render (2);

    // The 1 says that the command was accepted. The position is read only after the next block has
    // been rendered.
    EXPECT_EQ (deck.movePlayPositionMs (nullptr, 1000, false), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), 44100);

    // (88199 - 1) * 0.5 = 44099: the published time is rounded up to 1000 ms.
    EXPECT_EQ (deck.movePlayPositionRatio (nullptr, 0.5f, false), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), 44099);
    EXPECT_EQ (deck.refDjPlayerState()->getElapsedTimeMs (false), 1000);

    EXPECT_EQ (deck.movePlayPositionRatio (nullptr, 1.0f, false), 1);
    rig.render (1);
    // 88198 * 1.0 is the last readable sample, and the deck counts that as the end of the track.
    EXPECT_EQ (position (deck), 88198);
    EXPECT_TRUE (deck.refDjPlayerState()->isOnTrackEnd (false));
    EXPECT_FALSE (deck.refDjPlayerState()->isOnTrackEnd (true));

    EXPECT_EQ (deck.movePlayPositionMs (nullptr, 0, false), 1);
    rig.render (1);
    EXPECT_EQ (deck.refDjPlayerState()->getElapsedTimeMs (false), 0);
    // The length is cut down where the elapsed time is rounded up: 88199 samples are 1999.98 ms
    // and are reported as 1999.
    EXPECT_EQ (deck.refDjPlayerState()->getAudioSourceLengthMs(), 1999);
}

// A longer track checks the same ratio rule away from the start: (1000001 - 1) * 0.5 = 500000. A
// float holds whole numbers of this size exactly, so the result can be compared for equality.
TEST (DeckCommands, HalfOfAMillionAndOneSamples)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    loadTrack (deck, rig.writeSine ("long.wav", 220.0, 1000001.0 / 44100.0), 120.0f);
    rig.render (2);

    // The deck moves only to a buffered target: ask for the pages round the
    // middle first, as a caller that waits for them would.
    auto held = vqxfrm::StereoAudioSourcePtr<>();
    held.takeFrom (deck.getPlayState()->source);
    ASSERT_NE (held.get(), nullptr);
    held->prepareSpecifiedPos (500000, false, 0, 0);
    // The wait polls every 2 ms and gives up after 5000 rounds, about ten seconds. The assertion
    // below then stops the test before it blames the move for slow reading.
    for (int i = 0; i < 5000 && ! held->isReadyToRead (500000, false); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (2));
    ASSERT_TRUE (held->isReadyToRead (500000, false));
    EXPECT_EQ (deck.movePlayPositionRatio (nullptr, 0.5f, false), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), 500000);
}

// The guard is silent. A move to samples that are not in memory is still answered with 1, and only
// the unchanged position shows that it was dropped.
TEST (DeckCommands, AnUnbufferedTargetLeavesTheDeckWhereItIs)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    loadTrack (deck, rig.writeSine ("long.wav", 220.0, 90.0), 120.0f);
    rig.render (2);
    // The deck is not playing, so rendering a block does not advance it, and the position can be
    // compared for equality afterwards.
    const int before = position (deck);
    ASSERT_LT (before, 44100);

    // 85 s lies far beyond the buffering window round the start.
    auto held = vqxfrm::StereoAudioSourcePtr<>();
    held.takeFrom (deck.getPlayState()->source);
    ASSERT_NE (held.get(), nullptr);
    // The test means something only while the target is unread. If sample 85 * 44100 = 3748500 is
    // already there, the move would rightly succeed, so the test is skipped, not failed.
    if (held->isReadyToRead (85 * 44100, false))
        GTEST_SKIP() << "the whole track was buffered at once";
    EXPECT_EQ (deck.movePlayPositionMs (nullptr, 85000, false), 1);
    rig.render (1);
    EXPECT_EQ (position (deck), before);
}

// With `pitchShiftStretcher` off, both the shift and the reset answer 0, with or without a track,
// and the published key and master tempo stay as they were.
TEST (DeckCommands, KeyShiftRefusedWithoutThePitchShifter)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    ASSERT_FALSE (deck.getConfig().pitchShiftStretcher);
    EXPECT_EQ (deck.shiftPlayKeySemitone (nullptr, 2), 0); // no track either
    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 2.0), 120.0f);
    rig.render (2);
    EXPECT_EQ (deck.shiftPlayKeySemitone (nullptr, 2), 0);
    EXPECT_EQ (deck.resetPlayKey (nullptr), 0);
    rig.render (1);
    EXPECT_EQ (deck.refDjPlayerState()->getShiftedPlayKeySemitone(), 0);
    EXPECT_FALSE (deck.refDjPlayerState()->doesMasterTempoEnabled());
}

// This deck is built by hand because the pitch shifter has to be switched on in the configuration
// passed to its constructor.
TEST (DeckCommands, KeyShiftWithinTheConfiguredRange)
{
    vqxfrm::DjPlayerConfig config;
    config.pitchShiftStretcher = true;
    // The test thread is registered as the audio thread before the deck is used. Requests from it
    // then take effect at once, which is why the state is read below without rendering a block.
    vqxfrm::SystemThreadIdentifier::setAudioThreadId();
    DjPlayerUnit deck (config);
    decktest::DeckRig rig; // for its folder
    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 2.0), 120.0f);
    // One step past either end of the range is refused outright, not clamped to the limit, so the
    // published shift stays 0.
    EXPECT_EQ (deck.shiftPlayKeySemitone (nullptr, config.keyShiftMaximum + 1), 0);
    EXPECT_EQ (deck.shiftPlayKeySemitone (nullptr, config.keyShiftMinimum - 1), 0);
    EXPECT_EQ (deck.refDjPlayerState()->getShiftedPlayKeySemitone(), 0);
    // An accepted shift also switches master tempo on, and the reset takes both back together.
    EXPECT_EQ (deck.shiftPlayKeySemitone (nullptr, 3), 1);
    EXPECT_EQ (deck.refDjPlayerState()->getShiftedPlayKeySemitone(), 3);
    EXPECT_TRUE (deck.refDjPlayerState()->doesMasterTempoEnabled());
    EXPECT_EQ (deck.resetPlayKey (nullptr), 1);
    EXPECT_EQ (deck.refDjPlayerState()->getShiftedPlayKeySemitone(), 0);
    EXPECT_FALSE (deck.refDjPlayerState()->doesMasterTempoEnabled());
}

// Requests are queued from a second thread until one is refused. After that, rendering a block
// must make room again, and a refused value must leave no trace.
TEST (DeckCommands, AFullRequestBufferAnswersZero)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    rig.render (1);

    // From a thread that is not the audio thread the requests wait in the
    // deck's 2048-byte buffer until the next block.
    int accepted = 0;
    // -1 means that nothing has been refused yet. It also ends the loop at the first refusal, so
    // `accepted` stops counting there.
    int refusedAt = -1;
    std::thread caller ([&] {
        for (int i = 0; i < 1000 && refusedAt < 0; ++i)
        {
            if (deck.setBaseTempoRatio (nullptr, 0.01f) == 1)
                ++accepted;
            else
                refusedAt = i;
        }
        // Every command that queues is refused while the buffer is full.
        EXPECT_EQ (deck.play (nullptr), 1); // no track: nothing to queue
        EXPECT_EQ (deck.setBaseTempoRatio (nullptr, 0.02f), 0);
    });
    // The join comes before the counters are read, because the other thread writes them through
    // references without a lock.
    caller.join();
    EXPECT_GT (accepted, 0);
    // Attempts are numbered from 0, so after n accepted requests the first refusal has index n. If
    // no request were refused, -1 would not match and the test would fail.
    EXPECT_EQ (refusedAt, accepted);
    // The bound takes at least 16 bytes for a queued request: 2048 / 16 = 128 at most.
    EXPECT_LE (accepted, 2048 / 16);

    rig.render (1); // drains the buffer
    // The getter gives back the ratio as it was set, 0.01 and not 1. The refused 0.02 never
    // reached the deck.
    EXPECT_FLOAT_EQ (deck.refDjPlayerState()->getTempoRatioDiffPercent(), 0.01f);
    // A new thread is used again so that the request goes through the buffer. On the audio thread
    // it would not show that space had been freed.
    std::thread again ([&] { EXPECT_EQ (deck.setBaseTempoRatio (nullptr, 0.03f), 1); });
    again.join();
    rig.render (1);
    EXPECT_FLOAT_EQ (deck.refDjPlayerState()->getTempoRatioDiffPercent(), 0.03f);
}

// The play mode is a set of bits: 0 for an empty deck, one bit for a loaded track and another
// while it plays. The plain tempo ignores the tempo setting, and the output tempo applies it.
TEST (DeckCommands, OutputBpmFollowsTheTempo)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    EXPECT_EQ (state->getPlainBpm (false), 0.0f);
    EXPECT_EQ (state->getPlayMode(), 0u);

    // The tempo read at the play position comes from the grid's beats (a
    // grid without beats has no entry to read: 0).
    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 4.0), 120.0f, new decktest::SteadyBeatGrid (120.0, 8));
    rig.render (1);
    EXPECT_EQ (state->getPlayMode(), vqxfrm::IDjPlayerState::kTrackLoaded);
    EXPECT_FLOAT_EQ (state->getPlainBpm (false), 120.0f);
    EXPECT_EQ (deck.play (nullptr), 1);
    EXPECT_EQ (deck.setBaseTempoRatio (nullptr, 0.05f), 1);
    rig.render (4);
    EXPECT_EQ (state->getPlayMode(), vqxfrm::IDjPlayerState::kTrackLoaded | vqxfrm::IDjPlayerState::kPlaying);
    EXPECT_FLOAT_EQ (state->getPlainBpm (false), 120.0f);
    // 120 * (1 + 0.05) = 126.
    EXPECT_FLOAT_EQ (state->getOutputBpm (false), 126.0f);
    // The argument true is not supported.
    EXPECT_EQ (state->getOutputBpm (true), 0.0f);
    EXPECT_EQ (state->getPlainBpm (true), 0.0f);
    EXPECT_GT (state->getElapsedTimeMs (false), 0);

    EXPECT_EQ (deck.pause (nullptr), 1);
    rig.render (4);
    EXPECT_EQ (state->getPlayMode(), vqxfrm::IDjPlayerState::kTrackLoaded);

    // Ejecting empties the deck.
    EXPECT_EQ (deck.load (nullptr), 1);
    rig.render (2);
    EXPECT_EQ (state->getPlayMode(), 0u);
    EXPECT_EQ (state->getAudioSourceLengthMs(), 0);
}

// Quantising has one main switch, and besides that a switch and a unit for each of the four
// targets, 0 to 3. An index outside them is refused by the setters and answered with fixed values
// by the getters.
TEST (DeckCommands, QuantiseSettingsAndTargetsOutsideTheFour)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();
    auto& policy = *deck.getQuantizePolicy();

    // Without an index the unit goes to all four targets. It does not turn the main switch on,
    // which is still off in the next line.
    EXPECT_EQ (deck.setQuantizeUnit (Beats (1, 2), false), 1);
    EXPECT_FALSE (state->doesQuantizeEnabled());
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_TRUE (state->getQuantizeEnabled (i));
        EXPECT_EQ (state->getQuantizeUnit (i).numerator, 1);
        EXPECT_EQ (state->getQuantizeUnit (i).denominator, 2);
    }
    EXPECT_TRUE (policy.waitMode);

    // Target 2 is switched off while the last argument, true, turns the main switch on. The two
    // are independent.
    EXPECT_EQ (deck.setQuantizeEnabled (2, false, true), 1);
    EXPECT_TRUE (state->doesQuantizeEnabled());
    EXPECT_FALSE (state->getQuantizeEnabled (2));
    EXPECT_EQ (deck.setQuantizeUnit (3, Beats (4, 1), false), 1);
    EXPECT_EQ (state->getQuantizeUnit (3).numerator, 4);

    for (int bad : { -1, 4, 1000 })
    {
        EXPECT_EQ (deck.setQuantizeEnabled (bad, false, false), 0) << bad;
        EXPECT_EQ (deck.setQuantizeUnit (bad, Beats (1, 8), false), 0) << bad;
        // A bad index reads as disabled with a unit of 1/1, so a screen that divides by the
        // denominator never meets zero.
        EXPECT_FALSE (state->getQuantizeEnabled (bad)) << bad;
        EXPECT_EQ (state->getQuantizeUnit (bad).numerator, 1) << bad;
        EXPECT_EQ (state->getQuantizeUnit (bad).denominator, 1) << bad;
    }
    // The getter without an index agrees with target 1. Target 3 was just given 4/1, so its
    // denominator would not match.
    EXPECT_EQ (state->getQuantizeUnit().denominator, state->getQuantizeUnit (1).denominator);

    // The word 2 flips the current state. The main switch was on, so it is now off.
    EXPECT_EQ (deck.enableQuantize (2), 1);
    EXPECT_FALSE (state->doesQuantizeEnabled());
    EXPECT_EQ (deck.setQuantizeMode (0, false), 1);
    EXPECT_FALSE (policy.waitMode);
}

// Switch words are 2 to flip and other values for on or off. Vinyl rates are held within limits
// whether they are given directly or by table index.
TEST (DeckCommands, SwitchWordsAndVinylRates)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    auto* state = deck.refDjPlayerState();

    // The starting state is read and not assumed, so the flip is checked whatever the default is.
    const bool vinyl = state->doesVinylEnabled();
    EXPECT_EQ (deck.enableVinyl (2), 1);
    EXPECT_EQ (state->doesVinylEnabled(), ! vinyl);
    EXPECT_EQ (deck.enableVinyl (7), 1); // anything but 1 and 2 switches off
    EXPECT_FALSE (state->doesVinylEnabled());
    EXPECT_EQ (deck.enableHotCueSampler (0), 1);
    EXPECT_FALSE (state->doesHotCueSamplerEnabled());
    EXPECT_EQ (deck.enableAutoBeatLoopStartMode (2), 1);
    EXPECT_TRUE (state->doesAutoBeatLoopStartModeEnabled());

    auto& adjustor = deck.getStretchBehavior()->getVinylSpeedAdjustor();
    // The first argument is the stop rate, the second the start rate. A stop of 0 is raised to the
    // lower limit, and the negative start ends up equal to the stop.
    EXPECT_EQ (deck.adjustVinylSpeed (0.0f, -1.0f), 1);
    EXPECT_FLOAT_EQ (adjustor.getStopRate(), 0.000001f);
    EXPECT_FLOAT_EQ (adjustor.getStartRate(), 0.000001f);
    EXPECT_EQ (deck.adjustVinylSpeed (5000.0f, 2.0f), 1);
    EXPECT_FLOAT_EQ (adjustor.getStopRate(), 1000.0f);
    EXPECT_FLOAT_EQ (adjustor.getStartRate(), 2.0f);
    // NaN compares false with every number, so an ordinary range check could let it through. Here
    // it must end at the lower limit.
    EXPECT_EQ (deck.adjustVinylSpeed (std::nanf (""), -1.0f), 1);
    EXPECT_FLOAT_EQ (adjustor.getStopRate(), 0.000001f);
    // An index of -1 marks a rate that was set directly and not taken from the table.
    EXPECT_EQ (adjustor.getStopTableIndex(), -1);

    // A stop index past the end uses the slowest entry. The negative start again matches the stop:
    // it reads 1/5540, not the 1.0 of entry 0.
    EXPECT_EQ (deck.adjustVinylSpeedByDefaultTable (300, -5), 1);
    EXPECT_FLOAT_EQ (adjustor.getStopRate(), 1.0f / 5540.0f);
    EXPECT_FLOAT_EQ (adjustor.getStartRate(), 1.0f / 5540.0f);
    // A negative stop index, unlike a negative start, becomes entry 0, whose rate is 1.0.
    EXPECT_EQ (deck.adjustVinylSpeedByDefaultTable (-3, 12), 1);
    EXPECT_FLOAT_EQ (adjustor.getStopRate(), 1.0f);
    EXPECT_FLOAT_EQ (adjustor.getStartRate(), 0.1f);
    EXPECT_EQ (adjustor.getStopTableIndex(), 0);
    EXPECT_EQ (adjustor.getStartTableIndex(), 12);
    EXPECT_FLOAT_EQ (DjPlayerUnit::getDefaultVinylRate (97), 1.0f / 160.0f);
    EXPECT_FLOAT_EQ (DjPlayerUnit::getDefaultVinylRate (96), 1.0f / 150.0f);
}

// On an empty deck play, pause and a move are accepted without effect, while going back to the cue
// answers 0. With a track, too large a bend is accepted but limited to the range.
TEST (DeckCommands, BendIsClampedAndCommandsOnAnEmptyDeckDoNothing)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    EXPECT_EQ (deck.play (nullptr), 1);
    EXPECT_EQ (deck.pause (nullptr), 1);
    EXPECT_EQ (deck.movePlayPositionMs (nullptr, 500, true), 1);
    EXPECT_EQ (deck.backToCurrentCue (nullptr), 0);
    rig.render (2);
    EXPECT_FALSE (deck.getPlayState()->playing.load());

    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 2.0), 120.0f);
    rig.render (1);
    const float range = deck.getStretchBehavior()->getBendRange();
    EXPECT_EQ (deck.setBendDiff (nullptr, range * 3.0f), 1);
    rig.render (1);
    EXPECT_LE (deck.refDjPlayerState()->getBendRatioDiff(), range);
    EXPECT_EQ (deck.setBendDiff (nullptr, 0.02f), 1);
    rig.render (1);
    EXPECT_FLOAT_EQ (deck.refDjPlayerState()->getBendRatioDiff(), 0.02f);
}

// The same commands arrive here as script text. Refusals come back as a message that carries the
// number of the script line.
TEST (DeckCommands, MixScriptSeeksAndReportsRefusals)
{
    decktest::DeckRig rig;
    auto& deck = rig.deck (0);
    const auto path = rig.writeSine ("long.wav", 220.0, 60.0);
    rig.command ("0 deck1 load " + path);
    rig.render (2);

    // The tool waits for the pages round a far target before moving there.
    rig.command ("0 deck1 seek 50000");
    rig.render (1);
    // 50000 ms at 44.1 samples per ms, kept in whole numbers: 50000 * 441 / 10 = 2205000.
    EXPECT_EQ (position (deck), 50000 * 441 / 10);
    rig.command ("0 deck1 seekratio 0.25");
    rig.render (1);
    // The last index is 2645999. A quarter of it is 661499.75, which is cut to 661499.
    EXPECT_EQ (position (deck), static_cast<int> (static_cast<float> (60 * 44100 - 1) * 0.25f));

    // All three lines parse. The negative seek and the half semitone are turned down only when the
    // commands are applied to the deck.
    const auto script = vqxfrm::parseMixScript ("0 deck1 keyshift 2\n0 deck1 seek -5\n0 deck1 keyshift 0.5\n");
    ASSERT_TRUE (script.ok()) << script.error;
    const char* expected[] = { "line 1: the deck refused keyshift", "line 2: seek takes milliseconds from 0",
                               "line 3: keyshift takes whole semitones" };
    for (std::size_t i = 0; i < script.commands.size(); ++i)
    {
        std::string error;
        EXPECT_FALSE (vqxfrm::applyMixCommand (script.commands[i], deck, error));
        EXPECT_EQ (error, expected[i]);
    }

    rig.command ("0 deck1 eject");
    rig.render (2);
    EXPECT_EQ (deck.refDjPlayerState()->getPlayMode(), 0u);
}

// Records the notifications it hears, by name.
class Recorder : public vqxfrm::IDjPlayerStatListener
{
public:
    // The log is kept by reference, so it must outlive the recorder.
    explicit Recorder (std::vector<std::string>& log, std::string tag = {}) : log (log), tag (std::move (tag)) {}

    void onAudioSourceChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState* s) override
    {
        add ("changed");
        // The length is read inside the callback to show that the state already describes the new
        // track when listeners hear of it.
        lengthOnChange = s->getAudioSourceLengthMs();
    }
    void onAudioSourceEjected (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("ejected"); }
    void onPlayStateChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("play"); }
    void onPlayPositionJumped (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("jumped"); }
    void onVinylModeChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("vinyl"); }
    void onQuantizeSettingChanged (vqxfrm::IControlClient*, vqxfrm::IDjPlayerState*) override { add ("quantize"); }

    std::int32_t lengthOnChange = -1;

private:
    void add (const std::string& name) { log.push_back (tag + name); }
    std::vector<std::string>& log;
    std::string tag;
};

// The decks' own notification carrier: the test thread, which is the
// message thread, runs what the audio thread posted as the callback timer
// would.
struct Carrier
{
    vqxfrm::AudioThreadCallbacker callbacker { 65536 };
    // With the timer stopped, nothing is delivered until a test calls `timerCallback` itself, so
    // the log can be checked at known points.
    Carrier() { callbacker.stopTimer(); }
};

TEST (DeckNotifications, ReachListenersInTheOrderRaised)
{
    // The carrier is declared before the rig and so is destroyed after it. The decks hold a
    // pointer to its callbacker.
    Carrier carrier;
    decktest::DeckRig rig (512, &carrier.callbacker);
    auto& deck = rig.deck (0);
    const auto drainNotifications = [&] { carrier.callbacker.timerCallback(); };
    std::vector<std::string> log;
    Recorder recorder (log);
    deck.addDjPlayerStatListener (&recorder);
    deck.addDjPlayerStatListener (&recorder); // once only

    loadTrack (deck, rig.writeSine ("a.wav", 440.0, 2.0), 120.0f);
    rig.render (2);
    drainNotifications();
    ASSERT_FALSE (log.empty());
    EXPECT_EQ (log.front(), "changed");
    EXPECT_EQ (recorder.lengthOnChange, 2000);
    EXPECT_EQ (std::count (log.begin(), log.end(), "changed"), 1);

    log.clear();
    EXPECT_EQ (deck.play (nullptr), 1);
    rig.render (2);
    EXPECT_EQ (deck.movePlayPositionMs (nullptr, 500, true), 1);
    rig.render (2);
    EXPECT_EQ (deck.pause (nullptr), 1);
    // The extra blocks let the pause finish, so that its notification is already waiting when the
    // queue is drained.
    rig.render (8);
    drainNotifications();
    // Play, the jump, then the pause, each heard once and in this order.
    const std::vector<std::string> expected { "play", "jumped", "play" };
    std::vector<std::string> relevant;
    // Other notifications may come in between, so only the two kinds whose order matters are
    // compared. A pause is logged as "play" too, because both are play state changes.
    for (const auto& name : log)
        if (name == "play" || name == "jumped")
            relevant.push_back (name);
    EXPECT_EQ (relevant, expected);

    // Loading over a track: the old one leaves, then the new one arrives.
    log.clear();
    loadTrack (deck, rig.writeSine ("b.wav", 220.0, 3.0), 120.0f);
    rig.render (4);
    drainNotifications();
    const auto ejected = std::find (log.begin(), log.end(), "ejected");
    const auto changed = std::find (log.begin(), log.end(), "changed");
    // The eject notice may be absent, but if it comes it must be first. The check after this block
    // is needed too: a missing "changed" gives the end position and would pass the order test.
    if (ejected != log.end())
    {
        EXPECT_LT (ejected - log.begin(), changed - log.begin());
    }
    ASSERT_NE (changed, log.end());
    EXPECT_EQ (recorder.lengthOnChange, 3000);

    log.clear();
    // These settings are written directly, so their notifications are ready without a rendered
    // block.
    EXPECT_EQ (deck.enableVinyl (2), 1);
    EXPECT_EQ (deck.setQuantizeMode (1, false), 1);
    drainNotifications();
    EXPECT_EQ (log, (std::vector<std::string> { "vinyl", "quantize" }));

    // The recorder is declared after the rig and is destroyed before it, so it has to be taken off
    // the deck first. The command still succeeds afterwards, but nothing is logged.
    deck.removeDjPlayerStatListener (&recorder);
    log.clear();
    EXPECT_EQ (deck.enableVinyl (2), 1);
    drainNotifications();
    EXPECT_TRUE (log.empty());
}

} // namespace
