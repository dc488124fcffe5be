// Active loops: a deck playing forward across an active loop's in point
// enters the loop by itself; a jump over the in point never does, and a
// caught loop is not caught again until the play head has left it or
// jumped. Lists over the deck's limit are refused, an empty list stops the
// catching, and a point standing for a hot cue follows that hot cue.
#include "DeckTestRig.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/ICuePointInfo.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"
#include "Source/DJ/DjPlayer/Unit/Cue/ActiveLoopBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"

#include <gtest/gtest.h>

namespace
{
using decktest::DeckRig;
using decktest::position;
using decktest::runningLoop;
using vqxfrm::DjPlayerUnit;

int blocksFor (DeckRig& rig, double seconds)
{
    return static_cast<int> (seconds * 44100.0 / rig.blockFrames());
}

// Records of stand-alone loops (id -1) given in ms.
vqxfrm::RefCountedObjExPtr<vqxfrm::CuePointInfoList> loops (std::initializer_list<std::pair<int, int>> spans)
{
    vqxfrm::RefCountedObjExPtr<vqxfrm::CuePointInfoList> list (
        new vqxfrm::CuePointInfoList (static_cast<std::int32_t> (spans.size())));
    int i = 0;
    for (const auto& span : spans)
        list->getRecord (i++)->setInfo (-1, span.first, span.second);
    return list;
}

TEST (DeckActiveLoop, PlayingAcrossTheInPointEntersTheLoopAndAJumpOverItNever)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 activeloops 3000-5000\n0 deck1 seek 1000\n0 deck1 play\n");
    EXPECT_TRUE (deck.getActiveLoopBehavior()->isEnabled());

    // Played into: the loop runs, and holds the play head for seconds.
    rig.render (blocksFor (rig, 2.1));
    ASSERT_TRUE (runningLoop (deck).isValidLoop());
    EXPECT_EQ (runningLoop (deck).getInPoint(), 132300);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 220500);
    rig.render (blocksFor (rig, 5.0));
    EXPECT_GE (position (deck), 132300);
    EXPECT_LE (position (deck), 220500);

    // Left: playing on past the out point, it is not caught again.
    rig.command ("0 deck1 exitloop");
    rig.render (blocksFor (rig, 3.0));
    EXPECT_FALSE (runningLoop (deck).isValidLoop());
    EXPECT_GT (position (deck), 220500);

    // A jump over the in point, into the loop, is no crossing.
    rig.command ("0 deck1 seek 2000");
    rig.render (2);
    rig.command ("0 deck1 seek 4000");
    rig.render (blocksFor (rig, 2.0));
    EXPECT_FALSE (runningLoop (deck).isValidLoop());
    EXPECT_GT (position (deck), 220500);

    // From before the in point, playing across it again catches it again.
    rig.command ("0 deck1 seek 2500");
    rig.render (blocksFor (rig, 1.0));
    EXPECT_TRUE (runningLoop (deck).isValidLoop());
    EXPECT_EQ (runningLoop (deck).getInPoint(), 132300);
}

TEST (DeckActiveLoop, AnInPointAtTheCatchPositionIsNotCaughtOneAboveIs)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 seek 1000");
    rig.render (1);
    ASSERT_EQ (position (deck), 44100);

    // 1000 ms is 44100: exactly where catching starts, so never crossed.
    ASSERT_EQ (deck.setPointsAsActiveLoop (nullptr, *loops ({ { 1000, 3000 } })), 1);
    ASSERT_EQ (deck.enableActiveLoop (nullptr, 1), 1);
    ASSERT_EQ (deck.getActiveLoopBehavior()->getCatchFromPosition(), 44100);
    rig.command ("0 deck1 play");
    rig.render (3);
    EXPECT_FALSE (runningLoop (deck).isValidLoop());

    DeckRig second;
    auto& other = second.deck (0);
    second.command ("0 deck1 load " + second.writeSine ("a.wav", 440.0, 20.0));
    second.render (2);
    second.command ("0 deck1 seek 1000");
    second.render (1);
    // The first in point is not crossed; the second, above it, is.
    auto above = loops ({ { 1000, 3000 }, { 1001, 3000 } });
    ASSERT_EQ (other.setPointsAsActiveLoop (nullptr, *above), 1);
    ASSERT_EQ (other.enableActiveLoop (nullptr, 1), 1);
    second.command ("0 deck1 play");
    second.render (3);
    EXPECT_TRUE (runningLoop (other).isValidLoop());
    EXPECT_EQ (runningLoop (other).getInPoint(), 44144); // floor (44.1 x 1001)
}

TEST (DeckActiveLoop, ListsOverTheLimitAreRefusedAndAnEmptyListStopsTheCatching)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 activeloops 3000-5000");
    // Three records: over the limit of 2, nothing changes.
    EXPECT_EQ (deck.setPointsAsActiveLoop (nullptr, *loops ({ { 100, 200 }, { 300, 400 }, { 500, 600 } })), 0);
    const auto published = deck.getActiveLoopBehavior()->getPublishedList();
    ASSERT_NE (published.get(), nullptr);
    ASSERT_EQ (published->size(), 1);
    EXPECT_EQ (published->getRecord (0)->getInPointMs(), 3000);

    // An empty list stops the catching.
    EXPECT_EQ (deck.setPointsAsActiveLoop (nullptr, *loops ({})), 1);
    rig.command ("0 deck1 seek 2500\n0 deck1 play\n");
    rig.render (blocksFor (rig, 1.0));
    EXPECT_FALSE (runningLoop (deck).isValidLoop());

    // A new list resumes it; a record without an out point stays empty.
    auto list = loops ({ { 4500, 5500 }, { 6000, 7000 } });
    list->getRecord (1)->setInfo (-1, 6000, -1);
    EXPECT_EQ (deck.setPointsAsActiveLoop (nullptr, *list), 1);
    rig.render (blocksFor (rig, 1.5));
    ASSERT_TRUE (runningLoop (deck).isValidLoop());
    EXPECT_EQ (runningLoop (deck).getInPoint(), 198450);

    // Off: no catching.
    rig.command ("0 deck1 exitloop\n0 deck1 seek 4000\n");
    EXPECT_EQ (deck.enableActiveLoop (nullptr, 2), 1);
    EXPECT_FALSE (deck.getActiveLoopBehavior()->isEnabled());
    rig.render (blocksFor (rig, 1.5));
    EXPECT_FALSE (runningLoop (deck).isValidLoop());

    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 activeloops 500-400").ok());
    EXPECT_FALSE (vqxfrm::parseMixScript ("0 deck1 activeloops 500").ok());
}

TEST (DeckActiveLoop, APointStandingForAHotCueFollowsIt)
{
    DeckRig rig;
    auto& deck = rig.deck (0);
    rig.command ("0 deck1 load " + rig.writeSine ("a.wav", 440.0, 20.0));
    rig.render (2);
    rig.command ("0 deck1 hotcueat 2 3000 4000");
    // Id 2: hot cue 2, whatever points the record carries.
    vqxfrm::RefCountedObjExPtr<vqxfrm::CuePointInfoList> list (new vqxfrm::CuePointInfoList (1));
    list->getRecord (0)->setInfo (2, 0, 0);
    ASSERT_EQ (deck.setPointsAsActiveLoop (nullptr, *list), 1);
    ASSERT_EQ (deck.enableActiveLoop (nullptr, 1), 1);

    // The hot cue moves before the play head gets there.
    rig.command ("0 deck1 hotcueat 2 2000 2500\n0 deck1 seek 1500\n0 deck1 play\n");
    rig.render (blocksFor (rig, 0.7));
    ASSERT_TRUE (runningLoop (deck).isValidLoop());
    EXPECT_EQ (runningLoop (deck).getInPoint(), 88200);
    EXPECT_EQ (runningLoop (deck).getOutPoint(), 110250);
    EXPECT_EQ (deck.getCueBehaveDispatcher()->getCueState().hotLoopingNo, 2);
}

} // namespace
