/*
 * Checks the engine facade against a rendered rig: calls go in through the facade, the rig renders
 * some blocks, and the result is read back from the mixer or the deck behind it. A return of 0
 * tells that a call was taken, -1 that its deck, channel or button was refused, so the tests check
 * both the code and the state. The facade is fetched after the rig is built and works on that
 * rig's system.
 */
#include "EngineTestRig.h"

#include "Source/engine/DjEngineIF.h"

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/mixer/DjMixerUnit.h"

#include "support/Signals.h"

#include <gtest/gtest.h>

#include <thread>

TEST (EngineFacade, IsBuiltOnceAndSetsTheMixerThroughItsChecks)
{
    enginetest::EngineRig rig (256, true, true);
    auto* engine = djengine::DjEngineIF::getInstance();
    ASSERT_NE (engine, nullptr);
    EXPECT_EQ (djengine::DjEngineIF::getInstance(), engine);
    EXPECT_EQ (engine->getSystem(), &rig.system());
    auto* mixer = rig.system().getMixer();

    // Assignment 1 is side A (0), 2 side B (1), anything else thru (2).
    const std::pair<int, int> assigns[] = { { 1, 0 }, { 2, 1 }, { 0, 2 }, { 7, 2 } };
    // Channel 1 is set four times in a row, so each pass also shows that the earlier side is
    // replaced; 0 and 7 both end as thru.
    for (const auto& [assign, sent] : assigns)
    {
        EXPECT_EQ (engine->setCrossFaderAssign (1, assign), 0);
        ASSERT_TRUE (rig.render (2));
        EXPECT_EQ (mixer->getCrossFaderAssign (1), sent) << "assign " << assign;
    }

    // A band outside 0..2 is sent as band 1.
    EXPECT_EQ (engine->setEqualizer (0, 7, 0.25), 0);
    ASSERT_TRUE (rig.render (2));
    // Knob positions are kept in the mixer's steps.
    constexpr float step = 1.0f / 255.0f;
    // One step of tolerance covers the rounding: 0.25 * 255 = 63.75, so the stored position can be
    // 63/255 (0.247) or 64/255 (0.251).
    EXPECT_NEAR (mixer->getEqualizer (0, 1), 0.25f, step);

    // A channel beyond the decks never reaches the mixer.
    const float before[] = { mixer->getChannelFader (0), mixer->getChannelFader (1) };
    EXPECT_EQ (engine->setChannelFader (2, 0.1), -1);
    EXPECT_EQ (engine->setChannelFader (-1, 0.1), -1);
    EXPECT_EQ (engine->setDigitalTrim (2, 0.1), -1);
    EXPECT_EQ (engine->setCrossFaderAssign (2, 1), -1);
    EXPECT_FLOAT_EQ (mixer->getChannelFader (0), before[0]);
    EXPECT_FLOAT_EQ (mixer->getChannelFader (1), before[1]);

    EXPECT_EQ (engine->setChannelFader (1, 0.75), 0);
    EXPECT_EQ (engine->setCrossFader (0.3), 0);
    EXPECT_EQ (engine->setHeadphoneCueLevel (0.6), 0);
    EXPECT_EQ (engine->setDigitalTrim (0, 0.4), 0);
    ASSERT_TRUE (rig.render (2));
    EXPECT_NEAR (mixer->getChannelFader (1), 0.75f, step);
    EXPECT_NEAR (mixer->getCrossFader(), 0.3f, step);
    EXPECT_NEAR (mixer->getHeadphoneCueLevel(), 0.6f, step);
    EXPECT_NEAR (mixer->getDigitalTrim (0), 0.4f, step);
}

TEST (EngineFacade, RecordsAHotCueButtonOnceAndKeepsItsTable)
{
    enginetest::EngineRig rig (256, true, true);
    auto* engine = djengine::DjEngineIF::getInstance();
    // The track lasts 20 seconds, so the 12345 ms used below lies inside it.
    const auto track = rig.writeTrack ("tone.wav", testkit::sine (440.0, 44100.0, 44100 * 20, 0.3f));
    rig.loadDeck (0, track, 120.0);
    auto& deck = *rig.system().getDeck (0);
    ASSERT_EQ (deck.getControl().movePlayPositionMs (nullptr, 12345, false), 1);
    ASSERT_TRUE (rig.render (8));
    // The exact position must hold before recording, because the cue checks below expect this same
    // number.
    ASSERT_EQ (deck.getControl().refDjPlayerState()->getElapsedTimeMs (false), 12345);

    EXPECT_EQ (engine->recCuePoint (0, 3), 0);
    EXPECT_EQ (engine->getCueButtonEntry (3), std::make_pair (12345, -1));
    ASSERT_TRUE (rig.render (2));
    const auto& hotCue = deck.getCueBehaveDispatcher()->getCueState().hotCues.getCuePoint (1);
    EXPECT_EQ (std::lround (vqxfrm::UnitOfTime::samplesToMs (hotCue.getInPoint())), 12345);
    EXPECT_LT (hotCue.getOutPoint(), 0);
    // The state packs two 32-bit halves: the in point 12345 below, the out point -1 (all bits set)
    // above. The whole is negative although the cue exists, so only exactly -1, both halves unset,
    // means no cue.
    EXPECT_EQ (engine->getCuePointState (0, 3), (std::int64_t) (0xFFFFFFFF00000000ull | 12345u));

    // Again at the same place: answered without recording.
    EXPECT_EQ (engine->recCuePoint (0, 3), 0);
    EXPECT_EQ (engine->getCueButtonEntry (3), std::make_pair (12345, -1));

    // Buttons without an action, out of range, and decks that do not exist.
    EXPECT_EQ (engine->recCuePoint (0, 12), 0);
    // The button's table entry takes the play position even though no hot cue action belongs to
    // it.
    EXPECT_EQ (engine->getCueButtonEntry (12), std::make_pair (12345, -1));
    EXPECT_EQ (engine->getCuePointState (1, 13), -1);
    EXPECT_EQ (engine->recCuePoint (0, 20), -1);
    EXPECT_EQ (engine->deleteHotCue (0, 20), -1);
    EXPECT_EQ (engine->deleteHotCue (0, 0), -1);
    EXPECT_EQ (engine->getCueButtonEntry (0), std::make_pair (-1, -1));
    // Decks are 0 and 1, so -1 and 2 are the nearest indices outside on either side.
    for (const int badDeck : { -1, 2, 5 })
    {
        EXPECT_EQ (engine->recCuePoint (badDeck, 3), -1);
        EXPECT_EQ (engine->deleteHotCue (badDeck, 4), -1);
        EXPECT_EQ (engine->launchCuePoint (badDeck, 4, true), -1);
        EXPECT_EQ (engine->getCuePointState (badDeck, 4), -1);
    }

    // Deleting the hot cue through its button.
    EXPECT_EQ (engine->deleteHotCue (0, 3), 0);
    ASSERT_TRUE (rig.render (2));
    // A negative in point marks the hot cue as empty, and the packed state falls back to -1.
    EXPECT_LT (deck.getCueBehaveDispatcher()->getCueState().hotCues.getCuePoint (1).getInPoint(), 0);
    EXPECT_EQ (engine->getCuePointState (0, 3), -1);
}
