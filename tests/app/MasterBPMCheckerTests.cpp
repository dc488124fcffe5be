/*
 * Follows the choice of master deck through a whole session: nothing heard, one deck, both decks,
 * the leader faded out, and its return. Each stage renders audio and then reads the checker's deck
 * list and the sources of three BPM managers registered with it. The stages build on each other,
 * so their order and rendered lengths matter.
 */
#include "EngineTestRig.h"

#include "Source/engine/MasterBPMChecker.h"

#include "Source/DJ/DjEffector/Quantize/BPMManager.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"

#include "support/Signals.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <gtest/gtest.h>

// The checker on the DJ system's own decks and mixer: the deck heard first
// (and with a tempo) leads the effects' BPM managers.
TEST (MasterBPMChecker, TheDeckHeardFirstLeadsUntilItIsSilentForFourSeconds)
{
    enginetest::EngineRig rig (256, true);
    ASSERT_NE (rig.output(), nullptr);
    auto& system = rig.system();
    auto& checker = *system.getMasterBpmChecker();
    // At 44,100 Hz these are 4 seconds and 10 seconds in frames.
    EXPECT_EQ (checker.getAudibleHoldTime(), 176400);
    EXPECT_EQ (checker.getTempoHoldTime(), 441000);

    vqxfrm::BPMManager follower (system.getCallbacker()), second (system.getCallbacker()), tapped (system.getCallbacker());
    tapped.setSource (vqxfrm::BPMManager::tapSource);
    // The second argument is the group: follower and tapped share group 0, and second is alone in
    // group 1.
    checker.addBpmManager (&follower, 0);
    checker.addBpmManager (&tapped, 0);
    checker.addBpmManager (&second, 1);

    // The tones differ so that a spectrum shows which deck is heard, and 20 seconds outlast all
    // the rendering below.
    const auto a = rig.writeTrack ("a.wav", testkit::sine (300.0, 44100.0, 44100 * 20, 0.5f));
    const auto b = rig.writeTrack ("b.wav", testkit::sine (500.0, 44100.0, 44100 * 20, 0.5f));
    rig.loadDeck (0, a, 120.0);
    rig.loadDeck (1, b, 126.0);
    std::vector<float> quiet;
    ASSERT_TRUE (rig.render (20, &quiet));
    EXPECT_LT (testkit::peakDb (quiet), -90.0);
    EXPECT_EQ (checker.getMasterDeck(), -1) << "nothing is heard";
    EXPECT_EQ (follower.getSource(), vqxfrm::BPMManager::detectorSource);
    EXPECT_EQ (second.getSource(), vqxfrm::BPMManager::detectorSource);

    auto& deck0 = system.getDeck (0)->getControl();
    auto& deck1 = system.getDeck (1)->getControl();
    ASSERT_EQ (deck1.play (nullptr), 1);
    std::vector<float> one;
    ASSERT_TRUE (rig.render (40, &one));
    EXPECT_NEAR (testkit::peakFrequency (std::vector<float> (one.end() - 4096, one.end()), 44100.0), 500.0, 10.0);
    EXPECT_EQ (checker.getMasterDeck(), 1);
    EXPECT_EQ (follower.getSource(), vqxfrm::BPMManager::clockSource);
    EXPECT_EQ (second.getSource(), vqxfrm::BPMManager::detectorSource) << "the second group does not follow";
    EXPECT_EQ (tapped.getSource(), vqxfrm::BPMManager::tapSource) << "a tapped manager is left alone";

    ASSERT_EQ (deck0.play (nullptr), 1);
    ASSERT_TRUE (rig.render (40));
    EXPECT_EQ (checker.getMasterDeck(), 1) << "the deck heard first keeps the lead";
    EXPECT_EQ (checker.getAudibleDecks(), (std::vector<int> { 1, 0 }));

    // Deck 1 faded out for 3.9 s keeps its place; after 4 s it leaves and
    // rejoins at the end.
    auto* mixer = system.getMixer();
    // Deck 1 keeps playing with its fader down, so it loses its place for not being heard and not
    // for being stopped.
    ASSERT_EQ (mixer->setChannelFader (1, 0.0f), 0);
    ASSERT_TRUE (rig.renderMs (3900.0));
    EXPECT_EQ (checker.getMasterDeck(), 1);
    // Whole blocks put the two checks on either side of the limit: 672 blocks make 172032 frames,
    // under 176400, and 52 more make 185344, over it.
    ASSERT_TRUE (rig.renderMs (300.0));
    EXPECT_EQ (checker.getMasterDeck(), 0);
    EXPECT_EQ (checker.getAudibleDecks(), (std::vector<int> { 0 }));
    ASSERT_EQ (mixer->setChannelFader (1, 1.0f), 0);
    ASSERT_TRUE (rig.render (40));
    EXPECT_EQ (checker.getAudibleDecks(), (std::vector<int> { 0, 1 }));
    // Coming back does not return the lead; deck 0 has been in the list longer.
    EXPECT_EQ (checker.getMasterDeck(), 0);

    // Followers must not outlive the rendering that writes them.
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId(); // released here, at once
    // The three managers are declared after the rig and destroyed before it, so rendering has to
    // end here and not in the rig's destructor.
    system.releaseRendering();
}
